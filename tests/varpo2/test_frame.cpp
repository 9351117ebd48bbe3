// The frame loop: camera steps and edges, the settle loop, the order of a frame, the wait.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <type_traits>
#include <vector>

#include "actors.h"
#include "frame.h"
#include "headless.h"
#include "startup.h"
#include "world.h"

namespace {

class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        you.health = 3;
        you.blink = 30;
    }
    // A floor at row 60 (y 960) under the whole map; the player stands on it at x.
    static void stand_on_floor(int x) {
        for (int col = 0; col < MAP_W; col++) {
            map[60 * MAP_W + col] = CELL_WALL1;
        }
        you.x = x;
        you.y = 960 - 15;
        you.on_ground = 1;
    }
    static int origin_x(const view_state &v) {
        return v.scroll_col * 16 + v.scroll_dx;
    }
    static int origin_y(const view_state &v) {
        return v.scroll_row * 16 + v.scroll_dy;
    }
    // Solid cells across the whole map at row.
    static void floor_row(int row) {
        for (int col = 0; col < MAP_W; col++) {
            map[row * MAP_W + col] = CELL_WALL1;
        }
    }
    // Solid cells in the row of the pixel under the box: the player stays where it is.
    static void pin_player() {
        int row = (you.y + 15) / 16;
        for (int col = you.x / 16; col <= (you.x + 9) / 16 && row < MAP_H; col++) {
            map[row * MAP_W + col] = CELL_WALL1;
        }
    }
    // The screen place a view set by hand gives; the first frame steers by it.
    static void place(const view_state &v) {
        you.screen_x = you.x - origin_x(v);
        you.screen_y = you.y - origin_y(v);
    }
    // A fresh world with a floor at row floor (none when -1) and the player at (x, y) in
    // the view v set by hand.
    static void start_at(const view_state &v, int x, int y, int floor) {
        clear_world();
        you.health = 3;
        if (floor >= 0) {
            floor_row(floor);
        }
        you.x = x;
        you.y = y;
        you.on_ground = 1;
        place(v);
    }
    static void hold(bool left, bool right, bool up) {
        key[KEY_LEFT] = left;
        key[KEY_RIGHT] = right;
        key[KEY_UP] = up;
    }
};

// The view starts at cell (40, 40) with the moving axis at a fine offset; the player starts
// on the edge of the dead zone it walks, falls or rises out of. From the second frame on the
// view gains a pixel a frame one frame late, so the player rides a pixel beyond the zone, two
// when the view's first step was taken up by a wrap (right from offset 16, left from 0).
// Once the player stops, the view closes in on the zone's edge.
TEST_F(Frame, TheViewFollowsOnePixelLateAndClosesInOnTheDeadZone) {
    const struct {
        const char *name;
        int fine;
        bool left, right, up;
        int x, y;
        int floor;      // row of the floor from the start, -1 none
        int frames;     // frames of riding
        int floor_then; // row put under the player after riding (the rise ends on it), -1 none
        int ride, rest; // screen place of the moving axis
    } cases[] = {
        // Walking on row 47 (y 752): y 737, screen y 97.
        {"right", 5, false, true, false, 645 + 200, 737, 47, 60, -1, 201, 200},
        {"right from 16", 16, false, true, false, 656 + 200, 737, 47, 60, -1, 202, 200},
        {"left", 5, true, false, false, 645 + 110, 737, 47, 60, -1, 109, 110},
        {"left from 0", 0, true, false, false, 640 + 110, 737, 47, 60, -1, 108, 110},
        // Falling from screen y 135; the floor is met after 69 (74) frames, at y 849 (865).
        {"falling", 5, false, false, false, 790, 645 + 135, 54, 60, -1, 136, 135},
        {"falling from 16", 16, false, false, false, 790, 656 + 135, 55, 60, -1, 137, 135},
        // Rising from screen y 50 with the up arrow held; the rise stops at y 641 (625),
        // where a floor appears under the box (row 41 at y 656, row 40 at y 640).
        {"rising", 5, false, false, true, 790, 645 + 50, -1, 54, 41, 49, 50},
        {"rising from 0", 0, false, false, true, 790, 640 + 50, -1, 65, 40, 48, 50},
    };
    for (const auto &c : cases) {
        const bool across = c.left || c.right;
        view_state v{40, across ? c.fine : 0, 40, across ? 0 : c.fine, 0, 0, 0, 0, 0};
        start_at(v, c.x, c.y, c.floor);
        const int32_t &moving = across ? you.screen_x : you.screen_y;
        hold(c.left, c.right, c.up);
        for (int i = 1; i <= c.frames; i++) {
            ASSERT_EQ(play_frame(&v), FRAME_PLAYING) << c.name;
            if (i > 1) {
                ASSERT_EQ(moving, c.ride) << c.name << ", frame " << i;
            }
        }
        if (c.floor_then >= 0) {
            floor_row(c.floor_then);
        }
        hold(false, false, false);
        for (int i = 0; i < 100; i++) {
            play_frame(&v);
        }
        EXPECT_EQ(moving, c.rest) << c.name;
        EXPECT_EQ(you.on_ground, 1) << c.name; // stopped on a floor, not still moving
    }
}

