// Operations of the application itself.
#include "core/app.h"
#include "core/version.h"

namespace sorvanta {

AppInfo App::GetAppInfo() { return {kVersion}; }

void App::Log(const std::string& level, const std::string& message) { log_.write(level, message); }

// Writes through Log with the level prefixed, so "ERROR" becomes "FRONTEND-ERROR" and stays
// distinguishable from the core's own lines.
void App::LogFrontend(const std::string& level, const std::string& message) { Log("FRONTEND-" + level, message); }

}  // namespace sorvanta
