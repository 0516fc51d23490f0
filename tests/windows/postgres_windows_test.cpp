// PostgreSQL's client programs on a Windows machine, under wine: found in a
// Program Files\PostgreSQL\<version>\bin folder and in the bin folder of a
// PostgreSQL service, and run with arguments, environment and files whose
// names leave the ANSI code page, exactly as given; given none of this
// process's handles and only the environment they need; and ended with the
// program that started them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/platform/postgres_folders.h"
#include "core/platform/process.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

fs::path here() {
    wchar_t buffer[MAX_PATH];
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return fs::path(buffer).parent_path();
}

fs::path programFiles() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ProgramFiles", buffer, MAX_PATH);
    return fs::path(std::wstring(buffer, n));
}

bool contains(const std::vector<fs::path>& folders, const fs::path& folder) {
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) { return fs::equivalent(f, folder); });
}

// The stand-in program put where an installation leaves pg_dump.exe.
void placeTool(const fs::path& bin) {
    fs::create_directories(bin);
    fs::copy_file(here() / "fake_postgres_tool.exe", bin / "pg_dump.exe", fs::copy_options::overwrite_existing);
}

}  // namespace

TEST(PostgresWindows, ProgramFilesAndServiceFoldersAreFound) {
    const fs::path installed = programFiles() / L"PostgreSQL" / L"15" / L"bin";
    placeTool(installed);
    // A server installed as a service elsewhere (the report-card
    // application's own, say): its pg_ctl.exe names the folder.
    const fs::path service = fs::temp_directory_path() / L"Aplikasi Rapor \u015E" / L"pgsql" / L"bin";
    placeTool(service);
    const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\sorvanta-uji-postgresql";
    HKEY h;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const std::wstring image =
        L"\"" + (service / L"pg_ctl.exe").wstring() + L"\" runservice -N \"rapor\" -D \"C:\\data\"";
    RegSetValueExW(h, L"ImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                   static_cast<DWORD>((image.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);

    const auto folders = postgresFolders();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    EXPECT_TRUE(contains(folders, installed));
    EXPECT_TRUE(contains(folders, service));
    EXPECT_EQ(programFile("pg_dump"), "pg_dump.exe");

    ProgramCall call;
    call.program = installed / "pg_dump.exe";
    call.args = {"--version"};
    const auto run = runProgram(call);
    EXPECT_EQ(run.exitCode, 0) << run.error;
    EXPECT_NE(run.out.find("(PostgreSQL) 15"), std::string::npos) << run.out;
}

TEST(PostgresWindows, ArgumentsEnvironmentAndFilesReachTheProgramExactly) {
    const fs::path folder = fs::temp_directory_path() / L"Siti Nur'aini \u015Cahab \u65E5\u672C";
    fs::create_directories(folder);
    const fs::path input = folder / L"cadangan \u015E.dump";
    const fs::path output = folder / L"keluaran \u65E5.txt";
    { std::ofstream(input, std::ios::binary) << "isi cadangan\n"; }
    { std::ofstream(output, std::ios::binary) << "lama dan lebih panjang dari isi baru\n"; }
    ProgramCall call;
    call.program = here() / "fake_postgres_tool.exe";
    call.args = {"--dbname=rapor sekolah", "with \"quotes\" \\\" and\\", "trailing\\", "", "Ş日本"};
    call.env = {{"PGPASSWORD", "rahasia"}};
    call.input = input;
    call.output = output;
    std::vector<std::string> lines;
    call.onErrorLine = [&](const std::string& line) { lines.push_back(line); };
    const auto run = runProgram(call);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 3);
    std::vector<std::string> expected;
    for (const auto& a : call.args) expected.push_back("arg: " + a);
    expected.push_back("PGPASSWORD set");
    EXPECT_EQ(lines, expected);
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "isi cadangan\n");
}

