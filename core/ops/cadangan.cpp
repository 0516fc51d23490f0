// Backups of the report-card database made by PostgreSQL's own pg_dump
// (custom format) into the data folder's cadangan/, checked and restored
// by pg_restore: beside the school's database or over it. The password
// reaches the programs through their environment only; a backup is written
// under a temporary name and renamed when complete, so a file that looks
// complete is one.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "core/app.h"
#include "core/platform/local_time.h"
#include "core/db/access.h"
#include "core/ops/cadangan_rules.h"
#include "core/path_text.h"
#include "core/platform/files.h"
#include "core/platform/postgres_folders.h"
#include "core/platform/process.h"
#include "core/version.h"

namespace sorvanta {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSqlServer = R"(
SELECT current_setting('server_version_num')::int,
       pg_database_size(current_database()),
       (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE c.relkind = 'r' AND n.nspname NOT IN ('pg_catalog', 'information_schema')
           AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp%'),
       pg_encoding_to_char(d.encoding), d.datcollate, d.datctype
  FROM pg_database d WHERE d.datname = current_database())";

// Other programs connected to the database (this program's own connections
// name themselves and are left out).
constexpr const char* kSqlKoneksiLain = R"(
SELECT DISTINCT COALESCE(NULLIF(application_name, ''), 'program tanpa nama') || ' (pengguna ' || usename ||
       COALESCE(', dari ' || host(client_addr), '') || ')'
  FROM pg_stat_activity
 WHERE datname = current_database() AND pid <> pg_backend_pid() AND application_name IS DISTINCT FROM $1
 ORDER BY 1)";

struct Server {
    int versi = 0;  // major
    std::int64_t ukuran = 0;
    std::int64_t tabel = 0;
    std::string encoding, collate, ctype;
};

std::optional<Server> bacaServer(Pool& pool, std::string& error) {
    return readSingle<Server>(pool, error, kSqlServer, [](const pqxx::row& r) {
        return Server{r[0].as<int>() / 10000, r[1].as<std::int64_t>(), r[2].as<std::int64_t>(),
                      r[3].as<std::string>(), r[4].as<std::string>(),  r[5].as<std::string>()};
    });
}

// The environment that gives pg_dump and pg_restore the connection: the
// password there, never among the arguments; their messages in English,
// which the plain-words reading knows.
std::vector<std::pair<std::string, std::string>> lingkunganKoneksi(const DbSettings& db, const std::string& dbname) {
    std::vector<std::pair<std::string, std::string>> env{
        {"PGHOST", db.host},
        {"PGPORT", std::to_string(db.port)},
        {"PGUSER", db.user},
        {"PGDATABASE", dbname},
        {"PGSSLMODE", "disable"},
        {"PGCONNECT_TIMEOUT", "10"},
        {"PGAPPNAME", kNamaAplikasiKoneksi},
        {"LC_ALL", "C"},
        {"LC_MESSAGES", "C"},
        {"PGPASSWORD", db.password},
    };
    return env;
}

int versiProgram(const fs::path& program) {
    ProgramCall call;
    call.program = program;
    call.args = {"--version"};
    const ProgramRun run = runProgram(call);
    return run.exitCode == 0 ? versiUtama(run.out) : 0;
}

struct Alat {
    fs::path dump, restore;
    int versi = 0;
    std::string pesan;
};

std::string caraPasang(int versi) {
    const std::string v = versi > 0 ? std::to_string(versi) : "yang sama dengan server";
    return "Pasang program klien PostgreSQL " + v + " (di Debian: paket postgresql-client" +
           (versi > 0 ? "-" + v : "") + "; di Windows: PostgreSQL " + v +
           " dari installer resminya), atau isi SORVANTA_PG_BIN dengan folder pg_dump dan pg_restore.";
}

