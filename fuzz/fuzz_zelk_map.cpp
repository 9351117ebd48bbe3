// Fuzz target: a map file of the tank game, read and then played.
//
// The input is the map file. The reader never looks past the end record, so
// the bytes after it are the keys of the play: one byte for each 100 ms key
// check, bits 0 to 5 holding A, D, W, S, Tab and B, and bits 6 and 7 a shot
// (1 or 2) or a restart (3). Without such bytes a fixed drive is played. The
// empty input stands for a map file that cannot be opened.
//
// A map that loads is checked cell by cell, every cell's tile is chosen,
// and the tank is started and driven through PLAY_MS of game time on the
// timed procedures' periods: movement and explosions every 20 ms, the keys
// every 100 ms, mines and water every 250 ms.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "blast.h"
#include "game.h"
#include "lists.h"
#include "pictures.h"
#include "tank.h"
#include "view.h"
#include "world.h"

// tank_start seeds the generator from the time of day; the link sends that
// call here, so that a start point follows from the input alone and every
// run can be replayed. The seed is set once per input instead.
extern "C" void __wrap_srand(unsigned) {}

#include "fuzz_check.h"

namespace {

constexpr int PLAY_MS = 8000;
const char ABSENT_PATH[] = "/proc/self/fd/-1/default.map";

// The lists and queues are emptied after every input too, so that an input
// frees all it allocated.
void release_lists() {
    destroy_explodes();
    destroy_mines();
    destroy_water();
    destroy_dirty();
    clear_waiting();
}

// Everything the reader, the tank and the timed procedures touch, as at
// program start.
void reset_world() {
    release_lists();
    memset(&map, 0, sizeof map);
    memset(players, 0, sizeof players);
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.tanks[i].player = uint8_t(i);
    }
    tank = &map.tanks[0];
    SCREEN_TL_X = 80;
    SCREEN_TL_Y = 150;
    MAP_CHANGED = 0;
    quit_requested = false;
    for (int k = 0; k < KEY_MAX; k++) {
        key[k] = 0;
    }
    srandom(1);
}

// Every cell holds a terrain code 0 .. 10 and nothing in bits 12 .. 15.
void check_cells(bool damage_free) {
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            uint16_t cell = map.grid[x][y];
            check((cell & GRID_TERRAIN) < NUM_TERRAINS, "a cell holds no terrain code");
            check((cell & 0xF000) == 0, "a cell has its top bits set");
            check(!damage_free || (cell & GRID_DAMAGE) == 0, "damage on a freshly read cell");
        }
    }
}

void check_loaded() {
    check(map.num_pills >= 1 && map.num_pills <= MAX_RECORDS, "pillbox count out of range");
    check(map.num_bases >= 1 && map.num_bases <= MAX_RECORDS, "base count out of range");
    check(map.num_starts >= 1 && map.num_starts <= MAX_RECORDS, "start count out of range");
    check_cells(true);
    for (int k = 0; k < map.num_bases; k++) {
        check(map.grid[map.base[k].x][map.base[k].y] & GRID_BASE, "a base cell is not marked");
    }
    for (int k = 0; k < map.num_pills; k++) {
        check(map.grid[map.pill[k].x][map.pill[k].y] & GRID_PILL, "a pillbox cell is not marked");
    }
}

// The tile of every cell: rubble, grass and half buildings always show their
// own; water, swamp, crater, forest and boat keep their terrain in the low
// nibble of the code.
unsigned choose_all_tiles() {
    unsigned sum = 0;
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            uint8_t tile = map_get_tile(x, y);
            int t = map.grid[x][y] & GRID_TERRAIN;
            if (t == TERRAIN_RUBBLE || t == TERRAIN_GRASS || t == TERRAIN_HALF_BUILDING) {
                check(tile == fixed_tile[t], "a fixed tile is wrong");
            } else if (t != TERRAIN_BUILDING && t != TERRAIN_ROAD) {
                check((tile & 0x0F) == t, "a tile shows another terrain");
            }
            sum += tile;
        }
    }
    return sum;
}

void check_started() {
    bool on_start = false;
    for (int k = 0; k < map.num_starts; k++) {
        const start_rec &s = map.start[k];
        on_start |= tank->x == s.x && tank->y == s.y && tank->dir == s.dir;
    }
    check(on_start, "the tank did not start on a start point");
    check(tank->sub_x == 128 && tank->sub_y == 128 && tank->speed == 0 && tank->boat == 1 &&
              tank->armour == 9 && tank->shells == 40 && tank->mines == 40 && tank->stock == 10,
          "the tank did not start afresh");
}

void hold_keys(uint8_t b) {
    key[KEY_A] = (b & 0x01) != 0;
    key[KEY_D] = (b & 0x02) != 0;
    key[KEY_W] = (b & 0x04) != 0;
    key[KEY_S] = (b & 0x08) != 0;
    key[KEY_TAB] = (b & 0x10) != 0;
    key[KEY_B] = (b & 0x20) != 0;
    key[KEY_SPACE] = (b >> 6) == 1 || (b >> 6) == 2;
    key[KEY_N] = (b >> 6) == 3;
}

void play(const uint8_t *keys, size_t count) {
    static const uint8_t drive[] = {0x04, 0x04, 0x04, 0x05, 0x04, 0x14,
                                    0x06, 0x04, 0x24, 0x44, 0x08, 0x04};
    size_t next = 0;
    for (int ms = 10; ms <= PLAY_MS; ms += 10) {
        if (ms % 20 == 0) {
            move_stuff();
            move_explosions();
            check(in_grid(tank->x, tank->y), "the tank left the grid");
            check(tank->sub_x >= 0 && tank->sub_x <= 255 && tank->sub_y >= 0 && tank->sub_y <= 255,
                  "the tank's place in its cell is out of range");
        }
        if (ms % 100 == 0) {
            hold_keys(count > 0 ? keys[next % count] : drive[next % sizeof drive]);
            next++;
            check_keys();
        }
        if (ms % 250 == 0) {
            move_mines();
            move_water();
        }
    }
    check_cells(false);
    for (boom_node *n = explodes.head; n != nullptr; n = n->next) {
        check(n->frame < NUM_EXPLOSION_FRAMES, "an explosion outlived its frames");
    }
}

// One input: the reader's result, and on success the tiles and the play.
void run(const uint8_t *data, size_t size) {
    if (size == 0) {
        check(map_load(ABSENT_PATH) == MAP_NO_FILE, "a missing map was opened");
        return;
    }
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr) {
        fail("the input cannot be read as a stream");
    }
    map_clear();
    map_result result = map_parse(f);
    long used = ftell(f);
    fclose(f);
    if (result != MAP_OK) {
        check(map_result_message(result)[0] != '\0', "a failure without its message");
        return;
    }
    check(used > 0 && size_t(used) <= size, "the reader's place is outside the file");
    check_loaded();
    volatile unsigned sum = choose_all_tiles();
    (void)sum;
    tank_start();
    check_started();
    play(data + used, size - size_t(used));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (getenv("FUZZ_SHOW_OUTPUT") == nullptr && freopen("/dev/null", "w", stdout) == nullptr) {
        fail("stdout cannot be silenced");
    }
    install_allegro(SYSTEM_NONE, &errno, atexit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reset_world();
    run(data, size);
    release_lists();
    return 0;
}
