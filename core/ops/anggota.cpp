// Class membership: the members of a regular class, the search across all
// regular classes of a semester, and moving memberships (with the report
// data that carries the class id) to another class.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

constexpr const char* kSqlAnggotaKelas =
    R"(SELECT a.anggota_rombel_id, a.peserta_didik_id, a.rombongan_belajar_id, a.semester_id, COALESCE(s.nm_siswa, '-'), COALESCE(s.nis, '-'), COALESCE(s.nisn, '-'), COALESCE(s.jenis_kelamin, '-'), COALESCE(k.nm_kelas, '-'), COALESCE(k.tingkat_pendidikan_id::text, '-') FROM tabel_anggotakelas a JOIN tabel_siswa s ON a.peserta_didik_id = s.peserta_didik_id JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $1 AND a.rombongan_belajar_id = $2 AND k.jenis_rombel = 1 ORDER BY s.nm_siswa ASC)";

constexpr const char* kSqlCariAnggota =
    R"(SELECT a.anggota_rombel_id, a.peserta_didik_id, a.rombongan_belajar_id, a.semester_id, COALESCE(s.nm_siswa, '-'), COALESCE(s.nis, '-'), COALESCE(s.nisn, '-'), COALESCE(s.jenis_kelamin, '-'), COALESCE(k.nm_kelas, '-'), COALESCE(k.tingkat_pendidikan_id::text, '-') FROM tabel_anggotakelas a JOIN tabel_siswa s ON a.peserta_didik_id = s.peserta_didik_id JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1 AND (s.nm_siswa ILIKE $2 OR s.nis ILIKE $2 OR s.nisn ILIKE $2) ORDER BY k.tingkat_pendidikan_id ASC, k.nm_kelas ASC, s.nm_siswa ASC LIMIT 100)";

// The target: a regular class of the semester ($1 class id, $2 semester).
constexpr const char* kSqlKelasTujuan =
    R"(SELECT COALESCE(nm_kelas, '') FROM tabel_kelas WHERE rombongan_belajar_id::text = lower($1) AND semester_id = $2 AND jenis_rombel = 1 LIMIT 1)";

constexpr const char* kSqlSiswaAnggota =
    R"(SELECT peserta_didik_id FROM tabel_anggotakelas WHERE anggota_rombel_id = $1 AND semester_id = $2 LIMIT 1)";

constexpr const char* kSqlPindahAnggota =
    R"(UPDATE tabel_anggotakelas SET rombongan_belajar_id = $1 WHERE anggota_rombel_id = $2 AND semester_id = $3)";

// The report tables keyed by student and semester ($2 student, $3 semester)...
constexpr const char* kSqlRaporPerSiswa[] = {
    R"(UPDATE tabel_cat_wali SET rombongan_belajar_id = $1 WHERE peserta_didik_id = $2 AND semester_id = $3)",
    R"(UPDATE tabel_nilai_formatif SET rombongan_belajar_id = $1 WHERE peserta_didik_id = $2 AND semester_id = $3)",
    R"(UPDATE tabel_sumatif_pas SET rombongan_belajar_id = $1 WHERE peserta_didik_id = $2 AND semester_id = $3)",
};
// ...and those keyed by the membership ($2 membership id).
constexpr const char* kSqlRaporPerAnggota[] = {
    R"(UPDATE tabel_deskripsi SET rombongan_belajar_id = $1 WHERE anggota_rombel_id = $2)",
    R"(UPDATE tabel_deskripsi_tengah SET rombongan_belajar_id = $1 WHERE anggota_rombel_id = $2)",
    R"(UPDATE tabel_ptspas SET rombongan_belajar_id = $1 WHERE anggota_rombel_id = $2)",
};

// The rows one move may change, locked and read first for the journal: the
// membership ($1 id, $2 semester), then the report rows of the student ($1
// student, $2 semester) and of the membership ($1 id).
constexpr const char* kSqlCakupanAnggota = R"(t.anggota_rombel_id = $1 AND t.semester_id = $2)";
constexpr const char* kSqlCakupanRaporPerSiswa = R"(t.peserta_didik_id = $1 AND t.semester_id = $2)";
constexpr const char* kSqlCakupanRaporPerAnggota = R"(t.anggota_rombel_id = $1)";
constexpr const char* kTabelRaporPerSiswa[] = {"tabel_cat_wali", "tabel_nilai_formatif", "tabel_sumatif_pas"};
constexpr const char* kTabelRaporPerAnggota[] = {"tabel_deskripsi", "tabel_deskripsi_tengah", "tabel_ptspas"};

constexpr const char* kGagalSimpan = "Gagal menyimpan perubahan ke database: ";

// One member; a NULL in one of the four ids makes the row unreadable.
AnggotaKelasItem anggotaDariBaris(const pqxx::row& b) {
    AnggotaKelasItem a;
    a.anggota_rombel_id = b[0].as<std::string>();
    a.peserta_didik_id = b[1].as<std::string>();
    a.rombongan_belajar_id = b[2].as<std::string>();
    a.semester_id = b[3].as<std::string>();
    a.nm_siswa = b[4].as<std::string>();
    a.nis = b[5].as<std::string>();
    a.nisn = b[6].as<std::string>();
    a.jenis_kelamin = b[7].as<std::string>();
    a.nm_kelas = b[8].as<std::string>();
    a.tingkat = b[9].as<std::string>();
    return a;
}

}  // namespace