// pg_dump and pg_restore from the settings' folder, else the PATH, else
// where PostgreSQL installations record themselves; the first pair at
// least as new as the server (`server` 0: any).
Alat cariAlat(const Settings& s, int server) {
    std::vector<fs::path> folders;
    if (!s.pgBin.empty()) {
        folders.push_back(s.pgBin);
    } else {
        folders = pathFolders();
        for (auto& f : postgresFolders()) folders.push_back(std::move(f));
    }
    int newestOlder = 0;
    std::error_code ec;
    for (const auto& folder : folders) {
        const fs::path dump = folder / programFile("pg_dump");
        const fs::path restore = folder / programFile("pg_restore");
        if (!fs::is_regular_file(dump, ec) || !fs::is_regular_file(restore, ec)) continue;
        const int versi = versiProgram(dump);
        if (versi == 0) continue;
        if (server == 0 || versi >= server) return {dump, restore, versi, ""};
        newestOlder = std::max(newestOlder, versi);
    }
    Alat none;
    if (newestOlder > 0)
        none.pesan = "pg_dump versi " + std::to_string(newestOlder) + " lebih lama dari server PostgreSQL " +
                     std::to_string(server) + " dan tidak dapat mencadangkannya. " + caraPasang(server);
    else if (!s.pgBin.empty())
        none.pesan = "pg_dump dan pg_restore tidak ada di folder \"" + pathText(s.pgBin) + "\" (SORVANTA_PG_BIN). " +
                     caraPasang(server);
    else
        none.pesan = "pg_dump dan pg_restore tidak ditemukan di komputer ini. " + caraPasang(server);
    return none;
}

fs::path folderCadangan(const Settings& s) { return s.dataDir / kFolderCadangan; }

CadanganItem bacaKeterangan(const fs::path& file) {
    CadanganItem item;
    std::ifstream in(fs::path(file).concat(kSufiksKeterangan), std::ios::binary);
    if (in) {
        try {
            item = nlohmann::json::parse(in).get<CadanganItem>();
        } catch (...) {
            item = {};
        }
    }
    item.nama = pathText(file.filename());
    std::error_code ec;
    item.ukuran = static_cast<std::int64_t>(fs::file_size(file, ec));
    // Without its description the name still tells the moment.
    if (item.waktu.empty()) item.waktu = waktuDariNama(item.nama).value_or("");
    return item;
}

std::vector<CadanganItem> bacaDaftar(const fs::path& folder) {
    std::vector<CadanganItem> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !namaCadanganSah(pathText(entry.path().filename()))) continue;
        out.push_back(bacaKeterangan(entry.path()));
    }
    std::sort(out.begin(), out.end(), [](const CadanganItem& a, const CadanganItem& b) {
        return a.waktu != b.waktu ? a.waktu > b.waktu : a.nama > b.nama;
    });
    return out;
}

void hapusBerkas(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file).concat(kSufiksKeterangan), ec);
}

// Keeps the newest `simpan` automatic backups; manual ones stay.
void pangkas(App& app, const fs::path& folder, std::int64_t simpan) {
    std::int64_t kept = 0;
    for (const auto& item : bacaDaftar(folder)) {
        if (!item.otomatis || ++kept <= simpan) continue;
        hapusBerkas(folder / pathFromText(item.nama));
        app.Log("INFO", "Cadangan otomatis lama dihapus: " + item.nama);
    }
}

bool perluCadangan(const std::vector<CadanganItem>& daftar, std::int64_t jam) {
    if (jam == 0) return false;
    if (daftar.empty()) return true;
    std::tm t{};
    const std::string& w = daftar.front().waktu;
    if (std::sscanf(w.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec) != 6)
        return true;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    const std::time_t made = std::mktime(&t);
    return std::difftime(std::time(nullptr), made) > static_cast<double>(jam) * 3600.0;
}

// Sends one progress event: the phase, tables done of all, bytes.
void kabarkan(App& app, const std::string& tahap, std::int64_t selesai, std::int64_t total, std::int64_t byte,
              const std::string& pesan = "") {
    if (auto* c = app.ctx())
        c->emitEvent(kKejadianCadangan,
                     {{"tahap", tahap}, {"selesai", selesai}, {"total", total}, {"byte", byte}, {"pesan", pesan}});
}

