// The built tile sheet: its size and depth, a picture for every tile code
// the map view can choose, and the sprites, icons and colours that start-up
// and the window take from their fixed places.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "zelk_data_paths.h"

namespace {

PALETTE sheet_palette;
BITMAP *sheet = nullptr;

class TileSheet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        sheet = load_bmp(ZELK_TILES_PATH, sheet_palette);
    }
    static void TearDownTestSuite() {
        if (sheet) {
            destroy_bitmap(sheet);
            sheet = nullptr;
        }
    }
    void SetUp() override {
        ASSERT_NE(sheet, nullptr) << "cannot load " << ZELK_TILES_PATH;
    }
};

// The pixels of a rectangle of the sheet, row by row.
std::vector<int> area(int x, int y, int w, int h) {
    std::vector<int> px;
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            px.push_back(getpixel(sheet, x + i, y + j));
        }
    }
    return px;
}

std::vector<int> tile_pixels(int code) {
    return area(16 * (code >> 4) + 1, 16 * (code & 15) + 1, 16, 16);
}

int count_colours(const std::vector<int> &px) {
    return int(std::set<int>(px.begin(), px.end()).size());
}

// Brightness of a palette entry, 6-bit channels.
int brightness(int index) {
    const RGB &c = sheet_palette[index];
    return 3 * c.r + 6 * c.g + c.b;
}

// Every tile code that the view's tile choice and its overlays can
// produce: column in the high nibble, row in the low nibble.
std::vector<int> view_codes() {
    std::vector<int> codes;
    auto row = [&](int r, std::vector<int> columns) {
        for (int c : columns) {
            codes.push_back(16 * c + r);
        }
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    row(0, all);                                       // building, no joined corner
    row(1, all);                                       // river
    row(2, all);                                       // swamp
    row(3, all);                                       // crater
    row(4, all);                                       // road, no joined corner
    row(5, all);                                       // forest
    row(6, {0, 4, 8, 3, 6, 7, 9, 11, 12, 13, 14, 15}); // grass, mine, rubble, corner roads
    row(7, all);                                       // buildings with joined corners
    row(8, all);                                       // half building, buildings joined all round
    row(9, all);                                       // boat
    row(10, {0});                                      // deep sea
    row(11, {0, 5, 6, 1, 2, 3, 4, 8, 9, 12, 13, 14, 15}); // bases, road ends, bridges
    row(12, all);                                         // another player's pillboxes
    row(15, all);                                         // the player's own pillboxes
    return codes;
}

TEST_F(TileSheet, LoadsAsAnEightBitPictureLargeEnoughForAllPlaces) {
    EXPECT_EQ(bitmap_color_depth(sheet), 8);
    EXPECT_GE(sheet->w, 257);
    EXPECT_GE(sheet->h, 322);
}

TEST_F(TileSheet, EveryViewTileHasAPictureOfItsOwn) {
    std::map<std::vector<int>, int> seen;
    for (int code : view_codes()) {
        std::vector<int> px = tile_pixels(code);
        EXPECT_GE(count_colours(px), 2) << "tile " << std::hex << code << " is blank";
        auto [it, fresh] = seen.emplace(px, code);
        EXPECT_TRUE(fresh) << "tiles " << std::hex << it->second << " and " << code
                           << " look the same";
    }
}

TEST_F(TileSheet, MaskedPicturesLetTheTerrainShowThrough) {
    // The mine mark and the pillboxes are drawn masked over any terrain.
    std::vector<int> masked = {0x46};
    for (int state = 0; state < 16; state++) {
        masked.push_back(16 * state + 12);
        masked.push_back(16 * state + 15);
    }
    for (int code : masked) {
        std::vector<int> px = tile_pixels(code);
        int clear = 0;
        for (int p : px) {
            clear += p == 0;
        }
        EXPECT_GT(clear, 0) << "tile " << std::hex << code << " hides the whole cell";
        EXPECT_LT(clear, 256 - 16) << "tile " << std::hex << code << " shows almost nothing";
    }
}

TEST_F(TileSheet, OwnAndOtherPillboxesDifferInEveryState) {
    for (int state = 0; state < 16; state++) {
        EXPECT_NE(tile_pixels(16 * state + 15), tile_pixels(16 * state + 12)) << "state " << state;
    }
}

TEST_F(TileSheet, BevelColoursAreThreeShadesFromLitToDark) {
    int lite = getpixel(sheet, 230, 262);
    int norm = getpixel(sheet, 235, 262);
    int dark = getpixel(sheet, 240, 262);
    EXPECT_NE(lite, 0);
    EXPECT_NE(dark, 0);
    EXPECT_GT(brightness(lite), brightness(norm));
    EXPECT_GT(brightness(norm), brightness(dark));
    EXPECT_GT(brightness(dark), brightness(0));
}

TEST_F(TileSheet, TankAndBoatSpritesFitTogether) {
    std::vector<int> tank = area(1, 306, 16, 16);
    std::vector<int> boat = area(17, 306, 16, 16);
    int tank_solid = 0, boat_solid = 0, boat_shows = 0;
    for (size_t i = 0; i < tank.size(); i++) {
        tank_solid += tank[i] != 0;
        boat_solid += boat[i] != 0;
        boat_shows += tank[i] == 0 && boat[i] != 0; // drawn under the tank
    }
    EXPECT_GT(tank_solid, 64);
    EXPECT_GT(boat_solid, 64);
    EXPECT_LT(tank_solid, 256) << "the tank sprite needs clear pixels around it";
    EXPECT_GT(boat_shows, 16) << "the boat must show around the tank";
}

TEST_F(TileSheet, ButtonAndStatusIconsArePaintedAndDistinct) {
    const int button_x[5] = {0, 46, 96, 138, 184};
    std::set<std::vector<int>> buttons, icons;
    for (int x : button_x) {
        std::vector<int> px = area(x, 260, 46, 42);
        EXPECT_GE(count_colours(px), 4) << "button icon at x " << x;
        buttons.insert(px);
    }
    EXPECT_EQ(buttons.size(), 5u);
    for (int i = 0; i < 4; i++) {
        std::vector<int> px = area(36 + 12 * i, 306, 12, 16);
        EXPECT_GE(count_colours(px), 3) << "status icon " << i;
        icons.insert(px);
    }
    EXPECT_EQ(icons.size(), 4u);
}

TEST_F(TileSheet, PaletteHoldsTheFireRampAndABrightBarColour) {
    EXPECT_EQ(brightness(0), 0) << "colour 0 is black";
    EXPECT_GT(brightness(8), 300) << "the stock bar must stand out on black";
    // Dark red through orange and yellow to white, ever brighter.
    EXPECT_GT(sheet_palette[18].r, 2 * (sheet_palette[18].g + sheet_palette[18].b));
    for (int i = 19; i <= 31; i++) {
        EXPECT_GT(brightness(i), brightness(i - 1)) << "fire colour " << i;
        EXPECT_GE(sheet_palette[i].r, sheet_palette[i].g) << "fire colour " << i;
        EXPECT_GE(sheet_palette[i].g, sheet_palette[i].b) << "fire colour " << i;
    }
    EXPECT_GE(sheet_palette[31].b, 56) << "the hottest fire is white";
}

} // namespace
