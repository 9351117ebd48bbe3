// The frame loop: camera steps and edges, the settle loop, the order of a frame, the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>

#include "actors.h"
#include "frame.h"
#include "headless.h"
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
    // The camera part of one frame: the step with last frame's screen place, then the move.
    static void ride(view_state *v, int dx, int dy) {
        camera_step(v);
        you.x += dx;
        you.y += dy;
        you.screen_x = you.x - origin_x(*v);
        you.screen_y = you.y - origin_y(*v);
    }
};

TEST_F(Frame, TheViewFollowsOnePixelLateAndClosesInOnTheDeadZone) {
    const struct {
        int dx, dy;
        int fine; // fine offset of the moving axis at the start
        int ride, rest;
    } cases[] = {
        {1, 0, 5, 201, 200}, {1, 0, 16, 202, 200}, {-1, 0, 5, 109, 110}, {-1, 0, 0, 108, 110},
        {0, 1, 5, 136, 135}, {0, 1, 16, 137, 135}, {0, -1, 5, 49, 50},   {0, -1, 0, 48, 50},
    };
    for (const auto &c : cases) {
        view_state v{40, 0, 40, 0, 0, 0, 0, 0, 0};
        (c.dx != 0 ? v.scroll_dx : v.scroll_dy) = c.fine;
        // Start on the edge of the dead zone on the side it walks out of.
        you.x = origin_x(v) + (c.dx > 0 ? 200 : c.dx < 0 ? 110 : 150);
        you.y = origin_y(v) + (c.dy > 0 ? 135 : c.dy < 0 ? 50 : 100);
        you.screen_x = you.x - origin_x(v);
        you.screen_y = you.y - origin_y(v);
        const int32_t &moving = c.dx != 0 ? you.screen_x : you.screen_y;
        ride(&v, c.dx, c.dy);
        for (int i = 0; i < 60; i++) {
            ride(&v, c.dx, c.dy);
            ASSERT_EQ(moving, c.ride) << c.dx << "," << c.dy << " fine " << c.fine;
        }
        for (int i = 0; i < 10; i++) {
            ride(&v, 0, 0);
        }
        EXPECT_EQ(moving, c.rest) << c.dx << "," << c.dy << " fine " << c.fine;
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
        view_state v;
        you.x = c.x;
        you.y = c.y;
        start_view(&v);
        EXPECT_EQ(origin_x(v), c.settled_x) << c.x << "," << c.y;
        EXPECT_EQ(origin_y(v), c.settled_y) << c.x << "," << c.y;
        EXPECT_EQ(v.old_col, NO_CELL_ORIGIN);
        for (int i = 0; i < 300; i++) {
            ride(&v, 0, 0);
        }
        EXPECT_EQ(you.screen_x, c.rest_x) << c.x << "," << c.y;
        EXPECT_EQ(you.screen_y, c.rest_y) << c.x << "," << c.y;
        EXPECT_LE(origin_x(v), 1280);
        EXPECT_LE(origin_y(v), 1408);
    }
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

TEST_F(Frame, PlayGameEndsTheProgramOnAWinOrEscape) {
    stand_on_floor(800);
    single_or_multi = 0;
    map[59 * MAP_W + 50] = CELL_EXIT;
    key[KEY_ENTER] = 1;
    EXPECT_EXIT(play_game(), ::testing::ExitedWithCode(0), "");
    map[59 * MAP_W + 50] = CELL_EMPTY;
    key[KEY_ESC] = 1;
    EXPECT_EXIT(
        {
            ticker t;
            play_game();
        },
        ::testing::ExitedWithCode(0), "");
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
    // The last tick arrives while the wait polls.
    std::thread last_tick([] {
        while (game_time.load() < 10) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game_timer();
    });
    wait_frame();
    last_tick.join();
    frame_rest = rest;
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
        {hi, 100, 1, 1}, {lo, 100, 1, 0}, {100, hi, 2, 1}, {100, lo, 2, 0},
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
