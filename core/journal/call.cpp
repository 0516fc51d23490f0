#include "core/journal/call.h"

#include <utility>

#include "core/text.h"

namespace sorvanta {

namespace {
thread_local JournalCall* tlsCall = nullptr;
}

JournalCall::JournalCall(Journal* journal, Journal::Header header, std::vector<std::string> tables)
    : journal_(journal && journal->openedAtStart() ? journal : nullptr),
      header_(std::move(header)),
      tables_(std::move(tables)),
      outer_(tlsCall) {
    tlsCall = this;
}

JournalCall::~JournalCall() {
    tlsCall = outer_;
    if (active() && id_ != 0 && !finished_) journal_->finish(id_, "gagal", "Operasi berhenti sebelum selesai.");
}

JournalCall* JournalCall::current() { return tlsCall; }

bool JournalCall::writes(const std::string& table) const {
    return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

void JournalCall::beforeCommit(const std::vector<RiwayatBaris>& rows, const std::string& catatan) {
    if (!active()) return;
    if (id_ == 0) {
        id_ = journal_->begin(header_, rows, catatan);
        lastBatch_ = 1;
        // Without its entry the call's rows cannot be told apart: the rest of
        // the call is not recorded (the failure is logged).
        if (id_ == 0) {
            broken_ = true;
            markUnrecorded();
        }
        return;
    }
    lastBatch_ = journal_->append(id_, rows, catatan);
    if (lastBatch_ == 0) lost();
}

void JournalCall::beginWithoutRows(std::string penanda) {
    if (!active() || id_ != 0) return;
    header_.penanda = std::move(penanda);
    beforeCommit({}, "");
}

void JournalCall::lost() {
    // Rows that may be in the database are missing from the entry: it must
    // not be undone as if they were all there.
    journal_->note(id_, "Sebagian baris tidak tercatat.");
    markUnrecorded();
}

void JournalCall::markUnrecorded() {
    if (unrecorded_) return;
    unrecorded_ = true;
    journal_->countUnrecorded();
}

void JournalCall::commitFailed() {
    if (!active() || id_ == 0 || lastBatch_ == 0) return;
    journal_->dropRows(id_, lastBatch_);
}

void JournalCall::committed(const std::vector<RiwayatBaris>& rows, const std::string& catatan) {
    if (!active() || (rows.empty() && catatan.empty())) return;
    if (id_ == 0) {
        beforeCommit(rows, catatan);
        return;
    }
    if (journal_->append(id_, rows, catatan) == 0) lost();
}

void JournalCall::commitAnswerLost(bool applied) {
    lostApplied_ = lostApplied_ || applied;
    outcomeUnknown_ = outcomeUnknown_ || !applied;
}

void JournalCall::finish(const ActionResponse& answer) {
    finished_ = true;
    if (!active()) return;
    // A warning (the pull finding no address) is no failure; a commit whose
    // outcome is unknown is neither.
    const std::string status = outcomeUnknown_ && id_ != 0 ? "tidak_lengkap"
                               : answer.status == "error"  ? "gagal"
                                                           : "berhasil";
    // A database's refusal may quote a huge argument back.
    const std::string pesan = boundedText(answer.message);
    if (id_ == 0) {
        // A call without rows changed nothing: losing its line loses no change.
        journal_->record(header_, status, pesan);
        return;
    }
    journal_->finish(id_, status, pesan);
}

}  // namespace sorvanta
