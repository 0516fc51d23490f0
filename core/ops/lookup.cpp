// Lookups of the login view: schools, semesters and the active semester.
#include <cstdio>

#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

namespace {

// A failed lookup is reported on standard output only, never in app.log,
// as one write so that concurrent calls cannot interleave within a line.
void laporGagalKueri(const char* awalan, const std::exception& e) {
    std::string baris = std::string(awalan) + " " + teksError(e) + "\n";
    std::fwrite(baris.data(), 1, baris.size(), stdout);
    std::fflush(stdout);
}

// A two-column pick list; a row with a NULL in either column is left out.
std::vector<SelectOption> daftarPilihan(Pool* pool, const char* sql, const char* awalanGagal) {
    if (!pool) return {};
    try {
        auto r = kueri(*pool, sql);
        return bacaBaris<SelectOption>(r, [](const pqxx::row& row) {
            return SelectOption{row[0].as<std::string>(), row[1].as<std::string>()};
        });
    } catch (const std::exception& e) {
        laporGagalKueri(awalanGagal, e);
        return {};
    }
}

}  // namespace

std::string App::semesterAtauAktif(const std::string& semesterId) {
    return semesterId.empty() ? GetSemesterAktif() : semesterId;
}

// On failure: [] and "Error Kueri Sekolah: <text>" on standard output.
std::vector<SelectOption> App::GetSekolah() {
    static constexpr const char* kSql = R"(SELECT sekolah_id, nama FROM tabel_sekolah ORDER BY npsn ASC)";
    return daftarPilihan(db(), kSql, "Error Kueri Sekolah:");
}

// On failure: [] and "Error Kueri Semester: <text>" on standard output.
std::vector<SelectOption> App::GetSemester() {
    static constexpr const char* kSql = R"(SELECT semester_id, nama_semester FROM semester ORDER BY semester_id DESC)";
    return daftarPilihan(db(), kSql, "Error Kueri Semester:");
}

// On failure (no pool, no active semester, a NULL id, a failed statement): "".
std::string App::GetSemesterAktif() {
    static constexpr const char* kSql =
        R"(SELECT semester_id FROM semester WHERE periode_aktif = '1' ORDER BY semester_id DESC LIMIT 1)";
    Pool* pool = db();
    if (!pool) return {};
    try {
        auto r = kueri(*pool, kSql);
        if (r.empty() || r[0][0].is_null()) return {};
        return r[0][0].as<std::string>();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace sorvanta
