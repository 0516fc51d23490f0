#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/settings.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

EnvLookup envDari(std::map<std::string, std::string> m) {
    return [m](const std::string& k) -> std::optional<std::string> {
        auto it = m.find(k);
        if (it == m.end()) return std::nullopt;
        return it->second;
    };
}

fs::path folderSementara() {
    auto p = fs::temp_directory_path() / ("sorvanta-settings-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

}  // namespace

TEST(SettingsTest, Defaults) {
    auto s = loadSettings(envDari({{"HOME", "/home/guru"}}));
    EXPECT_EQ(s.rapor.host, "127.0.0.1");
    EXPECT_EQ(s.rapor.port, 55575);
    EXPECT_EQ(s.rapor.user, "postgres");
    EXPECT_EQ(s.rapor.password, "");
    EXPECT_EQ(s.rapor.dbname, "dbraporkemdikbud25");
    EXPECT_EQ(s.dapodik.host, "127.0.0.1");
    EXPECT_EQ(s.dapodik.port, 54532);
    EXPECT_EQ(s.dapodik.user, "dapodik_user");
    EXPECT_EQ(s.dapodik.dbname, "pendataan");
    EXPECT_EQ(s.dataDir, fs::path("/home/guru/.local/share/sorvanta-wirantu-helper"));
}

TEST(SettingsTest, EnvironmentOverridesFileOverridesDefaults) {
    auto dir = folderSementara();
    {
        std::ofstream f(dir / "sorvanta.conf");
        f << "# kata sandi sekolah\n"
             "SORVANTA_RAPOR_PASSWORD= rahasia sekolah \n"
             "SORVANTA_RAPOR_PORT=6000\n"
             "SORVANTA_DAPODIK_PASSWORD=dapo\r\n"
             "\n"
             "baris tanpa tanda sama dengan\n";
    }
    auto s = loadSettings(envDari({{"SORVANTA_DATA_DIR", dir.string()},
                                   {"SORVANTA_RAPOR_PORT", "7000"},
                                   {"SORVANTA_DAPODIK_DBNAME", "pendataan2"}}));
    EXPECT_EQ(s.dataDir, dir);
    EXPECT_EQ(s.rapor.password, " rahasia sekolah ") << "a password keeps its blanks";
    EXPECT_EQ(s.rapor.port, 7000) << "environment wins over the file";
    EXPECT_EQ(s.dapodik.password, "dapo");
    EXPECT_EQ(s.dapodik.dbname, "pendataan2");
    fs::remove_all(dir);
}

TEST(SettingsTest, InvalidPortKeepsThePreviousValue) {
    for (const char* bad : {"", "abc", "0", "70000", "55575x"}) {
        auto s = loadSettings(envDari({{"SORVANTA_RAPOR_PORT", bad}, {"HOME", "/tmp"}}));
        EXPECT_EQ(s.rapor.port, 55575) << bad;
    }
}

TEST(SettingsTest, ConnectionStringQuotesEveryValue) {
    DbSettings db{"127.0.0.1", 55575, "postgres", "pa ss'wo\\rd dbname=lain", "dbraporkemdikbud25"};
    EXPECT_EQ(connectionString(db),
              "host='127.0.0.1' port='55575' user='postgres' password='pa ss\\'wo\\\\rd dbname=lain' "
              "dbname='dbraporkemdikbud25' sslmode='disable'");
}

TEST(SettingsTest, PoolLimitFromFileAndEnvironment) {
    const struct {
        const char* name;
        const char* file;  // value in sorvanta.conf, or nullptr
        const char* env;   // value in the environment, or nullptr
        std::size_t expected;
    } cases[] = {
        {"default", nullptr, nullptr, 8},
        {"from the file", "4", nullptr, 4},
        {"environment wins", "4", "12", 12},
        {"zero is refused", nullptr, "0", 8},
        {"beyond the server's usual limit is refused", nullptr, "101", 8},
        {"not a number", "viel", nullptr, 8},
    };
    for (const auto& c : cases) {
        auto dir = folderSementara();
        if (c.file) std::ofstream(dir / "sorvanta.conf") << "SORVANTA_RAPOR_POOL_MAX=" << c.file << "\n";
        std::map<std::string, std::string> env{{"SORVANTA_DATA_DIR", dir.string()}};
        if (c.env) env["SORVANTA_RAPOR_POOL_MAX"] = c.env;
        EXPECT_EQ(loadSettings(envDari(env)).raporPoolMax, c.expected) << c.name;
        fs::remove_all(dir);
    }
}

TEST(SettingsTest, JournalDaysFromFileAndEnvironment) {
    const struct {
        const char* name;
        const char* file;  // value in sorvanta.conf, or nullptr
        const char* env;   // value in the environment, or nullptr
        std::int64_t expected;
    } cases[] = {
        {"default", nullptr, nullptr, 180},          {"from the file", "365", nullptr, 365},
        {"environment wins", "365", "30", 30},       {"zero is refused", nullptr, "0", 180},
        {"negative is refused", nullptr, "-5", 180}, {"not a number", "lama", nullptr, 180},
    };
    for (const auto& c : cases) {
        auto dir = folderSementara();
        if (c.file) std::ofstream(dir / "sorvanta.conf") << "SORVANTA_RIWAYAT_HARI=" << c.file << "\n";
        std::map<std::string, std::string> env{{"SORVANTA_DATA_DIR", dir.string()}};
        if (c.env) env["SORVANTA_RIWAYAT_HARI"] = c.env;
        EXPECT_EQ(loadSettings(envDari(env)).riwayatHari, c.expected) << c.name;
        fs::remove_all(dir);
    }
}

// A settings file others may read or write can leak the passwords it holds:
// it is named with the mode to set, and used all the same.
TEST(SettingsTest, SettingsFileOthersMayReadIsWarnedAbout) {
    const struct {
        fs::perms mode;
        const char* shown;  // the mode named in the warning, or nullptr for none
    } cases[] = {
        {fs::perms::owner_read | fs::perms::owner_write, nullptr},
        {fs::perms::owner_read, nullptr},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, "0644"},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write, "0620"},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write, "0602"},
    };
    for (const auto& c : cases) {
        auto dir = folderSementara();
        const auto file = dir / "sorvanta.conf";
        std::ofstream(file) << "SORVANTA_RAPOR_PASSWORD=rahasia\n";
        fs::permissions(file, c.mode);
        auto s = loadSettings(envDari({{"SORVANTA_DATA_DIR", dir.string()}}));
        EXPECT_EQ(s.rapor.password, "rahasia");
        if (!c.shown) {
            EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
        } else {
            ASSERT_EQ(s.warnings.size(), 1u) << c.shown;
            EXPECT_NE(s.warnings[0].find(file.string()), std::string::npos) << s.warnings[0];
            EXPECT_NE(s.warnings[0].find(std::string("(mode ") + c.shown + ")"), std::string::npos) << s.warnings[0];
            EXPECT_NE(s.warnings[0].find("chmod 600"), std::string::npos) << s.warnings[0];
        }
        fs::remove_all(dir);
    }
}
