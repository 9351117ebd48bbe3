// varpo2_bench: how long the platform game's frames take.
//
//   varpo2_bench [--frames N] [--level NAME] [--pause]  headless frame work
//   varpo2_bench --timed [--frames N] [--level NAME]    real timer, needs a display
//
// Both modes play the shipped levels of the campaign (or only NAME, e.g.
// 08_fortress) with their recorded key scripts, one after the other and over
// again: a level that is won, lost or whose script runs out starts the next.
//
// Headless, the library runs without drivers and the frames draw into memory
// bitmaps. Two series of N frames each are played: one as the game plays them,
// where the tile buffer is rebuilt only when the view's cell origin changes or
// a cell changes, and one with redraw_flag set before every frame, so that every
// frame rebuilds it. The first series is split by whether its frames rebuilt.
// With --pause each frame is followed by 10 ms of sleep, as the game's wait
// leaves the processor idle, so the frames run with cooled caches.
//
// Timed, the library starts its real system driver and timer, opens a
// 320 x 200 window and plays N frames as the game does, each frame followed by
// wait_frame on the 1 ms game_timer. It prints the frame period measured with
// the steady clock, the frame's work, and the process's CPU time per second.

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../tools/varpo2/keyscript.h"
#include "bench_stats.h"
#include "draw.h"
#include "frame.h"
#include "headless.h"
#include "startup.h"
#include "varpo2_data_paths.h"
#include "world.h"

namespace {

constexpr double FRAME_BUDGET = 0.011; // a frame lasts 11 ticks of 1 ms
constexpr int WARM_UP_FRAMES = 200;    // played before each series, not recorded

// Rows 224 .. 231 of the 352 x 232 tile buffer lie below its 14 rows of cells
// and below anything the view cuts from it: only a rebuild, which clears the
// whole buffer to the field colour, touches them. A mark there before a frame
// that is gone after it tells that the frame rebuilt the buffer.
constexpr int MARK_X = 0;
constexpr int MARK_Y = 231;
constexpr int MARK_COLOUR = COL_FIELD + 1;

void mark_tile_buffer() {
    putpixel(buff2, MARK_X, MARK_Y, MARK_COLOUR);
}

bool tile_buffer_rebuilt() {
    return getpixel(buff2, MARK_X, MARK_Y) != MARK_COLOUR;
}

struct level_run {
    std::string name; // e.g. "08_fortress"
    std::string path; // the built level file
    std::vector<keyscript::step> steps;
};

// The campaign's levels in their order, each with its key script.
std::vector<level_run> campaign_levels(const std::string &only) {
    std::string game_dir = VARPO2_GAME_DIR;
    std::ifstream cpn(game_dir + "/varpo2.cpn");
    if (!cpn) {
        throw std::runtime_error(game_dir + "/varpo2.cpn: cannot open (build the game first)");
    }
    std::vector<level_run> runs;
    std::string word;
    while (cpn >> word && word != "-end") {
        std::string name = word.substr(0, word.rfind('.'));
        if (!only.empty() && name != only) {
            continue;
        }
        level_run r;
        r.name = name;
        r.path = game_dir + "/" + word;
        r.steps =
            keyscript::read(std::string(VARPO2_DATA_SOURCE_DIR) + "/scripts/" + name + ".keys");
        runs.push_back(r);
    }
    if (runs.empty()) {
        throw std::runtime_error("no level " + only + " in the campaign");
    }
    return runs;
}

// Plays the levels' scripts frame by frame, starting the next level (as a
// program started afresh on it would) whenever one ends or its script runs out.
class scripted_play {
  public:
    explicit scripted_play(std::vector<level_run> runs) : runs_(std::move(runs)) {}

    // Starts a level when one is due and holds the keys of the coming frame.
    // Returns true when it started a level.
    bool before_frame() {
        bool started = false;
        if (need_start_) {
            start_level_run();
            started = true;
        }
        const keyscript::step &s = runs_[level_].steps[step_];
        key[KEY_LEFT] = s.left;
        key[KEY_RIGHT] = s.right;
        key[KEY_UP] = s.up;
        key[KEY_SPACE] = s.space;
        return started;
    }

    // One frame of the game, without its wait.
    int frame() {
        return play_frame(&view_);
    }

