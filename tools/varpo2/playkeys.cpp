// playkeys: plays a level headless from a key script and tells how it ended; for
// recording and checking the scripts that prove the shipped levels winnable.
//
//   playkeys DATAFILE LEVEL.maz SCRIPT.keys [--trace] [--shot FRAME OUT.bmp]
//
// --trace prints where the player is after each step of the script; --shot saves the
// screen as it is after frame FRAME. Exit status 0 when the level is won.

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "keyscript.h"
#include "world.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: playkeys DATAFILE LEVEL.maz SCRIPT.keys [--trace] [--shot FRAME OUT.bmp]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        return usage();
    }
    bool trace = false;
    int shot_frame = -1;
    std::string shot_path;
    for (int i = 4; i < argc; i++) {
        std::string option = argv[i];
        if (option == "--trace") {
            trace = true;
        } else if (option == "--shot" && i + 2 < argc) {
            shot_frame = std::atoi(argv[i + 1]);
            shot_path = argv[i + 2];
            i += 2;
        } else {
            return usage();
        }
    }
    start_headless(nullptr);
    DATAFILE *d = load_datafile(argv[1]);
    if (d == nullptr) {
        std::fprintf(stderr, "playkeys: cannot load %s\n", argv[1]);
        return 1;
    }
    start_headless(d);
    try {
        std::vector<keyscript::step> steps = keyscript::read(argv[3]);
        // Step boundaries, to trace after the last frame of each step.
        std::vector<int> ends;
        int total = 0;
        for (const keyscript::step &s : steps) {
            total += s.frames;
            ends.push_back(total);
        }
        size_t next_end = 0;
        keyscript::result r = keyscript::play(argv[2], steps, [&](int frame) {
            if (frame == shot_frame &&
                save_bmp(shot_path.c_str(), screen, static_cast<RGB *>(d[OBJ_PALETTE].dat)) != 0) {
                std::fprintf(stderr, "playkeys: cannot write %s\n", shot_path.c_str());
            }
            if (trace && next_end < ends.size() && frame == ends[next_end]) {
                int alive = 0;
                for (const enemy_rec &e : enemy) {
                    alive += e.alive == 1;
                }
                std::printf(
                    "line %d: frame %d x %d y %d health %d ammo %d keys %d%d%d enemies %d\n",
                    steps[next_end].line, frame, you.x, you.y, you.health, you.ammo, you.key_a,
                    you.key_b, you.key_c, alive);
                next_end++;
            }
        });
        if (r.outcome == FRAME_WON) {
            std::printf("won at frame %d, health %d\n", r.frames, r.health);
            return 0;
        }
        if (r.outcome == FRAME_LOST) {
            std::printf("lost at frame %d at (%d, %d)\n", r.frames, r.x, r.y);
        } else {
            std::printf("not won: the script ended after %d frames at (%d, %d), health %d\n",
                        r.frames, r.x, r.y, r.health);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "playkeys: %s\n", e.what());
    }
    return 1;
}
END_OF_MAIN()
