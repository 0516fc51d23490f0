// Connections to one database, made on demand and shared by concurrent
// operations. At most `maxOpen` are open at once: a caller beyond that waits
// for one to come back. A broken connection is thrown away, never handed out
// again; idle connections beyond `keepIdle` are closed after `idleTime`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

namespace sorvanta {

struct PoolLimits {
    std::size_t maxOpen = 8;
    std::size_t keepIdle = 2;
    std::chrono::milliseconds idleTime{5000};
};

class Pool {
public:
    explicit Pool(std::string conninfo, PoolLimits limits = {});
    // Closes every idle connection cleanly; no call may still be running.
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs fn(pqxx::connection&) on a healthy connection and gives the
    // connection back afterwards. Exceptions pass through to the caller.
    template <class F>
    auto run(F&& fn) -> std::invoke_result_t<F, pqxx::connection&> {
        Held held(*this);
        auto cx = acquire();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, pqxx::connection&>>) {
                fn(*cx);
                release(std::move(cx));
            } else {
                auto result = fn(*cx);
                release(std::move(cx));
                return result;
            }
        } catch (...) {
            settleAfterFailure(std::move(cx), std::current_exception());
            throw;
        }
    }

    // The pool whose connection this thread holds for the call it runs now
    // (the innermost), or nullptr: a second connection of the same pool
    // can be asked for from inside a call, never waiting on the limit.
    static Pool* current();

    // The database's own encoding as the server names it ("UTF8", "WIN1252",
    // "SQL_ASCII", ...), read with the first connection; "" while none can
    // be made.
    std::string serverEncoding();

    // Opens (or reuses) a connection and runs a trivial statement; throws on failure.
    void ping();

    // Opens connections ahead of need until `count` wait idle (never beyond
    // maxOpen), so that the first calls that come together do not each wait
    // for a connection to be made. Stops quietly at the first failure.
    void warm(std::size_t count);

    // Closes the idle connections now (at exit); calls still running keep theirs.
    void closeIdle();

    // The pool was replaced by another: its idle connections are closed now,
    // and every connection that comes back later is closed instead of kept.
    // Calls still running finish on it; nobody new should start one.
    void retire();

    // Connections waiting for reuse, and all open ones (for tests).
    std::size_t idleCount();
    std::size_t openCount();

private:
    struct Idle {
        std::unique_ptr<pqxx::connection> cx;
        std::chrono::steady_clock::time_point since;
    };

    // Marks this thread as holding a connection of this pool while it runs a
    // call: a nested call on the same thread never waits for the limit, so a
    // caller can never wait on itself.
    class Held {
    public:
        explicit Held(Pool& pool);
        ~Held();

    private:
        Pool& pool_;
    };
    bool heldByThisThread() const;

    std::unique_ptr<pqxx::connection> acquire();
    // A new connection; the first (and each on a SQL_ASCII database) also
    // reads the server's encoding and settles the client's to match.
    std::unique_ptr<pqxx::connection> connect();
    void release(std::unique_ptr<pqxx::connection> cx);
    void settleAfterFailure(std::unique_ptr<pqxx::connection> cx, std::exception_ptr e);
    // Takes every idle connection out (the caller closes them outside the lock).
    std::vector<Idle> dropIdleLocked();
    void closeUnused(std::unique_ptr<pqxx::connection> cx);
    void reapIdle();

    const std::string conninfo_;
    std::mutex encodingMu_;
    std::string encoding_;  // under encodingMu_
    const PoolLimits limits_;
    std::mutex mu_;
    std::condition_variable freed_;  // a connection came back or was closed
    std::condition_variable reaperWake_;
    std::vector<Idle> idle_;  // oldest first
    std::size_t open_ = 0;    // idle and in use
    bool stopping_ = false;
    bool retired_ = false;
    std::thread reaper_;
};

// A pool for `conninfo` once libpq has accepted the text's syntax; nothing
// is connected yet. Throws std::invalid_argument with libpq's reason when the
// text is refused (a value cut short by a NUL byte, say).
std::unique_ptr<Pool> makeCheckedPool(std::string conninfo);

// The server sessions this process opened through any pool, as (backend
// process id, the client's port; -1 over a Unix-domain socket), so that
// another program's sessions are told from its own by process, never by a
// name anyone may give. Sessions already ended may still be listed; a pair
// of a reused process id and the same port is not to be met.
std::vector<std::pair<int, int>> ownSessions();

// True when the failure means the connection can no longer be used.
bool connectionBroken(const pqxx::connection_base& cx, std::exception_ptr e);

// The database's own error text: the server's primary message without
// libpq's severity prefix, the statement echo or the trailing line break.
// The client library's own wording for a connection that is already gone
// becomes "koneksi ke database terputus".
std::string errorText(const std::exception& e);

}  // namespace sorvanta
