// World globals of the platform game and the reader of level files.
#include "world.h"

#include <cstring>

int32_t map[MAP_W * MAP_H];
enemy_rec enemy[MAX_ENEMIES];
spike_rec spike[MAX_SPIKES];
bullet_rec bullet[MAX_BULLETS];
bullet_rec you_bullet;
player_state you;
char filename[150];
int single_or_multi = -1;
FILE *levels;
std::atomic<int> game_time{0};
int redraw_flag;
BITMAP *buff;
BITMAP *buff2;
DATAFILE *data;

static unsigned char level_bytes[LEVEL_FILE_BYTES];

// Signed 32-bit little-endian integer at p.
static int32_t read_le32(const unsigned char *p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}

// Reads the whole file first, so a short file leaves the tables untouched.
int load_level_file(const char *path) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) {
        return LEVEL_CANNOT_OPEN;
    }
    size_t got = fread(level_bytes, 1, sizeof(level_bytes), f);
    fclose(f);
    if (got < sizeof(level_bytes)) {
        return LEVEL_TOO_SHORT;
    }
    for (int i = 0; i < MAP_W * MAP_H; i++) {
        map[i] = read_le32(level_bytes + 4 * i);
    }
    const unsigned char *p = level_bytes + LEVEL_MAP_BYTES;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        int32_t fields[16];
        for (int k = 0; k < 16; k++) {
            fields[k] = read_le32(p + 64 * i + 4 * k);
        }
        memcpy(&enemy[i], fields, sizeof(enemy_rec));
    }
    return LEVEL_OK;
}
