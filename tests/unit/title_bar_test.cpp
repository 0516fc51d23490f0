// The title-bar task against a fake clock and a fake window finder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "core/platform/title_bar.h"

using namespace sorvanta;
using namespace std::chrono;

namespace {

// Time moves only when the task sleeps; the task is stopped after `maxSleeps`.
class FakeClock : public Clock {
public:
    explicit FakeClock(int maxSleeps) : maxSleeps_(maxSleeps) {}
    time_point now() override { return t_; }
    // False tells the task to stop: with a limit of 3, the first two sleeps return true and the
    // third false, yet the third is still recorded and counted in the time.
    bool sleepFor(milliseconds d) override {
        sleeps.push_back(d);
        t_ += d;
        return int(sleeps.size()) < maxSleeps_;
    }
    time_point start() const { return start_; }
    std::vector<milliseconds> sleeps;

private:
    time_point start_{};
    time_point t_{};
    int maxSleeps_;
};

// Records each lookup and each attribute set, in order, so that a test can check what the task did
// after it has returned.
class FakeWindows : public WindowApi {
public:
    // The window appears at the `foundAtCall`-th lookup (1-based; 0 = never).
    explicit FakeWindows(int foundAtCall) : foundAtCall_(foundAtCall) {}
    std::uintptr_t findWindow(const std::u16string& title) override {
        titles.push_back(title);
        ++finds;
        // 0 stands for no window. With 5, lookups 1 to 4 give 0 and each one from the fifth on
        // gives the handle.
        return (foundAtCall_ > 0 && finds >= foundAtCall_) ? 0x1234 : 0;
    }
    void setAttribute(std::uintptr_t w, std::uint32_t a, std::uint32_t v) override { calls.emplace_back(w, a, v); }
    int finds = 0;
    std::vector<std::u16string> titles;
    std::vector<std::tuple<std::uintptr_t, std::uint32_t, std::uint32_t>> calls;

private:
    int foundAtCall_;
};

// One colouring pass, in the order the first test compares it. A COLORREF holds red in its lowest
// byte, so 0F, 17, 2A becomes 0x002A170F.
const std::vector<std::tuple<std::uintptr_t, std::uint32_t, std::uint32_t>> kEmpatAtribut = {
    {0x1234, 20, 1},
    {0x1234, 35, 0x002A170F},  // #0F172A as COLORREF
    {0x1234, 36, 0x00FFFFFF},
    {0x1234, 34, 0x002A170F},
};

}  // namespace

TEST(TitleBar, FoundAtOnceAppliesTwiceThenEvery500ms) {
    FakeClock clock(3);  // stop after the third keep-phase sleep
    FakeWindows win(1);
    ReadySignal ready;
    applyDarkTitleBar("Sorvanta Wirantu Helper", ready, win, clock);

    EXPECT_EQ(win.finds, 1);
    EXPECT_EQ(win.titles.at(0), u"Sorvanta Wirantu Helper");
    // Each keep pass colours before it sleeps, so the third pass still counts although its sleep
    // ends the task: 1 + 3 passes of 4 calls make 16.
    ASSERT_EQ(win.calls.size(), 4u * 4);  // end of search, then three keep passes
    for (std::size_t i = 0; i < win.calls.size(); ++i) EXPECT_EQ(win.calls[i], kEmpatAtribut[i % 4]) << i;
    EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{500ms, 500ms, 500ms}));
    EXPECT_TRUE(ready.take(0ms));
    EXPECT_FALSE(ready.take(0ms)) << "one notification only";
}

TEST(TitleBar, SearchesEvery25msUntilFound) {
    // Four misses take four sleeps of 25 ms and the fifth lookup finds the window; the two sleeps
    // left of the six belong to the keep phase.
    FakeClock clock(6);
    FakeWindows win(5);
    ReadySignal ready;
    applyDarkTitleBar("Sorvanta Wirantu Helper", ready, win, clock);

    EXPECT_EQ(win.finds, 5);
    ASSERT_GE(clock.sleeps.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clock.sleeps[i], 25ms);
    EXPECT_EQ(clock.sleeps[4], 500ms);
    EXPECT_TRUE(ready.take(0ms));
}

TEST(TitleBar, NotFoundWithin10sNoReadyThenKeepsLookingEvery500ms) {
    // 400 searches of 25 ms fill the 10 s; then three keep passes that still look.
    FakeClock clock(400 + 3);
    FakeWindows win(0);
    ReadySignal ready;
    applyDarkTitleBar("Sorvanta Wirantu Helper", ready, win, clock);

    EXPECT_FALSE(ready.take(0ms));
    EXPECT_TRUE(win.calls.empty());
    EXPECT_EQ(win.finds, 400 + 3);
    EXPECT_EQ(clock.sleeps[399], 25ms);
    EXPECT_EQ(clock.sleeps[400], 500ms);
}

TEST(TitleBar, FoundInKeepPhaseIsColouredOnTheNextPass) {
    FakeClock clock(400 + 3);
    // Lookups 1 to 400 use up the search phase. Keep pass 1 only finds the handle, and passes 2
    // and 3 set the colours, which gives two passes of 4 calls.
    FakeWindows win(401);  // first keep-phase lookup finds it
    ReadySignal ready;
    applyDarkTitleBar("Sorvanta Wirantu Helper", ready, win, clock);

    EXPECT_EQ(win.finds, 401) << "a handle once found is not looked up again";
    EXPECT_EQ(win.calls.size(), 2u * 4);
    EXPECT_FALSE(ready.take(0ms)) << "the ready signal belongs to the search phase only";
}

TEST(TitleBar, TitleWithNulEndsTheTask) {
    FakeClock clock(10);
    FakeWindows win(1);
    ReadySignal ready;
    // The explicit length of 10 keeps the NUL and the X after it; without it the string would end
    // at "Sorvanta" and be a valid title.
    applyDarkTitleBar(std::string("Sorvanta\0X", 10), ready, win, clock);
    EXPECT_EQ(win.finds, 0);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(TitleBar, Utf16Conversion) {
    EXPECT_EQ(titleUtf16("abc"), std::u16string(u"abc"));
    EXPECT_EQ(titleUtf16("Rapor \xC3\xA9\xE2\x82\xAC"), std::u16string(u"Rapor é€"));
    // A character above U+FFFF takes two UTF-16 units, a surrogate pair, from its four UTF-8
    // bytes.
    EXPECT_EQ(titleUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
    EXPECT_FALSE(titleUtf16(std::string(1, '\0')).has_value());
}

TEST(ReadySignalTest, PostNeverWaitsAndTakeTimesOut) {
    ReadySignal s;
    s.post();
    s.post();  // dropped: one is already pending
    EXPECT_TRUE(s.take(0ms));
    auto t0 = steady_clock::now();
    // Had the second post been queued, this take would return true at once instead of waiting out
    // its 30 ms.
    EXPECT_FALSE(s.take(30ms));
    EXPECT_GE(steady_clock::now() - t0, 30ms);

    std::thread later([&] {
        std::this_thread::sleep_for(20ms);
        s.post();
    });
    // The post ends the wait long before the 5 s limit, which only bounds a failing run. The join
    // must follow, since the thread uses the local signal by reference.
    EXPECT_TRUE(s.take(5s));
    later.join();
}
