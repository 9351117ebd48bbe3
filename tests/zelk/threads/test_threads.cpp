// The six timed procedures on the library's real timer with the drawing
// loop on the main thread, driven by held keys from a third thread: chains,
// floods, explosions and restarts for several seconds, a check of each
// procedure's period (20 ms, 100 ms, 250 ms and the 1000 ms report), then Q
// ends it all.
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
#include "pictures.h"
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
// Two lone grass cells far from the rest that the period check queues again
// after every tick: one on the mine queue, one on the flood queue.
constexpr int LONE_MINE_X = 200, LONE_MINE_Y = 200;
constexpr int LONE_FLOOD_X = 210, LONE_FLOOD_Y = 200;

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

// The calls of one timed procedure as a watcher sees them: the time of the
// first call seen, of the last, and the number of calls after the first.
struct call_log {
    const char *procedure;
    double period_ms;
    clock_type::time_point first{}, last{};
    int calls = -1;

    void seen(clock_type::time_point when, int n) {
        if (calls < 0) {
            first = when;
            calls = 0;
        } else {
            calls += n;
        }
        last = when;
    }

    // The mean period lies between 0.8 and 1.25 times the given one, so
    // half or twice the period fails.
    void check(int fewest_calls) const {
        if (calls < fewest_calls) {
            fail("%s: %d calls seen after the first, expected at least %d", procedure,
                 calls < 0 ? 0 : calls, fewest_calls);
            return;
        }
        double period = std::chrono::duration<double, std::milli>(last - first).count() / calls;
        printf("%s: a call every %.1f ms\n", procedure, period);
        fflush(stdout);
        if (period < 0.8 * period_ms || period > 1.25 * period_ms) {
            fail("%s ran every %.1f ms, not every %.0f ms", procedure, period, period_ms);
        }
    }
};

// The frame-rate reports: each one starts the pass count again, which the
// watcher sees as the count falling.
call_log fps_calls{"fps", 1000};
std::atomic<bool> stop_watching{false};

void watch_fps() {
    int before = frames;
    while (!stop_watching) {
        int now = frames;
        if (now < before) {
            fps_calls.seen(clock_type::now(), 1);
        }
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Queues the lone cells again for the next ticks of move_mines and move_water.
void queue_lone_cells() {
    map.grid[LONE_MINE_X][LONE_MINE_Y] = TERRAIN_GRASS;
    queue_mine(LONE_MINE_X, LONE_MINE_Y);
    map.grid[LONE_FLOOD_X][LONE_FLOOD_Y] = TERRAIN_GRASS;
    queue_water(LONE_FLOOD_X, LONE_FLOOD_Y);
}

// Counts the ticks for 2.5 s: a tank driving east along the road at 15 units
// a 20 ms tick, one explosion's frame after 0.9 s (it lives 50), the shells
// that a held SPACE spends, one a 100 ms call, and the lone cells that a
// 250 ms tick of each queue turns into a crater and a river.
void check_tick_rates() {
    hold_keys({});
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // explosions run out
    boom_node *boom;
    {
        std::lock_guard<std::mutex> hold(world_lock);
        *tank = tank_rec{30, ROAD_ROW, 128, 128, 0, 0, 9, 250, 40, 10, 240, 0};
        add_explosion(30, ROAD_ROW);
        boom = explodes.tail;
        queue_lone_cells();
    }
    hold_keys({KEY_SPACE});
    call_log keys_calls{"check_keys", 100}, mine_calls{"move_mines", 250},
        water_calls{"move_water", 250};
    tick_sample start = sample(boom), middle{};
    int shells = 250;
    bool middle_taken = false;
    while (seconds_since(start.when) < 2.5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!middle_taken && seconds_since(start.when) >= 0.9) {
            middle = sample(boom);
            middle_taken = true;
        }
        std::lock_guard<std::mutex> hold(world_lock);
        clock_type::time_point now = clock_type::now();
        if (tank->shells != shells) {
            keys_calls.seen(now, shells - tank->shells);
            shells = tank->shells;
        }
        int mine_cell = map.grid[LONE_MINE_X][LONE_MINE_Y] & GRID_TERRAIN;
        int flood_cell = map.grid[LONE_FLOOD_X][LONE_FLOOD_Y] & GRID_TERRAIN;
        if (mine_cell == TERRAIN_CRATER) {
            mine_calls.seen(now, 1);
        }
        if (flood_cell == TERRAIN_RIVER) {
            water_calls.seen(now, 1);
        }
        if (mine_cell == TERRAIN_CRATER || flood_cell == TERRAIN_RIVER) {
            queue_lone_cells();
        }
    }
    tick_sample end = sample(nullptr);
    expect_rate("move_explosions", middle.boom_frame - start.boom_frame, start, middle, 42, 58);
    expect_rate("move_stuff", (end.place - start.place) / 15.0, start, end, 45, 55);
    keys_calls.check(3);
    mine_calls.check(3);
    water_calls.check(3);
}

void drive() {
    std::thread watcher(watch_fps);
    play_randomly(4.0);
    check_tick_rates();
    stop_watching = true;
    watcher.join();
    fps_calls.check(2);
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
    alarm(15); // a hang ends the test; a run takes about 8 s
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
