// The dark title bar and the delayed maximise that run beside the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sorvanta {

// The two window functions the title-bar task needs. On Windows they are
// FindWindowW and DwmSetWindowAttribute; elsewhere a stand-in.
class WindowApi {
public:
    virtual ~WindowApi() = default;
    // Handle of the top-level window whose title is exactly `title`, or 0.
    virtual std::uintptr_t findWindow(const std::u16string& title) = 0;
    // One attribute with a 4-byte value; the result is ignored.
    virtual void setAttribute(std::uintptr_t window, std::uint32_t attribute, std::uint32_t value) = 0;
};

// The platform's window functions, created on first use.
WindowApi& platformWindowApi();

class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual time_point now() = 0;
    // Returns false when the task should end (tests stop the endless loop so).
    virtual bool sleepFor(std::chrono::milliseconds d) = 0;
};

class SteadyClock final : public Clock {
public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    bool sleepFor(std::chrono::milliseconds d) override;
};

// Room for one pending notification without payload. Posting never waits;
// a post while one is pending is dropped.
class ReadySignal {
public:
    void post();
    // Takes the pending notification; waits at most `limit` for one.
    bool take(std::chrono::milliseconds limit);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool pending_ = false;
};

// Attribute numbers and COLORREF values (bytes red, green, blue, 0).
constexpr std::uint32_t DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
constexpr std::uint32_t DWMWA_BORDER_COLOR = 34;
constexpr std::uint32_t DWMWA_CAPTION_COLOR = 35;
constexpr std::uint32_t DWMWA_TEXT_COLOR = 36;
constexpr std::uint32_t colorref(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

// Dark mode on, caption #0F172A, text #FFFFFF, border #0F172A, in that order.
void setDarkTitleBarAttributes(WindowApi& api, std::uintptr_t window);

// UTF-8 to zero-free UTF-16; empty optional when the title holds a NUL.
std::optional<std::u16string> titleUtf16(const std::string& utf8);

// Finds the window by its exact title (every 25 ms for 10 s), colours it and
// posts `ready`; then re-applies the colours every 500 ms for as long as the
// clock lets it run, looking the window up again while it is still unknown.
void applyDarkTitleBar(const std::string& title, ReadySignal& ready, WindowApi& api, Clock& clock);

}  // namespace sorvanta
