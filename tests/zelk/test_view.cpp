// Tests of the tile choice and of where the map view draws which tile.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "lists.h"
#include "test_view_sheet.h"
#include "view.h"
#include "world.h"

namespace {

// One letter per terrain, for drawing neighbourhoods in the tables below.
int terrain_of(char letter) {
    switch (letter) {
    case 'B':
        return TERRAIN_BUILDING;
    case 'R':
        return TERRAIN_RIVER;
    case 'S':
        return TERRAIN_SWAMP;
    case 'C':
        return TERRAIN_CRATER;
    case 'r':
        return TERRAIN_ROAD;
    case 'F':
        return TERRAIN_FOREST;
    case 'U':
        return TERRAIN_RUBBLE;
    case 'G':
        return TERRAIN_GRASS;
    case 'H':
        return TERRAIN_HALF_BUILDING;
    case 'O':
        return TERRAIN_BOAT;
    case 'D':
        return TERRAIN_DEEP_SEA;
    }
    ADD_FAILURE() << "no terrain letter " << letter;
    return TERRAIN_GRASS;
}

// Grass around (100, 100), then the 3 x 3 picture (rows north to south,
// separated by spaces) centred on it.
void place(const char *picture) {
    for (int x = 90; x < 111; x++) {
        for (int y = 90; y < 111; y++) {
            map.grid[x][y] = TERRAIN_GRASS;
        }
    }
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++) {
            map.grid[99 + i][99 + j] = uint16_t(terrain_of(picture[4 * j + i]));
        }
    }
}

struct tile_case {
    const char *picture;
    uint8_t tile;
};

void PrintTo(const tile_case &c, std::ostream *os) {
    *os << "[" << c.picture << "]";
}

class MapGetTile : public ::testing::TestWithParam<tile_case> {};

TEST_P(MapGetTile, ChoosesTheTileFromTheNeighbours) {
    place(GetParam().picture);
    EXPECT_EQ(int(map_get_tile(100, 100)), int(GetParam().tile));
}

