// Key scripts: a recorded play of a level, read from text and played headless frame by
// frame through the game's own frame routine. Used by the playkeys tool and by the test
// that proves every shipped level winnable.
//
// A script holds one step a line, "FRAMES KEYS": hold KEYS for FRAMES frames. KEYS is a
// set of the letters L (left arrow), R (right arrow), U (up arrow: jump) and S (space:
// shoot), or "-" for no key. '#' starts a comment.
#pragma once

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame.h"
#include "headless.h"
#include "startup.h"
#include "world.h"

namespace keyscript {

struct step {
    int frames = 0;
    bool left = false;
    bool right = false;
    bool up = false;
    bool space = false;
    int line = 0; // line of the script, for messages
};

// How a played script ended.
struct result {
    int outcome = FRAME_PLAYING; // FRAME_PLAYING when the script ran out first
    int frames = 0;              // frames played
    int health = 0;
    int x = 0;
    int y = 0;
};

// Reads a script; a bad line throws with "path:line: message".
inline std::vector<step> read(const std::string &path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    std::vector<step> steps;
    std::string line;
    for (int line_no = 1; std::getline(in, line); line_no++) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string frames_w, keys, rest;
        if (!(fields >> frames_w)) {
            continue;
        }
        step s;
        s.line = line_no;
        char *end = nullptr;
        long frames = std::strtol(frames_w.c_str(), &end, 10);
        bool ok = (fields >> keys) && !(fields >> rest) && *end == '\0' && frames > 0 &&
                  frames <= 1000000;
        for (size_t i = 0; ok && keys != "-" && i < keys.size(); i++) {
            bool *held = keys[i] == 'L'   ? &s.left
                         : keys[i] == 'R' ? &s.right
                         : keys[i] == 'U' ? &s.up
                         : keys[i] == 'S' ? &s.space
                                          : nullptr;
            ok = held != nullptr && !*held;
            if (ok) {
                *held = true;
            }
        }
        if (!ok) {
            throw std::runtime_error(path + ":" + std::to_string(line_no) +
                                     ": expected \"FRAMES KEYS\", KEYS from L R U S or -");
        }
        s.frames = static_cast<int>(frames);
        steps.push_back(s);
    }
    return steps;
}

// Starts the level as a program started afresh on it would (every record at its
// program-start value, the random generator seeded as start-up seeds it), then plays the
// steps until a frame ends the level or the steps run out. The caller has started the
// library headless with the datafile. after_frame, when given, runs after every frame.
inline result play(const std::string &level_path, const std::vector<step> &steps,
                   const std::function<void(int frame)> &after_frame = {}) {
    clear_world();
    srandom(3445);
    if (level_path.size() >= sizeof(filename)) {
        throw std::runtime_error(level_path + ": path too long");
    }
    std::strcpy(filename, level_path.c_str());
    if (start_level() != LEVEL_OK) {
        throw std::runtime_error(level_path + ": cannot start the level");
    }
    view_state view;
    start_view(&view);
    result r;
    for (const step &s : steps) {
        key[KEY_LEFT] = s.left;
        key[KEY_RIGHT] = s.right;
        key[KEY_UP] = s.up;
        key[KEY_SPACE] = s.space;
        for (int i = 0; i < s.frames && r.outcome == FRAME_PLAYING; i++) {
            r.outcome = play_frame(&view);
            r.frames++;
            if (after_frame) {
                after_frame(r.frames);
            }
        }
        if (r.outcome != FRAME_PLAYING) {
            break;
        }
    }
    key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_UP] = key[KEY_SPACE] = 0;
    r.health = you.health;
    r.x = you.x;
    r.y = you.y;
    return r;
}

} // namespace keyscript
