// Tests of damage at a cell, the mine chain, flooding and the bounded queues.
#include <gtest/gtest.h>

#include <string>

#include "tank.h"
#include "test_tank_world.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

constexpr uint16_t GRASS = TERRAIN_GRASS;
// Both mine bits together, so an expected value that lacks MINED also proves that a blast or flood
// cleared the two of them.
constexpr uint16_t MINED = GRID_MINE | GRID_MINE_SEEN;

// Every test starts on plain grass with the player's tank at its start cell. Tests that need the
// tank under the blast move it there with place_tank().
class Blast : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world(GRASS);
        place_tank(START_X, START_Y, 128, 128, 0, 0, 0);
    }
};

// Runs one mine tick and returns what it printed.
std::string mine_tick() {
    // GoogleTest allows one capture of stdout at a time, so each helper ends its capture before it
    // returns.
    CaptureStdout();
    move_mines();
    return GetCapturedStdout();
}

std::string water_tick() {
    CaptureStdout();
    move_water();
    return GetCapturedStdout();
}

// Builds the output of a tick that handled n cells. The numbering restarts at 0 with each tick, so
// count_lines("Mine", 2) is "Mine: 0\nMine: 1\n", and n = 0 gives an empty string.
std::string count_lines(const char *word, int n) {
    std::string lines;
    for (int i = 0; i < n; i++) {
        lines += std::string(word) + ": " + std::to_string(i) + "\n";
    }
    return lines;
}

TEST_F(Blast, DamageAbove3IsRefusedWithAMessage) {
    map.grid[100][100] = TERRAIN_BUILDING;
    place_tank(100, 100, 128, 128, 0, 0, 0);
    CaptureStderr();
    shot_damage(100, 100, 4);
    EXPECT_EQ(GetCapturedStderr(), "Invalid shot damage: 4\n");
    EXPECT_EQ(map.grid[100][100], TERRAIN_BUILDING);
    EXPECT_EQ(tank->armour, 9);
    // The same cell and tank with the highest accepted damage, which shows that the 4 was refused
    // and the cell itself can be hurt.
    shot_damage(100, 100, 3);
    EXPECT_EQ(map.grid[100][100], TERRAIN_HALF_BUILDING);
}

struct damage_case {
    const char *name;
    uint16_t cell;
    int damage;
    uint16_t cell_after;
};

// The low four bits of a cell hold its terrain and the bits from 0x0100 up a counter. A counter
// that covers the damage is only reduced: 0x05B7 less 3 * 0x0100 is 0x02B7. A counter of 2 can't
// cover 3, so the terrain changes from 7 to 2 and all higher bits go.
TEST_F(Blast, ACellWearsDownOrIsWrecked) {
    const damage_case cases[] = {
        {"forest with damage 0 becomes grass", 0x0005, 0, 0x0007},
        {"building becomes a half building", 0x0000, 3, 0x0008},
        {"road with a visible mine becomes bare rubble", 0x0034, 3, 0x0006},
        {"crater stays a crater", 0x0003, 3, 0x0003},
        {"counter 5 withstands 3 and keeps its bits", 0x05B7, 3, 0x02B7},
        {"counter 2 is wrecked by 3", 0x02B7, 3, 0x0002},
        {"deep sea stays deep sea", 0x003A, 3, 0x000A},
    };
    for (const damage_case &c : cases) {
        SCOPED_TRACE(c.name);
        map.grid[100][100] = c.cell;
        shot_damage(100, 100, c.damage);
        EXPECT_EQ(map.grid[100][100], c.cell_after);
    }
}

// Records are searched from the low index up, so record 2 drops from 9 to 6 and shields record 5
// on the same cell.
TEST_F(Blast, OnlyTheFirstTankRecordOnTheCellIsHit) {
    map.tanks[2].x = map.tanks[5].x = 40;
    map.tanks[2].y = map.tanks[5].y = 41;
    map.tanks[2].armour = map.tanks[5].armour = 9;
    shot_damage(40, 41, 3);
    EXPECT_EQ(map.tanks[2].armour, 6);
    EXPECT_EQ(map.tanks[5].armour, 9);
}

TEST_F(Blast, ThePlayersTankLoses3ArmourAHitAndRestartsAt0) {
    place_tank(100, 100, 128, 128, 0, 0, 0);
    // Any count other than 40 would do: the last check must see a refill, not shells that were
    // never touched.
    tank->shells = 7;
    shot_damage(100, 100, 3);
    EXPECT_EQ(tank->armour, 6);
    shot_damage(100, 100, 3);
    EXPECT_EQ(tank->armour, 3);
    EXPECT_EQ(tank->x, 100);
    // The third hit brings the armour from 3 to 0, which sends the tank back to its start with
    // full armour and shells in the same call.
    shot_damage(100, 100, 3);
    EXPECT_EQ(tank->x, START_X);
    EXPECT_EQ(tank->y, START_Y);
    EXPECT_EQ(tank->armour, 9);
    EXPECT_EQ(tank->shells, 40);
}