std::string ukuranTeks(std::int64_t byte) {
    char buffer[32];
    if (byte >= 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f MB", static_cast<double>(byte) / (1024.0 * 1024.0));
    else
        std::snprintf(buffer, sizeof buffer, "%.0f KB", static_cast<double>(byte) / 1024.0);
    return buffer;
}

// Marks a backup or restore as running, and clears a stop asked before.
struct Berjalan {
    std::atomic<bool>& berjalan;
    Berjalan(std::atomic<bool>& b, std::atomic<bool>& batal) : berjalan(b) {
        batal = false;
        berjalan = true;
    }
    ~Berjalan() { berjalan = false; }
};

struct HasilCadangan {
    ActionResponse jawaban;
    std::string nama;
};

}  // namespace

// Makes one backup; the caller holds cadanganMu_.
static HasilCadangan buatCadangan(App& app, bool otomatis, std::atomic<bool>& batal) {
    const Settings s = app.settings();
    Pool* pool = app.db();
    if (!pool) return {{"error", "Koneksi database Wirantu belum siap."}, ""};
    std::string error;
    auto server = bacaServer(*pool, error);
    if (!server) return {{"error", "Database Wirantu tidak dapat dibaca: " + error}, ""};
    const Alat alat = cariAlat(s, server->versi);
    if (!alat.pesan.empty()) return {{"error", alat.pesan}, ""};

    const fs::path folder = folderCadangan(s);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return {{"error", "Folder cadangan \"" + pathText(folder) + "\" tidak dapat dibuat."}, ""};
    const auto ruang = fs::space(folder, ec);
    if (!ec && static_cast<std::int64_t>(ruang.available) < server->ukuran)
        return {
            {"error", "Ruang disk tidak cukup: database " + ukuranTeks(server->ukuran) + ", tersisa " +
                          ukuranTeks(static_cast<std::int64_t>(ruang.available)) + " di \"" + pathText(folder) + "\"."},
            ""};

    // A name no backup has yet: two made within one second (the backup a
    // restore makes first, say) must not replace one another, so the later
    // one takes the next free second.
    std::tm now = localCalendarNow();
    std::string nama = namaBerkasCadangan(s.rapor.dbname, now);
    fs::path file = folder / pathFromText(nama);
    while (fs::exists(file, ec) || fs::exists(fs::path(file).concat(kSufiksSebagian), ec)) {
        ++now.tm_sec;
        std::mktime(&now);
        nama = namaBerkasCadangan(s.rapor.dbname, now);
        file = folder / pathFromText(nama);
    }
    const fs::path sementara = fs::path(file).concat(kSufiksSebagian);
    if (!makeOwnerOnly(sementara, true))
        return {{"error", "Berkas cadangan \"" + pathText(sementara) + "\" tidak dapat dibuat."}, ""};

    std::int64_t selesai = 0;
    kabarkan(app, "mulai", 0, server->tabel, 0);
    ProgramCall call;
    call.program = alat.dump;
    call.args = {"--format=custom", "--verbose", "--no-password", "--lock-wait-timeout=60000"};
    call.env = lingkunganKoneksi(s.rapor, s.rapor.dbname);
    call.output = sementara;
    call.onErrorLine = [&](const std::string& line) {
        if (!tabelDalamBaris(line)) return;
        ++selesai;
        std::error_code e;
        kabarkan(app, "tabel", selesai, server->tabel, static_cast<std::int64_t>(fs::file_size(sementara, e)));
    };
    call.stop = [&] { return batal.load(); };
    const ProgramRun run = runProgram(call);

    if (!run.started || run.stopped || run.exitCode != 0) {
        fs::remove(sementara, ec);
        const std::string why = !run.started  ? "pg_dump tidak dapat dijalankan: " + run.error
                                : run.stopped ? "Pencadangan dibatalkan; tidak ada berkas yang tertinggal."
                                              : "Pencadangan gagal: " + uraianGalat(run.err);
        app.Log(run.stopped ? "INFO" : "ERROR", why + (run.stopped ? "" : " | " + uraianGalat(run.err)));
        kabarkan(app, "gagal", selesai, server->tabel, 0, why);
        return {{"error", why}, ""};
    }
    fs::rename(sementara, file, ec);
    if (ec) {
        fs::remove(sementara, ec);
        return {{"error", "Berkas cadangan tidak dapat diberi nama akhirnya."}, ""};
    }
    const std::int64_t ukuran = static_cast<std::int64_t>(fs::file_size(file, ec));
    CadanganItem item{nama, waktuTeks(now), ukuran, s.rapor.dbname, app.GetSemesterAktif(), kVersion, otomatis};
    const fs::path keterangan = fs::path(file).concat(kSufiksKeterangan);
    if (makeOwnerOnly(keterangan, true)) {
        std::ofstream out(keterangan, std::ios::binary | std::ios::trunc);
        out << nlohmann::json(item).dump(2);
    }
    if (otomatis) pangkas(app, folder, s.cadanganSimpan);
    kabarkan(app, "selesai", server->tabel, server->tabel, ukuran);
    const std::string pesan =
        "Cadangan " + nama + " (" + ukuranTeks(ukuran) + ") tersimpan di \"" + pathText(folder) + "\".";
    app.Log("INFO", pesan);
    return {{"success", pesan}, nama};
}

