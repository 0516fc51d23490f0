// Backend figures, measured inside one process through the operation table
// exactly as the shell calls it (JSON arguments in, JSON answer out):
//
//   bench_core FIGURE RUNS OUT_FILE
//
//   murid-list    GetMuridList of the large school's semester
//   murid-encode  encoding that list: the json tree and the one-pass writer
//   simpan        UpdateDataMurid of one student, the status alternating
//   perbaiki      PerbaikiPelengkap, complement rows restored before each run
//   isi-alamat    IsiAlamatOrtu (fill empty only), restored before each run
//                 (both: one run more first, not kept, warms the connection)
//   tarik-alamat  JalankanTarikAlamat on the Dapodik database the settings
//                 name; addresses restored before each run
//   cadangan      CadangkanSekarang (pg_dump -Fc of the report-card
//                 database); the backup removed after each run
//   riwayat-setahun ENTRIES ROWS
//                 a save, its undo and the history tab's first page on a
//                 journal holding ENTRIES entries with ROWS row images in
//                 all (made here, spread over the days the journal keeps),
//                 and on one holding a single page of them; the journal's
//                 size per 1,000 rows
//
// Settings come from the environment as for the program. Restoring uses the
// functions bench/sql/setup.sql creates; it is not timed. The samples (ms)
// go to OUT_FILE as one JSON object; standard output carries the program's
// own log echo.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <sqlite3.h>

#include "core/app.h"
#include "core/json_stream.h"
#include "core/operations.h"
#include "core/config/settings.h"
#include "core/journal/journal.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

constexpr const char* kSemester = "20251";

double millisecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One call through the operation table; a rejected call ends the run.
std::string call(App& app, const char* operation, const json& args) {
    auto r = callOperation(app, operation, args.dump());
    if (!r.ok) throw std::runtime_error(std::string(operation) + ": " + r.json);
    return r.json;
}

// The answer of a write must be a success, or the figure means nothing.
void expectSuccess(const std::string& answer) {
    if (json::parse(answer).value("status", "") != "success") throw std::runtime_error("write failed: " + answer);
}

// The request the save figures send: the first student of the list as the
// page shows it.
json saveRequest(App& app) {
    const auto first = json::parse(call(app, "GetMuridList", {kSemester})).at(0);
    json request = json::object();
    for (const char* key : {"peserta_didik_id", "alamat_siswa", "status_dalam_kel", "anak_ke", "sekolah_asal",
                            "diterima_kelas", "alamat_ortu", "telepon_ortu", "alamat_wali", "telepon_wali"})
        request[key] = first.at(key);
    request["semester_id"] = kSemester;  // as the page sends it, for the row the save answers with
    return request;
}

void sqliteRun(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("journal fill: " + text);
    }
}

