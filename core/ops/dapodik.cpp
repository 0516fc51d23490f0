// The Dapodik connection check and the address pull. Each call opens its own
// short-lived pool to the Dapodik database and closes it before it returns;
// that database is only read.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/ops/dapodik_rules.h"
#include "core/platform/precise_wait.h"

namespace sorvanta {

namespace {

constexpr const char* kSqlAlamatDapodik =
    R"(SELECT pd."peserta_didik_id", pd."alamat_jalan", COALESCE(pd."rt", '0'), COALESCE(pd."rw", '0'), COALESCE( CONCAT( 'Desa/Kel. ', REPLACE(d."nama", 'Desa/Kel. ', ''), ', ', k."nama", ', ', kb."nama" ), '-' ) AS wilayah_lengkap FROM "peserta_didik" pd LEFT JOIN "ref"."mst_wilayah" d ON TRIM(pd."kode_wilayah") = TRIM(d."kode_wilayah") LEFT JOIN "ref"."mst_wilayah" k ON TRIM(d."mst_kode_wilayah") = TRIM(k."kode_wilayah") LEFT JOIN "ref"."mst_wilayah" kb ON TRIM(k."mst_kode_wilayah") = TRIM(kb."kode_wilayah") WHERE pd."alamat_jalan" IS NOT NULL)";

constexpr const char* kSqlUbahAlamat =
    R"(UPDATE "tabel_siswa" SET "alamat_siswa" = $1 WHERE "peserta_didik_id"::uuid = $2::uuid)";
constexpr const char* kNamaUbahAlamat = "tarik_alamat_ubah";
// The one row an address update can change, locked and read first.
constexpr const char* kSqlCakupanSiswa = R"(t."peserta_didik_id"::uuid = $1::uuid)";
// The same update while the journal records: one statement that also
// locks and reads the row first and answers both its images.
constexpr const char* kNamaCatatAlamat = "tarik_alamat_catat";
constexpr const char* kSqlSetAlamat = R"("alamat_siswa" = $1)";
constexpr const char* kSqlBarisAlamat = R"(t."peserta_didik_id"::uuid = $2::uuid)";

constexpr const char* kKejadianProgres = "tarik-alamat-progress";
constexpr auto kJedaProgres = std::chrono::milliseconds(15);

constexpr const char* kDapodikTidakTerhubung =
    "Dapodik tidak terhubung (tidak terpasang di komputer yang sama dengan Wirantu).";

DapoSiswa dapoSiswaDariBaris(const pqxx::row& b) {
    return {b[0].as<std::string>(), b[1].as<std::string>(), b[2].as<std::string>(), b[3].as<std::string>(),
            b[4].as<std::string>()};
}

// Unprepares the update when the connection is left, whichever way; a
// connection that broke is thrown away by the pool all the same.
struct UnprepareOnExit {
    pqxx::connection& cx;
    const char* name;
    ~UnprepareOnExit() {
        try {
            cx.unprepare(name);
        } catch (const std::exception&) {
        }
    }
};

// The rows the pull changed, handed to its journal entry a step at a time:
// each row commits on its own, so the entry gets it after its commit.
class PulledRows {
public:
    PulledRows() : call_(JournalCall::current()) {
        // The entry exists before the first row commits.
        if (recording()) call_->beforeCommit({}, "");
    }
    bool recording() const { return call_ && call_->active(); }
    // One row's changes, after its commit.
    void add(std::vector<RiwayatBaris> rows, const std::string& catatan) {
        for (auto& row : rows) rows_.push_back(std::move(row));
        if (!catatan.empty() && catatan_.find(catatan) == std::string::npos)
            catatan_ += (catatan_.empty() ? "" : " ") + catatan;
    }
    void flush() {
        if (!recording()) return;
        call_->committed(rows_, catatan_);
        rows_.clear();
        catatan_.clear();
    }

private:
    JournalCall* call_;
    std::vector<RiwayatBaris> rows_;
    std::string catatan_;
};

// Writes every row's address through one statement prepared on a connection
// of the report-card pool, held for the whole run. Each row stands on its own
// (no transaction spanning rows): a failed row is only left uncounted. While
// the journal records the call, each row is its own small transaction that
// locks and reads the student's row, updates it and reads it again. When the
// connection breaks, the next row takes a fresh one and prepares the
// statement again. `afterRow(i, berhasil)` follows every row. Answers the
// number of rows that changed a student, or empty with the database's text in
// `error` when the statement cannot be prepared at the start.
template <class AfterRow>
std::optional<std::int64_t> tulisAlamat(Pool& pool, const std::vector<DapoSiswa>& daftar, std::string& error,
                                        AfterRow&& afterRow) {
    std::size_t next = 0;
    std::int64_t berhasil = 0;
    bool preparedOnce = false;
    PulledRows pulled;
    TableKeys keys;
    bool keysRead = false;
    std::string sqlCatat;  // recordedUpdateSql for the student table, "" without its key
    while (next < daftar.size()) {
        bool prepared = false;
        try {
            pool.run([&](pqxx::connection& cx) {
                UnprepareOnExit unprepare{cx, kNamaUbahAlamat};
                cx.prepare(kNamaUbahAlamat, kSqlUbahAlamat);
                cx.prepare_now(kNamaUbahAlamat);
                prepared = preparedOnce = true;
                if (pulled.recording() && !keysRead) {
                    // Without them no row is recorded, and the entry says so.
                    keysRead = true;
                    try {
                        pqxx::nontransaction tx(cx);
                        keys = TableKeys::read(tx);
                        if (const TableKeys::Key* key = keys.find("tabel_siswa"))
                            sqlCatat = recordedUpdateSql(tx, *key, "tabel_siswa", kSqlSetAlamat, kSqlBarisAlamat);
                    } catch (const std::exception&) {
                        keysRead = !connectionBroken(cx, std::current_exception());
                        if (!keysRead) throw;  // a fresh connection reads them
                    }
                }
                UnprepareOnExit unprepareCatat{cx, kNamaCatatAlamat};
                if (!sqlCatat.empty()) cx.prepare(kNamaCatatAlamat, sqlCatat);
                const TableKeys::Key* kunciSiswa = keys.find("tabel_siswa");
                while (next < daftar.size()) {
                    const std::size_t i = next++;
                    std::exception_ptr broken;
                    try {
                        if (pulled.recording() && !sqlCatat.empty()) {
                            // The row's own statement commits it, with both images.
                            pqxx::nontransaction tx(cx);
                            auto r = tx.exec_prepared(kNamaCatatAlamat, susunAlamat(daftar[i]), daftar[i].id);
                            if (!r.empty()) ++berhasil;
                            for (const auto& row : r) {
                                if (auto change = rowChange("tabel_siswa", *kunciSiswa, row[0].as<std::string>(),
                                                            row[1].as<std::string>(), row[2].as<std::string>()))
                                    pulled.add({std::move(*change)}, "");
                            }
                        } else if (pulled.recording()) {
                            pqxx::work tx(cx);
                            RowCapture capture(tx, keys);
                            capture.scope("tabel_siswa", kSqlCakupanSiswa, daftar[i].id);
                            auto r = tx.exec_prepared(kNamaUbahAlamat, susunAlamat(daftar[i]), daftar[i].id);
                            auto rows = capture.finish();
                            tx.commit();
                            pulled.add(std::move(rows), capture.catatan());
                            if (r.affected_rows() > 0) ++berhasil;
                        } else {
                            pqxx::nontransaction tx(cx);
                            auto r = tx.exec_prepared(kNamaUbahAlamat, susunAlamat(daftar[i]), daftar[i].id);
                            if (r.affected_rows() > 0) ++berhasil;
                        }
                    } catch (const std::exception&) {
                        if (connectionBroken(cx, std::current_exception())) broken = std::current_exception();
                    }
                    afterRow(i, berhasil);
                    if (laporSetelahBaris(i + 1, daftar.size())) pulled.flush();
                    if (broken) std::rethrow_exception(broken);
                }
            });
        } catch (const std::exception& e) {
            if (!preparedOnce) {
                error = errorText(e);
                return std::nullopt;
            }
            // No connection could take this row: it stays unwritten.
            if (!prepared) afterRow(next++, berhasil);
        }
    }
    pulled.flush();
    return berhasil;
}

enum class PoolOpening { Ready, Refused, Unreachable };

// Sets up the call's own pool to the Dapodik database and pings it; the
// caller's `pool` holds it (or nothing) afterwards.
PoolOpening bukaDapodik(const DbSettings& settings, std::unique_ptr<Pool>& pool) {
    try {
        pool = makeCheckedPool(connectionString(settings));
    } catch (const std::exception&) {
        return PoolOpening::Refused;
    }
    try {
        pool->ping();
    } catch (const std::exception&) {
        return PoolOpening::Unreachable;
    }
    return PoolOpening::Ready;
}

}  // namespace

// On failure: terhubung false with "Gagal menghubungkan ke Dapodik lokal."
// or "Dapodik tidak terhubung (...)", or terhubung true with "Terhubung ke
// Dapodik, namun gagal membaca tabel peserta_didik."; total_alamat 0.
// Nothing is logged.
DapodikStatus App::CekKoneksiDapodik() {
    std::unique_ptr<Pool> dapodik;
    switch (bukaDapodik(settings().dapodik, dapodik)) {
        case PoolOpening::Refused:
            return {false, "Gagal menghubungkan ke Dapodik lokal.", 0};
        case PoolOpening::Unreachable:
            return {false, kDapodikTidakTerhubung, 0};
        case PoolOpening::Ready:
            break;
    }
    std::string error;
    auto jumlah = readSingle<std::int64_t>(*dapodik, error, kSqlHitungAlamatDapodik, firstColumn<std::int64_t>);
    if (!jumlah) return {true, "Terhubung ke Dapodik, namun gagal membaca tabel peserta_didik.", 0};
    return {true,
            "Dapodik aktif! Ditemukan " + std::to_string(*jumlah) + " data alamat peserta didik siap disinkronkan.",
            *jumlah};
}

// On failure: "error" with "Koneksi database Wirantu belum siap." (no
// event), "Gagal membuka koneksi database Dapodik.", "Dapodik tidak
// terhubung (...)", "Gagal membaca query Dapodik: " or "Gagal menyiapkan
// statement update Wirantu: " + the database's text; "warning" when Dapodik
// has no address. Addresses written before a failure stay written. Only the
// two "INFO" lines are logged.
ActionResponse App::JalankanTarikAlamat() {
    Pool* rapor = db();
    if (!rapor) return {"error", "Koneksi database Wirantu belum siap."};

    auto lapor = [this](std::int64_t persen, std::int64_t berhasil, std::int64_t total, std::string pesan) {
        if (ShellContext* c = ctx())
            c->emitEvent(kKejadianProgres,
                         nlohmann::json(TarikAlamatProgress{persen, berhasil, total, std::move(pesan)}));
    };
    lapor(0, 0, 0, "Menghubungkan ke database Dapodik...");

    // Declared in the order they are opened, so that every way out releases
    // the rows before the pool.
    std::unique_ptr<Pool> dapodik;
    switch (bukaDapodik(settings().dapodik, dapodik)) {
        case PoolOpening::Refused:
            return {"error", "Gagal membuka koneksi database Dapodik."};
        case PoolOpening::Unreachable:
            return {"error", kDapodikTidakTerhubung};
        case PoolOpening::Ready:
            break;
    }
    lapor(5, 0, 0, "Mengambil data alamat murid dari Dapodik...");

    std::string error;
    const auto daftar = readAll<DapoSiswa>(*dapodik, error, kSqlAlamatDapodik, dapoSiswaDariBaris);
    if (!daftar) return {"error", "Gagal membaca query Dapodik: " + error};
    if (daftar->empty()) return {"warning", "Tidak ada data alamat yang dapat ditarik dari Dapodik."};

    const std::size_t n = daftar->size();
    const std::string total = std::to_string(n);
    Log("INFO", "Memulai sinkronisasi " + total + " alamat dari Dapodik ke Wirantu");

    const auto berhasil = tulisAlamat(*rapor, *daftar, error, [&](std::size_t i, std::int64_t sejauhIni) {
        const std::size_t nomor = i + 1;
        if (!laporSetelahBaris(nomor, n)) return;
        const std::int64_t persen = persenSelesai(nomor, n);
        lapor(persen, sejauhIni, static_cast<std::int64_t>(n),
              "Memproses " + std::to_string(nomor) + " dari " + total + " murid (" + std::to_string(persen) + "%)...");
        // Gives the page time to draw this step before the next one.
        waitPrecisely(kJedaProgres);
    });
    if (!berhasil) return {"error", "Gagal menyiapkan statement update Wirantu: " + error};

    const std::string jumlah = std::to_string(*berhasil);
    lapor(100, *berhasil, static_cast<std::int64_t>(n), "Selesai! Berhasil menyinkronkan " + jumlah + " alamat murid.");
    Log("INFO", "Sinkronisasi alamat selesai: " + jumlah + "/" + total + " berhasil");
    return {"success", "Proses penarikan alamat selesai! Total " + jumlah + " dari " + total +
                           " alamat murid berhasil disinkronkan ke Wirantu."};
}

}  // namespace sorvanta
