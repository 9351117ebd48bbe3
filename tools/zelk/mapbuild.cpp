// Map builder of the tank game: writes "default.map" from the text world.
//   mapbuild WORLD.txt OUTPUT.map
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "mapcode.h"

namespace {

// Refuses records that the game could not use as the world means them: a
// start point in the sea or inside a building, a base inside a building.
void check_records(const mapcode::world &w) {
    auto terrain = [&](uint8_t x, uint8_t y) { return w.code[x][y]; };
    auto solid = [](uint8_t code) { return code == 0 || code == 8; };
    for (const auto &s : w.starts) {
        uint8_t t = terrain(s.x, s.y);
        if (t == mapcode::NOT_WRITTEN || solid(t)) {
            throw std::runtime_error("start point at " + std::to_string(s.x) + "," +
                                     std::to_string(s.y) + " is in the sea or a building");
        }
    }
    for (const auto &b : w.bases) {
        if (solid(terrain(b.x, b.y))) {
            throw std::runtime_error("base at " + std::to_string(b.x) + "," + std::to_string(b.y) +
                                     " is inside a building");
        }
    }
    for (int y = 0; y < mapcode::MAP_CELLS; y++) {
        if (w.code[255][size_t(y)] != mapcode::NOT_WRITTEN) {
            throw std::runtime_error("row " + std::to_string(y) +
                                     ": column 255 cannot be written by a run");
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mapbuild WORLD.txt OUTPUT.map\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) {
            throw std::runtime_error("cannot open the world");
        }
        mapcode::world w = mapcode::read_world(in);
        check_records(w);
        std::vector<uint8_t> bytes = mapcode::map_file(w);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mapbuild: %s: %s\n", argv[1], e.what());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
