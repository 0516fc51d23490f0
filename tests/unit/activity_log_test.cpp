/*
 * Checks the activity log through its two outputs, the app.log file and the echo on standard
 * output. Each test points a log at a temporary folder of its own, captures the echo while
 * writing, and then inspects the file or its absence. Together they pin the line format, the
 * escaping of line breaks, the file mode, the behaviour without a folder and writes from several
 * threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "core/activity_log.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

// The process id keeps parallel test runs apart and `nama` the tests within one. Old content is
// removed first, since leftover lines would upset the line counts.
fs::path folderSementara(const std::string& nama) {
    auto p = fs::temp_directory_path() / ("sorvanta-log-" + std::to_string(::getpid()) + "-" + nama);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(ActivityLogTest, LineFormatAndEcho) {
    auto dir = folderSementara("format");
    ActivityLog log(dir);
    testing::internal::CaptureStdout();
    log.write("INFO", "Login berhasil untuk: Bu Sari (Admin)");
    // An empty message still makes an entry, which ends in the space after the level.
    log.write("WARN", "");
    // A value with a line break cannot forge an entry of its own.
    log.write("DEBUG\n[ERROR]", "semester=20251\r\n[2026-01-01 00:00:00] [INFO] palsu");
    auto echo = testing::internal::GetCapturedStdout();

    // The echo carries no time stamp. Line breaks in level and message come out as the visible
    // characters \r and \n, so three writes stay three lines.
    EXPECT_EQ(echo,
              "[INFO] Login berhasil untuk: Bu Sari (Admin)\n[WARN] \n"
              "[DEBUG\\n[ERROR]] semester=20251\\r\\n[2026-01-01 00:00:00] [INFO] palsu\n");
    auto lines = readLines(dir / "app.log");
    // Must hold before the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[INFO\] Login berhasil untuk: Bu Sari \(Admin\)$)");
    EXPECT_TRUE(std::regex_match(lines[0], stamp)) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("] [WARN] ")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("] [DEBUG\\n[ERROR]] semester=20251\\r\\n[2026-01-01 00:00:00] [INFO] palsu"))
        << lines[2];

    struct stat st {};
    ASSERT_EQ(::stat((dir / "app.log").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner-only: the log names students and parents";
    fs::remove_all(dir);
}

TEST(ActivityLogTest, MissingFolderIsNeverCreatedAndEchoStillWritten) {
    auto dir = fs::temp_directory_path() / ("sorvanta-log-absent-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ActivityLog log(dir);
    testing::internal::CaptureStdout();
    log.write("ERROR", "DB Open Error: x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] DB Open Error: x\n");
    EXPECT_FALSE(fs::exists(dir));
}

TEST(ActivityLogTest, ConcurrentEntriesNeverMixWithinALine) {
    auto dir = folderSementara("concurrent");
    ActivityLog log(dir);
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                log.write("INFO",
                          "penulis " + std::to_string(t) + " entri " + std::to_string(i) + std::string(200, 'x'));
        });
    for (auto& th : threads) th.join();
    testing::internal::GetCapturedStdout();

    auto lines = readLines(dir / "app.log");
    // 8 threads with 50 entries each make 400 lines; a lost or split entry changes the count.
    ASSERT_EQ(lines.size(), 400u);
    // 19 characters of time stamp, then exactly 200 x up to the end, so a line holding parts of
    // two entries does not match.
    std::regex entry(R"(^\[[0-9: -]{19}\] \[INFO\] penulis \d entri \d+x{200}$)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, entry)) << l;
    fs::remove_all(dir);
}
