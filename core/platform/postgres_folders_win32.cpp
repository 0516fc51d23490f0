/*
 * Gathers candidate PostgreSQL folders from the registered services, then the installer's registry
 * entries, then the Program Files folders. Each candidate goes through one filter that keeps
 * existing directories and drops repeats, so the order of the sources is the order of preference.
 * The PATH is split separately, without that filter.
 */
#include "core/platform/postgres_folders.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "core/path_text.h"
#include "core/platform/files.h"
#include "core/platform/versions.h"

namespace sorvanta {

namespace {

std::wstring lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// A variable of the environment as UTF-16 (read as such, see files.h).
std::wstring environmentWide(const char* name) {
    return pathFromText(environmentVariable(name).value_or("")).wstring();
}

// A string value of `key`\`sub`, environment variables expanded.
std::wstring registryText(HKEY root, const std::wstring& sub, const wchar_t* value, REGSAM view) {
    HKEY key;
    if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring out;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
        // Registry text may be stored without its terminator, so one zeroed character is added and
        // the length measured afterwards: "abc" stored as 6 bytes gets room for 4 characters and
        // is cut to 3.
        out.resize(bytes / sizeof(wchar_t) + 1);
        if (RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(out.data()), &bytes) ==
            ERROR_SUCCESS)
            out.resize(wcsnlen(out.c_str(), out.size()));
        else
            out.clear();
    }
    RegCloseKey(key);
    if (type == REG_EXPAND_SZ && !out.empty()) {
        std::wstring expanded(32768, L'\0');
        const DWORD n = ExpandEnvironmentStringsW(out.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        // The count includes the terminating null, hence n - 1. A result too long for the buffer
        // leaves the text unexpanded.
        if (n > 0 && n <= expanded.size()) out = expanded.substr(0, n - 1);
    }
    return out;
}

std::vector<std::wstring> subkeys(HKEY root, const std::wstring& sub, REGSAM view) {
    std::vector<std::wstring> out;
    HKEY key;
    if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because the call overwrites the buffer size with the length of the
        // name it found. Key names have at most 255 characters, so 256 leaves room for the null.
        DWORD n = 256;
        if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name, n);
    }
    RegCloseKey(key);
    return out;
}

// The folder of the pg_ctl.exe a service's command line starts:
// "C:\...\bin\pg_ctl.exe" runservice -N ... (quoted or not).
std::filesystem::path pgCtlFolder(const std::wstring& imagePath) {
    const std::wstring wanted = L"pg_ctl.exe";
    // Lowering goes character by character and keeps the length, so the position also holds in the
    // original text.
    const auto at = lower(imagePath).find(wanted);
    if (at == std::wstring::npos) return {};
    // Cutting after the program name rather than at a space keeps unquoted paths with spaces
    // whole.
    std::wstring exe = imagePath.substr(0, at + wanted.size());
    if (!exe.empty() && exe.front() == L'"') exe.erase(0, 1);
    return std::filesystem::path(exe).parent_path();
}

void add(std::vector<std::filesystem::path>& out, const std::filesystem::path& folder) {
    std::error_code ec;
    // With the error code, a path that cannot be examined is skipped instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
    for (const auto& known : out)
        if (lower(known.wstring()) == lower(folder.wstring())) return;
    out.push_back(folder);
}

}  // namespace

std::vector<std::filesystem::path> postgresFolders() {
    std::vector<std::filesystem::path> out;
    // Both views are asked so that 32-bit and 64-bit entries are found whichever way this program
    // was built; a folder met twice is kept once.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        const std::wstring services = L"SYSTEM\\CurrentControlSet\\Services";
        for (const auto& name : subkeys(HKEY_LOCAL_MACHINE, services, view))
            add(out, pgCtlFolder(registryText(HKEY_LOCAL_MACHINE, services + L"\\" + name, L"ImagePath", view)));
    }
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        const std::wstring installations = L"SOFTWARE\\PostgreSQL\\Installations";
        for (const auto& id : subkeys(HKEY_LOCAL_MACHINE, installations, view)) {
            const auto base = registryText(HKEY_LOCAL_MACHINE, installations + L"\\" + id, L"Base Directory", view);
            if (!base.empty()) add(out, std::filesystem::path(base) / L"bin");
        }
    }
    // In a 32-bit process ProgramFiles names the x86 folder, and ProgramW6432 still gives the
    // 64-bit one.
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const auto programs = environmentWide(variable);
        if (programs.empty()) continue;
        for (const auto& folder : versionFolders(std::filesystem::path(programs) / L"PostgreSQL", "bin"))
            add(out, folder);
    }
    return out;
}

std::string programFile(const std::string& name) { return name + ".exe"; }

std::vector<std::filesystem::path> pathFolders() {
    std::vector<std::filesystem::path> out;
    const std::wstring path = environmentWide("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        // Without another semicolon `end` is the length, and the next start passes it and ends the
        // loop.
        const auto end = std::min(path.find(L';', start), path.size());
        if (end > start) out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace sorvanta
