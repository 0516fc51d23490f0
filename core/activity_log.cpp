#include "core/activity_log.h"

#include "core/platform/files.h"
#include "core/text.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace sorvanta {

ActivityLog::ActivityLog(std::filesystem::path folder) : file_(std::move(folder) / "app.log") {}

std::tm localCalendarNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string localTimeNow() {
    const std::tm local = localCalendarNow();
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

void ActivityLog::write(std::string_view level, std::string_view whole) const noexcept {
    try {
        // A message echoes what the page and the database sent: a line
        // break in it must not forge an entry of its own, and a huge one is
        // kept bounded.
        const std::string message = boundedText(escapeControls(whole));
        const std::string levelText = escapeControls(boundedText(level, 64));
        if (!ownerOnly_.load(std::memory_order_relaxed) && makeOwnerOnly(file_, true))
            ownerOnly_.store(true, std::memory_order_relaxed);
            // Opened and closed for every entry so that concurrent writers never
            // share a handle; O_APPEND keeps each single write on its own line.
#ifdef _WIN32
        int fd = _wopen(file_.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        // Owner-only: the log names students, parents and their addresses.
        int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
#endif
        if (fd >= 0) {
            std::string line;
            line.reserve(levelText.size() + message.size() + 32);
            line.append("[")
                .append(localTimeNow())
                .append("] [")
                .append(levelText)
                .append("] ")
                .append(message)
                .append("\n");
#ifdef _WIN32
            (void)_write(fd, line.data(), static_cast<unsigned>(line.size()));
            _close(fd);
#else
            (void)!::write(fd, line.data(), line.size());
            ::close(fd);
#endif
        }
        std::string echo;
        echo.append("[").append(levelText).append("] ").append(message).append("\n");
        std::fwrite(echo.data(), 1, echo.size(), stdout);
        std::fflush(stdout);
    } catch (...) {
        // Logging must never fail its caller.
    }
}

}  // namespace sorvanta
