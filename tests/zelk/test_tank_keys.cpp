// Tests of the tank's controls: the key buffer and the held keys of
// check_keys, starts and restarts, shells and laying mines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "tank.h"
#include "test_tank_world.h"

namespace {

// A stand-in key buffer behind the library's keypressed and readkey.
std::vector<int> typed;
// Index of the next character to hand out. take_typed moves it forward without erasing, so
// characters wait as long as it is below typed.size().
size_t typed_next = 0;

int typed_waiting() {
    return typed_next < typed.size();
}

// An empty buffer gives 0 instead of waiting, so one read too many neither hangs a test nor runs
// past the end of typed.
int take_typed() {
    return typed_next < typed.size() ? typed[typed_next++] : 0;
}

// Characters as the library reports them: the key's scancode in the high
// byte, the character in the low byte.
int typed_key(char c) {
    // Both cases of Q share a scancode, so the low byte alone tells them apart.
    int scancode = c == ' ' ? KEY_SPACE : c == 'q' || c == 'Q' ? KEY_Q : KEY_X;
    // The cast keeps a negative char from spreading its sign bits over the scancode byte.
    return (scancode << 8) | (unsigned char)c;
}

// Replaces the buffer and drops characters not yet taken. The index must return to 0 together with
// the clear, or new characters would be skipped.
void type(const std::string &text) {
    typed.clear();
    typed_next = 0;
    for (char c : text) {
        typed.push_back(typed_key(c));
    }
}

// Tests feed the key buffer through type, set held keys directly in the library's key array, and
// then call check_keys once for each round of input.
class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_world(TERRAIN_ROAD);
        // The hooks read the shared typed buffer, so one installation serves all these tests. The
        // flag is static because each test gets a new fixture object.
        static bool hooked = false;
        if (!hooked) {
            install_keyboard_hooks(typed_waiting, take_typed);
            hooked = true;
        }
        // A test may end with characters untaken, as the one for quitting does.
        type("");
        place_tank(100, 100, 128, 128, 0, 0, 0);
    }
};

struct held_case {
    const char *name;
    int dir, speed;
    std::vector<int> held;
    int dir_after, speed_after;
};

// Headings wrap at 16 after the turn: 20 + 1 = 21 gives 5 and 20 - 1 = 19 gives 3. W tests the
// speed before adding 16, so 232 can reach 248 while 240 stays. W and S together from 40 give 40 +
// 16 - 8 = 48.
TEST_F(Keys, HeldKeysTurnAndChangeSpeed) {
    const held_case cases[] = {
        {"D at heading 0 gives 15", 0, 0, {KEY_D}, 15, 0},
        {"A at heading 15 gives 0", 15, 0, {KEY_A}, 0, 0},
        {"A at heading 20 gives 5", 20, 0, {KEY_A}, 5, 0},
        {"D at heading 20 gives 3", 20, 0, {KEY_D}, 3, 0},
        {"A and D cancel", 5, 0, {KEY_A, KEY_D}, 5, 0},
        {"W adds 16", 0, 32, {KEY_W}, 0, 48},
        {"W at 232 gives 248", 0, 232, {KEY_W}, 0, 248},
        {"W at 240 does nothing", 0, 240, {KEY_W}, 0, 240},
        {"S takes 8", 0, 48, {KEY_S}, 0, 40},
        {"S at 0 does nothing", 0, 0, {KEY_S}, 0, 0},
        {"W and S together add 8", 0, 40, {KEY_W, KEY_S}, 0, 48},
    };
    for (const held_case &c : cases) {
        SCOPED_TRACE(c.name);
        release_keys();
        tank->dir = uint8_t(c.dir);
        tank->speed = uint8_t(c.speed);
        for (int k : c.held) {
            key[k] = 1;
        }
        check_keys();
        EXPECT_EQ(tank->dir, c.dir_after);
        EXPECT_EQ(tank->speed, c.speed_after);
    }
}

// With N handled first, A and W would act on the restarted tank and leave heading 4 and speed 16.
TEST_F(Keys, NComesAfterTheTurningAndSpeedKeysAndUndoesThem) {
    tank->dir = 2;
    key[KEY_A] = key[KEY_W] = key[KEY_N] = 1;
    check_keys();
    EXPECT_EQ(tank->dir, START_DIR);
    EXPECT_EQ(tank->speed, 0);
    EXPECT_EQ(tank->x, START_X);
    EXPECT_EQ(tank->y, START_Y);
}

// N refills to 40 and the shot leaves 39. The other order would shoot from 10 and end at 40.
TEST_F(Keys, SpaceComesAfterNAndShootsFromTheFreshSupply) {
    tank->shells = 10;
    key[KEY_N] = key[KEY_SPACE] = 1;
    check_keys();
    EXPECT_EQ(tank->shells, 39);
}

