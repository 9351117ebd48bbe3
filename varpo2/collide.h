// The player's contact with the cells: the box probe with its pickups and doors, and jumping.
#ifndef VARPO2_COLLIDE_H
#define VARPO2_COLLIDE_H

// Highest rise of a jump in pixels.
constexpr int JUMP_HEIGHT = 80;

// Size of the probe window in cells.
constexpr int PROBE_COLS = 20;
constexpr int PROBE_ROWS = 16;

// Tests the box at (you.try_x, you.try_y) in the 20 x 16 cells from (scroll_col, scroll_row):
// 1 blocked, 0 free. Takes keys and ammunition, opens doors and notes the exit on the way.
int check_wall_hit(int scroll_col, int scroll_row);

// One frame of vertical motion: take-off, rise, head bump, fall or landing.
void jump(int scroll_col, int scroll_dx, int scroll_row, int scroll_dy);

#endif