    // Counts the frame's outcome and moves on in the script.
    void after_frame(int outcome) {
        if (outcome == FRAME_WON) {
            won++;
        } else if (outcome == FRAME_LOST) {
            lost++;
        } else if (--frames_left_ == 0 && ++step_ == runs_[level_].steps.size()) {
            ran_out++;
            outcome = FRAME_WON; // as good as over
        } else if (frames_left_ == 0) {
            frames_left_ = runs_[level_].steps[step_].frames;
        }
        if (outcome != FRAME_PLAYING) {
            level_ = (level_ + 1) % runs_.size();
            need_start_ = true;
        }
    }

    int won = 0;
    int lost = 0;
    int ran_out = 0;
    int starts = 0;

  private:
    void start_level_run() {
        const level_run &r = runs_[level_];
        clear_world();
        srandom(3445);
        std::strcpy(filename, r.path.c_str());
        if (start_level() != LEVEL_OK) {
            throw std::runtime_error(r.path + ": cannot start the level");
        }
        start_view(&view_);
        step_ = 0;
        frames_left_ = r.steps[0].frames;
        need_start_ = false;
        starts++;
    }

    std::vector<level_run> runs_;
    size_t level_ = 0;
    size_t step_ = 0;
    int frames_left_ = 0;
    bool need_start_ = true;
    view_state view_{};
};

void print_plays(const scripted_play &p) {
    std::printf("  levels started %d: won %d, lost %d, script ran out %d\n", p.starts, p.won,
                p.lost, p.ran_out);
}

// Headless: the two series, natural and with every frame rebuilding the tiles.
int run_headless(const std::vector<level_run> &runs, int frames, bool pause) {
    start_headless(nullptr);
    std::string dat = std::string(VARPO2_GAME_DIR) + "/varpo2.dat";
    DATAFILE *d = load_datafile(dat.c_str());
    if (d == nullptr || !datafile_usable(d)) {
        std::fprintf(stderr, "varpo2_bench: cannot load %s\n", dat.c_str());
        return 1;
    }
    start_headless(d);

    std::vector<double> kept;    // natural series, frames that kept the tile buffer
    std::vector<double> rebuilt; // natural series, frames that rebuilt it
    std::vector<double> forced;  // every frame forced to rebuild
    int forced_missed = 0;       // forced frames that did not rebuild (should stay 0)
    for (int series = 0; series < 2; series++) {
        bool force = series == 1;
        scripted_play play(runs);
        for (int i = -WARM_UP_FRAMES; i < frames; i++) {
            play.before_frame();
            if (force) {
                redraw_flag = 1;
            }
            mark_tile_buffer();
            auto t0 = bench::clock_type::now();
            int outcome = play.frame();
            auto t1 = bench::clock_type::now();
            bool rebuild = tile_buffer_rebuilt();
            play.after_frame(outcome);
            if (pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (i < 0) {
                continue;
            }
            double work = bench::seconds_between(t0, t1);
            if (force) {
                forced.push_back(work);
                forced_missed += !rebuild;
            } else {
                (rebuild ? rebuilt : kept).push_back(work);
            }
        }
        std::printf("%s series, %d frames after %d of warm-up%s:\n",
                    force ? "forced-rebuild" : "natural", frames, WARM_UP_FRAMES,
                    pause ? ", 10 ms of sleep after each" : "");
        print_plays(play);
    }
    if (forced_missed != 0) {
        std::printf("  warning: %d forced frames did not rebuild the tile buffer\n", forced_missed);
    }

    std::printf("\nwork of one frame (play_frame: everything but the wait), budget 11 ms:\n");
    bench::print_header(FRAME_BUDGET);
    std::vector<double> all = kept;
    all.insert(all.end(), rebuilt.begin(), rebuilt.end());
    bench::print_row("natural, all frames", bench::summarise(all), FRAME_BUDGET);
    bench::print_row("natural, tile buffer kept", bench::summarise(kept), FRAME_BUDGET);
    bench::print_row("natural, tile buffer rebuilt", bench::summarise(rebuilt), FRAME_BUDGET);
    bench::print_row("forced, tile buffer rebuilt", bench::summarise(forced), FRAME_BUDGET);
    std::printf("aim: a frame's work under 1%% of its budget (110 us)\n");
    return 0;
}

// Timed: the real system driver, timer and a window, frames with their wait.
int run_timed(const std::vector<level_run> &runs, int frames) {
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        std::fprintf(stderr, "varpo2_bench: cannot start the library: %s\n", allegro_error);
        return 1;
    }
    // The drivers the game installs, so that their threads count as in play; the
    // key states are still set from the script before every frame.
    install_keyboard();
    if (install_timer() != 0) {
        std::fprintf(stderr, "varpo2_bench: cannot start the timer: %s\n", allegro_error);
        return 1;
    }
    install_mouse();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 320, 200, 0, 0) != 0) {
        std::fprintf(stderr,
                     "varpo2_bench: cannot open a 320 x 200 window (%s); run it under a "
                     "display, e.g. xvfb-run -a\n",
                     allegro_error);
        return 1;
    }
    std::string dat = std::string(VARPO2_GAME_DIR) + "/varpo2.dat";
    data = load_datafile(dat.c_str());
    if (data == nullptr || !datafile_usable(data)) {
        std::fprintf(stderr, "varpo2_bench: cannot load %s\n", dat.c_str());
        return 1;
    }
    set_palette(static_cast<RGB *>(data[OBJ_PALETTE].dat));
    buff2 = create_bitmap(352, 232);
    buff = create_bitmap(320, 200);
    install_int(game_timer, 1);

    scripted_play play(runs);
    std::vector<double> periods; // frame start to the next frame's start
    std::vector<double> works;   // play_frame alone
    int skipped = 0;             // periods across a level start, not recorded
    bench::clock_type::time_point last_start{};
    bool have_last = false;
    bench::cpu_time cpu0{};
    bench::clock_type::time_point wall0{};
    for (int i = -WARM_UP_FRAMES; i < frames; i++) {
        if (i == 0) {
            cpu0 = bench::process_cpu_time();
            wall0 = bench::clock_type::now();
        }
        bool started = play.before_frame();
        auto t0 = bench::clock_type::now();
        if (have_last && i > 0) {
            if (started) {
                skipped++;
            } else {
                periods.push_back(bench::seconds_between(last_start, t0));
            }
        }
        int outcome = play.frame();
        auto t1 = bench::clock_type::now();
        play.after_frame(outcome);
        wait_frame();
        last_start = t0;
        have_last = true;
        if (i >= 0) {
            works.push_back(bench::seconds_between(t0, t1));
        }
    }
    auto wall1 = bench::clock_type::now();
    bench::cpu_time cpu1 = bench::process_cpu_time();

    // The last step of draw_all alone: the copy of the back buffer to the window.
    std::vector<double> copies;
    for (int i = 0; i < 1000; i++) {
        auto c0 = bench::clock_type::now();
        blit(buff, screen, 0, 0, 0, 0, 320, 200);
        copies.push_back(bench::seconds_between(c0, bench::clock_type::now()));
    }
    remove_int(game_timer);

    double wall = bench::seconds_between(wall0, wall1);
    double user = cpu1.user - cpu0.user;
    double sys = cpu1.system - cpu0.system;
    std::printf("timed run, %d frames after %d of warm-up, %.2f s of play:\n", frames,
                WARM_UP_FRAMES, wall);
    print_plays(play);
    if (skipped != 0) {
        std::printf("  %d periods across a level start left out\n", skipped);
    }
    std::printf("\n");
    bench::print_header(FRAME_BUDGET);
    bench::print_row("frame period (start to start)", bench::summarise(periods));
    bench::print_row("frame work (play_frame, to window)", bench::summarise(works), FRAME_BUDGET);
    bench::print_row("back buffer to window, alone", bench::summarise(copies), FRAME_BUDGET);
    bench::summary p = bench::summarise(periods);
    std::printf("  frames per second %.2f (mean period %.4f ms, min %.4f ms)\n",
                double(frames) / wall, p.mean * 1e3, p.min * 1e3);
    std::printf("\nCPU time per second of play: %.2f%% of one core (user %.3f s, system %.3f s)\n",
                100 * (user + sys) / wall, user, sys);
    std::printf("aims: period 11.0 ms with p99 under 11.1 ms; under 10%% of one core\n");
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: varpo2_bench [--timed | --pause] [--frames N] [--level NAME]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    bool timed = false;
    bool pause = false;
    int frames = -1;
    std::string level;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--timed") {
            timed = true;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
            if (frames <= 0) {
                return usage();
            }
        } else if (a == "--pause") {
            pause = true;
        } else if (a == "--level" && i + 1 < argc) {
            level = argv[++i];
        } else {
            return usage();
        }
    }
    if (frames < 0) {
        frames = timed ? 3000 : 20000;
    }
    try {
        std::vector<level_run> runs = campaign_levels(level);
        return timed ? run_timed(runs, frames) : run_headless(runs, frames, pause);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "varpo2_bench: %s\n", e.what());
        return 1;
    }
}
END_OF_MAIN()
