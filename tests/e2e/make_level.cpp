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

#include "level_file.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        std::cerr << "usage: make_level OUT.maz [COL,ROW=CODE | e=X,Y,AXIS,T1,T2,TYPE,DIR]...\n";
        return 2;
    }
    std::vector<uint8_t> out(LEVEL_BYTES, 0);
    for (int i = 0; i < SIZE; i++) {
        for (int edge : {0, SIZE - 1}) {
            put_cell(out, i, edge, 1);
            put_cell(out, edge, i, 1);
        }
    }
    int enemies = 0;
    for (int a = 2; a < argc; a++) {
        int x, y, axis, t1, t2, type, dir, col, row, code;
        if (sscanf(argv[a], "e=%d,%d,%d,%d,%d,%d,%d", &x, &y, &axis, &t1, &t2, &type, &dir) == 7 &&
            enemies < ENEMIES) {
            int32_t fields[ENEMY_FIELDS] = {x, y, axis, t1, t2, t1,   t2,  0,
                                            0, 0, 0,    0,  1,  type, dir, 0};
            put_enemy(out, enemies, fields);
            enemies++;
        } else if (sscanf(argv[a], "%d,%d=%d", &col, &row, &code) == 3 && col >= 0 && col < SIZE &&
                   row >= 0 && row < SIZE) {
            put_cell(out, col, row, code);
        } else {
            std::cerr << "bad argument: " << argv[a] << '\n';
            return 2;
        }
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    return file ? 0 : 1;
}
