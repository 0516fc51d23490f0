/*
 * Checks how settings are gathered from defaults, the file sorvanta.conf and the environment, and
 * how the file is written back. Tests pass their own lookup in place of the real environment and
 * point SORVANTA_DATA_DIR at a temporary folder, so the settings of the computer running them play
 * no part. The order of strength is environment, then file, then default, and a value that cannot
 * be used leaves the weaker one in force. The writer tests compare the file byte by byte, since
 * lines it was not asked to change have to survive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "core/config/settings.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

// Turns a map into a lookup of the kind loadSettings takes. The lambda holds a copy of the map, so
// the lookup stays valid after the argument is gone.
EnvLookup envDari(std::map<std::string, std::string> m) {
    return [m](const std::string& k) -> std::optional<std::string> {
        auto it = m.find(k);
        // No value means the variable is not set. A variable set to the empty string is returned
        // as such, and loadSettings treats the two differently.
        if (it == m.end()) return std::nullopt;
        return it->second;
    };
}

// The process id and the test's name keep tests that run at the same time apart. Within one test
// the path is the same on each call, so a loop gets the folder emptied again. It has to be called
// from a running test, as current_test_info is null outside one.
fs::path folderSementara() {
    auto p = fs::temp_directory_path() / ("sorvanta-settings-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

}  // namespace

TEST(SettingsTest, Defaults) {
    // With no data folder given, it is derived from HOME. The default settings need neither a file
    // nor any further variable.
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
        // The inner block closes the stream, so the whole text is in the file before loadSettings
        // reads it.
        std::ofstream f(dir / "sorvanta.conf");
        // Mixes the forms the reader has to cope with: a comment, blanks around a password, a line
        // ending in CR LF, an empty line, and a line without an equals sign, which is skipped. The
        // CR belongs to the line ending and must not become part of the password "dapo".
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
    // Covers a port that is empty, not a number, or outside 1 to 65535. None of these may stop the
    // program from starting with the default.
    for (const char* bad : {"", "abc", "0", "70000", "55575x"}) {
        auto s = loadSettings(envDari({{"SORVANTA_RAPOR_PORT", bad}, {"HOME", "/tmp"}}));
        EXPECT_EQ(s.rapor.port, 55575) << bad;
    }
}

TEST(SettingsTest, ConnectionStringQuotesEveryValue) {
    // The password holds a blank, a quote, a backslash and what looks like a further setting. The
    // quote and the backslash each get a backslash in front, and the whole value stands in quotes,
    // so libpq reads "dbname=lain" as part of the password and not as another database.
    DbSettings db{"127.0.0.1", 55575, "postgres", "pa ss'wo\\rd dbname=lain", "dbraporkemdikbud25"};
    EXPECT_EQ(connectionString(db),
              "host='127.0.0.1' port='55575' user='postgres' password='pa ss\\'wo\\\\rd dbname=lain' "
              "dbname='dbraporkemdikbud25' sslmode='disable' client_encoding='UTF8' "
              "application_name='Sorvanta Wirantu Helper'");
}

TEST(SettingsTest, PoolLimitFromFileAndEnvironment) {
    const struct {
        const char* name;
        // nullptr leaves the line out of the file altogether, which is not the same as an empty
        // value.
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
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        if (c.file) std::ofstream(dir / "sorvanta.conf") << "SORVANTA_RAPOR_POOL_MAX=" << c.file << "\n";
        std::map<std::string, std::string> env{{"SORVANTA_DATA_DIR", dir.string()}};
        if (c.env) env["SORVANTA_RAPOR_POOL_MAX"] = c.env;
        // A refused value falls back to the default of 8: 0 would allow no connection, and 101
        // lies above the accepted range.
        EXPECT_EQ(loadSettings(envDari(env)).poolMax, c.expected) << c.name;
        fs::remove_all(dir);
    }
}

TEST(SettingsTest, JournalDaysFromFileAndEnvironment) {
    const struct {
        const char* name;
        const char* file;  // value in sorvanta.conf, or nullptr
        const char* env;   // value in the environment, or nullptr
        // Days for which journal entries are kept. Zero and negative numbers are refused in favour
        // of the default 180, so a mistyped value cannot shorten the journal to nothing.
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
        // The environment's 30 wins over the file's 365, the same order as for the other settings.
        EXPECT_EQ(loadSettings(envDari(env)).riwayatHari, c.expected) << c.name;
        fs::remove_all(dir);
    }
}

// A settings file others may read or write can leak the passwords it holds:
// it is named with the mode to set, and used all the same.
TEST(SettingsTest, SettingsFileOthersMayReadIsWarnedAbout) {
    const struct {
        // Any right for the group or others calls for a warning, be it reading or writing. What
        // the owner may do is not judged, so a file the owner can only read passes without one.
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
        // Set after writing, both because a new file's mode depends on the umask and because a
        // file without write permission could not be opened for writing.
        fs::permissions(file, c.mode);
        auto s = loadSettings(envDari({{"SORVANTA_DATA_DIR", dir.string()}}));
        EXPECT_EQ(s.rapor.password, "rahasia");
        if (!c.shown) {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
        } else {
            // Has to hold before warnings[0] is used below, hence ASSERT and not EXPECT.
            ASSERT_EQ(s.warnings.size(), 1u) << c.shown;
            EXPECT_NE(s.warnings[0].find(file.string()), std::string::npos) << s.warnings[0];
            // The mode is shown as four octal digits: owner read and write with group and others
            // read is 0600 + 0040 + 0004 = 0644.
            EXPECT_NE(s.warnings[0].find(std::string("(mode ") + c.shown + ")"), std::string::npos) << s.warnings[0];
            EXPECT_NE(s.warnings[0].find("chmod 600"), std::string::npos) << s.warnings[0];
        }
        fs::remove_all(dir);
    }
}

namespace {

// Opened in binary mode so that CR LF line ends arrive unchanged and can be compared.
std::string isiBerkas(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// What the writer writes, the reader reads back unchanged, and everything
// else in the file stays where it was.
TEST(SettingsFileTest, RoundTripKeepsCommentsUnknownKeysAndAwkwardValues) {
    auto dir = folderSementara();
    const auto file = dir / "sorvanta.conf";
    // The starting file has CR LF on its first two lines, an unknown key, a line that is no
    // setting, an indented comment, the same key twice, and no line break at the end. Each of
    // these is a place where rewriting could lose or alter something.
    std::ofstream(file, std::ios::binary) << "# dipasang oleh operator\r\n"
                                             "SORVANTA_RAPOR_HOST=10.0.0.5\r\n"
                                             "\n"
                                             "KUNCI_LAIN = biarkan saja \n"
                                             "baris tanpa tanda sama dengan\n"
                                             "  # komentar menjorok\n"
                                             "SORVANTA_RAPOR_PASSWORD=lama\n"
                                             "SORVANTA_RAPOR_PASSWORD=lebih lama";
    // Values that a reader which trims, unquotes, unescapes, splits at the last equals sign or
    // looks for comments inside a value would give back changed.
    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {"blanks around and inside", "  kata sandi  dengan spasi  "},
        {"quotes", "it's \"quoted\" 'both'"},
        {"backslashes", "C:\\jalan\\ke\\\\sana\\"},
        {"equals signs", "a=b==c="},
        {"hash first", "#bukan komentar"},
        {"empty", ""},
    };
    // Every pass rewrites the file the previous one left, so repeated saving is tested as well.
    for (const auto& v : values) {
        std::string error;
        // The three keys stand for three situations: one present twice, one present once with a CR
        // LF ending, and one not yet in the file.
        ASSERT_TRUE(writeSettingsFile(file,
                                      {{"SORVANTA_RAPOR_PASSWORD", v.value},
                                       {"SORVANTA_RAPOR_HOST", "127.0.0.1"},
                                       {"SORVANTA_DAPODIK_PORT", "5433"}},
                                      error))
            << v.name << ": " << error;
        auto read = readSettingsFile(file);
        EXPECT_EQ(read["SORVANTA_RAPOR_PASSWORD"], v.value) << v.name;
        // Read again through loadSettings, since that is the way the program itself gets the
        // password.
        EXPECT_EQ(loadSettings(envDari({{"SORVANTA_DATA_DIR", dir.string()}})).rapor.password, v.value) << v.name;
    }
    // The state after the last value, which was empty. Both password lines now hold it, the host
    // line kept its CR LF, and the last line gained its missing line break. The new port line was
    // appended once, although six passes asked for it.
    EXPECT_EQ(isiBerkas(file),
              "# dipasang oleh operator\r\n"
              "SORVANTA_RAPOR_HOST=127.0.0.1\r\n"
              "\n"
              "KUNCI_LAIN = biarkan saja \n"
              "baris tanpa tanda sama dengan\n"
              "  # komentar menjorok\n"
              "SORVANTA_RAPOR_PASSWORD=\n"
              "SORVANTA_RAPOR_PASSWORD=\n"
              "SORVANTA_DAPODIK_PORT=5433\n");
    fs::remove_all(dir);
}

TEST(SettingsFileTest, RemovedKeyLosesEveryLine) {
    auto dir = folderSementara();
    const auto file = dir / "sorvanta.conf";
    std::ofstream(file) << "SORVANTA_RAPOR_PASSWORD=a\n# tetap\nSORVANTA_RAPOR_PASSWORD=b\nSORVANTA_RAPOR_PORT=6000\n";
    std::string error;
    // nullopt deletes the key, while an empty string would keep the line with an empty value. Both
    // lines have to go, or the older password would come back into force at the next start.
    ASSERT_TRUE(writeSettingsFile(file, {{"SORVANTA_RAPOR_PASSWORD", std::nullopt}}, error)) << error;
    EXPECT_EQ(isiBerkas(file), "# tetap\nSORVANTA_RAPOR_PORT=6000\n");
    fs::remove_all(dir);
}

// The new file replaces the old one in one rename: a second name of the old
// file still shows the old content whole, and no temporary file is left.
TEST(SettingsFileTest, ReplacesTheFileAtomicallyOwnerOnly) {
    auto dir = folderSementara();
    const auto file = dir / "sorvanta.conf";
    std::ofstream(file) << "SORVANTA_RAPOR_PORT=6000\n";
    // Starts with a file others may read, to show that the replacement does not take over the old
    // mode.
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // A hard link is a second name for the same file content. Had the writer changed the file in
    // place, the new port would show up under this name too.
    fs::create_hard_link(file, dir / "salinan-lama");
    std::string error;
    ASSERT_TRUE(writeSettingsFile(file, {{"SORVANTA_RAPOR_PORT", "7000"}}, error)) << error;
    EXPECT_EQ(isiBerkas(dir / "salinan-lama"), "SORVANTA_RAPOR_PORT=6000\n");
    EXPECT_EQ(isiBerkas(file), "SORVANTA_RAPOR_PORT=7000\n");
    // Masked to the permission bits, so that the comparison looks at nothing else in the status.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before comparing. A
    // temporary file left behind would appear here as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"salinan-lama", "sorvanta.conf"}));
    // A file the program wrote itself must not lead to the warning about its mode.
    EXPECT_TRUE(loadSettings(envDari({{"SORVANTA_DATA_DIR", dir.string()}})).warnings.empty());
    fs::remove_all(dir);
}

TEST(SettingsFileTest, NewFileOnlyInAnExistingFolder) {
    auto dir = folderSementara();
    std::string error;
    // A missing file is no failure: it is created with the given line, readable and writable by
    // the owner alone.
    ASSERT_TRUE(writeSettingsFile(dir / "sorvanta.conf", {{"SORVANTA_DAPODIK_HOST", "127.0.0.1"}}, error)) << error;
    EXPECT_EQ(isiBerkas(dir / "sorvanta.conf"), "SORVANTA_DAPODIK_HOST=127.0.0.1\n");
    EXPECT_EQ(fs::status(dir / "sorvanta.conf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const auto missing = dir / "tidak-ada";
    // The error text has to say that the folder does not exist, so the user can tell a wrong path
    // from other failures.
    EXPECT_FALSE(writeSettingsFile(missing / "sorvanta.conf", {{"SORVANTA_DAPODIK_HOST", "x"}}, error));
    EXPECT_NE(error.find("tidak ada"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing)) << "the program never creates the data folder";
    fs::remove_all(dir);
}

TEST(SettingsFileTest, ValueWithLineBreakIsRefusedAndNothingWritten) {
    auto dir = folderSementara();
    const auto file = dir / "sorvanta.conf";
    std::ofstream(file) << "SORVANTA_RAPOR_PASSWORD=lama\n";
    // The file holds one setting per line, so the part after a break would be read back as a line
    // of its own. CR is refused like LF, because the reader drops it at the end of a line.
    for (const char* bad : {"baris\nbaru", "carriage\rreturn"}) {
        std::string error;
        EXPECT_FALSE(writeSettingsFile(file, {{"SORVANTA_RAPOR_PASSWORD", bad}}, error));
        EXPECT_FALSE(error.empty());
        // The refusal has to come before the file is touched: the old password is still there,
        // whole.
        EXPECT_EQ(isiBerkas(file), "SORVANTA_RAPOR_PASSWORD=lama\n");
    }
    fs::remove_all(dir);
}

TEST(SettingsTest, SourcesOfEachValueAreKnown) {
    auto dir = folderSementara();
    std::ofstream(dir / "sorvanta.conf") << "SORVANTA_RAPOR_HOST=10.0.0.5\nSORVANTA_RAPOR_PASSWORD=x\n"
                                            "SORVANTA_DAPODIK_PORT=abc\n";
    // The empty password in the environment still counts as set there, so it is listed as a
    // source. The data folder is not listed, although it came from the environment as well.
    auto s = loadSettings(envDari(
        {{"SORVANTA_DATA_DIR", dir.string()}, {"SORVANTA_RAPOR_PORT", "6000"}, {"SORVANTA_DAPODIK_PASSWORD", ""}}));
    // The port "abc" was refused, so the value in use is the default and the file must not be
    // named as its source.
    EXPECT_EQ(s.fromFile, (std::set<std::string>{"SORVANTA_RAPOR_HOST", "SORVANTA_RAPOR_PASSWORD"}))
        << "a port that cannot be read was not taken";
    EXPECT_EQ(s.fromEnvironment, (std::set<std::string>{"SORVANTA_RAPOR_PORT", "SORVANTA_DAPODIK_PASSWORD"}));
    fs::remove_all(dir);
}

TEST(SettingsTest, PaperFromFileAndEnvironment) {
    const struct {
        const char* name;
        const char* file;  // value in sorvanta.conf, or nullptr
        const char* env;   // value in the environment, or nullptr
        const char* expected;
        bool warned;
    } cases[] = {
        {"default", nullptr, nullptr, "F4", false},
        {"from the file, any case", " a4 ", nullptr, "A4", false},
        {"environment wins", "A4", "f4", "F4", false},
        {"unknown is warned about", "Letter", nullptr, "F4", true},
    };
    for (const auto& c : cases) {
        auto dir = folderSementara();
        // The value is written as given: " a4 " has to be trimmed and put in upper case to become
        // A4, unlike a password, which keeps its blanks.
        if (c.file) std::ofstream(dir / "sorvanta.conf") << "SORVANTA_KERTAS=" << c.file << "\n";
        std::map<std::string, std::string> env{{"SORVANTA_DATA_DIR", dir.string()}};
        if (c.env) env["SORVANTA_KERTAS"] = c.env;
        auto s = loadSettings(envDari(env));
        EXPECT_EQ(s.kertas, c.expected) << c.name;
        // The source is recorded whenever the environment supplied the paper, even if it equals
        // the default.
        EXPECT_EQ(s.fromEnvironment.count("SORVANTA_KERTAS") > 0, c.env != nullptr) << c.name;
        // Looks for a warning that names this key and does not just count warnings, because a file
        // created under the usual umask can bring one about its mode as well.
        const bool warned = std::any_of(s.warnings.begin(), s.warnings.end(), [](const std::string& w) {
            return w.find("SORVANTA_KERTAS") != std::string::npos;
        });
        EXPECT_EQ(warned, c.warned) << c.name;
        fs::remove_all(dir);
    }
}
