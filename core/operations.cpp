#include "core/operations.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/activity_log.h"
#include "core/app.h"
#include "core/journal/call.h"
#include "core/journal/rules.h"
#include "core/ops/lembar_isian_rules.h"
#include "core/json_stream.h"
#include "core/records.h"
#include "core/config/settings.h"

namespace sorvanta {

using nlohmann::json;

namespace {

struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Strict decoding: each argument must already be of its declared JSON type;
// null is the type's empty value. Nothing is converted.
template <class T>
struct Decoder;

// PostgreSQL text cannot hold a NUL character, and libpq would silently end
// the value there: such text is refused before anything runs.
constexpr const char* kNul = "tidak boleh memuat karakter NUL";

template <>
struct Decoder<std::string> {
    static std::string read(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_string()) throw BadArgument("harus berupa teks");
        std::string s = j.get<std::string>();
        if (s.find('\0') != std::string::npos) throw BadArgument(kNul);
        return s;
    }
};

template <>
struct Decoder<std::int64_t> {
    static std::int64_t read(const json& j) {
        if (j.is_null()) return 0;
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                throw BadArgument("bilangan terlalu besar");
            return std::int64_t(v);
        }
        if (!j.is_number_integer()) throw BadArgument("harus berupa bilangan bulat");
        return j.get<std::int64_t>();
    }
};

template <>
struct Decoder<bool> {
    static bool read(const json& j) {
        if (j.is_null()) return false;
        if (!j.is_boolean()) throw BadArgument("harus berupa true atau false");
        return j.get<bool>();
    }
};

template <>
struct Decoder<std::vector<std::string>> {
    static std::vector<std::string> read(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_array()) throw BadArgument("harus berupa daftar teks");
        std::vector<std::string> out;
        out.reserve(j.size());
        for (const auto& e : j) out.push_back(Decoder<std::string>::read(e));
        return out;
    }
};

// A record argument must be an object; a missing or null field is empty,
// a field of another type is refused. Unknown keys are ignored.
template <>
struct Decoder<MuridUpdateRequest> {
    static MuridUpdateRequest read(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_object()) throw BadArgument("harus berupa objek");
        json fields = json::object();
        for (const auto& [k, v] : j.items()) {
            if (v.is_null()) continue;
            if (!v.is_string()) throw BadArgument("kolom '" + k + "' harus berupa teks");
            if (v.get_ref<const std::string&>().find('\0') != std::string::npos)
                throw BadArgument("kolom '" + k + "' " + kNul);
            fields[k] = v;
        }
        return fields.get<MuridUpdateRequest>();
    }
};

// The connection values of one database: texts as for MuridUpdateRequest,
// the port a whole number (a number written as text is refused).
template <>
struct Decoder<PermintaanKoneksi> {
    static PermintaanKoneksi read(const json& j) {
        if (j.is_null()) return {};
        if (!j.is_object()) throw BadArgument("harus berupa objek");
        PermintaanKoneksi req;
        for (const auto& [k, v] : j.items()) {
            try {
                if (k == "port") {
                    req.port = Decoder<std::int64_t>::read(v);
                    continue;
                }
                std::string* target = k == "basis"      ? &req.basis
                                      : k == "host"     ? &req.host
                                      : k == "user"     ? &req.user
                                      : k == "password" ? &req.password
                                      : k == "dbname"   ? &req.dbname
                                                        : nullptr;
                if (target) *target = Decoder<std::string>::read(v);
            } catch (const BadArgument& e) {
                throw BadArgument("kolom '" + k + "' " + e.what());
            }
        }
        return req;
    }
};

// The journal's filter: an object whose texts are texts and whose page is a
// whole number; a missing or null field is empty (page 1).
template <>
struct Decoder<RiwayatFilter> {
    static RiwayatFilter read(const json& j) {
        RiwayatFilter f;
        if (j.is_null()) return f;
        if (!j.is_object()) throw BadArgument("harus berupa objek");
        for (const auto& [k, v] : j.items()) {
            try {
                if (k == "operasi") f.operasi = Decoder<std::string>::read(v);
                if (k == "dari") f.dari = Decoder<std::string>::read(v);
                if (k == "sampai") f.sampai = Decoder<std::string>::read(v);
                if (k == "halaman" && !v.is_null()) f.halaman = Decoder<std::int64_t>::read(v);
            } catch (const BadArgument& e) {
                throw BadArgument("kolom '" + k + "' " + e.what());
            }
        }
        return f;
    }
};

