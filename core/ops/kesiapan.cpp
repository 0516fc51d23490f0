// Report-card readiness: every data problem that would spoil the semester's
// report cards, counted and shown by example, and the re-alignment of report
// rows that did not follow their student.
#include <map>

#include "core/app.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

// The regular-class memberships of semester $1 and the active students (each
// once, with the class it is listed with: lowest grade, then class name).
constexpr const char* kSqlDasar =
    R"(WITH anggota AS (SELECT a.anggota_rombel_id, a.peserta_didik_id, a.rombongan_belajar_id, k.nm_kelas, k.tingkat_pendidikan_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON k.rombongan_belajar_id = a.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1), murid AS (SELECT DISTINCT ON (a.peserta_didik_id) a.peserta_didik_id, COALESCE(s.nm_siswa, '-') AS nm_siswa, COALESCE(a.nm_kelas, '-') AS nm_kelas, a.tingkat_pendidikan_id, s.nisn, s.alamat_siswa FROM anggota a JOIN tabel_siswa s ON s.peserta_didik_id = a.peserta_didik_id ORDER BY a.peserta_didik_id, a.tingkat_pendidikan_id, a.nm_kelas))";

// Every check answers rows of (id, nama, kelas, rincian, jumlah): at most 50
// examples, each carrying the number of all findings.
constexpr const char* kSqlPelengkapTidakAda =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'Belum punya baris data pelengkap', COUNT(*) OVER () FROM murid m WHERE NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id) ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

// A student with a complement row none of whose rows holds the value.
constexpr const char* kSqlStatusKosong =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'Status dalam keluarga kosong', COUNT(*) OVER () FROM murid m WHERE EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id) AND NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id AND TRIM(COALESCE(p.status_dalam_kel, '')) <> '') ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

constexpr const char* kSqlDiterimaKosong =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'Diterima di kelas kosong', COUNT(*) OVER () FROM murid m WHERE EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id) AND NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id AND TRIM(COALESCE(p.diterima_kelas, '')) <> '') ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

constexpr const char* kSqlAlamatOrtuKosong =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'Alamat ortu kosong, alamat murid: ' || TRIM(m.alamat_siswa), COUNT(*) OVER () FROM murid m WHERE TRIM(COALESCE(m.alamat_siswa, '')) <> '' AND EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id) AND NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = m.peserta_didik_id AND TRIM(COALESCE(p.alamat_ortu, '')) <> '') ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

constexpr const char* kSqlAlamatSiswaKosong =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'Alamat murid kosong', COUNT(*) OVER () FROM murid m WHERE TRIM(COALESCE(m.alamat_siswa, '')) = '' ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

constexpr const char* kSqlKelasGanda =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, g.kelas, 'Anggota ' || g.n || ' kelas reguler: ' || g.kelas, COUNT(*) OVER () FROM murid m JOIN (SELECT peserta_didik_id, COUNT(DISTINCT rombongan_belajar_id) AS n, string_agg(DISTINCT nm_kelas, ', ') AS kelas FROM anggota GROUP BY peserta_didik_id HAVING COUNT(DISTINCT rombongan_belajar_id) > 1) g ON g.peserta_didik_id = m.peserta_didik_id ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

