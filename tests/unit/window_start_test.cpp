/*
 * Checks both orders in which a maximise request and the first finished navigation can reach a
 * WindowStart: a request that comes first is remembered and decides how the window is shown.
 */
#include <gtest/gtest.h>

#include "core/platform/window_start.h"

using sorvanta::WindowStart;
using A = WindowStart::Action;

TEST(WindowStartTest, MaximiseBeforeFirstLoadShowsMaximisedNeverMinimised) {
    WindowStart w;
    EXPECT_EQ(w.maximiseRequested(), A::Nothing);
    EXPECT_EQ(w.navigationFinished(), A::ShowMaximised);
    EXPECT_EQ(w.navigationFinished(), A::Nothing) << "only the first navigation shows the window";
}

TEST(WindowStartTest, MaximiseAfterFirstLoadShowsMinimisedThenMaximises) {
    WindowStart w;
    EXPECT_EQ(w.navigationFinished(), A::ShowMinimised);
    EXPECT_EQ(w.maximiseRequested(), A::Maximise);
}
