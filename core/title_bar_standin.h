// Where there is no Windows title bar to colour, the shell registers its
// window here by title, so the title-bar task finds it and the ready signal
// flows exactly as on Windows. The colours are only remembered.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sorvanta {

void standInRegisterWindow(const std::string& title);
std::map<std::uint32_t, std::uint32_t> standInAttributes(const std::string& title);

}  // namespace sorvanta
