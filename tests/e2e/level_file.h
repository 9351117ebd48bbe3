// The level file's layout as the end-to-end generators write it: 100 x 100
// cell codes, then 300 enemy records of 16 fields, all little-endian int32.
// Written out here rather than taken from the game, so that a mistake in the
// game's own layout shows up in the tests.
#ifndef E2E_LEVEL_FILE_H
#define E2E_LEVEL_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SIZE = 100;
constexpr int ENEMIES = 300;
constexpr int ENEMY_FIELDS = 16;
constexpr size_t LEVEL_BYTES = size_t(SIZE * SIZE * 4 + ENEMIES * ENEMY_FIELDS * 4);

inline void put32(std::vector<uint8_t> &out, size_t offset, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; i++) {
        out[offset + size_t(i)] = uint8_t(u >> (8 * i));
    }
}

inline void put_cell(std::vector<uint8_t> &out, int col, int row, int32_t code) {
    put32(out, size_t(4 * (row * SIZE + col)), code);
}

inline void put_enemy(std::vector<uint8_t> &out, int i, const int32_t (&fields)[ENEMY_FIELDS]) {
    size_t base = size_t(SIZE * SIZE * 4 + i * ENEMY_FIELDS * 4);
    for (int f = 0; f < ENEMY_FIELDS; f++) {
        put32(out, base + size_t(4 * f), fields[f]);
    }
}

#endif
