// The built datafile varpo2.dat: its objects at the game's indices and sizes, every
// picture holding the pixels of its text source, the palette's fixed colours, and the
// game's own drawing putting those pixels in place.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draw.h"
#include "headless.h"
#include "varpo2_data_paths.h"
#include "world.h"

namespace {

DATAFILE *shipped_data() {
    static DATAFILE *d = nullptr;
    if (d == nullptr) {
        start_headless(nullptr);
        d = load_datafile(VARPO2_GAME_DIR "/varpo2.dat");
    }
    return d;
}

BITMAP *object_bitmap(int index) {
    return static_cast<BITMAP *>(shipped_data()[index].dat);
}

struct object_row {
    int index;
    const char *source; // name of its picture source, which names the object
    int w, h;
};

// The game's objects by index, with their sizes. Object 9 is unused by the game.
const object_row objects[] = {
    {0, "i00_ammo", 16, 16},     {1, "i01_wall3", 16, 16},      {2, "i02_door_b", 16, 16},
    {3, "i03_key_b", 16, 16},    {4, "i04_enemy_bullet", 3, 3}, {5, "i05_wall2", 16, 16},
    {6, "i06_enemy1", 16, 16},   {7, "i07_enemy2", 16, 16},     {8, "i08_enemy3", 16, 16},
    {9, "i09_heart", 8, 8},      {10, "i10_exit", 16, 16},      {12, "i12_wall1", 16, 16},
    {13, "i13_door_c", 16, 16},  {14, "i14_key_c", 16, 16},     {15, "i15_player1", 16, 16},
    {16, "i16_player2", 16, 16}, {17, "i17_spike", 8, 16},      {18, "i18_door_a", 16, 16},
    {19, "i19_key_a", 16, 16},   {20, "i20_ammo_icon", 7, 7},   {21, "i21_turret", 16, 16},
};

// The legend of the palette source: letter to palette index.
std::map<char, int> legend() {
    std::map<char, int> letters;
    std::ifstream in(VARPO2_DATA_SOURCE_DIR "/palette.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line.substr(0, line.find('#')));
        int index, r, g, b;
        std::string letter;
        if (fields >> index >> r >> g >> b >> letter) {
            letters[letter[0]] = index;
        }
    }
    return letters;
}

// The rows of a picture source, after its comments and its size line.
std::vector<std::string> source_rows(const std::string &name) {
    std::ifstream in(VARPO2_DATA_SOURCE_DIR "/pictures/" + name + ".pix");
    std::vector<std::string> rows;
    bool sized = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!sized) {
            sized = true;
            continue;
        }
        rows.push_back(line);
    }
    return rows;
}

// Perceived brightness of a palette entry, 0 to 63.
double brightness(const RGB &c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

} // namespace

TEST(ShippedDatafile, HoldsTheGamesObjectsAtTheirIndicesInOrder) {
    DATAFILE *d = shipped_data();
    ASSERT_NE(d, nullptr);
    int count = 0;
    while (d[count].type != DAT_END) {
        count++;
    }
    ASSERT_EQ(count, 22);
    EXPECT_EQ(d[11].type, DAT_PALETTE);
    EXPECT_STREQ(get_datafile_property(&d[11], DAT_ID('N', 'A', 'M', 'E')), "I11_PALETTE_BMP");
    for (const object_row &o : objects) {
        SCOPED_TRACE(o.source);
        ASSERT_EQ(d[o.index].type, DAT_BITMAP);
        std::string name = o.source;
        for (char &c : name) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(get_datafile_property(&d[o.index], DAT_ID('N', 'A', 'M', 'E')), name + "_BMP");
        BITMAP *b = object_bitmap(o.index);
        EXPECT_EQ(bitmap_color_depth(b), 8);
        EXPECT_EQ(b->w, o.w);
        EXPECT_EQ(b->h, o.h);
    }
}

TEST(ShippedDatafile, KeepsNoSourcePathsOrDates) {
    for (const object_row &o : objects) {
        SCOPED_TRACE(o.source);
        EXPECT_STREQ(get_datafile_property(&shipped_data()[o.index], DAT_ID('O', 'R', 'I', 'G')),
                     "");
        EXPECT_STREQ(get_datafile_property(&shipped_data()[o.index], DAT_ID('D', 'A', 'T', 'E')),
                     "");
    }
}

TEST(ShippedDatafile, EveryPictureHoldsThePixelsOfItsSource) {
    std::map<char, int> letters = legend();
    for (const object_row &o : objects) {
        SCOPED_TRACE(o.source);
        std::vector<std::string> rows = source_rows(o.source);
        ASSERT_EQ(static_cast<int>(rows.size()), o.h);
        BITMAP *b = object_bitmap(o.index);
        for (int y = 0; y < o.h; y++) {
            ASSERT_EQ(static_cast<int>(rows[y].size()), o.w);
            for (int x = 0; x < o.w; x++) {
                ASSERT_EQ(getpixel(b, x, y), letters.at(rows[y][x])) << "at " << x << "," << y;
            }
        }
    }
}

