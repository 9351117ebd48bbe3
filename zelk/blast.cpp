// Mines, flooding, damage at a cell, and the explosion animation.
#include "blast.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "lists.h"
#include "pictures.h"
#include "tank.h"
#include "view.h"
#include "world.h"

constexpr int MINE_DAMAGE = 3;
constexpr int MAX_DAMAGE = 3;
constexpr int LAST_FRAME = NUM_EXPLOSION_FRAMES - 1;
constexpr int SPOT_REACH = 6; // a particle heats the pixels within 6 columns and rows

// The four side neighbours in the order a chain or a flood visits them:
// west, east, north, south.
static const int side_dx[4] = {-1, 1, 0, 0};
static const int side_dy[4] = {0, 0, -1, 1};

static bool floods_from(int terrain) {
    return terrain == TERRAIN_RIVER || terrain == TERRAIN_DEEP_SEA || terrain == TERRAIN_BOAT;
}

void shot_damage(int x, int y, int damage) {
    if (damage > MAX_DAMAGE) {
        fprintf(stderr, "Invalid shot damage: %i\n", damage);
        return;
    }
    for (tank_rec &rec : map.tanks) {
        if (rec.x == x && rec.y == y) {
            rec.armour = uint8_t(rec.armour - damage);
            if (rec.armour == 0) {
                tank_dead(&rec);
            }
            break;
        }
    }
    if (!in_grid(x, y)) {
        return;
    }
    uint16_t &cell = map.grid[x][y];
    int left = ((cell & GRID_DAMAGE) >> 8) - damage;
    if (left > 0) {
        cell = uint16_t((cell & ~GRID_DAMAGE) | ((left & 0xF) << 8));
        return;
    }
    int t = cell & GRID_TERRAIN;
    cell = t < NUM_TERRAINS ? wreck_terrain[t] : uint16_t(t);
    if (cell != TERRAIN_CRATER) {
        return;
    }
    // North, east, south, west: any water beside the crater floods it.
    if (floods_from(terrain_at(x, y - 1)) || floods_from(terrain_at(x + 1, y)) ||
        floods_from(terrain_at(x, y + 1)) || floods_from(terrain_at(x - 1, y))) {
        queue_water(x, y);
    }
}

// Serves a cell queue under the tick rule: every entry queued before the
// tick, in order, its waiting mark cleared, with the tick's count so far.
static void serve_queue(cell_queue *q, uint8_t mark, void (*work)(int x, int y, int count)) {
    if (!queue_begin_tick(q)) {
        return;
    }
    int count = 0;
    uint8_t x, y;
    while (queue_take(q, &x, &y)) {
        cell_waiting[x][y] &= uint8_t(~mark);
        work(x, y, count++);
    }
}

// A mine goes off: crater, explosion, damage, report, and the mined side
// neighbours queued for the next tick.
static void set_off_mine(int x, int y, int count) {
    add_explosion(x, y);
    map.grid[x][y] = TERRAIN_CRATER;
    shot_damage(x, y, MINE_DAMAGE);
    report("Mine: %i\n", count);
    for (int k = 0; k < 4; k++) {
        int nx = x + side_dx[k], ny = y + side_dy[k];
        if (cell_at(nx, ny) & GRID_MINE) {
            queue_mine(nx, ny);
        }
    }
}

// A cell floods: bare river, report, and the craters beside it queued.
static void flood_cell(int x, int y, int count) {
    map.grid[x][y] = TERRAIN_RIVER;
    report("Water: %i\n", count);
    for (int k = 0; k < 4; k++) {
        int nx = x + side_dx[k], ny = y + side_dy[k];
        if (terrain_at(nx, ny) == TERRAIN_CRATER) {
            queue_water(nx, ny);
        }
    }
}

void move_mines() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested) {
        return;
    }
    serve_queue(&mines, WAIT_MINE, set_off_mine);
}

void move_water() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested) {
        return;
    }
    serve_queue(&water, WAIT_WATER, flood_cell);
}

void move_explosions() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested) {
        return;
    }
    boom_node *before = nullptr; // the last node kept in this walk
    boom_node *node = explodes.head;
    while (node != nullptr) {
        boom_node *next = node->next;
        node->frame++;
        if (node->frame <= LAST_FRAME) {
            before = node;
        } else {
            if (before == nullptr) {
                explodes.head = next;
            } else {
                before->next = next;
            }
            if (explodes.tail == node) {
                explodes.tail = before;
            }
            free(node);
        }
        node = next;
    }
    MAP_CHANGED = 255;
}

void draw_explosions() {
    for (boom_node *node = explodes.head; node != nullptr; node = node->next) {
        int col = node->x - SCREEN_TL_X, row = node->y - SCREEN_TL_Y;
        if (col < 0 || col >= VIEW_CELLS || row < 0 || row >= VIEW_CELLS) {
            continue;
        }
        int sx = VIEW_LEFT + TILE_SIZE * col, sy = VIEW_TOP + TILE_SIZE * row;
        masked_blit(explosion[node->frame], buffer, 1, 1, sx, sy, TILE_SIZE, TILE_SIZE);
        add_dirty_rect(sx, sy, TILE_SIZE, TILE_SIZE);
    }
}

int explosion_heat(int frame) {
    return frame <= 11 ? frame : (80 - frame) >> 2;
}

int explosion_colour(int heat) {
    return heat <= 7 ? 0 : heat / 4 + 16;
}

// Adds one particle's spot of heat to the canvas: full heat within a
// distance of 2, halved for every 3 further, at most 63 a pixel.
static void heat_spot(BITMAP *canvas, const particle_rec &p, int heat) {
    int px = p.x >> 16, py = p.y >> 16;
    for (int ox = -SPOT_REACH; ox <= SPOT_REACH; ox++) {
        for (int oy = -SPOT_REACH; oy <= SPOT_REACH; oy++) {
            int cx = px + ox, cy = py + oy;
            if (cx < 1 || cx > CANVAS_SIZE - 1 || cy < 1 || cy > CANVAS_SIZE - 1) {
                continue;
            }
            int v = canvas->line[cy][cx] + (heat >> ((abs(ox) + abs(oy)) / 3));
            canvas->line[cy][cx] = uint8_t(v > 63 ? 63 : v);
        }
    }
}

void generate_explosions() {
    BITMAP *canvas = make_bitmap(CANVAS_SIZE, CANVAS_SIZE, "make the explosion canvas");
    particle_rec particle[NUM_PARTICLES];
    for (particle_rec &p : particle) {
        p.x = p.y = 32 << 16;
        p.vx = (rand() & 0xFFFF) - 0x7FFF;
        p.vy = (rand() & 0xFFFF) - 0x7FFF;
    }
    for (int f = 0; f < NUM_EXPLOSION_FRAMES; f++) {
        clear_bitmap(canvas);
        int heat = explosion_heat(f);
        for (particle_rec &p : particle) {
            heat_spot(canvas, p, heat);
            p.x += p.vx;
            p.y += p.vy;
        }
        for (int r = 0; r < CANVAS_SIZE; r++) {
            for (int c = 0; c < CANVAS_SIZE; c++) {
                canvas->line[r][c] = uint8_t(explosion_colour(canvas->line[r][c]));
            }
        }
        // Scaled four to one; the library clips both areas to their bitmaps.
        stretch_blit(canvas, explosion[f], 1, 1, CANVAS_SIZE, CANVAS_SIZE, 1, 1, 16, 16);
    }
    destroy_bitmap(canvas);
}
