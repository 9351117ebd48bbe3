// Writes small level files for the end-to-end tests: a 100 x 100 level walled
// on all four sides, with the cells and standing or patrolling enemies given
// on the command line.
//   make_level OUT.maz COL,ROW=CODE ... e=X,Y,AXIS,TURN1,TURN2,TYPE,DIR ...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 100;
constexpr int ENEMIES = 300;
constexpr int ENEMY_FIELDS = 16;

void put32(std::vector<uint8_t> &out, size_t offset, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; i++) {
        out[offset + size_t(i)] = uint8_t(u >> (8 * i));
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::cerr << "usage: make_level OUT.maz [COL,ROW=CODE | e=X,Y,AXIS,T1,T2,TYPE,DIR]...\n";
        return 2;
    }
    std::vector<uint8_t> out(size_t(SIZE * SIZE * 4 + ENEMIES * ENEMY_FIELDS * 4), 0);
    for (int i = 0; i < SIZE; i++) {
        for (int edge : {0, SIZE - 1}) {
            put32(out, size_t(4 * (edge * SIZE + i)), 1);
            put32(out, size_t(4 * (i * SIZE + edge)), 1);
        }
    }
    int enemies = 0;
    for (int a = 2; a < argc; a++) {
        int x, y, axis, t1, t2, type, dir, col, row, code;
        if (sscanf(argv[a], "e=%d,%d,%d,%d,%d,%d,%d", &x, &y, &axis, &t1, &t2, &type, &dir) == 7 &&
            enemies < ENEMIES) {
            size_t base = size_t(SIZE * SIZE * 4 + enemies * ENEMY_FIELDS * 4);
            int32_t fields[ENEMY_FIELDS] = {x, y, axis, t1, t2, t1,   t2,  0,
                                            0, 0, 0,    0,  1,  type, dir, 0};
            for (int f = 0; f < ENEMY_FIELDS; f++) {
                put32(out, base + size_t(4 * f), fields[f]);
            }
            enemies++;
        } else if (sscanf(argv[a], "%d,%d=%d", &col, &row, &code) == 3 && col >= 0 && col < SIZE &&
                   row >= 0 && row < SIZE) {
            put32(out, size_t(4 * (row * SIZE + col)), code);
        } else {
            std::cerr << "bad argument: " << argv[a] << '\n';
            return 2;
        }
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    return file ? 0 : 1;
}
