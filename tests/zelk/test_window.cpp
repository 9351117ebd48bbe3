// Tests of the bevels, buttons, first paint, stock bars and tank sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "lists.h"
#include "pictures.h"
#include "test_view_sheet.h"
#include "view.h"
#include "window.h"
#include "world.h"

namespace {

// Draws into in-memory bitmaps and compares pixels and recorded rectangles with fixed coordinates.
// The drawing calls leave two traces: pixels in buffer and nodes in the global dirty list, and the
// tests check one against the other so that neither can drift. Window paints buffer in NORM and
// empties the list before a test, so an untouched pixel can be told from a drawn one; Tank adds
// sprites and a known position on top of that. The stock bars depend on the shown_ globals, which
// outlive a test, so the bar tests set them before they draw.
constexpr int LITE = 0xF1, NORM = 0xF2, DARK = 0xF3;

// The stand-in sheet's colour for its column x below the tiles.
int sheet_colour(int x) {
    return 1 + x % 250;
}

// Copies the nodes in list order, so a test can check the order of marking and still use the
// coordinates after destroy_dirty. The copied next pointers must not be followed by then.
std::vector<dirty_node> dirty_rects() {
    std::vector<dirty_node> rects;
    for (dirty_node *d = dirty.head; d != nullptr; d = d->next) {
        rects.push_back(*d);
    }
    return rects;
}

void expect_rect(const dirty_node &d, int x, int y, int w, int h) {
    EXPECT_EQ(d.x, x);
    EXPECT_EQ(d.y, y);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
}

// The dirty list holds just the one rectangle.
void expect_one_rect(int x, int y, int w, int h) {
    std::vector<dirty_node> rects = dirty_rects();
    // Stops this helper before rects[0] is read from an empty vector. It returns only from the
    // helper, so the calling test goes on.
    ASSERT_EQ(rects.size(), 1u);
    expect_rect(rects[0], x, y, w, h);
}

// Bitmaps, bevel colours and the dirty list are globals shared by the whole program. SetUp
// therefore brings them to a known state, and TearDown leaves no rectangles for the next test.
class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drawing();
        lite_bevel = LITE;
        norm_bevel = NORM;
        dark_bevel = DARK;
        clear_to_color(buffer, NORM);
        destroy_dirty();
    }
    void TearDown() override {
        destroy_dirty();
    }
};

// Colours of the four faces of a bevel around the inside (x, y, w, h).
void expect_faces(int x, int y, int w, int h, int top_left, int bottom_right) {
    // A face is four pixels thick and the inside reaches x + w and y + h inclusive. Offsets of -2
    // and +2 thus land within a face, at the middle of its length and away from the corners where
    // the two colours meet.
    EXPECT_EQ(getpixel(buffer, x + w / 2, y - 2), top_left) << "top";
    EXPECT_EQ(getpixel(buffer, x - 2, y + h / 2), top_left) << "left";
    EXPECT_EQ(getpixel(buffer, x + w + 2, y + h / 2), bottom_right) << "right";
    EXPECT_EQ(getpixel(buffer, x + w / 2, y + h + 2), bottom_right) << "bottom";
}

