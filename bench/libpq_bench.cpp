// The baselines of the backend figures: the same database work done by a
// bare libpq program, with nothing around it.
//
//   bench_libpq FIGURE RUNS OUT_FILE [DAPODIK_DB]
//
//   murid-list    the student-list statement, every field of every row read
//   simpan        the save's statements (BEGIN, address, count, complement
//                 update, COMMIT), then the saved student's list row, which
//                 the save answers with; prepared once
//   perbaiki      one set-based statement doing PerbaikiPelengkap's work
//   isi-alamat    one set-based statement doing IsiAlamatOrtu's work
//                 (both: one run more first, not kept, warms the connection)
//   tarik-alamat  the Dapodik address read, then one prepared UPDATE per row
//                 in autocommit (the pauses are added by the driver)
//
// Each write figure with the suffix -riwayat is the baseline of the same
// write journaled: the same statements in one transaction, its rows' images
// before read and locked with one set statement and read again with one
// statement after, and the images of the rows that changed written to a
// SQLite file (WAL, synchronous=FULL) in one transaction through one
// prepared insert before the commit, as a journal must so that no committed
// change goes unrecorded (the pull, whose rows commit one by one: every ten
// rows after them, as it reports).
//
// The student statements are read from core/ops/murid.cpp, so the baseline
// always runs the text the program runs. Connection parameters come from
// libpq's own PG* variables; the report-card database is
// SORVANTA_RAPOR_DBNAME. Samples (ms) go to OUT_FILE as one JSON object.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ops/data_murid.h"

namespace {

constexpr const char* kSemester = "20251";

// The raw string literal `name` of a core source file.
std::string statementOf(const std::string& file, const std::string& name) {
    std::ifstream in(std::string(SORVANTA_SOURCE_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    auto at = s.find(name + " =");
    if (at == std::string::npos) throw std::runtime_error(name + " not found in " + file);
    auto open = s.find("R\"(", at);
    auto close = s.find(")\"", open + 3);
    if (open == std::string::npos || close == std::string::npos) throw std::runtime_error(name + " unreadable");
    return s.substr(open + 3, close - open - 3);
}

// PerbaikiPelengkap's work in one statement: missing complement rows are
// created already filled, empty fields of the others are filled.
constexpr const char* kSqlPerbaikiSekaligus = R"(
WITH active AS (
  SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a
  JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id
  WHERE a.semester_id = $1 AND k.jenis_rombel = 1),
baru AS (
  INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id, status_dalam_kel, diterima_kelas)
  SELECT uuid_generate_v4(), active.peserta_didik_id, 'Anak Kandung', 'VII' FROM active
  WHERE NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = active.peserta_didik_id)
  RETURNING 1),
ubah AS (
  UPDATE tabel_siswa_pelengkap p SET
    status_dalam_kel = CASE WHEN p.status_dalam_kel IS NULL OR TRIM(p.status_dalam_kel) = '' THEN 'Anak Kandung' ELSE p.status_dalam_kel END,
    diterima_kelas = CASE WHEN p.diterima_kelas IS NULL OR TRIM(p.diterima_kelas) = '' THEN 'VII' ELSE p.diterima_kelas END
  FROM active WHERE p.peserta_didik_id = active.peserta_didik_id
    AND (p.status_dalam_kel IS NULL OR TRIM(p.status_dalam_kel) = '' OR p.diterima_kelas IS NULL OR TRIM(p.diterima_kelas) = '')
  RETURNING 1)
SELECT (SELECT count(*) FROM baru), (SELECT count(*) FROM ubah))";

// IsiAlamatOrtu's work (empty parents' addresses only) in one statement.
constexpr const char* kSqlSalinSekaligus = R"(
WITH active AS (
  SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a
  JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id
  WHERE a.semester_id = $1 AND k.jenis_rombel = 1),
