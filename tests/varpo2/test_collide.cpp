// The box probe against the cells (corners, pickups, doors, exit) and the jump states.
#include <gtest/gtest.h>

#include <vector>

#include "collide.h"
#include "headless.h"
#include "world.h"

namespace {

class Probe : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
    }
    static int32_t &cell(int col, int row) {
        return map[row * MAP_W + col];
    }
    static int probe_at(int x, int y, int scroll_col = 0, int scroll_row = 0) {
        you.try_x = x;
        you.try_y = y;
        return check_wall_hit(scroll_col, scroll_row);
    }
};

// Cell (5, 5) covers x 80..95, y 80..95. A box at x 71 reaches its outermost column (80),
// one at x 72 its inner pixels; y 82 keeps the box's top corners strictly inside.
TEST_F(Probe, CornerRulesAreInclusiveForWallsDoorsExitAndStrictForPickups) {
    const struct {
        int32_t code;
        int x, y;
        int blocked;
        int32_t cell_after;
        bool redraw;
    } cases[] = {
        {CELL_WALL1, 70, 82, 0, CELL_WALL1, false},
        {CELL_WALL1, 71, 82, 1, CELL_WALL1, false},
        {CELL_HIDDEN_WALL, 71, 82, 1, CELL_HIDDEN_WALL, false},
        {-3, 71, 82, 1, -3, false},
        {CELL_WALL2, 80, 66, 1, CELL_WALL2, false}, // box bottom on the cell's top row
        {CELL_WALL3, 80, 65, 0, CELL_WALL3, false},
        {CELL_DOOR_A, 71, 82, 1, CELL_DOOR_A, false},
        {CELL_KEY_A, 71, 82, 0, CELL_KEY_A, false},
        {CELL_KEY_A, 72, 82, 0, CELL_EMPTY, true},
        {CELL_AMMO, 83, 66, 0, CELL_AMMO, false}, // from above: bottom corners on row y 80
        {CELL_AMMO, 83, 67, 0, CELL_EMPTY, true},
        {CELL_AMMO, 95, 82, 0, CELL_AMMO, false}, // from the right: left corners on x 95
        {CELL_AMMO, 94, 82, 0, CELL_EMPTY, true},
        {157, 72, 82, 0, CELL_EMPTY, true},
        {50, 85, 85, 0, 50, false},
        {CELL_TURRET_R, 85, 85, 0, CELL_TURRET_R, false},
        {CELL_SPIKE, 85, 85, 0, CELL_SPIKE, false},
    };
    for (const auto &c : cases) {
        clear_world();
        cell(5, 5) = c.code;
        EXPECT_EQ(probe_at(c.x, c.y), c.blocked) << c.code << " at " << c.x << "," << c.y;
        EXPECT_EQ(cell(5, 5), c.cell_after) << c.code << " at " << c.x << "," << c.y;
        EXPECT_EQ(redraw_flag, c.redraw ? 1 : 0) << c.code << " at " << c.x << "," << c.y;
    }
}

TEST_F(Probe, PickupsGiveTheirKeyOrTwoShots) {
    const struct {
        int32_t code;
        int16_t player_state::*flag;
        int16_t after;
    } cases[] = {
        {CELL_KEY_A, &player_state::key_a, 1},
        {CELL_KEY_B, &player_state::key_b, 1},
        {CELL_KEY_C, &player_state::key_c, 1},
        {CELL_AMMO, &player_state::ammo, 2},
    };
    for (const auto &c : cases) {
        clear_world();
        cell(5, 5) = c.code;
        EXPECT_EQ(probe_at(85, 85), 0);
        EXPECT_EQ(you.*c.flag, c.after) << c.code;
        // Another of the same: keys stay at 1, ammunition adds up.
        cell(5, 5) = c.code;
        probe_at(85, 85);
        EXPECT_EQ(you.*c.flag, c.code == CELL_AMMO ? 4 : 1) << c.code;
    }
}

TEST_F(Probe, TheExitIsNotedAndDoesNotBlock) {
    cell(5, 5) = CELL_EXIT;
    EXPECT_EQ(probe_at(70, 82), 0);
    EXPECT_EQ(you.at_exit, 0);
    EXPECT_EQ(probe_at(71, 82), 0);
    EXPECT_EQ(you.at_exit, 1);
}

TEST_F(Probe, ADoorOpensWithItsKeyOnly) {
    const struct {
        int32_t door;
        int16_t player_state::*key;
    } doors[] = {{CELL_DOOR_A, &player_state::key_a},
                 {CELL_DOOR_B, &player_state::key_b},
                 {CELL_DOOR_C, &player_state::key_c}};
    for (const auto &d : doors) {
        for (const auto &k : doors) {
            clear_world();
            cell(5, 5) = d.door;
            you.*k.key = 1;
            bool opens = d.key == k.key;
            EXPECT_EQ(probe_at(71, 82), opens ? 0 : 1) << d.door;
            EXPECT_EQ(cell(5, 5), opens ? CELL_EMPTY : d.door) << d.door;
            EXPECT_EQ(you.*k.key, opens ? 0 : 1) << d.door;
            EXPECT_EQ(redraw_flag, opens ? 1 : 0) << d.door;
        }
    }
}

