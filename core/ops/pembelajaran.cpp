// Subject teaching assignments of a semester and their teachers.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/ops/guru_rules.h"

namespace sorvanta {

namespace {

// The teacher is found through the registration (g1) first; older data keeps
// the teacher's own id in ptk_terdaftar_id, which g2 catches. Within a class
// the subjects follow the fixed rank of the report card; LIKE is
// case-sensitive on purpose ("ipa" in small letters is no IPA).
constexpr const char* kSqlDaftarPembelajaran =
    R"(SELECT p.pembelajaran_id, p.rombongan_belajar_id, p.nama_mata_pelajaran, COALESCE(p.ptk_terdaftar_id::text, '') AS ptk_terdaftar_id, r.nm_kelas, r.tingkat_pendidikan_id AS tingkat, COALESCE(g1.ptk_id::text, g2.ptk_id::text, '') AS ptk_id, COALESCE(g1.nama, g2.nama, 'Belum Diatur') AS nama_guru, COALESCE(pel1.gelar_depan, pel2.gelar_depan, '') AS gelar_depan, COALESCE(pel1.gelar_belakang, pel2.gelar_belakang, '') AS gelar_belakang FROM tabel_pembelajaran p LEFT JOIN tabel_kelas r ON p.rombongan_belajar_id = r.rombongan_belajar_id LEFT JOIN tabel_ptk_terdaftar pt ON p.ptk_terdaftar_id = pt.ptk_terdaftar_id LEFT JOIN tabel_ptk g1 ON pt.ptk_id = g1.ptk_id LEFT JOIN tabel_ptk_pelengkap pel1 ON g1.ptk_id = pel1.ptk_id LEFT JOIN tabel_ptk g2 ON p.ptk_terdaftar_id = g2.ptk_id LEFT JOIN tabel_ptk_pelengkap pel2 ON g2.ptk_id = pel2.ptk_id WHERE p.semester_id = $1 GROUP BY p.pembelajaran_id, p.rombongan_belajar_id, p.nama_mata_pelajaran, p.ptk_terdaftar_id, r.nm_kelas, r.tingkat_pendidikan_id, g1.ptk_id, g2.ptk_id, g1.nama, g2.nama, pel1.gelar_depan, pel2.gelar_depan, pel1.gelar_belakang, pel2.gelar_belakang ORDER BY r.nm_kelas ASC, CASE WHEN p.nama_mata_pelajaran LIKE '%Agama%' THEN 1 WHEN p.nama_mata_pelajaran LIKE '%Pancasila%' OR p.nama_mata_pelajaran LIKE '%PPKn%' THEN 2 WHEN p.nama_mata_pelajaran LIKE '%Indonesia%' THEN 3 WHEN p.nama_mata_pelajaran LIKE '%Matematika%' THEN 4 WHEN p.nama_mata_pelajaran LIKE '%IPA%' THEN 5 WHEN p.nama_mata_pelajaran LIKE '%IPS%' THEN 6 WHEN p.nama_mata_pelajaran LIKE '%Inggris%' THEN 7 WHEN p.nama_mata_pelajaran LIKE '%Seni%' THEN 8 WHEN p.nama_mata_pelajaran LIKE '%Jasmani%' OR p.nama_mata_pelajaran LIKE '%PJOK%' THEN 9 WHEN p.nama_mata_pelajaran LIKE '%Informatika%' THEN 10 WHEN p.nama_mata_pelajaran LIKE '%Prakarya%' THEN 11 ELSE 12 END ASC)";

// Two calls choosing one teacher for one school year must not both find no
// registration and both insert one. The lock is keyed on the teacher and the
// year and held until the registration's transaction ends; the second call
// waits here and, at the default READ COMMITTED, its lookup then sees the
// first call's committed row. The cast refuses a teacher id that is no UUID.
constexpr const char* kSqlKunciPendaftaran = R"(SELECT pg_advisory_xact_lock(hashtext($1::uuid::text), hashtext($2)))";

constexpr const char* kSqlCariPendaftaran =
    R"(SELECT ptk_terdaftar_id FROM tabel_ptk_terdaftar WHERE ptk_id = $1 AND tahun_ajaran_id = $2 LIMIT 1)";

constexpr const char* kSqlSekolah = R"(SELECT sekolah_id FROM tabel_sekolah LIMIT 1)";

constexpr const char* kSqlTambahPendaftaran =
    R"(INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, soft_delete) VALUES (uuid_generate_v4(), $1, $2, $3, 0) RETURNING ptk_terdaftar_id)";

constexpr const char* kSqlPasangGuru =
    R"(UPDATE tabel_pembelajaran SET ptk_terdaftar_id = $1, status_di_kurikulum = 1 WHERE pembelajaran_id = $2)";

constexpr const char* kSqlKosongkanGuru =
    R"(UPDATE tabel_pembelajaran SET ptk_terdaftar_id = NULL, status_di_kurikulum = 1 WHERE pembelajaran_id = $1)";

constexpr const char* kSqlCakupanPembelajaran = R"(t.pembelajaran_id = $1)";

constexpr const char* kGagalDaftar = "Gagal mendaftarkan guru: ";
constexpr const char* kGagalUbah = "Gagal update guru pembelajaran: ";
constexpr const char* kBerhasilUbah = "Guru pengampu mata pelajaran berhasil diperbarui.";

PembelajaranItem readPembelajaran(const pqxx::row& b) {
    PembelajaranItem p;
    p.pembelajaran_id = b[0].as<std::string>();
    p.rombongan_belajar_id = b[1].as<std::string>();
    p.nama_mata_pelajaran = b[2].as<std::string>();
    p.ptk_terdaftar_id = b[3].as<std::string>();
    p.nm_kelas = b[4].as<std::string>();
    p.tingkat = b[5].as<std::int64_t>();
    p.ptk_id = b[6].as<std::string>();
    p.nama_guru = b[7].as<std::string>();
    p.gelar_depan = b[8].as<std::string>();
    p.gelar_belakang = b[9].as<std::string>();
    p.nama_guru_lengkap =
        p.nama_guru == "Belum Diatur" ? p.nama_guru : namaDenganGelar(p.nama_guru, p.gelar_depan, p.gelar_belakang);
    return p;
}

}  // namespace

// On failure: [] and "Error GetPembelajaranList: <text>" on standard output.
std::vector<PembelajaranItem> App::GetPembelajaranList(const std::string& semesterId) {
    if (!db()) return {};
    return readList<PembelajaranItem>(db(), ListFailure::toStdout("Error GetPembelajaranList:"), kSqlDaftarPembelajaran,
                                      readPembelajaran, semesterAtauAktif(semesterId));
}

// On failure: "error" with "ID Pembelajaran tidak boleh kosong.", with
// "Semester tidak ditemukan." (before a teacher is registered for it), with
// "Gagal mendaftarkan guru: ..." when the teacher's registration can be
// neither found nor made (the assignment is left as it was), or with
// "Gagal update guru pembelajaran: " + the database's text.
ActionResponse App::UpdateGuruMapel(const std::string& pembelajaranId, const std::string& ptkId,
                                    const std::string& semesterId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    if (pembelajaranId.empty()) return {"error", "ID Pembelajaran tidak boleh kosong."};
    const std::string semester = semesterAtauAktif(semesterId);
    const std::string tahun = tahunAjaran(semester);

    // An empty teacher id clears the assignment's teacher.
    auto pembelajaran = [&](RowCapture& capture) {
        capture.scope("tabel_pembelajaran", kSqlCakupanPembelajaran, pembelajaranId);
    };
    if (ptkId.empty())
        return runRecordedWrite(db(), kGagalUbah, kBerhasilUbah, pembelajaran, kSqlKosongkanGuru, pembelajaranId);

    // The registration is committed on its own: it stays even when the
    // assignment's update below fails, as a registration of the year is
    // valid whatever becomes of this assignment.
    std::string terdaftarId;
    ActionResponse daftar = inTransaction(
        db(),
        [&](pqxx::work& tx) -> ActionResponse {
            RowCapture capture(tx);
            // No registration for a school year of no semester.
            if (!step(kGagalDaftar, [&] { return tx.exec_params1(kSqlAdaSemester, semester)[0].as<bool>(); }))
                return {"error", kSemesterTidakAda};
            step(kGagalDaftar, [&] {
                tx.exec_params(kSqlKunciPendaftaran, ptkId, tahun);
                auto ada = tx.exec_params(kSqlCariPendaftaran, ptkId, tahun);
                if (!ada.empty()) terdaftarId = ada[0][0].as<std::string>();
            });
            if (!terdaftarId.empty()) return {"success", ""};

            const auto sekolah = step(kGagalDaftar, [&] { return tx.exec(kSqlSekolah); });
            if (sekolah.empty() || sekolah[0][0].is_null())
                return {"error", std::string(kGagalDaftar) + "data sekolah tidak ditemukan."};
            step(kGagalDaftar, [&] {
                terdaftarId = tx.exec_params1(kSqlTambahPendaftaran, ptkId, sekolah[0][0].as<std::string>(), tahun)[0]
                                  .as<std::string>();
            });
            capture.inserted("tabel_ptk_terdaftar", "ptk_terdaftar_id", terdaftarId);
            commitRecorded(tx, capture, kGagalDaftar);
            return {"success", ""};
        },
        kGagalDaftar);
    if (daftar.status != "success") return daftar;

    return runRecordedWrite(db(), kGagalUbah, kBerhasilUbah, pembelajaran, kSqlPasangGuru, terdaftarId, pembelajaranId);
}

}  // namespace sorvanta
