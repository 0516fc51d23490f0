// Bulk completion of the active students' complement rows.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

// The active students of a semester: members of a regular class. The
// statements below differ only in the parameter that names the semester.
std::string siswaAktif(const char* semester) {
    return joinSql(
        {"SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON "
         "a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id =",
         semester, "AND k.jenis_rombel = 1"});
}

const std::string kSqlSiapkanPelengkap =
    joinSql({"INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id) SELECT uuid_generate_v4(), "
             "active.peserta_didik_id FROM (",
             siswaAktif("$1").c_str(),
             ") active WHERE NOT EXISTS ( SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = "
             "active.peserta_didik_id )"});

const std::string kSqlStatusAnak =
    joinSql({"UPDATE tabel_siswa_pelengkap p SET status_dalam_kel = $1 FROM (", siswaAktif("$2").c_str(),
             ") active WHERE p.peserta_didik_id = active.peserta_didik_id AND (p.status_dalam_kel IS NULL OR "
             "TRIM(p.status_dalam_kel) = '')"});

const std::string kSqlDiterimaKelas =
    joinSql({"UPDATE tabel_siswa_pelengkap p SET diterima_kelas = $1 FROM (", siswaAktif("$2").c_str(),
             ") active WHERE p.peserta_didik_id = active.peserta_didik_id AND (p.diterima_kelas IS NULL OR "
             "TRIM(p.diterima_kelas) = '')"});

const std::string kSqlSalinAlamat =
    joinSql({"UPDATE tabel_siswa_pelengkap p SET alamat_ortu = TRIM(s.alamat_siswa) FROM (", siswaAktif("$1").c_str(),
             ") active JOIN tabel_siswa s ON s.peserta_didik_id = active.peserta_didik_id WHERE p.peserta_didik_id = "
             "active.peserta_didik_id AND s.alamat_siswa IS NOT NULL AND TRIM(s.alamat_siswa) != ''"});

// Without overwriting, only empty parents' addresses are filled.
constexpr const char* kSqlHanyaAlamatKosong = R"(AND (p.alamat_ortu IS NULL OR TRIM(p.alamat_ortu) = ''))";

// Every complement row of an active student of semester $1: all the rows
// the statements below may change, locked and read first for the journal.
const std::string kSqlCakupanPelengkapAktif = joinSql({"t.peserta_didik_id IN (", siswaAktif("$1").c_str(), ")"});

// Gives every active student of the semester that has none a complement row
// (fresh key, other columns at their defaults), inside the caller's
// transaction. Throws the database's error.
void pastikanPelengkapSiswaAktif(pqxx::work& tx, const std::string& semesterId, RowCapture& capture) {
    capture.inserted("tabel_siswa_pelengkap",
                     tx.exec_params(kSqlSiapkanPelengkap + capture.returning("tabel_siswa_pelengkap"), semesterId));
}

}  // namespace

// On failure: "error" with the step's phrase; nothing created or changed.
ActionResponse App::PerbaikiPelengkap(const std::string& semesterId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    const std::string semester = semesterAtauAktif(semesterId);

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        RowCapture capture(tx);
        capture.scope("tabel_siswa_pelengkap", kSqlCakupanPelengkapAktif.c_str(), semester);
        step("Gagal menyiapkan baris pelengkap: ", [&] { pastikanPelengkapSiswaAktif(tx, semester, capture); });
        const auto status = step("Gagal memperbarui status anak: ", [&] {
            return tx.exec_params(kSqlStatusAnak, "Anak Kandung", semester).affected_rows();
        });
        const auto diterima = step("Gagal memperbarui diterima di kelas: ",
                                   [&] { return tx.exec_params(kSqlDiterimaKelas, "VII", semester).affected_rows(); });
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
    static const std::string sqlIsiKosong = joinSql({kSqlSalinAlamat.c_str(), kSqlHanyaAlamatKosong});

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        RowCapture capture(tx);
        capture.scope("tabel_siswa_pelengkap", kSqlCakupanPelengkapAktif.c_str(), semester);
        step("Gagal menyiapkan baris pelengkap: ", [&] { pastikanPelengkapSiswaAktif(tx, semester, capture); });
        const auto jumlah = step("Gagal menyalin alamat ke alamat ortu: ", [&] {
            return tx.exec_params(timpa ? kSqlSalinAlamat : sqlIsiKosong, semester).affected_rows();
        });
        commitRecorded(tx, capture, "Gagal menyimpan perubahan: ");

        Log("INFO", "IsiAlamatOrtu semester=" + semester + " timpa=" + (timpa ? "true" : "false") + " -> " +
                        std::to_string(jumlah) + " murid diperbarui");
        return {"success",
                "Berhasil menyalin alamat murid ke alamat ortu untuk " + std::to_string(jumlah) + " murid aktif."};
    });
}

}  // namespace sorvanta