// On failure: [] and one "ERROR" entry "GetAnggotaKelas error: ...".
std::vector<AnggotaKelasItem> App::GetAnggotaKelas(const std::string& semesterId, const std::string& rombelId) {
    if (!db()) return {};
    return readList<AnggotaKelasItem>(db(), ListFailure::toLog("GetAnggotaKelas error: ", errorLog()), kSqlAnggotaKelas,
                                      anggotaDariBaris, semesterAtauAktif(semesterId), rombelId);
}

// On failure: [] and one "ERROR" entry "CariAnggotaSiswa error: ...". A blank
// keyword queries and logs nothing.
std::vector<AnggotaKelasItem> App::CariAnggotaSiswa(const std::string& semesterId, const std::string& keyword) {
    if (!db() || trimUnicodeSpace(keyword).empty()) return {};
    // The keyword goes in as typed: blanks around it and the wildcards % and _
    // inside it take part in the match.
    return readList<AnggotaKelasItem>(db(), ListFailure::toLog("CariAnggotaSiswa error: ", errorLog()), kSqlCariAnggota,
                                      anggotaDariBaris, semesterAtauAktif(semesterId), "%" + keyword + "%");
}

// On failure: "error" with the first check that applies ("Kelas tujuan
// tidak ditemukan di semester ini." for a target that is not a regular class
// of the semester), "Gagal memulai
// transaksi: ..." or "Gagal menyimpan perubahan ke database: ..." with the
// database's reason; nothing of the call is left in the database.
ActionResponse App::PindahAnggotaKelas(const std::string& semesterId, const std::string& rombelTujuanId,
                                       const std::vector<std::string>& anggotaRombelIds) {
    if (!db()) return {"error", kDbTidakTerhubung};
    if (anggotaRombelIds.empty()) return {"error", "Pilih minimal satu murid yang ingin dipindahkan."};
    if (rombelTujuanId.empty()) return {"error", "Pilih kelas tujuan terlebih dahulu."};
    const std::string semester = semesterAtauAktif(semesterId);

    return inTransaction(db(), [&](pqxx::work& tx) -> ActionResponse {
        // The server refuses every statement after the first failure of a
        // transaction and turns its COMMIT into a rollback. So the first
        // failure ends the loop: its text becomes the answer and nothing is
        // committed, rather than a string of refusals followed by a commit
        // that looks as if it worked.
        RowCapture capture(tx);
        // Members moved to anything but a regular class of their semester
        // would vanish from every class list: such a target is refused first.
        const auto tujuan =
            step(kGagalSimpan, [&] { return tx.exec_params(kSqlKelasTujuan, rombelTujuanId, semester); });
        if (tujuan.empty()) return {"error", "Kelas tujuan tidak ditemukan di semester ini."};
        const std::string namaKelas =
            tujuan[0][0].as<std::string>().empty() ? "kelas tujuan" : tujuan[0][0].as<std::string>();
        long long dipindah = 0;
        for (const std::string& entri : anggotaRombelIds) {
            const std::string id(trimUnicodeSpace(entri));
            if (id.empty()) continue;

            const auto siswa = step(kGagalSimpan, [&] { return tx.exec_params(kSqlSiswaAnggota, id, semester); });
            if (siswa.empty() || siswa[0][0].is_null()) continue;  // not a membership of this semester
            const std::string siswaId = siswa[0][0].as<std::string>();

            // The membership and the report rows that follow it, in one read:
            // locked even when the membership turns out unchanged.
            std::vector<RowCapture::Scope> cakupan{{"tabel_anggotakelas", kSqlCakupanAnggota, id, semester}};
            for (const char* tabel : kTabelRaporPerSiswa)
                cakupan.emplace_back(tabel, kSqlCakupanRaporPerSiswa, siswaId, semester);
            for (const char* tabel : kTabelRaporPerAnggota) cakupan.emplace_back(tabel, kSqlCakupanRaporPerAnggota, id);
            capture.lock(cakupan);
            const auto berubah = step(
                kGagalSimpan,
                [&] { return tx.exec_params(kSqlPindahAnggota, rombelTujuanId, id, semester).affected_rows(); },
                [&](const std::string& text) { Log("ERROR", "Gagal update anggota_rombel " + id + ": " + text); });
            if (berubah == 0) continue;
            ++dipindah;

            // Report rows follow the student; finding none is normal.
            step(kGagalSimpan, [&] {
                for (const char* sql : kSqlRaporPerSiswa) tx.exec_params(sql, rombelTujuanId, siswaId, semester);
                for (const char* sql : kSqlRaporPerAnggota) tx.exec_params(sql, rombelTujuanId, id);
            });
        }
        commitRecorded(tx, capture, kGagalSimpan);

        const std::string jumlah = std::to_string(dipindah);
        Log("INFO", "Berhasil memindahkan " + jumlah + " murid ke " + namaKelas + " (rombel: " + rombelTujuanId + ")");
        return {"success", "Berhasil memindahkan " + jumlah + " murid ke " + namaKelas + "."};
    });
}

}  // namespace sorvanta
