// Writes map files for the tank game's end-to-end tests: the magic, the
// preamble, the pillbox, base and start records, run records built from the
// arguments in the order given, and the end record.
//   make_map OUT [ARG]...
//     pills=N bases=N starts=N   counts written to the preamble, with as many
//                                records (default 1 each; any value 0..255)
//     pill=X,Y base=X,Y start=X,Y,DIR
//                                place of record 0; record k lies k % 16
//                                columns east and k / 16 rows south of it
//     row=Y,X0,X1,CODE           one run writing CODE into row Y, X0..X1
//     col=X,Y0,Y1,CODE           one-cell runs writing CODE into column X
//     well=L                     a run record of exactly L bytes (4..255), row L,
//                                whose commands use up its nibbles exactly
//     starved=L                  a run record of L bytes (4..255) that runs
//                                out of nibbles before its end column
//     bare=L                     a length byte L (0..3) and its L - 1 bytes
//     noend                      leave out the end record
//     cut=N                      drop the last N bytes of the file
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

struct place {
    int x, y, dir;
};

// Commands of one run: each element a (count, code) pair; counts of 1 are
// literals, 2..9 repeats.
using commands = std::vector<std::pair<int, int>>;

// Packs commands into a run record from column x_start with the given x_end.
bytes run_record(int y, int x_start, int x_end, const commands &cmds) {
    std::vector<int> nibbles;
    for (auto [count, code] : cmds) {
        if (count == 1) {
            nibbles.push_back(0);
        } else {
            nibbles.push_back(count + 6);
        }
        nibbles.push_back(code);
    }
    if (nibbles.size() % 2 != 0) {
        nibbles.push_back(0);
    }
    bytes rec = {0, uint8_t(y), uint8_t(x_start), uint8_t(x_end)};
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        rec.push_back(uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
    }
    rec[0] = uint8_t(rec.size());
    return rec;
}

// CODE into cells X0..X1 of row Y, nine cells a command. Decoding tests the
// column only before a command, and the test x < x_end cannot pass at 255,
// so a run may end at column 255 only inside a command begun before it.
bool row_run(int y, int x0, int x1, int code, bytes &out) {
    if (x0 < 0 || x1 > 255 || x0 > x1 || x0 == 255 || code < 0 || code > 15) {
        return false;
    }
    commands cmds;
    int left = x1 - x0 + 1;
    while (left > 0) {
        int n = left == 10 ? 8 : left < 9 ? left : 9;
        cmds.push_back({n, code});
        left -= n;
    }
    bytes rec = run_record(y, x0, x1 == 255 ? 255 : x1 + 1, cmds);
    out.insert(out.end(), rec.begin(), rec.end());
    return true;
}

// A record of exactly len bytes: as many repeats of nine as leave room for
// literals in the rest of its nibble bytes, each byte one command, and x_end
// at the column the last command reaches, so every nibble is used.
bytes well_record(int len) {
    int k = len - 4;
    int repeats = 0;
    while (repeats < k && 9 * (repeats + 1) + (k - repeats - 1) <= 255) {
        repeats++;
    }
    commands cmds;
    int x = 0;
    for (int i = 0; i < k; i++) {
        int n = i < repeats ? 9 : 1;
        cmds.push_back({n, n == 1 ? x % 16 : 7});
        x += n;
    }
    return run_record(len, 0, x, cmds);
}