// Each key's top 16 x 7 pixels are its status icon: the key must show there.
TEST(ShippedDatafile, EachKeyShowsInItsTopSevenRows) {
    for (int index : {OBJ_KEY_A, OBJ_KEY_B, OBJ_KEY_C}) {
        SCOPED_TRACE(index);
        BITMAP *b = object_bitmap(index);
        int drawn = 0;
        for (int y = 0; y < 7; y++) {
            for (int x = 0; x < 16; x++) {
                drawn += getpixel(b, x, y) != 0;
            }
        }
        EXPECT_GE(drawn, 16 * 7 / 3);
    }
}

TEST(ShippedDatafile, PaletteKeepsTheTextReadableAndZeroBlack) {
    const RGB *pal = static_cast<const RGB *>(shipped_data()[OBJ_PALETTE].dat);
    EXPECT_EQ(pal[COL_BLACK].r + pal[COL_BLACK].g + pal[COL_BLACK].b, 0);
    struct pair_row {
        int text, background;
    };
    for (pair_row p : {pair_row{COL_STATUS_TEXT, COL_BLACK}, pair_row{COL_FIELD, COL_END_SCREEN}}) {
        SCOPED_TRACE(p.text);
        EXPECT_GT(std::abs(brightness(pal[p.text]) - brightness(pal[p.background])), 63 * 0.5);
    }
    // The player's bullet stands out on the play field.
    EXPECT_GT(std::abs(brightness(pal[COL_YOU_BULLET]) - brightness(pal[COL_FIELD])), 63 * 0.5);
}

// draw_enemy copies the sprite as stored facing right and mirrored facing left, leaving
// the background wherever the sprite has colour 0.
TEST(ShippedDatafile, GameDrawsEnemiesWithTheirPixelsInPlace) {
    start_headless(shipped_data());
    BITMAP *target = create_bitmap(40, 40);
    for (int type : {1, 2, 3}) {
        for (int facing : {1, 0}) {
            SCOPED_TRACE(type * 10 + facing);
            clear_to_color(target, COL_FIELD);
            draw_enemy(target, type, facing, 10, 20);
            BITMAP *sprite = object_bitmap(OBJ_ENEMY1 + type - 1);
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 16; x++) {
                    int c = getpixel(sprite, facing ? x : 15 - x, y);
                    ASSERT_EQ(getpixel(target, 10 + x, 20 + y), c == 0 ? COL_FIELD : c);
                }
            }
        }
    }
    destroy_bitmap(target);
}

// A frame of the view at the map's corner shows cell (c, r) at screen (16c, 16r): walls and
// the exit opaque, doors and ammunition masked on the field, keys 4 pixels lower.
TEST(ShippedDatafile, GameDrawsCellsWithTheirPixelsInPlace) {
    start_headless(shipped_data());
    clear_world();
    struct cell_row {
        int col, row, code, obj, dy;
        bool masked;
    };
    const cell_row cells[] = {
        {2, 2, CELL_WALL1, OBJ_WALL1, 0, false},     {3, 2, CELL_WALL2, OBJ_WALL2, 0, false},
        {4, 2, CELL_WALL3, OBJ_WALL3, 0, false},     {5, 2, CELL_EXIT, OBJ_EXIT, 0, false},
        {6, 2, CELL_DOOR_A, OBJ_DOOR_A, 0, true},    {7, 2, CELL_DOOR_B, OBJ_DOOR_B, 0, true},
        {8, 2, CELL_DOOR_C, OBJ_DOOR_C, 0, true},    {9, 2, CELL_AMMO, OBJ_AMMO, 0, true},
        {10, 2, CELL_TURRET_R, OBJ_TURRET, 0, true}, {2, 5, CELL_KEY_A, OBJ_KEY_A, 4, true},
        {4, 5, CELL_KEY_B, OBJ_KEY_B, 4, true},      {6, 5, CELL_KEY_C, OBJ_KEY_C, 4, true},
    };
    for (const cell_row &c : cells) {
        map[c.row * MAP_W + c.col] = c.code;
    }
    you.x = you.y = 200;
    you.screen_x = you.screen_y = 200;
    you.hurt_timer = 1; // hidden when blinking: keep the player out of the checked cells
    you.blink = 30;
    draw_all(0, -1, 0, -1, 0, 0);
    for (const cell_row &c : cells) {
        SCOPED_TRACE(c.obj);
        BITMAP *pic = object_bitmap(c.obj);
        for (int y = 0; y + c.dy < 16; y++) {
            for (int x = 0; x < 16; x++) {
                int v = getpixel(pic, x, y);
                int expected = (c.masked && v == 0) ? COL_FIELD : v;
                ASSERT_EQ(getpixel(screen, 16 * c.col + x, 16 * c.row + c.dy + y), expected)
                    << "at " << x << "," << y;
            }
        }
    }
    clear_world();
}