// Report rows whose class is not the class of the student's membership: the
// student-and-semester tables against any regular class of the student in
// the semester, the membership tables against their own membership.
constexpr const char* kSqlRaporTidakIkut =
    R"(, salah AS (SELECT r.peserta_didik_id FROM tabel_cat_wali r WHERE r.semester_id = $1 AND r.peserta_didik_id IN (SELECT peserta_didik_id FROM anggota) AND NOT EXISTS (SELECT 1 FROM anggota a WHERE a.peserta_didik_id = r.peserta_didik_id AND a.rombongan_belajar_id = r.rombongan_belajar_id) UNION ALL SELECT r.peserta_didik_id FROM tabel_nilai_formatif r WHERE r.semester_id = $1 AND r.peserta_didik_id IN (SELECT peserta_didik_id FROM anggota) AND NOT EXISTS (SELECT 1 FROM anggota a WHERE a.peserta_didik_id = r.peserta_didik_id AND a.rombongan_belajar_id = r.rombongan_belajar_id) UNION ALL SELECT r.peserta_didik_id FROM tabel_sumatif_pas r WHERE r.semester_id = $1 AND r.peserta_didik_id IN (SELECT peserta_didik_id FROM anggota) AND NOT EXISTS (SELECT 1 FROM anggota a WHERE a.peserta_didik_id = r.peserta_didik_id AND a.rombongan_belajar_id = r.rombongan_belajar_id) UNION ALL SELECT a.peserta_didik_id FROM tabel_deskripsi r JOIN anggota a ON a.anggota_rombel_id = r.anggota_rombel_id WHERE r.rombongan_belajar_id IS DISTINCT FROM a.rombongan_belajar_id UNION ALL SELECT a.peserta_didik_id FROM tabel_deskripsi_tengah r JOIN anggota a ON a.anggota_rombel_id = r.anggota_rombel_id WHERE r.rombongan_belajar_id IS DISTINCT FROM a.rombongan_belajar_id UNION ALL SELECT a.peserta_didik_id FROM tabel_ptspas r JOIN anggota a ON a.anggota_rombel_id = r.anggota_rombel_id WHERE r.rombongan_belajar_id IS DISTINCT FROM a.rombongan_belajar_id) SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, x.n || ' baris rapor tercatat di kelas lain', COUNT(*) OVER () FROM (SELECT peserta_didik_id, COUNT(*) AS n FROM salah GROUP BY peserta_didik_id) x JOIN murid m ON m.peserta_didik_id = x.peserta_didik_id ORDER BY m.tingkat_pendidikan_id, m.nm_kelas, m.nm_siswa LIMIT 50)";

constexpr const char* kSqlWaliKelasKosong =
    R"(SELECT k.rombongan_belajar_id::text, COALESCE(k.nm_kelas, '-'), COALESCE(k.nm_kelas, '-'), CASE WHEN k.ptk_id IS NULL THEN 'Wali kelas belum diatur' WHEN p.ptk_id IS NULL THEN 'Guru wali kelas tidak ditemukan' ELSE 'Wali kelas ' || COALESCE(p.nama, '-') || ' masih guru lokal Pending' END, COUNT(*) OVER () FROM tabel_kelas k LEFT JOIN tabel_ptk p ON p.ptk_id = k.ptk_id WHERE k.semester_id = $1 AND k.jenis_rombel = 1 AND (k.ptk_id IS NULL OR p.ptk_id IS NULL OR (p.status_keaktifan_id = 3 AND p.soft_delete <> 0)) ORDER BY k.tingkat_pendidikan_id, k.nm_kelas LIMIT 50)";

// The teacher through the registration first, else a teacher id stored
// directly, as the assignment list finds it.
constexpr const char* kSqlPengampuKosong =
    R"(SELECT p.pembelajaran_id::text, COALESCE(p.nama_mata_pelajaran, '-'), COALESCE(k.nm_kelas, '-'), CASE WHEN p.ptk_terdaftar_id IS NULL THEN 'Guru pengampu belum diatur' WHEN g.ptk_id IS NULL THEN 'Pendaftaran guru tidak ditemukan' ELSE 'Guru ' || COALESCE(g.nama, '-') || ' masih guru lokal Pending' END, COUNT(*) OVER () FROM tabel_pembelajaran p JOIN tabel_kelas k ON k.rombongan_belajar_id = p.rombongan_belajar_id AND k.jenis_rombel = 1 LEFT JOIN tabel_ptk_terdaftar pt ON pt.ptk_terdaftar_id = p.ptk_terdaftar_id LEFT JOIN tabel_ptk g ON g.ptk_id = COALESCE(pt.ptk_id, p.ptk_terdaftar_id) WHERE p.semester_id = $1 AND (p.ptk_terdaftar_id IS NULL OR g.ptk_id IS NULL OR (g.status_keaktifan_id = 3 AND g.soft_delete <> 0)) ORDER BY k.tingkat_pendidikan_id, k.nm_kelas, p.nama_mata_pelajaran LIMIT 50)";

