// The journal entry of one running write call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/journal/journal.h"
#include "core/records.h"
#include "core/text.h"

namespace sorvanta {

// The line a write's answer gains when its change could not be recorded.
inline constexpr const char* kTidakTercatat =
    "Perubahan ini tidak tercatat di riwayat; tidak dapat dibatalkan dari sini.";
// The line it gains when the answer to its commit was lost and its rows were
// then found saved.
inline constexpr const char* kTersimpanMeskiTerputus =
    "Koneksi ke database terputus tepat saat menyimpan; sudah diperiksa lagi: perubahan ini tersimpan.";

// One page call of a write operation as the journal records it. The
// operation table opens it around the call; the write's transactions give it
// their rows just before they commit (commitRecorded in core/journal/capture.h),
// and the answer closes it. While it lives it is this thread's current call,
// so a write that runs another (re-alignment moving through class moves)
// adds to the same entry. Without a journal it does nothing; with one that
// opened at start but fails now, the call counts as unrecorded.
class JournalCall {
public:
    // `tables`: the tables the call may change; rows of others are not
    // recorded.
    JournalCall(Journal* journal, Journal::Header header, std::vector<std::string> tables);
    // An entry opened but never finished (the operation threw) is closed as
    // "gagal", so that it does not stay "menunggu" for the rest of the session.
    ~JournalCall();
    JournalCall(const JournalCall&) = delete;
    JournalCall& operator=(const JournalCall&) = delete;

    // The call this thread runs, or nullptr.
    static JournalCall* current();
    // Whether rows are recorded at all (a journal that is open and has not
    // failed for this call).
    bool active() const { return journal_ && !broken_; }

    // The rows of a transaction about to commit; the first time, the entry is
    // written "menunggu" with them.
    void beforeCommit(const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // That commit failed: the rows given last are dropped again.
    void commitFailed();
    // Rows whose own small transactions have already committed.
    void committed(const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // The entry's title says what the call came to (how many rows it
    // applied, say) rather than what it was asked; before the first rows.
    void retitle(std::string judul) { header_.judul = boundedText(judul); }
    // The answer to a commit of this call was lost with its connection, and
    // its rows were read again on a fresh one: `applied` when they stood as
    // the write left them (the answer then says the connection dropped at
    // the end), otherwise the entry closes "tidak_lengkap", to be compared
    // with the database again before the next write.
    void commitAnswerLost(bool applied);
    // Whether a commit's answer was lost and its rows were found applied.
    bool appliedDespiteLostAnswer() const { return lostApplied_; }
    // A change that records no rows (a restore over the database) is written
    // "menunggu" now, before it starts, with `penanda`: what tells afterwards
    // whether it took effect, should the program die before it answers.
    void beginWithoutRows(std::string penanda);
    // This call undoes entry `id` (recorded with the entry).
    void undoes(std::int64_t id) { header_.membatalkan = id; }
    // Closes the entry with the answer and its message: "gagal" for an
    // "error", otherwise "berhasil".
    void finish(const ActionResponse& answer);

    std::int64_t id() const { return id_; }
    // Whether the journal failed to record this call's change (in whole or
    // in part).
    bool unrecorded() const { return unrecorded_; }
    bool writes(const std::string& table) const;
    // Whether this call's reads of rows before a write go under a savepoint:
    // from the first that failed without one on (see RunAgain).
    bool readsGuarded() const { return readsGuarded_; }
    void guardReads() { readsGuarded_ = true; }

private:
    void lost();
    // Counts this call once among the journal's unrecorded writes.
    void markUnrecorded();

    Journal* journal_;
    Journal::Header header_;
    std::vector<std::string> tables_;
    JournalCall* outer_;
    std::int64_t id_ = 0;
    std::int64_t lastBatch_ = 0;
    bool broken_ = false;
    bool unrecorded_ = false;
    bool finished_ = false;
    bool readsGuarded_ = false;
    bool lostApplied_ = false;
    bool outcomeUnknown_ = false;
};

}  // namespace sorvanta
