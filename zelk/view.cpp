// Tile choice from a cell's neighbours, and the 15 x 15-cell map view.
#include "view.h"

#include <allegro.h>

#include "lists.h"
#include "pictures.h"

int32_t SCREEN_TL_X = 80;
int32_t SCREEN_TL_Y = 150;

const uint8_t fixed_tile[NUM_TERRAINS] = {0, 0, 0, 0, 0, 0, 0x86, 0x06, 0x08, 0, 0};
const uint8_t terrain_kind[NUM_TERRAINS] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20,
                                            0x40, 0x00, 0x01, 0x02, 0x80};
const uint8_t joins_with[NUM_TERRAINS] = {0x41, 0x9A, 0x86, 0x8A, 0x10, 0x20,
                                          0x00, 0x00, 0x00, 0x8B, 0x00};
const uint8_t shore_tile[16] = {0x00, 0x40, 0x80, 0xC0, 0x10, 0xEB, 0x90, 0xEB,
                                0x20, 0x60, 0xFB, 0xFB, 0x30, 0xEB, 0xFB, 0xDB};

// Side bits, and the corner bits of the neighbour masks.
constexpr uint8_t SIDE_N = 1, SIDE_E = 2, SIDE_S = 4, SIDE_W = 8;
constexpr uint8_t CORNER_NE = 1, CORNER_SE = 2, CORNER_SW = 4, CORNER_NW = 8;

// A building with joined corners, by its joined sides: the first column of
// its group in row 7, and the corners that add 1 and 2 to the column when
// three sides are joined (none for two sides).
struct building_group {
    uint8_t first_column;
    uint8_t corner_one, corner_two;
};
static const building_group building_groups[16] = {
    {0, 0, 0},                  // -
    {0, 0, 0},                  // N
    {0, 0, 0},                  // E
    {0, 0, 0},                  // N E
    {0, 0, 0},                  // S
    {0, 0, 0},                  // N S
    {4, 0, 0},                  // E S
    {0, CORNER_NE, CORNER_SE},  // N E S
    {0, 0, 0},                  // W
    {8, 0, 0},                  // N W
    {0, 0, 0},                  // E W
    {12, CORNER_NW, CORNER_NE}, // N E W
    {12, 0, 0},                 // S W
    {8, CORNER_SW, CORNER_NW},  // N S W
    {4, CORNER_SE, CORNER_SW},  // E S W
    {0, 0, 0},                  // N E S W: row 8 instead
};

static bool is_water(int terrain) {
    return terrain == TERRAIN_RIVER || terrain == TERRAIN_DEEP_SEA || terrain == TERRAIN_BOAT;
}

static bool joins(int neighbour, int terrain) {
    return (terrain_kind[neighbour] & joins_with[terrain]) != 0;
}

void tile_source(uint8_t code, int *sx, int *sy) {
    *sx = TILE_SIZE * (code >> 4) + 1;
    *sy = TILE_SIZE * (code & 15) + 1;
}

