// The Dapodik connection check and the address pull. Each call opens its own
// short-lived pool to the Dapodik database and closes it before it returns;
// that database is only read.
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/ops/dapodik_rules.h"
#include "core/ops/teks_rules.h"
#include "core/platform/precise_wait.h"
#include "core/text.h"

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

// The addresses the students have before the pull, with their rows' journal
// keys, read once at its start while the journal records: a row written
// just as its connection broke is told from one that already had its
// address by them, and a row in doubt is recorded with them.
constexpr const char* kSqlAlamatAwal =
    R"(, t."alamat_siswa" FROM "tabel_siswa" t WHERE t."peserta_didik_id"::uuid = ANY($1::uuid[]))";

constexpr const char* kKejadianProgres = "tarik-alamat-progress";
constexpr auto kJedaProgres = std::chrono::milliseconds(15);

constexpr const char* kDapodikTidakTerhubung =
    "Dapodik tidak terhubung (tidak terpasang di komputer yang sama dengan Wirantu).";

// A SQL_ASCII Dapodik database keeps bytes as its programs wrote them: its
// texts are read as the page reads them (utf8FromAnyBytes) before an address
// is made of them.
DapoSiswa dapoSiswaDariBaris(const pqxx::row& b) {
    const auto teks = [&](int i) { return utf8FromAnyBytes(b[i].as<std::string>()); };
    return {b[0].as<std::string>(), teks(1), teks(2), teks(3), teks(4)};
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

// What the writes of a pull came to. Rows that matched no student are in
// none of the counts.
struct HasilTulis {
    std::int64_t berhasil = 0;        // rows that changed a student
    std::int64_t terputus = 0;        // rows known not written: the connection failed before them
    std::int64_t ragu = 0;            // rows whose write may have landed as the connection failed
    std::int64_t ditolak = 0;         // rows the database refused (a trigger, a constraint)
    std::string alasanTolak;          // the database's text for the first refused row
    std::vector<std::string> raguId;  // the first few students of `ragu`
};

// A row whose connection broke is tried this many times in all before it
// is given up (and looked at once more); a row that ends its connection
// every time cannot hold up the rest.
constexpr int kPercobaanPerBaris = 2;
// The waits before each new attempt to reach a server that is away (about
// five seconds in all); after the last one the rest of the rows stay unwritten.
constexpr std::chrono::milliseconds kJedaSambungUlang[] = {
    std::chrono::milliseconds(100), std::chrono::milliseconds(200),  std::chrono::milliseconds(400),
    std::chrono::milliseconds(800), std::chrono::milliseconds(1500), std::chrono::milliseconds(2000)};

constexpr const char* kCatatanRagu =
    "Alamat sebagian murid mungkin tertulis tanpa tercatat: koneksi terputus saat menulisnya.";

// Writes every row's address through one statement prepared on a connection
// of the report-card pool, held for the whole run. Each row stands on its own
// (no transaction spanning rows). While the journal records the call, each
// row is its own small transaction that locks and reads the student's row,
// updates it and reads it again. When the connection breaks, the same row is
// tried again on a fresh connection with the statement prepared again, and
// the run goes on from there; while no connection can be made it waits and
// tries again a few times. `afterRow(i, berhasil)` follows every row written
// or given up.
class PenulisAlamat {
public:
    using AfterRow = std::function<void(std::size_t, std::int64_t)>;
    PenulisAlamat(Pool& pool, const std::vector<DapoSiswa>& daftar, AfterRow afterRow)
        : pool_(pool), daftar_(daftar), afterRow_(std::move(afterRow)), encoding_(pool.serverEncoding()) {}

    // The counts, or empty with the database's text in `error` when the
    // statement cannot be prepared at the start.
    std::optional<HasilTulis> jalankan(std::string& error) {
        while (next_ < daftar_.size()) {
            rowBroken_ = false;
            try {
                pool_.run([&](pqxx::connection& cx) { tulisDi(cx); });
            } catch (const std::exception& e) {
                if (!preparedOnce_) {
                    error = errorText(e);
                    return std::nullopt;
                }
                if (rowBroken_) {
                    // The same row again on a fresh connection, unless it
                    // broke its connection every time.
                    if (++percobaanBaris_ >= kPercobaanPerBaris) lepaskanBaris(true);
                    continue;
                }
                // No connection could be made: wait for the server a little.
                if (jedaKe_ < std::size(kJedaSambungUlang)) {
                    waitPrecisely(kJedaSambungUlang[jedaKe_++]);
                    continue;
                }
                // It stayed away: the rest of the rows are not written.
                if (ragu_ == next_) lepaskanBaris(false);
                hasil_.terputus += static_cast<std::int64_t>(daftar_.size() - next_);
                next_ = daftar_.size();
            }
        }
        pulled_.flush();
        return hasil_;
    }

private:
    // A student's row at the start of the pull.
    struct Awal {
        std::string kunci;                  // the row's journal key
        std::optional<std::string> alamat;  // as the database holds it
    };

    // The rows from `next_` on, on one connection, until they are done or
    // it breaks.
    void tulisDi(pqxx::connection& cx) {
        UnprepareOnExit unprepare{cx, kNamaUbahAlamat};
        cx.prepare(kNamaUbahAlamat, kSqlUbahAlamat);
        cx.prepare_now(kNamaUbahAlamat);
        preparedOnce_ = true;
        jedaKe_ = 0;
        if (pulled_.recording() && !siap_) bacaAwal(cx);
        UnprepareOnExit unprepareCatat{cx, kNamaCatatAlamat};
        if (!sqlCatat_.empty()) cx.prepare(kNamaCatatAlamat, sqlCatat_);
        while (next_ < daftar_.size()) {
            const std::size_t i = next_;
            try {
                // A row whose write may have landed as its connection broke
                // is looked at first, so that its change is recorded.
                if (ragu_ == i && sudahTertulis(cx, i)) {
                    selesaiBaris(i);
                    continue;
                }
                // An address the database's encoding cannot hold is refused
                // before it is sent.
                if (std::string tolak = karakterTakTersimpan("Alamat Siswa", susunAlamat(daftar_[i]), encoding_);
                    !tolak.empty()) {
                    if (hasil_.ditolak++ == 0) hasil_.alasanTolak = std::move(tolak);
                    selesaiBaris(i);
                    continue;
                }
                ragu_ = i;
                tulisBaris(cx, i);
            } catch (const std::exception& e) {
                if (connectionBroken(cx, std::current_exception())) {
                    rowBroken_ = true;
                    throw;
                }
                if (hasil_.ditolak++ == 0) hasil_.alasanTolak = errorText(e);
            }
            selesaiBaris(i);
        }
    }

    // The keys, the recorded statement and the addresses before, once per
    // pull; without the keys no row is recorded, and the entry says so.
    void bacaAwal(pqxx::connection& cx) {
        try {
            pqxx::nontransaction tx(cx);
            keys_ = TableKeys::read(tx);
            if (const TableKeys::Key* key = keys_.find("tabel_siswa"))
                sqlCatat_ = recordedUpdateSql(tx, *key, "tabel_siswa", kSqlSetAlamat, kSqlBarisAlamat);
            std::vector<std::string> ids;
            for (const auto& s : daftar_) {
                if (looksLikeUuid(s.id)) ids.push_back(s.id);
            }
            const TableKeys::Key* key = keys_.find("tabel_siswa");
            const std::string kunci = key && !key->wholeRow() ? key->kunciSql(tx, "t") : "NULL::text";
            const std::string sql = R"(SELECT t."peserta_didik_id"::text, )" + kunci + kSqlAlamatAwal;
            for (const auto& row : tx.exec_params(sql, textArray(ids)))
                alamatAwal_[row[0].as<std::string>()] = {
                    row[1].is_null() ? "" : row[1].as<std::string>(),
                    row[2].is_null() ? std::nullopt : std::optional(row[2].as<std::string>())};
            awalTerbaca_ = true;
        } catch (const std::exception&) {
            if (connectionBroken(cx, std::current_exception())) throw;  // a fresh connection reads them
        }
        siap_ = true;
    }

    void tulisBaris(pqxx::connection& cx, std::size_t i) {
        const std::string alamat = susunAlamat(daftar_[i]);
        if (pulled_.recording() && !sqlCatat_.empty()) {
            // The row's own statement commits it, with both images.
            pqxx::nontransaction tx(cx);
            auto r = tx.exec_prepared(kNamaCatatAlamat, alamat, daftar_[i].id);
            if (!r.empty()) ++hasil_.berhasil;
            for (const auto& row : r) {
                if (auto change = rowChange("tabel_siswa", *keys_.find("tabel_siswa"), row[0].as<std::string>(),
                                            row[1].as<std::string>(), row[2].as<std::string>()))
                    pulled_.add({std::move(*change)}, "");
            }
        } else if (pulled_.recording()) {
            pqxx::work tx(cx);
            RowCapture capture(tx, keys_);
            capture.scope("tabel_siswa", kSqlCakupanSiswa, daftar_[i].id);
            auto r = tx.exec_prepared(kNamaUbahAlamat, alamat, daftar_[i].id);
            auto rows = capture.finish();
            tx.commit();
            pulled_.add(std::move(rows), capture.catatan());
            if (r.affected_rows() > 0) ++hasil_.berhasil;
        } else {
            pqxx::nontransaction tx(cx);
            auto r = tx.exec_prepared(kNamaUbahAlamat, alamat, daftar_[i].id);
            if (r.affected_rows() > 0) ++hasil_.berhasil;
        }
    }

    // Whether row `i`, whose write was sent as its connection broke, holds
    // the address the pull composed, read under the row's lock: then it is
    // counted, and while the journal records, its change is recorded from
    // the address it had at the start (the entry notes a change it cannot
    // tell).
    bool sudahTertulis(pqxx::connection& cx, std::size_t i) {
        const std::string& id = daftar_[i].id;
        const std::string alamat = susunAlamat(daftar_[i]);
        const TableKeys::Key* key = pulled_.recording() ? keys_.find("tabel_siswa") : nullptr;
        pqxx::work tx(cx);
        const std::string kunci = key && !key->wholeRow() ? key->kunciSql(tx, "t") : "NULL::text";
        const pqxx::result r = tx.exec_params(
            "SELECT " + kunci + R"(, row_to_json(t)::text, t."alamat_siswa" FROM "tabel_siswa" t WHERE )" +
                kSqlCakupanSiswa + " FOR NO KEY UPDATE OF t",
            id);
        const auto awal = alamatAwal_.find(id);
        std::vector<RiwayatBaris> rows;
        std::string catatan;
        bool tertulis = false;
        for (const auto& row : r) {
            if (row[2].is_null() || row[2].as<std::string>() != alamat) continue;
            tertulis = true;
            if (!pulled_.recording()) continue;
            if (!key || !awalTerbaca_ || awal == alamatAwal_.end()) {
                catatan = kCatatanRagu;
                continue;
            }
            if (awal->second.alamat == alamat) continue;  // it had this address before the pull
            if (key->wholeRow()) {
                const nlohmann::json sesudah = nlohmann::json::parse(utf8FromAnyBytes(row[1].as<std::string>()));
                nlohmann::json sebelum = sesudah;
                sebelum["alamat_siswa"] = recordedText(awal->second.alamat).nilai;
                for (auto& change : wholeRowChanges("tabel_siswa", {sebelum}, {sesudah})) rows.push_back(change);
            } else {
                rows.push_back(barisAlamat(awal->second, alamat, false));
            }
        }
        if (!tertulis) return false;
        tx.commit();
        ++hasil_.berhasil;
        pulled_.add(std::move(rows), catatan);
        return true;
    }

    void selesaiBaris(std::size_t i) {
        next_ = i + 1;
        percobaanBaris_ = 0;
        if (ragu_ == i) ragu_.reset();
        afterRow_(i, hasil_.berhasil);
        if (laporSetelahBaris(i + 1, daftar_.size())) pulled_.flush();
    }

    // Gives up row `next_`, whose write was sent as its connection broke.
    // With `periksa`, a fresh connection tells whether it landed (counted as
    // written) or not (failed); when none can be made, or without, it may
    // have landed: counted apart, and the entry says rows may be missing.
    void lepaskanBaris(bool periksa) {
        const std::size_t i = next_;
        try {
            if (periksa) {
                if (!pool_.run([&](pqxx::connection& cx) { return sudahTertulis(cx, i); })) ++hasil_.terputus;
                selesaiBaris(i);
                return;
            }
        } catch (const std::exception&) {
        }
        ++hasil_.ragu;
        if (hasil_.raguId.size() < 3) hasil_.raguId.push_back(daftar_[i].id);
        if (pulled_.recording()) catatRagu(i);
        selesaiBaris(i);
    }

    // Records row `i`, which may or may not hold its new address: with the
    // address it had at the start, so that an undo tells which; without its
    // key or that address, the entry notes a change it cannot tell.
    void catatRagu(std::size_t i) {
        const TableKeys::Key* key = keys_.find("tabel_siswa");
        const auto awal = alamatAwal_.find(daftar_[i].id);
        if (!key || key->wholeRow() || !awalTerbaca_ || awal == alamatAwal_.end()) {
            pulled_.add({}, kCatatanRagu);
            return;
        }
        const std::string alamat = susunAlamat(daftar_[i]);
        if (awal->second.alamat != alamat) pulled_.add({barisAlamat(awal->second, alamat, true)}, "");
    }

    // The change of a keyed student row from its address at the start.
    RiwayatBaris barisAlamat(const Awal& awal, const std::string& alamat, bool ragu) const {
        const RecordedText dulu = recordedText(awal.alamat);
        RiwayatBaris row{"tabel_siswa",
                         awal.kunci,
                         "update",
                         {{"alamat_siswa", dulu.nilai}},
                         {{"alamat_siswa", alamat}},
                         "",
                         keys_.find("tabel_siswa")->identitas()};
        if (dulu.mentah) row.mentah = {{"alamat_siswa", *dulu.mentah}};
        row.ragu = ragu;
        return row;
    }

    Pool& pool_;
    const std::vector<DapoSiswa>& daftar_;
    AfterRow afterRow_;
    std::string encoding_;  // the report-card database's
    HasilTulis hasil_;
    PulledRows pulled_;
    std::size_t next_ = 0;
    std::optional<std::size_t> ragu_;  // the row whose write was last sent
    int percobaanBaris_ = 0;
    std::size_t jedaKe_ = 0;
    bool preparedOnce_ = false;
    bool rowBroken_ = false;
    bool siap_ = false;
    TableKeys keys_;
    std::string sqlCatat_;  // recordedUpdateSql for the student table, "" without its key
    bool awalTerbaca_ = false;
    std::unordered_map<std::string, Awal> alamatAwal_;
};

// What the closing message adds for rows whose write failed or may have
// failed: how many, why, and which students to check.
std::string uraianGagal(const HasilTulis& h) {
    std::string out;
    if (h.terputus > 0)
        out += " " + std::to_string(h.terputus) + " alamat gagal ditulis: koneksi ke database terputus.";
    if (h.ragu > 0) {
        std::string ids;
        for (const auto& id : h.raguId) ids += (ids.empty() ? "" : ", ") + id;
        out += " " + std::to_string(h.ragu) +
               " alamat tidak pasti tertulis: koneksi terputus saat menulisnya; periksa alamat murid " + ids +
               (h.ragu > static_cast<std::int64_t>(h.raguId.size()) ? ", dan lainnya." : ".");
    }
    if (h.ditolak > 0)
        out += " " + std::to_string(h.ditolak) + " alamat gagal ditulis: ditolak database (" + h.alasanTolak + ").";
    return out;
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
// has no address. Addresses written before a failure stay written.
// "warning" with the closing message followed by how many writes failed and
// why ("koneksi ke database terputus", or "ditolak database (<text>)") when
// rows could not be written after re-tries; then a "WARN" line follows the
// two "INFO" lines. Rows that match no student are only left uncounted.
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

    PenulisAlamat penulis(*rapor, *daftar, [&](std::size_t i, std::int64_t sejauhIni) {
        const std::size_t nomor = i + 1;
        if (!laporSetelahBaris(nomor, n)) return;
        const std::int64_t persen = persenSelesai(nomor, n);
        lapor(persen, sejauhIni, static_cast<std::int64_t>(n),
              "Memproses " + std::to_string(nomor) + " dari " + total + " murid (" + std::to_string(persen) + "%)...");
        // Gives the page time to draw this step before the next one.
        waitPrecisely(kJedaProgres);
    });
    const auto hasil = penulis.jalankan(error);
    if (!hasil) return {"error", "Gagal menyiapkan statement update Wirantu: " + error};

    const std::string jumlah = std::to_string(hasil->berhasil);
    lapor(100, hasil->berhasil, static_cast<std::int64_t>(n),
          "Selesai! Berhasil menyinkronkan " + jumlah + " alamat murid.");
    Log("INFO", "Sinkronisasi alamat selesai: " + jumlah + "/" + total + " berhasil");
    const std::string penutup = "Proses penarikan alamat selesai! Total " + jumlah + " dari " + total +
                                " alamat murid berhasil disinkronkan ke Wirantu.";
    const std::string gagal = uraianGagal(*hasil);
    if (gagal.empty()) return {"success", penutup};
    // Writes that failed are no success; rows of no student are no failure.
    Log("WARN", "Sinkronisasi alamat:" + gagal);
    return {"warning", penutup + gagal};
}

}  // namespace sorvanta
