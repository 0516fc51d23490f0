// The Windows side: the environment read as UTF-16, access read from the
// file's DACL, and a replacement written with an owner-only DACL and moved
// over the old file with MoveFileExW.
#include "core/platform/files.h"
#include "core/platform/files_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "core/path_text.h"

namespace sorvanta {

namespace {

// The first call has no output buffer and only returns the byte count, and the second fills a
// string of that size: L"é" is one UTF-16 unit but gives n = 2. Empty text returns early because
// the API treats a zero length as an error.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// The number must be fetched before any other API call can change the thread's last error. A code
// the system has no text for comes back as "kode" and the number.
std::string errorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n ? std::wstring(text, n) : L"kode " + std::to_wstring(code);
    if (text) LocalFree(text);
    // System messages end in a full stop and a line break, so "Access is denied.\r\n" is cut to
    // "Access is denied" and fits inside a longer message.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return utf8(message);
}

// Windows allocates the security descriptors held here with LocalAlloc, so a unique_ptr to one
// must release it with LocalFree, not delete.
struct LocalDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

// The SID of the user running the program, as text ("S-1-5-21-...").
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This call is expected to fail: a SID varies in length, so it only reports the buffer size
    // needed. A size still at 0 skips the second call and leaves the result empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::wstring out;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            out = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return out;
}

std::wstring sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring out = text;
    LocalFree(text);
    return out;
}

// "DOMAIN\name" as Windows shows the account, else its SID.
std::string accountName(PSID sid) {
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    // The lookup fails for a SID that no longer belongs to an account, such as a deleted user's,
    // and the SID text stands in. Some well-known accounts have no domain and are shown by name
    // alone.
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return utf8(domainSize && domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    return utf8(sidText(sid));
}

}  // namespace

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring key = wide(name);
    // A variable set to empty text also gives size 0, so only the last error tells it from a
    // missing one. Clearing it first keeps an older error from deciding the answer.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The size query counts the terminating null but the filling call does not: for "abc" they
    // return 4 and 3, and the resize drops the extra character.
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(key.c_str(), value.data(), size);
    value.resize(size);
    return utf8(value);
}

// The descriptor stays the caller's: `owner`, `dacl` and each ACE below point into it, so it must
// outlive the loop.
std::vector<std::string> accountsBesidesOwner(void* descriptor) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return {};
    if (!present || !dacl) return {"Everyone"};  // no DACL at all lets everyone in

    const std::wstring me = currentUserSid();
    // The generic bits are tested too, since an ACE may carry them unmapped. An entry granting
    // only attributes or synchronisation shares no bit with this mask and is passed over.
    constexpr ACCESS_MASK kReadOrWrite =
        FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE | GENERIC_ALL;
    std::vector<std::string> who;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        // An inherit-only ACE is a template for children and grants nothing on this object itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & kReadOrWrite) == 0) continue;
        // The SID is stored inline at the end of the ACE, and SidStart is merely its first DWORD,
        // hence the address.
        PSID sid = &allowed->SidStart;
        if ((owner && EqualSid(sid, owner)) || sidText(sid) == me || IsWellKnownSid(sid, WinLocalSystemSid) ||
            IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerRightsSid))
            continue;
        std::string name = accountName(sid);
        // An account may hold several ACEs; it is named once, at the place of its first.
        if (std::find(who.begin(), who.end(), name) == who.end()) who.push_back(name);
    }
    return who;
}

// An empty answer means either that nobody else has access or that the security information could
// not be read.
std::optional<OpenAccess> othersAccess(const std::filesystem::path& file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    std::unique_ptr<void, LocalDeleter> hold(descriptor);
    const auto who = accountsBesidesOwner(descriptor);
    if (who.empty()) return std::nullopt;
    std::string list;
    for (const auto& w : who) list += (list.empty() ? "" : ", ") + w;
    return OpenAccess{
        list, "izinkan hanya pemiliknya: icacls \"" + pathText(file) + "\" /inheritance:r /grant:r \"%USERNAME%:F\""};
}

