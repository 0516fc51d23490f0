#include "core/platform/title_bar_standin.h"

#include <map>
#include <mutex>

#include "core/platform/title_bar.h"

namespace sorvanta {

namespace {

// Finds the windows registered by title; there is no title bar to colour, so
// attributes are accepted and dropped.
class StandInWindowApi final : public WindowApi {
public:
    void registerWindow(const std::u16string& title) {
        std::lock_guard lock(mu_);
        if (!handles_.count(title)) handles_[title] = handles_.size() + 1;
    }
    std::uintptr_t findWindow(const std::u16string& title) override {
        std::lock_guard lock(mu_);
        auto it = handles_.find(title);
        return it == handles_.end() ? 0 : it->second;
    }
    void setAttribute(std::uintptr_t, std::uint32_t, std::uint32_t) override {}

private:
    std::mutex mu_;
    std::map<std::u16string, std::uintptr_t> handles_;
};

StandInWindowApi& standIn() {
    static StandInWindowApi api;
    return api;
}

}  // namespace

WindowApi& platformWindowApi() { return standIn(); }

void standInRegisterWindow(const std::string& title) {
    if (auto t = titleUtf16(title)) standIn().registerWindow(*t);
}

}  // namespace sorvanta
