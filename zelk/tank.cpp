// The player's tank: keyboard controls, movement over the grid, starts and
// restarts, shells and mines.
#include "tank.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lists.h"
#include "view.h"
#include "world.h"

constexpr int START_ARMOUR = 9;
constexpr int START_SHELLS = 40;
constexpr int START_MINES = 40;
constexpr int START_STOCK = 10;
constexpr double PI = 3.141592653589793;

// The character keys of the key buffer: space shoots, q quits. False when
// the game is to end, so the caller stops at once.
static bool take_typed_keys() {
    while (keypressed()) {
        int character = readkey() & 0xFF;
        if (character == ' ') {
            tank_shoot();
        } else if (character == 'q') {
            quit_program();
            return false;
        }
    }
    return true;
}

void check_keys() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested || !take_typed_keys()) {
        return;
    }
    if (key[KEY_A]) {
        tank->dir = uint8_t((tank->dir + 1) % 16);
    }
    if (key[KEY_W] && tank->speed <= 239) {
        tank->speed = uint8_t(tank->speed + 16);
    }
    if (key[KEY_D]) {
        tank->dir = uint8_t((tank->dir + 15) % 16);
    }
    if (key[KEY_S] && tank->speed != 0) {
        tank->speed = uint8_t(tank->speed - 8);
    }
    if (key[KEY_B]) {
        add_explosion(tank->x, tank->y);
    }
    if (key[KEY_TAB]) {
        tank_set_mine();
    }
    if (key[KEY_N]) {
        tank_start();
    }
    if (key[KEY_SPACE]) {
        tank_shoot();
    }
    if (key[KEY_Q]) {
        quit_program();
    }
}

int pick_start(int num_starts, int r) {
    return int((num_starts - 1) * double(r) / 2147483647.0 + 1.0);
}

void tank_start() {
    // Reseed from the time of day, seconds plus milliseconds.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    srand(unsigned(now.tv_sec + now.tv_nsec / 1000000));
    const start_rec &p = map.start[pick_start(map.num_starts, rand()) - 1];

    SCREEN_TL_X = p.x - 7;
    SCREEN_TL_Y = p.y - 7;
    tank->x = p.x;
    tank->y = p.y;
    tank->dir = p.dir;
    tank->sub_x = 128;
    tank->sub_y = 128;
    tank->armour = START_ARMOUR;
    tank->shells = START_SHELLS;
    tank->mines = START_MINES;
    tank->stock = START_STOCK;
    tank->speed = 0;
    tank->boat = 1;
}

void tank_dead(tank_rec *rec) {
    memset(rec, 0, sizeof(tank_rec));
    tank_start();
}

void tank_shoot() {
    if (tank->shells > 0) {
        tank->shells--;
    }
}

static bool is_water(int terrain) {
    return terrain == TERRAIN_RIVER || terrain == TERRAIN_DEEP_SEA;
}

void tank_set_mine() {
    if (tank->mines == 0 || !in_grid(tank->x, tank->y)) {
        return;
    }
    uint16_t &cell = map.grid[tank->x][tank->y];
    if ((cell & GRID_MINE) || is_water(cell & GRID_TERRAIN)) {
        return;
    }
    cell |= GRID_MINE | GRID_MINE_SEEN;
}

void check_mines() {
    int x = tank->x, y = tank->y;
    if (cell_at(x, y) & GRID_MINE) {
        queue_mine(x, y);
    }
    for (int i = x - 1; i <= x + 1; i++) {
        for (int j = y - 1; j <= y + 1; j++) {
            if (cell_at(i, j) & GRID_MINE) {
                map.grid[i][j] |= GRID_MINE_SEEN;
            }
        }
    }
}

// The top speed on terrain t this tick; -1 where none applies (deep sea
// without a boat, where the tank drowns).
static int top_speed(int t, bool has_boat) {
    if (is_water(t) && has_boat) {
        return terrain_speed[TERRAIN_ROAD];
    }
    if (t == TERRAIN_DEEP_SEA) {
        return -1;
    }
    return terrain_speed[t];
}

// A crossing into (x, y) is blocked by buildings, half buildings, pillboxes
// and the grid's edge.
static bool blocks(int x, int y) {
    if (!in_grid(x, y)) {
        return true;
    }
    uint16_t cell = map.grid[x][y];
    return terrain_speed[cell & GRID_TERRAIN] == 0 || (cell & GRID_PILL);
}

// Carries a place in the cell (sub) over into the next cell along one axis
// (pos) unless the target blocks; true when the tank crossed.
static bool cross(int16_t *sub, int16_t *pos, int target_x, int target_y) {
    if (blocks(target_x, target_y)) {
        *sub = *sub > 255 ? 254 : 1;
        return false;
    }
    *pos = int16_t(*pos + (*sub > 255 ? 1 : -1));
    *sub = int16_t(*sub & 0xFF);
    return true;
}

// Jumps the view so the tank stands in view column (row) 8 when it has
// left columns 4 .. 11.
static void keep_in_view(int pos, int32_t *origin) {
    if (pos - 4 < *origin || pos + 4 > *origin + 15) {
        *origin = pos - 8;
    }
}

void move_stuff() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested) {
        return;
    }
    int old_x = tank->x, old_y = tank->y;
    int t = terrain_at(old_x, old_y);
    bool moved = false;

    int limit = top_speed(t, tank->boat != 0);
    if (limit >= 0 && tank->speed > limit) {
        tank->speed = uint8_t(tank->speed - 8);
    }

    int c = (tank->dir + 4) % 16;
    double angle = c * 16 * PI / 128;
    int s = tank->speed >> 4;
    if (c != 12) {
        tank->sub_y = int16_t(tank->sub_y + cos(angle) * s);
    }
    tank->sub_x = int16_t(tank->sub_x + sin(angle) * s);

    if (tank->sub_y > 255 || tank->sub_y < 0) {
        int target_y = tank->y + (tank->sub_y > 255 ? 1 : -1);
        moved |= cross(&tank->sub_y, &tank->y, tank->x, target_y);
    }
    if (tank->sub_x > 255 || tank->sub_x < 0) {
        int target_x = tank->x + (tank->sub_x > 255 ? 1 : -1);
        moved |= cross(&tank->sub_x, &tank->x, target_x, tank->y);
    }

    keep_in_view(tank->x, &SCREEN_TL_X);
    keep_in_view(tank->y, &SCREEN_TL_Y);

    if (tank->boat && !is_water(terrain_at(tank->x, tank->y))) {
        tank->boat = 0;
        if (in_grid(old_x, old_y)) {
            map.grid[old_x][old_y] = TERRAIN_BOAT;
        }
    }
    if (terrain_at(tank->x, tank->y) == TERRAIN_BOAT) {
        map.grid[tank->x][tank->y] = TERRAIN_RIVER;
        tank->boat = 1;
    }
    if (!tank->boat && terrain_at(tank->x, tank->y) == TERRAIN_DEEP_SEA) {
        tank_dead(tank);
    }
    if (moved) {
        check_mines();
    }
    MAP_CHANGED = 255;
}
