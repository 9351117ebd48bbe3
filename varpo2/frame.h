// The frame loop of one level: clock, scrolling camera, settle loop and the frame itself.
#ifndef VARPO2_FRAME_H
#define VARPO2_FRAME_H

// The view of one level; all fields start at 0 except old_col and old_row.
struct view_state {
    int scroll_col, scroll_dx, scroll_row, scroll_dy, moved_x, moved_y, anim_count, old_col,
        old_row;
};

enum { FRAME_PLAYING = 0, FRAME_LOST = 1, FRAME_WON = 2 };

// old_col/old_row before the first frame: matches no cell origin, so the tiles are rebuilt.
constexpr int NO_CELL_ORIGIN = -1;

// A frame lasts until game_time exceeds this.
constexpr int FRAME_TICKS = 10;

// Timer callback, every millisecond.
void game_timer();

// One camera step on both axes, steered by you.screen_x/screen_y. Returns the settle
// count: +1 for each move test that fired, -1 for each map-edge test that fired.
int camera_step(view_state *v);

// Level start: locals, frame and facing, the settle loop, turret_cooldown := 0.
void start_view(view_state *v);

// One frame without its wait; returns FRAME_PLAYING, FRAME_LOST or FRAME_WON.
int play_frame(view_state *v);

// Waits until game_time exceeds FRAME_TICKS: sleeps while more than one tick remains,
// then polls for the last one.
void wait_frame();

// The sleep of wait_frame and of the end screens' key wait (the library's rest; tests may
// count the calls).
extern void (*frame_rest)(unsigned int ms);

// Plays one level until a loss or win screen returns; Escape ends the program.
void play_game();

#endif
