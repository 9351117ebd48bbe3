// Tests of the explosions: ageing and removal, where they are drawn, and
// the pictures made at start-up.
#include <gtest/gtest.h>

#include <cstdlib>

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

// Pixels of frames 16 (heat 16) and 48 (heat 8) with the C library's
// generator seeded with 28. Particle i takes draws 2i and 2i + 1 as its step,
// (draw & 0xFFFF) - 0x7FFF, and in frame f its spot lies at
// (32.0 + f * step) >> 16. Picture pixel (X, Y) is canvas pixel
// (4X - 3, 4Y - 3), the one the library's four-to-one scaling keeps. Each
// spot adds heat >> ((|ox| + |oy|) / 3) at offset (ox, oy) up to 6 each way;
// the sum, at most 63, gives colour 0 up to 7, else sum / 4 + 16.
TEST_F(Explosions, SpotsOfASeededExplosionGiveTheseColours) {
    const struct {
        const char *spots;
        int frame, x, y, colour;
    } cases[] = {
        // Canvas (21, 45), four spots all 6 rows away: particles 5 step
        // (-30107, 32362), 17 (-30972, 31297) and 124 (-31890, 30175) at
        // (24, 39), distance 9, and 101 (-25096, 31966) at (25, 39), distance
        // 10: 16 >> 3 each, 8 in all.
        {"four spots at the edge of their reach", 16, 6, 12, 18},
        // Canvas (37, 21): eighteen spots. 16 >> 1 at a distance of 3 to 5 from
        // particles 10, 24, 38, 57 and 88; 16 >> 2 at 6 to 8 from particles
        // 23, 44, 45, 56, 58, 75, 76, 80, 106, 122 and 123; 16 >> 3 at 10 and
        // 11 from particles 8 and 36. 40 + 44 + 4 = 88, held at 63.
        {"eighteen spots held at 63", 16, 10, 6, 31},
        // Canvas (57, 17): particle 122 (31259, -19893) at (54, 17), distance
        // 3, 8 >> 1; particle 56 (26465, -19402) at (51, 17), 6 columns away,
        // and particle 112 (28510, -15195) at (52, 20), distance 8, 8 >> 2
        // each. 4 + 2 + 2 = 8.
        {"three spots, one 6 columns away", 48, 15, 5, 18},
        // Canvas (53, 57): particle 92 (28822, 32191) at (53, 55), distance 2,
        // 8; particle 127 (29684, 26017) at (53, 51), 6 rows away, 8 >> 2.
        {"two spots, one 6 rows away", 48, 14, 15, 18},
        // Canvas (37, 21): particle 73 (11649, -11510) at (40, 23), distance 5,
        // 8 >> 1; particles 62 (1597, -11541) at (33, 23), 69 (7531, -6826) at
        // (37, 27) and 80 (12220, -21449) at (40, 16), distance 6 to 8, 8 >> 2
        // each. 4 + 2 + 2 + 2 = 10. Particle 69's y is 0x1B0020, 32 units into
        // row 27.
        {"a spot just inside its row", 48, 10, 6, 18},
        // Canvas (53, 37): ten spots. 8 from particle 84 (distance 2); 4 from
        // particles 66, 71, 91 and 100 (4 to 5); 2 from particles 55, 95, 103
        // and 111 (6 to 8); 1 from particle 82 (10). 8 + 16 + 8 + 1 = 33.
        // Particle 91 (23211, 6817) is at x 0x310010, 16 units into column 49.
        {"a spot just inside its column", 48, 14, 10, 24},
    };
    srand(28);
    generate_explosions();
    for (const auto &c : cases) {
        EXPECT_EQ(getpixel(explosion[c.frame], c.x, c.y), c.colour)
            << c.spots << ": frame " << c.frame << " at " << c.x << ", " << c.y;
    }
}

} // namespace
