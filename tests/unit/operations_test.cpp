// The operation table: strict argument decoding, arity, results and the
// login gate, through the same entry point the shell uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/journal/tables.h"
#include "core/operations.h"
#include "core/version.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

// One App shared by the tests that change no settings, built on first use. Its data folder does
// not exist, so no settings file is read from it. A test that logs in or saves settings builds its
// own App instead, because a change made here would reach the tests that run later in the same
// process.
App& app() {
    static App a([] {
        Settings s;
        s.dataDir = "/nonexistent-sorvanta-test";
        return s;
    }());
    return a;
}

}  // namespace

TEST(OperationsTest, GetAppInfoAnswersOnlyTheVersion) {
    auto r = callOperation(app(), "GetAppInfo", "[]");
    ASSERT_TRUE(r.ok) << r.json;
    // Compares the whole object, so any further field in the answer fails the test as well.
    EXPECT_EQ(json::parse(r.json), json({{"version", kVersion}}));
}

TEST(OperationsTest, LogFrontendPrefixesTheLevelAndHasNoResult) {
    // Capturing has to begin before the call and end before the checks, or the line written by the
    // operation would be lost to the comparison.
    testing::internal::CaptureStdout();
    auto r = callOperation(app(), "LogFrontend", R"(["INFO","Login berhasil! Menyiapkan antarmuka aplikasi..."])");
    auto out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "") << "no result: the promise resolves with no value";
    EXPECT_EQ(out, "[FRONTEND-INFO] Login berhasil! Menyiapkan antarmuka aplikasi...\n");
}

TEST(OperationsTest, NullDecodesAsTheEmptyValue) {
    testing::internal::CaptureStdout();
    auto r = callOperation(app(), "Log", "[null, null]");
    // Both nulls became empty strings: the level leaves the empty brackets and the message leaves
    // nothing after the blank.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[] \n");
    EXPECT_TRUE(r.ok);
}

// Calls are refused for the wrong number of arguments, the wrong type of one, arguments that are
// no JSON array, and an unknown name. Numbers and booleans are not converted to text. Most rows
// use Log because its output would show at once that the operation had run.
TEST(OperationsTest, RejectedCallsNeverRun) {
    struct Kasus {
        const char* nama;
        const char* operasi;
        const char* args;
    };
    const Kasus kasus[] = {
        {"one argument too few", "Log", R"(["INFO"])"},     {"one argument too many", "GetAppInfo", R"([1])"},
        {"number for text", "Log", R"(["INFO", 5])"},       {"bool for text", "Log", R"([true, "x"])"},
        {"object for text", "Log", R"(["INFO", {"a":1}])"}, {"array for text", "Log", R"(["INFO", ["x"]])"},
        {"not an array", "Log", R"({"0":"INFO","1":"x"})"}, {"not json", "Log", R"(["INFO", )"},
        {"unknown operation", "HapusSemua", "[]"},
    };
    for (const auto& k : kasus) {
        // GoogleTest allows one capture of stdout at a time, so each pass has to fetch its output
        // before the next one starts.
        testing::internal::CaptureStdout();
        auto r = callOperation(app(), k.operasi, k.args);
        auto out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(r.ok) << k.nama;
        // For a refused call r.json holds the error text in place of a result.
        EXPECT_FALSE(r.json.empty()) << k.nama << ": a rejection carries an error text";
        EXPECT_EQ(out, "") << k.nama << ": the operation must not run";
    }
}

