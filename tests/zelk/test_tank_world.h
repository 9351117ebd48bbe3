// A small, plain world for the tank, mine and main-loop tests: one terrain
// everywhere, one start point, empty lists and queues, no key held.
#pragma once

#include <allegro.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "blast.h"
#include "game.h"
#include "lists.h"
#include "test_view_sheet.h"
#include "view.h"
#include "world.h"

constexpr int START_X = 50, START_Y = 60, START_DIR = 3;

inline void fill_grid(uint16_t cell) {
    for (auto &column : map.grid) {
        for (uint16_t &c : column) {
            c = cell;
        }
    }
}

inline void release_keys() {
    for (int k = 0; k < KEY_MAX; k++) {
        key[k] = 0;
    }
}

// Every cell holds `cell`; the player's tank has just started at the one
// start point (START_X, START_Y).
inline void reset_world(uint16_t cell) {
    start_headless();
    fill_grid(cell);
    memset(map.tanks, 0, sizeof map.tanks);
    memset(players, 0, sizeof players);
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.tanks[i].player = uint8_t(i);
    }
    tank = &map.tanks[0];
    map.num_starts = 1;
    map.start[0] = start_rec{START_X, START_Y, START_DIR};
    destroy_explodes();
    destroy_mines();
    destroy_water();
    clear_waiting();
    release_keys();
    quit_requested = false;
    MAP_CHANGED = 0;
    SCREEN_TL_X = 80;
    SCREEN_TL_Y = 150;
}

// Memory bitmaps for the explosion frames and the tank and boat sprites,
// made once, all colour 0.
inline void make_game_bitmaps() {
    static bool made = false;
    if (made) {
        return;
    }
    for (BITMAP *&frame : explosion) {
        frame = create_bitmap(16, 16);
        clear_to_color(frame, 0);
    }
    player_tank = create_bitmap(16, 16);
    boat = create_bitmap(16, 16);
    clear_to_color(player_tank, 0);
    clear_to_color(boat, 0);
    made = true;
}

// Puts the player's tank at a cell and place with a heading and speed, and
// centres the view on it as a start does.
inline void place_tank(int x, int y, int sub_x, int sub_y, int dir, int speed, int has_boat) {
    tank->x = int16_t(x);
    tank->y = int16_t(y);
    tank->sub_x = int16_t(sub_x);
    tank->sub_y = int16_t(sub_y);
    tank->dir = uint8_t(dir);
    tank->speed = uint8_t(speed);
    tank->boat = uint8_t(has_boat);
    tank->armour = 9;
    tank->shells = 40;
    tank->mines = 40;
    tank->stock = 10;
    SCREEN_TL_X = x - 7;
    SCREEN_TL_Y = y - 7;
}

struct cell_xy {
    int x, y;
    bool operator==(const cell_xy &o) const {
        return x == o.x && y == o.y;
    }
};

inline std::ostream &operator<<(std::ostream &out, const cell_xy &c) {
    return out << "(" << c.x << ", " << c.y << ")";
}

// The cells waiting on the pending side of a queue, oldest first.
inline std::vector<cell_xy> pending_cells(const cell_queue &q) {
    std::vector<cell_xy> cells;
    for (cell_node *n = q.pending_head; n != nullptr; n = n->next) {
        cells.push_back({n->x, n->y});
    }
    return cells;
}

// The running explosions, head first.
inline std::vector<boom_node> explosions() {
    std::vector<boom_node> list;
    for (boom_node *n = explodes.head; n != nullptr; n = n->next) {
        list.push_back(*n);
    }
    return list;
}
