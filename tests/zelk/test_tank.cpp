// Tests of the tank's movement tick: steps, crossings, view, speed, boat,
// drowning and the mine check after a crossing.
#include <gtest/gtest.h>

#include "tank.h"
#include "test_tank_world.h"

namespace {

constexpr uint16_t ROAD = TERRAIN_ROAD;
constexpr uint16_t GRASS = TERRAIN_GRASS;
constexpr uint16_t RIVER = TERRAIN_RIVER;
constexpr uint16_t SEA = TERRAIN_DEEP_SEA;
constexpr uint16_t BOAT = TERRAIN_BOAT;
// Mine flags are combined with a terrain by OR. A mine without GRID_MINE_SEEN is hidden, and
// revealing it sets that one bit and leaves the rest of the cell alone.
constexpr uint16_t HIDDEN_MINE = GRID_MINE;
constexpr uint16_t SEEN_MINE = GRID_MINE | GRID_MINE_SEEN;

// The fixture gives a world of road. A test places the tank, often a few units short of a cell
// border, calls move_stuff once per tick, and reads back the tank, the grid, the view origin or
// the pending side of the mine queue. Tests that need another terrain call reset_world again.
class Movement : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world(ROAD);
    }
};

struct step_case {
    const char *name;
    int dir, speed;
    int sub_x1, sub_y1, sub_x2, sub_y2; // after the first and the second tick
};

TEST_F(Movement, StepsAlongTheHeadingTruncatedTowardZero) {
    const step_case cases[] = {
        {"heading 8 west", 8, 16, 127, 128, 126, 128},
        {"heading 0 east", 0, 16, 129, 128, 130, 128},
        {"heading 4 north", 4, 16, 128, 127, 128, 126},
        {"heading 12 south", 12, 16, 128, 129, 128, 130},
        {"heading 6 north-west, steps of -2.12", 6, 48, 125, 125, 122, 122},
        {"heading 14 south-east, steps of +2.12", 14, 48, 130, 130, 132, 132},
        {"heading 20 counts as 4", 20, 16, 128, 127, 128, 126},
        {"speed 8 does not move", 0, 8, 128, 128, 128, 128},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.name);
        place_tank(100, 100, 128, 128, c.dir, c.speed, 0);
        move_stuff();
        EXPECT_EQ(tank->sub_x, c.sub_x1);
        EXPECT_EQ(tank->sub_y, c.sub_y1);
        move_stuff();
        EXPECT_EQ(tank->sub_x, c.sub_x2);
        EXPECT_EQ(tank->sub_y, c.sub_y2);
        EXPECT_EQ(tank->x, 100);
        EXPECT_EQ(tank->y, 100);
        EXPECT_EQ(tank->speed, c.speed);
    }
}

// The place is truncated before the border test. From 2 the step of -2.12 gives -0.12, which
// becomes 0 and stays in the cell. The next tick gives -2.12, cut to -2, which crosses west and
// wraps to -2 + 256 = 254.
TEST_F(Movement, AStepBetweenMinusOneAndZeroCrossesNothing) {
    place_tank(100, 100, 2, 128, 6, 48, 0);
    move_stuff();
    EXPECT_EQ(tank->sub_x, 0);
    EXPECT_EQ(tank->x, 100);
    move_stuff();
    EXPECT_EQ(tank->sub_x, 254);
    EXPECT_EQ(tank->x, 99);
    EXPECT_EQ(tank->y, 100);
    EXPECT_EQ(tank->sub_y, 122);
}

struct block_case {
    const char *name;
    int x, y, sub_x, sub_y, dir;
    int bx, by; // the blocking cell, or -1 where the grid's edge blocks
    uint16_t blocker;
    int sub_x_after, sub_y_after;
};

// Speed 160 is a step of 10, so 250 reaches 260 and 5 reaches -5, both past the border. A refused
// crossing puts the tank at 254 or 1, just inside its own cell, and leaves the other axis and the
// speed alone.
TEST_F(Movement, BlockedCrossingsHoldTheTankAt254And1) {
    const block_case cases[] = {
        {"east into a building", 100, 100, 250, 128, 0, 101, 100, TERRAIN_BUILDING, 254, 128},
        {"west into a pillbox", 100, 100, 5, 128, 8, 99, 100, ROAD | GRID_PILL, 1, 128},
        {"north into a half building", 100, 100, 128, 5, 4, 100, 99, TERRAIN_HALF_BUILDING, 128, 1},
        {"south into a building", 100, 100, 128, 250, 12, 100, 101, TERRAIN_BUILDING, 128, 254},
        {"east out of the grid", 255, 100, 250, 128, 0, -1, -1, 0, 254, 128},
        {"west out of the grid", 0, 100, 5, 128, 8, -1, -1, 0, 1, 128},
        {"north out of the grid", 100, 0, 128, 5, 4, -1, -1, 0, 128, 1},
        {"south out of the grid", 100, 255, 128, 250, 12, -1, -1, 0, 128, 254},
    };
    for (const block_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The world is rebuilt so that the blocker of the case before does not remain.
        reset_world(ROAD);
        if (c.bx >= 0) {
            map.grid[c.bx][c.by] = c.blocker;
        }
        place_tank(c.x, c.y, c.sub_x, c.sub_y, c.dir, 160, 0);
        move_stuff();
        EXPECT_EQ(tank->x, c.x);
        EXPECT_EQ(tank->y, c.y);
        EXPECT_EQ(tank->sub_x, c.sub_x_after);
        EXPECT_EQ(tank->sub_y, c.sub_y_after);
        EXPECT_EQ(tank->speed, 160);
    }
}

