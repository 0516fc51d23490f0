/*
 * Keeps an in-memory table of windows by title and answers the WindowApi calls from it.
 * Registering a title hands out a handle, findWindow looks it up, and values set on it stay stored
 * until standInAttributes reads them back by title. Callers share one object whose mutex guards
 * both maps.
 */
#include "core/title_bar_standin.h"

#include <mutex>

#include "core/title_bar.h"

namespace sorvanta {

namespace {

class StandInWindowApi final : public WindowApi {
public:
    void daftar(const std::u16string& title) {
        std::lock_guard lock(mu_);
        // The right side is evaluated before the entry is inserted, so the first title gets 1, the
        // second 2, and 0 stays free for "not found"; a known title keeps its handle.
        if (!handles_.count(title)) handles_[title] = handles_.size() + 1;
    }
    std::uintptr_t findWindow(const std::u16string& title) override {
        std::lock_guard lock(mu_);
        auto it = handles_.find(title);
        return it == handles_.end() ? 0 : it->second;
    }
    void setAttribute(std::uintptr_t window, std::uint32_t attribute, std::uint32_t value) override {
        std::lock_guard lock(mu_);
        attributes_[window][attribute] = value;
    }
    std::map<std::uint32_t, std::uint32_t> atribut(const std::u16string& title) {
        std::lock_guard lock(mu_);
        auto it = handles_.find(title);
        return it == handles_.end() ? std::map<std::uint32_t, std::uint32_t>{} : attributes_[it->second];
    }

private:
    std::mutex mu_;
    std::map<std::u16string, std::uintptr_t> handles_;
    std::map<std::uintptr_t, std::map<std::uint32_t, std::uint32_t>> attributes_;
};

StandInWindowApi& standIn() {
    static StandInWindowApi api;
    return api;
}

}  // namespace

WindowApi& platformWindowApi() { return standIn(); }

void standInRegisterWindow(const std::string& title) {
    if (auto t = titleUtf16(title)) standIn().daftar(*t);
}

std::map<std::uint32_t, std::uint32_t> standInAttributes(const std::string& title) {
    auto t = titleUtf16(title);
    return t ? standIn().atribut(*t) : std::map<std::uint32_t, std::uint32_t>{};
}

}  // namespace sorvanta