// Fills the journal file of `folder` (made by a program that has closed it)
// with `entries` saves of `rows` row images in all, the oldest as old as
// the journal keeps, in one transaction; the rows look like a save's.
void fillJournal(const std::filesystem::path& folder, std::int64_t entries, std::int64_t rows, std::int64_t days) {
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "riwayat.sqlite").string().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("journal fill: cannot open");
    const std::string n = std::to_string(entries), per = std::to_string(std::max<std::int64_t>(1, rows / entries));
    const std::string span = std::to_string((days - 1) * 86400);
    try {
        sqliteRun(db, "BEGIN");
        sqliteRun(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                          ") INSERT INTO entri (id, waktu, operasi, judul, argumen, pengguna, status, pesan, basis) "
                          "SELECT i, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-' || ((" +
                          n + " - i) * " + span + " / " + n +
                          " + 60) || ' seconds'), 'UpdateDataMurid', 'Simpan data murid', "
                          "'[{\"peserta_didik_id\":\"a1000000-0000-4000-8000-000000000001\"}]', 'Admin', 'berhasil', "
                          "'Data murid berhasil diperbarui.', 'bench' FROM n");
        sqliteRun(db,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                      "), m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < " + per +
                      ") INSERT INTO baris (entri_id, urutan, tabel, kunci, jenis, sebelum, sesudah, identitas) "
                      "SELECT i, j, 'tabel_siswa_pelengkap', printf('a3000000-0000-4000-8000-%012d', (i * 31 + j) % "
                      "10000), 'update', '{\"status_dalam_kel\":\"Anak Kandung\",\"telepon_ortu\":\"0812' || "
                      "printf('%08d', i) || '\"}', '{\"status_dalam_kel\":\"Anak Angkat\",\"telepon_ortu\":"
                      "\"0813' || printf('%08d', j) || '\"}', 'pelengkap_siswa_id' FROM n, m ORDER BY i, j");
        sqliteRun(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// A save, its undo and the history's first page, `runs` times each.
json journalFigures(const Settings& settings, int runs) {
    App app(settings);
    app.openPool();
    app.setAdminSession(true);
    json request = saveRequest(app);
    std::vector<double> save, undo, list;
    for (int i = -2; i < runs; ++i) {
        request["status_dalam_kel"] = (i % 2 == 0) ? "Anak Angkat" : "Anak Kandung";
        const double s = millisecondsOf([&] { expectSuccess(call(app, "UpdateDataMurid", json::array({request}))); });
        const std::int64_t id =
            json::parse(call(app, "GetRiwayat", json::array({json::object()})))["entri"][0]["id"].get<std::int64_t>();
        const double u = millisecondsOf([&] { expectSuccess(call(app, "BatalkanRiwayat", json::array({id}))); });
        const double l = millisecondsOf([&] { (void)call(app, "GetRiwayat", json::array({json::object()})); });
        if (i < 0) continue;
        save.push_back(s);
        undo.push_back(u);
        list.push_back(l);
    }
    app.shutdown();
    return {{"simpan", save}, {"batal", undo}, {"daftar", list}};
}

void restore(const Settings& s, const char* function) {
    pqxx::connection cx(connectionString(s.rapor));
    pqxx::nontransaction tx(cx);
    tx.exec(std::string("SELECT ") + function + "()");
    tx.exec("VACUUM ANALYZE tabel_siswa_pelengkap");
    tx.exec("VACUUM ANALYZE tabel_siswa");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: bench_core FIGURE RUNS OUT_FILE [ENTRIES ROWS]\n");
        return 2;
    }
    const std::string figure = argv[1];
    const int runs = std::stoi(argv[2]);
    json out = {{"figure", figure}};
    try {
        const Settings settings = loadSettings();
        App app(settings);
        app.openPool();
        app.setAdminSession(true);  // the admin-only operations answer as after a login

        std::vector<double> samples;
        if (figure == "murid-list") {
            std::size_t bytes = 0;
            for (int i = 0; i < 2; ++i) call(app, "GetMuridList", {kSemester});  // warm the connection and caches
            for (int i = 0; i < runs; ++i)
                samples.push_back(millisecondsOf([&] { bytes = call(app, "GetMuridList", {kSemester}).size(); }));
            out["bytes"] = bytes;
            out["rows"] = app.GetMuridList(kSemester).size();
        } else if (figure == "murid-encode") {
            const auto list = app.GetMuridList(kSemester);
            std::vector<double> tree;
            for (int i = 0; i < runs; ++i) {
                tree.push_back(millisecondsOf([&] { (void)json(list).dump(); }));
                samples.push_back(millisecondsOf([&] { (void)encodeJson(list); }));
            }
            out["tree"] = tree;
            out["same_text"] = json(list).dump() == encodeJson(list);
        } else if (figure == "simpan") {
            json request = saveRequest(app);
            for (int i = -2; i < runs; ++i) {
                request["status_dalam_kel"] = (i % 2 == 0) ? "Anak Angkat" : "Anak Kandung";
                double ms =
                    millisecondsOf([&] { expectSuccess(call(app, "UpdateDataMurid", json::array({request}))); });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "perbaiki" || figure == "isi-alamat") {
            // The first run warms the pool's connection, the table keys and
            // the statements' plans, as a program's first write does; it is
            // not kept.
            for (int i = -1; i < runs; ++i) {
                restore(settings, "bench_reset_pelengkap");
                const double ms = millisecondsOf([&] {
                    expectSuccess(figure == "perbaiki" ? call(app, "PerbaikiPelengkap", {kSemester})
                                                       : call(app, "IsiAlamatOrtu", {kSemester, false}));
                });
                if (i >= 0) samples.push_back(ms);
            }
        } else if (figure == "tarik-alamat") {
            for (int i = 0; i < runs; ++i) {
                restore(settings, "bench_reset_alamat");
                samples.push_back(
                    millisecondsOf([&] { expectSuccess(call(app, "JalankanTarikAlamat", json::array())); }));
            }
        } else if (figure == "cadangan") {
            for (int i = 0; i < runs; ++i) {
                samples.push_back(
                    millisecondsOf([&] { expectSuccess(call(app, "CadangkanSekarang", json::array({false}))); }));
                std::filesystem::remove_all(settings.dataDir / "cadangan");
            }
        } else if (figure == "riwayat-setahun" && argc == 6) {
            // Each journal in a data folder of its own.
            app.shutdown();
            const auto root = settings.dataDir / "riwayat-setahun";
            std::filesystem::remove_all(root);
            Settings kosong = settings, penuh = settings;
            kosong.dataDir = root / "kosong";
            penuh.dataDir = root / "penuh";
            std::filesystem::create_directories(kosong.dataDir);
            std::filesystem::create_directories(penuh.dataDir);
            // The baseline holds one page of the history, so that both
            // first pages show as many entries.
            const std::int64_t entries = std::stoll(argv[4]), rows = std::stoll(argv[5]);
            const std::int64_t page = kJournalPageSize;
            for (const Settings* s : {&kosong, &penuh}) App(*s).shutdown();  // makes the files
            fillJournal(kosong.dataDir, page, page * (rows / entries), settings.riwayatHari);
            out["kosong"] = journalFigures(kosong, runs);
            fillJournal(penuh.dataDir, entries, rows, settings.riwayatHari);
            out["berkas_byte"] = std::filesystem::file_size(penuh.dataDir / "riwayat.sqlite");
            out["entri"] = entries;
            out["baris"] = rows;
            out["penuh"] = journalFigures(penuh, runs);
            if (!std::getenv("SORVANTA_BENCH_KEEP")) std::filesystem::remove_all(root);
            std::ofstream(argv[3]) << out.dump() << "\n";
            return 0;
        } else {
            std::fprintf(stderr, "bench_core: unknown figure %s\n", figure.c_str());
            return 2;
        }
        out["samples"] = samples;
        app.shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_core %s: %s\n", figure.c_str(), e.what());
        return 1;
    }
    std::ofstream(argv[3]) << out.dump() << "\n";
    return 0;
}
