// The operating system's side of the program's files: the environment, who
// besides its owner may open a file, making one owner-only, telling a file
// from one put in its place, and replacing a file in one step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvanta {

// A variable of the process environment as UTF-8 (on Windows read as
// UTF-16, never through the ANSI code page); nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// The program's data folder when the settings name none, from an environment
// lookup: C:\Sorvanta\Sorvanta_Wirantu_Helper on Windows; on POSIX
// $XDG_DATA_HOME/sorvanta-wirantu-helper, else under ~/.local/share.
std::filesystem::path defaultDataFolder(
    const std::function<std::optional<std::string>(const std::string&)>& environment);

// Who besides the file's owner may read or write `file`, and how to stop
// it. On POSIX that is the group and other mode bits ("mode 0644"); on
// Windows every account an allowing ACE lets read or write it, other than
// the owner, the user running the program, SYSTEM and the Administrators.
// Nothing when only those may, or when the file cannot be examined.
struct OpenAccess {
    std::string who;     // "mode 0644"; "Everyone, BUILTIN\Users"
    std::string remedy;  // the command that makes the file owner-only
};
std::optional<OpenAccess> othersAccess(const std::filesystem::path& file);

// Makes `file` owner-only (with `create`, an empty one made when missing):
// mode 0600 on POSIX; on Windows an access list for the user running the
// program, SYSTEM and the Administrators alone, not inherited from the
// folder. False when the file is not there (and not made) or cannot be
// changed.
bool makeOwnerOnly(const std::filesystem::path& file, bool create);

// Which file a path names now, so that one put in its place (deleted and
// made again, or renamed over it) is told apart: the device and inode on
// POSIX, the volume serial number and file index on Windows. Nothing when
// the path names no file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file);

// Appends `bytes` to `file` (made when missing, owner-only on POSIX) with a
// single write, opening and closing it each time so that concurrent writers
// never share a handle. False when the file cannot be opened.
bool appendToFile(const std::filesystem::path& file, std::string_view bytes);

// Writes `content` to a new file beside `file` that only its owner (on
// Windows also SYSTEM and the Administrators) may open, flushes it to disk
// and renames it over `file`, replacing an existing one in one step: a crash
// leaves the old file or the new one, never half of one. False with the
// reason in `error`.
bool replaceFile(const std::filesystem::path& file, const std::string& content, std::string& error);

}  // namespace sorvanta