TEST_F(Probe, OneKeyOpensOneDoorCell) {
    cell(5, 5) = CELL_DOOR_A;
    cell(5, 6) = CELL_DOOR_A;
    you.key_a = 1;
    EXPECT_EQ(probe_at(71, 90), 1); // the box spans rows 5 and 6
    EXPECT_EQ(cell(5, 5), CELL_EMPTY);
    EXPECT_EQ(cell(5, 6), CELL_DOOR_A);
    EXPECT_EQ(you.key_a, 0);
}

// The box at (76, 82) spans columns 4 and 5, rows 5 and 6, visited (4, 5), (4, 6), (5, 5),
// (5, 6): a key and a door before the wall, an exit after it. The box's bottom row (y 96) is
// the door's top row, so the door is met on its outermost pixels, where its key decides.
TEST_F(Probe, ChangesBeforeTheBlockingCellRemain) {
    cell(4, 5) = CELL_KEY_B; // the top-left corner (76, 82) lies strictly inside
    cell(4, 6) = CELL_DOOR_A;
    cell(5, 5) = CELL_WALL1;
    cell(5, 6) = CELL_EXIT;
    you.key_a = 1;
    EXPECT_EQ(probe_at(76, 82), 1);
    EXPECT_EQ(cell(4, 5), CELL_EMPTY);
    EXPECT_EQ(you.key_b, 1);
    EXPECT_EQ(cell(4, 6), CELL_EMPTY); // the door stays open
    EXPECT_EQ(you.key_a, 0);
    EXPECT_EQ(redraw_flag, 1);
    EXPECT_EQ(cell(5, 6), CELL_EXIT);
    EXPECT_EQ(you.at_exit, 0); // never reached: the wall ended the probe
}

TEST_F(Probe, OnlyTheCellsOfTheProbeWindowCount) {
    cell(5, 5) = CELL_WALL1;
    EXPECT_EQ(probe_at(85, 85, 6, 0), 0);
    EXPECT_EQ(probe_at(85, 85, 0, 6), 0);
    EXPECT_EQ(probe_at(85, 85, 5, 5), 1);
    EXPECT_EQ(probe_at(85, 85, 0, 0), 1);
}

TEST_F(Probe, BelowTheMapIsSolidAboveIsOpen) {
    const struct {
        int y;
        int scroll_row;
        int blocked;
    } cases[] = {
        {1585, 88, 0}, // box to y 1599: the map's last row
        {1586, 88, 1}, // reaches row 100
        {1640, 88, 1}, // rows 102 and 103
        {-20, 0, 0},   {-1, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(probe_at(800, c.y, 40, c.scroll_row), c.blocked) << c.y;
    }
}

class Jump : public ::testing::Test {
  protected:
    // A floor at row 50 (y 800); the player stands on it at y 785.
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        for (int col = 0; col < MAP_W; col++) {
            map[50 * MAP_W + col] = CELL_WALL1;
        }
        you.x = you.try_x = 400;
        you.y = 785;
        you.on_ground = 1;
    }
    static void frame() {
        jump(20, 0, 40, 0);
    }
};

TEST_F(Jump, StandingOnAFloorStaysPut) {
    for (int i = 0; i < 5; i++) {
        frame();
        EXPECT_EQ(you.y, 785);
        EXPECT_EQ(you.on_ground, 1);
    }
}

TEST_F(Jump, TheHighestJumpRisesEightyPixels) {
    key[KEY_UP] = 1;
    int highest = you.y;
    std::vector<int> ys;
    for (int i = 0; i < 200; i++) {
        frame();
        ys.push_back(you.y);
        highest = std::min(highest, int(you.y));
    }
    EXPECT_EQ(highest, 785 - JUMP_HEIGHT);
    EXPECT_EQ(ys[0], 784);       // take-off rises in its own frame
    EXPECT_EQ(ys[79], 785 - 80); // 80 frames of rising
    EXPECT_EQ(ys[80], 785 - 79); // then the fall begins in the same frame
    EXPECT_EQ(ys[159], 785);     // lands after 80 frames of falling
    EXPECT_EQ(ys[161], 784);     // held key: takes off again after the landing frame
}

TEST_F(Jump, LettingGoEndsTheRiseAtOnce) {
    key[KEY_UP] = 1;
    for (int i = 0; i < 10; i++) {
        frame();
    }
    EXPECT_EQ(you.y, 775);
    key[KEY_UP] = 0;
    frame();
    EXPECT_EQ(you.y, 776);
    EXPECT_EQ(you.jumping, 0);
    EXPECT_EQ(you.on_ground, 0);
}

