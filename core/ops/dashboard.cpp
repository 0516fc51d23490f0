// Dashboard figures of one semester.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

namespace {

constexpr const char* kSqlProfilSekolah =
    R"(SELECT COALESCE(nama, ''), COALESCE(npsn, ''), COALESCE(alamat, ''), COALESCE(nm_kepsek, ''), COALESCE(nip_kepsek, '') FROM tabel_sekolah LIMIT 1)";

constexpr const char* kSqlTotalGuru =
    R"(SELECT COUNT(DISTINCT(ptk.ptk_id)) FROM tabel_ptk ptk LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id WHERE ( (ptk.status_keaktifan_id = '1' AND ptk.soft_delete = 0 AND reg.soft_delete = 0 AND reg.tahun_ajaran_id = $1 AND reg.jenis_keluar_id IS NULL AND ptk.jenis_ptk_id IN ('91', '92') AND ((ptk.nip IS NOT NULL AND ptk.nip != '' AND ptk.nip != '-') OR (ptk.nuptk IS NOT NULL AND ptk.nuptk != '' AND ptk.nuptk != '-'))) OR (ptk.status_keaktifan_id = '3' AND ptk.soft_delete = 0) ))";

constexpr const char* kSqlTotalSiswa =
    R"(SELECT COUNT(DISTINCT peserta_didik_id) FROM tabel_anggotakelas WHERE semester_id = $1)";

constexpr const char* kSqlTotalRombel =
    R"(SELECT COUNT(*) FROM tabel_kelas WHERE semester_id = $1 AND jenis_rombel = '1')";

constexpr const char* kSqlTotalPem = R"(SELECT COUNT(*) FROM tabel_pembelajaran WHERE semester_id = $1)";

// The one row of a single-row statement outside a transaction; a statement
// that gives no row fails too (an empty tabel_sekolah, say).
template <class... P>
pqxx::row satuBaris(Pool& pool, const char* sql, P&&... params) {
    return pool.pakai([&](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        return tx.exec_params1(sql, std::forward<P>(params)...);
    });
}

}  // namespace

// On failure: the figure that failed stays 0 or empty and one "ERROR" line
// names it; no pool gives the zero record without a log line.
DashboardStats App::GetDashboardStats(const std::string& semesterId) {
    DashboardStats st;
    Pool* pool = db();
    if (!pool) return st;
    st.semester_id = semesterAtauAktif(semesterId);
    const std::string tahun = tahunAjaran(st.semester_id);

    // Each figure stands alone: a failure is logged and the next one still runs.
    auto isi = [&](const char* nama, auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log("ERROR", std::string("GetDashboardStats ") + nama + " err: " + teksError(e));
        }
    };
    isi("tabel_sekolah", [&] {
        auto b = satuBaris(*pool, kSqlProfilSekolah);
        st.nama_sekolah = b[0].as<std::string>();
        st.npsn = b[1].as<std::string>();
        st.alamat = b[2].as<std::string>();
        st.nama_ks = b[3].as<std::string>();
        st.nip_ks = b[4].as<std::string>();
    });
    isi("TotalGuru", [&] { st.total_guru = satuBaris(*pool, kSqlTotalGuru, tahun)[0].as<std::int64_t>(); });
    isi("TotalSiswa", [&] { st.total_siswa = satuBaris(*pool, kSqlTotalSiswa, st.semester_id)[0].as<std::int64_t>(); });
    isi("TotalRombel",
        [&] { st.total_rombel = satuBaris(*pool, kSqlTotalRombel, st.semester_id)[0].as<std::int64_t>(); });
    isi("TotalPem", [&] { st.total_pem = satuBaris(*pool, kSqlTotalPem, st.semester_id)[0].as<std::int64_t>(); });

    Log("INFO", "Dashboard stats loaded: Sekolah='" + st.nama_sekolah + "', NPSN='" + st.npsn +
                    "', Siswa=" + std::to_string(st.total_siswa) + ", Guru=" + std::to_string(st.total_guru) +
                    ", Rombel=" + std::to_string(st.total_rombel) + ", Pem=" + std::to_string(st.total_pem));
    return st;
}

}  // namespace sorvanta