// An accepted crossing keeps the overshoot: 250 + 10 = 260 becomes 4 in the next cell.
TEST_F(Movement, DeepSeaMinesBasesAndWaterLetTheTankIn) {
    const uint16_t targets[] = {SEA, ROAD | HIDDEN_MINE, ROAD | GRID_BASE, RIVER,
                                GRASS | SEEN_MINE};
    for (uint16_t target : targets) {
        SCOPED_TRACE(target);
        reset_world(ROAD);
        map.grid[101][100] = target;
        place_tank(100, 100, 250, 128, 0, 160, 0);
        tank->boat = (target == SEA); // a boat keeps it afloat on the sea
        move_stuff();
        EXPECT_EQ(tank->x, 101);
        EXPECT_EQ(tank->sub_x, 4);
    }
}

// Both axes reach the border here, as 254 + 2.12 is cut to 256. The building to the south holds
// sub_y at 254, while sub_x goes on to 256 - 256 = 0 in column 101.
TEST_F(Movement, ABlockedVerticalCrossingDoesNotStopTheHorizontalOne) {
    map.grid[100][101] = TERRAIN_BUILDING;
    place_tank(100, 100, 254, 254, 14, 48, 0);
    move_stuff();
    EXPECT_EQ(tank->y, 100);
    EXPECT_EQ(tank->sub_y, 254);
    EXPECT_EQ(tank->x, 101);
    EXPECT_EQ(tank->sub_x, 0);
}

// The vertical crossing comes first and moves the tank to row 101, so the eastward test looks at
// (101, 101), which is road. Tested against the old row, the building would hold the tank in
// column 100.
TEST_F(Movement, TheHorizontalCrossingTestsTheRowAfterTheVerticalOne) {
    map.grid[101][100] = TERRAIN_BUILDING; // east of the old row only
    place_tank(100, 100, 254, 254, 14, 48, 0);
    move_stuff();
    EXPECT_EQ(tank->x, 101);
    EXPECT_EQ(tank->y, 101);
    EXPECT_EQ(tank->sub_x, 0);
    EXPECT_EQ(tank->sub_y, 0);
}

struct view_case {
    const char *name;
    int sub_x, sub_y, dir;
    int tl_x, tl_y, tl_x_after, tl_y_after;
};

// Crossing east puts the tank in column 101. With the origin at 89 that is 12 columns in, and the
// origin jumps to 101 - 8 = 93. At 11 columns in, or at 4 when going west, the view stays where it
// is.
TEST_F(Movement, TheViewJumpsSoTheTankStandsInColumnAndRow8) {
    // The tank starts in cell (100, 100) and crosses one cell.
    const view_case cases[] = {
        {"east to origin + 12", 250, 128, 0, 89, 90, 93, 90},
        {"west to origin + 3", 5, 128, 8, 96, 90, 91, 90},
        {"south to origin + 12", 128, 250, 12, 90, 89, 90, 93},
        {"north to origin + 3", 128, 5, 4, 90, 96, 90, 91},
        {"east to origin + 11 stays", 250, 128, 0, 90, 90, 90, 90},
        {"west to origin + 4 stays", 5, 128, 8, 95, 90, 95, 90},
    };
    for (const view_case &c : cases) {
        SCOPED_TRACE(c.name);
        place_tank(100, 100, c.sub_x, c.sub_y, c.dir, 160, 0);
        // The origin is set after place_tank, which would overwrite it with the tank's cell minus
        // 7.
        SCREEN_TL_X = c.tl_x;
        SCREEN_TL_Y = c.tl_y;
        move_stuff();
        EXPECT_EQ(SCREEN_TL_X, c.tl_x_after);
        EXPECT_EQ(SCREEN_TL_Y, c.tl_y_after);
    }
}