INSTANTIATE_TEST_SUITE_P(
    View, MapGetTile,
    ::testing::Values(tile_case{"GRG GRR GGG", 0x31},
                      // Buildings: rows 0, 7 and 8.
                      tile_case{"GGG GBG GGG", 0x00}, tile_case{"BBB BBB BBB", 0xF8},
                      tile_case{"GBG BBB GBG", 0xF0}, tile_case{"GGG GBH GGG", 0x20},
                      tile_case{"GGG GBU GGG", 0x20}, tile_case{"BBG BBG GBG", 0xA7},
                      tile_case{"BBG BBG BBG", 0xB7}, tile_case{"GBB GBB GGG", 0x07},
                      tile_case{"GBB GBB GBG", 0x17}, tile_case{"GBG GBB GBB", 0x27},
                      tile_case{"GBB GBB GBB", 0x37}, tile_case{"GGG GBB GBB", 0x47},
                      tile_case{"GGG BBB GBB", 0x57}, tile_case{"GGG BBB BBG", 0x67},
                      tile_case{"GGG BBB BBB", 0x77}, tile_case{"UBG BBG GGG", 0x87},
                      tile_case{"GBG BBG BBG", 0x97}, tile_case{"GGG HBG UBG", 0xC7},
                      tile_case{"BBG BBB GGG", 0xD7}, tile_case{"GBB BBB GGG", 0xE7},
                      tile_case{"BBB BBB GGG", 0xF7},
                      // Joined on all four sides: the column is the joined corners.
                      tile_case{"GBB BBB GBG", 0x18}, tile_case{"GBG BBB GBB", 0x28},
                      tile_case{"GBG BBB BBG", 0x48}, tile_case{"BBG BBB GBG", 0x88},
                      tile_case{"BBG BBB GBB", 0xA8},
                      // A corner counts only where both of its sides are joined, and
                      // only when its own terrain joins.
                      tile_case{"BBB GBG BGB", 0x10}, tile_case{"BGB GBB BGB", 0x20},
                      tile_case{"BGB GBG BBB", 0x40}, tile_case{"BGB BBG BGB", 0x80},
                      tile_case{"GBr GBB GGG", 0x30}, tile_case{"RBG BBG GGG", 0x90},
                      // Fixed tiles whatever lies around.
                      tile_case{"BBB BUB BBB", 0x86}, tile_case{"RrR rGr RrR", 0x06},
                      tile_case{"BBB BHB BBB", 0x08}, tile_case{"RRR RDR RRR", 0x0A},
                      tile_case{"GDG DCD GDG", 0xF3}, tile_case{"GGG BOG GGG", 0x89},
                      tile_case{"GDG GSG GGG", 0x12}, tile_case{"GGG FFF GGG", 0xA5},
                      // A river joins the road beside it; the road does not join the river.
                      tile_case{"GGG rRG GGG", 0x81}, tile_case{"GGG GrR GGG", 0x04},
                      // Roads at water: bridges, road ends, and ends whose condition fails.
                      tile_case{"GRG GrG GRG", 0xEB}, tile_case{"rRr rrr rRr", 0xEB},
                      tile_case{"GGG DrD GGG", 0xFB}, tile_case{"RRR RrR RRR", 0xDB},
                      tile_case{"GRG GrG GrG", 0x4B}, tile_case{"GRG Grr GGG", 0x24},
                      tile_case{"GRG Rrr Grr", 0x6B}, tile_case{"GRG Rrr GGG", 0x24},
                      tile_case{"GGG rrR GGG", 0x8B}, tile_case{"GrG rrO GDG", 0x9B},
                      tile_case{"GrG GrG GRG", 0x1B}, tile_case{"GGG Rrr GGG", 0x2B},
                      tile_case{"GrG Rrr GRG", 0x3B}, tile_case{"GRG rrR GrG", 0xCB},
                      tile_case{"GRG GrR GRG", 0xEB}, tile_case{"GRG RrR GrG", 0xFB},
                      tile_case{"GOG DrG GRG", 0xEB}, tile_case{"GrG RrD GOG", 0xFB},
                      // Each road end with one of the sides it needs missing.
                      tile_case{"GGG rrr GRG", 0xA4}, tile_case{"GrG RrG GrG", 0x54},
                      tile_case{"GrG RrG GRG", 0x14}, tile_case{"GRG GrR GrG", 0x44},
                      tile_case{"GrG GrR GrG", 0x54}, tile_case{"GGG rrR GRG", 0x84},
                      // Roads without water: row 6 with a joined corner, else row 4.
                      tile_case{"GGG Grr Grr", 0x66}, tile_case{"rrG rrG GGG", 0x96},
                      tile_case{"Grr Grr GGG", 0x36}, tile_case{"GGG rrG rrG", 0xC6},
                      tile_case{"rrr rrr rrr", 0xF6}, tile_case{"GrG rrr GrG", 0xF4},
                      tile_case{"GrR Grr GGG", 0x34}));

// Which terrains each terrain joins, and the tiles that never change.
struct join_case {
    const char *name;
    char terrain;
    const char *joins; // the letters of the neighbours it joins
    int fixed;         // the fixed tile, or -1
};

void PrintTo(const join_case &c, std::ostream *os) {
    *os << c.terrain;
}

class MapGetTileJoins : public ::testing::TestWithParam<join_case> {};