TEST_F(Keys, TheKeyBufferIsTakenBeforeTheHeldKeys) {
    tank->shells = 10;
    type(" ");
    key[KEY_N] = 1; // restores 40 after the typed shot
    check_keys();
    EXPECT_EQ(tank->shells, 40);
}

struct shot_case {
    int shells_before, shells_after;
};

// The typed space and the held key each fire in the same call. With one shell the second shot
// finds none, and the count stays at 0 rather than wrapping to 255.
TEST_F(Keys, ASpacePressStillHeldCostsTwoShells) {
    const shot_case cases[] = {{40, 38}, {1, 0}, {0, 0}};
    for (const shot_case &c : cases) {
        SCOPED_TRACE(c.shells_before);
        tank->shells = uint8_t(c.shells_before);
        type(" ");
        key[KEY_SPACE] = 1;
        check_keys();
        EXPECT_EQ(tank->shells, c.shells_after);
    }
}

// The two spaces fire, 40 - 2 = 38, and one call empties the buffer. Capital Q carries the
// scancode of q but does not quit, so the character decides.
TEST_F(Keys, OtherCharactersAreTakenAndDropped) {
    type("ab Q x");
    check_keys();
    EXPECT_EQ(tank->shells, 38);
    EXPECT_FALSE(typed_waiting());
    EXPECT_FALSE(quit_requested);
}

TEST_F(Keys, BStartsAnExplosionAtTheTanksCellWithoutDamage) {
    // An explosion already in the list shows that the new one is added at the tail.
    add_explosion(1, 2);
    key[KEY_B] = 1;
    check_keys();
    std::vector<boom_node> list = explosions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].x, 100);
    EXPECT_EQ(list[1].y, 100);
    EXPECT_EQ(list[1].frame, 0);
    EXPECT_EQ(explodes.tail->x, 100);
    EXPECT_EQ(tank->armour, 9);
    EXPECT_EQ(map.grid[100][100], TERRAIN_ROAD);
}

// Laying the mine leaves the tank's count at 40.
TEST_F(Keys, TabLaysAVisibleMine) {
    key[KEY_TAB] = 1;
    check_keys();
    EXPECT_EQ(map.grid[100][100], TERRAIN_ROAD | GRID_MINE | GRID_MINE_SEEN);
    EXPECT_EQ(tank->mines, 40);
}

TEST_F(Keys, QuitReportsOnceAndLaterCallsDoNothing) {
    type("q ");
    key[KEY_A] = 1;
    testing::internal::CaptureStdout();
    check_keys();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game closed\n");
    EXPECT_TRUE(quit_requested);
    EXPECT_EQ(tank->dir, 0);      // the held keys are not applied
    EXPECT_TRUE(typed_waiting()); // the space after q is not taken
    EXPECT_EQ(tank->shells, 40);

    // The typed space still waits and A is still held, so a second call that did any work would
    // change the shells or the heading.
    key[KEY_Q] = 1;
    testing::internal::CaptureStdout();
    check_keys();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tank->dir, 0);
    EXPECT_EQ(tank->shells, 40);
}

TEST_F(Keys, HeldQAsksToQuitAfterTheOtherKeys) {
    key[KEY_Q] = key[KEY_SPACE] = 1;
    testing::internal::CaptureStdout();
    check_keys();
    // Reading the captured text ends the capture; the text itself is not checked here.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(quit_requested);
    EXPECT_EQ(tank->shells, 39);
}

// The results follow 1 + r * (starts - 1) / 2147483647, cut to a whole number. With 3 starts, r =
// 1073741823 falls just short of 2 and gives start 1, while 1073741824 gives start 2. The last of
// several starts comes up only at the largest r.
TEST(StartPoint, PickStartTruncatesTheScaledRandomNumber) {
    struct pick_case {
        int starts, r, k;
    };
    const pick_case cases[] = {
        {1, 0, 1},          {1, 2147483647, 1},   {2, 0, 1},
        {2, 2147483646, 1}, {2, 2147483647, 2},   {3, 1073741823, 1},
        {3, 1073741824, 2}, {16, 2147483646, 15}, {16, 2147483647, 16},
    };
    for (const pick_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.starts << " starts, r " << c.r);
        EXPECT_EQ(pick_start(c.starts, c.r), c.k);
    }
}

// The heading is copied without reduction to 16, so 200 stays 200, and the view origin may go
// negative: 3 - 7 = -4. The player number survives, the cell is not changed, and no redraw is
// requested.
TEST_F(Keys, TankStartSetsTheWholeRecordAndTheView) {
    map.start[0] = start_rec{3, 2, 200};
    tank->player = 7;
    tank->speed = 80;
    MAP_CHANGED = 0;
    tank_start();
    EXPECT_EQ(tank->x, 3);
    EXPECT_EQ(tank->y, 2);
    EXPECT_EQ(tank->dir, 200);
    EXPECT_EQ(tank->sub_x, 128);
    EXPECT_EQ(tank->sub_y, 128);
    EXPECT_EQ(tank->armour, 9);
    EXPECT_EQ(tank->shells, 40);
    EXPECT_EQ(tank->mines, 40);
    EXPECT_EQ(tank->stock, 10);
    EXPECT_EQ(tank->speed, 0);
    EXPECT_EQ(tank->boat, 1);
    EXPECT_EQ(tank->player, 7);
    EXPECT_EQ(SCREEN_TL_X, -4);
    EXPECT_EQ(SCREEN_TL_Y, -5);
    EXPECT_EQ(MAP_CHANGED.load(), 0);
    EXPECT_EQ(map.grid[3][2], TERRAIN_ROAD);
}