uint8_t map_get_tile(int x, int y) {
    x &= 0xFF;
    y &= 0xFF;
    int t = map.grid[x][y] & GRID_TERRAIN;
    uint8_t water_sides = 0;
    uint8_t joined_sides = 0;
    uint8_t joined_corners = 0;
    if (fixed_tile[t] != 0) {
        return fixed_tile[t];
    }
    const int side_dx[4] = {0, 1, 0, -1}; // N, E, S, W
    const int side_dy[4] = {-1, 0, 1, 0};
    for (int k = 0; k < 4; k++) {
        int n = terrain_at(x + side_dx[k], y + side_dy[k]);
        if (is_water(n)) {
            water_sides |= uint8_t(1 << k);
        }
        if (joins(n, t)) {
            joined_sides |= uint8_t(1 << k);
        }
    }
    if (t != TERRAIN_BUILDING && t != TERRAIN_ROAD) {
        return uint8_t(joined_sides * 16 + t);
    }
    if (t == TERRAIN_ROAD && water_sides != 0) {
        uint8_t w = shore_tile[water_sides];
        if ((w & 0x0F) != 0) {
            return w; // a bridge
        }
        if ((w & ~(joined_sides * 16)) == 0) {
            return uint8_t(w | 0x0B); // the road ends at the shore
        }
    }
    // Corners NW, SW, SE, NE, each only where both of its sides are joined.
    const struct {
        uint8_t bit, sides;
        int dx, dy;
    } corners[4] = {{CORNER_NW, SIDE_N | SIDE_W, -1, -1},
                    {CORNER_SW, SIDE_S | SIDE_W, -1, 1},
                    {CORNER_SE, SIDE_E | SIDE_S, 1, 1},
                    {CORNER_NE, SIDE_N | SIDE_E, 1, -1}};
    for (const auto &c : corners) {
        if ((joined_sides & c.sides) == c.sides && joins(terrain_at(x + c.dx, y + c.dy), t)) {
            joined_corners |= c.bit;
        }
    }
    if (joined_corners == 0) {
        return uint8_t(joined_sides * 16 + t);
    }
    if (t == TERRAIN_ROAD) {
        return uint8_t(joined_sides * 16 + 6);
    }
    if (joined_sides == (SIDE_N | SIDE_E | SIDE_S | SIDE_W)) {
        return uint8_t(joined_corners * 16 + 8);
    }
    const building_group &g = building_groups[joined_sides];
    int column = g.first_column;
    if (joined_corners & g.corner_one) {
        column += 1;
    }
    if (joined_corners & g.corner_two) {
        column += 2;
    }
    return uint8_t(column * 16 + 7);
}

// Copies the tile of a code to window place (sx, sy), masked or opaque.
static void draw_tile(uint8_t code, int sx, int sy, bool masked) {
    int tx, ty;
    tile_source(code, &tx, &ty);
    if (masked) {
        masked_blit(tiles, buffer, tx, ty, sx, sy, TILE_SIZE, TILE_SIZE);
    } else {
        blit(tiles, buffer, tx, ty, sx, sy, TILE_SIZE, TILE_SIZE);
    }
}

// Draws the pillbox of cell (x, y), first record in table order; a cell
// without a record gets no picture.
static void draw_pill(int x, int y, int sx, int sy) {
    for (int k = 0; k < map.num_pills; k++) {
        const pill_rec &p = map.pill[k];
        if (p.x == x && p.y == y) {
            int row = p.owner == tank->player ? 15 : 12;
            draw_tile(uint8_t((p.state & 15) * 16 + row), sx, sy, true);
            return;
        }
    }
}

// Draws the base of cell (x, y) opaque over everything else in the cell.
static void draw_base(int x, int y, int sx, int sy) {
    for (int k = 0; k < map.num_bases; k++) {
        const base_rec &b = map.base[k];
        if (b.x == x && b.y == y) {
            uint8_t code = b.owner == tank->player ? TILE_BASE_OWN
                           : b.owner == 0xFF       ? TILE_BASE_NEUTRAL
                                                   : TILE_BASE_OTHER;
            draw_tile(code, sx, sy, false);
            return;
        }
    }
}

void draw_map() {
    const int left = SCREEN_TL_X;
    const int top = SCREEN_TL_Y;
    for (int i = 0; i < VIEW_CELLS; i++) {
        for (int j = 0; j < VIEW_CELLS; j++) {
            int x = left + i;
            int y = top + j;
            int sx = VIEW_LEFT + TILE_SIZE * i;
            int sy = VIEW_TOP + TILE_SIZE * j;
            if (!in_grid(x, y)) {
                draw_tile(TILE_DEEP_SEA, sx, sy, false); // bare deep sea beyond the edges
                continue;
            }
            uint16_t cell = map.grid[x][y];
            draw_tile(map_get_tile(x, y), sx, sy, false);
            if (cell & GRID_MINE_SEEN) {
                draw_tile(TILE_MINE_MARK, sx, sy, true);
            }
            if (cell & GRID_PILL) {
                draw_pill(x, y, sx, sy);
            }
            if (cell & GRID_BASE) {
                draw_base(x, y, sx, sy);
            }
        }
    }
    add_dirty_rect(VIEW_LEFT, VIEW_TOP, VIEW_CELLS * TILE_SIZE, VIEW_CELLS * TILE_SIZE);
}