// An inheritable handle of this process is not the child's, and its
// environment is the path, SystemRoot, the locale and the call's own.
TEST(PostgresWindows, OnlyItsStreamsAndTheEnvironmentItNeeds) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE event = CreateEventW(&inherit, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    SetEnvironmentVariableW(L"SORVANTA_DAPODIK_PASSWORD", L"rahasia");
    ProgramCall call;
    call.program = here() / "fake_postgres_tool.exe";
    call.args = {"--laporan", std::to_string(reinterpret_cast<std::uintptr_t>(event))};
    call.env = {{"PGPASSWORD", "rahasia"}};
    std::vector<std::string> lines;
    call.onErrorLine = [&](const std::string& line) { lines.push_back(line); };
    const auto run = runProgram(call);
    SetEnvironmentVariableW(L"SORVANTA_DAPODIK_PASSWORD", nullptr);
    CloseHandle(event);
    ASSERT_TRUE(run.started) << run.error;
    std::set<std::string> names;
    for (const auto& line : lines) {
        if (line.rfind("env: ", 0) == 0) {
            std::string name = line.substr(5);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
            names.insert(name);
        }
    }
    EXPECT_TRUE(names.count("PATH"));
    EXPECT_TRUE(names.count("PGPASSWORD"));
    EXPECT_FALSE(names.count("SORVANTA_DAPODIK_PASSWORD"));
    for (const auto& name : names) {
        // Wine gives every process its own variables and SystemDrive.
        const bool wine = name.rfind("WINE", 0) == 0 || name == "SYSTEMDRIVE";
        const bool needed = name == "PATH" || name == "SYSTEMROOT" || name == "PGPASSWORD" || name == "LANG" ||
                            name.rfind("LC_", 0) == 0;
        EXPECT_TRUE(needed || wine) << name;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "handle: closed"), lines.end());
}

// The program that runs pg_dump dies: pg_dump goes with it. (The dying
// program is this test program again, running only the helper below.)
TEST(PostgresWindows, ItEndsWithTheProgram) {
    const fs::path pidFile = fs::temp_directory_path() / "sorvanta-tidur.pid";
    fs::remove(pidFile);
    std::wstring command = L"\"" + (here() / "windows_unit_tests.exe").wstring() +
                           L"\" --gtest_filter=PostgresWindows.HelperRunsAToolThatSleeps";
    SetEnvironmentVariableW(L"SORVANTA_UJI_TIDUR", pidFile.wstring().c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION helper{};
    const BOOL created =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &helper);
    SetEnvironmentVariableW(L"SORVANTA_UJI_TIDUR", nullptr);
    ASSERT_TRUE(created);
    CloseHandle(helper.hThread);
    DWORD pid = 0;
    for (int i = 0; i < 200 && !pid; ++i) {
        Sleep(50);
        std::ifstream in(pidFile);
        in >> pid;
    }
    ASSERT_NE(pid, 0u) << "the tool never started";
    HANDLE tool = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(WaitForSingleObject(tool, 200), static_cast<DWORD>(WAIT_TIMEOUT)) << "it runs while its program does";
    TerminateProcess(helper.hProcess, 9);
    CloseHandle(helper.hProcess);
    EXPECT_EQ(WaitForSingleObject(tool, 10000), static_cast<DWORD>(WAIT_OBJECT_0)) << "it ended with its program";
    CloseHandle(tool);
    fs::remove(pidFile);
}

// The program ItEndsWithTheProgram kills: it runs the stand-in, which
// sleeps, and waits for it. Skipped in a run of its own.
TEST(PostgresWindows, HelperRunsAToolThatSleeps) {
    const char* pidFile = std::getenv("SORVANTA_UJI_TIDUR");
    if (!pidFile) GTEST_SKIP() << "only as ItEndsWithTheProgram's helper";
    ProgramCall call;
    call.program = here() / "fake_postgres_tool.exe";
    call.args = {"--tidur", pidFile};
    (void)runProgram(call);
}