constexpr const char* kSqlNisnGanda =
    R"(SELECT m.peserta_didik_id::text, m.nm_siswa, m.nm_kelas, 'NISN ' || d.nisn || ' dipakai ' || d.n || ' murid', COUNT(*) OVER () FROM murid m JOIN (SELECT TRIM(nisn) AS nisn, COUNT(*) AS n FROM murid WHERE TRIM(COALESCE(nisn, '')) NOT IN ('', '-') GROUP BY TRIM(nisn) HAVING COUNT(*) > 1) d ON TRIM(m.nisn) = d.nisn ORDER BY d.nisn, m.nm_siswa LIMIT 50)";

struct Pemeriksaan {
    const char* kode;
    const char* judul;
    const char* keterangan;
    const char* tingkat;  // "error": the report card comes out wrong; "warning": with a gap
    const char* tab;      // the tab that repairs it, "" when none can
    const char* sql;      // follows kSqlDasar
};

// In the order the answer lists them.
constexpr Pemeriksaan kPemeriksaan[] = {
    {"pelengkap_tidak_ada", "Data pelengkap belum ada",
     "Murid aktif tanpa baris data pelengkap: identitas keluarga di rapor kosong.", "error", "murid",
     kSqlPelengkapTidakAda},
    {"status_keluarga_kosong", "Status dalam keluarga kosong", "Murid aktif yang status dalam keluarganya belum diisi.",
     "warning", "murid", kSqlStatusKosong},
    {"diterima_kosong", "Diterima di kelas kosong", "Murid aktif yang kelas saat diterimanya belum diisi.", "warning",
     "murid", kSqlDiterimaKosong},
    {"alamat_ortu_kosong", "Alamat orang tua kosong",
     "Alamat orang tua kosong padahal alamat murid sudah terisi; bisa disalin.", "warning", "murid",
     kSqlAlamatOrtuKosong},
    {"alamat_siswa_kosong", "Alamat murid kosong", "Murid aktif tanpa alamat; bisa ditarik dari Dapodik.", "warning",
     "tarikalamat", kSqlAlamatSiswaKosong},
    {"kelas_ganda", "Murid di lebih dari satu kelas",
     "Murid yang menjadi anggota lebih dari satu kelas reguler di semester ini.", "error", "anggotakelas",
     kSqlKelasGanda},
    {"rapor_tidak_ikut", "Data rapor tertinggal di kelas lain",
     "Baris nilai, deskripsi atau catatan wali yang kelasnya berbeda dengan kelas murid.", "error", "anggotakelas",
     kSqlRaporTidakIkut},
    {"wali_kelas_kosong", "Wali kelas belum siap",
     "Kelas reguler tanpa wali kelas, dengan wali kelas yang tidak ditemukan, atau guru lokal yang masih Pending.",
     "error", "kelas", kSqlWaliKelasKosong},
    {"pengampu_kosong", "Guru pengampu belum siap",
     "Pembelajaran tanpa guru, dengan guru lokal yang masih Pending, atau pendaftaran guru yang tidak ditemukan.",
     "error", "pembelajaran", kSqlPengampuKosong},
    {"nisn_ganda", "NISN ganda", "Dua murid aktif atau lebih memakai NISN yang sama; perbaiki di data Dapodik.",
     "warning", "", kSqlNisnGanda},
};

ContohKesiapan readContoh(const pqxx::row& b) {
    return {b[0].as<std::string>(), b[1].as<std::string>(), b[2].as<std::string>(), b[3].as<std::string>()};
}