// A completed fill-in sheet as the page read it: texts are texts, the row
// numbers whole numbers, each cell {teks, angka}. A cell's text may hold a
// NUL (the preview refuses that row, saying why); it never reaches the
// database. The rows and each text are bounded.
template <>
struct Decoder<LembarIsian> {
    static constexpr std::size_t kSelMaks = 64 * 1024;

    static IsianSel readSel(const json& v) {
        if (!v.is_object()) throw BadArgument("harus berupa objek {teks, angka}");
        IsianSel sel;
        if (v.contains("teks") && !v["teks"].is_null()) {
            if (!v["teks"].is_string()) throw BadArgument("teks harus berupa teks");
            sel.teks = v["teks"].get<std::string>();
            if (sel.teks.size() > kSelMaks) throw BadArgument("teks terlalu panjang");
        }
        if (v.contains("angka")) sel.angka = Decoder<bool>::read(v["angka"]);
        return sel;
    }

    static IsianBaris readBaris(const json& j) {
        if (!j.is_object()) throw BadArgument("harus berupa objek");
        IsianBaris b;
        for (const auto& [k, v] : j.items()) {
            try {
                if (k == "peserta_didik_id") b.peserta_didik_id = Decoder<std::string>::read(v);
                if (k == "rombongan_belajar_id") b.rombongan_belajar_id = Decoder<std::string>::read(v);
                if (k == "lembar") b.lembar = Decoder<std::string>::read(v);
                if (k == "baris") b.baris = Decoder<std::int64_t>::read(v);
                if ((k == "nilai" || k == "ekspor") && !v.is_null() && !v.is_object())
                    throw BadArgument("harus berupa objek");
                for (const IsianKolom& kolom : kKolomIsian) {
                    if (k == "nilai" && v.contains(kolom.kunci)) b.nilai[kolom.kunci] = readSel(v[kolom.kunci]);
                    if (k == "ekspor" && v.contains(kolom.kunci))
                        b.ekspor[kolom.kunci] = Decoder<std::string>::read(v[kolom.kunci]);
                }
            } catch (const BadArgument& e) {
                throw BadArgument("kolom '" + k + "' " + e.what());
            }
        }
        return b;
    }

    static LembarIsian read(const json& j) {
        LembarIsian l;
        if (j.is_null()) return l;
        if (!j.is_object()) throw BadArgument("harus berupa objek");
        for (const auto& [k, v] : j.items()) {
            try {
                if (k == "sekolah_id") l.sekolah_id = Decoder<std::string>::read(v);
                if (k == "semester_id") l.semester_id = Decoder<std::string>::read(v);
                if (k == "waktu_ekspor") l.waktu_ekspor = Decoder<std::string>::read(v);
                if (k == "baris" && !v.is_null()) {
                    if (!v.is_array()) throw BadArgument("harus berupa daftar");
                    if (v.size() > kBarisIsianMaks)
                        throw BadArgument("berisi lebih dari " + std::to_string(kBarisIsianMaks) + " baris");
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        try {
                            l.baris.push_back(readBaris(v[i]));
                        } catch (const BadArgument& e) {
                            throw BadArgument("baris ke-" + std::to_string(i + 1) + " " + e.what());
                        }
                    }
                }
            } catch (const BadArgument& e) {
                throw BadArgument("kolom '" + k + "' " + e.what());
            }
        }
        return l;
    }
};

// What an operation that needs a login answers while nobody is logged in.
template <class R>
R refusedAnswer() {
    return R{};
}
template <>
ActionResponse refusedAnswer<ActionResponse>() {
    return {"error", kPesanSesiBerakhir};
}
template <>
IsianPratinjau refusedAnswer<IsianPratinjau>() {
    return isianDitolak(kPesanSesiBerakhir);
}

