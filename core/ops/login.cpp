// Administrator login.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

LoginResponse App::DoLogin(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&) {
    setSesiAdmin(false);
    return {};
}

void App::Logout() { setSesiAdmin(false); }

}  // namespace sorvanta
