// World records of the tank game: the terrain grid, the pillbox, base and
// start tables, the tank records, the lock and flags that guard them, the
// running reports, and the map file reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

// Grid cell bits.
constexpr uint16_t GRID_TERRAIN = 0x000F;
constexpr uint16_t GRID_MINE = 0x0010;
constexpr uint16_t GRID_MINE_SEEN = 0x0020;
constexpr uint16_t GRID_PILL = 0x0040;
constexpr uint16_t GRID_BASE = 0x0080;
constexpr uint16_t GRID_DAMAGE = 0x0F00;

// Terrain codes (the low four bits of a cell).
constexpr int TERRAIN_BUILDING = 0;
constexpr int TERRAIN_RIVER = 1;
constexpr int TERRAIN_SWAMP = 2;
constexpr int TERRAIN_CRATER = 3;
constexpr int TERRAIN_ROAD = 4;
constexpr int TERRAIN_FOREST = 5;
constexpr int TERRAIN_RUBBLE = 6;
constexpr int TERRAIN_GRASS = 7;
constexpr int TERRAIN_HALF_BUILDING = 8;
constexpr int TERRAIN_BOAT = 9;
constexpr int TERRAIN_DEEP_SEA = 10;
constexpr int NUM_TERRAINS = 11;

constexpr int MAP_SIZE = 256;   // the grid is MAP_SIZE x MAP_SIZE cells
constexpr int MAX_RECORDS = 16; // pillboxes, bases, start points and tanks

// Top speed of each terrain in tank speed units; 0 is impassable.
extern const int32_t terrain_speed[NUM_TERRAINS];
// What a destroyed cell of each terrain becomes.
extern const uint8_t wreck_terrain[NUM_TERRAINS];

struct pill_rec {
    uint8_t x, y;     // grid cell
    uint8_t owner;    // owner's player number
    uint8_t state;    // low 4 bits pick the picture
    uint8_t reserved; // never read
};
static_assert(sizeof(pill_rec) == 5, "pillbox record mirrors the map file");

struct base_rec {
    uint8_t x, y;        // grid cell
    uint8_t owner;       // 0xFF neutral, else the owner's player number
    uint8_t reserved[3]; // never read
};
static_assert(sizeof(base_rec) == 6, "base record mirrors the map file");

struct start_rec {
    uint8_t x, y; // grid cell
    uint8_t dir;  // heading a tank placed here takes
};
static_assert(sizeof(start_rec) == 3, "start record mirrors the map file");

struct tank_rec {
    int16_t x, y;         // grid cell
    int16_t sub_x, sub_y; // place in the cell in 1/256 of a cell, 128 the centre
    uint8_t dir;          // heading in 22.5 degree steps, used modulo 16; 0 east, 4 north
    uint8_t player;       // the record's own index in map.tanks
    uint8_t armour;       // 9 at a start
    uint8_t shells;       // 40 at a start
    uint8_t mines;        // 40 at a start
    uint8_t stock;        // 10 at a start
    uint8_t speed;        // moves speed >> 4 steps a 20 ms tick
    uint8_t boat;         // 1 while the tank carries a boat
};
static_assert(sizeof(tank_rec) == 16, "tank_dead clears the 16 bytes of a record");

struct world_map {
    uint8_t reserved; // preamble byte 0, never read
    uint8_t num_pills;
    uint8_t num_bases;
    uint8_t num_starts;
    pill_rec pill[MAX_RECORDS];
    base_rec base[MAX_RECORDS];
    start_rec start[MAX_RECORDS];
    tank_rec tanks[MAX_RECORDS];       // tanks[0] is the player's
    uint16_t grid[MAP_SIZE][MAP_SIZE]; // grid[x][y], x the column, y the row
};

extern world_map map;
extern tank_rec *tank;                // always &map.tanks[0]
extern tank_rec players[MAX_RECORDS]; // kept zero; see shot_damage

// Guards what the timer thread and the drawing share: the grid, the tank
// record, the explosion list and the view origin. Each timed procedure holds
// it for its run; the main loop holds it only while it redraws.
extern std::mutex world_lock;

// Nonzero: the view, the tank, the explosions and the bars must be redrawn.
extern std::atomic<uint8_t> MAP_CHANGED;

// Set when the game is to end (quit_program, or SIGINT / SIGTERM): the main
// loop stops and shuts the game down. Each timed procedure looks at it once it
// holds world_lock and then returns at once, touching nothing; quit_program
// runs under that lock too, so no report and no change follows "Game closed".
extern std::atomic<bool> quit_requested;

// Prints a running report on standard output and flushes it at once.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reports "Game closed" once and asks the main loop to stop; the main loop
// does the rest of the shutdown. check_keys calls it under world_lock on the
// timer thread; after a signal, zelk_shutdown calls it once the timed
// procedures are removed, so the report is the last line either way.
void quit_program();

// Nibble reader position inside the current run record.
extern uint8_t *nibble_data;
extern int nibble_flag;

// True when (x, y) names a cell of the grid.
inline bool in_grid(int x, int y) {
    return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE;
}

// The cell at (x, y); beyond the grid's edges everything is bare deep sea.
inline uint16_t cell_at(int x, int y) {
    return in_grid(x, y) ? map.grid[x][y] : uint16_t(TERRAIN_DEEP_SEA);
}

// The terrain code of the cell at (x, y), deep sea beyond the edges.
inline int terrain_at(int x, int y) {
    return cell_at(x, y) & GRID_TERRAIN;
}

// Outcome of loading a map file: MAP_OK, or the step that failed.
enum map_result : int {
    MAP_OK = 0,
    MAP_NO_FILE,     // the file cannot be opened
    MAP_BAD_MAGIC,   // not "BMAPZELK"
    MAP_NO_PREAMBLE, // no preamble byte
    MAP_BAD_PILLS,   // no whole pillbox record, or more than MAX_RECORDS
    MAP_BAD_BASES,   // no whole base record, or more than MAX_RECORDS
    MAP_BAD_STARTS,  // no whole start-point item, or more than MAX_RECORDS
    MAP_NO_HEADER,   // a run's length byte is missing (no end record)
    MAP_BAD_RUN,     // a run record that is empty, too short, cut off or out of nibbles
};

void map_clear();
void map_set_tile(int x, int y, int file_code);
// Reads the map from an open stream at its start into map (the grid must be
// cleared first); reports the step that failed and prints nothing.
map_result map_parse(FILE *f);
// Clears the grid and loads the map file at map_path; prints nothing.
map_result map_load(const char *map_path);
// The console line of a failed load, and the stream it is printed on.
const char *map_result_message(map_result result);
FILE *map_result_stream(map_result result);
// Loads the map file; prints its message and exits with status 1 on failure.
void map_read(const char *map_path);
