// zelk_bench: how long the tank game's drawing and world updates take.
//
//   zelk_bench [--runs N] [--pause]       headless: the game's routines one by one
//   zelk_bench --timed [--seconds S]      the game itself, needs a display
//
// Headless, the library runs without drivers; the window, its back buffer and
// the screen are memory bitmaps, and the shipped map and tile sheet are used.
// It times one redraw pass (draw_map, draw_tanks, draw_explosions, draw_stats,
// then draw_screen, as the main loop does when the map changed) while the tank
// drives and while explosions play in the view; one move_stuff tick with W
// held; generate_explosions; map_read of the shipped map; and a full chain
// through the mined frame round the grid: one frame cell queued, then
// move_mines ticks until the mine queue is empty. With --pause each redraw
// pass is followed by 20 ms of sleep, so the passes run with cooled caches
// as in the game, where the processor idles between two ticks.
//
// Timed, it starts the game as its program does (init, then the main loop
// with the six timed procedures on the library's timer), holds W (and turns
// now and then) for S seconds, then asks the game to quit. It prints the CPU
// time the process used per second of play, in all and by thread.

#include <allegro.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "blast.h"
#include "game.h"
#include "lists.h"
#include "pictures.h"
#include "tank.h"
#include "view.h"
#include "window.h"
#include "world.h"
#include "zelk_data_paths.h"

namespace {

constexpr double TICK = 0.020; // move_stuff and move_explosions run every 20 ms
constexpr double MINE_TICK = 0.250;

using bench::clock_type;
using bench::seconds_between;

// Times one call of f, in seconds.
template <typename F> double timed(F &&f) {
    auto t0 = clock_type::now();
    f();
    auto t1 = clock_type::now();
    return seconds_between(t0, t1);
}

// The frame cells: a band ten cells wide along the grid's four edges.
bool in_frame(int x, int y) {
    return x < 10 || x > 245 || y < 10 || y > 245;
}

int mined_frame_cells() {
    int n = 0;
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            n += in_frame(x, y) && (map.grid[x][y] & GRID_MINE);
        }
    }
    return n;
}

int mined_cells() {
    int n = 0;
    for (auto &column : map.grid) {
        for (uint16_t c : column) {
            n += (c & GRID_MINE) != 0;
        }
    }
    return n;
}

int explosions_running() {
    int n = 0;
    for (boom_node *b = explodes.head; b != nullptr; b = b->next) {
        n++;
    }
    return n;
}

// Empties every list and queue and forgets the waiting marks.
void empty_lists() {
    destroy_dirty();
    destroy_explodes();
    destroy_mines();
    destroy_water();
    clear_waiting();
}

// Standard output sent elsewhere for a while: the chain prints a report line
// for every mine, which would otherwise flood the benchmark's own output.
class stdout_redirect {
  public:
    explicit stdout_redirect(const char *path) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fd = open(path, O_WRONLY);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~stdout_redirect() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

  private:
    int saved_ = -1;
};

// The game's start-up without the keyboard, the timer and the graphics mode:
// the shipped map and tile sheet, the sprites, colours and explosion frames,
// and the whole window painted once, into memory bitmaps.
bool start_headless_game() {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(8);
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.tanks[i].player = uint8_t(i);
    }
    tank = &map.tanks[0];
    map_read(ZELK_MAP_PATH);
    tank_start();
    for (int i = 0; i < NUM_EXPLOSION_FRAMES; i++) {
        explosion[i] = make_bitmap(16, 16, "make an explosion frame");
    }
    screen = make_bitmap(WINDOW_W, WINDOW_H, "make the memory screen");
    buffer = make_bitmap(WINDOW_W, WINDOW_H, "make the back buffer");
    tiles = load_bmp(ZELK_TILES_PATH, tiles_palette);
    if (tiles == nullptr) {
        std::fprintf(stderr, "zelk_bench: cannot load %s\n", ZELK_TILES_PATH);
        return false;
    }
    take_sheet_pictures();
    generate_explosions();
    first_draw();
    return true;
}