struct slow_case {
    const char *name;
    uint16_t terrain;
    int boat;
    int speed;
    std::vector<int> speeds; // after each tick
};

// A speed above the terrain's limit loses 8 a tick and then stays at the limit, 192 on grass. A
// boat raises the limit on river from 48 to 240. The whole grid is one terrain, so a crossing on
// the way would not change the limit.
TEST_F(Movement, AFastTankSlowsBy8ATickToItsTerrainsTopSpeed) {
    const slow_case cases[] = {
        {"grass", GRASS, 0, 240, {232, 224, 216, 208, 200, 192, 192}},
        {"river with a boat", RIVER, 1, 240, {240, 240}},
        {"river without a boat", RIVER, 0, 64, {56, 48, 48}},
        {"deep sea with a boat", SEA, 1, 240, {240, 240}},
        {"road after W at 232", ROAD, 0, 248, {240, 240}},
        {"forest", TERRAIN_FOREST, 0, 112, {104, 96, 96}},
        {"swamp", TERRAIN_SWAMP, 0, 56, {48, 48}},
    };
    for (const slow_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_world(c.terrain);
        place_tank(100, 100, 128, 128, 0, c.speed, c.boat);
        for (int expected : c.speeds) {
            move_stuff();
            EXPECT_EQ(tank->speed, expected);
        }
    }
}

// The tank stands still, so the request for a redraw does not depend on movement.
TEST_F(Movement, EveryTickAsksForARedraw) {
    place_tank(100, 100, 128, 128, 0, 0, 0);
    MAP_CHANGED = 0;
    move_stuff();
    EXPECT_EQ(MAP_CHANGED.load(), 255);
}

// The cell left behind is overwritten with BOAT, not combined with it, which is why the 0x0300
// bits are gone.
TEST_F(Movement, LeavingWaterLeavesTheBoatBehindAsAWholeCell) {
    map.grid[100][100] = RIVER | 0x0300; // a counter that the boat cell loses
    place_tank(100, 100, 250, 128, 0, 160, 1);
    move_stuff();
    EXPECT_EQ(tank->x, 101);
    EXPECT_EQ(tank->boat, 0);
    EXPECT_EQ(map.grid[100][100], BOAT);
    EXPECT_EQ(map.grid[101][100], ROAD);
}

TEST_F(Movement, DrivingOntoALyingBoatPicksItUp) {
    // A boat cell with flags and a damage counter: picked up, it leaves plain river.
    map.grid[100][100] = BOAT | GRID_MINE_SEEN | GRID_BASE | 0x0500;
    place_tank(101, 100, 5, 128, 8, 160, 0);
    move_stuff();
    EXPECT_EQ(tank->x, 100);
    EXPECT_EQ(tank->boat, 1);
    EXPECT_EQ(map.grid[100][100], RIVER);
}

// The carried boat stays on the old cell and the lying one is taken up, so the two cells trade
// values and the tank still has a boat.
TEST_F(Movement, ABoatOnWaterMeetingALyingBoatSwapsThem) {
    map.grid[100][100] = RIVER;
    map.grid[101][100] = BOAT;
    place_tank(100, 100, 250, 128, 0, 160, 1);
    move_stuff();
    EXPECT_EQ(tank->x, 101);
    EXPECT_EQ(tank->boat, 1);
    EXPECT_EQ(map.grid[100][100], BOAT);
    EXPECT_EQ(map.grid[101][100], RIVER);
}

// Even at speed 0, a tick turns the land under a tank with a boat into river. The later crossing
// to grass then counts as leaving water and drops the boat.
TEST_F(Movement, AfterAStartOnLandTheTanksCellTurnsToRiver) {
    reset_world(GRASS);
    place_tank(100, 100, 128, 128, 0, 0, 1);
    move_stuff();
    EXPECT_EQ(map.grid[100][100], RIVER);
    EXPECT_EQ(tank->boat, 1);
    // Driving on to land then leaves the boat on that cell.
    tank->sub_x = 250;
    tank->speed = 160;
    move_stuff();
    EXPECT_EQ(tank->x, 101);
    EXPECT_EQ(tank->boat, 0);
    EXPECT_EQ(map.grid[100][100], BOAT);
}

