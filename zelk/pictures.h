// The bitmaps, palette and colours that start-up makes or takes from the
// tile sheet, and the exit when one of them cannot be had.
#pragma once

#include <allegro.h>

#include <cstdint>

constexpr int WINDOW_W = 515;
constexpr int WINDOW_H = 320;
constexpr int NUM_EXPLOSION_FRAMES = 50;

extern BITMAP *buffer; // back buffer, WINDOW_W x WINDOW_H
extern BITMAP *tiles;  // the tile sheet "tiles.bmp"
extern PALETTE tiles_palette;
extern BITMAP *player_tank; // 16 x 16 tank sprite, facing up
extern BITMAP *boat;        // 16 x 16 boat sprite, facing up
extern BITMAP *explosion[NUM_EXPLOSION_FRAMES];
extern int32_t lite_bevel, norm_bevel, dark_bevel;

// Ends start-up with status 1 and one line on stderr naming what failed and
// the library's reason.
[[noreturn]] void startup_failed(const char *what);
// create_bitmap that ends the program with status 1, naming what it was
// making, when the bitmap cannot be had.
BITMAP *make_bitmap(int width, int height, const char *what);
// Cuts the tank and boat sprites from the loaded tile sheet and reads its
// three bevel colours.
void take_sheet_pictures();
