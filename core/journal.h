// The change journal: every write the program makes, with the rows it
// changed, kept in the SQLite database riwayat.sqlite of the data folder.
// WAL mode with synchronous=FULL and one SQLite transaction per step, so an
// abrupt stop loses at most the step being written and never spoils older
// entries. A journal that cannot be opened or written never stops a write:
// the failure is logged ("WARN") and the write goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records.h"

struct sqlite3;

namespace sorvanta {

inline constexpr const char* kJournalFile = "riwayat.sqlite";
inline constexpr std::int64_t kJournalPageSize = 100;

// The entry's title in plain words, from the operation's name and its
// arguments (a JSON array, as the page sent them).
std::string judulRiwayat(const std::string& operasi, const nlohmann::json& argumen);

// Whether an entry can be undone: it finished or was cut short, it changed
// rows and all of them were recorded, and nothing has undone it yet.
bool bisaDibatalkan(const std::string& status, std::int64_t jumlahBaris, const std::string& catatan,
                    std::int64_t dibatalkanOleh);

// One row's net change over the rows of an entry that name it, in order (a
// row moved twice by one call, say): the first values before, the last
// after. Rows that end as they began are left out.
std::vector<RiwayatBaris> netChanges(const std::vector<RiwayatBaris>& rows);

class Journal {
public:
    using Logger = std::function<void(const std::string& level, const std::string& message)>;

    // Opens riwayat.sqlite in `folder`, creating the file but never the
    // folder; prunes entries older than `days` days and marks entries an
    // earlier run left "menunggu" as "tidak_lengkap". A failure is logged and
    // leaves the journal unavailable.
    Journal(std::filesystem::path folder, std::int64_t days, Logger log);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool available() const { return db_ != nullptr; }
    // Why the journal is unavailable ("" when it is available).
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& file() const { return file_; }
    std::int64_t days() const { return days_; }
    // Bytes on disk: the database and its WAL and shared-memory files.
    std::int64_t sizeOnDisk() const;

    struct Header {
        std::string waktu;
        std::string operasi;
        std::string judul;
        std::string argumen;  // JSON text
        std::string pengguna;
        std::int64_t membatalkan = 0;
        std::string basis;  // the report-card database written (databaseLabel)
    };

    // --- writes: one SQLite transaction each; failures are logged ------------

    // A new entry "menunggu" with its first rows; its id, or 0 on failure.
    std::int64_t begin(const Header& header, const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // More rows for an entry; the order number of the first one added, or 0
    // on failure.
    std::int64_t append(std::int64_t id, const std::vector<RiwayatBaris>& rows, const std::string& catatan);
    // Removes the rows from order number `from` on (their commit failed).
    bool dropRows(std::int64_t id, std::int64_t from);
    // Adds a note on why the entry's rows are incomplete.
    bool note(std::int64_t id, const std::string& catatan);
    // The outcome of an entry begun earlier.
    bool finish(std::int64_t id, const std::string& status, const std::string& pesan);
    // A whole entry without rows (a write that changed nothing); its id or 0.
    std::int64_t record(const Header& header, const std::string& status, const std::string& pesan);

    // --- reads ---------------------------------------------------------------

    RiwayatDaftar list(const RiwayatFilter& filter);
    // The entry with its rows as recorded (no readable names), or nothing.
    std::optional<RiwayatDetail> entry(std::int64_t id);

    struct Touch {
        std::int64_t id = 0;
        std::string operasi;
        std::string waktu;
    };
    // The newest entry after `after` that changed this row, if any.
    std::optional<Touch> newerTouch(std::int64_t after, const std::string& tabel, const std::string& kunci);

private:
    void fail(const std::string& what);
    bool open();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::int64_t days_;
    Logger log_;
    std::string reason_;
    std::mutex mu_;
    sqlite3* db_ = nullptr;
};

// One page call of a write operation as the journal records it. The
// operation table opens it around the call; the write's transactions give it
// their rows just before they commit (commitRecorded in core/ops/capture.h),
// and the answer closes it. While it lives it is this thread's current call,
// so a write that runs another (re-alignment moving through class moves)
// adds to the same entry. Without a journal it does nothing.
class JournalCall {
public:
    JournalCall(Journal* journal, Journal::Header header);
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
    // This call undoes entry `id` (recorded with the entry).
    void undoes(std::int64_t id) { header_.membatalkan = id; }
    // Closes the entry with the answer and its message: "gagal" for an
    // "error", otherwise "berhasil".
    void finish(const ActionResponse& answer);

    std::int64_t id() const { return id_; }

private:
    void lost();

    Journal* journal_;
    Journal::Header header_;
    JournalCall* outer_;
    std::int64_t id_ = 0;
    std::int64_t lastBatch_ = 0;
    bool broken_ = false;
};

}  // namespace sorvanta
