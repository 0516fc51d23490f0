// Bulk completion of the active students' complement rows.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

constexpr const char* kSqlSiapkanPelengkap =
    R"(INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id) SELECT uuid_generate_v4(), active.peserta_didik_id FROM ( SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1 ) active WHERE NOT EXISTS ( SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = active.peserta_didik_id ))";

// The active students of semester $2, shared by the two updates below.
constexpr const char* kSqlSiswaAktif =
    R"(SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $2 AND k.jenis_rombel = 1)";

constexpr const char* kSqlStatusAwal = R"(UPDATE tabel_siswa_pelengkap p SET status_dalam_kel = $1 FROM ()";
constexpr const char* kSqlStatusAkhir =
    R"() active WHERE p.peserta_didik_id = active.peserta_didik_id AND (p.status_dalam_kel IS NULL OR TRIM(p.status_dalam_kel) = ''))";

constexpr const char* kSqlDiterimaAwal = R"(UPDATE tabel_siswa_pelengkap p SET diterima_kelas = $1 FROM ()";
constexpr const char* kSqlDiterimaAkhir =
    R"() active WHERE p.peserta_didik_id = active.peserta_didik_id AND (p.diterima_kelas IS NULL OR TRIM(p.diterima_kelas) = ''))";

constexpr const char* kSqlSalinAlamat =
    R"(UPDATE tabel_siswa_pelengkap p SET alamat_ortu = TRIM(s.alamat_siswa) FROM ( SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1 ) active JOIN tabel_siswa s ON s.peserta_didik_id = active.peserta_didik_id WHERE p.peserta_didik_id = active.peserta_didik_id AND s.alamat_siswa IS NOT NULL AND TRIM(s.alamat_siswa) != '')";

// Without overwriting, only empty parents' addresses are filled.
constexpr const char* kSqlHanyaAlamatKosong = R"(AND (p.alamat_ortu IS NULL OR TRIM(p.alamat_ortu) = ''))";

// Every complement row of an active student of semester $1: all the rows
// the statements below may change, locked and read first for the journal.
constexpr const char* kSqlCakupanPelengkapAktif =
    R"(t.peserta_didik_id IN (SELECT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1))";

// Gives every active student of the semester that has none a complement row
// (fresh key, other columns at their defaults), inside the caller's
// transaction. Throws the database's error.
void ensurePelengkapSiswaAktif(pqxx::work& tx, const std::string& semesterId, RowCapture& capture) {
    capture.inserted("tabel_siswa_pelengkap",
                     tx.exec_params(kSqlSiapkanPelengkap + capture.returning("tabel_siswa_pelengkap"), semesterId));
}

}  // namespace

// On failure: "error" with the step's phrase; nothing created or changed.
ActionResponse App::PerbaikiPelengkap(const std::string& semesterId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string semester = semesterAtauAktif(semesterId);
    static const std::string sqlStatus = joinSql({kSqlStatusAwal, kSqlSiswaAktif, kSqlStatusAkhir});
    static const std::string sqlDiterima = joinSql({kSqlDiterimaAwal, kSqlSiswaAktif, kSqlDiterimaAkhir});

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        RowCapture capture(tx);
        capture.scope("tabel_siswa_pelengkap", kSqlCakupanPelengkapAktif, semester);
        step("Gagal menyiapkan baris pelengkap: ", [&] { ensurePelengkapSiswaAktif(tx, semester, capture); });
        const auto status = step("Gagal memperbarui status anak: ",
                                 [&] { return tx.exec_params(sqlStatus, "Anak Kandung", semester).affected_rows(); });
        const auto diterima = step("Gagal memperbarui diterima di kelas: ",
                                   [&] { return tx.exec_params(sqlDiterima, "VII", semester).affected_rows(); });
        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");

        Log("INFO", "PerbaikiPelengkap semester=" + semester + " -> status=" + std::to_string(status) +
                        ", diterima=" + std::to_string(diterima));
        return {"success", "Pelengkap diperbarui: Status Anak (" + std::to_string(status) +
                               " murid) & Diterima di Kelas (" + std::to_string(diterima) + " murid)."};
    });
}

// On failure: "error" with the step's phrase; nothing created or changed.
ActionResponse App::IsiAlamatOrtu(const std::string& semesterId, bool timpa) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string semester = semesterAtauAktif(semesterId);
    static const std::string sqlTimpa = kSqlSalinAlamat;
    static const std::string sqlIsiKosong = joinSql({kSqlSalinAlamat, kSqlHanyaAlamatKosong});

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        RowCapture capture(tx);
        capture.scope("tabel_siswa_pelengkap", kSqlCakupanPelengkapAktif, semester);
        step("Gagal menyiapkan baris pelengkap: ", [&] { ensurePelengkapSiswaAktif(tx, semester, capture); });
        const auto jumlah = step("Gagal menyalin alamat ke alamat ortu: ", [&] {
            return tx.exec_params(timpa ? sqlTimpa : sqlIsiKosong, semester).affected_rows();
        });
        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");

        Log("INFO", "IsiAlamatOrtu semester=" + semester + " timpa=" + (timpa ? "true" : "false") + " -> " +
                        std::to_string(jumlah) + " murid diperbarui");
        return {"success",
                "Berhasil menyalin alamat murid ke alamat ortu untuk " + std::to_string(jumlah) + " murid aktif."};
    });
}

}  // namespace sorvanta
