// Folders named by a version number ("9.6", "15", "16"), found in a parent
// folder: the layout of PostgreSQL's installations on both systems.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace sorvanta {

// "15.4" as {15, 4}; nothing usable as {}.
inline std::vector<int> versionNumbers(const std::string& text) {
    std::vector<int> out;
    int n = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n * 10) + (c - '0');
            if (n > 100000) return {};
        } else if (c == '.' && n >= 0) {
            out.push_back(n);
            n = -1;
        } else {
            return {};
        }
    }
    if (n < 0) return {};
    out.push_back(n);
    return out;
}

// `parent`/<version>/`below` for each version folder that has it, the
// newest version first.
inline std::vector<std::filesystem::path> versionFolders(const std::filesystem::path& parent,
                                                         const std::string& below) {
    std::vector<std::pair<std::vector<int>, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        auto version = versionNumbers(entry.path().filename().string());
        if (version.empty()) continue;
        auto folder = entry.path() / below;
        if (std::filesystem::is_directory(folder, ec)) found.emplace_back(std::move(version), std::move(folder));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::filesystem::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

}  // namespace sorvanta
