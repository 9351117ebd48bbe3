// The window's bevelled frame, buttons, stock bars and the tank sprite.
#pragma once

#include <cstdint>

constexpr int NUM_BUTTONS = 5;

// Nonzero draws the button sunken; nothing changes it.
extern uint8_t button_down[NUM_BUTTONS];
// The value each stock bar last showed.
extern uint8_t shown_shells, shown_armour, shown_mines, shown_stock;

// One bevelled rectangle: inside (x, y)..(x + w, y + h) filled with colour 0,
// a 4-pixel frame around it, lit top-left unless sunken.
void draw_bevel(int x, int y, int w, int h, unsigned char sunken);
void draw_buttons();
// Paints the whole window once at start-up and copies it to the screen.
void first_draw();
// Redraws each stock bar whose value changed since it was last drawn.
void draw_stats();
// Draws the player's tank, over its boat when it carries one.
void draw_tanks();