baru AS (
  INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id, alamat_ortu)
  SELECT uuid_generate_v4(), active.peserta_didik_id, NULLIF(TRIM(s.alamat_siswa), '')
  FROM active JOIN tabel_siswa s ON s.peserta_didik_id = active.peserta_didik_id
  WHERE NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = active.peserta_didik_id)
  RETURNING 1),
ubah AS (
  UPDATE tabel_siswa_pelengkap p SET alamat_ortu = TRIM(s.alamat_siswa)
  FROM active JOIN tabel_siswa s ON s.peserta_didik_id = active.peserta_didik_id
  WHERE p.peserta_didik_id = active.peserta_didik_id AND s.alamat_siswa IS NOT NULL AND TRIM(s.alamat_siswa) != ''
    AND (p.alamat_ortu IS NULL OR TRIM(p.alamat_ortu) = '')
  RETURNING 1)
SELECT (SELECT count(*) FROM baru), (SELECT count(*) FROM ubah))";

// The address pull's read and write, as its description gives them.
constexpr const char* kSqlAlamatDapodik =
    R"(SELECT pd."peserta_didik_id", pd."alamat_jalan", COALESCE(pd."rt", '0'), COALESCE(pd."rw", '0'), COALESCE( CONCAT( 'Desa/Kel. ', REPLACE(d."nama", 'Desa/Kel. ', ''), ', ', k."nama", ', ', kb."nama" ), '-' ) AS wilayah_lengkap FROM "peserta_didik" pd LEFT JOIN "ref"."mst_wilayah" d ON TRIM(pd."kode_wilayah") = TRIM(d."kode_wilayah") LEFT JOIN "ref"."mst_wilayah" k ON TRIM(d."mst_kode_wilayah") = TRIM(k."kode_wilayah") LEFT JOIN "ref"."mst_wilayah" kb ON TRIM(k."mst_kode_wilayah") = TRIM(kb."kode_wilayah") WHERE pd."alamat_jalan" IS NOT NULL)";
constexpr const char* kSqlTulisAlamat =
    R"(UPDATE "tabel_siswa" SET "alamat_siswa" = $1 WHERE "peserta_didik_id"::uuid = $2::uuid)";

PGconn* connect(const char* dbname) {
    std::string conninfo = std::string("dbname=") + dbname;
    PGconn* cx = PQconnectdb(conninfo.c_str());
    if (PQstatus(cx) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(cx));
    return cx;
}

// Runs a finished statement's result check and frees it.
void expect(PGresult* r, const char* what) {
    auto status = PQresultStatus(r);
    std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(what) + ": " + error);
}

void run(PGconn* cx, const char* sql) { expect(PQexec(cx, sql), sql); }

// The saved student's row as the list shows it (statement "baris"), every
// value looked at once: what the save answers with.
void readSavedRow(PGconn* cx, const std::string& id) {
    const char* values[] = {kSemester, id.c_str()};
    PGresult* r = PQexecPrepared(cx, "baris", 2, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) expect(r, "baris");
    const int rows = PQntuples(r);
    std::size_t bytes = 0;
    for (int col = 0; rows == 1 && col < PQnfields(r); ++col)
        bytes += std::string_view(PQgetvalue(r, 0, col), PQgetlength(r, 0, col)).size();
    PQclear(r);
    if (rows != 1 || bytes == 0) throw std::runtime_error("baris: not the student's row");
}

double millisecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void restore(PGconn* cx, const char* function) {
    run(cx, (std::string("SELECT ") + function + "()").c_str());
    run(cx, "VACUUM ANALYZE tabel_siswa_pelengkap");
    run(cx, "VACUUM ANALYZE tabel_siswa");
}

// RT/RW as the pull writes them: the number padded to three characters.
std::string padded(const char* text) {
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (end == text) n = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld", n);
    return buf;
}

