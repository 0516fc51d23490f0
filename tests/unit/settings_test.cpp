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
