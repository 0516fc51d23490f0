// The real title-bar functions, loaded from user32.dll and dwmapi.dll the
// first time they are needed.
#include "core/platform/title_bar.h"

#include <windows.h>

namespace sorvanta {

namespace {

using FindWindowWFn = HWND(WINAPI*)(LPCWSTR, LPCWSTR);
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// A pointer stays null when its DLL or function is missing; findWindow then reports no window and
// setAttribute does nothing, so callers need no check of their own.
class Win32WindowApi final : public WindowApi {
public:
    // The libraries are not freed, since the stored pointers are valid only while they stay
    // loaded.
    Win32WindowApi() {
        if (HMODULE user32 = LoadLibraryW(L"user32.dll"))
            findWindow_ =
                reinterpret_cast<FindWindowWFn>(reinterpret_cast<void*>(GetProcAddress(user32, "FindWindowW")));
        if (HMODULE dwmapi = LoadLibraryW(L"dwmapi.dll"))
            setAttribute_ = reinterpret_cast<DwmSetWindowAttributeFn>(
                reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmSetWindowAttribute")));
    }

    std::uintptr_t findWindow(const std::u16string& title) override {
        if (!findWindow_) return 0;
        // wchar_t has 16 bits on Windows, so a unit-by-unit copy keeps surrogate pairs intact.
        std::wstring w(title.begin(), title.end());
        // The null class name matches any window class, leaving the title to decide.
        return reinterpret_cast<std::uintptr_t>(findWindow_(nullptr, w.c_str()));
    }

    void setAttribute(std::uintptr_t window, std::uint32_t attribute, std::uint32_t value) override {
        if (!setAttribute_) return;
        // The function takes an address and a size, hence the local copy.
        DWORD v = value;
        // Older Windows versions lack some attributes; the failure is ignored.
        (void)setAttribute_(reinterpret_cast<HWND>(window), attribute, &v, sizeof v);
    }

private:
    FindWindowWFn findWindow_ = nullptr;
    DwmSetWindowAttributeFn setAttribute_ = nullptr;
};

}  // namespace

WindowApi& platformWindowApi() {
    // Constructed once, even if several threads make the first call together.
    static Win32WindowApi api;
    return api;
}

}  // namespace sorvanta