// The restart happens inside the tick that enters the sea. Shells and armour are lowered
// beforehand so that the refill shows.
TEST_F(Movement, ATankWithoutABoatDrownsInDeepSeaAndRestarts) {
    map.grid[101][100] = SEA;
    map.grid[START_X][START_Y] = ROAD | HIDDEN_MINE;
    place_tank(100, 100, 250, 128, 0, 160, 0);
    tank->shells = 5;
    tank->armour = 2;
    move_stuff();
    EXPECT_EQ(tank->x, START_X);
    EXPECT_EQ(tank->y, START_Y);
    EXPECT_EQ(tank->sub_x, 128);
    EXPECT_EQ(tank->sub_y, 128);
    EXPECT_EQ(tank->dir, START_DIR);
    EXPECT_EQ(tank->speed, 0);
    EXPECT_EQ(tank->boat, 1);
    EXPECT_EQ(tank->armour, 9);
    EXPECT_EQ(tank->shells, 40);
    EXPECT_EQ(tank->player, 0);
    EXPECT_EQ(SCREEN_TL_X, START_X - 7);
    EXPECT_EQ(SCREEN_TL_Y, START_Y - 7);
    // The mine check of that tick looks at the new start point.
    EXPECT_EQ(pending_cells(mines), (std::vector<cell_xy>{{START_X, START_Y}}));
}

struct entry_case {
    const char *name;
    int x, y, sub_x, sub_y, dir;
    uint16_t mine;
};

// Row numbers grow to the south, so the tank from the north starts at y = 99. Hidden and visible
// mines are queued alike, and each step of 10 crosses the border in a single tick.
TEST_F(Movement, EnteringAMinedCellFromAnySideQueuesItsMine) {
    // The mined cell is (100, 100); the tank comes from a side neighbour.
    const entry_case cases[] = {
        {"from the west, hidden", 99, 100, 250, 128, 0, HIDDEN_MINE},
        {"from the east, visible", 101, 100, 5, 128, 8, SEEN_MINE},
        {"from the north, hidden", 100, 99, 128, 250, 12, HIDDEN_MINE},
        {"from the south, visible", 100, 101, 128, 5, 4, SEEN_MINE},
    };
    for (const entry_case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_world(ROAD);
        map.grid[100][100] = ROAD | c.mine;
        place_tank(c.x, c.y, c.sub_x, c.sub_y, c.dir, 160, 0);
        move_stuff();
        EXPECT_EQ(pending_cells(mines), (std::vector<cell_xy>{{100, 100}}));
    }
}

TEST_F(Movement, ACrossingRevealsTheMinesOfThe3x3BlockOnly) {
    // The mined block is 5 x 5, so the ring around the inner 3 x 3 shows what is left alone.
    // Column 98 borders the old cell (99, 100) and would be revealed if the block were centred
    // there.
    for (int i = 98; i <= 102; i++) {
        for (int j = 98; j <= 102; j++) {
            map.grid[i][j] = GRASS | HIDDEN_MINE;
        }
    }
    place_tank(99, 100, 250, 128, 0, 160, 0);
    move_stuff(); // into (100, 100)
    for (int i = 98; i <= 102; i++) {
        for (int j = 98; j <= 102; j++) {
            bool near = i >= 99 && i <= 101 && j >= 99 && j <= 101;
            SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
            EXPECT_EQ(map.grid[i][j], near ? (GRASS | SEEN_MINE) : (GRASS | HIDDEN_MINE));
        }
    }
}

// Standing on the mine for five ticks queues nothing, and neither does driving off it. The
// crossing back in does.
TEST_F(Movement, AMineLaidUnderTheTankGoesOffOnlyWhenItIsEnteredAgain) {
    place_tank(100, 100, 250, 128, 0, 0, 0);
    tank_set_mine();
    for (int i = 0; i < 5; i++) {
        move_stuff();
    }
    EXPECT_TRUE(pending_cells(mines).empty());
    tank->speed = 160;
    move_stuff(); // out to (101, 100)
    EXPECT_EQ(tank->x, 101);
    EXPECT_TRUE(pending_cells(mines).empty());
    tank->dir = 8;
    // The tank entered column 101 at sub_x 4, so the first tick west gives 4 - 10 = -6 and already
    // crosses back.
    while (tank->x == 101) {
        move_stuff();
    }
    EXPECT_EQ(pending_cells(mines), (std::vector<cell_xy>{{100, 100}}));
}

// Each tick here is a crossing, because sub_x is set by hand near the border and speed 240 steps
// by 15, which road allows without slowing. The first entry is still pending when the tank
// returns, and it must remain the single one.
TEST_F(Movement, AMineThatWaitsIsNotQueuedAgainWhenTheTankReturns) {
    map.grid[100][100] = ROAD | SEEN_MINE;
    place_tank(99, 100, 250, 128, 0, 240, 0);
    move_stuff(); // into the mined cell
    tank->sub_x = 5;
    tank->dir = 8;
    move_stuff(); // back out west
    tank->sub_x = 250;
    tank->dir = 0;
    move_stuff(); // and in again before the mine tick
    EXPECT_EQ(tank->x, 100);
    EXPECT_EQ(pending_cells(mines), (std::vector<cell_xy>{{100, 100}}));
}

} // namespace