TEST(OperationsTest, EveryOperationIsListed) {
    auto names = operationNames();
    // Checks that these names are present and not that the list is complete, so a new operation
    // needs no change here.
    for (const char* n : {"GetAppInfo", "Log", "LogFrontend"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// The connection request is an object of texts and one whole-number port;
// anything else is refused before the operation runs.
TEST(OperationsTest, ConnectionRequestIsDecodedStrictly) {
    // The explicit length keeps the NUL byte and what follows it. Built from the literal alone,
    // the string would end after "pa" and the case would test an ordinary password.
    const std::string nul("pa\0ss", 5);
    // In order: a text and an array in place of the object, a port as text, a port with a
    // fraction, a NUL inside the password, a number as host, and a second argument after a valid
    // request.
    const json refused[] = {
        json::array({"rapor"}),
        json::array({json::array({"rapor"})}),
        json::array({{{"basis", "rapor"}, {"host", "h"}, {"port", "5432"}, {"dbname", "d"}}}),
        json::array({{{"basis", "rapor"}, {"host", "h"}, {"port", 5432.5}, {"dbname", "d"}}}),
        json::array({{{"basis", "rapor"}, {"host", "h"}, {"port", 5432}, {"dbname", "d"}, {"password", nul}}}),
        json::array({{{"basis", "rapor"}, {"host", 127}, {"port", 5432}, {"dbname", "d"}}}),
        json::array({{{"basis", "rapor"}, {"host", "h"}, {"port", 5432}, {"dbname", "d"}}, 1}),
    };
    // Both operations take the same request, so each has to refuse the same arguments.
    for (const char* operation : {"UjiKoneksi", "SimpanPengaturanKoneksi"}) {
        for (const auto& args : refused) {
            // dump writes the NUL as an escape sequence, so the arguments stay valid JSON and the
            // refusal comes from decoding the field, not from parsing.
            auto r = callOperation(app(), operation, args.dump());
            EXPECT_FALSE(r.ok) << operation << " " << args.dump();
        }
    }
    // Missing fields read as empty, so the backend's own check answers.
    auto r = callOperation(app(), "UjiKoneksi", R"([{"basis":"rapor","host":"h","dbname":"d"}])");
    // ok says that the call was decoded and answered; the refusal itself stands in the status of
    // the answer. The absent port reads as 0, which is outside 1 to 65535 and gives the port
    // message.
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(json::parse(r.json), json({{"status", "error"}, {"message", "Port harus berupa angka 1 sampai 65535."}}));
}

// The settings as the page sees them: every value but the passwords, and
// where each value came from.
TEST(OperationsTest, ConnectionSettingsNeverCarryAPassword) {
    // Both passwords contain "rahasia", a word found in no other value here, so a single search
    // through the raw answer covers them both.
    Settings s;
    s.dataDir = "/nonexistent-sorvanta-test";
    s.rapor = {"10.0.0.5", 6000, "postgres", "rahasia-rapor", "dbraporkemdikbud25"};
    s.dapodik = {"127.0.0.1", 54532, "dapodik_user", "rahasia-dapodik", "pendataan"};
    // The sources are recorded as full variable names. The page receives the field part alone, in
    // lower case: SORVANTA_RAPOR_PORT arrives as "port" in the dari_env list of rapor.
    s.fromEnvironment = {"SORVANTA_RAPOR_PORT", "SORVANTA_DAPODIK_PASSWORD"};
    s.fromFile = {"SORVANTA_RAPOR_PASSWORD"};
    App a(s);
    auto r = callOperation(a, "GetPengaturanKoneksi", "[]");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json.find("rahasia"), std::string::npos) << r.json;
    auto j = json::parse(r.json);
    EXPECT_EQ(j["rapor"], json({{"host", "10.0.0.5"},
                                {"port", 6000},
                                {"user", "postgres"},
                                {"dbname", "dbraporkemdikbud25"},
                                {"password_tersimpan", true},
                                {"dari_env", {"port"}}}));
    // A password is set, but it came from the environment. The flag is for one kept in the file or
    // the credential store, as with rapor above.
    EXPECT_EQ(j["dapodik"]["password_tersimpan"], false);
    EXPECT_EQ(j["dapodik"]["dari_env"], json({"password"}));
    EXPECT_EQ(j["penyimpanan"], "file") << "no credential store in the core alone";
    EXPECT_EQ(j["terhubung"], false);
    // Not being connected has to come with a reason the page can show.
    EXPECT_FALSE(j["alasan"].get<std::string>().empty());
    // The backup programs are named (or why none can be used) even then.
    const auto& alat = j["alat_cadangan"];
    // Depends on the computer running the test: either a pg_dump is found and named, or the
    // message says why not. At least one of the two has to be filled.
    EXPECT_TRUE(!alat["pg_dump"].get<std::string>().empty() || !alat["pesan"].get<std::string>().empty()) << alat;
}

// Without the data folder nothing can be stored: the values are used for
// this run and the answer says they were not kept.
TEST(OperationsTest, SaveWithoutDataFolderIsAWarningNotASuccess) {
    Settings s;
    s.dataDir = "/nonexistent-sorvanta-test";
    s.dapodik = {"127.0.0.1", 54532, "dapodik_user", "", "pendataan"};
    // An App of its own, since saving replaces the connection settings in memory.
    App a(s);
    testing::internal::CaptureStdout();
    auto r = callOperation(
        a, "SimpanPengaturanKoneksi",
        R"([{"basis":"dapodik","host":"10.1.1.1","port":5433,"user":"dapo","password":"rahasia","dbname":"pd"}])");
    auto out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok) << r.json;
    auto j = json::parse(r.json);
    // Three outcomes have to stay apart: the call itself succeeds, the values take effect, and
    // keeping them fails. An "error" here would wrongly suggest that the new values are not in
    // use.
    EXPECT_EQ(j["status"], "warning");
    EXPECT_NE(j["message"].get<std::string>().find("tidak dapat disimpan"), std::string::npos) << j["message"];
    // Saving must not create the data folder to make room for the file.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-sorvanta-test"));
    EXPECT_EQ(a.settings().dapodik.host, "10.1.1.1");
    EXPECT_EQ(a.settings().dapodik.password, "rahasia");
    // What the operation prints while saving must not contain the new password either.
    EXPECT_EQ(out.find("rahasia"), std::string::npos) << out;
}

// The paper is kept in the settings file for the next start; the
// environment's value wins and is not changed; only a logged-in
// administrator may change it.
TEST(OperationsTest, PaperIsSavedForTheNextStart) {
    // A folder of its own under the test directory, emptied first so that a settings file left by
    // an aborted run cannot influence the cases.
    const auto dir = std::filesystem::path(testing::TempDir()) / "sorvanta-kertas";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        std::filesystem::path dataDir;
        bool login;
        bool env;
        const char* kertas;
        const char* status;
        // Not the same as the stored paper. Without a data folder the choice A4 holds for this run
        // although nothing is written, so this column says A4 while a new start would give F4.
        const char* after;  // the paper GetPengaturanCetak answers afterwards
    } cases[] = {
        {"saved", dir, true, false, "a4", "success", "A4"},
        {"not logged in", dir, false, false, "A4", "error", "F4"},
        {"unknown paper", dir, true, false, "Letter", "error", "F4"},
        {"set by the environment", dir, true, true, "A4", "warning", "F4"},
        {"no data folder", "/nonexistent-sorvanta-test", true, false, "A4", "warning", "A4"},
    };
    for (const auto& c : cases) {
        // The first case leaves a file with A4 behind. Without this line the later cases would
        // read it and not find the default F4.
        std::filesystem::remove(dir / "sorvanta.conf");
        Settings s;
        s.dataDir = c.dataDir;
        // Only the source is marked and the value stays at the default, which is why the paper
        // afterwards is F4 and not the requested A4.
        if (c.env) s.fromEnvironment.insert("SORVANTA_KERTAS");
        App a(s);
        // Sets the login state directly, so the gate can be tested without a database to log in
        // to.
        a.setAdminSession(c.login);
        testing::internal::CaptureStdout();
        auto r = callOperation(a, "SimpanPengaturanCetak", json::array({c.kertas}).dump());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(r.ok) << c.name << r.json;
        EXPECT_EQ(json::parse(r.json)["status"], c.status) << c.name << r.json;
        auto now = json::parse(callOperation(a, "GetPengaturanCetak", "[]").json);
        // The answer gives the paper in upper case, so a saved "a4" comes back as "A4", along with
        // whether the environment fixes it.
        EXPECT_EQ(now, json({{"kertas", c.after}, {"dari_env", c.env}})) << c.name;
        const bool stored = std::string(c.status) == "success";
        // Plays the next start: settings are loaded afresh with a lookup that knows the data
        // folder and nothing else, so the paper can come only from the file or the default. It
        // reads dir in every case, also in the one whose App has another data folder, and must
        // then find F4.
        EXPECT_EQ(loadSettings([&](const std::string& k) -> std::optional<std::string> {
                      if (k == "SORVANTA_DATA_DIR") return dir.string();
                      return std::nullopt;
                  }).kertas,
                  stored ? c.after : "F4")
            << c.name;
    }
    std::filesystem::remove_all(dir);
}