TEST_F(Blast, AMineUnderThePlayersTankTakes3Armour) {
    map.grid[100][100] = GRASS | MINED;
    place_tank(100, 100, 128, 128, 0, 0, 0);
    queue_mine(100, 100);
    mine_tick();
    EXPECT_EQ(tank->armour, 6);
}

struct flood_case {
    const char *name;
    int x, y;        // the cell that becomes a crater
    int wx, wy;      // a side neighbour given the terrain below, or -1
    uint16_t beside; // its cell
    bool floods;
};

TEST_F(Blast, ACraterBesideWaterIsQueuedToFlood) {
    const flood_case cases[] = {
        {"river to the east", 100, 100, 101, 100, TERRAIN_RIVER, true},
        {"deep sea to the north", 100, 100, 100, 99, TERRAIN_DEEP_SEA, true},
        {"a lying boat to the south", 100, 100, 100, 101, TERRAIN_BOAT, true},
        {"river with mine bits to the west", 100, 100, 99, 100, TERRAIN_RIVER | MINED, true},
        {"river only on a corner", 100, 100, 101, 101, TERRAIN_RIVER, false},
        {"no water near", 100, 100, -1, -1, 0, false},
        {"the grid's edge counts as deep sea", 0, 100, -1, -1, 0, true},
    };
    for (const flood_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share cell (100, 100), so water or a queued cell left from one case would
        // falsify the next.
        reset_world(GRASS);
        map.grid[c.x][c.y] = TERRAIN_RUBBLE; // wrecked into a crater
        if (c.wx >= 0) {
            map.grid[c.wx][c.wy] = c.beside;
        }
        // Damage 3 turns the rubble into a crater, and that change is what checks the four side
        // neighbours for water.
        shot_damage(c.x, c.y, 3);
        EXPECT_EQ(map.grid[c.x][c.y], TERRAIN_CRATER);
        std::vector<cell_xy> expected;
        if (c.floods) {
            expected.push_back({c.x, c.y});
        }
        EXPECT_EQ(pending_cells(water), expected);
    }
}

TEST_F(Blast, ATickWithNothingPendingDoesNothing) {
    EXPECT_EQ(mine_tick(), "");
    EXPECT_EQ(water_tick(), "");
    EXPECT_EQ(explodes.head, nullptr);
}

TEST_F(Blast, AQueuedMineLeavesACraterAnExplosionAndOneReport) {
    map.grid[100][100] = TERRAIN_ROAD | MINED | 0x0200;
    // An older explosion makes head and tail differ, so the checks below prove that the mine's
    // explosion is appended at the end.
    add_explosion(5, 5);
    queue_mine(100, 100);
    EXPECT_EQ(mine_tick(), "Mine: 0\n");
    EXPECT_EQ(map.grid[100][100], TERRAIN_CRATER);
    ASSERT_NE(explodes.tail, nullptr);
    EXPECT_EQ(explodes.tail->x, 100);
    EXPECT_EQ(explodes.tail->y, 100);
    EXPECT_EQ(explodes.tail->frame, 0);
    EXPECT_EQ(mines.active_head, nullptr);
    EXPECT_EQ(mines.pending_head, nullptr);
}

TEST_F(Blast, ALineOfMinesGoesOffOneCellATick) {
    for (int x = 100; x < 104; x++) {
        map.grid[x][100] = GRASS | MINED;
    }
    queue_mine(100, 100);
    for (int x = 100; x < 104; x++) {
        SCOPED_TRACE(x);
        // A mine set off in this tick queues its neighbour for the next one, so each tick reports
        // a single mine, numbered 0.
        EXPECT_EQ(mine_tick(), "Mine: 0\n");
        EXPECT_EQ(explodes.tail->x, x);
        EXPECT_EQ(map.grid[x][100], TERRAIN_CRATER);
    }
    EXPECT_EQ(mine_tick(), "");
}

TEST_F(Blast, AChainSpreadsWestEastNorthSouth) {
    const cell_xy ring[] = {{99, 100}, {101, 100}, {100, 99}, {100, 101}};
    map.grid[100][100] = GRASS | MINED;
    for (const cell_xy &c : ring) {
        map.grid[c.x][c.y] = GRASS | MINED;
    }
    queue_mine(100, 100);
    EXPECT_EQ(mine_tick(), "Mine: 0\n");
    EXPECT_EQ(pending_cells(mines), std::vector<cell_xy>(std::begin(ring), std::end(ring)));
    EXPECT_EQ(mine_tick(), count_lines("Mine", 4));
    std::vector<boom_node> list = explosions();
    // One explosion from the centre plus four from the ring; entry 0 is the centre, hence the i +
    // 1 below.
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(list[i + 1].x, ring[i].x);
        EXPECT_EQ(list[i + 1].y, ring[i].y);
    }
    EXPECT_EQ(mine_tick(), "");
}

