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

extern BITMAP *buffer; // back buffer, WINDOW_W x WINDOW_H
extern BITMAP *tiles;  // the tile sheet "tiles.bmp"
extern PALETTE tiles_palette;
extern BITMAP *player_tank; // 16 x 16 tank sprite, facing up
extern BITMAP *boat;        // 16 x 16 boat sprite, facing up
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

// Set when the game is to end (quit_program, or SIGINT / SIGTERM): the main
// loop stops and shuts the game down, and check_keys does nothing more.
extern std::atomic<bool> quit_requested;

// Results of the six install_int calls; nothing reads them.
extern int32_t fps_timer, move_timer, keys_timer, mine_timer, water_timer, boom_timer;

// Program start-up: the map, the tank, the library, the window and the bitmaps.
void init();
// Runs the game on the timer and the drawing loop until a quit is asked,
// then shuts down and ends the process with status 0.
[[noreturn]] void zelk_loop();
// The body of zelk_loop without the final exit: installs the timed
// procedures, draws until a quit is asked, then shuts the game down.
void zelk_run();
// One pass of the main loop: the redraw when MAP_CHANGED is set, then the
// copy of the dirty rectangles. Nonzero when it drew or copied anything.
int zelk_pass();
// Installs the six timed procedures in their order; removes them again.
void install_timed_procedures();
void remove_timed_procedures();
// Timed procedure, every 1000 ms: reports and restarts the pass count.
void fps();
// Called from check_keys on the timer thread: reports "Game closed" once and
// asks the main loop to stop; the main loop does the rest of the shutdown.
void quit_program();
// Makes SIGINT and SIGTERM ask for the same orderly end as the Q key.
void catch_quit_signals();
// The shutdown on the main thread after its loop: the timed procedures are
// removed, then the keyboard, bitmaps and lists released and the library shut.
void zelk_shutdown();

// Prints a running report on standard output and flushes it at once.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
// create_bitmap that ends the program with status 1, naming what it was
// making, when the bitmap cannot be had.
BITMAP *make_bitmap(int width, int height, const char *what);
// Cuts the tank and boat sprites from the loaded tile sheet and reads its
// three bevel colours.
void take_sheet_pictures();