namespace {

// Only the user running the program, SYSTEM and the Administrators, not
// inherited from the folder (a folder named by SORVANTA_DATA_DIR may let
// others in); nullptr when it cannot be made.
std::unique_ptr<void, LocalDeleter> ownerOnlyDescriptor() {
    // "D:P" marks the DACL protected, which is what blocks inheritance from the folder. Each entry
    // allows (A) full file access (FA): to the user's SID, to SYSTEM (SY) and to the
    // Administrators (BA).
    const std::wstring sddl = L"D:P(A;;FA;;;" + currentUserSid() + L")(A;;FA;;;SY)(A;;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return std::unique_ptr<void, LocalDeleter>(descriptor);
}

}  // namespace

std::filesystem::path defaultDataFolder(const std::function<std::optional<std::string>(const std::string&)>&) {
    return std::filesystem::path(L"C:\\Sorvanta\\Sorvanta_Wirantu_Helper");
}

// Opens and closes the file on each call, creating it when missing with the access its folder
// hands down. Full sharing lets others read, append to or rename it meanwhile. A short write
// counts as failure, though the bytes that got through stay in the file.
bool appendToFile(const std::filesystem::path& file, std::string_view bytes) {
    // FILE_APPEND_DATA alone: every write lands at the end, as O_APPEND does.
    HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

// With `create`, a new file has the restricted DACL from its first moment, never the folder's.
// Without it, only the DACL of an existing file is replaced; contents and owner are not touched.
bool makeOwnerOnly(const std::filesystem::path& file, bool create) {
    const auto descriptor = ownerOnlyDescriptor();
    if (!descriptor) return false;
    if (create) {
        // Made with the access list; one already there gets it below.
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        // Only an existing file falls through to have its DACL replaced; any other error ends
        // here.
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted)) return false;
    // The API takes a non-const name, so it gets a private copy.
    std::wstring name = file.wstring();
    return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 dacl, nullptr) == ERROR_SUCCESS;
}

// Identifies the file itself, not its path, so two hard links to one file give equal results.
// FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too. The index halves are joined into 64 bits:
// high 1 and low 2 give 4294967298.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file) {
    HANDLE h = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!read) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The old file is untouched until the final move, so a failure before it leaves the former content
// in place. The order is fixed: write, flush, close, then move.
bool replaceFile(const std::filesystem::path& file, const std::string& content, std::string& error) {
    const auto descriptor = ownerOnlyDescriptor();
    if (!descriptor) {
        error = "tidak dapat menyiapkan izin berkas: " + errorText(GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};

    // The process id separates programs and the atomic counter separates threads and calls: the
    // first replacement of "a.json" in process 4120 uses "a.json.4120-1.baru". It sits in the
    // target's folder because this move cannot cross volumes.
    static std::atomic<unsigned> counter{0};
    auto temp = file;
    temp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".baru";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = "tidak dapat membuat berkas di \"" + pathText(file.parent_path()) + "\": " + errorText(GetLastError());
        return false;
    }
    bool written = true;
    // WriteFile takes a 32-bit length, so content goes out in pieces of at most 1 MiB: 2.5 MiB
    // takes three writes if each is complete. Requiring n > 0 keeps a write without progress from
    // looping forever. Empty content skips the loop and yields an empty file.
    for (std::size_t done = 0; written && done < content.size();) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        written = WriteFile(h, content.data() + done, chunk, &n, nullptr) && n > 0;
        done += n;
    }
    // The data must reach the disk before the name points to it, or a power cut could leave the
    // new name on incomplete content.
    written = written && FlushFileBuffers(h);
    // Saved now because CloseHandle and the building of the message may overwrite it.
    const DWORD writeError = GetLastError();
    // The handle shares nothing, so the move or the delete below would be refused while it is
    // open.
    CloseHandle(h);
    if (!written) {
        error = "tidak dapat menulis \"" + pathText(temp) + "\": " + errorText(writeError);
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "tidak dapat mengganti \"" + pathText(file) + "\": " + errorText(GetLastError());
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sorvanta
