// The Win32 window functions of the title-bar task under wine: a real
// top-level window is found by its exact title (UTF-8 to UTF-16, outside
// the ANSI code page too) and coloured without fault.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/platform/title_bar.h"

using namespace sorvanta;

namespace {

HWND makeWindow(const wchar_t* title) {
    static const wchar_t* kClass = L"SorvantaTitleBarTest";
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, kClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TEST(WindowsTitleBar, FindsTheWindowByItsExactTitle) {
    HWND window = makeWindow(L"Sorvanta Wirantu Helper \u2014 Siti \u015C");
    ASSERT_NE(window, nullptr);
    WindowApi& api = platformWindowApi();

    auto title = titleUtf16("Sorvanta Wirantu Helper \xE2\x80\x94 Siti \xC5\x9C");
    ASSERT_TRUE(title);
    EXPECT_EQ(api.findWindow(*title), reinterpret_cast<std::uintptr_t>(window));
    EXPECT_EQ(api.findWindow(u"Sorvanta Wirantu Helper"), 0u) << "only the exact title";

    // Attributes an older system lacks fail quietly.
    setDarkTitleBarAttributes(api, reinterpret_cast<std::uintptr_t>(window));
    DestroyWindow(window);
    EXPECT_EQ(api.findWindow(*title), 0u);
}
