// The six timed procedures on the library's real timer with the drawing
// loop on the main thread, driven by held keys from a third thread: chains,
// floods, explosions and restarts for several seconds, a check that the
// 20 ms procedures keep about 50 calls a second, then Q ends it all.
#include <allegro.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "blast.h"
#include "game.h"
#include "lists.h"
#include "tank.h"
#include "view.h"
#include "window.h"
#include "world.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int ROAD_ROW = 128;    // a long road the rate check drives along
constexpr int MINEFIELD_X = 100; // a block of mines that the driver sets off
constexpr int MINEFIELD_Y = 60;
constexpr int MINEFIELD_SIZE = 12;
constexpr int RIVER_X = MINEFIELD_X + MINEFIELD_SIZE; // a river along its east side

std::atomic<int> failures{0};

void fail(const char *format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "FAILED: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    failures++;
}

void build_world() {
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.tanks[i].player = uint8_t(i);
    }
    tank = &map.tanks[0];
    map_clear();
    for (int x = 12; x < 244; x++) {
        for (int y = 12; y < 244; y++) {
            bool building = x % 17 == 0 && y % 13 == 0 && y != ROAD_ROW;
            map.grid[x][y] = building ? TERRAIN_BUILDING : TERRAIN_GRASS;
        }
    }
    for (int x = 20; x < 236; x++) {
        map.grid[x][ROAD_ROW] = TERRAIN_ROAD;
    }
    for (int x = MINEFIELD_X; x < MINEFIELD_X + MINEFIELD_SIZE; x++) {
        for (int y = MINEFIELD_Y; y < MINEFIELD_Y + MINEFIELD_SIZE; y++) {
            map.grid[x][y] = TERRAIN_GRASS | GRID_MINE;
        }
    }
    for (int x = RIVER_X; x < RIVER_X + 4; x++) {
        for (int y = 20; y < 110; y++) {
            map.grid[x][y] = TERRAIN_RIVER;
        }
    }
    map.num_pills = 1;
    map.pill[0] = pill_rec{30, 30, 0, 3, 0};
    map.grid[30][30] |= GRID_PILL;
    map.num_bases = 1;
    map.base[0] = base_rec{40, 40, 0xFF, {0, 0, 0}};
    map.grid[40][40] |= GRID_BASE;
    map.num_starts = 2;
    map.start[0] = start_rec{105, 58, 12};
    map.start[1] = start_rec{60, 60, 4};
}

// A stand-in tile sheet: every 16 x 16 tile in a colour of its own, and the
// icons below them in stripes.
BITMAP *make_sheet() {
    BITMAP *sheet = make_bitmap(330, 330, "make the stand-in sheet");
    clear_to_color(sheet, 0);
    for (int c = 0; c < 256; c++) {
        int sx = 16 * (c >> 4) + 1, sy = 16 * (c & 15) + 1;
        rectfill(sheet, sx, sy, sx + 15, sy + 15, c);
    }
    for (int x = 0; x < sheet->w; x++) {
        vline(sheet, x, 257, sheet->h - 1, 1 + x % 250);
    }
    return sheet;
}

bool start_library() {
    install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
    install_keyboard();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 0) != 0) {
        fprintf(stderr, "no window: %s\n", allegro_error);
        return false;
    }
    for (BITMAP *&frame : explosion) {
        frame = make_bitmap(16, 16, "make an explosion frame");
    }
    buffer = make_bitmap(WINDOW_W, WINDOW_H, "make the back buffer");
    tiles = make_sheet();
    player_tank = make_bitmap(16, 16, "make the tank sprite");
    boat = make_bitmap(16, 16, "make the boat sprite");
    blit(tiles, player_tank, 1, 306, 0, 0, 16, 16);
    blit(tiles, boat, 17, 306, 0, 0, 16, 16);
    lite_bevel = 15;
    norm_bevel = 7;
    dark_bevel = 8;
    generate_explosions();
    return true;
}

const int game_keys[] = {KEY_A, KEY_D, KEY_W, KEY_S, KEY_B, KEY_TAB, KEY_N, KEY_SPACE, KEY_Q};