// The second point would need the largest possible random number, so ten draws are expected to
// give the first.
TEST_F(Keys, WithTwoStartPointsTheFirstIsTaken) {
    map.num_starts = 2;
    map.start[1] = start_rec{200, 201, 0};
    for (int i = 0; i < 10; i++) {
        tank_start();
        EXPECT_EQ(tank->x, START_X);
        EXPECT_EQ(tank->y, START_Y);
    }
}

TEST_F(Keys, NHeldForASecondRestartsTheTankTenTimesEachFromAFreshSeed) {
    // Sixteen start points, start i at column 20 + 10i, row 30 + i, heading i;
    // a draw picks one of the first fifteen.
    map.num_starts = MAX_RECORDS;
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.start[i] = start_rec{uint8_t(20 + 10 * i), uint8_t(30 + i), uint8_t(i)};
    }
    key[KEY_N] = 1;
    std::set<int> taken;
    for (int call = 0; call < 10; call++) {
        SCOPED_TRACE(call);
        // Cell (5, 5) is no start point, so a call that did not restart the tank fails the check
        // on its column.
        place_tank(5, 5, 10, 20, 7, 96, 0);
        tank->shells = 3;
        srand(1); // the generator in one state: only a fresh seed draws anew
        check_keys();
        // Columns lie 10 apart from 20, so column 70 is start 5. Column 75 would also divide to 5,
        // which is why the remainder is tested next.
        int i = (tank->x - 20) / 10;
        ASSERT_TRUE(tank->x >= 20 && (tank->x - 20) % 10 == 0 && i < MAX_RECORDS) << tank->x;
        EXPECT_EQ(tank->y, 30 + i);
        EXPECT_EQ(tank->dir, i);
        EXPECT_EQ(tank->sub_x, 128);
        EXPECT_EQ(tank->sub_y, 128);
        EXPECT_EQ(tank->speed, 0);
        EXPECT_EQ(tank->shells, 40);
        EXPECT_EQ(tank->boat, 1);
        taken.insert(i);
        // The next call comes with the clock's milliseconds moved on.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Ten seeds, each a few milliseconds after the last, draw from fifteen
    // points; a seed kept from before, or one of whole seconds, gives at most
    // two different points.
    EXPECT_GE(taken.size(), 3u);
}

// The record passed in is wiped, while the restart goes to the player's tank, a different record
// here. Filling with 0x5A makes each byte nonzero first, so one left uncleared is seen.
TEST_F(Keys, TankDeadClearsTheRecordItIsGivenAndRestartsThePlayer) {
    memset(&map.tanks[3], 0x5A, sizeof(tank_rec));
    tank->shells = 1;
    tank_dead(&map.tanks[3]);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&map.tanks[3]);
    for (size_t i = 0; i < sizeof(tank_rec); i++) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
    EXPECT_EQ(tank->x, START_X);
    EXPECT_EQ(tank->shells, 40);
}

struct mine_case {
    const char *name;
    uint16_t cell;
    int mines;
    uint16_t cell_after;
};

// A refusal leaves the cell as it was, so a hidden mine already there does not become visible. The
// count of mines must be above 0 to lay one, yet it stays the same in each case.
TEST_F(Keys, SetMineLaysAVisibleMineOnlyWhereOneMayLie) {
    const mine_case cases[] = {
        {"grass", TERRAIN_GRASS, 40, TERRAIN_GRASS | GRID_MINE | GRID_MINE_SEEN},
        {"crater", TERRAIN_CRATER, 40, TERRAIN_CRATER | GRID_MINE | GRID_MINE_SEEN},
        {"river", TERRAIN_RIVER, 40, TERRAIN_RIVER},
        {"deep sea", TERRAIN_DEEP_SEA, 40, TERRAIN_DEEP_SEA},
        {"already mined", TERRAIN_ROAD | GRID_MINE, 40, TERRAIN_ROAD | GRID_MINE},
        {"no mines left", TERRAIN_GRASS, 0, TERRAIN_GRASS},
    };
    for (const mine_case &c : cases) {
        SCOPED_TRACE(c.name);
        map.grid[100][100] = c.cell;
        tank->mines = uint8_t(c.mines);
        tank_set_mine();
        EXPECT_EQ(map.grid[100][100], c.cell_after);
        EXPECT_EQ(tank->mines, c.mines);
    }
}

} // namespace
