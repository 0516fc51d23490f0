// Connections to one database, made on demand and shared by concurrent
// operations. A broken connection is thrown away, never handed out again.
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

namespace sorvanta {

class Pool {
public:
    explicit Pool(std::string conninfo);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs fn(pqxx::connection&) on a healthy connection and gives the
    // connection back afterwards. Exceptions pass through to the caller.
    template <class F>
    auto run(F&& fn) -> std::invoke_result_t<F, pqxx::connection&> {
        auto cx = acquire();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, pqxx::connection&>>) {
                fn(*cx);
                release(std::move(cx));
            } else {
                auto hasil = fn(*cx);
                release(std::move(cx));
                return hasil;
            }
        } catch (...) {
            settleAfterFailure(std::move(cx), std::current_exception());
            throw;
        }
    }

    // Opens (or reuses) a connection and runs a trivial statement; throws on failure.
    void ping();

    // Connections currently waiting for reuse (for tests).
    std::size_t idleCount();

private:
    struct Idle {
        std::unique_ptr<pqxx::connection> cx;
        std::chrono::steady_clock::time_point since;
    };

    std::unique_ptr<pqxx::connection> acquire();
    void release(std::unique_ptr<pqxx::connection> cx);
    void settleAfterFailure(std::unique_ptr<pqxx::connection> cx, std::exception_ptr e);

    std::string conninfo_;
    std::mutex mu_;
    std::vector<Idle> idle_;
};

// A pool for `conninfo` once libpq has accepted the text's syntax; nothing
// is connected yet. Throws std::invalid_argument with libpq's reason when the
// text is refused (a value cut short by a NUL byte, say).
std::unique_ptr<Pool> makeCheckedPool(std::string conninfo);

// True when the failure means the connection can no longer be used.
bool connectionBroken(const pqxx::connection& cx, std::exception_ptr e);

// The database's own error text: the server's primary message without
// libpq's severity prefix, the statement echo or the trailing line break.
std::string errorText(const std::exception& e);

}  // namespace sorvanta
