// The settings' Windows side under wine: the default data folder, a data
// folder whose name leaves the ANSI code page, the settings file replaced in
// one step, and the owner-only check read from the file's DACL.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/config/settings.h"
#include "core/path_text.h"
#include "core/platform/files.h"
#include "core/platform/files_win32.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

// A user's folder as schools name them, with characters no ANSI code page
// holds all of.
const std::wstring kUserFolder = L"Siti Nur'aini \u015Cahab \u65E5\u672C";

fs::path freshFolder(const std::wstring& name) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto folder = fs::temp_directory_path() / ("sorvanta-" + test) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes `file` anew with `content` and the access `sddl` describes (wine
// takes a file's access only when it is created).
void createWithAccess(const fs::path& file, const std::wstring& sddl, const std::string& content) {
    DeleteFileW(file.c_str());
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, sd, FALSE};
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(sd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
}

class EnvironmentVariable {
public:
    EnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }

private:
    const wchar_t* name_;
};

}  // namespace

TEST(WindowsSettings, DataFolderDefaultIgnoresHomeAndXdg) {
    auto s = loadSettings([](const std::string& key) -> std::optional<std::string> {
        if (key == "HOME") return "C:\\Users\\guru";
        if (key == "XDG_DATA_HOME") return "C:\\xdg";
        return std::nullopt;
    });
    EXPECT_EQ(s.dataDir.wstring(), L"C:\\Sorvanta\\Sorvanta_Wirantu_Helper");
}

// SORVANTA_DATA_DIR set by Windows itself (UTF-16) reaches every file of the
// folder with its name whole: settings, log and the messages that name it.
TEST(WindowsSettings, NonAsciiDataFolderFromTheEnvironment) {
    const auto folder = freshFolder(kUserFolder);
    EnvironmentVariable dir(L"SORVANTA_DATA_DIR", folder.wstring());
    EnvironmentVariable port(L"SORVANTA_RAPOR_USER", L"guru \u015C");

    auto s = loadSettings();
    ASSERT_EQ(s.dataDir.wstring(), folder.wstring());
    EXPECT_EQ(s.rapor.user, "guru \xC5\x9C");
    EXPECT_EQ(processEnv("SORVANTA_DATA_DIR"), pathText(folder));

    std::string error;
    ASSERT_TRUE(writeSettingsFile(settingsFile(s), {{"SORVANTA_RAPOR_PORT", "6000"}}, error)) << error;
    EXPECT_EQ(contentOf(folder / L"sorvanta.conf"), "SORVANTA_RAPOR_PORT=6000\n");
    EXPECT_EQ(loadSettings().rapor.port, 6000);

    ActivityLog(s.dataDir).write("INFO", "mulai");
    EXPECT_NE(contentOf(folder / L"app.log").find("[INFO] mulai"), std::string::npos);

    const auto missing = folder / L"tidak ada \u015C";
    EXPECT_FALSE(writeSettingsFile(missing / L"sorvanta.conf", {{"SORVANTA_RAPOR_PORT", "1"}}, error));
    EXPECT_NE(error.find(pathText(missing)), std::string::npos) << error;
    EXPECT_NE(error.find("\xC5\x9C"), std::string::npos) << "named in UTF-8: " << error;
    fs::remove_all(folder.parent_path());
}

TEST(WindowsSettings, EnvironmentVariableSetButEmptyIsEmpty) {
    EnvironmentVariable empty(L"SORVANTA_KOSONG", L"");
    EXPECT_EQ(environmentVariable("SORVANTA_KOSONG"), std::optional<std::string>(""));
    EXPECT_EQ(environmentVariable("SORVANTA_TIDAK_ADA"), std::nullopt);
}

