// Tests of the main loop's pass, the frame-rate report, quitting, the quit
// signals, the flushed running reports and a failed bitmap at start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tank.h"
#include "test_tank_world.h"
#include "window.h"

namespace {

// What reaches standard output's file while `act` runs, read without
// flushing the stream, which is made fully buffered first.
std::string unflushed_output(const std::function<void()> &act) {
    fflush(stdout);
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    char path[] = "/tmp/zelk_report_XXXXXX";
    int file = mkstemp(path);
    unlink(path);
    int saved = dup(1);
    dup2(file, 1);
    act();
    std::string out;
    char chunk[256];
    ssize_t n;
    lseek(file, 0, SEEK_SET);
    while ((n = read(file, chunk, sizeof chunk)) > 0) {
        out.append(chunk, size_t(n));
    }
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(file);
    return out;
}

// A scene for a redraw pass: grass everywhere (tile 0x06, colour 6 on the
// stand-in sheet), an opaque tank sprite (colour 40) at the centre of cell
// (100, 100), an explosion in frame 3 on that cell whose only lit pixel
// (77) falls inside the tank, full supplies with no bar drawn yet, the back
// buffer colour 1 and the screen colour 2. It leaves MAP_CHANGED alone.
constexpr int TANK_COLOUR = 40, BOOM_COLOUR = 77, GRASS_TILE_COLOUR = 6;

void set_up_redraw_scene() {
    start_drawing();
    make_game_bitmaps();
    tank = &map.tanks[0];
    fill_grid(TERRAIN_GRASS);
    destroy_dirty();
    destroy_explodes();
    place_tank(100, 100, 128, 128, 4, 0, 0);
    shown_shells = shown_armour = shown_mines = shown_stock = 0;
    clear_to_color(player_tank, TANK_COLOUR);
    clear_to_color(explosion[3], 0);
    putpixel(explosion[3], 6, 6, BOOM_COLOUR); // drawn from its pixel (1, 1)
    add_explosion(100, 100);
    explodes.tail->frame = 3;
    clear_to_color(buffer, 1);
    clear_to_color(screen, 2);
}

void tear_down_redraw_scene() {
    clear_to_color(player_tank, 0);
    clear_to_color(explosion[3], 0);
    destroy_explodes();
}

// What of the redrawn scene the screen lacks, "" when it shows it all: the
// view under the tank, the explosion over the tank, and the four full bars.
std::string missing_from_screen() {
    std::string missing;
    // The tank's cell has its top-left corner at (191, 128) on the screen.
    const int cx = 79 + 16 * 7, cy = 16 + 16 * 7;
    if (!area_is(screen, 79, 16, 16 * 7, 240, GRASS_TILE_COLOUR) ||
        !area_is(screen, cx + 16, 16, 16 * 7, 240, GRASS_TILE_COLOUR)) {
        missing += " the view beside the tank;";
    }
    if (getpixel(screen, cx + 9, cy + 9) != TANK_COLOUR ||
        getpixel(screen, cx, cy) != TANK_COLOUR ||
        getpixel(screen, cx + 15, cy + 15) != TANK_COLOUR) {
        missing += " the tank over the view;";
    }
    if (getpixel(screen, cx + 5, cy + 5) != BOOM_COLOUR) {
        missing += " the explosion over the tank;";
    }
    for (int x1 : {444, 456, 468, 480}) {
        if (!area_is(screen, x1, 162, 3, 81, 8)) {
            missing += " the full bar at column " + std::to_string(x1) + ";";
        }
    }
    return missing;
}

// The main loop's first pass redraws without any tick having asked for it.
// The pass runs in a fresh run of this program (the death test style that
// starts the program again), so the redraw flag is as the program starts it.
TEST(MainLoop, TheFirstPassRedrawsTheViewTheTankTheExplosionsAndTheBars) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            set_up_redraw_scene();
            zelk_pass();
            std::string missing = missing_from_screen();
            if (MAP_CHANGED != 0) {
                missing += " a cleared redraw flag;";
            }
            fprintf(stderr, "%s", missing.c_str());
            exit(missing.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

class Game : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drawing();
        reset_world(TERRAIN_GRASS);
        destroy_dirty();
        make_game_bitmaps();
        place_tank(100, 100, 128, 128, 0, 0, 0);
        clear_to_color(buffer, 1);
        clear_to_color(screen, 2);
        frames = 0;
    }
};

TEST_F(Game, ARedrawPassDrawsEverythingClearsTheFlagAndCopies) {
    set_up_redraw_scene();
    MAP_CHANGED = 255;
    EXPECT_NE(zelk_pass(), 0);
    EXPECT_EQ(MAP_CHANGED.load(), 0);
    EXPECT_EQ(frames.load(), 1);
    EXPECT_EQ(dirty.head, nullptr);
    EXPECT_EQ(missing_from_screen(), "");
    tear_down_redraw_scene();
}

TEST_F(Game, AQuietPassCopiesNothingAndSaysSo) {
    MAP_CHANGED = 0;
    EXPECT_EQ(zelk_pass(), 0);
    EXPECT_EQ(frames.load(), 1);
    EXPECT_TRUE(area_is(screen, 0, 0, WINDOW_W, WINDOW_H, 2));
}

TEST_F(Game, APassCopiesDirtyRectanglesWithoutARedraw) {
    MAP_CHANGED = 0;
    add_dirty_rect(10, 20, 30, 40);
    EXPECT_NE(zelk_pass(), 0);
    EXPECT_TRUE(area_is(screen, 10, 20, 30, 40, 1));
    EXPECT_EQ(getpixel(screen, 79, 100), 2); // the view was not redrawn
}

TEST_F(Game, FpsReportsThePassesAndStartsTheCountAgain) {
    frames = 7;
    EXPECT_EQ(unflushed_output(fps), "FPS: 7\n");
    EXPECT_EQ(frames.load(), 0);
}

TEST_F(Game, TheRunningReportsReachTheFileAsTheyArePrinted) {
    struct report_case {
        const char *name;
        std::function<void()> act;
        const char *line;
    };
    const report_case cases[] = {
        {"frame rate",
         [] {
             frames = 3;
             fps();
         },
         "FPS: 3\n"},
        {"mine",
         [] {
             queue_mine(100, 100);
             move_mines();
         },
         "Mine: 0\n"},
        {"water",
         [] {
             queue_water(100, 100);
             move_water();
         },
         "Water: 0\n"},
    };
    for (const report_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unflushed_output(c.act), c.line);
    }
}

TEST_F(Game, QuitProgramReportsGameClosedOnceAndAsksToStop) {
    EXPECT_EQ(unflushed_output(quit_program), "Game closed\n");
    EXPECT_TRUE(quit_requested);
    EXPECT_EQ(unflushed_output(quit_program), "");
}

TEST_F(Game, SigintAndSigtermAskForTheOrderlyEnd) {
    catch_quit_signals();
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        quit_requested = false;
        raise(sig);
        EXPECT_TRUE(quit_requested);
    }
    // After that the keys do nothing.
    key[KEY_A] = 1;
    check_keys();
    EXPECT_EQ(tank->dir, 0);
}

TEST(StartupFailure, ABitmapThatCannotBeMadeEndsWithStatus1AndItsName) {
    start_headless();
    EXPECT_EXIT(
        {
            set_color_depth(7); // no bitmap can be made at this depth
            make_bitmap(16, 16, "make the back buffer");
        },
        testing::ExitedWithCode(1), "^Couldn't make the back buffer: .+\n$");
}

} // namespace
