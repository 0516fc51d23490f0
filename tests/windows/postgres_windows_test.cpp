// PostgreSQL's client programs on a Windows machine, under wine: found in a
// Program Files\PostgreSQL\<version>\bin folder and in the bin folder of a
// PostgreSQL service, and run with arguments, environment and files whose
// names leave the ANSI code page, exactly as given.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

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
