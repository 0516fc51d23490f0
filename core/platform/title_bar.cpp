/*
 * Finds a window by title, darkens its title bar through WindowApi and reports the first success
 * through ReadySignal. applyDarkTitleBar converts the title once, searches, then re-applies until
 * sleepFor returns false. SteadyClock never returns false, so with it a convertible title keeps
 * the calling thread for good.
 */
#include "core/platform/title_bar.h"

#include "core/text.h"

#include <thread>

namespace sorvanta {

bool SteadyClock::sleepFor(std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
    return true;
}

void ReadySignal::post() {
    {
        std::lock_guard lock(mu_);
        if (pending_) return;
        pending_ = true;
    }
    // Notified after the lock is released, so the woken thread need not wait for mu_.
    cv_.notify_one();
}

bool ReadySignal::take(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    // The predicate catches a post made before this call and ignores spurious wake-ups.
    if (!cv_.wait_for(lock, limit, [this] { return pending_; })) return false;
    pending_ = false;
    return true;
}

void setDarkTitleBarAttributes(WindowApi& api, std::uintptr_t window) {
    api.setAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, 1);
    // colorref puts red in the lowest byte, so this passes 0x002A170F.
    api.setAttribute(window, DWMWA_CAPTION_COLOR, colorref(0x0F, 0x17, 0x2A));
    api.setAttribute(window, DWMWA_TEXT_COLOR, colorref(0xFF, 0xFF, 0xFF));
    api.setAttribute(window, DWMWA_BORDER_COLOR, colorref(0x0F, 0x17, 0x2A));
}

std::optional<std::u16string> titleUtf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, len] = readCodePoint(s, i);
        if (cp == kNotACharacter) cp = 0xFFFD;
        if (cp == 0) return std::nullopt;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

void applyDarkTitleBar(const std::string& title, ReadySignal& ready, WindowApi& api, Clock& clock) {
    auto judul = titleUtf16(title);
    if (!judul) return;

    // Search phase: poll fast so the bar is dark soon after the window exists.
    const auto deadline = clock.now() + std::chrono::seconds(10);
    std::uintptr_t window = 0;
    while (clock.now() < deadline) {
        window = api.findWindow(*judul);
        if (window != 0) {
            setDarkTitleBarAttributes(api, window);
            ready.post();
            break;
        }
        if (!clock.sleepFor(std::chrono::milliseconds(25))) return;
    }

    // Keep phase: the system may repaint the bar, so apply it again and again.
    for (;;) {
        // A window first found in this loop is coloured one round later, without a post to
        // `ready`.
        if (window != 0)
            setDarkTitleBarAttributes(api, window);
        else
            window = api.findWindow(*judul);
        if (!clock.sleepFor(std::chrono::milliseconds(500))) return;
    }
}

}  // namespace sorvanta