// The title depends on the arguments as well as on the operation. A flag picks between two
// wordings, an empty teacher id turns a change into a clearing, and a list of ids is given as its
// length, so three ids read "3 murid". An operation without a title of its own, such as
// GetMuridList, is shown by its name.
TEST(OperationsTest, JournalTitlesInPlainWords) {
    const struct {
        const char* operasi;
        json argumen;
        const char* judul;
    } cases[] = {
        {"IsiAlamatOrtu", json::array({"20251", true}), "Isi alamat ortu (timpa semua)"},
        {"IsiAlamatOrtu", json::array({"20251", false}), "Isi alamat ortu (yang kosong)"},
        {"ToggleStatusGuru", json::array({"b1", 0}), "Aktifkan guru lokal"},
        {"ToggleStatusGuru", json::array({"b1", 1}), "Jadikan guru lokal Pending"},
        {"SimpanGuruLokal", json::array({"Budi", "", "L", "Garut", "1990-02-03", "20251"}), "Tambah guru lokal Budi"},
        {"UpdateGuruMapel", json::array({"b4", "", "20251"}), "Kosongkan guru mata pelajaran"},
        {"UpdateGuruMapel", json::array({"b4", "b1", "20251"}), "Ubah guru mata pelajaran"},
        {"PindahAnggotaKelas", json::array({"20251", "ce", json::array({"a", "b", "c"})}),
         "Pindah 3 murid ke kelas lain"},
        {"BatalkanRiwayat", json::array({7}), "Batalkan entri #7"},
        {"UpdateDataMurid", json::array({json::object()}), "Simpan data murid"},
        {"GetMuridList", json::array({"20251"}), "GetMuridList"},
    };
    for (const auto& c : cases) EXPECT_EQ(journalTitle(c.operasi, c.argumen), c.judul) << c.operasi;
}

// The catalogue of written tables and the tables the rows of the operation
// table name are the same set: a table no write names would never be
// recorded, and one missing from the catalogue could not be undone.
TEST(OperationsTest, JournaledWritesNameExactlyTheCataloguedTables) {
    // Collects the tables met in the first loop; the second loop then looks for each catalogue
    // entry in it. The two loops together prove that the sets are equal, which neither could do
    // alone.
    std::set<std::string> named;
    for (const auto& operation : journaledOperations()) {
        EXPECT_FALSE(operation.label.empty()) << operation.name;
        // A backup or restore writes no row: an entry of its own, never undone.
        const bool noRows = operation.name == "CadangkanSekarang" || operation.name == "PulihkanCadangan";
        // Works in both directions: a backup or restore must name no table, and every other
        // journaled operation must name at least one.
        EXPECT_EQ(operation.tables.empty(), noRows) << operation.name;
        for (const auto& table : operation.tables) {
            EXPECT_NE(journaledTable(table), nullptr) << operation.name << " names " << table;
            named.insert(table);
        }
    }
    for (const auto& table : journaledTables()) EXPECT_TRUE(named.count(table.name)) << table.name;
}