// The tank afresh at the map's first start point, so every run drives alike.
void start_tank_at_first_start() {
    tank_start();
    const start_rec &p = map.start[0];
    tank->x = p.x;
    tank->y = p.y;
    tank->dir = p.dir;
    SCREEN_TL_X = p.x - 7;
    SCREEN_TL_Y = p.y - 7;
}

// One 20 ms tick of driving with W held: every fifth tick the 100 ms key
// check (which also turns left one step every 4 s), then move_stuff, which
// alone is timed.
double drive_tick(int tick) {
    if (tick % 5 == 0) {
        key[KEY_W] = 1;
        key[KEY_A] = (tick / 5) % 40 == 39;
        check_keys();
    }
    double t = timed(move_stuff);
    key[KEY_A] = 0;
    return t;
}

// The times of the redraw passes and of their parts.
struct pass_series {
    std::vector<double> total, map, tanks, booms, stats, copy;

    // One redraw pass as the main loop makes it when the map has changed.
    void pass() {
        double a = 0, b = 0, c = 0, d = 0, e = 0;
        double all = timed([&] {
            a = timed(draw_map);
            b = timed(draw_tanks);
            c = timed(draw_explosions);
            d = timed(draw_stats);
            e = timed(draw_screen);
        });
        MAP_CHANGED = 0;
        total.push_back(all);
        map.push_back(a);
        tanks.push_back(b);
        booms.push_back(c);
        stats.push_back(d);
        copy.push_back(e);
    }

    void print(const std::string &name) const {
        bench::print_row(name, bench::summarise(total), TICK);
        bench::print_row("  draw_map", bench::summarise(map), TICK);
        bench::print_row("  draw_tanks", bench::summarise(tanks), TICK);
        bench::print_row("  draw_explosions", bench::summarise(booms), TICK);
        bench::print_row("  draw_stats", bench::summarise(stats), TICK);
        bench::print_row("  draw_screen (copy to screen)", bench::summarise(copy), TICK);
    }
};

constexpr int VIEW_BOOMS = 25; // explosions kept running in the view

// Keeps VIEW_BOOMS explosions running on cells of the view, their frames
// spread over the animation.
void keep_explosions_running(int *next) {
    int running = explosions_running();
    for (; running < VIEW_BOOMS; running++, (*next)++) {
        int k = *next % VIEW_BOOMS;
        add_explosion(SCREEN_TL_X + 1 + (k * 3) % 13, SCREEN_TL_Y + 1 + (k * 7) % 13);
        explodes.tail->frame = uint8_t((*next * 2) % NUM_EXPLOSION_FRAMES);
    }
}

// The first cell of the mined frame, searched from the middle of the left
// band; the chain is started there.
bool chain_start(int *cx, int *cy) {
    for (int y = 128; y < MAP_SIZE + 128; y++) {
        for (int x = 0; x < 10; x++) {
            if (map.grid[x][y % MAP_SIZE] & GRID_MINE) {
                *cx = x;
                *cy = y % MAP_SIZE;
                return true;
            }
        }
    }
    return false;
}

