// The change journal under wine in a data folder named outside the ANSI code
// page: SQLite takes the file name as UTF-8, so the journal opens there,
// keeps its entries across a restart and never writes beside the folder;
// its files and the activity log are owner-only whatever the folder allows.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/activity_log.h"
#include "core/platform/local_time.h"
#include "core/journal/journal.h"
#include "core/path_text.h"
#include "core/platform/files.h"

using namespace sorvanta;
namespace fs = std::filesystem;

TEST(WindowsJournal, OpensInANonAsciiDataFolderAndKeepsItsEntries) {
    const auto base = fs::temp_directory_path() / L"sorvanta-WindowsJournal";
    const auto folder = base / L"Siti Nur'aini \u015Cahab \u65E5\u672C";
    fs::remove_all(base);
    fs::create_directories(folder);
    std::vector<std::string> log;
    auto logger = [&](const std::string& level, const std::string& message) { log.push_back(level + " " + message); };
    const Journal::Header h{
        localTimeNow(), "UpdateDataMurid", "Ubah data murid", "[]", "Admin", 0, "127.0.0.1:5432/dbrapor", ""};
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

// A data folder named by SORVANTA_DATA_DIR may let others in: the journal's
// files and the log are made owner-only all the same, and a journal file an
// earlier version left open to others is closed to them.
TEST(WindowsJournal, FilesAndLogOwnerOnly) {
    const auto folder = fs::temp_directory_path() / L"sorvanta-WindowsJournalPrivate" / L"Siti Nur'aini";
    fs::remove_all(folder.parent_path());
    fs::create_directories(folder);
    const auto file = folder / L"riwayat.sqlite";
    {
        // A file others may read, as an earlier version left it.
        std::ofstream(file) << "";
        ASSERT_TRUE(othersAccess(file)) << "a new file is open to others here";
    }
    fs::remove(file);
    auto logger = [](const std::string&, const std::string&) {};
    {
        Journal j(folder, 180, logger);
        ASSERT_TRUE(j.available()) << j.reason();
        const Journal::Header h{localTimeNow(), "KelolaSemuaLokal", "Beralih", "[]", "Admin", 0, "h:1/d", ""};
        ASSERT_EQ(j.record(h, "berhasil", ""), 1);
        for (const wchar_t* suffix : {L"", L"-wal", L"-shm"}) {
            auto path = file;
            path += suffix;
            ASSERT_TRUE(fs::exists(path)) << pathText(path);
            const auto open = othersAccess(path);
            EXPECT_EQ(open, std::nullopt) << pathText(path) << ": " << open->who;
        }
    }
    ActivityLog log(folder);
    log.write("INFO", "Login berhasil");
    const auto open = othersAccess(folder / L"app.log");
    EXPECT_EQ(open, std::nullopt) << open->who;
    for (const auto& e : fs::directory_iterator(folder)) SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder.parent_path());
}

// A file's identity tells it from one renamed over it or made anew in its
// place: what the journal checks before each write.
TEST(WindowsFiles, IdentityTellsAReplacedFile) {
    const auto folder = fs::temp_directory_path() / L"sorvanta-WindowsIdentity" / L"Siti Nur'aini";
    fs::remove_all(folder.parent_path());
    fs::create_directories(folder);
    const auto file = folder / L"riwayat.sqlite";
    const auto other = folder / L"lain.sqlite";
    std::ofstream(file) << "a";
    std::ofstream(other) << "b";
    const auto first = fileIdentity(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(fileIdentity(file), first) << "the same file reads the same";
    EXPECT_NE(fileIdentity(other), first);
    const auto otherIdentity = fileIdentity(other);
    ASSERT_TRUE(MoveFileExW(other.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_NE(fileIdentity(file), first) << "renamed over it";
    EXPECT_EQ(fileIdentity(file), otherIdentity);
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_EQ(fileIdentity(file), std::nullopt) << "deleted";
    fs::remove_all(folder.parent_path());
}