// Every neighbour terrain on each side alone, grass elsewhere: the column is
// that side's bit when the neighbour joins, else 0; the row is the terrain.
TEST_P(MapGetTileJoins, JoinsExactlyItsOwnNeighbourKindsOnEverySide) {
    const join_case &c = GetParam();
    const char letters[] = "BRSCrFUGHOD";
    const int side_at[4] = {1, 6, 9, 4}; // N, E, S, W in the picture
    for (const char *n = letters; *n != 0; n++) {
        for (int side = 0; side < 4; side++) {
            char picture[] = "GGG GGG GGG";
            picture[5] = c.terrain;
            picture[side_at[side]] = *n;
            place(picture);
            bool joined = strchr(c.joins, *n) != nullptr;
            int tile =
                c.fixed >= 0 ? c.fixed : (joined ? 1 << side : 0) * 16 + terrain_of(c.terrain);
            EXPECT_EQ(int(map_get_tile(100, 100)), tile) << picture;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    View, MapGetTileJoins,
    ::testing::Values(join_case{"Building", 'B', "BHU", -1}, join_case{"River", 'R', "ROCrD", -1},
                      join_case{"Swamp", 'S', "SROD", -1}, join_case{"Crater", 'C', "CROD", -1},
                      join_case{"Road", 'r', "r", -1}, join_case{"Forest", 'F', "F", -1},
                      join_case{"Boat", 'O', "BHROCD", -1}, join_case{"DeepSea", 'D', "", -1},
                      join_case{"Rubble", 'U', "", 0x86}, join_case{"Grass", 'G', "", 0x06},
                      join_case{"HalfBuilding", 'H', "", 0x08}),
    [](const ::testing::TestParamInfo<join_case> &info) { return std::string(info.param.name); });

// A road ends at river, boat or deep sea only: every terrain to the north of
// a road that continues south.
TEST(MapGetTileShores, OnlyRiverBoatAndDeepSeaAreWaterForARoad) {
    const char letters[] = "BRSCrFUGHOD";
    for (const char *n = letters; *n != 0; n++) {
        char picture[] = "GGG GrG GrG";
        picture[1] = *n;
        place(picture);
        int tile = strchr("ROD", *n) != nullptr ? 0x4B : *n == 'r' ? 0x54 : 0x44;
        EXPECT_EQ(int(map_get_tile(100, 100)), tile) << picture;
    }
}

TEST(MapGetTileEdges, NeighboursBeyondTheGridAreDeepSea) {
    map_clear();
    // A river in column 0 joins the deep sea beyond the west edge.
    map.grid[0][100] = TERRAIN_RIVER;
    map.grid[0][99] = map.grid[0][101] = map.grid[1][100] = TERRAIN_GRASS;
    EXPECT_EQ(int(map_get_tile(0, 100)), 0x81);
    // A road in column 255 ends at the shore beyond the east edge; the road
    // on the far side of the grid, in column 0, plays no part.
    map.grid[255][100] = map.grid[254][100] = TERRAIN_ROAD;
    map.grid[255][99] = map.grid[255][101] = TERRAIN_GRASS;
    map.grid[0][100] = TERRAIN_ROAD;
    EXPECT_EQ(int(map_get_tile(255, 100)), 0x8B);
}

TEST(MapGetTileEdges, TakesItsCellModulo256) {
    place("GRG GRR GGG");
    EXPECT_EQ(int(map_get_tile(356, -156)), 0x31);
}

TEST(TileSource, GivesTheSheetPixelOfACode) {
    const struct {
        uint8_t code;
        int sx, sy;
    } cases[] = {{0x31, 49, 17}, {0x46, 65, 97},  {0x3F, 49, 241}, {0x3C, 49, 193},
                 {0x0B, 1, 177}, {0x5B, 81, 177}, {0x6B, 97, 177}, {0xFF, 241, 241}};
    for (const auto &c : cases) {
        int sx, sy;
        tile_source(c.code, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << std::hex << int(c.code);
        EXPECT_EQ(sy, c.sy) << std::hex << int(c.code);
    }
}

// The view over grass at the origin (80, 150), the buffer around it colour 0xEE.
class DrawMap : public ::testing::Test {
  protected:
    void SetUp() override {
        start_drawing();
        map_clear();
        for (int x = 70; x < 110; x++) {
            for (int y = 140; y < 180; y++) {
                map.grid[x][y] = TERRAIN_GRASS;
            }
        }
        memset(map.pill, 0, sizeof map.pill);
        memset(map.base, 0, sizeof map.base);
        map.num_pills = 0;
        map.num_bases = 0;
        tank->player = 0;
        SCREEN_TL_X = 80;
        SCREEN_TL_Y = 150;
        clear_to_color(buffer, 0xEE);
        destroy_dirty();
    }
    void TearDown() override {
        destroy_dirty();
    }
    // The window place of view cell (i, j).
    static int sx(int i) {
        return 79 + 16 * i;
    }
    static int sy(int j) {
        return 16 + 16 * j;
    }
};

TEST_F(DrawMap, PutsEachCellAtItsWindowPlace) {
    map.grid[80][150] = TERRAIN_RUBBLE;
    map.grid[94][164] = TERRAIN_HALF_BUILDING;
    draw_map();
    EXPECT_TRUE(area_is(buffer, 79, 16, 16, 16, 0x86));
    EXPECT_TRUE(area_is(buffer, 303, 240, 16, 16, 0x08));
    EXPECT_TRUE(area_is(buffer, 95, 16, 208, 224, 0x06));
    EXPECT_EQ(getpixel(buffer, 78, 16), 0xEE);
    EXPECT_EQ(getpixel(buffer, 319, 255), 0xEE);
    EXPECT_EQ(getpixel(buffer, 79, 15), 0xEE);
    EXPECT_EQ(getpixel(buffer, 318, 256), 0xEE);
}

TEST_F(DrawMap, ChoosesEachCellsTileFromItsNeighbours) {
    // River at (85, 155) with river to the N and E, the 0x31 example.
    map.grid[85][155] = map.grid[85][154] = map.grid[86][155] = TERRAIN_RIVER;
    draw_map();
    EXPECT_TRUE(area_is(buffer, sx(5), sy(5), 16, 16, 0x31));
}

TEST_F(DrawMap, MarksTheViewDirtyOnce) {
    draw_map();
    ASSERT_NE(dirty.head, nullptr);
    EXPECT_EQ(dirty.head, dirty.tail);
    EXPECT_EQ(dirty.head->x, 79);
    EXPECT_EQ(dirty.head->y, 16);
    EXPECT_EQ(dirty.head->width, 240);
    EXPECT_EQ(dirty.head->height, 240);
}

TEST_F(DrawMap, ShowsOnlyVisibleMines) {
    map.grid[81][150] = TERRAIN_GRASS | GRID_MINE;
    map.grid[82][150] = TERRAIN_GRASS | GRID_MINE | GRID_MINE_SEEN;
    draw_map();
    EXPECT_TRUE(area_is(buffer, sx(1), sy(0), 16, 16, 0x06));
    EXPECT_TRUE(area_is(buffer, sx(2), sy(0), 8, 16, 0x06)) << "colour 0 of the mark is clear";
    EXPECT_TRUE(area_is(buffer, sx(2) + 8, sy(0), 8, 16, 0x46));
}

TEST_F(DrawMap, DrawsPillboxesByOwnerAndState) {
    map.num_pills = 3;
    map.pill[0] = pill_rec{81, 151, 0, 0x23, 0}; // the player's
    map.pill[1] = pill_rec{82, 151, 4, 0x23, 0}; // another player's
    map.pill[2] = pill_rec{81, 151, 4, 0x05, 0}; // same cell, later in the table
    map.grid[81][151] |= GRID_PILL;
    map.grid[82][151] |= GRID_PILL;
    draw_map();
    EXPECT_TRUE(area_is(buffer, sx(1), sy(1), 16, 16, 0x3F));
    EXPECT_TRUE(area_is(buffer, sx(2), sy(1), 16, 16, 0x3C));
}

TEST_F(DrawMap, DrawsBasesOpaqueOverEverythingInTheirCell) {
    map.num_bases = 3;
    map.base[0] = base_rec{81, 152, 0xFF, {0, 0, 0}};
    map.base[1] = base_rec{82, 152, 0, {0, 0, 0}};
    map.base[2] = base_rec{83, 152, 7, {0, 0, 0}};
    map.num_pills = 1;
    map.pill[0] = pill_rec{81, 152, 0, 0x01, 0};
    map.grid[81][152] |= GRID_BASE | GRID_PILL | GRID_MINE | GRID_MINE_SEEN;
    map.grid[82][152] |= GRID_BASE;
    map.grid[83][152] |= GRID_BASE;
    draw_map();
    EXPECT_TRUE(area_is(buffer, sx(1), sy(2), 16, 16, 0x0B));
    EXPECT_TRUE(area_is(buffer, sx(2), sy(2), 16, 16, 0x5B));
    EXPECT_TRUE(area_is(buffer, sx(3), sy(2), 16, 16, 0x6B));
}

TEST_F(DrawMap, DrawsBareDeepSeaBeyondTheGrid) {
    SCREEN_TL_X = -3;
    SCREEN_TL_Y = 250;
    draw_map();
    // Columns -3 .. -1 and rows 256 .. 264: deep sea without the frame's
    // mine marks, which the cells modulo 256 would have.
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 15; j++) {
            EXPECT_TRUE(area_is(buffer, sx(i), sy(j), 16, 16, 0x0A)) << i << "," << j;
        }
    }
    for (int j = 6; j < 15; j++) {
        EXPECT_TRUE(area_is(buffer, sx(5), sy(j), 16, 16, 0x0A)) << j;
    }
    // Column 0, row 250: the mined frame inside the grid.
    EXPECT_TRUE(area_is(buffer, sx(3), sy(0), 8, 16, 0x0A));
    EXPECT_TRUE(area_is(buffer, sx(3) + 8, sy(0), 8, 16, 0x46));
}

} // namespace
