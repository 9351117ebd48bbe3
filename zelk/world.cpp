// The world record, the terrain tables, the lock and flags that guard the
// world, the running reports and the reader of "default.map".
#include "world.h"

#include <cstdarg>
#include <cstdlib>

world_map map;
tank_rec *tank = &map.tanks[0];
tank_rec players[MAX_RECORDS];

std::mutex world_lock;
std::atomic<uint8_t> MAP_CHANGED{255};
std::atomic<bool> quit_requested{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets quit_requested");

// "Game closed" is reported once, whichever way the game ends.
static std::atomic<bool> closed_reported{false};

void report(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void quit_program() {
    if (!closed_reported.exchange(true)) {
        report("Game closed\n");
    }
    quit_requested = true;
}

const int32_t terrain_speed[NUM_TERRAINS] = {0, 48, 48, 48, 240, 96, 48, 192, 0, 48, 1};
const uint8_t wreck_terrain[NUM_TERRAINS] = {8, 3, 3, 3, 6, 7, 3, 2, 6, 1, 10};

uint8_t *nibble_data = nullptr;
int nibble_flag = 0;
// One past the last nibble byte of the current run record.
static const uint8_t *nibble_end = nullptr;

static const char MAP_MAGIC[] = "BMAPZELK";
constexpr int MAGIC_LEN = 8;
constexpr int RUN_BUFFER_SIZE = 256;
constexpr int RUN_HEADER_LEN = 4; // len, y, x_start, x_end

void map_clear() {
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            bool inner = x >= 10 && x <= 245 && y >= 10 && y <= 245;
            map.grid[x][y] = inner ? 0x000A : 0x003A;
        }
    }
}

void map_set_tile(int x, int y, int file_code) {
    uint8_t code = uint8_t(file_code);
    uint16_t cell = code <= 9 ? code : uint16_t((code ^ 8) | 0x30);
    map.grid[uint8_t(x)][uint8_t(y)] = cell;
}

// Next nibble of the run record, high half of a byte first; -1 when the
// record has no more.
static int read_nibble() {
    if (nibble_data >= nibble_end) {
        return -1;
    }
    if (nibble_flag == 0) {
        nibble_flag = 1;
        return *nibble_data >> 4;
    }
    nibble_flag = 0;
    return *nibble_data++ & 0x0F;
}

// Writes the cells of one run record (its bytes after the length byte).
// Decoding stops at column 255; false when a command lacks its nibbles.
static bool decode_run(uint8_t *record, int size) {
    int y = record[0];
    int x = record[1];
    int x_end = record[2];
    nibble_data = record + 3;
    nibble_flag = 0;
    nibble_end = record + size;
    while (x < x_end) {
        int n = read_nibble();
        if (n < 0) {
            return false;
        }
        int count = n <= 7 ? n + 1 : n - 6;
        int code = 0;
        for (int k = 0; k < count && x < MAP_SIZE; k++) {
            if (n <= 7 || k == 0) {
                code = read_nibble();
                if (code < 0) {
                    return false;
                }
            }
            map_set_tile(x, y, code);
            x++;
        }
    }
    return true;
}

// Reads run records up to and including the end record.
static map_result read_runs(FILE *f) {
    uint8_t record[RUN_BUFFER_SIZE];
    for (;;) {
        int len = fgetc(f);
        if (len == EOF) {
            return MAP_NO_HEADER;
        }
        if (len < RUN_HEADER_LEN) {
            return MAP_BAD_RUN;
        }
        size_t want = size_t(len - 1);
        if (fread(record, 1, want, f) != want) {
            return MAP_BAD_RUN;
        }
        if (len == RUN_HEADER_LEN && record[0] == 0xFF && record[1] == 0xFF && record[2] == 0xFF) {
            return MAP_OK;
        }
        if (!decode_run(record, int(want))) {
            return MAP_BAD_RUN;
        }
    }
}

// Reads count records of size bytes into table; false when not one whole
// record could be read or the count exceeds the table.
static bool read_table(void *table, size_t size, size_t count, FILE *f) {
    if (count > MAX_RECORDS) {
        return false;
    }
    return fread(table, size, count, f) > 0;
}

// Marks the cells of the bases and then of the pillboxes, toggling their
// mine bits.
static void mark_records() {
    for (int k = 0; k < map.num_bases; k++) {
        uint16_t &cell = map.grid[map.base[k].x][map.base[k].y];
        cell = uint16_t((cell | GRID_BASE) ^ (GRID_MINE | GRID_MINE_SEEN));
    }
    for (int k = 0; k < map.num_pills; k++) {
        uint16_t &cell = map.grid[map.pill[k].x][map.pill[k].y];
        cell = uint16_t((cell | GRID_PILL) ^ (GRID_MINE | GRID_MINE_SEEN));
    }
}

map_result map_parse(FILE *f) {
    for (int i = 0; i < MAGIC_LEN; i++) {
        int c = fgetc(f);
        if (c != uint8_t(MAP_MAGIC[i])) { // also at the end of the file
            return MAP_BAD_MAGIC;
        }
    }
    uint8_t preamble[4];
    size_t got = fread(preamble, 1, sizeof preamble, f);
    if (got == 0) {
        return MAP_NO_PREAMBLE;
    }
    // Bytes that are missing keep their previous values.
    uint8_t *fields[4] = {&map.reserved, &map.num_pills, &map.num_bases, &map.num_starts};
    for (size_t i = 0; i < got; i++) {
        *fields[i] = preamble[i];
    }
    if (!read_table(map.pill, sizeof(pill_rec), map.num_pills, f)) {
        return MAP_BAD_PILLS;
    }
    if (!read_table(map.base, sizeof(base_rec), map.num_bases, f)) {
        return MAP_BAD_BASES;
    }
    // Three items of S bytes each: the same bytes as S start records.
    if (map.num_starts > MAX_RECORDS || map.num_starts == 0 ||
        fread(map.start, map.num_starts, 3, f) == 0) {
        return MAP_BAD_STARTS;
    }
    map_result runs = read_runs(f);
    if (runs != MAP_OK) {
        return runs;
    }
    mark_records();
    return MAP_OK;
}

map_result map_load(const char *map_path) {
    map_clear();
    FILE *f = fopen(map_path, "rb");
    if (f == nullptr) {
        return MAP_NO_FILE;
    }
    map_result result = map_parse(f);
    fclose(f);
    return result;
}

const char *map_result_message(map_result result) {
    switch (result) {
    case MAP_OK:
        return "";
    case MAP_NO_FILE:
        return "Couldn't open map!\n";
    case MAP_BAD_MAGIC:
        return "Not a valid map!\n";
    case MAP_NO_PREAMBLE:
        return "Error reading map preamble\n";
    case MAP_BAD_PILLS:
        return "Error grabbing pill data\n";
    case MAP_BAD_BASES:
        return "Error grabbing base data\n";
    case MAP_BAD_STARTS:
        return "Error grabbing start points\n";
    case MAP_NO_HEADER:
        return "Error reading header\n";
    case MAP_BAD_RUN:
        return "Couldn't load run\n";
    }
    return "";
}

FILE *map_result_stream(map_result result) {
    switch (result) {
    case MAP_BAD_BASES:
    case MAP_BAD_STARTS:
    case MAP_NO_HEADER:
    case MAP_BAD_RUN:
        return stdout;
    default:
        return stderr;
    }
}

void map_read(const char *map_path) {
    map_result result = map_load(map_path);
    if (result != MAP_OK) {
        FILE *stream = map_result_stream(result);
        fputs(map_result_message(result), stream);
        fflush(stream);
        exit(1);
    }
}