// At the map's edges the view's origin stays where it is while the player goes on to the
// edge of the map: screen x 0 and 310, or rising above the top and landing on the last row.
TEST_F(Frame, AtTheMapsEdgesTheViewStaysAndThePlayerGoesOn) {
    const struct {
        const char *name;
        int col, row;
        bool left, right, up;
        int x, y;
        int floor;
        int frames;
        int x_end, y_end, screen_x, screen_y;
    } cases[] = {
        {"left", 0, 40, true, false, false, 50, 737, 47, 60, 0, 737, 0, 97},
        {"right", 80, 40, false, true, false, 1550, 737, 47, 60, 1590, 737, 310, 97},
        // From y 30 the rise of 80 pixels ends above the map.
        {"top", 0, 0, false, false, true, 150, 30, -1, 80, 150, -50, 150, -50},
        // From screen y 142 the player falls on row 99 (y 1584) and rests at y 1569.
        {"bottom", 40, 88, false, false, false, 790, 1550, 99, 60, 790, 1569, 150, 161},
    };
    for (const auto &c : cases) {
        view_state v{c.col, 0, c.row, 0, 0, 0, 0, 0, 0};
        start_at(v, c.x, c.y, c.floor);
        hold(c.left, c.right, c.up);
        for (int i = 1; i <= c.frames; i++) {
            ASSERT_EQ(play_frame(&v), FRAME_PLAYING) << c.name;
            ASSERT_EQ(origin_x(v), c.col * 16) << c.name << ", frame " << i;
            ASSERT_EQ(origin_y(v), c.row * 16) << c.name << ", frame " << i;
        }
        EXPECT_EQ(you.x, c.x_end) << c.name;
        EXPECT_EQ(you.y, c.y_end) << c.name;
        EXPECT_EQ(you.screen_x, c.screen_x) << c.name;
        EXPECT_EQ(you.screen_y, c.screen_y) << c.name;
    }
}

TEST_F(Frame, CameraStepsCountMovesUpAndEdgesDown) {
    const struct {
        int col, dx, row, dy;
        int screen_x, screen_y;
        int count;
    } cases[] = {
        {40, 5, 40, 5, 150, 100, 0},  {40, 5, 40, 5, 300, 300, 2}, {40, 5, 40, 5, 0, 100, 1},
        {80, 0, 40, 5, 150, 100, -1}, {80, 0, 40, 5, 250, 100, 0}, {80, 0, 88, 0, 150, 100, -2},
        {0, 0, 40, 5, 50, 100, 0},    {0, 0, 0, 0, 50, 20, 0},     {40, 5, 88, 0, 150, 200, 0},
    };
    for (const auto &c : cases) {
        view_state v{c.col, c.dx, c.row, c.dy, 0, 0, 0, 0, 0};
        you.screen_x = c.screen_x;
        you.screen_y = c.screen_y;
        EXPECT_EQ(camera_step(&v), c.count) << c.col << "," << c.row;
        EXPECT_GE(v.scroll_col, 0);
        EXPECT_LE(v.scroll_col, MAP_W - 20);
        EXPECT_GE(v.scroll_row, 0);
        EXPECT_LE(v.scroll_row, MAP_H - 12);
    }
}

