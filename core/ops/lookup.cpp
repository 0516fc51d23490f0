// Lookups of the login view: schools, semesters and the active semester.
#include "core/app.h"
#include "core/db/access.h"

namespace sorvanta {

namespace {

// A two-column pick list; a row with a NULL in either column is left out.
SelectOption readOption(const pqxx::row& row) { return {row[0].as<std::string>(), row[1].as<std::string>()}; }

}  // namespace

std::string App::semesterAtauAktif(const std::string& semesterId) {
    return semesterId.empty() ? GetSemesterAktif() : semesterId;
}

// On failure: [] and "Error Kueri Sekolah: <text>" on standard output.
std::vector<SelectOption> App::GetSekolah() {
    static constexpr const char* kSql = R"(SELECT sekolah_id, nama FROM tabel_sekolah ORDER BY npsn ASC)";
    return readList<SelectOption>(db(), ListFailure::toStdout("Error Kueri Sekolah:"), kSql, readOption);
}

// On failure: [] and "Error Kueri Semester: <text>" on standard output.
std::vector<SelectOption> App::GetSemester() {
    static constexpr const char* kSql = R"(SELECT semester_id, nama_semester FROM semester ORDER BY semester_id DESC)";
    return readList<SelectOption>(db(), ListFailure::toStdout("Error Kueri Semester:"), kSql, readOption);
}

// On failure (no pool, no active semester, a NULL id, a failed statement): "".
std::string App::GetSemesterAktif() {
    static constexpr const char* kSql =
        R"(SELECT semester_id FROM semester WHERE periode_aktif = '1' ORDER BY semester_id DESC LIMIT 1)";
    Pool* pool = db();
    if (!pool) return {};
    std::string error;
    return readFirst<std::string>(*pool, error, kSql, firstColumn<std::string>).value_or("");
}

}  // namespace sorvanta
