// Writes hostile level files for the platform game's end-to-end tests.
//   make_bad_level noise OUT SIZE SEED   SIZE bytes from a seeded generator
//   make_bad_level codes OUT FIRST LAST  every cell takes the next code of
//                                        FIRST..LAST in turn, row by row, and
//                                        all 300 enemies live far outside the
//                                        map or at its edges
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "level_file.h"

namespace {

constexpr int32_t FAR = 1000000;

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t s = seed == 0 ? 0x9E3779B9u : seed;
    for (uint8_t &b : out) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        b = uint8_t(s >> 24);
    }
    return out;
}

// Enemy i: a place from the far side of the map to its edges, each axis
// with turn values either just around the place or a million pixels off.
void far_enemy(std::vector<uint8_t> &out, int i) {
    static const int32_t places[] = {-FAR, -17, -1, 0, 800, 1590, 1600, FAR};
    static const int32_t axes[] = {1, 2, 0, -3, 7};
    int32_t x = places[i % 8];
    int32_t y = places[i / 8 % 8];
    int32_t axis = axes[i / 64 % 5];
    int32_t reach = i % 2 == 0 ? 40 : FAR;
    int32_t fields[ENEMY_FIELDS] = {x,         y, axis, x - reach, x + reach, y - reach,
                                    y + reach, 0, 0,    0,         0,         0,
                                    1,     // alive
                                    i % 5, // type: 0 and 4 draw nothing
                                    i % 3, // dir: 2 stands still
                                    0};
    put_enemy(out, i, fields);
}

std::vector<uint8_t> codes(int32_t first, int32_t last) {
    std::vector<uint8_t> out(LEVEL_BYTES, 0);
    int32_t span = last - first + 1;
    for (int i = 0; i < SIZE * SIZE; i++) {
        put32(out, size_t(4 * i), first + i % span);
    }
    for (int i = 0; i < ENEMIES; i++) {
        far_enemy(out, i);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<uint8_t> out;
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "noise" && argc == 5) {
        out = noise(size_t(strtoul(argv[3], nullptr, 10)), uint32_t(strtoul(argv[4], nullptr, 10)));
    } else if (mode == "codes" && argc == 5 && atoi(argv[3]) <= atoi(argv[4])) {
        out = codes(atoi(argv[3]), atoi(argv[4]));
    } else {
        std::cerr << "usage: make_bad_level noise OUT SIZE SEED | codes OUT FIRST LAST\n";
        return 2;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    return file ? 0 : 1;
}