// Memberships in regular classes of semester $1 of the students in $2 (a
// text array), with their class: moving each to its own class again carries
// the report rows back.
constexpr const char* kSqlAnggotaMurid =
    R"(SELECT a.anggota_rombel_id::text, a.rombongan_belajar_id::text FROM tabel_anggotakelas a JOIN tabel_kelas k ON k.rombongan_belajar_id = a.rombongan_belajar_id WHERE a.semester_id = $1 AND k.jenis_rombel = 1 AND a.peserta_didik_id::text = ANY ($2::text[]) ORDER BY a.rombongan_belajar_id, a.anggota_rombel_id)";

}  // namespace

// On failure: a check whose statement fails answers its own `error` text
// (and one "ERROR" line); the others still answer. No pool: every check
// with "Database tidak terhubung.".
std::vector<KesiapanItem> App::GetKesiapanRapor(const std::string& semesterId) {
    std::vector<KesiapanItem> out;
    for (const auto& p : kPemeriksaan) out.push_back({p.kode, p.judul, p.keterangan, p.tingkat, 0, {}, p.tab, ""});
    Pool* pool = db();
    if (!pool) {
        for (auto& item : out) item.error = kDbTidakTerhubung;
        return out;
    }
    const std::string semester = semesterAtauAktif(semesterId);
    try {
        pool->run([&](pqxx::connection& cx) {
            // One snapshot for every check, read only; each check under a
            // savepoint of its own so that one failure spoils no other.
            pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> tx(cx);
            for (std::size_t i = 0; i < std::size(kPemeriksaan); ++i) {
                try {
                    auto r = underSavepoint(tx, [&] {
                        return tx.exec_params(std::string(kSqlDasar) + " " + kPemeriksaan[i].sql, semester);
                    });
                    out[i].contoh = readRows<ContohKesiapan>(r, readContoh);
                    out[i].jumlah = r.empty() ? 0 : r[0][4].as<std::int64_t>();
                } catch (const std::exception& e) {
                    out[i].error = errorText(e);
                    Log("ERROR", std::string("GetKesiapanRapor ") + kPemeriksaan[i].kode + " error: " + out[i].error);
                }
            }
        });
    } catch (const std::exception& e) {
        const std::string text = errorText(e);
        Log("ERROR", "GetKesiapanRapor error: " + text);
        for (auto& item : out) {
            if (item.error.empty()) item.error = text;
        }
    }
    return out;
}

// On failure: "error" with the move's message; memberships of classes
// handled before the failure stay moved back into their own class (which
// changes nothing but the report rows' class).
ActionResponse App::SelaraskanRapor(const std::string& semesterId, const std::vector<std::string>& pesertaDidikIds) {
    if (!db()) return {"error", kDbTidakTerhubung};
    if (pesertaDidikIds.empty()) return {"error", "Pilih minimal satu murid yang datanya akan diselaraskan."};
    const std::string semester = semesterAtauAktif(semesterId);

    std::map<std::string, std::vector<std::string>> perKelas;
    auto anggota = readList<std::pair<std::string, std::string>>(
        db(), ListFailure::toLog("SelaraskanRapor error: ", errorLog()), kSqlAnggotaMurid,
        [](const pqxx::row& b) {
            return std::pair{b[0].as<std::string>(), b[1].as<std::string>()};
        },
        semester, textArray(pesertaDidikIds));
    for (const auto& [id, kelas] : anggota) perKelas[kelas].push_back(id);
    if (perKelas.empty()) return {"error", "Tidak ada keanggotaan kelas reguler untuk murid yang dipilih."};

    for (const auto& [kelas, ids] : perKelas) {
        auto hasil = PindahAnggotaKelas(semester, kelas, ids);
        if (hasil.status != "success") return hasil;
    }
    return {"success", "Data rapor " + std::to_string(anggota.size()) + " keanggotaan diselaraskan dengan kelasnya."};
}

}  // namespace sorvanta
