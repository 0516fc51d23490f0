// Linked by the cross-compile test only: proves the Windows wait compiles
// and links against the real Windows headers and libraries.
#include "core/platform/precise_wait.h"

int main() {
    sorvanta::waitPrecisely(std::chrono::milliseconds(15));
    return 0;
}