DaftarCadangan App::GetDaftarCadangan() {
    const Settings s = settings();
    DaftarCadangan out;
    out.folder = pathText(folderCadangan(s));
    out.cadangan = bacaDaftar(folderCadangan(s));
    out.simpan_otomatis = s.cadanganSimpan;
    out.batas_jam = s.cadanganJam;
    out.perlu_cadangan = perluCadangan(out.cadangan, s.cadanganJam);
    out.berjalan = cadanganBerjalan_;
    out.alat = alatPostgres();
    return out;
}

AlatPostgres App::alatPostgres(bool tanyaServer) {
    int server = 0;
    if (Pool* pool = tanyaServer ? db() : nullptr) {
        std::string error;
        if (auto info = bacaServer(*pool, error)) server = info->versi;
    }
    const Alat alat = cariAlat(settings(), server);
    return {pathText(alat.dump), pathText(alat.restore), alat.versi ? std::to_string(alat.versi) : "", alat.pesan};
}

// On failure: "error" in plain words; nothing left that looks like a backup.
ActionResponse App::CadangkanSekarang(bool otomatis) {
    std::unique_lock lock(cadanganMu_, std::try_to_lock);
    if (!lock.owns_lock()) return {"error", "Pencadangan atau pemulihan lain sedang berjalan."};
    Berjalan running(cadanganBerjalan_, cadanganBatal_);
    return buatCadangan(*this, otomatis, cadanganBatal_).jawaban;
}

ActionResponse App::BatalkanCadangan() {
    if (!cadanganBerjalan_) return {"error", "Tidak ada pencadangan yang sedang berjalan."};
    cadanganBatal_ = true;
    return {"success", "Pencadangan dihentikan."};
}

