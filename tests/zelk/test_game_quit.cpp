// Test that once a quit is asked, no timed procedure prints or changes anything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tank.h"
#include "test_tank_world.h"

namespace {

// Everything a timed procedure could touch.
struct snapshot {
    std::vector<uint16_t> grid;
    std::vector<uint8_t> waiting;
    tank_rec tanks[MAX_RECORDS];
    std::vector<cell_xy> mines_pending, water_pending;
    std::vector<int> booms; // x, y, frame of each explosion, head first
    bool mines_active, water_active;
    int32_t view_x, view_y;
    uint8_t map_changed;
    int32_t frames;
};

snapshot take_snapshot() {
    snapshot s;
    s.grid.assign(&map.grid[0][0], &map.grid[0][0] + MAP_SIZE * MAP_SIZE);
    s.waiting.assign(&cell_waiting[0][0], &cell_waiting[0][0] + MAP_SIZE * MAP_SIZE);
    memcpy(s.tanks, map.tanks, sizeof s.tanks);
    s.mines_pending = pending_cells(mines);
    s.water_pending = pending_cells(water);
    for (const boom_node &b : explosions()) {
        s.booms.insert(s.booms.end(), {b.x, b.y, b.frame});
    }
    s.mines_active = mines.active_head != nullptr;
    s.water_active = water.active_head != nullptr;
    s.view_x = SCREEN_TL_X;
    s.view_y = SCREEN_TL_Y;
    s.map_changed = MAP_CHANGED;
    s.frames = frames;
    return s;
}

bool same(const snapshot &a, const snapshot &b) {
    return a.grid == b.grid && a.waiting == b.waiting &&
           memcmp(a.tanks, b.tanks, sizeof a.tanks) == 0 && a.mines_pending == b.mines_pending &&
           a.water_pending == b.water_pending && a.booms == b.booms &&
           a.mines_active == b.mines_active && a.water_active == b.water_active &&
           a.view_x == b.view_x && a.view_y == b.view_y && a.map_changed == b.map_changed &&
           a.frames == b.frames;
}

// A world where every timed procedure has work: a mine and a flood queued,
// an explosion running, the tank driving east, A held, passes counted.
void make_busy_world() {
    start_drawing();
    reset_world(TERRAIN_GRASS);
    make_game_bitmaps();
    place_tank(START_X, START_Y, 128, 128, 0, 240, 0);
    map.grid[20][20] = TERRAIN_GRASS | GRID_MINE;
    queue_mine(20, 20);
    map.grid[30][30] = TERRAIN_CRATER;
    map.grid[31][30] = TERRAIN_RIVER;
    queue_water(30, 30);
    add_explosion(5, 5);
    key[KEY_A] = 1;
    frames = 7;
    MAP_CHANGED = 0;
}

const struct {
    const char *name;
    void (*run)();
} TIMED_PROCEDURES[] = {
    {"fps", fps},
    {"move_stuff", move_stuff},
    {"check_keys", check_keys},
    {"move_mines", move_mines},
    {"move_water", move_water},
    {"move_explosions", move_explosions},
};

TEST(QuitRequest, EveryTimedProcedureThenLeavesTheWorldListsAndOutputAsTheyWere) {
    for (const auto &p : TIMED_PROCEDURES) {
        for (bool quit : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (quit ? " after a quit" : " while playing"));
            make_busy_world();
            quit_requested = quit;
            snapshot before = take_snapshot();
            testing::internal::CaptureStdout();
            p.run();
            std::string out = testing::internal::GetCapturedStdout();
            bool unchanged = same(before, take_snapshot());
            if (quit) {
                EXPECT_EQ(out, "");
                EXPECT_TRUE(unchanged);
            } else {
                // The busy world gives each procedure something to do.
                EXPECT_TRUE(!out.empty() || !unchanged);
            }
        }
    }
    release_keys();
    quit_requested = false;
}

} // namespace