// With --pause: the 20 ms between two ticks, spent asleep as the game spends
// most of them.
void idle(bool pause) {
    if (pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int run_headless(int runs, bool pause) {
    if (!start_headless_game()) {
        return 1;
    }
    std::printf("headless, shipped map %s%s\n\n", ZELK_MAP_PATH,
                pause ? ", 20 ms of sleep after each redraw pass" : "");

    // map_read of the shipped map.
    std::vector<double> reads;
    for (int i = 0; i < 200; i++) {
        reads.push_back(timed([] { map_read(ZELK_MAP_PATH); }));
    }
    int frame_mines = mined_frame_cells();
    int all_mines = mined_cells();

    // generate_explosions.
    std::vector<double> generates;
    for (int i = 0; i < 50; i++) {
        generates.push_back(timed(generate_explosions));
    }

    // The tank driving with W held: a move_stuff tick, then a redraw pass.
    start_tank_at_first_start();
    empty_lists();
    std::vector<double> moves;
    pass_series driving;
    int crossings = 0;
    for (int i = -100; i < runs; i++) {
        int x = tank->x, y = tank->y;
        double t = drive_tick(i + 100);
        crossings += (tank->x != x || tank->y != y);
        driving.pass();
        idle(pause);
        if (i >= 0) {
            moves.push_back(t);
        }
    }
    // Warm-up passes out of the series.
    for (std::vector<double> *v : {&driving.total, &driving.map, &driving.tanks, &driving.booms,
                                   &driving.stats, &driving.copy}) {
        v->erase(v->begin(), v->begin() + 100);
    }

    // The tank standing, VIEW_BOOMS explosions playing in the view.
    start_tank_at_first_start();
    empty_lists();
    pass_series booming;
    int next = 0;
    for (int i = 0; i < runs; i++) {
        keep_explosions_running(&next);
        booming.pass();
        move_explosions();
        idle(pause);
    }
    empty_lists();

    // Chains through the mined frame: one cell queued, mine ticks until the
    // queue is empty. The map is read afresh before each.
    std::vector<double> chains, chain_ticks;
    int ticks = 0, set_off = 0, water_queued = 0, mines_left = 0, cx = 0, cy = 0;
    for (int rep = 0; rep < 5; rep++) {
        map_read(ZELK_MAP_PATH);
        start_tank_at_first_start();
        empty_lists();
        if (!chain_start(&cx, &cy)) {
            std::fprintf(stderr, "zelk_bench: the map's frame holds no mine\n");
            return 1;
        }
        ticks = 0;
        double total = 0;
        {
            stdout_redirect quiet("/dev/null");
            total += timed([&] { queue_mine(cx, cy); });
            while (mines.pending_head != nullptr || mines.active_head != nullptr) {
                double t = timed(move_mines);
                total += t;
                chain_ticks.push_back(t);
                ticks++;
            }
        }
        chains.push_back(total);
        set_off = explosions_running();
        water_queued = 0;
        for (cell_node *n = water.pending_head; n != nullptr; n = n->next) {
            water_queued++;
        }
        mines_left = mined_cells();
        empty_lists();
    }
    map_read(ZELK_MAP_PATH);

    bench::print_header(TICK);
    std::printf("redraw pass, the tank driving (%d cell crossings):\n", crossings);
    driving.print("pass (all five)");
    std::printf("redraw pass, the tank standing, %d explosions in the view:\n", VIEW_BOOMS);
    booming.print("pass (all five)");
    std::printf("world updates:\n");
    bench::print_row("move_stuff tick (W held)", bench::summarise(moves), TICK);
    bench::print_row("generate_explosions (start-up)", bench::summarise(generates));
    bench::print_row("map_read (shipped map, start-up)", bench::summarise(reads));
    std::printf("chain through the mined frame, from (%d, %d), reports to /dev/null:\n", cx, cy);
    bench::print_row("move_mines tick of the chain", bench::summarise(chain_ticks), MINE_TICK);
    bench::print_row("whole chain", bench::summarise(chains));
    std::printf("  the map has %d mines, %d of them in the frame; a chain takes %d mine ticks "
                "(%.1f s of play),\n  sets off %d mines, queues %d cells to flood and leaves %d "
                "mines\n",
                all_mines, frame_mines, ticks, ticks * MINE_TICK, set_off, water_queued,
                mines_left);
    std::printf("budgets: med/bud and p99/bud against the 20 ms tick (the 250 ms tick for "
                "move_mines)\naim: a redraw pass under 1%% of the 20 ms tick (200 us)\n");
    return 0;
}

// CPU time of each of the process's threads, from /proc, in seconds.
std::map<int, std::pair<std::string, double>> thread_cpu_times() {
    std::map<int, std::pair<std::string, double>> out;
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr) {
        return out;
    }
    double tick = double(sysconf(_SC_CLK_TCK));
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; i++) {
            if (i == 14) {
                utime = std::atol(field.c_str());
            } else if (i == 15) {
                stime = std::atol(field.c_str());
            }
        }
        out[std::atoi(e->d_name)] = {line.substr(open + 1, close - open - 1),
                                     double(utime + stime) / tick};
    }
    closedir(dir);
    return out;
}

