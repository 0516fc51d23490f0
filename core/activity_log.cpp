#include "core/activity_log.h"

#include <cstdio>

#include "core/platform/files.h"
#include "core/platform/local_time.h"
#include "core/text.h"

namespace sorvanta {

ActivityLog::ActivityLog(std::filesystem::path folder) : file_(std::move(folder) / "app.log") {}

void ActivityLog::write(std::string_view level, std::string_view whole) const noexcept {
    try {
        // A message echoes what the page and the database sent: a line
        // break in it must not forge an entry of its own, and a huge one is
        // kept bounded.
        const std::string message = boundedText(escapeControls(whole));
        const std::string levelText = escapeControls(boundedText(level, 64));
        if (!ownerOnly_.load(std::memory_order_relaxed) && makeOwnerOnly(file_, true))
            ownerOnly_.store(true, std::memory_order_relaxed);
        std::string line;
        line.reserve(levelText.size() + message.size() + 32);
        line.append("[").append(localTimeNow()).append("] [").append(levelText).append("] ").append(message);
        line.append("\n");
        appendToFile(file_, line);
        std::string echo;
        echo.append("[").append(levelText).append("] ").append(message).append("\n");
        std::fwrite(echo.data(), 1, echo.size(), stdout);
        std::fflush(stdout);
    } catch (...) {
        // Logging must never fail its caller.
    }
}

}  // namespace sorvanta