// A record of len bytes of one-cell literals that asks for column 255, more
// cells than its nibbles give.
bytes starved_record(int len) {
    commands cmds(size_t(len - 4), {1, 7});
    return run_record(len, 0, 255, cmds);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::cerr << "usage: make_map OUT [pills=N bases=N starts=N pill=X,Y base=X,Y "
                     "start=X,Y,DIR row=Y,X0,X1,CODE col=X,Y0,Y1,CODE well=L starved=L "
                     "bare=L noend cut=N]...\n";
        return 2;
    }
    int pills = 1, bases = 1, starts = 1, cut = 0;
    bool end = true;
    place pill = {40, 40, 0}, base = {40, 60, 0}, start = {120, 128, 0};
    bytes runs;
    for (int a = 2; a < argc; a++) {
        std::string arg = argv[a];
        int v[4];
        bool ok = true;
        if (sscanf(argv[a], "pills=%d", &v[0]) == 1) {
            pills = v[0];
        } else if (sscanf(argv[a], "bases=%d", &v[0]) == 1) {
            bases = v[0];
        } else if (sscanf(argv[a], "starts=%d", &v[0]) == 1) {
            starts = v[0];
        } else if (sscanf(argv[a], "pill=%d,%d", &v[0], &v[1]) == 2) {
            pill = {v[0], v[1], 0};
        } else if (sscanf(argv[a], "base=%d,%d", &v[0], &v[1]) == 2) {
            base = {v[0], v[1], 0};
        } else if (sscanf(argv[a], "start=%d,%d,%d", &v[0], &v[1], &v[2]) == 3) {
            start = {v[0], v[1], v[2]};
        } else if (sscanf(argv[a], "row=%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) == 4) {
            ok = v[0] >= 0 && v[0] <= 255 && row_run(v[0], v[1], v[2], v[3], runs);
        } else if (sscanf(argv[a], "col=%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) == 4) {
            ok = v[0] >= 0 && v[0] < 255 && v[1] >= 0 && v[1] <= v[2] && v[2] <= 255;
            for (int y = v[1]; ok && y <= v[2]; y++) {
                ok = row_run(y, v[0], v[0], v[3], runs);
            }
        } else if (sscanf(argv[a], "well=%d", &v[0]) == 1 && v[0] >= 4 && v[0] <= 255) {
            bytes rec = well_record(v[0]);
            runs.insert(runs.end(), rec.begin(), rec.end());
        } else if (sscanf(argv[a], "starved=%d", &v[0]) == 1 && v[0] >= 4 && v[0] <= 255) {
            bytes rec = starved_record(v[0]);
            runs.insert(runs.end(), rec.begin(), rec.end());
        } else if (sscanf(argv[a], "bare=%d", &v[0]) == 1 && v[0] >= 0 && v[0] <= 3) {
            runs.push_back(uint8_t(v[0]));
            for (int i = 1; i < v[0]; i++) {
                runs.push_back(uint8_t(4 + i));
            }
        } else if (arg == "noend") {
            end = false;
        } else if (sscanf(argv[a], "cut=%d", &v[0]) == 1 && v[0] >= 0) {
            cut = v[0];
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "bad argument: " << arg << '\n';
            return 2;
        }
    }
    if (pills < 0 || pills > 255 || bases < 0 || bases > 255 || starts < 0 || starts > 255) {
        std::cerr << "counts are single bytes\n";
        return 2;
    }

    bytes out = {'B', 'M', 'A', 'P', 'Z', 'E', 'L', 'K', 0};
    out.push_back(uint8_t(pills));
    out.push_back(uint8_t(bases));
    out.push_back(uint8_t(starts));
    auto at = [](const place &p, int k) {
        return std::pair<uint8_t, uint8_t>(uint8_t(p.x + k % 16), uint8_t(p.y + k / 16));
    };
    for (int k = 0; k < pills; k++) {
        auto [x, y] = at(pill, k);
        out.insert(out.end(), {x, y, 0, uint8_t(k), 0});
    }
    for (int k = 0; k < bases; k++) {
        auto [x, y] = at(base, k);
        out.insert(out.end(), {x, y, 0xFF, 0, 0, 0});
    }
    for (int k = 0; k < starts; k++) {
        auto [x, y] = at(start, k);
        out.insert(out.end(), {x, y, uint8_t(start.dir)});
    }
    out.insert(out.end(), runs.begin(), runs.end());
    if (end) {
        out.insert(out.end(), {0x04, 0xFF, 0xFF, 0xFF});
    }
    out.resize(out.size() - std::min(out.size(), size_t(cut)));

    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    return file ? 0 : 1;
}