// The address the pull writes for row `row` of the Dapodik read.
std::string addressOf(PGresult* r, int row) {
    std::string street = PQgetvalue(r, row, 1);
    auto from = street.find_first_not_of(" \t\r\n");
    auto to = street.find_last_not_of(" \t\r\n");
    street = from == std::string::npos ? "" : street.substr(from, to - from + 1);
    return street + ", RT/RW " + padded(PQgetvalue(r, row, 2)) + "/" + padded(PQgetvalue(r, row, 3)) + ", " +
           PQgetvalue(r, row, 4);
}

// A row image before and after, as text; "" for a row that was not there.
struct Image {
    std::string table, key, before, after;
};

// The journal file of the baseline: rows only, with the journal's durability.
class JournalFile {
public:
    JournalFile() {
        char dir[] = "/tmp/bench-riwayat-XXXXXX";
        if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
        dir_ = dir;
        if (sqlite3_open((dir_ + "/riwayat.sqlite").c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        exec(
            "CREATE TABLE baris (entri_id INTEGER NOT NULL, urutan INTEGER NOT NULL, tabel TEXT NOT NULL, kunci TEXT "
            "NOT NULL, jenis TEXT NOT NULL, sebelum TEXT NOT NULL, sesudah TEXT NOT NULL, PRIMARY KEY (entri_id, "
            "urutan)) WITHOUT ROWID");
    }
    ~JournalFile() {
        sqlite3_close(db_);
        for (const char* f : {"/riwayat.sqlite", "/riwayat.sqlite-wal", "/riwayat.sqlite-shm"})
            std::remove((dir_ + f).c_str());
        rmdir(dir_.c_str());
    }
    void write(const std::vector<Image>& rows) {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO baris VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &st, nullptr);
        ++entry_;
        long long n = 0;
        for (const auto& r : rows) {
            const char* jenis = r.before.empty() ? "insert" : r.after.empty() ? "delete" : "update";
            sqlite3_bind_int64(st, 1, entry_);
            sqlite3_bind_int64(st, 2, ++n);
            sqlite3_bind_text(st, 3, r.table.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, r.key.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, jenis, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, r.before.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, r.after.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    std::string dir_;
    sqlite3* db_ = nullptr;
    long long entry_ = 0;
};

// key -> image text, from a result of (key, image).
std::map<std::string, std::string> imagesOf(PGresult* r, const char* what) {
    if (PQresultStatus(r) != PGRES_TUPLES_OK) expect(r, what);
    std::map<std::string, std::string> out;
    for (int i = 0; i < PQntuples(r); ++i) out.emplace(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
    PQclear(r);
    return out;
}

// The rows whose images differ, before against after.
void changed(const std::string& table, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after, std::vector<Image>& out) {
    for (const auto& [key, image] : after) {
        auto b = before.find(key);
        if (b == before.end())
            out.push_back({table, key, "", image});
        else if (b->second != image)
            out.push_back({table, key, b->second, image});
    }
    for (const auto& [key, image] : before) {
        if (!after.count(key)) out.push_back({table, key, image, ""});
    }
}

// The changed complement rows written to the journal file, then the commit:
// the order a journal must keep.
void commitJournaled(PGconn* cx, JournalFile& journal, const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
    std::vector<Image> rows;
    changed("tabel_siswa_pelengkap", before, after, rows);
    journal.write(rows);
    run(cx, "COMMIT");
}

// The complement rows of the semester's active students, $1 semester.
constexpr const char* kSqlPelengkapAktif =
    "SELECT p.pelengkap_siswa_id::text, row_to_json(p)::text FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id IN "
    "(SELECT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = "
    "k.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_libpq FIGURE RUNS OUT_FILE [DAPODIK_DB]\n");
        return 2;
    }
    const std::string figure = argv[1];
    const int runs = std::atoi(argv[2]);
    const char* raporDb = std::getenv("SORVANTA_RAPOR_DBNAME");
    std::vector<double> samples;
    std::string extra;
    try {
        PGconn* cx = connect(raporDb ? raporDb : "dbraporkemdikbud25");
        if (figure == "murid-list") {
            // GetMuridList joins its two parts with one blank.
            const std::string& sql = sorvanta::sqlDaftarMurid(false);
            std::size_t bytes = 0;
            for (int i = -2; i < runs; ++i) {
                double ms = millisecondsOf([&] {
                    const char* values[] = {kSemester};
                    PGresult* r = PQexecParams(cx, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
                    if (PQresultStatus(r) != PGRES_TUPLES_OK) expect(r, "murid-list");
                    // Every value is looked at once, as any reader of the rows would.
                    bytes = 0;
                    for (int row = 0; row < PQntuples(r); ++row)
                        for (int col = 0; col < PQnfields(r); ++col)
                            bytes += std::string_view(PQgetvalue(r, row, col), PQgetlength(r, row, col)).size();
                    PQclear(r);
                });
                if (i >= 0) samples.push_back(ms);
            }
            extra = ",\"field_bytes\":" + std::to_string(bytes);
        } else if (figure == "simpan") {
            const std::string file = "core/ops/murid.cpp";
            expect(PQprepare(cx, "alamat", sorvanta::sqlTulisSiswa().c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "hitung", statementOf(file, "kSqlHitungPelengkap").c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "ubah", sorvanta::sqlUbahPelengkap().c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "baris", sorvanta::sqlDaftarMurid(true).c_str(), 0, nullptr), "prepare");
            // The first student of the list, with a complement row.
            PGresult* first = PQexec(cx,
                                     "SELECT s.peserta_didik_id::text, COALESCE(s.alamat_siswa, '') FROM tabel_siswa s "
                                     "JOIN tabel_siswa_pelengkap p USING (peserta_didik_id) ORDER BY 1 LIMIT 1");
            if (PQntuples(first) != 1) expect(first, "first student");
            const std::string id = PQgetvalue(first, 0, 0);
            const std::string alamat = PQgetvalue(first, 0, 1);
            PQclear(first);
            for (int i = -2; i < runs; ++i) {
                const char* status = (i % 2 == 0) ? "Anak Angkat" : "Anak Kandung";
                double ms = millisecondsOf([&] {
                    run(cx, "BEGIN");
                    // The address as read is kept; every complement field is written.
                    const char* a[] = {alamat.c_str(), id.c_str(), "{t}"};
                    expect(PQexecPrepared(cx, "alamat", 3, a, nullptr, nullptr, 0), "alamat");
                    const char* h[] = {id.c_str()};
                    expect(PQexecPrepared(cx, "hitung", 1, h, nullptr, nullptr, 0), "hitung");
                    const char* u[] = {status, "2",     "SD Negeri 1", "VII",      "Jl. A",
                                       "0812", nullptr, nullptr,       id.c_str(), "{f,f,f,f,f,f,f,f}"};
                    expect(PQexecPrepared(cx, "ubah", 10, u, nullptr, nullptr, 0), "ubah");
                    run(cx, "COMMIT");
                    readSavedRow(cx, id);
                });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "simpan-riwayat") {
            const std::string file = "core/ops/murid.cpp";
            expect(PQprepare(cx, "alamat", sorvanta::sqlTulisSiswa().c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "hitung", statementOf(file, "kSqlHitungPelengkap").c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "ubah", sorvanta::sqlUbahPelengkap().c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "baris", sorvanta::sqlDaftarMurid(true).c_str(), 0, nullptr), "prepare");
            // Both rows in one statement, locked before and read after.
            const std::string siswa =
                "SELECT 's' || peserta_didik_id::text, row_to_json(t)::text FROM tabel_siswa t WHERE peserta_didik_id "
                "= $1";
            const std::string pelengkap =
                "SELECT 'p' || pelengkap_siswa_id::text, row_to_json(t)::text FROM tabel_siswa_pelengkap t WHERE "
                "peserta_didik_id = $1";
            const std::string baca = siswa + " UNION ALL " + pelengkap;
            const std::string kunci = "WITH s AS (" + siswa + " FOR NO KEY UPDATE), p AS (" + pelengkap +
                                      " FOR NO KEY UPDATE) SELECT * FROM s UNION ALL SELECT * FROM p";
            expect(PQprepare(cx, "sebelum", kunci.c_str(), 0, nullptr), "prepare");
            expect(PQprepare(cx, "sesudah", baca.c_str(), 0, nullptr), "prepare");
            PGresult* first = PQexec(cx,
                                     "SELECT s.peserta_didik_id::text, COALESCE(s.alamat_siswa, '') FROM tabel_siswa s "
                                     "JOIN tabel_siswa_pelengkap p USING (peserta_didik_id) ORDER BY 1 LIMIT 1");
            if (PQntuples(first) != 1) expect(first, "first student");
            const std::string id = PQgetvalue(first, 0, 0);
            const std::string alamat = PQgetvalue(first, 0, 1);
            PQclear(first);
            JournalFile journal;
            for (int i = -2; i < runs; ++i) {
                const char* status = (i % 2 == 0) ? "Anak Angkat" : "Anak Kandung";
                double ms = millisecondsOf([&] {
                    run(cx, "BEGIN");
                    const char* h[] = {id.c_str()};
                    auto before = imagesOf(PQexecPrepared(cx, "sebelum", 1, h, nullptr, nullptr, 0), "sebelum");
                    // The address as read is kept; every complement field is written.
                    const char* a[] = {alamat.c_str(), id.c_str(), "{t}"};
                    expect(PQexecPrepared(cx, "alamat", 3, a, nullptr, nullptr, 0), "alamat");
                    expect(PQexecPrepared(cx, "hitung", 1, h, nullptr, nullptr, 0), "hitung");
                    const char* u[] = {status, "2",     "SD Negeri 1", "VII",      "Jl. A",
                                       "0812", nullptr, nullptr,       id.c_str(), "{f,f,f,f,f,f,f,f}"};
                    expect(PQexecPrepared(cx, "ubah", 10, u, nullptr, nullptr, 0), "ubah");
                    auto after = imagesOf(PQexecPrepared(cx, "sesudah", 1, h, nullptr, nullptr, 0), "sesudah");
                    commitJournaled(cx, journal, before, after);
                    readSavedRow(cx, id);
                });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "perbaiki-riwayat" || figure == "isi-alamat-riwayat") {
            const char* sql = figure == "perbaiki-riwayat" ? kSqlPerbaikiSekaligus : kSqlSalinSekaligus;
            JournalFile journal;
            for (int i = -1; i < runs; ++i) {  // the first run warms the connection and is not kept
                restore(cx, "bench_reset_pelengkap");
                const double ms = millisecondsOf([&] {
                    const char* values[] = {kSemester};
                    run(cx, "BEGIN");
                    auto before =
                        imagesOf(PQexecParams(cx, (std::string(kSqlPelengkapAktif) + " FOR NO KEY UPDATE").c_str(), 1,
                                              nullptr, values, nullptr, nullptr, 0),
                                 "sebelum");
                    expect(PQexecParams(cx, sql, 1, nullptr, values, nullptr, nullptr, 0), figure.c_str());
                    auto after = imagesOf(PQexecParams(cx, kSqlPelengkapAktif, 1, nullptr, values, nullptr, nullptr, 0),
                                          "sesudah");
                    commitJournaled(cx, journal, before, after);
                });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "perbaiki" || figure == "isi-alamat") {
            const char* sql = figure == "perbaiki" ? kSqlPerbaikiSekaligus : kSqlSalinSekaligus;
            for (int i = -1; i < runs; ++i) {  // the first run warms the connection and is not kept
                restore(cx, "bench_reset_pelengkap");
                const double ms = millisecondsOf([&] {
                    const char* values[] = {kSemester};
                    expect(PQexecParams(cx, sql, 1, nullptr, values, nullptr, nullptr, 0), figure.c_str());
                });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "tarik-alamat-riwayat") {
            // Per row, one statement: the row locked and read, updated, and
            // its new image returned.
            constexpr const char* kSqlTulisDanBaca =
                R"(WITH lama AS (SELECT t.peserta_didik_id, row_to_json(t)::text AS gambar FROM tabel_siswa t WHERE t.peserta_didik_id::uuid = $2::uuid FOR NO KEY UPDATE OF t), baru AS (UPDATE tabel_siswa t SET alamat_siswa = $1 FROM lama WHERE t.peserta_didik_id = lama.peserta_didik_id RETURNING t.peserta_didik_id::text AS kunci, row_to_json(t)::text AS gambar) SELECT baru.kunci, lama.gambar, baru.gambar FROM lama, baru)";
            if (argc != 5) throw std::runtime_error("tarik-alamat-riwayat needs the Dapodik database");
            PGconn* dapodik = connect(argv[4]);
            JournalFile journal;
            long long rows = 0;
            for (int i = 0; i < runs; ++i) {
                restore(cx, "bench_reset_alamat");
                samples.push_back(millisecondsOf([&] {
                    PGresult* r = PQexec(dapodik, kSqlAlamatDapodik);
                    if (PQresultStatus(r) != PGRES_TUPLES_OK) expect(r, "read");
                    rows = PQntuples(r);
                    expect(PQprepare(cx, "", kSqlTulisDanBaca, 0, nullptr), "prepare");
                    std::vector<Image> images;
                    for (int row = 0; row < rows; ++row) {
                        const std::string address = addressOf(r, row);
                        const char* values[] = {address.c_str(), PQgetvalue(r, row, 0)};
                        PGresult* w = PQexecPrepared(cx, "", 2, values, nullptr, nullptr, 0);
                        if (PQresultStatus(w) == PGRES_TUPLES_OK && PQntuples(w) == 1 &&
                            std::string_view(PQgetvalue(w, 0, 1)) != PQgetvalue(w, 0, 2))
                            images.push_back(
                                {"tabel_siswa", PQgetvalue(w, 0, 0), PQgetvalue(w, 0, 1), PQgetvalue(w, 0, 2)});
                        PQclear(w);
                        if ((row + 1) % 10 == 0 || row + 1 == rows) {
                            journal.write(images);
                            images.clear();
                        }
                    }
                    PQclear(r);
                }));
            }
            PQfinish(dapodik);
            extra = ",\"rows\":" + std::to_string(rows);
        } else if (figure == "tarik-alamat") {
            if (argc != 5) throw std::runtime_error("tarik-alamat needs the Dapodik database");
            PGconn* dapodik = connect(argv[4]);
            long long rows = 0;
            for (int i = 0; i < runs; ++i) {
                restore(cx, "bench_reset_alamat");
                samples.push_back(millisecondsOf([&] {
                    PGresult* r = PQexec(dapodik, kSqlAlamatDapodik);
                    if (PQresultStatus(r) != PGRES_TUPLES_OK) expect(r, "read");
                    rows = PQntuples(r);
                    expect(PQprepare(cx, "", kSqlTulisAlamat, 0, nullptr), "prepare");
                    for (int row = 0; row < rows; ++row) {
                        const std::string address = addressOf(r, row);
                        const char* values[] = {address.c_str(), PQgetvalue(r, row, 0)};
                        PQclear(PQexecPrepared(cx, "", 2, values, nullptr, nullptr, 0));
                    }
                    PQclear(r);
                }));
            }
            PQfinish(dapodik);
            extra = ",\"rows\":" + std::to_string(rows);
        } else {
            std::fprintf(stderr, "bench_libpq: unknown figure %s\n", figure.c_str());
            return 2;
        }
        PQfinish(cx);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_libpq %s: %s\n", figure.c_str(), e.what());
        return 1;
    }
    std::ofstream out(argv[3]);
    out << "{\"figure\":\"" << figure << "\",\"samples\":[";
    for (std::size_t i = 0; i < samples.size(); ++i) out << (i ? "," : "") << samples[i];
    out << "]" << extra << "}\n";
    return 0;
}