// Holds exactly the given keys; check_keys reads them under the same lock.
void hold_keys(std::initializer_list<int> held) {
    std::lock_guard<std::mutex> hold(world_lock);
    for (int k : game_keys) {
        key[k] = 0;
    }
    for (int k : held) {
        key[k] = 1;
    }
}

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Random keys for a few seconds, with a mine chain started now and then;
// all changes to the world stay with the timed procedures.
void play_randomly(double seconds) {
    std::mt19937 rng(20240611);
    clock_type::time_point t0 = clock_type::now();
    int round = 0;
    bool saw_redraw_done = false, saw_passes = false;
    while (seconds_since(t0) < seconds) {
        int a = game_keys[rng() % 8], b = game_keys[rng() % 8];
        if (rng() % 3 == 0) {
            hold_keys({a});
        } else {
            hold_keys({a, b, KEY_W});
        }
        if (++round % 15 == 0) {
            std::lock_guard<std::mutex> hold(world_lock);
            int x = MINEFIELD_X + int(rng() % MINEFIELD_SIZE);
            int y = MINEFIELD_Y + int(rng() % MINEFIELD_SIZE);
            map.grid[x][y] |= GRID_MINE; // a mine that the tank would have met
            queue_mine(x, y);
        }
        saw_redraw_done |= MAP_CHANGED == 0;
        saw_passes |= frames > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 120));
    }
    if (!saw_redraw_done || !saw_passes) {
        fail("the drawing loop did not run (redraw seen %d, passes seen %d)", saw_redraw_done,
             saw_passes);
    }
}

struct tick_sample {
    clock_type::time_point when;
    int place;      // the tank's column in 1/256 of a cell
    int boom_frame; // the watched explosion's frame, -1 when it is gone
};

tick_sample sample(const boom_node *boom) {
    std::lock_guard<std::mutex> hold(world_lock);
    tick_sample s{clock_type::now(), tank->x * 256 + tank->sub_x, -1};
    for (boom_node *n = explodes.head; n != nullptr; n = n->next) {
        if (n == boom) {
            s.boom_frame = n->frame;
        }
    }
    return s;
}

void expect_rate(const char *procedure, double calls, const tick_sample &from,
                 const tick_sample &to, double low, double high) {
    double rate = calls / std::chrono::duration<double>(to.when - from.when).count();
    printf("%s: %.1f calls a second\n", procedure, rate);
    fflush(stdout);
    if (rate < low || rate > high) {
        fail("%s ran %.1f times a second", procedure, rate);
    }
}

// Counts the 20 ms ticks: a tank driving east along the road at 15 units a
// tick for two seconds, and one explosion's frame after 0.9 s (it lives 50).
void check_tick_rates() {
    hold_keys({});
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // explosions run out
    boom_node *boom;
    {
        std::lock_guard<std::mutex> hold(world_lock);
        *tank = tank_rec{30, ROAD_ROW, 128, 128, 0, 0, 9, 40, 40, 10, 240, 0};
        add_explosion(30, ROAD_ROW);
        boom = explodes.tail;
    }
    tick_sample start = sample(boom);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    tick_sample middle = sample(boom);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    tick_sample end = sample(nullptr);
    expect_rate("move_explosions", middle.boom_frame - start.boom_frame, start, middle, 42, 58);
    expect_rate("move_stuff", (end.place - start.place) / 15.0, start, end, 45, 55);
}

void drive() {
    play_randomly(4.0);
    check_tick_rates();
    hold_keys({KEY_Q});
    clock_type::time_point t0 = clock_type::now();
    while (!quit_requested && seconds_since(t0) < 5.0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!quit_requested) {
        fail("Q did not end the game");
        quit_requested = true;
    }
}

} // namespace

int main() {
    alarm(60); // a hang ends the test
    build_world();
    tank_start();
    if (!start_library()) {
        return 1;
    }
    explodes.head = explodes.tail = nullptr;
    dirty.head = dirty.tail = nullptr;
    first_draw();

    std::thread driver(drive);
    zelk_run();
    driver.join();

    if (dirty.head || explodes.head || mines.pending_head || mines.active_head ||
        water.pending_head || water.active_head) {
        fail("the shutdown left a list or a queue");
    }
    printf("%s\n", failures ? "threads test failed" : "threads test passed");
    return failures ? 1 : 0;
}
END_OF_MAIN()
