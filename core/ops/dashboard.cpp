// Dashboard figures of one semester.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

DashboardStats App::GetDashboardStats(const std::string&) { return {}; }

}  // namespace sorvanta
