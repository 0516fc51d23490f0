// Conventions every database operation follows: the missing-pool answers,
// the school-year id, reading lists and single rows, and answering writes.
// Exceptions stop here: operation files hold no try blocks of their own.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "core/db/pool.h"
#include "core/records.h"
#include "core/text.h"

namespace sorvanta {

inline constexpr const char* kDbTidakTerhubung = "Database tidak terhubung.";

// First four characters of the semester id (the whole id when shorter),
// counted in characters, never cut inside one.
inline std::string tahunAjaran(const std::string& semesterId) { return firstCharacters(semesterId, 4); }

// Joins fixed statement fragments with single blanks. Only text written in
// the program goes in here, never a value from the page.
inline std::string joinSql(std::initializer_list<const char*> parts) {
    std::string sql;
    for (const char* p : parts) {
        if (!sql.empty()) sql += ' ';
        sql += p;
    }
    return sql;
}

// A list of texts as one statement parameter: a PostgreSQL array literal
// for `$n::text[]`, every element quoted, so no element can end the list.
inline std::string textArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Runs one statement outside a transaction; throws on failure.
template <class... P>
pqxx::result query(Pool& pool, const std::string& sql, P&&... params) {
    return pool.run([&](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        return tx.exec_params(sql, std::forward<P>(params)...);
    });
}

// Runs a statement inside `tx` as a prepared statement named `name`: the
// server parses and plans it once per connection and afterwards only binds
// and runs it. libpqxx sends the PREPARE on the first use on each connection
// (a fresh one after a broken connection was dropped too); naming the same
// text again is free. One name, one text: a name never serves two texts.
template <class... P>
pqxx::result execPrepared(pqxx::transaction_base& tx, const char* name, const char* sql, P&&... params) {
    tx.conn().prepare(name, sql);
    return tx.exec_prepared(name, std::forward<P>(params)...);
}

// Reads every row with `read`; a row that cannot be read (a NULL read as
// plain text, say) is skipped. Never null: at worst an empty list.
template <class T, class Reader>
std::vector<T> readRows(const pqxx::result& r, Reader&& read) {
    std::vector<T> out;
    out.reserve(r.size());
    for (const auto& row : r) {
        try {
            out.push_back(read(row));
        } catch (const std::exception&) {
        }
    }
    return out;
}

// A row reader for a statement of one column: its first value as T.
template <class T>
T firstColumn(const pqxx::row& row) {
    return row[0].as<T>();
}

// Where a list operation reports a failed statement before it answers [].
struct ListFailure {
    std::string prefix;
    // Takes "<prefix><text>" for the activity log; none: "<prefix> <text>"
    // as one line on standard output, never in app.log.
    std::function<void(const std::string&)> log;

    static ListFailure toStdout(std::string prefix) { return {std::move(prefix), nullptr}; }
    static ListFailure toLog(std::string prefix, std::function<void(const std::string&)> log) {
        return {std::move(prefix), std::move(log)};
    }

