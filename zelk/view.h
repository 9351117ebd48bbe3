// Tile choice from a cell's neighbours, and the 15 x 15-cell map view.
#pragma once

#include <cstdint>

#include "world.h"

constexpr int VIEW_CELLS = 15; // the view shows VIEW_CELLS x VIEW_CELLS cells
constexpr int TILE_SIZE = 16;  // pixels per cell side
constexpr int VIEW_LEFT = 79;  // window place of the view's top-left cell
constexpr int VIEW_TOP = 16;

// Tile codes with a place of their own in the game.
constexpr uint8_t TILE_DEEP_SEA = 0x0A;
constexpr uint8_t TILE_MINE_MARK = 0x46;
constexpr uint8_t TILE_BASE_NEUTRAL = 0x0B;
constexpr uint8_t TILE_BASE_OWN = 0x5B;
constexpr uint8_t TILE_BASE_OTHER = 0x6B;

// Grid column and row shown in the view's top-left cell; not clamped.
extern int32_t SCREEN_TL_X, SCREEN_TL_Y;

// Per-terrain tables: the one tile a terrain always shows (0: none), its
// kind bit, and the kind bits it joins.
extern const uint8_t fixed_tile[NUM_TERRAINS];
extern const uint8_t terrain_kind[NUM_TERRAINS];
extern const uint8_t joins_with[NUM_TERRAINS];
// Shore or bridge tile of a road, by the mask of its sides with water.
extern const uint8_t shore_tile[16];

// Top-left sheet pixel of the tile of a code: column in the high nibble,
// row in the low nibble, tiles 16 pixels apart from (1, 1).
void tile_source(uint8_t code, int *sx, int *sy);
// The tile code of cell (x, y), each taken modulo 256, from its terrain and
// its neighbours (deep sea beyond the grid's edges).
uint8_t map_get_tile(int x, int y);
// Draws the view's 225 cells with their mine marks, pillboxes and bases
// into buffer and marks the view dirty.
void draw_map();
