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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // A statement parameter as text; nothing for NULL.
    using Param = std::optional<std::string>;

    // The rows of `table` that `where` selects: a fixed fragment over the
    // alias t, with its own parameters $1, $2, ...
    struct Scope {
        std::string table;
        std::string where;
        std::vector<Param> params;

        template <class... P>
        Scope(std::string table, std::string where, const P&... ps)
            : table(std::move(table)), where(std::move(where)), params{param(ps)...} {}
        Scope(std::string table, std::string where, std::vector<Param> params)
            : table(std::move(table)), where(std::move(where)), params(std::move(params)) {}
    };

    // Reads the tables' keys itself. WhenRecording: active only while this
    // thread runs a journaled call; Always: reads in any case (an undo checks
    // the rows it restores with what it reads here).
    explicit RowCapture(pqxx::transaction_base& tx, Mode mode = Mode::WhenRecording);
    // With keys read once beforehand, for a transaction of one row that
    // stands or falls with that row (the address pull): its reads take no
    // savepoint, as a failed read fails the row's update all the same.
    RowCapture(pqxx::transaction_base& tx, const TableKeys& keys);

    bool active() const { return active_; }

    // Locks and reads, in one statement, the rows every scope selects. Each
    // must reach every row the statements that follow may change; on a
    // table without a key it must also select them afterwards (the
    // statements do not change the columns it filters on), as it is read
    // again to find the rows' new images. A failed read (an id that is no
    // UUID, say) leaves the capture incomplete and the statement itself then
    // fails as it always did: in a recorded write, the read throws RunAgain
    // and is taken under a savepoint the second time.
    void lock(const std::vector<Scope>& scopes);
    // The same for one scope.
    template <class... P>
    void scope(const char* table, const std::string& where, const P&... params) {
        lock({Scope(table, where, params...)});
    }

    // Locks and reads the rows of `table` with these journal keys.
    void scopeKeys(const std::string& table, const std::vector<std::string>& keys);
    // Locks and reads the rows of a table without a key that hold exactly
    // one of these whole images.
    void scopeImages(const std::string& table, const std::vector<nlohmann::json>& images);

    // " RETURNING <key>" to append to an INSERT into `table` while
    // recording; "" otherwise (or for a table without a key, whose new rows
    // a scope reads afterwards), so the statement stays as it is.
    std::string returning(const char* table) const;
    // The keys an INSERT given returning(table) answered.
    void inserted(const char* table, const pqxx::result& returned);
    // One inserted row's key, read by the statement itself from `column`.
    void inserted(const char* table, const char* column, const std::string& key);

    // The values a scope read for a row of a keyed table (empty when it read none).
    std::optional<nlohmann::json> before(const std::string& table, const std::string& key) const;
    // The whole images the scopes read of a table without a key.
    std::vector<nlohmann::json> wholeRows(const std::string& table) const;

    // After the statements: reads the same rows again, in one statement, and
    // answers what changed, in the order the rows were first met.
    std::vector<RiwayatBaris> finish();

    // Why the rows are incomplete ("" when they are not).
    const std::string& catatan() const { return catatan_; }

private:
    static Param param(const Param& p) { return p; }
    static Param param(const std::string& s) { return s; }
    static Param param(const char* s) { return std::string(s); }
    template <class T>
    static Param param(const T& v) {
        return pqxx::to_string(v);
    }

    struct Rows {
        std::string table;
        const TableKeys::Key* key = nullptr;
        // Keyed tables: journal keys in the order met, each with its image
        // before (as the database wrote it: compared as text first) and the
        // row version read (a row still at it is unchanged), once read.
        struct Met {
            bool read = false;
            std::string before;
            std::string version;
        };
        std::vector<std::string> order;
        std::unordered_map<std::string, Met> met;
        // Tables without a key: the images before by row version, and the
        // scopes to read again.
        std::vector<std::string> ctids;
        std::map<std::string, std::string> wholeBefore;
        std::vector<Scope> scopes;
    };
    const TableKeys::Key* keyOf(const std::string& table);
    Rows& rowsOf(const std::string& table, const TableKeys::Key* key);
    void addOrder(Rows& rows, const std::string& key);
    const std::string* before(const Rows& rows, const std::string& key) const;
    void finishKeyed(const Rows& t, const pqxx::result& after, std::size_t index, std::vector<RiwayatBaris>& out);
    void finishWhole(const Rows& t, const pqxx::result& after, std::size_t index, std::vector<RiwayatBaris>& out);
    void note(const std::string& text);
    // Notes the tables of a read that failed (`parts`: their places in tables_).
    void unreadable(const std::vector<std::size_t>& parts, const std::exception& e);

    // How a failed read before a write is kept from spoiling the transaction.
    enum class Guard { Savepoint, RunAgain, None };

    pqxx::transaction_base& tx_;
    bool active_ = false;
    Guard guard_ = Guard::Savepoint;
    TableKeys ownKeys_;
    const TableKeys* keys_ = &ownKeys_;
    std::vector<Rows> tables_;
    std::string catatan_;
};

// The change between a row's images before and after as the database wrote
// them ("" for a row not there), or nothing when they are the same.
std::optional<RiwayatBaris> rowChange(const std::string& table, const TableKeys::Key& key, const std::string& kunci,
                                      std::string_view before, std::string_view after);

// A text value before a write as the journal keeps it: as the page reads
// it, with its bytes in hex where they are no UTF-8 (a SQL_ASCII database).
struct RecordedText {
    nlohmann::json nilai;               // null for NULL
    std::optional<std::string> mentah;  // for RiwayatBaris::mentah
};
RecordedText recordedText(const std::optional<std::string>& bytes);

// One statement that updates one row of a keyed table and answers its
// journal key, its image before and its image after: the row is locked and
// read first within the same statement, so it commits on its own (a row of
// the address pull) with both images in one round trip. `where` selects the
// row (alias t), `set` is the update's SET list. "" for a table without a
// key, whose rows need a RowCapture.
std::string recordedUpdateSql(pqxx::transaction_base& tx, const TableKeys::Key& key, const char* table,
                              const std::string& set, const std::string& where);

// Commits a write's transaction: its rows go to the call's journal entry
// first ("menunggu"), then the commit runs as step(phrase, commit) did. A
// commit that fails takes the rows out of the entry again. One whose answer
// was lost with the connection is checked on a fresh connection of the same
// pool: rows found as the write left them make it a success (the answer
// says the connection dropped at the end), rows found as before a failure
// ("tidak tersimpan"); anything else throws CommitUncertain and keeps the
// rows, the entry closing "tidak_lengkap".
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