// Any nonzero sunken value swaps the two colours, which is why 2 is tried as well as 1.
TEST_F(Window, ARaisedBevelIsLitTopLeftAndARecessedOneShadedTopLeft) {
    const struct {
        unsigned char sunken;
        int top_left, bottom_right;
    } cases[] = {{0, LITE, DARK}, {1, DARK, LITE}, {2, DARK, LITE}};
    for (const auto &c : cases) {
        // SetUp runs once for the whole test, so each round of the loop needs its own blank buffer
        // and empty list.
        clear_to_color(buffer, NORM);
        destroy_dirty();
        draw_bevel(100, 100, 46, 42, c.sunken);
        SCOPED_TRACE(int(c.sunken));
        expect_faces(100, 100, 46, 42, c.top_left, c.bottom_right);
        EXPECT_EQ(getpixel(buffer, 96, 96), c.top_left) << "outer top-left corner";
        EXPECT_EQ(getpixel(buffer, 150, 146), c.bottom_right) << "outer bottom-right corner";
        // The inside is one pixel larger each way than w and h: 46 x 42 covers columns 100 to 146
        // and rows 100 to 142.
        EXPECT_TRUE(area_is(buffer, 100, 100, 47, 43, 0)) << "inside, both corners included";
        EXPECT_EQ(getpixel(buffer, 95, 95), NORM);
        EXPECT_EQ(getpixel(buffer, 151, 147), NORM);
        // Four pixels of face on both sides of the 47 x 43 inside give 4 + 47 + 4 = 55 and 4 + 43
        // + 4 = 51.
        expect_one_rect(96, 96, 55, 51);
    }
}

// The smallest rectangle (x, y, w, h) holding every pixel of the buffer that
// is not NORM; w and h are 0 when there is none.
dirty_node drawn_box() {
    // Starting the minimum past the far edge and the maximum at -1 lets the first drawn pixel set
    // all four, and leaves x1 negative if nothing was drawn.
    int x0 = WINDOW_W, y0 = WINDOW_H, x1 = -1, y1 = -1;
    for (int y = 0; y < WINDOW_H; y++) {
        for (int x = 0; x < WINDOW_W; x++) {
            if (getpixel(buffer, x, y) != NORM) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    dirty_node box{};
    if (x1 >= 0) {
        box.x = x0;
        box.y = y0;
        box.width = x1 - x0 + 1;
        box.height = y1 - y0 + 1;
    }
    return box;
}

// A bevel marks exactly what it drew, out to both outer corners (x - 4, y - 4)
// and (x + w + 4, y + h + 4): a button raised and sunken, and the four panels.
TEST_F(Window, ABevelMarksExactlyThePixelsItDrew) {
    const struct {
        int x, y, w, h;
        unsigned char sunken;
    } bevels[] = {{20, 16, 46, 42, 0},   {20, 116, 46, 42, 1},  {20, 271, 471, 34, 1},
                  {79, 16, 242, 242, 1}, {334, 16, 89, 242, 1}, {437, 16, 54, 242, 1}};
    for (const auto &b : bevels) {
        SCOPED_TRACE(testing::Message() << b.x << ", " << b.y << ", " << b.w << ", " << b.h);
        clear_to_color(buffer, NORM);
        destroy_dirty();
        draw_bevel(b.x, b.y, b.w, b.h, b.sunken);
        // The box comes from the pixels alone, so comparing the dirty rectangle with it catches a
        // mark that is too small as well as one that is too large.
        dirty_node drawn = drawn_box();
        expect_rect(drawn, b.x - 4, b.y - 4, b.w + 9, b.h + 9);
        expect_one_rect(drawn.x, drawn.y, drawn.width, drawn.height);
    }
}

TEST_F(Window, OnlyTheThirdButtonIsSunkenAndEachShowsItsIcon) {
    draw_buttons();
    // First sheet column of each 46-pixel-wide icon. The sheet's colours follow its columns, so
    // the first and last pixel of a button show both which icon was copied and that it was not
    // shifted: the second runs from colour 47 to colour 92.
    const int icon_x[5] = {0, 46, 96, 138, 184};
    std::vector<dirty_node> rects = dirty_rects();
    ASSERT_EQ(rects.size(), 5u);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        int y = 16 + 50 * i;
        bool sunken = i == 2;
        expect_faces(20, y, 46, 42, sunken ? DARK : LITE, sunken ? LITE : DARK);
        EXPECT_EQ(getpixel(buffer, 20, y), sheet_colour(icon_x[i]));
        EXPECT_EQ(getpixel(buffer, 65, y + 41), sheet_colour(icon_x[i] + 45));
        // An icon is 46 x 42 in an inside of 47 x 43, so one column and one row keep the bevel's
        // colour 0.
        EXPECT_TRUE(area_is(buffer, 66, y, 1, 43, 0)) << "last column of the inside";
        EXPECT_TRUE(area_is(buffer, 20, y + 42, 47, 1, 0)) << "last row of the inside";
        expect_rect(rects[i], 16, y - 4, 55, 51);
    }
}

TEST_F(Window, FirstDrawPaintsTheFrameAndCopiesItToTheScreen) {
    map_clear();
    // The window onto the map starts well inside the mined frame, so every visible cell is plain
    // 0x0A and the view must come out in that single colour.
    SCREEN_TL_X = 80;
    SCREEN_TL_Y = 150;
    // Both bitmaps start in a colour that none of the checks below expect, so a part that was not
    // painted or not copied to the screen shows up.
    clear_to_color(screen, 0x77);
    clear_to_color(buffer, 0x77);
    first_draw();
    EXPECT_EQ(getpixel(screen, 2, 2), NORM) << "background";
    EXPECT_EQ(getpixel(screen, 43, 114), DARK) << "third button, top face";
    EXPECT_EQ(getpixel(screen, 43, 64), LITE) << "second button, top face";
    struct panel {
        int x, y, w, h;
    };
    for (panel p : {panel{20, 271, 471, 34}, panel{79, 16, 242, 242}, panel{334, 16, 89, 242},
                    panel{437, 16, 54, 242}}) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(getpixel(screen, p.x + p.w / 2, p.y - 2), DARK);
        EXPECT_EQ(getpixel(screen, p.x + p.w + 2, p.y + p.h / 2), LITE);
    }
    // Fifteen cells of 16 pixels make 240, while the panel's inside is 243 wide and high. The
    // three pixels left over are the strips checked next.
    EXPECT_TRUE(area_is(screen, 79, 16, 240, 240, 0x0A)) << "the view";
    EXPECT_TRUE(area_is(screen, 319, 16, 3, 243, 0)) << "strip right of the view";
    EXPECT_TRUE(area_is(screen, 79, 256, 243, 3, 0)) << "strip below the view";
    EXPECT_TRUE(area_is(screen, 335, 17, 88, 241, 0)) << "middle panel stays empty";
    // Stops at row 241, because the icons under the bars begin at row 242.
    EXPECT_TRUE(area_is(screen, 444, 162, 39, 80, 0)) << "no bars yet";
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(getpixel(screen, 439 + 12 * i, 242), sheet_colour(36 + 12 * i));
        EXPECT_EQ(getpixel(screen, 450 + 12 * i, 257), sheet_colour(47 + 12 * i));
    }
    // With the whole frame already copied, no rectangle may be left waiting for a later update.
    EXPECT_EQ(dirty.head, nullptr);
}

