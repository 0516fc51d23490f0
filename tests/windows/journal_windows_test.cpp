// The change journal under wine in a data folder named outside the ANSI code
// page: SQLite takes the file name as UTF-8, so the journal opens there,
// keeps its entries across a restart and never writes beside the folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/journal/journal.h"
#include "core/path_text.h"

using namespace sorvanta;
namespace fs = std::filesystem;

TEST(WindowsJournal, OpensInANonAsciiDataFolderAndKeepsItsEntries) {
    const auto base = fs::temp_directory_path() / L"sorvanta-WindowsJournal";
    const auto folder = base / L"Siti Nur'aini \u015Cahab \u65E5\u672C";
    fs::remove_all(base);
    fs::create_directories(folder);
    std::vector<std::string> log;
    auto logger = [&](const std::string& level, const std::string& message) { log.push_back(level + " " + message); };
    const Journal::Header h{localTimeNow(),          "UpdateDataMurid", "Ubah data murid", "[]", "Admin", 0,
                            "127.0.0.1:5432/dbrapor"};
    {
        Journal j(folder, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        EXPECT_EQ(j.record(h, "berhasil", "Tersimpan."), 1);
    }
    {
        Journal j(folder, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        const RiwayatDaftar d = j.list({});
        ASSERT_EQ(d.total, 1);
        EXPECT_EQ(d.entri[0].status, "berhasil");
        EXPECT_TRUE(fs::exists(folder / L"riwayat.sqlite"));
        EXPECT_GT(j.sizeOnDisk(), 0);
    }
    for (const auto& e : fs::directory_iterator(base)) EXPECT_EQ(e.path(), folder) << "nothing beside the folder";

    // A missing folder is named whole in the reason.
    const auto missing = base / L"tidak ada \u015C";
    Journal none(missing, 180, logger);
    EXPECT_FALSE(none.available());
    EXPECT_NE(none.reason().find(pathText(missing)), std::string::npos) << none.reason();
    EXPECT_FALSE(fs::exists(missing)) << "the program never creates the data folder";
    EXPECT_TRUE(log.empty()) << log.front();
    fs::remove_all(base);
}