TEST_F(Frame, TheSettleLoopBringsTheViewToThePlayerOrToAnEdge) {
    const struct {
        int x, y;
        int settled_x, settled_y; // origin after the settle loop
        int rest_x, rest_y;       // screen place once the view has finished moving
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {800, 800, 600, 665, 200, 135},
        {30, 1000, 0, 865, 30, 135},
        {1480, 600, 1280, 465, 200, 135},
        {1480, 1543, 1280, 1281, 200, 135}, // stops at the right edge; finishes frame by frame
        {1590, 1585, 1280, 1408, 310, 177},
    };
    for (const auto &c : cases) {
        clear_world();
        you.health = 3;
        view_state v;
        you.x = c.x;
        you.y = c.y;
        pin_player(); // the view then finishes its moves round a player that stays
        start_view(&v);
        EXPECT_EQ(origin_x(v), c.settled_x) << c.x << "," << c.y;
        EXPECT_EQ(origin_y(v), c.settled_y) << c.x << "," << c.y;
        EXPECT_EQ(v.old_col, NO_CELL_ORIGIN);
        for (int i = 0; i < 300; i++) {
            ASSERT_EQ(play_frame(&v), FRAME_PLAYING) << c.x << "," << c.y;
        }
        EXPECT_EQ(you.screen_x, c.rest_x) << c.x << "," << c.y;
        EXPECT_EQ(you.screen_y, c.rest_y) << c.x << "," << c.y;
        EXPECT_LE(origin_x(v), 1280);
        EXPECT_LE(origin_y(v), 1408);
    }
}

// A level without a start cell leaves the player where the last level left it, here off the
// cell grid at (1480, 1552) over a floor on row 99 (y 1584). The settle loop stops at the
// right edge with the origin at (1280, 1281): the view's cells reach row 95 while the box
// is in rows 96 and 97, and the view goes on down a pixel a frame as the player falls. The
// player still lands on the floor under its box, at y 1584 - 15 = 1569 after 17 frames,
// and the level plays on to its exit.
TEST_F(Frame, APlayerBelowTheViewsCellsLandsOnTheFloorUnderIt) {
    floor_row(99);
    you.x = 1480;
    you.y = 1552;
    view_state v;
    start_view(&v);
    ASSERT_EQ(origin_x(v), 1280);
    ASSERT_EQ(origin_y(v), 1281);
    for (int i = 1; i <= 17; i++) {
        ASSERT_EQ(play_frame(&v), FRAME_PLAYING);
        ASSERT_EQ(you.y, 1552 + i);
        ASSERT_EQ(origin_y(v), 1281 + i); // the view's own moves, one pixel a frame
    }
    for (int i = 0; i < 150; i++) {
        ASSERT_EQ(play_frame(&v), FRAME_PLAYING);
    }
    EXPECT_EQ(you.y, 1569);
    EXPECT_EQ(you.on_ground, 1);
    EXPECT_EQ(origin_y(v), 1408); // the view came down to the bottom edge
    EXPECT_EQ(you.screen_y, 1569 - 1408);
    // An exit at cell (95, 98), x 1520: the box reaches it from x 1511, 31 frames right.
    map[98 * MAP_W + 95] = CELL_EXIT;
    key[KEY_RIGHT] = 1;
    int outcome = FRAME_PLAYING;
    for (int i = 0; i < 31 && outcome == FRAME_PLAYING; i++) {
        outcome = play_frame(&v);
    }
    EXPECT_EQ(outcome, FRAME_WON);
    EXPECT_EQ(you.x, 1511);
    EXPECT_EQ(you.y, 1569);
}

TEST_F(Frame, StartViewSetsFrameFacingAndTheTurretCooldown) {
    you.frame = 1;
    you.facing = 0;
    you.turret_cooldown = 150;
    view_state v;
    start_view(&v);
    EXPECT_EQ(you.frame, 0);
    EXPECT_EQ(you.facing, 1);
    EXPECT_EQ(you.turret_cooldown, 0);
    EXPECT_EQ(v.anim_count, 0);
}