// The stock bars, each with its columns and the tank field it shows.
struct bar {
    const char *name;
    // A pointer to member, so one helper can read or set any of the four supplies through
    // tank->*value.
    uint8_t tank_rec::*value;
    // Points at the global holding the value last drawn; draw_stats compares the tank with it to
    // decide whether to redraw.
    uint8_t *shown;
    int x1;
};
const bar SHELLS = {"shells", &tank_rec::shells, &shown_shells, 444};
const bar ARMOUR = {"armour", &tank_rec::armour, &shown_armour, 468};
const bar MINES = {"mines", &tank_rec::mines, &shown_mines, 456};
const bar STOCK = {"stock", &tank_rec::stock, &shown_stock, 480};
// In drawing order, not left to right: armour at column 468 comes before mines at 456. The order
// of the dirty rectangles is checked by index against this array.
const bar BARS[4] = {SHELLS, ARMOUR, MINES, STOCK};

// Tank values equal to what the bars show, so that draw_stats leaves them.
void settle_bars() {
    for (const bar &b : BARS) {
        tank->*b.value = *b.shown;
    }
}

// The bar's three columns hold colour 0 above top and colour 8 from top to 242.
void expect_bar(const bar &b, int top) {
    // A full bar has top 162 and an empty one 243. One of the two areas then has no rows, and
    // area_is is true for it without looking at a pixel.
    for (int x = b.x1; x < b.x1 + 3; x++) {
        EXPECT_TRUE(area_is(buffer, x, 162, 1, top - 162, 0)) << b.name << " above " << top;
        EXPECT_TRUE(area_is(buffer, x, top, 1, 243 - top, 8)) << b.name << " from " << top;
    }
}