// The new file replaces the old one in one step (a second name of the old
// file keeps the old content whole), again and again, leaves no temporary
// file and is the owner's alone where the old one let everyone in.
TEST(WindowsSettings, SettingsFileReplacedInOneStepOwnerOnly) {
    const auto folder = freshFolder(kUserFolder);
    const auto file = folder / L"sorvanta.conf";
    createWithAccess(file, L"D:P(A;;FA;;;WD)", "# sekolah\r\nSORVANTA_RAPOR_PORT=6000\r\n");
    ASSERT_TRUE(othersAccess(file)) << "everyone may open the old file";
    ASSERT_TRUE(CreateHardLinkW((folder / L"salinan-lama").c_str(), file.c_str(), nullptr));

    std::string error;
    ASSERT_TRUE(writeSettingsFile(file, {{"SORVANTA_RAPOR_PORT", "7000"}}, error)) << error;
    ASSERT_TRUE(writeSettingsFile(file, {{"SORVANTA_RAPOR_HOST", "10.0.0.2"}}, error)) << error;
    EXPECT_EQ(contentOf(folder / L"salinan-lama"), "# sekolah\r\nSORVANTA_RAPOR_PORT=6000\r\n");
    EXPECT_EQ(contentOf(file), "# sekolah\r\nSORVANTA_RAPOR_PORT=7000\r\nSORVANTA_RAPOR_HOST=10.0.0.2\n");

    std::vector<std::wstring> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().wstring());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"salinan-lama", L"sorvanta.conf"}));

    EXPECT_EQ(othersAccess(file), std::nullopt) << othersAccess(file)->who;
    EnvironmentVariable dir(L"SORVANTA_DATA_DIR", folder.wstring());
    EXPECT_TRUE(loadSettings().warnings.empty()) << loadSettings().warnings.front();
    // Wine shows a file that grants its owner nothing as read-only.
    SetFileAttributesW((folder / L"salinan-lama").c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder.parent_path());
}

// A settings file others may read is named with who may and the command
// that stops it. (Wine keeps a file's access as mode bits: only the owner
// and Everyone survive there; the table below covers the other accounts.)
TEST(WindowsSettings, SettingsFileOthersMayReadIsWarnedAbout) {
    const auto folder = freshFolder(kUserFolder);
    const auto file = folder / L"sorvanta.conf";
    EnvironmentVariable dir(L"SORVANTA_DATA_DIR", folder.wstring());
    for (const bool everyone : {false, true}) {
        createWithAccess(file,
                         std::wstring(L"D:P(A;;FA;;;OW)(A;;FA;;;SY)(A;;FA;;;BA)") + (everyone ? L"(A;;FR;;;WD)" : L""),
                         "SORVANTA_RAPOR_PASSWORD=rahasia\n");
        auto s = loadSettings();
        EXPECT_EQ(s.rapor.password, "rahasia");
        if (!everyone) {
            EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
        } else {
            ASSERT_EQ(s.warnings.size(), 1u);
            EXPECT_NE(s.warnings[0].find("(Everyone)"), std::string::npos) << s.warnings[0];
            EXPECT_NE(s.warnings[0].find("icacls \"" + pathText(file) + "\""), std::string::npos) << s.warnings[0];
        }
    }
    fs::remove_all(folder.parent_path());
}

// Which allowing entries of a DACL open the file to others.
TEST(WindowsSettings, AccountsBesidesTheOwnerFromTheDacl) {
    const struct {
        const wchar_t* sddl;
        std::vector<std::string> named;
    } cases[] = {
        {L"O:BUD:P(A;;FA;;;BU)", {}},  // the owner itself
        {L"O:SYD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;OW)", {}},
        {L"O:SYD:P(A;;FW;;;BU)", {"BUILTIN\\Users"}},
        {L"O:SYD:P(A;;FR;;;WD)(A;;GA;;;AU)(A;;FR;;;WD)", {"Everyone", "NT AUTHORITY\\Authenticated Users"}},
        {L"O:SYD:P(A;;0x100000;;;WD)", {}},  // SYNCHRONIZE alone opens nothing
        {L"O:SYD:P(A;OICIIO;FA;;;WD)", {}},  // only for what the folder holds
        {L"O:SYD:P(D;;FA;;;BU)(A;;FR;;;BG)", {"BUILTIN\\Guests"}},
        {L"O:SY", {"Everyone"}},  // no DACL at all
    };
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr));
        EXPECT_EQ(accountsBesidesOwner(sd), c.named) << pathText(c.sddl);
        LocalFree(sd);
    }
}
