// Start-up, main loop, timed procedures and shutdown of the tank game: the
// top of the program, over every area.
#pragma once

#include <atomic>
#include <cstdint>

// Passes of the main loop since the last frame-rate report.
extern std::atomic<int32_t> frames;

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
// Makes SIGINT and SIGTERM ask for the same orderly end as the Q key.
void catch_quit_signals();
// The shutdown on the main thread after its loop: the timed procedures are
// removed, then the keyboard, bitmaps and lists released and the library shut.
void zelk_shutdown();
