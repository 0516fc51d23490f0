// Backups of the report-card database made by PostgreSQL's own pg_dump
// (custom format) into the data folder's cadangan/, checked and restored
// by pg_restore: beside the school's database or over it. The password
// reaches the programs through their environment only; a backup is written
// under a temporary name and renamed when complete, so a file that looks
// complete is one.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "core/app.h"
#include "core/platform/local_time.h"
#include "core/db/access.h"
#include "core/db/pool.h"
#include "core/journal/call.h"
#include "core/journal/outcome.h"
#include "core/ops/cadangan_rules.h"
#include "core/path_text.h"
#include "core/platform/digest.h"
#include "core/platform/files.h"
#include "core/platform/postgres_folders.h"
#include "core/platform/process.h"
#include "core/text.h"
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

// The database's locale provider ("c" libc, "i" ICU) and ICU locale, on
// servers that have them (15 on).
constexpr const char* kSqlPenyediaLocale = R"(
SELECT datlocprovider::text, COALESCE(daticulocale, '') FROM pg_database WHERE datname = current_database())";

// A session of pg_stat_activity `b` as the messages name it: its program,
// user and address.
const std::string kNamaSesi =
    "COALESCE(NULLIF(b.application_name, ''), 'program tanpa nama') || ' (pengguna ' || b.usename || "
    "COALESCE(', dari ' || host(b.client_addr), '') || ')'";

// Other programs' sessions on the database, told by their server process:
// $1 lists this process's own sessions as [pid, client port] pairs. A name
// would not do: a second copy of this program names itself the same.
const std::string kSqlKoneksiLain = "SELECT DISTINCT " + kNamaSesi + R"(
  FROM pg_stat_activity b
 WHERE b.datname = current_database() AND b.pid <> pg_backend_pid()
   AND NOT EXISTS (SELECT 1 FROM json_array_elements($1::json) o
                    WHERE (o->>0)::int = b.pid AND (o->>1)::int = COALESCE(b.client_port, -1))
 ORDER BY 1)";

struct Server {
    int versi = 0;  // major
    std::int64_t ukuran = 0;
    std::int64_t tabel = 0;
    std::string encoding, collate, ctype;
    std::string penyedia;   // "c" or "i"; "" before PostgreSQL 15
    std::string localeIcu;  // with "i"
};

std::optional<Server> bacaServer(Pool& pool, std::string& error) {
    auto server = readSingle<Server>(pool, error, kSqlServer, [](const pqxx::row& r) {
        return Server{r[0].as<int>() / 10000,
                      r[1].as<std::int64_t>(),
                      r[2].as<std::int64_t>(),
                      r[3].as<std::string>(),
                      r[4].as<std::string>(),
                      r[5].as<std::string>(),
                      "",
                      ""};
    });
    if (server && server->versi >= 15) {
        auto locale =
            readSingle<std::pair<std::string, std::string>>(pool, error, kSqlPenyediaLocale, [](const pqxx::row& r) {
                return std::pair{r[0].as<std::string>(), r[1].as<std::string>()};
            });
        if (!locale) return std::nullopt;
        server->penyedia = locale->first;
        server->localeIcu = locale->second;
    }
    return server;
}

// This process's own sessions as the statement above takes them.
std::string sesiSendiri() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [pid, port] : ownSessions()) out.push_back({pid, port});
    return out.dump();
}

// Other programs connected to the database, named; "" when none.
std::optional<std::string> koneksiLain(Pool& pool, std::string& error) {
    auto lain = readAll<std::string>(pool, error, kSqlKoneksiLain, firstColumn<std::string>, sesiSendiri());
    if (!lain) return std::nullopt;
    std::string daftar;
    for (const auto& l : *lain) daftar += (daftar.empty() ? "" : "; ") + l;
    return daftar;
}

// The restore's own session (named for this run) while it waits for a lock,
// with the programs that hold it.
const std::string kSqlTungguKunci = R"(
SELECT a.pid, COALESCE((SELECT string_agg(DISTINCT )" +
                                    kNamaSesi + R"(, '; ')
                          FROM pg_stat_activity b WHERE b.pid = ANY (pg_blocking_pids(a.pid))), '')
  FROM pg_stat_activity a
 WHERE a.application_name = $1 AND a.wait_event_type = 'Lock')";

