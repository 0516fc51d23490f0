#include <gtest/gtest.h>

#include "core/window_start.h"

using sorvanta::WindowStart;
using A = WindowStart::Aksi;

TEST(WindowStartTest, MaximiseBeforeFirstLoadShowsMaximisedNeverMinimised) {
    WindowStart w;
    EXPECT_EQ(w.mintaMaksimal(), A::Tidak);
    EXPECT_EQ(w.navigasiSelesai(), A::TampilMaksimal);
    EXPECT_EQ(w.navigasiSelesai(), A::Tidak) << "only the first navigation shows the window";
}

TEST(WindowStartTest, MaximiseAfterFirstLoadShowsMinimisedThenMaximises) {
    WindowStart w;
    EXPECT_EQ(w.navigasiSelesai(), A::TampilMinimal);
    EXPECT_EQ(w.mintaMaksimal(), A::Maksimalkan);
}
