// Classes of a semester and their homeroom teachers.
#include "core/app.h"
#include "core/journal/capture.h"
#include "core/db/access.h"
#include "core/ops/guru_rules.h"

namespace sorvanta {

namespace {

// Columns are read by position in kelasDariBaris, so the two must change together. The LEFT JOINs
// keep a class that has no teacher, titles or curriculum, and COALESCE turns each NULL into '-' or
// ''. Classes of jenis_rombel 1 come first, then 51, then the rest, each group by grade and name.
constexpr const char* kSqlDaftarKelas =
    R"(SELECT r.rombongan_belajar_id, r.nm_kelas AS nama_rombel, r.jenis_rombel, r.tingkat_pendidikan_id AS tingkat, COALESCE(k.nama_kurikulum, '-') AS nama_kurikulum, COALESCE(p.nama, '-') AS nama_guru, COALESCE(p.ptk_id::text, '') AS ptk_id, COALESCE(pel.gelar_depan, '') AS gelar_depan, COALESCE(pel.gelar_belakang, '') AS gelar_belakang, (SELECT COUNT(*) FROM tabel_anggotakelas ak WHERE ak.rombongan_belajar_id = r.rombongan_belajar_id) AS jml_siswa FROM tabel_kelas r LEFT JOIN tabel_ptk p ON r.ptk_id = p.ptk_id LEFT JOIN tabel_ptk_pelengkap pel ON p.ptk_id = pel.ptk_id LEFT JOIN tabel_kurikulum k ON r.kurikulum_id = k.kurikulum_id WHERE r.semester_id = $1 GROUP BY r.rombongan_belajar_id, r.nm_kelas, r.jenis_rombel, r.tingkat_pendidikan_id, k.nama_kurikulum, p.nama, p.ptk_id, pel.gelar_depan, pel.gelar_belakang ORDER BY (CASE WHEN r.jenis_rombel = 1 THEN 1 WHEN r.jenis_rombel = 51 THEN 2 ELSE 3 END) ASC, r.tingkat_pendidikan_id ASC, r.nm_kelas ASC)";

constexpr const char* kSqlUbahWaliKelas = R"(UPDATE tabel_kelas SET ptk_id = $1 WHERE rombongan_belajar_id = $2)";
// Must select the same rows as the WHERE of kSqlUbahWaliKelas, or the journal would miss a changed
// class; the class id is $1 here but $2 there.
constexpr const char* kSqlCakupanKelas = R"(t.rombongan_belajar_id = $1)";
// Comparing as text makes a malformed id count as not found instead of failing a uuid cast;
// lower() lets an id in capitals match.
constexpr const char* kSqlAdaGuru = R"(SELECT EXISTS (SELECT 1 FROM tabel_ptk WHERE ptk_id::text = lower($1)))";

KelasItem kelasDariBaris(const pqxx::row& b) {
    KelasItem k;
    k.rombongan_belajar_id = b[0].as<std::string>();
    k.nama_rombel = b[1].as<std::string>();
    k.jenis_rombel = b[2].as<std::int64_t>();
    k.tingkat = b[3].as<std::int64_t>();
    k.nama_kurikulum = b[4].as<std::string>();
    k.nama_guru = b[5].as<std::string>();
    k.ptk_id = b[6].as<std::string>();
    k.gelar_depan = b[7].as<std::string>();
    k.gelar_belakang = b[8].as<std::string>();
    k.jml_siswa = b[9].as<std::int64_t>();
    // The query answers "-" for a missing teacher, which would otherwise be shown as a name. With
    // a teacher, "Ani" with "Dr." and "M.Pd." gives "Dr. Ani, M.Pd.".
    k.nama_walas_lengkap = (k.nama_guru.empty() || k.nama_guru == "-")
                               ? "Belum Diatur"
                               : namaDenganGelar(k.nama_guru, k.gelar_depan, k.gelar_belakang);
    return k;
}

}  // namespace

// On failure: [] and "Error GetKelasList: <text>" on standard output.
std::vector<KelasItem> App::GetKelasList(const std::string& semesterId) {
    if (!db()) return {};
    return readList<KelasItem>(db(), ListFailure::toStdout("Error GetKelasList:"), kSqlDaftarKelas, kelasDariBaris,
                               semesterAtauAktif(semesterId));
}

// On failure: "error" with "Parameter Rombel atau Guru tidak boleh kosong.",
// "Guru tidak ditemukan." (an id of no teacher), "Gagal memeriksa data: " or
// "Gagal update wali kelas: " + the database's text; nothing changed.
ActionResponse App::UpdateWaliKelas(const std::string& rombelId, const std::string& ptkId) {
    if (!db()) return {"error", kDbTidakTerhubung};
    // An empty teacher id is refused, so this call can replace a homeroom teacher but not remove
    // one.
    if (rombelId.empty() || ptkId.empty()) return {"error", "Parameter Rombel atau Guru tidak boleh kosong."};
    std::string error;
    // Three outcomes: no value when the look-up itself failed, with its text in `error`, otherwise
    // whether the teacher exists. The failure has to be handled before the value is dereferenced.
    const auto guruAda = readExists(*db(), error, kSqlAdaGuru, ptkId);
    if (!guruAda) return {"error", kGagalPeriksa + error};
    if (!*guruAda) return {"error", "Guru tidak ditemukan."};
    return runRecordedWrite(
        db(), "Gagal update wali kelas: ", "Wali kelas berhasil diperbarui.",
        [&](RowCapture& capture) { capture.scope("tabel_kelas", kSqlCakupanKelas, rombelId); }, kSqlUbahWaliKelas,
        ptkId, rombelId);
}

}  // namespace sorvanta
