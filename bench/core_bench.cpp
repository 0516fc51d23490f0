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

#include "core/app.h"
#include "core/json_stream.h"
#include "core/operations.h"
#include "core/config/settings.h"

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

void restore(const Settings& s, const char* function) {
    pqxx::connection cx(connectionString(s.rapor));
    pqxx::nontransaction tx(cx);
    tx.exec(std::string("SELECT ") + function + "()");
    tx.exec("VACUUM ANALYZE tabel_siswa_pelengkap");
    tx.exec("VACUUM ANALYZE tabel_siswa");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_core FIGURE RUNS OUT_FILE\n");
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
            const auto first = json::parse(call(app, "GetMuridList", {kSemester})).at(0);
            json request = json::object();
            for (const char* key : {"peserta_didik_id", "alamat_siswa", "status_dalam_kel", "anak_ke", "sekolah_asal",
                                    "diterima_kelas", "alamat_ortu", "telepon_ortu", "alamat_wali", "telepon_wali"})
                request[key] = first.at(key);
            request["semester_id"] = kSemester;  // as the page sends it, for the row the save answers with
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
