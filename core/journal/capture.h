// Recording a write's rows for the change journal inside the write's own
// database transaction: lock the rows its statements can touch and read them,
// run the statements unchanged, read the same rows again (with the rows they
// inserted) and keep what changed. Another writer waits on the locks, so the
// values before are exactly those the write changed.
//
// Without a journaled call on this thread (a call from a test, or no journal)
// nothing here reads or locks anything: the write runs as it always did.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "core/db/access.h"
#include "core/journal/call.h"
#include "core/journal/tables.h"

namespace sorvanta {

class RowCapture {
public:
    enum class Mode { WhenRecording, Always };

    // Reads the tables' keys itself. WhenRecording: active only while this
    // thread runs a journaled call; Always: reads in any case (an undo checks
    // the rows it restores with what it reads here).
    explicit RowCapture(pqxx::transaction_base& tx, Mode mode = Mode::WhenRecording);
    // With keys read once beforehand, for a transaction of one row that
    // stands or falls with that row (the address pull): its reads take no
    // savepoints, as a failed read fails the row's update all the same.
    RowCapture(pqxx::transaction_base& tx, const TableKeys& keys);

    bool active() const { return active_; }

    // Locks and reads the rows of `table` that `where` selects: a fixed
    // fragment over the alias t, with its own parameters. It must reach every
    // row the statements that follow may change. A failed read (an id that is
    // no UUID, say) leaves the transaction usable and the capture incomplete;
    // the statement itself then fails as it always did.
    template <class... P>
    void scope(const char* table, const char* where, P&&... params) {
        if (!active_) return;
        const TableKeys::Key* key = keyOf(table);
        if (!key) return;
        const std::string sql = "SELECT t." + tx_.quote_name(key->column) + "::text, row_to_json(t)::text FROM " +
                                tx_.quote_name(table) + " t WHERE " + where + " FOR NO KEY UPDATE OF t";
        try {
            keep(table, guarded([&] { return tx_.exec_params(sql, std::forward<P>(params)...); }));
        } catch (const std::exception& e) {
            missed(table, e);
        }
    }

    // Locks and reads the rows of `table` with these keys.
    void scopeKeys(const std::string& table, const std::vector<std::string>& keys);

    // " RETURNING <key>::text" to append to an INSERT into `table` while
    // recording; "" otherwise, so the statement stays as it is.
    std::string returning(const char* table) const;
    // The keys an INSERT given returning(table) answered.
    void inserted(const char* table, const pqxx::result& returned);
    // One inserted row's key, read by the statement itself from `column`.
    void inserted(const char* table, const char* column, const std::string& key);

    // The values a scope read for a row (nullptr when it read none).
    const nlohmann::json* before(const std::string& table, const std::string& key) const;

    // After the statements: reads the same rows again and answers what
    // changed, in the order the rows were first met.
    std::vector<RiwayatBaris> finish();

    // Why the rows are incomplete ("" when they are not).
    const std::string& catatan() const { return catatan_; }

private:
    // Runs a read under a savepoint, so that its failure leaves the write's
    // transaction usable (unless the transaction is the row's own).
    template <class F>
    pqxx::result guarded(F&& read) {
        return savepoints_ ? underSavepoint(tx_, std::forward<F>(read)) : read();
    }

    struct Rows {
        std::string table;
        const TableKeys::Key* key = nullptr;
        std::vector<std::string> order;
        std::map<std::string, nlohmann::json> before;
    };
    const TableKeys::Key* keyOf(const std::string& table);
    Rows& rowsOf(const std::string& table, const TableKeys::Key* key);
    void keep(const std::string& table, const pqxx::result& r);
    void missed(const std::string& table, const std::exception& e);
    void note(const std::string& text);

    pqxx::transaction_base& tx_;
    bool active_ = false;
    bool savepoints_ = true;
    TableKeys ownKeys_;
    const TableKeys* keys_ = &ownKeys_;
    std::vector<Rows> tables_;
    std::string catatan_;
};

// Commits a write's transaction: its rows go to the call's journal entry
// first ("menunggu"), then the commit runs as step(phrase, commit) did. A
// commit that fails takes the rows out of the entry again; one whose outcome
// is in doubt keeps them (an undo checks them against the database anyway).
void commitRecorded(pqxx::work& tx, RowCapture& capture, const char* phrase);

// A write of one statement, answered as runWrite answers it. While a
// journaled call runs, it becomes a transaction that first locks and reads
// the rows `scopes(capture)` names, so that the entry holds them.
template <class Scopes, class... P>
ActionResponse runRecordedWrite(Pool* pool, const char* phrase, const char* done, Scopes&& scopes,
                                const std::string& sql, P&&... params) {
    JournalCall* call = JournalCall::current();
    if (!call || !call->active()) return runWrite(pool, phrase, done, sql, std::forward<P>(params)...);
    return inTransaction(
        pool,
        [&](pqxx::work& tx) -> ActionResponse {
            RowCapture capture(tx);
            scopes(capture);
            step(phrase, [&] { tx.exec_params(sql, params...); });
            commitRecorded(tx, capture, phrase);
            return {"success", done};
        },
        phrase);
}

}  // namespace sorvanta
