// Paths to and from UTF-8 text. A plain std::string given to
// std::filesystem::path, or taken from path::string(), goes through the
// ANSI code page on Windows, which loses every character outside it (a user
// folder such as C:\Users\Siti Nur'aini Ŝ, say); the UTF-8 forms never do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvanta {

inline std::filesystem::path pathFromText(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string pathText(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace sorvanta