// Bounds how long pg_restore waits for another program's lock. pg_restore
// sets lock_timeout to 0 itself at its start, so the wait is watched from
// outside: a session of the restore that has waited `batas` is cancelled
// (its statement fails, and with it the single transaction), and the
// programs it waited for are kept to be named.
class PenjagaKunci {
public:
    PenjagaKunci(Pool& pool, std::string sesi, std::chrono::seconds batas)
        : pool_(pool), sesi_(std::move(sesi)), batas_(batas) {}

    // Looked at a few times a second while pg_restore runs.
    void lihat() {
        const auto now = std::chrono::steady_clock::now();
        if (now - dilihat_ < std::chrono::milliseconds(250)) return;
        dilihat_ = now;
        std::string error;
        auto menunggu = readAll<std::pair<int, std::string>>(
            pool_, error, kSqlTungguKunci,
            [](const pqxx::row& r) {
                return std::pair{r[0].as<int>(), r[1].as<std::string>()};
            },
            sesi_);
        if (!menunggu || menunggu->empty()) {
            sejak_.reset();
            return;
        }
        if (!sejak_) sejak_ = now;
        penghalang_ = menunggu->front().second;
        if (now - *sejak_ < batas_ || dibatalkan_) return;
        dibatalkan_ = true;
        tryRun(pool_, error, [&](pqxx::connection& cx) {
            pqxx::nontransaction tx(cx);
            tx.exec_params("SELECT pg_cancel_backend($1)", menunggu->front().first);
            return true;
        });
    }
    bool dibatalkan() const { return dibatalkan_; }
    const std::string& penghalang() const { return penghalang_; }

private:
    Pool& pool_;
    std::string sesi_;
    std::chrono::seconds batas_;
    std::chrono::steady_clock::time_point dilihat_{};
    std::optional<std::chrono::steady_clock::time_point> sejak_;
    std::string penghalang_;
    bool dibatalkan_ = false;
};

// The marker a restore over the database is told by (see databaseMarker).
std::optional<std::string> penandaBasis(Pool& pool, std::string& error) {
    return tryRun(pool, error, [](pqxx::connection& cx) {
        pqxx::read_transaction tx(cx);
        return databaseMarker(tx);
    });
}

// Backups being checked or restored: never pruned meanwhile.
std::mutex dipakaiMu;
std::multiset<std::string> berkasDipakai;  // under dipakaiMu

struct Dipakai {
    std::string nama;
    explicit Dipakai(std::string n) : nama(std::move(n)) {
        std::lock_guard lock(dipakaiMu);
        berkasDipakai.insert(nama);
    }
    ~Dipakai() {
        std::lock_guard lock(dipakaiMu);
        berkasDipakai.erase(berkasDipakai.find(nama));
    }
    Dipakai(const Dipakai&) = delete;
    Dipakai& operator=(const Dipakai&) = delete;
};

bool sedangDipakai(const std::string& nama) {
    std::lock_guard lock(dipakaiMu);
    return berkasDipakai.count(nama) > 0;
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

// The description beside a backup, replaced in one step (owner-only).
bool tulisKeterangan(const fs::path& file, const CadanganItem& item) {
    std::string error;
    return replaceFile(fs::path(file).concat(kSufiksKeterangan), nlohmann::json(item).dump(2), error);
}

void hapusBerkas(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file).concat(kSufiksKeterangan), ec);
}

