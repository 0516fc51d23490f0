// Lookups of the login view: schools, semesters and the active semester.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

std::string App::semesterAtauAktif(const std::string& semesterId) {
    return semesterId.empty() ? GetSemesterAktif() : semesterId;
}

// On failure: [].
std::vector<SelectOption> App::GetSekolah() { return {}; }

// On failure: [].
std::vector<SelectOption> App::GetSemester() { return {}; }

// On failure: "".
std::string App::GetSemesterAktif() { return {}; }

}  // namespace sorvanta
