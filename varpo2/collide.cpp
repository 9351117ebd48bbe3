// The box probe against the cells, and the player's vertical motion.
#include "collide.h"

#include "world.h"

// Player box size in pixels.
static const int BOX_W = 10;
static const int BOX_H = 15;

// Probe rows below the map count as wall, so the player cannot fall out; other cells
// outside the map are empty.
static int32_t probe_code(int col, int row) {
    if (cell_in_map(col, row)) {
        return map[row * MAP_W + col];
    }
    return row >= MAP_H ? CELL_HIDDEN_WALL : CELL_EMPTY;
}

static bool is_solid(int32_t v) {
    return v <= CELL_HIDDEN_WALL && v != CELL_EMPTY;
}

static bool is_door(int32_t v) {
    return v >= CELL_DOOR_A && v <= CELL_DOOR_C;
}

// Some corner of the probed box lies in the cell; strict leaves out its outermost ring.
static bool corner_in_cell(int col, int row, bool strict) {
    const int cx[4] = {you.try_x, you.try_x + BOX_W - 1, you.try_x + BOX_W - 1, you.try_x};
    const int cy[4] = {you.try_y, you.try_y, you.try_y + BOX_H - 1, you.try_y + BOX_H - 1};
    const int left = col * CELL_SIZE;
    const int top = row * CELL_SIZE;
    const int right = left + CELL_SIZE - 1;
    const int bottom = top + CELL_SIZE - 1;
    for (int i = 0; i < 4; i++) {
        bool in = strict ? (cx[i] > left && cx[i] < right && cy[i] > top && cy[i] < bottom)
                         : (cx[i] >= left && cx[i] <= right && cy[i] >= top && cy[i] <= bottom);
        if (in) {
            return true;
        }
    }
    return false;
}

// Takes the pickup in a map cell: keys and ammunition count, 156..159 just vanish.
static void take_pickup(int index) {
    switch (map[index]) {
    case CELL_KEY_A:
        you.key_a = 1;
        break;
    case CELL_KEY_B:
        you.key_b = 1;
        break;
    case CELL_KEY_C:
        you.key_c = 1;
        break;
    case CELL_AMMO:
        you.ammo = int16_t(you.ammo + 2);
        break;
    default:
        break;
    }
    map[index] = CELL_EMPTY;
    redraw_flag = 1;
}

// Opens a door cell if its key is held, spending the key; returns 1 while it stays shut.
static int try_door(int index) {
    int16_t *const keys[3] = {&you.key_a, &you.key_b, &you.key_c};
    for (int k = 0; k < 3; k++) {
        if (map[index] == CELL_DOOR_A + k && *keys[k] != 0) {
            *keys[k] = 0;
            map[index] = CELL_EMPTY;
        }
    }
    int32_t v = map[index];
    if (is_door(v) && *keys[v - CELL_DOOR_A] == 0) {
        return 1;
    }
    redraw_flag = 1;
    return 0;
}

int check_wall_hit(int scroll_col, int scroll_row) {
    for (int col = scroll_col; col < scroll_col + PROBE_COLS; col++) {
        for (int row = scroll_row; row < scroll_row + PROBE_ROWS; row++) {
            if (!corner_in_cell(col, row, false)) {
                continue; // steps for this cell all need a corner in it
            }
            int32_t v = probe_code(col, row);
            if (is_solid(v)) {
                return 1;
            }
            if (v == CELL_EXIT) {
                you.at_exit = 1;
            }
            bool pickup = v >= CELL_KEY_A && v <= CELL_AMMO && corner_in_cell(col, row, true);
            bool door = is_door(v);
            // Pickup and door codes exist only inside the map, so index is valid here.
            int index = row * MAP_W + col;
            if (pickup) {
                take_pickup(index);
            }
            if (door && try_door(index) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

// Probes one pixel up or down from y; moves there when free. Returns 1 when blocked.
static int step_vertical(int scroll_col, int scroll_row, int dy) {
    you.try_y += dy;
    if (check_wall_hit(scroll_col, scroll_row) != 0) {
        return 1;
    }
    you.y = you.try_y;
    you.rise += dy;
    return 0;
}

void jump(int scroll_col, int /*scroll_dx*/, int scroll_row, int /*scroll_dy*/) {
    if (you.on_ground == 1 && key[KEY_UP]) {
        you.jumping = 1;
        you.rise = 0;
        you.on_ground = 0;
    }
    if (!key[KEY_UP]) {
        you.jumping = 0;
    }
    if (you.rise <= -JUMP_HEIGHT) {
        you.jumping = 0;
    }
    you.try_y = you.y;
    if (you.jumping == 1 && step_vertical(scroll_col, scroll_row, -1) != 0) {
        you.jumping = 0; // head bump: the fall below then probes y itself
    }
    if (you.jumping == 0) {
        if (step_vertical(scroll_col, scroll_row, +1) == 0) {
            you.on_ground = 0;
        } else {
            you.on_ground = 1;
        }
    }
}
