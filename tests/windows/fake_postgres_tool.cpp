// Stands in for pg_dump.exe in the Windows tests. "--version" answers as
// PostgreSQL 15's does; "--tidur FILE" writes its process id to FILE and
// sleeps a minute (a dump that takes long); "--laporan HANDLE" writes to
// standard error the name of every environment variable it got and whether
// HANDLE (a handle value of the program that started it) is open in it.
// Otherwise each argument (as the program received it) and whether
// PGPASSWORD is set go to standard error, one per line, and standard input
// is copied to standard output.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 2 && std::wstring(argv[1]) == L"--version") {
        std::printf("pg_dump (PostgreSQL) 15.13\n");
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--tidur") {
        FILE* f = _wfopen(argv[2], L"w");
        if (f) {
            std::fprintf(f, "%lu", GetCurrentProcessId());
            std::fclose(f);
        }
        Sleep(60000);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--laporan") {
        for (const wchar_t* v = GetEnvironmentStringsW(); *v; v += std::wcslen(v) + 1) {
            const std::wstring entry(v);
            std::fprintf(stderr, "env: %s\n", utf8(entry.substr(0, entry.find(L'=', 1)).c_str()).c_str());
        }
        DWORD flags = 0;
        const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[2], nullptr, 10)));
        std::fprintf(stderr, "handle: %s\n", GetHandleInformation(handle, &flags) ? "open" : "closed");
        return 0;
    }
    for (int i = 1; i < argc; ++i) std::fprintf(stderr, "arg: %s\n", utf8(argv[i]).c_str());
    std::fprintf(stderr, "PGPASSWORD %s\n", GetEnvironmentVariableW(L"PGPASSWORD", nullptr, 0) ? "set" : "unset");
    char buffer[4096];
    DWORD n = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        DWORD written = 0;
        WriteFile(out, buffer, n, &written, nullptr);
    }
    return 3;
}