namespace {

// The backup `nama` names in the folder, or why it cannot be used.
std::optional<fs::path> berkasCadangan(const Settings& s, const std::string& nama, std::string& error) {
    std::error_code ec;
    const fs::path file = folderCadangan(s) / pathFromText(nama);
    if (!namaCadanganSah(nama) || !fs::is_regular_file(file, ec)) {
        error = "Cadangan \"" + nama + "\" tidak ada di folder cadangan.";
        return std::nullopt;
    }
    return file;
}

// pg_restore --list reads the whole table of contents: a damaged or
// foreign file fails it. Answers the database it was made of, or the error.
std::optional<std::string> periksa(const Alat& alat, const fs::path& file, std::string& error) {
    ProgramCall call;
    call.program = alat.restore;
    call.args = {"--list"};
    call.input = file;
    const ProgramRun run = runProgram(call);
    if (!run.started || run.exitCode != 0) {
        error = run.started ? uraianGalat(run.err) : "pg_restore tidak dapat dijalankan: " + run.error;
        return std::nullopt;
    }
    // ";     dbname: dbraporkemdikbud25"
    const auto at = run.out.find("dbname: ");
    if (at == std::string::npos) return std::string();
    const auto end = run.out.find_first_of("\r\n", at);
    return run.out.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
}

// Before a restore over the database: nobody else connected, and a backup of
// the state now so the restore itself can be taken back. "" when ready, else
// why not.
std::string siapkanTimpa(App& app, Pool& pool, std::atomic<bool>& batal) {
    std::string error;
    auto lain =
        readAll<std::string>(pool, error, kSqlKoneksiLain, firstColumn<std::string>, std::string(kNamaAplikasiKoneksi));
    if (!lain) return "Koneksi lain ke database tidak dapat diperiksa: " + error;
    if (!lain->empty()) {
        std::string daftar;
        for (const auto& l : *lain) daftar += (daftar.empty() ? "" : "; ") + l;
        return "Database masih dipakai program lain: " + daftar +
               ". Tutup program itu (aplikasi rapor, pgAdmin, …) lalu coba lagi.";
    }
    HasilCadangan dulu = buatCadangan(app, true, batal);
    if (dulu.nama.empty())
        return "Cadangan keadaan sekarang gagal, pemulihan tidak dijalankan: " + dulu.jawaban.message;
    return "";
}

// A restore beside the database: a new, empty database of the first free
// name, made like the server's own. Its name, or nothing with `error`.
std::optional<std::string> buatBasisBaru(Pool& pool, const std::string& dbname, const Server& server,
                                         std::string& error) {
    const std::tm now = localCalendarNow();
    std::string target;
    for (int n = 1;; ++n) {
        target = namaBasisPulih(dbname, now, n);
        auto ada = readExists(pool, error, "SELECT EXISTS (SELECT 1 FROM pg_database WHERE datname = $1)", target);
        if (!ada) {
            error = "Database tujuan tidak dapat diperiksa: " + error;
            return std::nullopt;
        }
        if (!*ada) break;
    }
    auto dibuat = tryRun(pool, error, [&](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        tx.exec("CREATE DATABASE " + tx.quote_name(target) + " TEMPLATE template0 ENCODING " +
                tx.quote(server.encoding) + " LC_COLLATE " + tx.quote(server.collate) + " LC_CTYPE " +
                tx.quote(server.ctype));
        return true;
    });
    if (!dibuat) {
        error = "Database " + target + " tidak dapat dibuat: " + error;
        return std::nullopt;
    }
    return target;
}

}  // namespace

ActionResponse App::PeriksaCadangan(const std::string& nama) {
    const Settings s = settings();
    std::string error;
    auto file = berkasCadangan(s, nama, error);
    if (!file) return {"error", error};
    const Alat alat = cariAlat(s, 0);
    if (!alat.pesan.empty()) return {"error", alat.pesan};
    auto basis = periksa(alat, *file, error);
    if (!basis) return {"error", "Cadangan " + nama + " tidak dapat dibaca: " + error};
    return {"success", "Cadangan " + nama + " utuh dan dapat dipulihkan (database " + *basis + ")."};
}

ActionResponse App::HapusCadangan(const std::string& nama) {
    std::string error;
    auto file = berkasCadangan(settings(), nama, error);
    if (!file) return {"error", error};
    hapusBerkas(*file);
    std::error_code ec;
    if (fs::exists(*file, ec)) return {"error", "Cadangan " + nama + " tidak dapat dihapus."};
    Log("INFO", "Cadangan dihapus: " + nama);
    return {"success", "Cadangan " + nama + " dihapus."};
}

ActionResponse App::BukaFolderCadangan() {
    const fs::path folder = folderCadangan(settings());
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ctx() || !ctx()->openFolder(folder))
        return {"error", "Folder \"" + pathText(folder) + "\" tidak dapat dibuka di pengelola berkas."};
    return {"success", pathText(folder)};
}

