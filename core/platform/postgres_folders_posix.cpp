/*
 * Lists where PostgreSQL programs may be on a POSIX system: versioned package folders, and the
 * PATH split at its colons.
 */
#include "core/platform/postgres_folders.h"

#include <algorithm>

#include "core/platform/files.h"
#include "core/platform/versions.h"

namespace sorvanta {

std::vector<std::filesystem::path> postgresFolders() { return versionFolders("/usr/lib/postgresql", "bin"); }

std::string programFile(const std::string& name) { return name; }

std::vector<std::filesystem::path> pathFolders() {
    std::vector<std::filesystem::path> out;
    const std::string rest = environmentVariable("PATH").value_or("");
    // The last entry has no colon, so `end` becomes the length; "/a::/b" gives /a and /b.
    for (std::size_t start = 0; start <= rest.size();) {
        const auto end = std::min(rest.find(':', start), rest.size());
        if (end > start) out.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace sorvanta