// Clearing the shown values makes all four differ from the tank, so a single pass has to draw
// every bar.
TEST_F(Window, TheFirstPassDrawsFullBarsInOrderShellsArmourMinesStock) {
    for (const bar &b : BARS) {
        *b.shown = 0;
    }
    tank->shells = 40;
    tank->armour = 9;
    tank->mines = 40;
    tank->stock = 10;
    draw_stats();
    std::vector<dirty_node> rects = dirty_rects();
    ASSERT_EQ(rects.size(), 4u);
    for (int k = 0; k < 4; k++) {
        expect_bar(BARS[k], 162);
        expect_rect(rects[k], BARS[k].x1, 162, 3, 81);
        EXPECT_EQ(getpixel(buffer, BARS[k].x1, 161), NORM);
        EXPECT_EQ(getpixel(buffer, BARS[k].x1, 243), NORM);
    }
    EXPECT_EQ(shown_shells, 40);
    EXPECT_EQ(shown_armour, 9);
    EXPECT_EQ(shown_mines, 40);
    EXPECT_EQ(shown_stock, 10);
}

struct top_case {
    const bar *b;
    uint8_t value;
    int top;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// top_case. The value is cast because a uint8_t would be streamed as a character.
void PrintTo(const top_case &c, std::ostream *os) {
    *os << c.b->name << " " << int(c.value);
}

class BarTop : public Window, public ::testing::WithParamInterface<top_case> {};

TEST_P(BarTop, FillsFromItsTopDownToRow242) {
    const top_case &c = GetParam();
    // Must come before the tested value is stored, since it overwrites all four tank fields. The
    // shown value then becomes 100, which no case uses, so this bar alone is redrawn.
    settle_bars();
    *c.b->shown = 100;
    tank->*c.b->value = c.value;
    draw_stats();
    expect_bar(*c.b, c.top);
    expect_one_rect(c.b->x1, 162, 3, 81);
    EXPECT_EQ(*c.b->shown, c.value);
}

// The top is 242 - value * 80 / full, rounded down, with full 40 for shells and mines, 10 for
// stock and 9 for armour. Armour 5 gives 242 - 44.4 = 197.6, so row 197. Armour 0 is apart: the
// formula would leave row 242 filled, but 243 means no filled row.
INSTANTIATE_TEST_SUITE_P(Window, BarTop,
                         ::testing::Values(top_case{&SHELLS, 1, 240}, top_case{&SHELLS, 39, 164},
                                           top_case{&SHELLS, 20, 202}, top_case{&MINES, 1, 240},
                                           top_case{&MINES, 39, 164}, top_case{&MINES, 40, 162},
                                           top_case{&STOCK, 1, 234}, top_case{&STOCK, 5, 202},
                                           top_case{&STOCK, 10, 162}, top_case{&ARMOUR, 1, 233},
                                           top_case{&ARMOUR, 2, 224}, top_case{&ARMOUR, 3, 215},
                                           top_case{&ARMOUR, 4, 206}, top_case{&ARMOUR, 5, 197},
                                           top_case{&ARMOUR, 6, 188}, top_case{&ARMOUR, 7, 179},
                                           top_case{&ARMOUR, 8, 170}, top_case{&ARMOUR, 9, 162},
                                           top_case{&ARMOUR, 0, 243}));

TEST_F(Window, AnUnchangedBarIsLeftAlone) {
    // A first pass shows full supplies on all four bars.
    for (const bar &b : BARS) {
        *b.shown = 0;
    }
    tank->shells = 40;
    tank->armour = 9;
    tank->mines = 40;
    tank->stock = 10;
    draw_stats();
    destroy_dirty();
    clear_to_color(buffer, NORM); // a redraw of any bar would show here
    // Each value changes and changes back before the next pass.
    for (const bar &b : BARS) {
        // The change is undone before draw_stats runs, so only a comparison of values, not a
        // record of writes, can leave the bar alone.
        uint8_t v = tank->*b.value;
        tank->*b.value = uint8_t(v - 1);
        tank->*b.value = v;
    }
    draw_stats();
    EXPECT_EQ(dirty.head, nullptr);
    EXPECT_TRUE(area_is(buffer, 444, 162, 39, 81, NORM));
}

TEST_F(Window, OneShellFiredFromAFullLoadMovesTheTopTo164) {
    settle_bars();
    // Forces the first pass to draw the full bar. The second then has to blank rows 162 and 163,
    // which expect_bar checks as the area above 164.
    shown_shells = 0;
    tank->shells = 40;
    draw_stats();
    tank->shells = 39;
    draw_stats();
    expect_bar(SHELLS, 164);
}

// Fill height is not limited to the scale, but the dirty rectangle stays at rows 162 to 242. For
// stock, 242 - 255 / 10 * 80 is -1798, so the fill is cut at row 0 of the buffer.
TEST_F(Window, AValueAboveItsScaleFillsHigherButMarksOnlyTheBar) {
    settle_bars();
    shown_armour = 9;
    tank->armour = 20; // 242 - 20 / 9 * 80 = 64.2
    shown_stock = 0;
    tank->stock = 255; // far above the top of the buffer
    draw_stats();
    EXPECT_TRUE(area_is(buffer, 468, 64, 3, 179, 8));
    EXPECT_EQ(getpixel(buffer, 468, 63), NORM);
    EXPECT_TRUE(area_is(buffer, 480, 0, 3, 243, 8));
    std::vector<dirty_node> rects = dirty_rects();
    ASSERT_EQ(rects.size(), 2u);
    expect_rect(rects[0], 468, 162, 3, 81);
    expect_rect(rects[1], 480, 162, 3, 81);
}

// Sprites: the tank colour 40 with a mark of colour 50 at the top middle
// (its front) and a transparent hole at the centre; the boat all colour 60.
class Tank : public Window {
  protected:
    void SetUp() override {
        // Has to run first: it starts the library and sets the colour depth that create_bitmap
        // relies on. The two sprites are made once and repainted for each test.
        Window::SetUp();
        if (player_tank == nullptr) {
            player_tank = create_bitmap(16, 16);
            boat = create_bitmap(16, 16);
        }
        clear_to_color(player_tank, 40);
        rectfill(player_tank, 6, 0, 9, 3, 50);
        // Colour 0 is the transparent one in an 8-bit sprite, so whatever lies below shows through
        // here.
        rectfill(player_tank, 7, 7, 8, 8, 0);
        clear_to_color(boat, 60);
        SCREEN_TL_X = 100;
        SCREEN_TL_Y = 100;
        *tank = tank_rec{};
        tank->x = 107;
        tank->y = 107;
        tank->sub_x = 128;
        tank->sub_y = 128;
        tank->dir = 4;
    }
};

// The view begins at (79, 16), so seven cells give 79 + 7 * 16 = 191 and 16 + 112 = 128. A place
// of 128 in the cell adds 8 pixels, and half the sprite's width takes them off again.
TEST_F(Tank, SevenCellsIntoTheViewAtTheCentreTheSpriteIsAt191_128) {
    draw_tanks();
    EXPECT_EQ(getpixel(buffer, 191, 128), 40);
    EXPECT_EQ(getpixel(buffer, 206, 143), 40);
    EXPECT_EQ(getpixel(buffer, 190, 128), NORM);
    EXPECT_EQ(getpixel(buffer, 207, 143), NORM);
    EXPECT_EQ(getpixel(buffer, 191, 127), NORM);
    EXPECT_EQ(getpixel(buffer, 206, 144), NORM);
    expect_one_rect(191, 128, 16, 16);
}

// A place of 0 to 255 in the cell becomes 0 to 15 pixels: 255 gives 15, so 191 - 8 + 15 = 198.
// Cell 99 lies one left of the view and still gets its sprite, at 79 - 16 = 63.
TEST_F(Tank, ThePlaceInTheCellMovesTheSpriteBySixteenths) {
    const struct {
        int16_t x, y, sub_x, sub_y;
        int px, py;
    } cases[] = {{107, 107, 0, 128, 183, 128}, {107, 107, 255, 128, 198, 128},
                 {107, 107, 128, 0, 191, 120}, {107, 107, 128, 255, 191, 135},
                 {99, 107, 128, 128, 63, 128}, {107, 116, 128, 128, 191, 272}};
    for (const auto &c : cases) {
        destroy_dirty();
        tank->x = c.x;
        tank->y = c.y;
        tank->sub_x = c.sub_x;
        tank->sub_y = c.sub_y;
        draw_tanks();
        expect_one_rect(c.px, c.py, 16, 16);
    }
}

// Where the sprite's front mark lands, relative to the sprite's centre.
struct offset {
    double dx, dy;
};
// Averages the offsets of the pixels of colour 50. Unturned, the mark covers columns 6 to 9 and
// rows 0 to 3, so the result is (0, -6).
offset front_mark(int px, int py) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = 0; i < 16; i++) {
        for (int j = 0; j < 16; j++) {
            if (getpixel(buffer, px + i, py + j) == 50) {
                sx += i - 7.5;
                sy += j - 7.5;
                n++;
            }
        }
    }
    // Without this a sprite that lost its mark would only appear as the offset (0, 0).
    EXPECT_GT(n, 0);
    return offset{n ? sx / n : 0, n ? sy / n : 0};
}

