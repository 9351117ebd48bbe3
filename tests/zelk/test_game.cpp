// Tests of the main loop's pass, the frame-rate report, quitting, the quit
// signals, the flushed running reports and a failed bitmap at start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "tank.h"
#include "test_tank_world.h"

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

TEST(MainLoop, TheRedrawFlagStartsSet) {
    EXPECT_EQ(MAP_CHANGED.load(), 255);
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
    putpixel(explosion[3], 1, 1, 77);
    add_explosion(100, 100);
    explodes.tail->frame = 3;
    MAP_CHANGED = 255;
    EXPECT_NE(zelk_pass(), 0);
    EXPECT_EQ(MAP_CHANGED.load(), 0);
    EXPECT_EQ(frames.load(), 1);
    EXPECT_EQ(dirty.head, nullptr);
    // The view reached the screen, with the explosion over the tank's cell.
    int sx = 79 + 16 * (100 - SCREEN_TL_X), sy = 16 + 16 * (100 - SCREEN_TL_Y);
    EXPECT_EQ(getpixel(screen, sx, sy), 77);
    EXPECT_EQ(getpixel(screen, 79, 16), getpixel(buffer, 79, 16));
    EXPECT_NE(getpixel(screen, 79, 16), 2);
    putpixel(explosion[3], 1, 1, 0);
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