// Keeps the newest `simpan` automatic backups that no check found damaged;
// manual ones stay, and so do `lindungi` and every backup being checked or
// restored. A damaged one never takes the place of a good one.
void pangkas(App& app, const fs::path& folder, std::int64_t simpan, const std::string& lindungi = "") {
    std::int64_t kept = 0;
    for (const auto& item : bacaDaftar(folder)) {
        if (!item.otomatis || item.nama == lindungi || sedangDipakai(item.nama)) continue;
        const bool rusak = !item.hasil_periksa.empty() && item.hasil_periksa != kHasilUtuh;
        if (!rusak && ++kept <= simpan) continue;
        if (rusak && kept < simpan) continue;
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
    Berjalan(std::atomic<bool>& b, std::atomic<bool>& batal, std::atomic<bool>& terhenti, std::atomic<bool>& pemulihan,
             bool pulih)
        : berjalan(b) {
        batal = false;
        terhenti = false;
        pemulihan = pulih;
        berjalan = true;
    }
    ~Berjalan() { berjalan = false; }
};

struct HasilCadangan {
    ActionResponse jawaban;
    std::string nama;
    bool dihentikan = false;  // pg_dump was stopped on request
};

}  // namespace

// Makes one backup; the caller holds cadanganMu_. With `pangkasSekarang`
// false the caller prunes once its own work is done (a restore must not
// lose the backup it restores to the one made before it).
static HasilCadangan buatCadangan(App& app, bool otomatis, std::atomic<bool>& batal, bool pangkasSekarang = true) {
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
        return {{"error", why}, "", run.stopped};
    }
    // Read once more, whole, before it counts as a backup: the digest a
    // check compares every byte with later.
    const std::string sha256 = sha256HexOfFile(sementara);
    fs::rename(sementara, file, ec);
    if (ec) {
        fs::remove(sementara, ec);
        return {{"error", "Berkas cadangan tidak dapat diberi nama akhirnya."}, ""};
    }
    const std::int64_t ukuran = static_cast<std::int64_t>(fs::file_size(file, ec));
    CadanganItem item{
        nama, waktuTeks(now), ukuran, s.rapor.dbname, app.GetSemesterAktif(), kVersion, otomatis, sha256, "", ""};
    if (!tulisKeterangan(file, item)) app.Log("WARN", "Keterangan cadangan " + nama + " tidak dapat ditulis.");
    if (otomatis && pangkasSekarang) pangkas(app, folder, s.cadanganSimpan);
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
    Berjalan running(cadanganBerjalan_, cadanganBatal_, cadanganTerhenti_, cadanganPemulihan_, false);
    HasilCadangan hasil = buatCadangan(*this, otomatis, cadanganBatal_);
    cadanganTerhenti_ = hasil.dihentikan;
    return hasil.jawaban;
}

