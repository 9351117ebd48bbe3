// World records of the platform game: cells, player, actors, globals and the level-file reader.
#ifndef VARPO2_WORLD_H
#define VARPO2_WORLD_H

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

// Map size in cells of 16 x 16 pixels.
constexpr int MAP_W = 100;
constexpr int MAP_H = 100;
constexpr int CELL_SIZE = 16;

// Fixed table sizes.
constexpr int MAX_ENEMIES = 300;
constexpr int MAX_BULLETS = 20;
constexpr int MAX_SPIKES = 100;

// Level file layout: the cell codes, then the enemy records, all little-endian int32.
constexpr long LEVEL_MAP_BYTES = 4L * MAP_W * MAP_H;                   // 40,000
constexpr long LEVEL_ENEMY_BYTES = 64L * MAX_ENEMIES;                  // 19,200
constexpr long LEVEL_FILE_BYTES = LEVEL_MAP_BYTES + LEVEL_ENEMY_BYTES; // 59,200

// Cell codes.
enum {
    CELL_EMPTY = 0,
    CELL_WALL1 = 1,
    CELL_WALL2 = 2,
    CELL_WALL3 = 3,
    CELL_HIDDEN_WALL = 4,
    CELL_START = 9,
    CELL_EXIT = 10,
    CELL_TURRET_R = 100,
    CELL_TURRET_L = 101,
    CELL_KEY_A = 150,
    CELL_KEY_B = 151,
    CELL_KEY_C = 152,
    CELL_DOOR_A = 153,
    CELL_DOOR_B = 154,
    CELL_DOOR_C = 155,
    CELL_AMMO = 160,
    CELL_SPIKE = 200
};

// Objects of "varpo2.dat" by index.
enum {
    OBJ_AMMO = 0,
    OBJ_WALL3 = 1,
    OBJ_DOOR_B = 2,
    OBJ_KEY_B = 3,
    OBJ_ENEMY_BULLET = 4,
    OBJ_WALL2 = 5,
    OBJ_ENEMY1 = 6,
    OBJ_ENEMY2 = 7,
    OBJ_ENEMY3 = 8,
    OBJ_UNUSED = 9,
    OBJ_EXIT = 10,
    OBJ_PALETTE = 11,
    OBJ_WALL1 = 12,
    OBJ_DOOR_C = 13,
    OBJ_KEY_C = 14,
    OBJ_PLAYER1 = 15,
    OBJ_PLAYER2 = 16,
    OBJ_SPIKE = 17,
    OBJ_DOOR_A = 18,
    OBJ_KEY_A = 19,
    OBJ_AMMO_ICON = 20,
    OBJ_TURRET = 21,
    OBJ_COUNT = 22
};

// Palette indices the game draws with.
enum {
    COL_BLACK = 0,      // status line, text background, screen between levels
    COL_END_SCREEN = 4, // end-screen background; the slash over the ammunition icon
    COL_STATUS_TEXT = 23,
    COL_FIELD = 50, // empty cells; end-screen text
    COL_YOU_BULLET = 250
};

// The player. Field order is fixed; the last four are 16-bit.
struct player_state {
    int32_t x;
    int32_t screen_x; // x minus the view origin's x
    int32_t screen_y; // y minus the view origin's y
    int32_t at_exit;  // 1 once the probed box touched the exit
    int32_t y;
    int32_t rise;    // -1 per pixel risen, +1 per pixel fallen; a rise ends at -80
    int32_t blink;   // 30 down to 0, again and again
    int32_t frame;   // walk picture 0 or 1
    int32_t facing;  // 1 right, 0 left
    int32_t jumping; // 1 while rising
    int32_t try_x;   // box tested by check_wall_hit
    int32_t try_y;
    int32_t turret_cooldown; // frames until any turret may fire again
    int32_t shot_cooldown;   // frames until the player may fire again
    int32_t on_ground;       // 1 when the last downward probe was refused
    int32_t health;
    int32_t hurt_timer; // frames of protection after a hit
    int16_t key_a;
    int16_t key_b;
    int16_t key_c;
    int16_t ammo;
};

// A bullet: one point flying left or right.
struct bullet_rec {
    int32_t x;
    int32_t y;
    int32_t active; // 1 in flight
    int32_t dir;    // 1 right, 0 left
};

// An enemy, stored in the level file exactly as in memory.
struct enemy_rec {
    int32_t x;
    int32_t y;
    int32_t axis; // 1 horizontal, 2 vertical, else standing
    int32_t x_turn1;
    int32_t x_turn2;
    int32_t y_turn1;
    int32_t y_turn2;
    int32_t reserved1;
    int32_t reserved2;
    int32_t reserved3;
    int32_t reserved4;
    int32_t spare1;
    int32_t alive; // exactly 1: present
    int32_t type;  // 1..3 picks the sprite
    int32_t dir;   // 1 towards +, 0 towards -
    int32_t spare2;
};
static_assert(sizeof(enemy_rec) == 64, "enemy records are 64 bytes in the level file");
static_assert(sizeof(enemy_rec) * MAX_ENEMIES == LEVEL_ENEMY_BYTES, "enemy table size");

// A spike, 8 pixels wide, sinking into and rising from its cell.
struct spike_rec {
    int32_t x;     // col * 16 + 4
    int32_t y;     // row * 16
    int32_t depth; // 0 (raised) to 40; -1 marks an empty entry
    int32_t dir;   // 0 sinking, 1 rising
};

extern int32_t map[MAP_W * MAP_H];
extern enemy_rec enemy[MAX_ENEMIES];
extern spike_rec spike[MAX_SPIKES];
extern bullet_rec bullet[MAX_BULLETS];
extern bullet_rec you_bullet;
extern player_state you;
extern char filename[150];
extern int single_or_multi; // -1 undecided, 0 one level, 1 a campaign
extern FILE *levels;        // the open campaign file
extern std::atomic<int> game_time;
extern int redraw_flag;
extern BITMAP *buff;  // back buffer, 320 x 200
extern BITMAP *buff2; // tile buffer, 352 x 232
extern DATAFILE *data;

// The row or column of a pixel place: floor(v / 16), also for places above or left of the map.
inline int cell_of(int v) {
    return v >= 0 ? v / CELL_SIZE : -((-v + CELL_SIZE - 1) / CELL_SIZE);
}

// True when (col, row) is one of the map's cells.
inline bool cell_in_map(int col, int row) {
    return col >= 0 && col < MAP_W && row >= 0 && row < MAP_H;
}

// The picture of datafile object i as a bitmap.
inline BITMAP *obj_bitmap(int i) {
    return static_cast<BITMAP *>(data[i].dat);
}

// Results of load_level_file.
enum { LEVEL_OK = 0, LEVEL_CANNOT_OPEN = 1, LEVEL_TOO_SHORT = 2 };

// Reads map and enemy from a level file; on failure both tables stay as they were.
int load_level_file(const char *path);

#endif