    void report(const std::exception& e) const {
        if (log) {
            log(prefix + errorText(e));
            return;
        }
        // One write, so that concurrent calls cannot interleave within a line.
        std::string line = prefix + " " + errorText(e) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
};

// Runs a list statement and reads its rows with `read`. No pool: [] at once;
// a failed statement: reported as `onFailure` says, then [].
template <class T, class Reader, class... P>
std::vector<T> readList(Pool* pool, const ListFailure& onFailure, const std::string& sql, Reader&& read,
                        P&&... params) {
    if (!pool) return {};
    try {
        return readRows<T>(query(*pool, sql, std::forward<P>(params)...), read);
    } catch (const std::exception& e) {
        onFailure.report(e);
        return {};
    }
}

// Every row of a statement read with `read` (a row that cannot be read is
// skipped), on a pool the caller names. Empty with the database's text in
// `error` when the statement fails; nothing is reported anywhere.
template <class T, class Reader, class... P>
std::optional<std::vector<T>> readAll(Pool& pool, std::string& error, const std::string& sql, Reader&& read,
                                      P&&... params) {
    error.clear();
    try {
        return readRows<T>(query(pool, sql, std::forward<P>(params)...), read);
    } catch (const std::exception& e) {
        error = errorText(e);
        return std::nullopt;
    }
}

namespace detail {
template <class T, class Reader, class... P>
std::optional<T> readOneRow(bool exactlyOne, Pool& pool, std::string& error, const std::string& sql, Reader&& read,
                            P&&... params) {
    error.clear();
    try {
        auto r = pool.run([&](pqxx::connection& cx) {
            pqxx::nontransaction tx(cx);
            if (exactlyOne) return tx.exec_params_n(1, sql, std::forward<P>(params)...);
            return tx.exec_params(sql, std::forward<P>(params)...);
        });
        if (r.empty()) return std::nullopt;
        return read(r[0]);
    } catch (const std::exception& e) {
        error = errorText(e);
        return std::nullopt;
    }
}
}  // namespace detail

// Runs fn(connection) on a connection of `pool` and answers what it
// returns; empty, with the database's text in `error`, when no connection
// can be made or fn fails.
template <class F>
auto tryRun(Pool& pool, std::string& error, F&& fn) -> std::optional<std::invoke_result_t<F, pqxx::connection&>> {
    error.clear();
    try {
        return pool.run(std::forward<F>(fn));
    } catch (const std::exception& e) {
        error = errorText(e);
        return std::nullopt;
    }
}

// Whether the server answers a trivial statement; its text in `error` if not.
inline bool ping(Pool& pool, std::string& error) {
    return tryRun(pool, error,
                  [](pqxx::connection& cx) {
                      pqxx::nontransaction tx(cx);
                      tx.exec("SELECT 1");
                      return true;
                  })
        .has_value();
}

// The first row of a statement, read with `read`. Empty with an empty
// `error` when the statement gives no row; empty with the text in `error`
// when it fails or the row cannot be read.
template <class T, class Reader, class... P>
std::optional<T> readFirst(Pool& pool, std::string& error, const std::string& sql, Reader&& read, P&&... params) {
    return detail::readOneRow<T>(false, pool, error, sql, std::forward<Reader>(read), std::forward<P>(params)...);
}

// The one row of a single-row statement: as readFirst, but a statement that
// gives no row fails too (with libpqxx's text).
template <class T, class Reader, class... P>
std::optional<T> readSingle(Pool& pool, std::string& error, const std::string& sql, Reader&& read, P&&... params) {
    return detail::readOneRow<T>(true, pool, error, sql, std::forward<Reader>(read), std::forward<P>(params)...);
}

// Ids a write would store are looked up first: an id that names no row is
// refused before anything is written. The look-up compares texts, so an id
// of the wrong form is simply not found.
inline constexpr const char* kGagalPeriksa = "Gagal memeriksa data: ";
inline constexpr const char* kSqlAdaSemester = R"(SELECT EXISTS (SELECT 1 FROM semester WHERE semester_id = $1))";
inline constexpr const char* kSemesterTidakAda = "Semester tidak ditemukan.";

// Whether an EXISTS statement answers true; empty with the database's text
// in `error` when it fails.
template <class... P>
std::optional<bool> readExists(Pool& pool, std::string& error, const std::string& sql, P&&... params) {
    return readSingle<bool>(
        pool, error, sql, [](const pqxx::row& b) { return b[0].as<bool>(); }, std::forward<P>(params)...);
}

// Thrown by a transaction's body when a step it took without a savepoint (to
// spare two round trips) failed and so spoilt the transaction: inTransaction
// runs the body once more, in a new transaction, where the step is taken
// under a savepoint. Nothing of the first attempt is committed.
class RunAgain : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed step of a write: its fixed phrase followed by the database's text.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write whose commit may or may not have taken effect (its answer was lost
// with the connection, and the rows could not tell): answered "warning" with
// what to check, never as a plain failure.
class CommitUncertain : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one step of a write; a failure becomes StepFailed with `phrase`,
// after `onFailure` got the database's text (to log it, say).
template <class F, class G>
auto step(const char* phrase, F&& f, G&& onFailure) -> decltype(f()) {
    try {
        return f();
    } catch (const StepFailed&) {
        throw;
    } catch (const RunAgain&) {
        throw;
    } catch (const std::exception& e) {
        const std::string text = errorText(e);
        onFailure(text);
        throw StepFailed(phrase + text);
    }
}

template <class F>
auto step(const char* phrase, F&& f) -> decltype(f()) {
    return step(phrase, std::forward<F>(f), [](const std::string&) {});
}

// Runs `fn()` under a savepoint of `tx`: when it fails, the transaction is
// rolled back to the savepoint, so it stays usable, and the failure goes on
// to the caller. (libpqxx 6.4's subtransaction sends its SAVEPOINT only with
// its own first statement, not before exec_params: hence by hand.)
template <class F>
auto underSavepoint(pqxx::transaction_base& tx, F&& fn) -> decltype(fn()) {
    tx.exec("SAVEPOINT titik_simpan");
    try {
        auto result = fn();
        tx.exec("RELEASE SAVEPOINT titik_simpan");
        return result;
    } catch (...) {
        tx.exec("ROLLBACK TO SAVEPOINT titik_simpan");
        throw;
    }
}

// Runs `body(tx)` in one transaction that rolls back on every way out that
// did not commit. `body` commits with step(..., [&] { tx.commit(); }) and
// returns the answer; a body that throws RunAgain runs once more, one that
// throws CommitUncertain answers "warning" with its text. No pool:
// "Database tidak terhubung."; no connection or no transaction:
// `beginPhrase` + the database's text.
template <class F>
ActionResponse inTransaction(Pool* pool, F&& body, const char* beginPhrase = "Gagal memulai transaksi: ") {
    if (!pool) return {"error", kDbTidakTerhubung};
    for (int attempt = 0;; ++attempt) {
        try {
            return pool->run([&](pqxx::connection& cx) {
                std::optional<pqxx::work> tx;
                step(beginPhrase, [&] { tx.emplace(cx); });
                return body(*tx);
            });
        } catch (const RunAgain& e) {
            if (attempt == 0) continue;
            return {"error", beginPhrase + errorText(e)};
        } catch (const StepFailed& failed) {
            return {"error", failed.what()};
        } catch (const CommitUncertain& uncertain) {
            return {"warning", uncertain.what()};
        } catch (const std::exception& e) {
            return {"error", beginPhrase + errorText(e)};
        }
    }
}

// A write of one statement outside a transaction: "success" with `done`
// when it ran (whether or not a row matched); else "error" with `phrase` +
// the database's text. No pool: "Database tidak terhubung.".
template <class... P>
ActionResponse runWrite(Pool* pool, const char* phrase, const char* done, const std::string& sql, P&&... params) {
    if (!pool) return {"error", kDbTidakTerhubung};
    try {
        query(*pool, sql, std::forward<P>(params)...);
        return {"success", done};
    } catch (const std::exception& e) {
        return {"error", phrase + errorText(e)};
    }
}

}  // namespace sorvanta
