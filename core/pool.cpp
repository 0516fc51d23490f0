#include "core/pool.h"

#include <stdexcept>

#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>  // WSAPoll: link ws2_32, as libpq itself does
#else
#include <poll.h>
#endif

namespace sorvanta {

namespace {
// A connection that sat idle longer than this is checked before reuse; a
// server restart in the meantime then costs no failed call.
constexpr auto kCheckAfterIdle = std::chrono::seconds(1);

// An idle connection has nothing to read unless the server went away and
// left its goodbye behind (a shutdown notice, the closed socket). Looking
// sends nothing and costs no round trip, so it is done on every reuse.
bool hasPendingInput(const pqxx::connection& cx) {
    int fd = cx.sock();
    if (fd < 0) return true;
#ifdef _WIN32
    WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, 0) != 0;
#else
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
#endif
}
}  // namespace

Pool::Pool(std::string conninfo) : conninfo_(std::move(conninfo)) {}

Pool::~Pool() = default;

std::unique_ptr<pqxx::connection> Pool::acquire() {
    for (;;) {
        Idle m;
        {
            std::lock_guard lock(mu_);
            if (idle_.empty()) break;
            m = std::move(idle_.back());
            idle_.pop_back();
        }
        if (!m.cx->is_open()) continue;
        if (hasPendingInput(*m.cx)) {
            // Dead before anything of the caller's was sent on it, even when
            // the restart was quicker than the idle check below.
            std::lock_guard lock(mu_);
            idle_.clear();
            continue;
        }
        if (std::chrono::steady_clock::now() - m.since < kCheckAfterIdle) return std::move(m.cx);
        try {
            pqxx::nontransaction tx(*m.cx);
            tx.exec("SELECT 1");
            return std::move(m.cx);
        } catch (...) {
            // Dead while idle: nothing of the caller's ran on it, so a fresh
            // connection is tried instead. The others likely died with it.
            std::lock_guard lock(mu_);
            idle_.clear();
        }
    }
    return std::make_unique<pqxx::connection>(conninfo_);
}

void Pool::release(std::unique_ptr<pqxx::connection> cx) {
    if (!cx || !cx->is_open()) return;
    std::lock_guard lock(mu_);
    idle_.push_back({std::move(cx), std::chrono::steady_clock::now()});
}

void Pool::settleAfterFailure(std::unique_ptr<pqxx::connection> cx, std::exception_ptr e) {
    if (connectionBroken(*cx, e)) {
        // The server went away or restarted: every idle connection is suspect.
        std::lock_guard lock(mu_);
        idle_.clear();
        return;
    }
    release(std::move(cx));
}

void Pool::ping() {
    run([](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        tx.exec("SELECT 1");
    });
}

std::size_t Pool::idleCount() {
    std::lock_guard lock(mu_);
    return idle_.size();
}

std::unique_ptr<Pool> makeCheckedPool(std::string conninfo) {
    char* reason = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &reason);
    if (!options) {
        std::string text = reason ? reason : "connection string refused";
        PQfreemem(reason);
        throw std::invalid_argument(text);
    }
    PQconninfoFree(options);
    return std::make_unique<Pool>(std::move(conninfo));
}

bool connectionBroken(const pqxx::connection& cx, std::exception_ptr e) {
    if (!cx.is_open()) return true;
    try {
        std::rethrow_exception(e);
    } catch (const pqxx::broken_connection&) {
        return true;
    } catch (const pqxx::in_doubt_error&) {
        return true;
    } catch (const pqxx::sql_error& err) {
        const std::string& state = err.sqlstate();
        return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
    } catch (...) {
        return false;
    }
}

std::string errorText(const std::exception& e) {
    std::string s = e.what();
    for (const char* prefix : {"ERROR:  ", "FATAL:  ", "PANIC:  ", "WARNING:  "}) {
        if (s.rfind(prefix, 0) == 0) {
            s.erase(0, std::char_traits<char>::length(prefix));
            break;
        }
    }
    if (auto nl = s.find('\n'); nl != std::string::npos) s.erase(nl);
    return s;
}

}  // namespace sorvanta
