/*
 * Implements the file helpers with plain POSIX calls. Files are created with mode 0600, and
 * existing ones are examined or tightened through their mode bits. replaceFile builds the content
 * in a temporary file, syncs it and renames it into place, so the path leads to the old content or
 * the new. The functions share no state.
 */
#include "core/platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/path_text.h"

namespace sorvanta {

std::optional<std::string> environmentVariable(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
}

std::filesystem::path defaultDataFolder(
    const std::function<std::optional<std::string>(const std::string&)>& environment) {
    // A variable set to an empty string counts as unset; with neither usable, the folder is
    // relative to the working directory.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty())
        return pathFromText(*xdg) / "sorvanta-wirantu-helper";
    if (auto home = environment("HOME"); home && !home->empty())
        return pathFromText(*home) / ".local/share/sorvanta-wirantu-helper";
    return std::filesystem::path("sorvanta-wirantu-helper");
}

bool appendToFile(const std::filesystem::path& file, std::string_view bytes) {
    // Owner-only from its first byte: the log names students and parents.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as failure too, and the remainder is not retried.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written;
}

std::optional<OpenAccess> othersAccess(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // For mode 0640 the group bit 040 survives the mask and who becomes "mode 0640"; 0600 leaves
    // zero and nothing is reported.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return std::nullopt;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return OpenAccess{std::string("mode ") + mode,
                      "izinnya sebaiknya u=rw (0600) atau lebih ketat: chmod 600 \"" + file.string() + "\""};
}

bool makeOwnerOnly(const std::filesystem::path& file, bool create) {
    if (create) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::close(fd);
    }
    // The mode given to open applies only to a file it creates, so an existing one needs this
    // chmod; without create, a missing file fails here.
    return ::chmod(file.c_str(), 0600) == 0;
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool replaceFile(const std::filesystem::path& file, const std::string& content, std::string& error) {
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    // mkstemp fills in the XXXXXX within temp itself, which then holds the real name.
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());  // created 0600, owner only
    if (fd < 0) {
        error = "tidak dapat membuat berkas di \"" + file.parent_path().string() + "\": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // errno is read before close and unlink, which may overwrite it.
        error = what + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) return fail("tidak dapat mengatur izin berkas");
    for (std::size_t done = 0; done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("tidak dapat menulis \"" + temp + "\"");
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (::fsync(fd) != 0) return fail("tidak dapat menulis \"" + temp + "\"");
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "tidak dapat mengganti \"" + file.string() + "\": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // The new file is already in place, so a failed folder sync does not change the result.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace sorvanta
