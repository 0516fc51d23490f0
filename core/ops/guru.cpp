// Teachers and local teachers: the teacher list and the local teachers'
// add, activate or set pending, and delete.
#include "core/app.h"
#include "core/ops/common.h"
#include "core/ops/guru_rules.h"

namespace sorvanta {

namespace {

// The list statement is three fixed texts; the middle one, which hides
// pending local teachers, is left out when they are wanted.
constexpr const char* kSqlGuruAwal =
    R"(SELECT ptk.ptk_id, ptk.nama, COALESCE(ptk.nip, '-') AS nip, COALESCE(ptk.nuptk, '-') AS nuptk, COALESCE(ptk.jenis_kelamin, '') AS jenis_kelamin, ptk.jenis_ptk_id, ptk.status_keaktifan_id, ptk.soft_delete, COALESCE(pel.gelar_depan, '') AS gelar_depan, COALESCE(pel.gelar_belakang, '') AS gelar_belakang FROM tabel_ptk ptk LEFT JOIN tabel_ptk_pelengkap pel ON ptk.ptk_id = pel.ptk_id LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id WHERE ( (ptk.status_keaktifan_id = 1 AND ptk.jenis_ptk_id IN (91, 92) AND ptk.soft_delete = 0 AND (reg.tahun_ajaran_id = $1 OR reg.tahun_ajaran_id IS NULL)) OR (ptk.status_keaktifan_id = 3)";
constexpr const char* kSqlGuruTanpaPending = R"( AND ptk.soft_delete = 0)";
constexpr const char* kSqlGuruAkhir =
    R"() ) GROUP BY ptk.ptk_id, ptk.nama, ptk.nip, ptk.nuptk, ptk.jenis_kelamin, ptk.jenis_ptk_id, ptk.status_keaktifan_id, ptk.soft_delete, pel.gelar_depan, pel.gelar_belakang ORDER BY ptk.nama ASC)";

GuruItem readGuru(const pqxx::row& b) {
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
    g.nama_lengkap = formatNamaGelar(g.nama, g.gelar_depan, g.gelar_belakang);
    g.is_lokal = g.status_keaktifan_id == 3;
    g.status_teks = !g.is_lokal ? "Dapodik" : g.soft_delete != 0 ? "Pending (Lokal)" : "Aktif (Lokal)";
    return g;
}

}  // namespace

// On failure: [] and "Error GetGuruList: <text>" on standard output.
std::vector<GuruItem> App::GetGuruList(const std::string& semesterId, bool denganPending) {
    if (!db()) return {};
    // The statement text is built from fixed fragments only (the flag picks one).
    static const std::string sqlSemua = std::string(kSqlGuruAwal) + kSqlGuruAkhir;
    static const std::string sqlAktif = std::string(kSqlGuruAwal) + kSqlGuruTanpaPending + kSqlGuruAkhir;
    return readList<GuruItem>(*this, ListFailure::toStdout("Error GetGuruList:"), denganPending ? sqlSemua : sqlAktif,
                              readGuru, tahunAjaran(semesterAtauAktif(semesterId)));
}

}  // namespace sorvanta
