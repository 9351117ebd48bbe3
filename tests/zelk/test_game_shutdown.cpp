// Test of the shutdown that the main thread carries out after its loop.
#include <gtest/gtest.h>

#include "test_tank_world.h"

namespace {

TEST(Shutdown, ReleasesTheListsAndReportsGameClosedOnce) {
    start_drawing();
    reset_world(TERRAIN_GRASS);
    make_game_bitmaps();
    add_dirty_rect(0, 0, 1, 1);
    add_explosion(1, 1);
    add_mine(2, 2);
    add_water(3, 3);
    quit_requested = true; // as a signal leaves it
    testing::internal::CaptureStdout();
    zelk_shutdown();
    quit_program();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game closed\n");
    EXPECT_EQ(dirty.head, nullptr);
    EXPECT_EQ(explodes.head, nullptr);
    EXPECT_EQ(mines.pending_head, nullptr);
    EXPECT_EQ(mines.active_head, nullptr);
    EXPECT_EQ(water.pending_head, nullptr);
    EXPECT_EQ(water.active_head, nullptr);
}

} // namespace