TEST_F(Frame, ArrowsWalkAPixelUnlessAtTheMapsEdge) {
    const struct {
        int x;
        bool left, right;
        int facing_before;
        int x_after, facing_after;
    } cases[] = {
        {800, false, true, 0, 801, 1},   {800, true, false, 1, 799, 0},
        {800, true, true, 0, 800, 1},    {0, true, false, 1, 0, 1},
        {1590, false, true, 0, 1590, 0}, {800, false, false, 0, 800, 0},
    };
    for (const auto &c : cases) {
        clear_world();
        you.health = 3;
        stand_on_floor(c.x);
        view_state v;
        start_view(&v);
        you.facing = c.facing_before;
        key[KEY_LEFT] = c.left;
        key[KEY_RIGHT] = c.right;
        EXPECT_EQ(play_frame(&v), FRAME_PLAYING);
        EXPECT_EQ(you.x, c.x_after) << c.x << " " << c.left << c.right;
        EXPECT_EQ(you.facing, c.facing_after) << c.x << " " << c.left << c.right;
    }
}

TEST_F(Frame, TheWalkPictureChangesEverySeventhFrameWhileAnArrowIsHeld) {
    stand_on_floor(0);
    view_state v;
    start_view(&v);
    key[KEY_LEFT] = 1; // at the edge: no motion, the picture still changes
    std::vector<int> frames;
    for (int i = 0; i < 14; i++) {
        play_frame(&v);
        frames.push_back(you.frame);
    }
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(frames, expected);
    key[KEY_LEFT] = 0;
    play_frame(&v);
    play_frame(&v);
    EXPECT_EQ(you.frame, 0);
}

TEST_F(Frame, CountdownsComeBeforeTheActsTheyGate) {
    stand_on_floor(800);
    map[59 * MAP_W + 40] = CELL_TURRET_R; // row 59: the player's band, tx 640
    view_state v;
    start_view(&v);
    you.turret_cooldown = 1;
    you.shot_cooldown = 1;
    you.hurt_timer = 1;
    you.ammo = 1;
    key[KEY_SPACE] = 1;
    enemy[0].alive = 1;
    enemy[0].x = 805;
    enemy[0].y = 945;
    game_time.store(500);
    EXPECT_EQ(play_frame(&v), FRAME_PLAYING);
    EXPECT_EQ(game_time.load(), 0);
    EXPECT_EQ(you_bullet.x, 800 + 13); // fired and moved once before drawing
    EXPECT_EQ(bullet[0].x, 640 + 12);
    EXPECT_EQ(you.turret_cooldown, TURRET_COOLDOWN);
    EXPECT_EQ(you.shot_cooldown, SHOT_COOLDOWN);
    EXPECT_EQ(you.health, 2);
    EXPECT_EQ(you.ammo, 0);
}

TEST_F(Frame, TheCameraStepUsesLastFramesScreenPlace) {
    stand_on_floor(800);
    view_state v;
    start_view(&v);
    int before = origin_x(v);
    you.screen_x = 250; // as if the previous frame had left the player right of the zone
    play_frame(&v);
    EXPECT_EQ(origin_x(v), before + 1);
    EXPECT_EQ(you.screen_x, 800 - (before + 1));
}

TEST_F(Frame, AShotStrikesInTheFrameItIsFired) {
    stand_on_floor(800);
    view_state v;
    start_view(&v);
    you.ammo = 3;
    key[KEY_SPACE] = 1;
    enemy[0].alive = 1;
    enemy[0].x = 800 + 13; // holds the bullet only after its first move
    enemy[0].y = 945 - 6;
    you.hurt_timer = 5;
    play_frame(&v);
    EXPECT_EQ(enemy[0].alive, 0);
    EXPECT_EQ(you_bullet.active, 0);
}

TEST_F(Frame, APickupVanishesFromTheScreenInTheFrameItIsTaken) {
    stand_on_floor(808);
    map[59 * MAP_W + 51] = CELL_KEY_C; // x 816..831; the box reaches x 817
    view_state v;
    start_view(&v);
    play_frame(&v);
    EXPECT_EQ(you.key_c, 1);
    int sx = 828 - origin_x(v); // right of the player's sprite
    int sy = 955 - origin_y(v);
    EXPECT_EQ(getpixel(screen, sx, sy), COL_FIELD);
}

