// Dashboard figures of one semester.
#include "core/app.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

// The column order here is the one the row reader below indexes as b[0] to b[4]. COALESCE matters
// because reading a NULL as std::string throws.
constexpr const char* kSqlProfilSekolah =
    R"(SELECT COALESCE(nama, ''), COALESCE(npsn, ''), COALESCE(alamat, ''), COALESCE(nm_kepsek, ''), COALESCE(nip_kepsek, '') FROM tabel_sekolah LIMIT 1)";

// The year $1 and the registration tests bind only the first branch of the OR; status '3' needs no
// registration at all, which is why the join is a LEFT JOIN. DISTINCT counts a person with several
// registration rows once.
constexpr const char* kSqlTotalGuru =
    R"(SELECT COUNT(DISTINCT(ptk.ptk_id)) FROM tabel_ptk ptk LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id WHERE ( (ptk.status_keaktifan_id = '1' AND ptk.soft_delete = 0 AND reg.soft_delete = 0 AND reg.tahun_ajaran_id = $1 AND reg.jenis_keluar_id IS NULL AND ptk.jenis_ptk_id IN ('91', '92') AND ((ptk.nip IS NOT NULL AND ptk.nip != '' AND ptk.nip != '-') OR (ptk.nuptk IS NOT NULL AND ptk.nuptk != '' AND ptk.nuptk != '-'))) OR (ptk.status_keaktifan_id = '3' AND ptk.soft_delete = 0) ))";

// DISTINCT keeps a student who sits in several classes of the semester from being counted once per
// class.
constexpr const char* kSqlTotalSiswa =
    R"(SELECT COUNT(DISTINCT peserta_didik_id) FROM tabel_anggotakelas WHERE semester_id = $1)";

constexpr const char* kSqlTotalRombel =
    R"(SELECT COUNT(*) FROM tabel_kelas WHERE semester_id = $1 AND jenis_rombel = '1')";

constexpr const char* kSqlTotalPem = R"(SELECT COUNT(*) FROM tabel_pembelajaran WHERE semester_id = $1)";

}  // namespace

// On failure: the figure that failed stays 0 or empty and one "ERROR" line
// names it; no pool gives the zero record without a log line.
DashboardStats App::GetDashboardStats(const std::string& semesterId) {
    DashboardStats st;
    Pool* pool = db();
    if (!pool) return st;
    // The semester is settled first because the school year is derived from it, and the counts
    // below take this value, not the raw argument.
    st.semester_id = semesterAtauAktif(semesterId);
    const std::string tahun = tahunAjaran(st.semester_id);

    // Each figure stands alone: a failure is logged and the next one still runs.
    std::string error;
    // Reads the shared `error` at the moment of the call, so it has to run right after the read
    // that failed, before the next read uses the same string.
    auto failed = [&](const char* figure) {
        Log("ERROR", std::string("GetDashboardStats ") + figure + " err: " + error);
    };
    // The row goes into a temporary record and its five fields are copied one by one; assigning
    // the whole record would wipe the semester_id already set in `st`.
    if (auto profil = readSingle<DashboardStats>(*pool, error, kSqlProfilSekolah, [](const pqxx::row& b) {
            DashboardStats p;
            p.nama_sekolah = b[0].as<std::string>();
            p.npsn = b[1].as<std::string>();
            p.alamat = b[2].as<std::string>();
            p.nama_ks = b[3].as<std::string>();
            p.nip_ks = b[4].as<std::string>();
            return p;
        })) {
        st.nama_sekolah = profil->nama_sekolah;
        st.npsn = profil->npsn;
        st.alamat = profil->alamat;
        st.nama_ks = profil->nama_ks;
        st.nip_ks = profil->nip_ks;
    } else {
        failed("tabel_sekolah");
    }
    // `into` is assigned only on success, so a failed count leaves the figure as it was.
    auto count = [&](const char* figure, std::int64_t& into, const char* sql, const std::string& param) {
        if (auto n = readSingle<std::int64_t>(*pool, error, sql, firstColumn<std::int64_t>, param))
            into = *n;
        else
            failed(figure);
    };
    count("TotalGuru", st.total_guru, kSqlTotalGuru, tahun);
    count("TotalSiswa", st.total_siswa, kSqlTotalSiswa, st.semester_id);
    count("TotalRombel", st.total_rombel, kSqlTotalRombel, st.semester_id);
    count("TotalPem", st.total_pem, kSqlTotalPem, st.semester_id);

    // This line is written even when figures failed, so a 0 in it may be a failed count; the ERROR
    // lines before it tell which.
    Log("INFO", "Dashboard stats loaded: Sekolah='" + st.nama_sekolah + "', NPSN='" + st.npsn +
                    "', Siswa=" + std::to_string(st.total_siswa) + ", Guru=" + std::to_string(st.total_guru) +
                    ", Rombel=" + std::to_string(st.total_rombel) + ", Pem=" + std::to_string(st.total_pem));
    return st;
}

}  // namespace sorvanta
