/*
 * Turns the order of two events into one first show: a maximise request before navigationFinished
 * is remembered, a later one acts immediately.
 */
#include "core/platform/window_start.h"

namespace sorvanta {

WindowStart::Action WindowStart::navigationFinished() {
    if (shown_) return Action::Nothing;
    shown_ = true;
    return startMaximised_ ? Action::ShowMaximised : Action::ShowMinimised;
}

WindowStart::Action WindowStart::maximiseRequested() {
    if (!shown_) {
        startMaximised_ = true;
        return Action::Nothing;
    }
    return Action::Maximise;
}

}  // namespace sorvanta