enum class Access { Open, Admin };
enum class Duration { Short, Long };
// A write the change journal records: one entry per call, with its arguments
// as the page sent them. None of these operations takes a password.
enum class Journaling { None, Record };

struct Operation {
    Access access;
    Duration duration;
    std::size_t argumentCount;
    std::function<CallResult(App&, std::string_view name, const json&, bool refuse)> run;
};

// The entry of one journaled call, opened before the operation runs.
Journal::Header journalHeader(App& app, std::string_view name, const json& args) {
    Journal::Header h;
    h.waktu = localTimeNow();
    h.operasi = std::string(name);
    h.judul = judulRiwayat(h.operasi, args);
    h.argumen = args.dump();
    h.pengguna = app.adminName();
    h.basis = databaseLabel(app.settings().rapor);
    return h;
}

template <class R, class... A, std::size_t... I>
CallResult runWith(App& app, R (App::*fn)(A...), std::string_view name, Journaling journaling, const json& args,
                   bool refuse, std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> values;
    [[maybe_unused]] auto decodeOne = [&](auto& target, std::size_t index) {
        using T = std::decay_t<decltype(target)>;
        try {
            target = Decoder<T>::read(args[index]);
        } catch (const BadArgument& e) {
            throw BadArgument("argumen ke-" + std::to_string(index + 1) + " " + e.what());
        } catch (const json::exception& e) {
            throw BadArgument("argumen ke-" + std::to_string(index + 1) + " tidak dapat dibaca: " + e.what());
        }
    };
    (decodeOne(std::get<I>(values), I), ...);

    if constexpr (std::is_void_v<R>) {
        if (!refuse) (app.*fn)(std::get<I>(values)...);
        return {true, ""};
    } else if constexpr (std::is_same_v<R, ActionResponse>) {
        if (refuse) return {true, encodeJson(refusedAnswer<R>())};
        if (journaling == Journaling::None) return {true, encodeJson((app.*fn)(std::get<I>(values)...))};
        JournalCall call(&app.journal(), journalHeader(app, name, args));
        R result = (app.*fn)(std::get<I>(values)...);
        call.finish(result);
        return {true, encodeJson(result)};
    } else {
        R result = refuse ? refusedAnswer<R>() : (app.*fn)(std::get<I>(values)...);
        return {true, encodeJson(result)};
    }
}

template <class R, class... A>
Operation op(R (App::*fn)(A...), Access access, Duration duration = Duration::Short,
             Journaling journaling = Journaling::None) {
    return {access, duration, sizeof...(A),
            [fn, journaling](App& app, std::string_view name, const json& args, bool refuse) {
                return runWith(app, fn, name, journaling, args, refuse, std::index_sequence_for<A...>{});
            }};
}

// A write the journal records; every one answers an ActionResponse.
template <class... A>
Operation journaled(ActionResponse (App::*fn)(A...), Duration duration = Duration::Short) {
    return op(fn, Access::Admin, duration, Journaling::Record);
}

using Table = std::map<std::string, Operation, std::less<>>;

