// Conventions every database operation follows: the missing-pool answers,
// the school-year id, running statements, reading lists and answering writes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "core/pool.h"
#include "core/records.h"

namespace sorvanta {

inline constexpr const char* kDbTidakTerhubung = "Database tidak terhubung.";

// First four characters of the semester id (the whole id when shorter).
inline std::string tahunAjaran(const std::string& semesterId) { return semesterId.substr(0, 4); }

// Runs one statement outside a transaction; throws on failure.
template <class... P>
pqxx::result kueri(Pool& pool, const std::string& sql, P&&... params) {
    return pool.pakai([&](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        return tx.exec_params(sql, std::forward<P>(params)...);
    });
}

// Reads every row with `baca`; a row that cannot be read (a NULL read as
// plain text, say) is skipped. Never null: at worst an empty list.
template <class T, class F>
std::vector<T> bacaBaris(const pqxx::result& r, F&& baca) {
    std::vector<T> out;
    out.reserve(r.size());
    for (const auto& row : r) {
        try {
            out.push_back(baca(row));
        } catch (const std::exception&) {
        }
    }
    return out;
}

// A failed step of a write: its fixed phrase followed by the database's text.
class GagalLangkah : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one step of a write; a failure becomes GagalLangkah with `frasa`.
template <class F>
auto langkah(const char* frasa, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const GagalLangkah&) {
        throw;
    } catch (const std::exception& e) {
        throw GagalLangkah(frasa + teksError(e));
    }
}

// Runs `isi(tx)` in one transaction that rolls back on every way out that
// did not commit. `isi` commits with langkah(..., [&] { tx.commit(); }) and
// returns the answer. No pool: "Database tidak terhubung."; no connection or
// no transaction: "Gagal memulai transaksi: " + the database's text.
template <class F>
ActionResponse dalamTransaksi(Pool* pool, F&& isi) {
    if (!pool) return {"error", kDbTidakTerhubung};
    try {
        return pool->pakai([&](pqxx::connection& cx) {
            std::optional<pqxx::work> tx;
            langkah("Gagal memulai transaksi: ", [&] { tx.emplace(cx); });
            return isi(*tx);
        });
    } catch (const GagalLangkah& g) {
        return {"error", g.what()};
    } catch (const std::exception& e) {
        return {"error", std::string("Gagal memulai transaksi: ") + teksError(e)};
    }
}

}  // namespace sorvanta