TEST_F(Frame, TheOutcomeIsDecidedAfterDrawingAndALossComesFirst) {
    const struct {
        int health;
        bool exit_cell, enemy_on_player;
        int outcome;
    } cases[] = {
        {3, false, false, FRAME_PLAYING},
        {3, true, false, FRAME_WON},
        {1, false, true, FRAME_LOST},
        {1, true, true, FRAME_LOST},
    };
    for (const auto &c : cases) {
        clear_world();
        you.health = c.health;
        stand_on_floor(800);
        if (c.exit_cell) {
            map[59 * MAP_W + 50] = CELL_EXIT;
        }
        if (c.enemy_on_player) {
            enemy[0].alive = 1;
            enemy[0].x = 800;
            enemy[0].y = 945;
        }
        view_state v;
        start_view(&v);
        clear_to_color(screen, 1);
        EXPECT_EQ(play_frame(&v), c.outcome) << c.health << c.exit_cell << c.enemy_on_player;
        EXPECT_EQ(getpixel(screen, 319, 199), COL_BLACK); // the status line reached the screen
    }
}

TEST_F(Frame, ALossShowsTheLossScreenAndReturns) {
    stand_on_floor(800);
    you.health = 1;
    enemy[0].alive = 1;
    enemy[0].x = 800;
    enemy[0].y = 945;
    key[KEY_ENTER] = 1;
    play_game();
    EXPECT_EQ(getpixel(screen, 0, 0), COL_END_SCREEN);
}