ActionResponse App::PulihkanCadangan(const std::string& nama, const std::string& tujuan,
                                     const std::string& konfirmasi) {
    if (tujuan != "baru" && tujuan != "timpa") return {"error", "Tujuan pemulihan harus \"baru\" atau \"timpa\"."};
    std::unique_lock lock(cadanganMu_, std::try_to_lock);
    if (!lock.owns_lock()) return {"error", "Pencadangan atau pemulihan lain sedang berjalan."};
    Berjalan running(cadanganBerjalan_, cadanganBatal_);

    const Settings s = settings();
    std::string error;
    auto file = berkasCadangan(s, nama, error);
    if (!file) return {"error", error};
    Pool* pool = db();
    if (!pool) return {"error", "Koneksi database Wirantu belum siap."};
    auto server = bacaServer(*pool, error);
    if (!server) return {"error", "Database Wirantu tidak dapat dibaca: " + error};
    const Alat alat = cariAlat(s, server->versi);
    if (!alat.pesan.empty()) return {"error", alat.pesan};
    auto asal = periksa(alat, *file, error);
    if (!asal) return {"error", "Cadangan " + nama + " tidak dapat dibaca: " + error};
    if (!asal->empty() && *asal != s.rapor.dbname && tujuan == "timpa")
        return {"error", "Cadangan " + nama + " dibuat dari database " + *asal + ", bukan " + s.rapor.dbname +
                             "; tidak dipulihkan di atasnya."};

    std::string target = s.rapor.dbname;
    if (tujuan == "timpa") {
        if (konfirmasi != s.rapor.dbname)
            return {"error", "Ketik nama database (" + s.rapor.dbname + ") persis untuk memulihkan di atasnya."};
        if (std::string alasan = siapkanTimpa(*this, *pool, cadanganBatal_); !alasan.empty()) return {"error", alasan};
    } else {
        auto baru = buatBasisBaru(*pool, s.rapor.dbname, *server, error);
        if (!baru) return {"error", error};
        target = *baru;
    }

    std::int64_t selesai = 0;
    kabarkan(*this, "mulai", 0, server->tabel, 0);
    ProgramCall call;
    call.program = alat.restore;
    call.args = {"--verbose", "--no-password", "--single-transaction", "--exit-on-error", "--dbname=" + target};
    if (tujuan == "timpa") {
        call.args.push_back("--clean");
        call.args.push_back("--if-exists");
    }
    call.env = lingkunganKoneksi(s.rapor, target);
    call.input = *file;
    call.onErrorLine = [&](const std::string& line) {
        if (tabelDalamBaris(line)) kabarkan(*this, "tabel", ++selesai, server->tabel, 0);
    };
    const ProgramRun run = runProgram(call);
    if (!run.started || run.exitCode != 0) {
        const std::string why = run.started ? uraianGalat(run.err) : "pg_restore tidak dapat dijalankan: " + run.error;
        Log("ERROR", "Pemulihan " + nama + " ke " + target + " gagal: " + why);
        if (tujuan == "baru") {
            tryRun(*pool, error, [&](pqxx::connection& cx) {
                pqxx::nontransaction tx(cx);
                tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(target));
                return true;
            });
        }
        kabarkan(*this, "gagal", selesai, server->tabel, 0, why);
        return {"error", std::string("Pemulihan gagal; database ") +
                             (tujuan == "baru" ? "baru dihapus kembali" : "tidak berubah") + ". " + why};
    }
    kabarkan(*this, "selesai", server->tabel, server->tabel, 0);
    if (tujuan == "baru") {
        const std::string pesan = "Cadangan " + nama + " dipulihkan ke database baru \"" + target +
                                  "\" di server yang sama. Untuk melihatnya, buka Pengaturan Koneksi dan ganti "
                                  "Nama Database Wirantu menjadi " +
                                  target + "; kembalikan ke " + s.rapor.dbname + " sesudahnya.";
        Log("INFO", pesan);
        return {"success", pesan};
    }
    const std::string pesan = "Database " + target + " dipulihkan dari cadangan " + nama +
                              ". Entri riwayat sesudah waktu cadangan itu tidak dapat dibatalkan lagi.";
    Log("INFO", pesan);
    return {"success", pesan};
}

}  // namespace sorvanta