Table makeTable() {
    Table t{
        {"GetAppInfo", op(&App::GetAppInfo, Access::Open)},
        {"Log", op(&App::Log, Access::Open)},
        {"LogFrontend", op(&App::LogFrontend, Access::Open)},
        {"GetSekolah", op(&App::GetSekolah, Access::Open)},
        {"GetSemester", op(&App::GetSemester, Access::Open)},
        {"GetSemesterAktif", op(&App::GetSemesterAktif, Access::Open)},
        {"DoLogin", op(&App::DoLogin, Access::Open)},
        {"Logout", op(&App::Logout, Access::Open)},
        {"GetDashboardStats", op(&App::GetDashboardStats, Access::Admin)},
        {"GetMuridList", op(&App::GetMuridList, Access::Admin)},
        {"GetMurid", op(&App::GetMurid, Access::Admin)},
        {"UpdateDataMurid", journaled(&App::UpdateDataMurid)},
        {"PratinjauLembarIsian", op(&App::PratinjauLembarIsian, Access::Admin)},
        {"TerapkanLembarIsian", journaled(&App::TerapkanLembarIsian)},
        {"PerbaikiPelengkap", journaled(&App::PerbaikiPelengkap)},
        {"IsiAlamatOrtu", journaled(&App::IsiAlamatOrtu)},
        {"GetKesiapanRapor", op(&App::GetKesiapanRapor, Access::Admin)},
        {"SelaraskanRapor", journaled(&App::SelaraskanRapor)},
        {"GetGuruList", op(&App::GetGuruList, Access::Admin)},
        {"SimpanGuruLokal", journaled(&App::SimpanGuruLokal)},
        {"ToggleStatusGuru", journaled(&App::ToggleStatusGuru)},
        {"KelolaSemuaLokal", journaled(&App::KelolaSemuaLokal)},
        {"HapusGuruLokal", journaled(&App::HapusGuruLokal)},
        {"GetKelasList", op(&App::GetKelasList, Access::Admin)},
        {"UpdateWaliKelas", journaled(&App::UpdateWaliKelas)},
        {"GetAnggotaKelas", op(&App::GetAnggotaKelas, Access::Admin)},
        {"CariAnggotaSiswa", op(&App::CariAnggotaSiswa, Access::Admin)},
        {"PindahAnggotaKelas", journaled(&App::PindahAnggotaKelas)},
        {"CekKoneksiDapodik", op(&App::CekKoneksiDapodik, Access::Admin)},
        {"JalankanTarikAlamat", journaled(&App::JalankanTarikAlamat, Duration::Long)},
        {"GetPembelajaranList", op(&App::GetPembelajaranList, Access::Admin)},
        {"UpdateGuruMapel", journaled(&App::UpdateGuruMapel)},
        {"GetRiwayat", op(&App::GetRiwayat, Access::Admin)},
        {"GetRiwayatDetail", op(&App::GetRiwayatDetail, Access::Admin)},
        {"BatalkanRiwayat", journaled(&App::BatalkanRiwayat)},
        // Open: without them nobody could reach the database to log in. A
        // save only changes the connection settings, never data.
        {"GetPengaturanKoneksi", op(&App::GetPengaturanKoneksi, Access::Open)},
        {"UjiKoneksi", op(&App::UjiKoneksi, Access::Open)},
        {"SimpanPengaturanKoneksi", op(&App::SimpanPengaturanKoneksi, Access::Open)},
    };
    if (processEnv("SORVANTA_TEST_OPS") == std::optional<std::string>("1")) {
        t.emplace("UjiTunda", op(&App::UjiTunda, Access::Open, Duration::Long));
        t.emplace("UjiKejadian", op(&App::UjiKejadian, Access::Open));
        t.emplace("UjiGema", op(&App::UjiGema, Access::Open));
    }
    return t;
}

const Table& table() {
    static const Table t = makeTable();
    return t;
}

}  // namespace

CallResult callOperation(App& app, std::string_view name, std::string_view argsJson) {
    try {
        auto it = table().find(name);
        if (it == table().end()) return {false, "Operasi tidak dikenal: " + std::string(name)};
        const Operation& operation = it->second;

        json args = json::parse(argsJson, nullptr, false);
        if (args.is_discarded() || !args.is_array()) return {false, "Argumen harus berupa larik JSON"};
        if (args.size() != operation.argumentCount)
            return {false, std::string(name) + ": diharapkan " + std::to_string(operation.argumentCount) +
                               " argumen, diterima " + std::to_string(args.size())};

        bool refuse = operation.access == Access::Admin && !app.adminSession();
        return operation.run(app, name, args, refuse);
    } catch (const BadArgument& e) {
        return {false, std::string(name) + ": " + e.what()};
    } catch (const std::exception& e) {
        return {false, std::string(name) + ": kesalahan tak terduga: " + e.what()};
    } catch (...) {
        return {false, std::string(name) + ": kesalahan tak terduga"};
    }
}

bool longOperation(std::string_view name) {
    auto it = table().find(name);
    return it != table().end() && it->second.duration == Duration::Long;
}

std::vector<std::string> operationNames() {
    std::vector<std::string> out;
    for (const auto& [name, _] : table()) out.push_back(name);
    return out;
}

}  // namespace sorvanta
