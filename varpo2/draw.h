// Drawing of one frame of play: the tile buffer, the actors and the status line.
#ifndef VARPO2_DRAW_H
#define VARPO2_DRAW_H

#include <allegro.h>

// Draws the frame into buff and copies it to screen. The tile buffer is rebuilt when
// (scroll_col, scroll_row) differs from (old_col, old_row) or redraw_flag is set.
void draw_all(int scroll_col, int old_col, int scroll_row, int old_row, int scroll_dx,
              int scroll_dy);

// Draws enemy sprite 1..3 at (x, y), mirrored when facing is 0; other values draw nothing.
void draw_enemy(BITMAP *bmp, int type, int facing, int x, int y);

#endif
