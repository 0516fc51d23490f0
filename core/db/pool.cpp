#include "core/db/pool.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

#include <libpq-fe.h>

#include "core/platform/socket.h"

namespace sorvanta {

namespace {
// A connection that sat idle longer than this is checked before reuse; a
// server restart in the meantime then costs no failed call.
constexpr auto kCheckAfterIdle = std::chrono::seconds(1);

// An idle connection has nothing to read unless the server went away and
// left its goodbye behind (a shutdown notice, the closed socket). Looking
// sends nothing and costs no round trip, so it is done on every reuse.
bool hasPendingInput(const pqxx::connection& cx) { return socketHasInput(cx.sock()); }

// The pools whose connection this thread holds while it runs a call.
thread_local std::vector<Pool*> tHeld;
}  // namespace

Pool::Held::Held(Pool& pool) : pool_(pool) { tHeld.push_back(&pool_); }

Pool::Held::~Held() {
    auto it = std::find(tHeld.rbegin(), tHeld.rend(), &pool_);
    if (it != tHeld.rend()) tHeld.erase(std::next(it).base());
}

bool Pool::heldByThisThread() const { return std::count(tHeld.begin(), tHeld.end(), this) > 1; }

Pool* Pool::current() { return tHeld.empty() ? nullptr : tHeld.back(); }

Pool::Pool(std::string conninfo, PoolLimits limits)
    : conninfo_(std::move(conninfo)), limits_(limits), reaper_([this] { reapIdle(); }) {}

Pool::~Pool() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    reaperWake_.notify_all();
    reaper_.join();
    closeIdle();
}

std::unique_ptr<pqxx::connection> Pool::acquire() {
    const bool nested = heldByThisThread();
    for (;;) {
        std::unique_lock lock(mu_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < limits_.maxOpen || nested; });
        if (idle_.empty()) {
            ++open_;
            lock.unlock();
            try {
                return connect();
            } catch (...) {
                std::lock_guard again(mu_);
                --open_;
                freed_.notify_one();
                throw;
            }
        }
        Idle m = std::move(idle_.back());
        idle_.pop_back();
        lock.unlock();

        // Dead before anything of the caller's was sent on it, even when the
        // restart was quicker than the idle check below. The others likely
        // died with it, so they go too and a fresh connection is tried.
        bool healthy = m.cx->is_open() && !hasPendingInput(*m.cx);
        if (healthy && std::chrono::steady_clock::now() - m.since >= kCheckAfterIdle) {
            try {
                pqxx::nontransaction tx(*m.cx);
                tx.exec("SELECT 1");
            } catch (...) {
                healthy = false;
            }
        }
        if (healthy) return std::move(m.cx);
        std::vector<Idle> dead;
        {
            std::lock_guard again(mu_);
            dead = dropIdleLocked();
        }
        closeUnused(std::move(m.cx));
    }
}

std::vector<Pool::Idle> Pool::dropIdleLocked() {
    std::vector<Idle> out;
    out.swap(idle_);
    open_ -= out.size();
    freed_.notify_all();
    return out;
}

void Pool::closeUnused(std::unique_ptr<pqxx::connection> cx) {
    cx.reset();
    std::lock_guard lock(mu_);
    --open_;
    freed_.notify_one();
}

void Pool::release(std::unique_ptr<pqxx::connection> cx) {
    if (!cx || !cx->is_open()) {
        closeUnused(std::move(cx));
        return;
    }
    bool wake = false;
    {
        std::unique_lock lock(mu_);
        if (retired_) {
            lock.unlock();
            closeUnused(std::move(cx));
            return;
        }
        idle_.push_back({std::move(cx), std::chrono::steady_clock::now()});
        wake = idle_.size() > limits_.keepIdle;
        freed_.notify_one();
    }
    if (wake) reaperWake_.notify_one();
}

void Pool::settleAfterFailure(std::unique_ptr<pqxx::connection> cx, std::exception_ptr e) {
    if (connectionBroken(*cx, e)) {
        // The server went away or restarted: every idle connection is suspect.
        std::vector<Idle> dead;
        {
            std::lock_guard lock(mu_);
            dead = dropIdleLocked();
        }
        closeUnused(std::move(cx));
        return;
    }
    release(std::move(cx));
}

