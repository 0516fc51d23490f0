#include "core/operations.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/records.h"
#include "core/settings.h"

namespace sorvanta {

using nlohmann::json;

namespace {

struct ArgumenSalah : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Strict decoding: each argument must already be of its declared JSON type;
// null is the type's empty value. Nothing is converted.
template <class T>
struct Dekoder;

template <>
struct Dekoder<std::string> {
    static std::string baca(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_string()) throw ArgumenSalah("harus berupa teks");
        return j.get<std::string>();
    }
};

template <>
struct Dekoder<std::int64_t> {
    static std::int64_t baca(const json& j) {
        if (j.is_null()) return 0;
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max())) throw ArgumenSalah("bilangan terlalu besar");
            return std::int64_t(v);
        }
        if (!j.is_number_integer()) throw ArgumenSalah("harus berupa bilangan bulat");
        return j.get<std::int64_t>();
    }
};

template <>
struct Dekoder<bool> {
    static bool baca(const json& j) {
        if (j.is_null()) return false;
        if (!j.is_boolean()) throw ArgumenSalah("harus berupa true atau false");
        return j.get<bool>();
    }
};

template <>
struct Dekoder<std::vector<std::string>> {
    static std::vector<std::string> baca(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_array()) throw ArgumenSalah("harus berupa daftar teks");
        std::vector<std::string> out;
        out.reserve(j.size());
        for (const auto& e : j) out.push_back(Dekoder<std::string>::baca(e));
        return out;
    }
};

// A record argument must be an object; a missing or null field is empty,
// a field of another type is refused. Unknown keys are ignored.
template <>
struct Dekoder<MuridUpdateRequest> {
    static MuridUpdateRequest baca(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_object()) throw ArgumenSalah("harus berupa objek");
        json isi = json::object();
        for (const auto& [k, v] : j.items()) {
            if (v.is_null()) continue;
            if (!v.is_string()) throw ArgumenSalah("kolom '" + k + "' harus berupa teks");
            isi[k] = v;
        }
        return isi.get<MuridUpdateRequest>();
    }
};

// What an operation that needs a login answers while nobody is logged in.
template <class R>
R jawabanDitolak() {
    return R{};
}
template <>
ActionResponse jawabanDitolak<ActionResponse>() {
    return {"error", kPesanSesiBerakhir};
}

enum class Akses { Terbuka, Admin };

struct Operasi {
    Akses akses;
    std::size_t jumlahArgumen;
    std::function<HasilPanggilan(App&, const json&, bool tolak)> jalankan;
};

template <class R, class... A, std::size_t... I>
HasilPanggilan jalankanDengan(App& app, R (App::*fn)(A...), const json& args, bool tolak,
                              std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> nilai;
    [[maybe_unused]] auto bacaSatu = [&](auto& tujuan, std::size_t ke) {
        using T = std::decay_t<decltype(tujuan)>;
        try {
            tujuan = Dekoder<T>::baca(args[ke]);
        } catch (const ArgumenSalah& e) {
            throw ArgumenSalah("argumen ke-" + std::to_string(ke + 1) + " " + e.what());
        } catch (const json::exception& e) {
            throw ArgumenSalah("argumen ke-" + std::to_string(ke + 1) + " tidak dapat dibaca: " + e.what());
        }
    };
    (bacaSatu(std::get<I>(nilai), I), ...);

    if constexpr (std::is_void_v<R>) {
        if (!tolak) (app.*fn)(std::get<I>(nilai)...);
        return {true, ""};
    } else {
        R hasil = tolak ? jawabanDitolak<R>() : (app.*fn)(std::get<I>(nilai)...);
        return {true, json(hasil).dump()};
    }
}

template <class R, class... A>
Operasi op(R (App::*fn)(A...), Akses akses) {
    return {akses, sizeof...(A), [fn](App& app, const json& args, bool tolak) {
                return jalankanDengan(app, fn, args, tolak, std::index_sequence_for<A...>{});
            }};
}

using Tabel = std::map<std::string, Operasi, std::less<>>;

Tabel buatTabel() {
    Tabel t{
        {"GetAppInfo", op(&App::GetAppInfo, Akses::Terbuka)},
        {"Log", op(&App::Log, Akses::Terbuka)},
        {"LogFrontend", op(&App::LogFrontend, Akses::Terbuka)},
        {"GetSekolah", op(&App::GetSekolah, Akses::Terbuka)},
        {"GetSemester", op(&App::GetSemester, Akses::Terbuka)},
        {"GetSemesterAktif", op(&App::GetSemesterAktif, Akses::Terbuka)},
        {"DoLogin", op(&App::DoLogin, Akses::Terbuka)},
        {"Logout", op(&App::Logout, Akses::Terbuka)},
        {"GetDashboardStats", op(&App::GetDashboardStats, Akses::Admin)},
        {"GetMuridList", op(&App::GetMuridList, Akses::Admin)},
        {"UpdateDataMurid", op(&App::UpdateDataMurid, Akses::Admin)},
        {"PerbaikiPelengkap", op(&App::PerbaikiPelengkap, Akses::Admin)},
        {"IsiAlamatOrtu", op(&App::IsiAlamatOrtu, Akses::Admin)},
    };
    if (envProses("SORVANTA_TEST_OPS") == std::optional<std::string>("1")) {
        t.emplace("UjiTunda", op(&App::UjiTunda, Akses::Terbuka));
        t.emplace("UjiEvent", op(&App::UjiEvent, Akses::Terbuka));
    }
    return t;
}

const Tabel& tabel() {
    static const Tabel t = buatTabel();
    return t;
}

}  // namespace

HasilPanggilan panggilOperasi(App& app, std::string_view nama, std::string_view argsJson) {
    try {
        auto it = tabel().find(nama);
        if (it == tabel().end()) return {false, "Operasi tidak dikenal: " + std::string(nama)};
        const Operasi& operasi = it->second;

        json args = json::parse(argsJson, nullptr, false);
        if (args.is_discarded() || !args.is_array()) return {false, "Argumen harus berupa larik JSON"};
        if (args.size() != operasi.jumlahArgumen)
            return {false, std::string(nama) + ": diharapkan " + std::to_string(operasi.jumlahArgumen) +
                               " argumen, diterima " + std::to_string(args.size())};

        bool tolak = operasi.akses == Akses::Admin && !app.sesiAdmin();
        return operasi.jalankan(app, args, tolak);
    } catch (const ArgumenSalah& e) {
        return {false, std::string(nama) + ": " + e.what()};
    } catch (const std::exception& e) {
        return {false, std::string(nama) + ": kesalahan tak terduga: " + e.what()};
    } catch (...) {
        return {false, std::string(nama) + ": kesalahan tak terduga"};
    }
}

std::vector<std::string> daftarOperasi() {
    std::vector<std::string> out;
    for (const auto& [nama, _] : tabel()) out.push_back(nama);
    return out;
}

}  // namespace sorvanta
