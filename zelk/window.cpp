// The window's bevelled frame, buttons, stock bars and the tank sprite.
#include "window.h"

#include <allegro.h>

#include "lists.h"
#include "pictures.h"
#include "view.h"
#include "world.h"

uint8_t button_down[NUM_BUTTONS] = {0, 0, 1, 0, 0};
uint8_t shown_shells = 0, shown_armour = 0, shown_mines = 0, shown_stock = 0;

constexpr int BEVEL = 4;         // width of a bevel's frame
constexpr int INSIDE_COLOUR = 0; // inside of every panel, empty part of a bar
constexpr int BAR_COLOUR = 8;    // filled part of a stock bar
constexpr int BAR_TOP = 162;
constexpr int BAR_BOTTOM = 242;
constexpr int BAR_WIDTH = 3;

// Button icons on the sheet: 46 x 42 at y 260, these x from the top button down.
static const int button_icon_x[NUM_BUTTONS] = {0, 46, 96, 138, 184};

void draw_bevel(int x, int y, int w, int h, unsigned char sunken) {
    int first = sunken ? dark_bevel : lite_bevel;
    int second = sunken ? lite_bevel : dark_bevel;
    int x0 = x - BEVEL, y0 = y - BEVEL, x1 = x + w + BEVEL, y1 = y + h + BEVEL;
    int top[8] = {x0, y0, x1, y0, x + w, y, x, y};
    int left[8] = {x0, y0, x0, y1, x, y + h, x, y};
    int right[8] = {x1, y0, x1, y1, x + w, y + h, x + w, y};
    int bottom[8] = {x0, y1, x1, y1, x + w, y + h, x, y + h};
    polygon(buffer, 4, top, first);
    polygon(buffer, 4, left, first);
    polygon(buffer, 4, right, second);
    polygon(buffer, 4, bottom, second);
    rectfill(buffer, x, y, x + w, y + h, INSIDE_COLOUR);
    // The faces reach x1 and y1 themselves, so the frame spans both corners.
    add_dirty_rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void draw_buttons() {
    for (int i = 0; i < NUM_BUTTONS; i++) {
        draw_bevel(20, 16 + 50 * i, 46, 42, button_down[i]);
    }
    // The icons lie inside the rectangles their buttons marked.
    for (int i = 0; i < NUM_BUTTONS; i++) {
        blit(tiles, buffer, button_icon_x[i], 260, 20, 16 + 50 * i, 46, 42);
    }
}

void first_draw() {
    clear_to_color(buffer, norm_bevel);
    clear_to_color(screen, norm_bevel);
    draw_buttons();
    draw_bevel(20, 271, 471, 34, 1); // bottom panel
    draw_bevel(79, 16, 242, 242, 1); // map well
    draw_bevel(334, 16, 89, 242, 1); // middle panel
    draw_bevel(437, 16, 54, 242, 1); // status panel
    draw_map();
    // Status icons, inside the status panel's rectangle.
    for (int i = 0; i < 4; i++) {
        blit(tiles, buffer, 36 + 12 * i, 306, 439 + 12 * i, 242, 12, 16);
    }
    draw_screen();
}

// Redraws one bar at columns x1..x1 + 2 when value differs from what it
// last showed; the fill reaches up 80 rows for a value equal to scale.
static void draw_bar(uint8_t value, uint8_t *shown, int x1, int scale) {
    if (value == *shown) {
        return;
    }
    int x2 = x1 + BAR_WIDTH - 1;
    rectfill(buffer, x1, BAR_TOP, x2, BAR_BOTTOM, INSIDE_COLOUR);
    if (value != 0) {
        int top = int(BAR_BOTTOM - double(value) / scale * 80);
        rectfill(buffer, x1, top, x2, BAR_BOTTOM, BAR_COLOUR);
    }
    add_dirty_rect(x1, BAR_TOP, BAR_WIDTH, BAR_BOTTOM - BAR_TOP + 1);
    *shown = value;
}

void draw_stats() {
    draw_bar(tank->shells, &shown_shells, 444, 40);
    draw_bar(tank->armour, &shown_armour, 468, 9);
    draw_bar(tank->mines, &shown_mines, 456, 40);
    draw_bar(tank->stock, &shown_stock, 480, 10);
}

void draw_tanks() {
    const tank_rec t = *tank; // one reading of every field
    int px = VIEW_LEFT + TILE_SIZE * (t.x - SCREEN_TL_X) + (t.sub_x >> 4) - 8;
    int py = VIEW_TOP + TILE_SIZE * (t.y - SCREEN_TL_Y) + (t.sub_y >> 4) - 8;
    // 16 angle units a heading step, counterclockwise; heading 4 (north) is
    // a whole turn. The heading is taken modulo 16 first, which changes the
    // angle by whole turns only and keeps it positive.
    fixed angle = itofix((20 - (t.dir & 15)) * 16);
    if (t.boat) {
        rotate_sprite(buffer, boat, px, py, angle);
    }
    rotate_sprite(buffer, player_tank, px, py, angle);
    add_dirty_rect(px, py, TILE_SIZE, TILE_SIZE);
}