// A stand-in for the library's timer thread.
struct ticker {
    std::atomic<bool> running{true};
    std::thread thread{[this] {
        while (running) {
            game_timer();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }};
    ~ticker() {
        running = false;
        thread.join();
    }
};

TEST_F(Frame, PlayGameEndsTheProgramOnAWinAfterASingleLevel) {
    stand_on_floor(800);
    single_or_multi = 0;
    map[59 * MAP_W + 50] = CELL_EXIT;
    key[KEY_ENTER] = 1;
    EXPECT_EXIT(
        {
            alarm(10); // a wait that never ends fails by the signal
            play_game();
        },
        ::testing::ExitedWithCode(0), "");
}

// Presses Escape during the wait of the frame that brought the player to x 803.
void escape_at_803(unsigned int ms) {
    if (you.x == 803) {
        key[KEY_ESC] = 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void report_x() {
    std::fprintf(stderr, "left at x %d\n", int(you.x));
}

// Walking right from x 800, Escape comes during the third frame's wait: it is tested after
// the wait, so the program ends with status 0 before a fourth frame moves the player.
TEST_F(Frame, EscapeDuringPlayEndsTheProgramAfterTheFramesWait) {
    stand_on_floor(800);
    key[KEY_RIGHT] = 1;
    EXPECT_EXIT(
        {
            alarm(10);
            std::atexit(report_x);
            frame_rest = escape_at_803;
            ticker t;
            play_game();
        },
        ::testing::ExitedWithCode(0), "left at x 803\n");
}

std::vector<int> rest_calls;

// A sleep of one millisecond during which the clock ticks once.
void counting_rest(unsigned int) {
    rest_calls.push_back(game_time.load());
    game_timer();
}

TEST_F(Frame, TheWaitSleepsWhileMoreThanOneTickRemainsThenPolls) {
    rest_calls.clear();
    frame_rest = counting_rest;
    game_time.store(0);
    std::atomic<bool> returned{false};
    bool returned_before_last_tick = false;
    // The last tick arrives while the wait polls, 20 ms after the tenth.
    std::thread last_tick([&] {
        while (game_time.load() < 10) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        returned_before_last_tick = returned.load();
        game_timer();
    });
    wait_frame();
    returned = true;
    last_tick.join();
    frame_rest = rest;
    EXPECT_FALSE(returned_before_last_tick) << "the wait ended before the 11th tick";
    EXPECT_EQ(game_time.load(), 11);
    // Sleeps at clock values 0 to 9, while 11 down to 2 ticks remained.
    std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(rest_calls, expected);

    // With one tick left the wait only polls.
    game_time.store(10);
    rest_calls.clear();
    frame_rest = counting_rest;
    {
        ticker t;
        wait_frame();
    }
    frame_rest = rest;
    EXPECT_TRUE(rest_calls.empty());
}

int end_rests = 0;
int press_enter_at = 0; // sleep on which Enter (and, if set, Escape) is pressed
bool press_escape = false;

void end_screen_rest(unsigned int) {
    end_rests++;
    if (end_rests == press_enter_at) {
        key[KEY_ENTER] = 1;
        key[KEY_ESC] = press_escape;
    }
}

// The end screens test the keys at once and then after each millisecond of sleep, so they
// leave the processor idle while they wait; Escape is tested before Enter.
TEST_F(Frame, TheEndScreensSleepBetweenTheirTestsOfTheKeys) {
    frame_rest = end_screen_rest;
    for (int at : {0, 1, 3}) {
        end_rests = 0;
        press_enter_at = at;
        key[KEY_ENTER] = at == 0; // held as the screen shows
        // Enter would come at last from here if the wait did not sleep.
        std::atomic<bool> done{false};
        bool watchdog_pressed = false;
        std::thread watchdog([&] {
            for (int i = 0; i < 2000 && !done; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!done) {
                watchdog_pressed = true;
                key[KEY_ENTER] = 1;
            }
        });
        died();
        done = true;
        watchdog.join();
        EXPECT_FALSE(watchdog_pressed) << "Enter on sleep " << at;
        EXPECT_EQ(end_rests, at) << "Enter on sleep " << at;
        key[KEY_ENTER] = 0;
    }
    press_enter_at = 2;
    press_escape = true;
    end_rests = 0;
    EXPECT_EXIT(
        {
            alarm(10);
            died();
        },
        ::testing::ExitedWithCode(0), "");
    press_escape = false;
    frame_rest = rest;
}

TEST_F(Frame, TheClockIsAnAtomicCounter) {
    static_assert(std::is_same<decltype(game_time), std::atomic<int>>::value, "atomic clock");
    game_time.store(0);
    std::thread other([] {
        for (int i = 0; i < 100000; i++) {
            game_timer();
        }
    });
    for (int i = 0; i < 100000; i++) {
        game_timer();
    }
    other.join();
    EXPECT_EQ(game_time.load(), 200000);
}

} // namespace

namespace {

// A level file may put enemies anywhere in the 32-bit range: they patrol,
// touch, are shot at and are drawn without any arithmetic overflowing (the
// sanitizer build stops on an overflow) and without reaching the player.
TEST_F(Frame, EnemiesAtTheEndsOfTheIntegerRangePlayWithoutOverflow) {
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const struct {
        int32_t x, y, axis, dir;
    } far_away[] = {
        {hi, 100, 1, 1}, {lo, 100, 1, 0}, {100, hi, 2, 1},        {100, lo, 2, 0},
        {hi, hi, 0, 1},  {lo, lo, 3, 0},  {hi - 5, lo + 5, 1, 1},
    };
    stand_on_floor(800);
    int n = 0;
    for (const auto &f : far_away) {
        enemy_rec &e = enemy[n++];
        e.x = f.x;
        e.y = f.y;
        e.axis = f.axis;
        e.dir = f.dir;
        e.x_turn1 = e.x_turn2 = e.y_turn1 = e.y_turn2 = 0;
        e.alive = 1;
        e.type = 1 + n % 3;
    }
    you.ammo = 5;
    key[KEY_SPACE] = 1;
    view_state v;
    start_view(&v);
    for (int frame = 0; frame < 20; frame++) {
        EXPECT_EQ(play_frame(&v), FRAME_PLAYING);
    }
    key[KEY_SPACE] = 0;
    EXPECT_EQ(you.health, 3);
    // One pixel a frame, wrapping round the range's end: the first has gone
    // from the top of the range to its bottom.
    EXPECT_EQ(enemy[0].x, int32_t(uint32_t(hi) + 20u));
    EXPECT_EQ(enemy[1].x, int32_t(uint32_t(lo) - 20u));
    EXPECT_EQ(enemy[2].y, int32_t(uint32_t(hi) + 20u));
}

} // namespace
