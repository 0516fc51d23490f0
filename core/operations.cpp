#include "core/operations.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/platform/local_time.h"
#include "core/app.h"
#include "core/journal/call.h"
#include "core/journal/tables.h"
#include "core/journal/undo.h"
#include "core/kolom_murid.h"
#include "core/json_stream.h"
#include "core/records.h"
#include "core/config/settings.h"
#include "core/text.h"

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
struct Decoder<SaringanRiwayat> {
    static SaringanRiwayat read(const json& j) {
        SaringanRiwayat f;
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

    static IsianSel bacaSel(const json& v) {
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

    static IsianBaris bacaBaris(const json& j) {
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
                for (const KolomMurid& kolom : kKolomMurid) {
                    if (k == "nilai" && v.contains(kolom.kunci)) b.nilai[kolom.kunci] = bacaSel(v[kolom.kunci]);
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
                            l.baris.push_back(bacaBaris(v[i]));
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

// The fields of a preview the user applies: a list of objects whose texts
// are texts, naming a field of the sheet, and at most as many as a sheet's
// rows have fields.
template <>
struct Decoder<std::vector<IsianPilihan>> {
    static std::vector<IsianPilihan> read(const json& j) {
        std::vector<IsianPilihan> out;
        if (j.is_null()) return out;
        if (!j.is_array()) throw BadArgument("harus berupa daftar");
        if (j.size() > kBarisIsianMaks * std::size(kKolomMurid))
            throw BadArgument("berisi lebih dari " + std::to_string(kBarisIsianMaks * std::size(kKolomMurid)) +
                              " pilihan");
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                const json& v = j[i];
                if (!v.is_object()) throw BadArgument("harus berupa objek");
                IsianPilihan p;
                for (const auto& [k, x] : v.items()) {
                    try {
                        if (k == "peserta_didik_id") p.peserta_didik_id = Decoder<std::string>::read(x);
                        if (k == "kolom") p.kolom = Decoder<std::string>::read(x);
                        if (k == "lama") p.lama = Decoder<std::string>::read(x);
                        if (k == "pakai_lembar") p.pakai_lembar = Decoder<bool>::read(x);
                    } catch (const BadArgument& e) {
                        throw BadArgument("kolom '" + k + "' " + e.what());
                    }
                }
                if (!kolomMurid(p.kolom)) throw BadArgument("kolom '" + boundedText(p.kolom, 64) + "' tidak dikenal");
                out.push_back(std::move(p));
            } catch (const BadArgument& e) {
                throw BadArgument("pilihan ke-" + std::to_string(i + 1) + " " + e.what());
            }
        }
        return out;
    }
};

// What an operation that needs a login answers while nobody is logged in:
// an answer with a status says so in it.
template <class R>
R refusedAnswer() {
    R refused{};
    if constexpr (requires { refused.status = refused.message = ""; }) {
        refused.status = "error";
        refused.message = kPesanSesiBerakhir;
    }
    return refused;
}

enum class Access { Open, Admin };
enum class Duration { Short, Long };

// What the change journal records of a write, said once in its row: the
// label the history filter offers, the entry's title in plain words (from
// the arguments as the page sent them; the label when there is none) and
// the tables the write may change. A table missing here leaves the call's
// rows of it unrecorded, so the entry cannot be undone.
struct JournalInfo {
    using Title = std::function<std::string(const json& args)>;
    JournalInfo(const char* label, std::vector<std::string> tables, Title title = {})
        : label(label), tables(std::move(tables)), title(std::move(title)) {}

    const char* label;
    std::vector<std::string> tables;
    Title title;
};

struct Operation {
    Access access;
    Duration duration;
    std::size_t argumentCount;
    std::optional<JournalInfo> journal;  // a write the journal records
    std::function<CallResult(App&, const Operation&, std::string_view name, const json&, bool refuse)> run;
};

// The arguments as the journal keeps them: one whose JSON text is longer
// than the record limit is kept as a text, cut and marked (a string by its
// own characters, anything else by its JSON text).
std::string recordedArguments(const json& args) {
    json kept = json::array();
    for (const auto& arg : args) {
        if (arg.is_string() && arg.get_ref<const std::string&>().size() > kRecordedTextLimit)
            kept.push_back(boundedText(arg.get_ref<const std::string&>()));
        else if (!arg.is_string() && arg.dump().size() > kRecordedTextLimit)
            kept.push_back(boundedText(arg.dump()));
        else
            kept.push_back(arg);
    }
    return kept.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string titleOf(const JournalInfo& info, const json& args) { return info.title ? info.title(args) : info.label; }

// The entry of one journaled call, opened before the operation runs.
Journal::Header journalHeader(App& app, std::string_view name, const JournalInfo& info, const json& args) {
    Journal::Header h;
    h.waktu = localTimeNow();
    h.operasi = std::string(name);
    h.judul = boundedText(titleOf(info, args));
    h.argumen = recordedArguments(args);
    h.pengguna = app.adminName();
    h.basis = databaseLabel(app.settings().rapor);
    return h;
}

// The answer's JSON text. Text that was not valid UTF-8 is read as
// Windows-1252 and logged once for the call.
template <class R>
CallResult answered(App& app, std::string_view name, const R& result) {
    std::size_t repaired = 0;
    std::string text = encodeJson(result, &repaired);
    if (repaired > 0)
        app.Log("WARN", std::string(name) + ": " + std::to_string(repaired) +
                            " teks dari database bukan UTF-8; dibaca sebagai Windows-1252");
    return {true, std::move(text)};
}

template <class R, class... A, std::size_t... I>
CallResult runWith(App& app, R (App::*fn)(A...), const Operation& operation, std::string_view name, const json& args,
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
    } else if constexpr (std::is_base_of_v<ActionResponse, R>) {
        if (refuse) return answered(app, name, refusedAnswer<R>());
        if (!operation.journal) return answered(app, name, (app.*fn)(std::get<I>(values)...));
        Journal::Header header = journalHeader(app, name, *operation.journal, args);
        // Entries an earlier run left open are compared with the database
        // before it is written again: afterwards this write's rows could make
        // one that never took effect look as if it had.
        settleOpenEntries(app.journal(), app.db(), header.basis);
        JournalCall call(&app.journal(), std::move(header), operation.journal->tables);
        R result = (app.*fn)(std::get<I>(values)...);
        if (call.appliedDespiteLostAnswer() && result.status == "success")
            result.message += std::string("\n") + kTersimpanMeskiTerputus;
        call.finish(result);
        // The change stands; only its record is missing, and the page says so.
        if (call.unrecorded()) result.message += std::string("\n") + kTidakTercatat;
        return answered(app, name, result);
    } else {
        return answered(app, name, refuse ? refusedAnswer<R>() : (app.*fn)(std::get<I>(values)...));
    }
}

template <class R, class... A>
Operation op(R (App::*fn)(A...), Access access, Duration duration = Duration::Short) {
    return {access, duration, sizeof...(A), std::nullopt,
            [fn](App& app, const Operation& self, std::string_view name, const json& args, bool refuse) {
                return runWith(app, fn, self, name, args, refuse, std::index_sequence_for<A...>{});
            }};
}

// A write the journal records; every one answers an ActionResponse (or a
// record made from one) and needs an administrator.
// (Debian's clang-format 14 would join the requires clause to the declaration.)
// clang-format off
template <class R, class... A>
    requires std::is_base_of_v<ActionResponse, R>
Operation journaled(R (App::*fn)(A...), JournalInfo info, Duration duration = Duration::Short) {
    // clang-format on
    Operation o = op(fn, Access::Admin, duration);
    o.journal = std::move(info);
    return o;
}

// Argument `i` of a call as the page sent it, when it has that type.
std::string textArgument(const json& args, std::size_t i) {
    return i < args.size() && args[i].is_string() ? args[i].get<std::string>() : "";
}

const std::vector<std::string> kTabelSiswa{"tabel_siswa", "tabel_siswa_pelengkap"};
const std::vector<std::string> kTabelGuru{"tabel_ptk", "tabel_ptk_terdaftar", "tabel_ptk_pelengkap"};
// A class move changes memberships and carries the report rows along.
const std::vector<std::string> kTabelPindahKelas{"tabel_anggotakelas", "tabel_cat_wali",  "tabel_nilai_formatif",
                                                 "tabel_sumatif_pas",  "tabel_deskripsi", "tabel_deskripsi_tengah",
                                                 "tabel_ptspas"};

// The table in the order the history filter offers its writes.
using Rows = std::vector<std::pair<std::string, Operation>>;

// Long by nature: one row per operation, read as a table.
Rows makeRows() {
    Rows t{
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
        {"UpdateDataMurid", journaled(&App::UpdateDataMurid, {"Simpan data murid", kTabelSiswa})},
        {"PratinjauLembarIsian", op(&App::PratinjauLembarIsian, Access::Admin)},
        // The title counts the students applied; the write names it (retitle).
        {"TerapkanLembarIsian", journaled(&App::TerapkanLembarIsian, {"Impor lembar isian", kTabelSiswa})},
        {"PerbaikiPelengkap",
         journaled(&App::PerbaikiPelengkap, {"Perbaiki pelengkap murid", {"tabel_siswa_pelengkap"}})},
        {"IsiAlamatOrtu", journaled(&App::IsiAlamatOrtu, {"Isi alamat ortu",
                                                          {"tabel_siswa_pelengkap"},
                                                          [](const json& a) {
                                                              const bool timpa = a.size() > 1 && a[1] == true;
                                                              return timpa ? "Isi alamat ortu (timpa semua)"
                                                                           : "Isi alamat ortu (yang kosong)";
                                                          }})},
        {"GetKesiapanRapor", op(&App::GetKesiapanRapor, Access::Admin)},
        {"SelaraskanRapor", journaled(&App::SelaraskanRapor, {"Selaraskan data rapor", kTabelPindahKelas})},
        {"GetGuruList", op(&App::GetGuruList, Access::Admin)},
        {"SimpanGuruLokal", journaled(&App::SimpanGuruLokal, {"Tambah guru lokal", kTabelGuru,
                                                              [](const json& a) {
                                                                  const std::string nama = textArgument(a, 0);
                                                                  return nama.empty() ? "Tambah guru lokal"
                                                                                      : "Tambah guru lokal " + nama;
                                                              }})},
        {"ToggleStatusGuru", journaled(&App::ToggleStatusGuru, {"Ubah status guru lokal",
                                                                {"tabel_ptk"},
                                                                [](const json& a) {
                                                                    const bool aktifkan = a.size() > 1 && a[1] == 0;
                                                                    return aktifkan ? "Aktifkan guru lokal"
                                                                                    : "Jadikan guru lokal Pending";
                                                                }})},
        {"KelolaSemuaLokal", journaled(&App::KelolaSemuaLokal, {"Beralih semua guru lokal", {"tabel_ptk"}})},
        {"HapusGuruLokal", journaled(&App::HapusGuruLokal, {"Hapus guru lokal", kTabelGuru})},
        {"GetKelasList", op(&App::GetKelasList, Access::Admin)},
        {"UpdateWaliKelas", journaled(&App::UpdateWaliKelas, {"Ubah wali kelas", {"tabel_kelas"}})},
        {"GetAnggotaKelas", op(&App::GetAnggotaKelas, Access::Admin)},
        {"CariAnggotaSiswa", op(&App::CariAnggotaSiswa, Access::Admin)},
        {"PindahAnggotaKelas", journaled(&App::PindahAnggotaKelas,
                                         {"Pindah anggota kelas", kTabelPindahKelas,
                                          [](const json& a) {
                                              const std::size_t n = a.size() > 2 && a[2].is_array() ? a[2].size() : 0;
                                              return "Pindah " + std::to_string(n) + " murid ke kelas lain";
                                          }})},
        {"CekKoneksiDapodik", op(&App::CekKoneksiDapodik, Access::Admin)},
        {"JalankanTarikAlamat",
         journaled(&App::JalankanTarikAlamat, {"Tarik alamat dari Dapodik", {"tabel_siswa"}}, Duration::Long)},
        {"GetPembelajaranList", op(&App::GetPembelajaranList, Access::Admin)},
        {"UpdateGuruMapel", journaled(&App::UpdateGuruMapel, {"Ubah guru mata pelajaran",
                                                              {"tabel_pembelajaran", "tabel_ptk_terdaftar"},
                                                              [](const json& a) {
                                                                  return textArgument(a, 1).empty()
                                                                             ? "Kosongkan guru mata pelajaran"
                                                                             : "Ubah guru mata pelajaran";
                                                              }})},
        {"GetRiwayat", op(&App::GetRiwayat, Access::Admin)},
        {"GetRiwayatDetail", op(&App::GetRiwayatDetail, Access::Admin)},
        {"GetKatalogRiwayat", op(&App::GetKatalogRiwayat, Access::Admin)},
        {"GetKolomMurid", op(&App::GetKolomMurid, Access::Open)},
        // An undo may restore rows of every table the program writes.
        {"BatalkanRiwayat", journaled(&App::BatalkanRiwayat, {"Pembatalan entri", journaledTableNames(),
                                                              [](const json& a) {
                                                                  return a.size() > 0 && a[0].is_number_integer()
                                                                             ? "Batalkan entri #" + a[0].dump()
                                                                             : "Batalkan entri";
                                                              }})},
        // Open: without them nobody could reach the database to log in. A
        // save only changes the connection settings, never data.
        {"GetPengaturanKoneksi", op(&App::GetPengaturanKoneksi, Access::Open)},
        {"UjiKoneksi", op(&App::UjiKoneksi, Access::Open)},
        {"SimpanPengaturanKoneksi", op(&App::SimpanPengaturanKoneksi, Access::Open)},
        // A backup and a restore write no row the journal could take back:
        // each is an entry of its own, so the history shows the restore
        // points, and none is undone.
        {"GetDaftarCadangan", op(&App::GetDaftarCadangan, Access::Admin)},
        {"CadangkanSekarang", journaled(&App::CadangkanSekarang,
                                        {"Cadangkan database",
                                         {},
                                         [](const json& a) {
                                             return a.size() > 0 && a[0] == true ? "Cadangkan database (otomatis)"
                                                                                 : "Cadangkan database";
                                         }},
                                        Duration::Long)},
        {"BatalkanCadangan", op(&App::BatalkanCadangan, Access::Admin)},
        {"PeriksaCadangan", op(&App::PeriksaCadangan, Access::Admin, Duration::Long)},
        {"HapusCadangan", op(&App::HapusCadangan, Access::Admin)},
        {"BukaFolderCadangan", op(&App::BukaFolderCadangan, Access::Admin)},
        {"PulihkanCadangan", journaled(&App::PulihkanCadangan,
                                       {"Pulihkan cadangan",
                                        {},
                                        [](const json& a) {
                                            const std::string nama = textArgument(a, 0);
                                            return textArgument(a, 1) == "timpa"
                                                       ? "Pulihkan cadangan " + nama + " di atas database"
                                                       : "Pulihkan cadangan " + nama + " ke database baru";
                                        }},
                                       Duration::Long)},
        {"GetPengaturanCetak", op(&App::GetPengaturanCetak, Access::Open)},
        {"SimpanPengaturanCetak", op(&App::SimpanPengaturanCetak, Access::Admin)},
    };
    if (processEnv("SORVANTA_TEST_OPS") == std::optional<std::string>("1")) {
        t.emplace_back("UjiTunda", op(&App::UjiTunda, Access::Open, Duration::Long));
        t.emplace_back("UjiKejadian", op(&App::UjiKejadian, Access::Open));
        t.emplace_back("UjiGema", op(&App::UjiGema, Access::Open));
    }
    return t;
}

const Rows& rows() {
    static const Rows r = makeRows();
    return r;
}

using Table = std::map<std::string, const Operation*, std::less<>>;

const Table& table() {
    static const Table t = [] {
        Table index;
        for (const auto& [name, operation] : rows()) index.emplace(name, &operation);
        return index;
    }();
    return t;
}

const Operation* find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

}  // namespace

CallResult callOperation(App& app, std::string_view name, std::string_view argsJson) {
    try {
        const Operation* found = find(name);
        if (!found) return {false, "Operasi tidak dikenal: " + std::string(name)};
        const Operation& operation = *found;

        json args = json::parse(argsJson, nullptr, false);
        if (args.is_discarded() || !args.is_array()) return {false, "Argumen harus berupa larik JSON"};
        if (args.size() != operation.argumentCount)
            return {false, std::string(name) + ": diharapkan " + std::to_string(operation.argumentCount) +
                               " argumen, diterima " + std::to_string(args.size())};

        bool refuse = operation.access == Access::Admin && !app.adminSession();
        return operation.run(app, operation, name, args, refuse);
    } catch (const BadArgument& e) {
        return {false, std::string(name) + ": " + e.what()};
    } catch (const std::exception& e) {
        return {false, std::string(name) + ": kesalahan tak terduga: " + e.what()};
    } catch (...) {
        return {false, std::string(name) + ": kesalahan tak terduga"};
    }
}

bool longOperation(std::string_view name) {
    const Operation* operation = find(name);
    return operation && operation->duration == Duration::Long;
}

std::vector<std::string> operationNames() {
    std::vector<std::string> out;
    for (const auto& [name, _] : table()) out.push_back(name);
    return out;
}

std::vector<JournaledOperation> journaledOperations() {
    std::vector<JournaledOperation> out;
    for (const auto& [name, operation] : rows()) {
        if (operation.journal) out.push_back({name, operation.journal->label, operation.journal->tables});
    }
    return out;
}

std::string journalTitle(std::string_view name, const nlohmann::json& args) {
    const Operation* operation = find(name);
    if (!operation || !operation->journal) return std::string(name);
    return titleOf(*operation->journal, args);
}

}  // namespace sorvanta