TEST_F(Tank, TheHeadingTurnsTheSprite) {
    // Front of the sprite: up unturned; east a quarter turn clockwise.
    const struct {
        // Sixteen headings to a turn, counted anticlockwise from east: 4 is up, 8 west, 12 down.
        // Values from 16 on wrap round, so 20 must look like 4.
        uint8_t dir;
        int fx, fy; // sign of the front mark's place: -1, 0 or 1
    } cases[] = {{4, 0, -1}, {0, 1, 0}, {8, -1, 0}, {12, 0, 1}, {20, 0, -1}, {16, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.dir));
        clear_to_color(buffer, NORM);
        tank->dir = c.dir;
        draw_tanks();
        offset o = front_mark(191, 128);
        // The mark lies about 6 pixels from the centre, so a margin of 2 absorbs the rounding of a
        // turned sprite without confusing two directions.
        auto sign = [](double v) { return v > 2 ? 1 : v < -2 ? -1 : 0; };
        EXPECT_EQ(sign(o.dx), c.fx);
        EXPECT_EQ(sign(o.dy), c.fy);
    }
}

TEST_F(Tank, TheBoatIsDrawnUnderTheTankOnlyWhenCarried) {
    tank->boat = 1;
    draw_tanks();
    // (198, 135) is 7 pixels in from the sprite's corner, inside the transparent hole.
    EXPECT_EQ(getpixel(buffer, 198, 135), 60) << "boat through the tank's hole";
    EXPECT_EQ(getpixel(buffer, 191, 128), 40) << "tank over the boat";
    clear_to_color(buffer, NORM);
    tank->boat = 0;
    draw_tanks();
    EXPECT_EQ(getpixel(buffer, 198, 135), NORM);
    // The list was not emptied between the two calls, so boat and tank together added one
    // rectangle, not two.
    EXPECT_EQ(dirty_rects().size(), 2u) << "one rectangle a call";
}

} // namespace