// Answered once the work has ended, so that a stop is reported only when it
// happened: a restore that committed before pg_restore could be stopped is
// said to have finished.
ActionResponse App::BatalkanCadangan() {
    if (!cadanganBerjalan_) return {"error", "Tidak ada pencadangan yang sedang berjalan."};
    const std::string kerja = cadanganPemulihan_ ? "Pemulihan" : "Pencadangan";
    cadanganBatal_ = true;
    for (int i = 0; i < 600 && cadanganBerjalan_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (cadanganBerjalan_) return {"error", kerja + " belum berhenti; tunggu sampai selesai."};
    if (!cadanganTerhenti_) return {"error", kerja + " sudah selesai sebelum sempat dihentikan."};
    return {"success",
            cadanganPemulihan_ ? "Pemulihan dihentikan; database tidak berubah." : "Pencadangan dihentikan."};
}

void App::bersihkanCadanganSebagian() {
    const fs::path folder = folderCadangan(settings());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string nama = pathText(entry.path().filename());
        if (!nama.ends_with(kSufiksSebagian) ||
            !namaCadanganSah(nama.substr(0, nama.size() - std::strlen(kSufiksSebagian))))
            continue;
        if (removeIfUnused(entry.path())) Log("INFO", "Sisa cadangan yang tidak selesai dihapus: " + nama);
    }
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
std::optional<std::string> bacaDaftarIsi(const Alat& alat, const fs::path& file, std::string& error) {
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

// The digest the backup was made with against its bytes now: "" when they
// agree (or it was made without one), else what is wrong.
std::string bandingkanSidik(const fs::path& file) {
    const CadanganItem item = bacaKeterangan(file);
    if (item.sha256.empty()) return "";
    const std::string now = sha256HexOfFile(file);
    if (now.empty()) return "berkas tidak dapat dibaca sampai habis";
    return now == item.sha256 ? "" : "isinya berubah sejak dibuat (sidik SHA-256 tidak cocok)";
}

struct HasilPeriksa {
    std::optional<std::string> basis;  // the database it was made of; nothing when damaged
    std::string kerusakan;             // what is damaged
};

// Reads every byte a restore would: the table of contents, then a restore
// to nowhere that unpacks every table's data, then the digest.
HasilPeriksa periksaSeluruh(const Alat& alat, const fs::path& file) {
    HasilPeriksa hasil;
    std::string error;
    auto basis = bacaDaftarIsi(alat, file, error);
    if (!basis) {
        hasil.kerusakan = "daftar isinya tidak terbaca: " + error;
        return hasil;
    }
    std::string tabel;
    ProgramCall call;
    call.program = alat.restore;
    call.args = {"--verbose", "--file=" + nullDevice()};
    call.input = file;
    call.onErrorLine = [&](const std::string& line) {
        if (auto t = tabelDalamBaris(line)) tabel = *t;
    };
    const ProgramRun run = runProgram(call);
    if (!run.started) {
        hasil.kerusakan = "pg_restore tidak dapat dijalankan: " + run.error;
        return hasil;
    }
    if (run.exitCode != 0) {
        hasil.kerusakan =
            (tabel.empty() ? std::string("isinya") : "data tabel " + tabel) + " rusak: " + uraianGalat(run.err);
        return hasil;
    }
    hasil.kerusakan = bandingkanSidik(file);
    if (hasil.kerusakan.empty()) hasil.basis = *basis;
    return hasil;
}

// Before a restore over the database: nobody else connected, and a backup of
// the state now so the restore itself can be taken back (pruned only after
// the restore). "" when ready, else why not; `dihentikan` when stopped.
std::string siapkanTimpa(App& app, Pool& pool, std::atomic<bool>& batal, bool& dihentikan) {
    std::string error;
    auto lain = koneksiLain(pool, error);
    if (!lain) return "Koneksi lain ke database tidak dapat diperiksa: " + error;
    if (!lain->empty())
        return "Database masih dipakai program lain: " + *lain +
               ". Tutup program itu (aplikasi rapor, pgAdmin, …) lalu coba lagi.";
    HasilCadangan dulu = buatCadangan(app, true, batal, false);
    dihentikan = dulu.dihentikan;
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
        // A twin of the source: its encoding, collation and ctype, and its
        // locale provider (else the server's default, ICU say, would sort
        // it otherwise, or refuse SQL_ASCII).
        std::string provider;
        if (server.penyedia == "i")
            provider = " LOCALE_PROVIDER icu ICU_LOCALE " + tx.quote(server.localeIcu);
        else if (server.penyedia == "c")
            provider = " LOCALE_PROVIDER libc";
        tx.exec("CREATE DATABASE " + tx.quote_name(target) + " TEMPLATE template0 ENCODING " +
                tx.quote(server.encoding) + " LC_COLLATE " + tx.quote(server.collate) + " LC_CTYPE " +
                tx.quote(server.ctype) + provider);
        return true;
    });
    if (!dibuat) {
        error = "Database " + target + " tidak dapat dibuat: " + error;
        return std::nullopt;
    }
    return target;
}

}  // namespace