// The game as its program runs it, W held, for the given seconds.
int run_timed(double seconds) {
    std::string dir = ZELK_MAP_PATH;
    dir.resize(dir.rfind('/'));
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "zelk_bench: cannot enter %s\n", dir.c_str());
        return 1;
    }
    init();

    bench::cpu_time cpu0{}, cpu1{};
    clock_type::time_point wall0{}, wall1{};
    std::map<int, std::pair<std::string, double>> threads0, threads1;
    int moved = 0;
    std::atomic<int> driver_tid{0};
    std::thread driver([&] {
        driver_tid = int(gettid());
        auto hold = [](double s) {
            auto end = clock_type::now() + std::chrono::duration<double>(s);
            int step = 0;
            while (clock_type::now() < end && !quit_requested) {
                key[KEY_W] = 1;
                key[KEY_A] = (step++ % 150) < 5; // a short turn every 3 s
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        hold(1.0); // the game settles in
        int x0 = 0, y0 = 0;
        {
            std::lock_guard<std::mutex> lock(world_lock);
            x0 = tank->x;
            y0 = tank->y;
        }
        cpu0 = bench::process_cpu_time();
        threads0 = thread_cpu_times();
        wall0 = clock_type::now();
        hold(seconds);
        wall1 = clock_type::now();
        cpu1 = bench::process_cpu_time();
        threads1 = thread_cpu_times();
        {
            std::lock_guard<std::mutex> lock(world_lock);
            moved = std::abs(tank->x - x0) + std::abs(tank->y - y0);
        }
        key[KEY_W] = 0;
        key[KEY_A] = 0;
        quit_requested = true;
    });
    zelk_run();
    driver.join();

    double wall = seconds_between(wall0, wall1);
    double user = cpu1.user - cpu0.user, sys = cpu1.system - cpu0.system;
    std::printf("\ntimed run of the game, W held, %.2f s (the tank ended %d cells from where "
                "the run began):\n",
                wall, moved);
    std::printf("CPU time per second of play: %.2f%% of one core (user %.3f s, system %.3f s)\n",
                100 * (user + sys) / wall, user, sys);
    std::printf("by thread (/proc, %ld ticks a second):\n", sysconf(_SC_CLK_TCK));
    for (const auto &[tid, t1] : threads1) {
        auto t0 = threads0.find(tid);
        double before = t0 == threads0.end() ? 0 : t0->second.second;
        const char *role = tid == int(getpid()) ? "main thread: the drawing loop"
                           : tid == driver_tid  ? "this benchmark's key holder"
                                                : "a thread of the library (timer, display)";
        std::printf("  thread %-7d %6.2f%%  %s\n", tid, 100 * (t1.second - before) / wall, role);
    }
    std::printf("aim: the whole game under 10%% of one core while the tank drives\n");
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: zelk_bench [--runs N] [--pause] | --timed [--seconds S]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    bool timed_run = false;
    bool pause = false;
    int runs = 3000;
    double seconds = 10;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--timed") {
            timed_run = true;
        } else if (a == "--pause") {
            pause = true;
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (runs <= 0 || seconds <= 0) {
        return usage();
    }
    return timed_run ? run_timed(seconds) : run_headless(runs, pause);
}
END_OF_MAIN()
