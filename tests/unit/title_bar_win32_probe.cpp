// Linked by the cross-compile test only: proves the Windows title-bar layer
// compiles and links against the real Windows headers and libraries.
#include "core/platform/title_bar.h"

int main() {
    sorvanta::ReadySignal ready;
    sorvanta::SteadyClock clock;
    sorvanta::WindowApi& api = sorvanta::platformWindowApi();
    if (api.findWindow(u"Sorvanta Wirantu Helper") != 0) ready.post();
    return ready.take(std::chrono::milliseconds(0)) ? 0 : 1;
    (void)clock;
}
