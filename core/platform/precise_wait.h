// A short wait that lasts what was asked for, not a whole timer tick more.
#pragma once

#include <chrono>

namespace sorvanta {

// Blocks the calling thread for `d`. On Windows a plain sleep rounds up to
// the 15.6 ms timer tick (a 15 ms pause would take up to twice as long), so
// a high-resolution timer is used there.
void waitPrecisely(std::chrono::milliseconds d);

}  // namespace sorvanta
