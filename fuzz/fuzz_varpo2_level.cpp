// Fuzz target: a level file of the platform game, started and played.
//
// The input is the level file itself: the cell codes, the enemy records and,
// after byte 59,199 (which the loader ignores), the keys of the play. Each
// key byte holds the held keys in its low four bits (1 left, 2 right, 4 up,
// 8 space) and, in its high four bits, the number of frames minus one that
// they are held. Without key bytes a fixed walk-and-jump pattern is played.
// The empty input stands for a level file that cannot be opened.
//
// A loaded level is checked against the file's bytes, its spike entries and
// start cell, and then played for up to PLAY_FRAMES frames (or until it is
// won or lost) with drawing into the memory bitmaps and a stand-in datafile.
#include <allegro.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "frame.h"
#include "headless.h"
#include "startup.h"
#include "world.h"

#include "fuzz_check.h"

namespace {

constexpr int PLAY_FRAMES = 200;

// The level file lives in memory; filename names it through /proc.
int level_fd = -1;
char level_path[64];
const char ABSENT_PATH[] = "/proc/self/fd/-1/absent.maz";

int32_t le32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

void write_level(const uint8_t *data, size_t size) {
    if (ftruncate(level_fd, 0) != 0) {
        fail("the level file cannot be emptied");
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(level_fd, data + done, size - done, off_t(done));
        if (n <= 0) {
            fail("the level file cannot be written");
        }
        done += size_t(n);
    }
}

bool all_zero(const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

// The tables hold the file's numbers; the spikes and the start follow the cells.
void check_loaded(const uint8_t *data) {
    for (int i = 0; i < MAP_W * MAP_H; i++) {
        check(map[i] == le32(data + 4 * i), "a cell differs from the file");
    }
    for (int i = 0; i < MAX_ENEMIES; i++) {
        int32_t fields[16];
        memcpy(fields, &enemy[i], sizeof fields);
        for (int k = 0; k < 16; k++) {
            check(fields[k] == le32(data + LEVEL_MAP_BYTES + 64 * i + 4 * k),
                  "an enemy record differs from the file");
        }
    }
    int spikes = 0;
    int start_x = 0;
    int start_y = 0;
    for (int col = 0; col < MAP_W; col++) {
        for (int row = 0; row < MAP_H; row++) {
            int32_t v = le32(data + 4 * (row * MAP_W + col));
            if (v == CELL_START) {
                start_x = col * CELL_SIZE;
                start_y = row * CELL_SIZE;
            }
            if (v == CELL_SPIKE && spikes < MAX_SPIKES) {
                const spike_rec &s = spike[spikes++];
                check(s.x == col * CELL_SIZE + 4 && s.y == row * CELL_SIZE,
                      "a spike is not at its cell, in column order");
                check(s.depth >= 0 && s.depth < SPIKE_DEEPEST && (s.dir == 0 || s.dir == 1),
                      "a spike's phase is out of range");
            }
        }
    }
    for (int i = spikes; i < MAX_SPIKES; i++) {
        check(spike[i].depth == -1, "a spike entry without a spike cell");
    }
    check(you.x == start_x && you.y == start_y, "the player is not on the last start cell");
    check(you.health == 3 && you.ammo == 0 && you.hurt_timer == 0 && you.at_exit == 0,
          "the player was not reset");
}

// Held keys for each frame, from the bytes after the level.
struct key_script {
    const uint8_t *bytes;
    size_t count;
    size_t next = 0;
    int held = 0;
    int left = 0; // frames the current keys are still held

    int keys_for_frame() {
        static const uint8_t pattern[] = {0x72, 0x36, 0x24, 0x52, 0x38, 0x71, 0x1A, 0x36};
        if (left == 0) {
            uint8_t b = count > 0 ? bytes[next % count] : pattern[next % sizeof pattern];
            next++;
            held = b & 0x0F;
            left = (b >> 4) + 1;
        }
        left--;
        return held;
    }
};

void hold_keys(int held) {
    key[KEY_LEFT] = (held & 1) != 0;
    key[KEY_RIGHT] = (held & 2) != 0;
    key[KEY_UP] = (held & 4) != 0;
    key[KEY_SPACE] = (held & 8) != 0;
}

void play(const uint8_t *tail, size_t tail_size) {
    view_state v;
    start_view(&v);
    key_script keys{tail, tail_size};
    for (int f = 0; f < PLAY_FRAMES; f++) {
        hold_keys(keys.keys_for_frame());
        int outcome = play_frame(&v);
        check(you.health >= 0 && you.health <= 3, "health out of 0..3");
        check((outcome == FRAME_LOST) == (you.health == 0), "a loss without health 0");
        check(you.x >= 0 && you.x <= MAP_W * CELL_SIZE - 10, "the player left the map's width");
        check(you.ammo >= 0, "negative ammunition");
        for (const spike_rec &s : spike) {
            check(s.depth >= -1 && s.depth <= SPIKE_DEEPEST, "a spike sank out of range");
        }
        if (outcome != FRAME_PLAYING) {
            break; // the end screen would follow
        }
    }
}

} // namespace

// Every frame copies the back buffer and the tile buffer with the library's
// blits, whose memmove calls the sanitizer would range-check on each copy: a
// third of the time of an input. The library's own bitmaps are clipped by
// the library; the game code's loads and stores stay checked.
extern "C" const char *__asan_default_options() {
    return "replace_intrin=0";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (getenv("FUZZ_SHOW_OUTPUT") == nullptr && freopen("/dev/null", "w", stdout) == nullptr) {
        fail("stdout cannot be silenced");
    }
    level_fd = memfd_create("varpo2-level", 0);
    if (level_fd < 0) {
        fail("no memory file for the level");
    }
    snprintf(level_path, sizeof level_path, "/proc/self/fd/%d", level_fd);
    start_headless(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    clear_world();
    srandom(3445); // as at program start: the spike phases follow the level alone
    static_assert(sizeof(ABSENT_PATH) <= sizeof(filename), "path fits filename");
    if (size == 0) {
        memcpy(filename, ABSENT_PATH, sizeof ABSENT_PATH);
        check(start_level() == LEVEL_CANNOT_OPEN, "a missing level was opened");
        check(all_zero(map, sizeof map), "a missing level changed the map");
        return 0;
    }
    write_level(data, size);
    memcpy(filename, level_path, sizeof level_path);
    int loaded = start_level();
    if (size < size_t(LEVEL_FILE_BYTES)) {
        check(loaded == LEVEL_TOO_SHORT, "a short level was accepted");
        check(all_zero(map, sizeof map) && all_zero(enemy, sizeof enemy),
              "a short level changed the tables");
        return 0;
    }
    check(loaded == LEVEL_OK, "a whole level was refused");
    check_loaded(data);
    play(data + LEVEL_FILE_BYTES, size - size_t(LEVEL_FILE_BYTES));
    return 0;
}
