// Operations of the application itself.
#include "core/app.h"

namespace sorvanta {

AppInfo App::GetAppInfo() { return {"2.23"}; }

void App::Log(const std::string& level, const std::string& message) { log_.tulis(level, message); }

void App::LogFrontend(const std::string& level, const std::string& message) { Log("FRONTEND-" + level, message); }

}  // namespace sorvanta
