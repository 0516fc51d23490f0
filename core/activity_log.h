// The activity log: one line per entry in app.log, echoed on standard output.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvanta {

class ActivityLog {
public:
    explicit ActivityLog(std::filesystem::path folder);

    // Appends "[time] [level] message\n" with a single write and echoes
    // "[level] message\n", a message beyond 4 KB cut and marked
    // (boundedText), control characters written as escapes. The file is
    // owner-only: it names students, parents and their addresses. Never fails
    // towards the caller and never creates the folder: when the file cannot
    // be opened only the echo is written.
    void write(std::string_view level, std::string_view message) const noexcept;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    // Made owner-only once (on Windows: its access list; on POSIX: mode 0600).
    mutable std::atomic<bool> ownerOnly_{false};
};

}  // namespace sorvanta
