// Teachers and local teachers: the teacher list and the local teachers'
// add, activate or set pending, and delete.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/ops/guru_rules.h"
#include "core/ops/teks_rules.h"

namespace sorvanta {

namespace {

// The list statement is three fixed texts; the middle one, which hides
// pending local teachers, is left out when they are wanted.
constexpr const char* kSqlGuruAwal =
    R"(SELECT ptk.ptk_id, ptk.nama, COALESCE(ptk.nip, '-') AS nip, COALESCE(ptk.nuptk, '-') AS nuptk, COALESCE(ptk.jenis_kelamin, '') AS jenis_kelamin, ptk.jenis_ptk_id, ptk.status_keaktifan_id, ptk.soft_delete, COALESCE(pel.gelar_depan, '') AS gelar_depan, COALESCE(pel.gelar_belakang, '') AS gelar_belakang FROM tabel_ptk ptk LEFT JOIN tabel_ptk_pelengkap pel ON ptk.ptk_id = pel.ptk_id LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id WHERE ( (ptk.status_keaktifan_id = 1 AND ptk.jenis_ptk_id IN (91, 92) AND ptk.soft_delete = 0 AND (reg.tahun_ajaran_id = $1 OR reg.tahun_ajaran_id IS NULL)) OR (ptk.status_keaktifan_id = 3)";
constexpr const char* kSqlGuruTanpaPending = R"( AND ptk.soft_delete = 0)";
constexpr const char* kSqlGuruAkhir =
    R"() ) GROUP BY ptk.ptk_id, ptk.nama, ptk.nip, ptk.nuptk, ptk.jenis_kelamin, ptk.jenis_ptk_id, ptk.status_keaktifan_id, ptk.soft_delete, pel.gelar_depan, pel.gelar_belakang ORDER BY ptk.nama ASC)";

constexpr const char* kSqlHitungGuruSama = R"(SELECT COUNT(*) FROM tabel_ptk WHERE nama = $1 AND tanggal_lahir = $2)";
constexpr const char* kSqlSekolah = R"(SELECT sekolah_id FROM tabel_sekolah LIMIT 1)";
constexpr const char* kSqlTambahPtk =
    R"(INSERT INTO tabel_ptk (ptk_id, nama, nip, jenis_ptk_id, jenis_kelamin, tempat_lahir, tanggal_lahir, status_keaktifan_id, soft_delete) VALUES (uuid_generate_v4(), $1, NULLIF($2, ''), 92, $3, $4, $5, 3, 1) RETURNING ptk_id)";
constexpr const char* kSqlTambahTerdaftar =
    R"(INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, soft_delete) VALUES (uuid_generate_v4(), $1, $2, $3, 0))";
constexpr const char* kSqlTambahPelengkap =
    R"(INSERT INTO tabel_ptk_pelengkap (ptk_pelengkap_id, ptk_id) VALUES (uuid_generate_v4(), $1))";

// Serialises adds of one name (see SimpanGuruLokal). The two-key form keeps
// these locks apart from the one-key locks of other areas.
constexpr const char* kSqlKunciNamaGuru = R"(SELECT pg_advisory_xact_lock(hashtext('tabel_ptk lokal'), hashtext($1)))";

constexpr const char* kSqlUbahStatus =
    R"(UPDATE tabel_ptk SET soft_delete = $1 WHERE ptk_id = $2 AND status_keaktifan_id = 3)";

constexpr const char* kSqlHitungPending =
    R"(SELECT COUNT(*) FROM tabel_ptk WHERE status_keaktifan_id = 3 AND soft_delete = 1)";
constexpr const char* kSqlAktifkanSemua = R"(UPDATE tabel_ptk SET soft_delete = 0 WHERE status_keaktifan_id = 3)";
constexpr const char* kSqlPendingSemua = R"(UPDATE tabel_ptk SET soft_delete = 1 WHERE status_keaktifan_id = 3)";

constexpr const char* kSqlHitungPendingSatu =
    R"(SELECT COUNT(*) FROM tabel_ptk WHERE ptk_id = $1 AND status_keaktifan_id = 3 AND soft_delete = 1)";
constexpr const char* kSqlHapusTerdaftar = R"(DELETE FROM tabel_ptk_terdaftar WHERE ptk_id = $1)";
constexpr const char* kSqlHapusPelengkap = R"(DELETE FROM tabel_ptk_pelengkap WHERE ptk_id = $1)";
constexpr const char* kSqlHapusPtk =
    R"(DELETE FROM tabel_ptk WHERE ptk_id = $1 AND status_keaktifan_id = 3 AND soft_delete = 1)";

// The rows the local-teacher writes may change ($1: the teacher id), locked
// and read first for the journal.
constexpr const char* kSqlCakupanGuru = R"(t.ptk_id = $1)";
constexpr const char* kSqlCakupanGuruLokal = R"(t.ptk_id = $1 AND t.status_keaktifan_id = 3)";
constexpr const char* kSqlCakupanSemuaLokal = R"(t.status_keaktifan_id = 3)";

constexpr const char* kPesanBukanPending = "Data tidak ditemukan atau guru belum berstatus Pending.";

GuruItem guruDariBaris(const pqxx::row& b) {
    GuruItem g;
    g.ptk_id = b[0].as<std::string>();
    g.nama = b[1].as<std::string>();
    g.nip = b[2].as<std::string>();
    g.nuptk = b[3].as<std::string>();
    g.jenis_kelamin = b[4].as<std::string>();
    g.jenis_ptk_id = b[5].as<std::int64_t>();
    g.status_keaktifan_id = b[6].as<std::int64_t>();
    g.soft_delete = b[7].as<std::int64_t>();
    g.gelar_depan = b[8].as<std::string>();
    g.gelar_belakang = b[9].as<std::string>();
    g.nama_lengkap = namaDenganGelar(g.nama, g.gelar_depan, g.gelar_belakang);
    g.is_lokal = g.status_keaktifan_id == 3;
    g.status_teks = !g.is_lokal ? "Dapodik" : g.soft_delete != 0 ? "Pending (Lokal)" : "Aktif (Lokal)";
    return g;
}

// How many teachers carry this name and birth date, counted inside `tx`; a
// count that cannot be read (a birth date the database cannot read, say)
// counts as 0. It runs under a savepoint, so that its failure leaves the
// transaction usable and the insert reports the fault.
long long hitungGuruSama(pqxx::work& tx, const std::string& nama, const std::string& tanggalLahir) {
    try {
        return underSavepoint(
            tx, [&] { return tx.exec_params1(kSqlHitungGuruSama, nama, tanggalLahir)[0].as<long long>(); });
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// On failure: [] and "Error GetGuruList: <text>" on standard output.
std::vector<GuruItem> App::GetGuruList(const std::string& semesterId, bool denganPending) {
    if (!db()) return {};
    // The statement text is built from fixed fragments only (the flag picks one).
    static const std::string sqlSemua = std::string(kSqlGuruAwal) + kSqlGuruAkhir;
    static const std::string sqlAktif = std::string(kSqlGuruAwal) + kSqlGuruTanpaPending + kSqlGuruAkhir;
    return readList<GuruItem>(db(), ListFailure::toStdout("Error GetGuruList:"), denganPending ? sqlSemua : sqlAktif,
                              guruDariBaris, tahunAjaran(semesterAtauAktif(semesterId)));
}

// On failure: "error" with "Nama dan Tanggal Lahir wajib diisi!" (also for a
// name of invisible characters only), "Semester tidak ditemukan.", the
// duplicate message, or the failed step's phrase ("Gagal memeriksa data: "
// for the semester's look-up) + the database's text;
// nothing is written.
ActionResponse App::SimpanGuruLokal(const std::string& nama, const std::string& nip, const std::string& jenisKelamin,
                                    const std::string& tempatLahir, const std::string& tanggalLahir,
                                    const std::string& semesterId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    // A name of invisible characters alone looks empty and is refused as such.
    const std::string namaBersih(trimUnicodeSpace(nama, Trim::WhiteSpaceAndInvisible));
    if (namaBersih.empty() || tanggalLahir.empty()) return {"error", "Nama dan Tanggal Lahir wajib diisi!"};
    const std::string encoding = db()->serverEncoding();
    for (const auto& [label, teks] :
         {std::pair<const char*, std::string_view>{"Nama", namaBersih}, {"NIP", nip}, {"Tempat Lahir", tempatLahir}}) {
        if (std::string tolak = karakterTakTersimpan(label, teks, encoding); !tolak.empty()) return {"error", tolak};
    }
    const std::string semester = semesterAtauAktif(semesterId);
    const std::string tahun = tahunAjaran(semester);

    // Unreadable: stays empty, and the registration insert refuses it.
    std::string error;
    const std::string sekolahId =
        readFirst<std::string>(*db(), error, kSqlSekolah, firstColumn<std::string>).value_or("");

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        RowCapture capture(tx);
        // Two adds of one teacher at the same moment must not both count no
        // such teacher and both insert one. The duplicate check and the
        // inserts therefore run in one transaction behind a lock on the
        // name, held until commit: a second add waits there and then counts
        // the teacher the first one committed. The lock is keyed on the name
        // alone, so every spelling of one birth date shares it and a date the
        // database cannot read still takes it.
        step("Gagal memulai transaksi: ", [&] { tx.exec_params(kSqlKunciNamaGuru, namaBersih); });
        // A teacher registered for a school year of no semester.
        if (!step(kGagalPeriksa, [&] { return tx.exec_params1(kSqlAdaSemester, semester)[0].as<bool>(); }))
            return {"error", kSemesterTidakAda};
        if (hitungGuruSama(tx, namaBersih, tanggalLahir) > 0)
            return {"error", "Guru " + namaBersih + " dengan tanggal lahir tersebut sudah ada di database."};

        const std::string ptkId = step("Gagal insert PTK: ", [&] {
            return tx.exec_params1(kSqlTambahPtk, namaBersih, nip, jenisKelamin, tempatLahir, tanggalLahir)[0]
                .as<std::string>();
        });
        capture.inserted("tabel_ptk", "ptk_id", ptkId);
        step("Gagal insert PTK Terdaftar: ", [&] {
            capture.inserted("tabel_ptk_terdaftar",
                             tx.exec_params(kSqlTambahTerdaftar + capture.returning("tabel_ptk_terdaftar"), ptkId,
                                            sekolahId, tahun));
        });
        step("Gagal insert PTK Pelengkap: ", [&] {
            capture.inserted("tabel_ptk_pelengkap",
                             tx.exec_params(kSqlTambahPelengkap + capture.returning("tabel_ptk_pelengkap"), ptkId));
        });
        commitRecorded(tx, capture, "Gagal commit: ");
        return {"success", "Guru " + namaBersih + " berhasil ditambahkan secara lokal (status Pending)."};
    });
}

// On failure: "error" with "Status guru harus 0 (Aktif) atau 1 (Pending)."
// or "Gagal mengubah status: " + the database's text. An id that matches no
// local teacher changes nothing and still succeeds.
ActionResponse App::ToggleStatusGuru(const std::string& ptkId, std::int64_t nilai) {
    // Any other value would leave the teacher neither active nor pending.
    if (nilai != 0 && nilai != 1) return {"error", "Status guru harus 0 (Aktif) atau 1 (Pending)."};
    return runRecordedWrite(
        db(), "Gagal mengubah status: ", "Status guru lokal berhasil diperbarui.",
        [&](RowCapture& capture) { capture.scope("tabel_ptk", kSqlCakupanGuruLokal, ptkId); }, kSqlUbahStatus, nilai,
        ptkId);
}

// On failure: "error" with the database's text alone.
ActionResponse App::KelolaSemuaLokal() {
    if (!db()) return {"error", kDbTidakTerhubung};
    // Acts on what it counted: the count and the update are two statements.
    std::string error;
    const long long pending =
        readSingle<long long>(*db(), error, kSqlHitungPending, firstColumn<long long>).value_or(0);
    auto semuaLokal = [](RowCapture& capture) { capture.scope("tabel_ptk", kSqlCakupanSemuaLokal); };
    if (pending > 0)
        return runRecordedWrite(db(), "", "Seluruh guru lokal berhasil diaktifkan.", semuaLokal, kSqlAktifkanSemua);
    return runRecordedWrite(db(), "", "Seluruh guru lokal dikembalikan ke status Pending.", semuaLokal,
                            kSqlPendingSemua);
}

// On failure: "error" with "Data tidak ditemukan atau guru belum berstatus
// Pending." (not a pending local teacher, also when that changed meanwhile),
// the database's text alone when no transaction could begin, or "Gagal
// menghapus: " + the database's text; nothing is deleted.
ActionResponse App::HapusGuruLokal(const std::string& ptkId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    std::string error;
    if (readSingle<long long>(*db(), error, kSqlHitungPendingSatu, firstColumn<long long>, ptkId).value_or(0) == 0)
        return {"error", kPesanBukanPending};

    return inTransaction(
        db(),
        [&](pqxx::work& tx) -> ActionResponse {
            // The check above ran before this transaction, so the teacher may
            // have been activated since, or be activated while the deletes
            // run. Its own DELETE still asks for a pending local teacher and
            // waits for any change to its row: unless that removed exactly
            // the teacher, its registrations and complement row stay too.
            RowCapture capture(tx);
            capture.lock({{"tabel_ptk", kSqlCakupanGuru, ptkId},
                          {"tabel_ptk_terdaftar", kSqlCakupanGuru, ptkId},
                          {"tabel_ptk_pelengkap", kSqlCakupanGuru, ptkId}});
            const auto terhapus = step("Gagal menghapus: ", [&] {
                tx.exec_params(kSqlHapusTerdaftar, ptkId);
                tx.exec_params(kSqlHapusPelengkap, ptkId);
                return tx.exec_params(kSqlHapusPtk, ptkId).affected_rows();
            });
            if (terhapus != 1) return {"error", kPesanBukanPending};
            commitRecorded(tx, capture, "Gagal menghapus: ");
            return {"success", "Guru lokal berhasil dihapus permanen."};
        },
        "");
}

}  // namespace sorvanta