TEST_F(Jump, AHeadBumpHoldsTheHeightForAFrameThenFalls) {
    // A ceiling at row 48 (y to 783) leaves one pixel above the standing player.
    for (int col = 0; col < MAP_W; col++) {
        map[48 * MAP_W + col] = CELL_WALL1;
    }
    key[KEY_UP] = 1;
    const int y[] = {784, 784, 785, 785, 784};
    const int on_ground[] = {0, 0, 0, 1, 0};
    for (int i = 0; i < 5; i++) {
        frame();
        EXPECT_EQ(you.y, y[i]) << "frame " << i;
        EXPECT_EQ(you.on_ground, on_ground[i]) << "frame " << i;
    }
}

// The head directly under a ceiling (row 48 ends at y 783), as a start cell of row 49 puts
// the player with on_ground carried over: the take-off bumps at once and the fall step of
// the same frame probes the player's own place; then one pixel of fall to the floor.
TEST_F(Jump, ACeilingDirectlyAboveTheHeadEndsTheTakeOffInItsOwnFrame) {
    for (int col = 0; col < MAP_W; col++) {
        map[48 * MAP_W + col] = CELL_WALL1;
    }
    you.y = 784;
    key[KEY_UP] = 1;
    const struct {
        int y, rise, jumping, on_ground;
    } frames[] = {
        {784, 1, 0, 0},  // take-off, bump, no motion
        {785, 2, 0, 0},  // falls into the gap above the floor
        {785, 2, 0, 1},  // lands
        {784, -1, 1, 0}, // takes off again and rises a pixel
        {784, 0, 0, 0},  // bumps
        {785, 1, 0, 0},
    };
    int i = 0;
    for (const auto &f : frames) {
        frame();
        EXPECT_EQ(you.y, f.y) << "frame " << i;
        EXPECT_EQ(you.rise, f.rise) << "frame " << i;
        EXPECT_EQ(you.jumping, f.jumping) << "frame " << i;
        EXPECT_EQ(you.on_ground, f.on_ground) << "frame " << i;
        i++;
    }
}

// A door in the floor under the player (row 50) or in the ceiling it rises into (row 48);
// the box x 400..409 lies in column 25 only.
TEST_F(Jump, DoorsMetFromAboveAndBelow) {
    const struct {
        int row;
        int32_t door;
        int16_t player_state::*key;
        bool has_key, up;
        int frames;
        int y, jumping, on_ground;
        bool opened;
    } cases[] = {
        {50, CELL_DOOR_C, &player_state::key_c, false, false, 3, 785, 0, 1, false}, // stands
        {50, CELL_DOOR_C, &player_state::key_c, true, false, 1, 786, 0, 0, true},   // falls in
        {50, CELL_DOOR_A, &player_state::key_a, true, false, 3, 788, 0, 0, true},   // ...through
        {48, CELL_DOOR_B, &player_state::key_b, false, true, 2, 784, 0, 0, false},  // head bump
        {48, CELL_DOOR_B, &player_state::key_b, false, true, 3, 785, 0, 0, false},  // falls back
        {48, CELL_DOOR_B, &player_state::key_b, true, true, 2, 783, 1, 0, true},    // rises in
        {48, CELL_DOOR_A, &player_state::key_a, true, true, 10, 775, 1, 0, true},   // ...through
    };
    for (const auto &c : cases) {
        SetUp();
        map[c.row * MAP_W + 25] = c.door;
        you.*c.key = c.has_key ? 1 : 0;
        key[KEY_UP] = c.up;
        for (int i = 0; i < c.frames; i++) {
            frame();
        }
        const char *what = c.row == 50 ? "door below" : "door above";
        EXPECT_EQ(you.y, c.y) << what << " key " << c.has_key << " frames " << c.frames;
        EXPECT_EQ(you.jumping, c.jumping) << what << " key " << c.has_key;
        EXPECT_EQ(you.on_ground, c.on_ground) << what << " key " << c.has_key;
        EXPECT_EQ(map[c.row * MAP_W + 25], c.opened ? CELL_EMPTY : c.door) << what;
        EXPECT_EQ(you.*c.key, c.has_key && !c.opened ? 1 : 0) << what;
        EXPECT_EQ(redraw_flag, c.opened ? 1 : 0) << what;
    }
}

TEST_F(Jump, WalkingOffAnEdgeFallsButMayStillTakeOff) {
    for (int col = 26; col < MAP_W; col++) {
        map[50 * MAP_W + col] = CELL_EMPTY; // the floor ends at x 415
    }
    you.x = you.try_x = 416;
    frame();
    EXPECT_EQ(you.y, 786);
    EXPECT_EQ(you.on_ground, 0);

    you.y = 785;
    you.on_ground = 1;
    key[KEY_UP] = 1;
    frame();
    EXPECT_EQ(you.y, 784);
    EXPECT_EQ(you.jumping, 1);
}

TEST_F(Jump, APlayerCannotFallOutOfTheMap) {
    clear_world();
    you.x = you.try_x = 800;
    you.y = 1580;
    for (int i = 0; i < 10; i++) {
        jump(40, 0, 88, 0);
    }
    EXPECT_EQ(you.y, 1585);
    EXPECT_EQ(you.on_ground, 1);
}

} // namespace
