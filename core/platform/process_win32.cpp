#include "core/platform/process.h"

#include "core/path_text.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvanta {

namespace {

constexpr std::size_t kErrTail = 16 * 1024;

// UTF-8 as UTF-16, never through the ANSI code page.
std::wstring utf16(const std::string& s) { return pathFromText(s).wstring(); }

// One argument as the C runtime splits a command line back: quoted, with
// the backslashes before a quote (or the closing quote) doubled.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring upper(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return s;
}

// The variables a child keeps of this process's environment: the path, the
// locale, and SystemRoot, without which Windows' socket library does not
// start in it.
bool inherited(const std::wstring& name) {
    const std::wstring n = upper(name);
    return n == L"PATH" || n == L"SYSTEMROOT" || n == L"LANG" || n.rfind(L"LC_", 0) == 0;
}

// Those variables with `extra` set over them (names compared without case,
// as Windows does), as CreateProcessW takes them.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; p && *p; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        // Entries such as "=C:=C:\" name drives' folders, not variables.
        const auto eq = entry.find(L'=', 1);
        if (eq != std::wstring::npos && inherited(entry.substr(0, eq))) entries.push_back(entry);
    }
    if (block) FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : extra) {
        const std::wstring key = upper(utf16(name)) + L"=";
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) { return upper(e.substr(0, key.size())) == key; }),
                      entries.end());
        entries.push_back(utf16(name) + L"=" + utf16(value));
    }
    std::sort(entries.begin(), entries.end(),
              [](const std::wstring& a, const std::wstring& b) { return upper(a) < upper(b); });
    std::wstring out;
    for (const auto& e : entries) out += e + L'\0';
    out += L'\0';
    return out;
}

// A job that kills its processes when its last handle closes: with this
// process, however it ends.
HANDLE killingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    bool open() {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        if (!CreatePipe(&read, &write, &sa, 0)) return false;
        return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
    }
    void closeWrite() {
        if (write) CloseHandle(write);
        write = nullptr;
    }
    ~Pipe() {
        closeWrite();
        if (read) CloseHandle(read);
    }
};

}  // namespace

// One child's whole life in one place (start, both pipes, the stop, the
// wait): split up, its handles would be shared across functions.
ProgramRun runProgram(const ProgramCall& call) {
    ProgramRun run;
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        run.error = "pipa tidak dapat dibuat (kode " + std::to_string(GetLastError()) + ")";
        return run;
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE in = CreateFileW(call.input.empty() ? L"NUL" : call.input.wstring().c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    HANDLE outFile = INVALID_HANDLE_VALUE;
    if (!call.output.empty()) {
        outFile = CreateFileW(call.output.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (outFile == INVALID_HANDLE_VALUE) {
            run.error = "berkas keluaran tidak dapat dibuka (kode " + std::to_string(GetLastError()) + ")";
            if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
            return run;
        }
    }
    if (in == INVALID_HANDLE_VALUE) {
        run.error = "berkas masukan tidak dapat dibuka (kode " + std::to_string(GetLastError()) + ")";
        if (outFile != INVALID_HANDLE_VALUE) CloseHandle(outFile);
        return run;
    }

    std::wstring commandLine = quoted(call.program.wstring());
    for (const auto& arg : call.args) commandLine += L" " + quoted(utf16(arg));
    std::wstring env = environmentBlock(call.env);
    HANDLE job = killingJob();
    // Only the three streams are inherited, not every inheritable handle
    // this process holds.
    HANDLE inheritedHandles[3] = {in, outFile != INVALID_HANDLE_VALUE ? outFile : out.write, err.write};
    SIZE_T attributesSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<char> attributesMemory(attributesSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesMemory.data());
    const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &attributesSize) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inheritedHandles,
                                                  sizeof inheritedHandles, nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = inheritedHandles[0];
    si.StartupInfo.hStdOutput = inheritedHandles[1];
    si.StartupInfo.hStdError = inheritedHandles[2];
    si.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION pi{};
    BOOL created = job && listed;
    if (created)
        created = CreateProcessW(
            call.program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, env.data(),
            nullptr, &si.StartupInfo, &pi);
    DWORD createError = GetLastError();
    if (listed) DeleteProcThreadAttributeList(attributes);
    // In the job before its first instruction, so nothing it starts escapes.
    if (created && !AssignProcessToJobObject(job, pi.hProcess)) {
        createError = GetLastError();
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        created = FALSE;
    }
    out.closeWrite();
    err.closeWrite();
    CloseHandle(in);
    if (outFile != INVALID_HANDLE_VALUE) CloseHandle(outFile);
    if (!created) {
        if (job) CloseHandle(job);
        run.error = "program tidak dapat dijalankan (kode " + std::to_string(createError) + ")";
        return run;
    }
    ResumeThread(pi.hThread);
    run.started = true;
    CloseHandle(pi.hThread);

    std::mutex mu;
    std::vector<std::string> lines;
    std::string errLine;
    // Reads `from` to its end, each chunk handed to `take` under the lock.
    auto reader = [&](HANDLE from, auto take) {
        return std::thread([&mu, from, take] {
            char buffer[8192];
            DWORD n = 0;
            while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                std::lock_guard lock(mu);
                take(buffer, n);
            }
        });
    };
    std::thread outReader = reader(out.read, [&](const char* buffer, DWORD n) { run.out.append(buffer, n); });
    std::thread errReader = reader(err.read, [&](const char* buffer, DWORD n) {
        run.err.append(buffer, n);
        if (run.err.size() > kErrTail) run.err.erase(0, run.err.size() - kErrTail);
        errLine.append(buffer, n);
        for (auto nl = errLine.find('\n'); nl != std::string::npos; nl = errLine.find('\n')) {
            std::string line = errLine.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            errLine.erase(0, nl + 1);
        }
    });
    auto deliver = [&] {
        std::vector<std::string> now;
        {
            std::lock_guard lock(mu);
            now.swap(lines);
        }
        if (call.onErrorLine)
            for (const auto& line : now) call.onErrorLine(line);
    };
    while (WaitForSingleObject(pi.hProcess, 100) == WAIT_TIMEOUT) {
        deliver();
        if (!run.stopped && call.stop && call.stop()) {
            run.stopped = true;
            TerminateProcess(pi.hProcess, 1);
        }
    }
    outReader.join();
    errReader.join();
    deliver();
    if (!errLine.empty() && call.onErrorLine) call.onErrorLine(errLine);
    DWORD code = 0;
    if (!run.stopped && GetExitCodeProcess(pi.hProcess, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    CloseHandle(job);
    return run;
}

std::string nullDevice() { return "NUL"; }

bool removeIfUnused(const std::filesystem::path& file) {
    // A program writing it holds it open without sharing deletion: the
    // delete is refused while it runs.
    return DeleteFileW(file.wstring().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace sorvanta
