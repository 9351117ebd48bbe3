// Tests of the explosions: ageing and removal, where they are drawn, and
// the pictures made at start-up.
#include <gtest/gtest.h>

#include "test_tank_world.h"

namespace {

class Explosions : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drawing();
        reset_world(TERRAIN_GRASS);
        destroy_dirty();
        make_game_bitmaps();
    }
};

// Adds explosions at cells (i, i) with these frames.
void add_with_frames(std::initializer_list<int> frames_now) {
    int i = 0;
    for (int f : frames_now) {
        add_explosion(i, i);
        explodes.tail->frame = uint8_t(f);
        i++;
    }
}

TEST_F(Explosions, AnExplosionAgesOneFrameATickAndGoesAtTheFiftieth) {
    add_explosion(3, 4);
    move_explosions();
    ASSERT_NE(explodes.head, nullptr);
    EXPECT_EQ(explodes.head->frame, 1);
    for (int i = 0; i < 48; i++) {
        move_explosions();
    }
    ASSERT_NE(explodes.head, nullptr);
    EXPECT_EQ(explodes.head->frame, 49);
    move_explosions();
    EXPECT_EQ(explodes.head, nullptr);
    EXPECT_EQ(explodes.tail, nullptr);
}

TEST_F(Explosions, OneTickRemovesTwoAtTheHeadAndAgesTheNodeAfterThem) {
    add_with_frames({49, 49, 10});
    move_explosions();
    ASSERT_NE(explodes.head, nullptr);
    EXPECT_EQ(explodes.head, explodes.tail);
    EXPECT_EQ(explodes.head->frame, 11);
    EXPECT_EQ(explodes.head->x, 2);
    EXPECT_EQ(explodes.head->next, nullptr);
}

TEST_F(Explosions, RemovingTheTailMakesTheNodeBeforeItTheTail) {
    add_with_frames({10, 10, 49});
    boom_node *second = explodes.head->next;
    move_explosions();
    EXPECT_EQ(explodes.tail, second);
    EXPECT_EQ(second->next, nullptr);
    add_explosion(9, 9);
    EXPECT_EQ(second->next, explodes.tail);
    EXPECT_EQ(explodes.tail->x, 9);
}

TEST_F(Explosions, RemovingAMiddleNodeRelinksItsNeighbours) {
    add_with_frames({10, 49, 10});
    boom_node *first = explodes.head, *third = explodes.tail;
    move_explosions();
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(explodes.tail, third);
    EXPECT_EQ(first->frame, 11);
    EXPECT_EQ(third->frame, 11);
}

TEST_F(Explosions, EveryTickAsksForARedrawAlsoWithNoExplosion) {
    MAP_CHANGED = 0;
    move_explosions();
    EXPECT_EQ(MAP_CHANGED.load(), 255);
}

struct place_case {
    const char *name;
    int tl_x, tl_y, x, y;
    bool drawn;
    int sx, sy;
};

TEST_F(Explosions, DrawnAtTheirCellsPlaceInTheViewOnly) {
    const place_case cases[] = {
        {"top-left cell", 100, 100, 100, 100, true, 79, 16},
        {"bottom-right cell", 100, 100, 114, 114, true, 303, 240},
        {"one column right of the view", 100, 100, 115, 100, false, 0, 0},
        {"one row above the view", 100, 100, 100, 99, false, 0, 0},
        {"column 0 with the origin at -3", -3, 0, 0, 0, true, 127, 16},
        {"column 253 with the origin at -3", -3, 0, 253, 0, false, 0, 0},
    };
    clear_to_color(explosion[7], 0);
    putpixel(explosion[7], 1, 1, 77);
    putpixel(explosion[7], 15, 15, 78);
    for (const place_case &c : cases) {
        SCOPED_TRACE(c.name);
        destroy_explodes();
        destroy_dirty();
        clear_to_color(buffer, 5);
        SCREEN_TL_X = c.tl_x;
        SCREEN_TL_Y = c.tl_y;
        add_explosion(c.x, c.y);
        explodes.tail->frame = 7;
        draw_explosions();
        if (!c.drawn) {
            EXPECT_EQ(dirty.head, nullptr);
            EXPECT_TRUE(area_is(buffer, 0, 0, WINDOW_W, WINDOW_H, 5));
            continue;
        }
        ASSERT_NE(dirty.head, nullptr);
        EXPECT_EQ(dirty.head, dirty.tail);
        EXPECT_EQ(dirty.head->x, c.sx);
        EXPECT_EQ(dirty.head->y, c.sy);
        EXPECT_EQ(dirty.head->width, 16);
        EXPECT_EQ(dirty.head->height, 16);
        EXPECT_EQ(getpixel(buffer, c.sx, c.sy), 77);
        EXPECT_EQ(getpixel(buffer, c.sx + 14, c.sy + 14), 78);
        EXPECT_EQ(getpixel(buffer, c.sx + 1, c.sy + 1), 5); // colour 0 shows through
    }
}

TEST_F(Explosions, ALaterExplosionCoversAnEarlierOneAtTheSameCell) {
    clear_to_color(explosion[7], 0);
    clear_to_color(explosion[8], 0);
    putpixel(explosion[7], 1, 1, 77);
    putpixel(explosion[8], 1, 1, 88);
    SCREEN_TL_X = SCREEN_TL_Y = 100;
    add_explosion(101, 101);
    explodes.tail->frame = 8;
    add_explosion(101, 101);
    explodes.tail->frame = 7;
    draw_explosions();
    EXPECT_EQ(getpixel(buffer, 95, 32), 77);
}

TEST(ExplosionPictures, TheHeatRisesJumpsAndFalls) {
    const int heat[][2] = {{0, 0},   {1, 1},   {11, 11}, {12, 17}, {13, 16}, {16, 16},
                           {17, 15}, {20, 15}, {45, 8},  {48, 8},  {49, 7}};
    for (const auto &h : heat) {
        EXPECT_EQ(explosion_heat(h[0]), h[1]) << "frame " << h[0];
    }
}

TEST(ExplosionPictures, HeatBecomesColour0OrAnIndexFrom18To31) {
    const int colour[][2] = {{0, 0}, {7, 0}, {8, 18}, {11, 18}, {12, 19}, {60, 31}, {63, 31}};
    for (const auto &c : colour) {
        EXPECT_EQ(explosion_colour(c[0]), c[1]) << "heat " << c[0];
    }
}

TEST_F(Explosions, ThePicturesUseColour0And18To31AndFrame0IsEmpty) {
    for (BITMAP *frame : explosion) {
        clear_to_color(frame, 200);
    }
    generate_explosions();
    bool frame_12_hot = false;
    for (int f = 0; f < NUM_EXPLOSION_FRAMES; f++) {
        SCOPED_TRACE(f);
        for (int i = 0; i < 16; i++) {
            // Row 0 and column 0 are neither written nor shown.
            ASSERT_EQ(getpixel(explosion[f], i, 0), 200);
            ASSERT_EQ(getpixel(explosion[f], 0, i), 200);
        }
        for (int x = 1; x < 16; x++) {
            for (int y = 1; y < 16; y++) {
                int c = getpixel(explosion[f], x, y);
                ASSERT_TRUE(c == 0 || (c >= 18 && c <= 31)) << c << " at " << x << ", " << y;
                if (f == 0) {
                    ASSERT_EQ(c, 0);
                }
                frame_12_hot |= f == 12 && c == 31;
            }
        }
    }
    EXPECT_TRUE(frame_12_hot);
}

} // namespace