// Closes idle connections beyond keepIdle once they have been idle for
// idleTime, oldest first; sleeps until the next one is due.
void Pool::reapIdle() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
        if (idle_.size() <= limits_.keepIdle) {
            reaperWake_.wait(lock);
            continue;
        }
        const auto due = idle_.front().since + limits_.idleTime;
        if (std::chrono::steady_clock::now() < due) {
            reaperWake_.wait_until(lock, due);
            continue;
        }
        Idle oldest = std::move(idle_.front());
        idle_.erase(idle_.begin());
        lock.unlock();
        oldest.cx.reset();  // a clean goodbye to the server, outside the lock
        lock.lock();
        --open_;
        freed_.notify_one();
    }
}

void Pool::closeIdle() {
    std::vector<Idle> idle;
    {
        std::lock_guard lock(mu_);
        idle = dropIdleLocked();
    }
}

void Pool::retire() {
    {
        std::lock_guard lock(mu_);
        retired_ = true;
    }
    closeIdle();
}

namespace {
std::mutex ownMu;
std::set<std::pair<int, int>> ownSet;  // under ownMu
}  // namespace

std::vector<std::pair<int, int>> ownSessions() {
    std::lock_guard lock(ownMu);
    return {ownSet.begin(), ownSet.end()};
}

std::unique_ptr<pqxx::connection> Pool::connect() {
    auto cx = std::make_unique<pqxx::connection>(conninfo_);
    {
        std::lock_guard lock(ownMu);
        ownSet.insert({cx->backendpid(), socketLocalPort(cx->sock())});
    }
    std::string known;
    {
        std::lock_guard lock(encodingMu_);
        known = encoding_;
    }
    if (known.empty() || known == "SQL_ASCII") {
        // A SQL_ASCII database converts nothing, and would refuse to send a
        // UTF-8 client the bytes that are not UTF-8: such text comes as it
        // is, and the program reads it (utf8FromAnyBytes).
        pqxx::nontransaction tx(*cx);
        const pqxx::result r = tx.exec(
            "SELECT current_setting('server_encoding'), set_config('client_encoding', "
            "CASE current_setting('server_encoding') WHEN 'SQL_ASCII' THEN 'SQL_ASCII' ELSE 'UTF8' END, false)");
        std::lock_guard lock(encodingMu_);
        encoding_ = r[0][0].as<std::string>();
    }
    return cx;
}

std::string Pool::serverEncoding() {
    {
        std::lock_guard lock(encodingMu_);
        if (!encoding_.empty()) return encoding_;
    }
    // Every connection made reads it.
    try {
        run([](pqxx::connection&) {});
    } catch (const std::exception&) {
    }
    std::lock_guard lock(encodingMu_);
    return encoding_;
}

void Pool::ping() {
    run([](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        tx.exec("SELECT 1");
    });
}

void Pool::warm(std::size_t count) {
    for (;;) {
        {
            std::lock_guard lock(mu_);
            if (stopping_ || idle_.size() >= count || open_ >= limits_.maxOpen) return;
            ++open_;
        }
        std::unique_ptr<pqxx::connection> cx;
        try {
            cx = connect();
        } catch (const std::exception&) {
            std::lock_guard lock(mu_);
            --open_;
            freed_.notify_one();
            return;
        }
        release(std::move(cx));
    }
}

std::size_t Pool::idleCount() {
    std::lock_guard lock(mu_);
    return idle_.size();
}

std::size_t Pool::openCount() {
    std::lock_guard lock(mu_);
    return open_;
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

bool connectionBroken(const pqxx::connection_base& cx, std::exception_ptr e) {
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
    // libpqxx's words for a call on a connection that is already gone; the
    // server's own reason went with the first failed call.
    for (const char* internal : {"Could not obtain client encoding", "Setting client encoding failed"}) {
        if (s.rfind(internal, 0) == 0) return "koneksi ke database terputus";
    }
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
