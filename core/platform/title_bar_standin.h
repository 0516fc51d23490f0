// Where there is no Windows title bar to colour, the shell registers its
// window here by title, so the title-bar task finds it and the ready signal
// flows exactly as on Windows.
#pragma once

#include <string>

namespace sorvanta {

void standInRegisterWindow(const std::string& title);

}  // namespace sorvanta