TEST_F(Blast, AMineReachedFromTwoSidesInOneTickGoesOffOnce) {
    // (100, 100) sets off (101, 100) and (100, 101), which both reach (101, 101).
    for (int x = 100; x <= 101; x++) {
        for (int y = 100; y <= 101; y++) {
            map.grid[x][y] = GRASS | MINED;
        }
    }
    queue_mine(100, 100);
    EXPECT_EQ(mine_tick(), "Mine: 0\n");
    // Both mines of this tick reach (101, 101), yet it must be pending once, or the third tick
    // would print two lines.
    EXPECT_EQ(mine_tick(), count_lines("Mine", 2));
    EXPECT_EQ(pending_cells(mines), (std::vector<cell_xy>{{101, 101}}));
    EXPECT_EQ(mine_tick(), "Mine: 0\n");
    EXPECT_EQ(mine_tick(), "");
}

TEST_F(Blast, AMineBesideARiverFloodsAndTheWaterRunsOn) {
    map.grid[100][100] = GRASS | MINED;
    map.grid[99][100] = TERRAIN_RIVER;
    map.grid[101][100] = TERRAIN_CRATER | MINED;
    map.grid[100][101] = TERRAIN_ROAD;
    queue_mine(100, 100);
    // A single mine tick, so (101, 100) is still a mined crater when the water arrives.
    mine_tick();
    EXPECT_EQ(water_tick(), "Water: 0\n");
    EXPECT_EQ(map.grid[100][100], TERRAIN_RIVER);
    EXPECT_EQ(map.grid[101][100], TERRAIN_CRATER | MINED);
    // The cell flooded in the previous tick passes the water on to the crater beside it, whose
    // mine bits vanish; the road on its south side is no crater and stays dry.
    EXPECT_EQ(water_tick(), "Water: 0\n");
    EXPECT_EQ(map.grid[101][100], TERRAIN_RIVER);
    EXPECT_EQ(map.grid[100][101], TERRAIN_ROAD);
    EXPECT_EQ(water_tick(), "");
}

TEST_F(Blast, NothingIsQueuedAcrossTheGridsEdge) {
    // Without the edge, the west neighbour of column 0 would be column 255.
    map.grid[0][5] = GRASS | MINED;
    map.grid[255][5] = GRASS | MINED;
    map.grid[0][7] = TERRAIN_RIVER;
    map.grid[255][7] = TERRAIN_CRATER;
    queue_mine(0, 5);
    queue_water(0, 7);
    // The mine tick has to come first: it leaves a crater at (0, 5), which floods because the
    // grid's edge counts as deep sea. The water tick then empties that queue, as the last check
    // requires.
    mine_tick();
    water_tick();
    EXPECT_EQ(pending_cells(mines), std::vector<cell_xy>{});
    EXPECT_EQ(map.grid[255][5], GRASS | MINED);
    EXPECT_EQ(map.grid[255][7], TERRAIN_CRATER);
    // Cut to a byte, -1 would be column 255 and 256 would be column 0, so the range has to be
    // checked on the full int.
    queue_mine(-1, 5);
    queue_water(256, 7);
    EXPECT_EQ(mines.pending_head, nullptr);
    EXPECT_EQ(water.pending_head, nullptr);
}

TEST_F(Blast, AChainThroughTheMinedFrameSetsOffEachMineOnceAndFloodsEachCraterOnce) {
    map_clear();
    // The frame is ten cells wide on each side, which leaves 256 - 20 = 236 inside: 65536 - 55696
    // = 9840 mined cells.
    const int frame_cells = MAP_SIZE * MAP_SIZE - 236 * 236;
    queue_mine(0, 0);
    int mines_off = 0, flooded = 0, ticks = 0;
    while (mines.pending_head != nullptr || water.pending_head != nullptr) {
        // Ends the test instead of hanging if cells keep being queued again.
        ASSERT_LT(++ticks, 1000);
        // C++ doesn't fix which of the two calls runs first, so the lines are counted by their
        // word and not by position.
        std::string lines = mine_tick() + water_tick();
        for (size_t at = lines.find("Mine: "); at != std::string::npos;
             at = lines.find("Mine: ", at + 1)) {
            mines_off++;
        }
        for (size_t at = lines.find("Water: "); at != std::string::npos;
             at = lines.find("Water: ", at + 1)) {
            flooded++;
        }
        ASSERT_LE(mines_off, frame_cells);
        ASSERT_LE(flooded, frame_cells);
    }
    EXPECT_EQ(mines_off, frame_cells);
    EXPECT_EQ(flooded, frame_cells);
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            bool frame = x < 10 || x > 245 || y < 10 || y > 245;
            // A frame cell goes from mine to crater to river, so river here tells a flooded cell
            // from the untouched deep sea inside.
            ASSERT_EQ(map.grid[x][y], frame ? TERRAIN_RIVER : TERRAIN_DEEP_SEA)
                << "cell " << x << ", " << y;
        }
    }
}

} // namespace
