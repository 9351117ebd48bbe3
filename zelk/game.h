// Start-up, main loop, timed procedures and shutdown of the tank game, and
// the bitmaps, palette and colours made at start-up.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int WINDOW_W = 515;
constexpr int WINDOW_H = 320;
constexpr int NUM_EXPLOSION_FRAMES = 50;

extern BITMAP *buffer;       // back buffer, WINDOW_W x WINDOW_H
extern BITMAP *tiles;        // the tile sheet "tiles.bmp"
extern PALETTE tiles_palette;
extern BITMAP *player_tank;  // 16 x 16 tank sprite, facing up
extern BITMAP *boat;         // 16 x 16 boat sprite, facing up
extern BITMAP *explosion[NUM_EXPLOSION_FRAMES];
extern int32_t lite_bevel, norm_bevel, dark_bevel;

// Nonzero: the view, the tank, the explosions and the bars must be redrawn.
extern std::atomic<uint8_t> MAP_CHANGED;
// Passes of the main loop since the last frame-rate report.
extern std::atomic<int32_t> frames;

// Guards what the timer thread and the drawing share: the grid, the tank
// record, the explosion list and the view origin. Each timed procedure holds
// it for its run; the main loop holds it only while it redraws.
extern std::mutex world_lock;