// Reads the backup through as a restore would and records the outcome
// beside it, so the list shows when each was last checked.
ActionResponse App::PeriksaCadangan(const std::string& nama) {
    const Settings s = settings();
    std::string error;
    auto file = berkasCadangan(s, nama, error);
    if (!file) return {"error", error};
    Dipakai dipakai(nama);
    const Alat alat = cariAlat(s, 0);
    if (!alat.pesan.empty()) return {"error", alat.pesan};
    const HasilPeriksa hasil = periksaSeluruh(alat, *file);
    CadanganItem item = bacaKeterangan(*file);
    item.diperiksa = waktuTeks(localCalendarNow());
    item.hasil_periksa = hasil.basis ? kHasilUtuh : hasil.kerusakan;
    if (!tulisKeterangan(*file, item)) Log("WARN", "Hasil pemeriksaan cadangan " + nama + " tidak dapat dicatat.");
    if (!hasil.basis) {
        Log("WARN", "Cadangan " + nama + " rusak: " + hasil.kerusakan);
        return {"error", "Cadangan " + nama + " rusak: " + hasil.kerusakan};
    }
    return {"success", "Cadangan " + nama + " utuh dan dapat dipulihkan (database " + *hasil.basis + ")."};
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

// Over the database: journaled before pg_restore starts (with the marker
// that tells afterwards whether it took effect); other programs' locks are
// waited for at most SORVANTA_PULIH_TUNGGU seconds; a stop or a failure
// rolls its single transaction back. Beside it: a new database made as the
// source's twin, dropped again when the restore does not complete.
ActionResponse App::PulihkanCadangan(const std::string& nama, const std::string& tujuan,
                                     const std::string& konfirmasi) {
    if (tujuan != "baru" && tujuan != "timpa") return {"error", "Tujuan pemulihan harus \"baru\" atau \"timpa\"."};
    std::unique_lock lock(cadanganMu_, std::try_to_lock);
    if (!lock.owns_lock()) return {"error", "Pencadangan atau pemulihan lain sedang berjalan."};
    Berjalan running(cadanganBerjalan_, cadanganBatal_, cadanganTerhenti_, cadanganPemulihan_, true);

    const Settings s = settings();
    std::string error;
    auto file = berkasCadangan(s, nama, error);
    if (!file) return {"error", error};
    Dipakai dipakai(nama);
    Pool* pool = db();
    if (!pool) return {"error", "Koneksi database Wirantu belum siap."};
    auto server = bacaServer(*pool, error);
    if (!server) return {"error", "Database Wirantu tidak dapat dibaca: " + error};
    const Alat alat = cariAlat(s, server->versi);
    if (!alat.pesan.empty()) return {"error", alat.pesan};
    auto asal = bacaDaftarIsi(alat, *file, error);
    if (!asal) return {"error", "Cadangan " + nama + " tidak dapat dibaca: " + error};
    if (const std::string rusak = bandingkanSidik(*file); !rusak.empty())
        return {"error", "Cadangan " + nama + " rusak: " + rusak + "; tidak dipulihkan."};
    if (!asal->empty() && *asal != s.rapor.dbname && tujuan == "timpa")
        return {"error", "Cadangan " + nama + " dibuat dari database " + *asal + ", bukan " + s.rapor.dbname +
                             "; tidak dipulihkan di atasnya."};

    const bool timpa = tujuan == "timpa";
    std::string target = s.rapor.dbname;
    std::string penanda;
    auto dihentikan = [&](const std::string& pesan) -> ActionResponse {
        cadanganTerhenti_ = true;
        kabarkan(*this, "gagal", 0, server->tabel, 0, pesan);
        Log("INFO", pesan);
        return {"error", pesan};
    };
    if (timpa) {
        if (konfirmasi != s.rapor.dbname)
            return {"error", "Ketik nama database (" + s.rapor.dbname + ") persis untuk memulihkan di atasnya."};
        bool stop = false;
        if (std::string alasan = siapkanTimpa(*this, *pool, cadanganBatal_, stop); !alasan.empty())
            return stop ? dihentikan("Pemulihan dihentikan; database tidak berubah.") : ActionResponse{"error", alasan};
        auto before = penandaBasis(*pool, error);
        if (!before) return {"error", "Database Wirantu tidak dapat dibaca: " + error};
        penanda = *before;
    } else {
        auto baru = buatBasisBaru(*pool, s.rapor.dbname, *server, error);
        if (!baru) return {"error", error};
        target = *baru;
    }
    auto hapusBaru = [&] {
        if (timpa) return;
        tryRun(*pool, error, [&](pqxx::connection& cx) {
            pqxx::nontransaction tx(cx);
            tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(target));
            return true;
        });
    };
    if (cadanganBatal_) {
        hapusBaru();
        return dihentikan(timpa ? "Pemulihan dihentikan; database tidak berubah."
                                : "Pemulihan dihentikan; database baru dihapus kembali.");
    }
    // Written before anything changes: a program that dies from here on
    // leaves an entry the next start settles by the marker.
    if (timpa)
        if (JournalCall* call = JournalCall::current()) call->beginWithoutRows(penanda);

    std::int64_t selesai = 0;
    kabarkan(*this, "mulai", 0, server->tabel, 0);
    ProgramCall call;
    call.program = alat.restore;
    call.args = {"--verbose", "--no-password", "--single-transaction", "--exit-on-error", "--dbname=" + target};
    if (timpa) {
        call.args.push_back("--clean");
        call.args.push_back("--if-exists");
    }
    call.env = lingkunganKoneksi(s.rapor, target);
    // Another program's lock (one that connected after the check, say) is
    // waited for this long; then the restore ends with nothing changed.
    static std::atomic<int> nomorPemulihan{0};
    const std::string sesi = std::string(kNamaAplikasiKoneksi) + " pemulihan " + std::to_string(++nomorPemulihan);
    for (auto& [nama, nilai] : call.env)
        if (nama == "PGAPPNAME") nilai = sesi;
    PenjagaKunci penjaga(*pool, sesi, std::chrono::seconds(s.pulihTunggu));
    call.input = *file;
    call.onErrorLine = [&](const std::string& line) {
        if (tabelDalamBaris(line)) kabarkan(*this, "tabel", ++selesai, server->tabel, 0);
    };
    call.stop = [&] {
        penjaga.lihat();
        return cadanganBatal_.load();
    };
    const ProgramRun run = runProgram(call);

    bool berhasil = run.started && !run.stopped && run.exitCode == 0;
    if (timpa && run.started && !berhasil) {
        // Stopped or failed: its transaction rolled back, unless the commit
        // went through just before; the database says which.
        auto after = penandaBasis(*pool, error);
        if (after && *after != penanda) berhasil = true;
    }
    if (!berhasil && run.stopped) {
        hapusBaru();
        return dihentikan(timpa ? "Pemulihan dihentikan; database tidak berubah."
                                : "Pemulihan dihentikan; database baru dihapus kembali.");
    }
    if (!berhasil) {
        std::string why = run.started ? uraianGalat(run.err) : "pg_restore tidak dapat dijalankan: " + run.error;
        if (penjaga.dibatalkan())
            why = "Database dipakai program lain" +
                  (penjaga.penghalang().empty() ? std::string() : " (" + penjaga.penghalang() + ")") +
                  " yang tidak melepaskannya dalam " + std::to_string(s.pulihTunggu) +
                  " detik. Tutup program itu lalu coba lagi.";
        Log("ERROR", "Pemulihan " + nama + " ke " + target + " gagal: " + why);
        hapusBaru();
        kabarkan(*this, "gagal", selesai, server->tabel, 0, why);
        return {"error", std::string("Pemulihan gagal; database ") +
                             (timpa ? "tidak berubah" : "baru dihapus kembali") + ". " + why};
    }
    kabarkan(*this, "selesai", server->tabel, server->tabel, 0);
    if (!timpa) {
        const std::string pesan = "Cadangan " + nama + " dipulihkan ke database baru \"" + target +
                                  "\" di server yang sama. Untuk melihatnya, buka Pengaturan Koneksi dan ganti "
                                  "Nama Database Wirantu menjadi " +
                                  target + "; kembalikan ke " + s.rapor.dbname + " sesudahnya.";
        Log("INFO", pesan);
        return {"success", pesan};
    }
    // The backup made first is now the only way back: pruned only now, and
    // never the one just restored.
    pangkas(*this, folderCadangan(s), s.cadanganSimpan, nama);
    const std::string pesan = "Database " + target + " dipulihkan dari cadangan " + nama +
                              ". Entri riwayat sesudah waktu cadangan itu tidak dapat dibatalkan lagi.";
    Log("INFO", pesan);
    return {"success", pesan};
}

}  // namespace sorvanta
