// mazc: compiles a level source of the platform game into its ".maz" file.
//
//   mazc IN.lvl OUT.maz
//
// The source, line by line:
//   # ...                      a comment (outside the map block)
//   cell CHAR CODE             adds or changes a letter of the legend
//   map                        starts the map block: exactly 100 rows of
//   <100 rows of 100 letters>  exactly 100 letters, top row first, every
//   end                        letter from the legend; "end" closes it
//   enemy TYPE AXIS X Y TURN1 TURN2 DIR
//                              one patrolling enemy (at most 300): TYPE 1-3,
//                              AXIS h (left-right), v (up-down) or s (stands
//                              still), X Y its box's top-left world pixel,
//                              TURN1 < TURN2 the two coordinates on its axis
//                              where it reverses, DIR + (right/down) or -;
//                              a '#' after the numbers starts a comment
//
// The legend (the cell codes of the level file):
//   .  0 empty         #  1 wall 1     =  2 wall 2     %  3 wall 3
//   :  4 hidden wall   S  9 start      E 10 exit
//   > 100 turret firing right          < 101 turret firing left
//   a b c 150-152 keys A B C           A B C 153-155 doors A B C
//   *  160 ammunition  ^ 200 spike
//
// The output is 59,200 bytes of signed 32-bit little-endian numbers: the
// 10,000 cells row by row, then 300 enemy records of 16 numbers each. A bad
// source gets a message naming its line, and no output file.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int MAP_W = 100;
constexpr int MAP_H = 100;
constexpr int MAX_ENEMIES = 300;
constexpr int MAX_SPIKES = 100;
constexpr int ENEMY_FIELDS = 16;
constexpr int CELL_START = 9;
constexpr int CELL_EXIT = 10;
constexpr int CELL_SPIKE = 200;
static_assert(MAP_W * MAP_H * 4 + MAX_ENEMIES * ENEMY_FIELDS * 4 == 59200, "the level file's size");

// Field numbers of an enemy record (byte offset / 4).
enum enemy_field {
    E_X = 0,
    E_Y = 1,
    E_AXIS = 2,
    E_X_TURN1 = 3,
    E_X_TURN2 = 4,
    E_Y_TURN1 = 5,
    E_Y_TURN2 = 6,
    E_ALIVE = 12,
    E_TYPE = 13,
    E_DIR = 14,
};

struct level {
    std::vector<int32_t> cells = std::vector<int32_t>(MAP_W * MAP_H, 0);
    std::vector<std::vector<int32_t>> enemies;
};

std::runtime_error source_error(const std::string &path, int line, const std::string &what) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

std::map<char, int32_t> default_legend() {
    return {{'.', 0},   {'#', 1},   {'=', 2},   {'%', 3},   {':', 4},   {'S', 9},
            {'E', 10},  {'>', 100}, {'<', 101}, {'a', 150}, {'b', 151}, {'c', 152},
            {'A', 153}, {'B', 154}, {'C', 155}, {'*', 160}, {'^', 200}};
}

bool parse_int(const std::string &word, int32_t &value) {
    try {
        size_t used = 0;
        long long v = std::stoll(word, &used);
        if (used != word.size() || v < INT32_MIN || v > INT32_MAX) {
            return false;
        }
        value = static_cast<int32_t>(v);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Reads "enemy TYPE AXIS X Y TURN1 TURN2 DIR" into a record of 16 fields.
std::vector<int32_t> parse_enemy(std::istringstream &fields, const std::string &path, int line_no) {
    const char *form = "expected \"enemy TYPE h|v|s X Y TURN1 TURN2 +|-\"";
    std::string type_w, axis_w, x_w, y_w, t1_w, t2_w, dir_w, rest;
    if (!(fields >> type_w >> axis_w >> x_w >> y_w >> t1_w >> t2_w >> dir_w) || (fields >> rest)) {
        throw source_error(path, line_no, form);
    }
    int32_t type, x, y, t1, t2;
    if (!parse_int(type_w, type) || !parse_int(x_w, x) || !parse_int(y_w, y) ||
        !parse_int(t1_w, t1) || !parse_int(t2_w, t2) ||
        (axis_w != "h" && axis_w != "v" && axis_w != "s") || (dir_w != "+" && dir_w != "-")) {
        throw source_error(path, line_no, form);
    }
    if (type < 1 || type > 3) {
        throw source_error(path, line_no, "enemy type must be 1, 2 or 3");
    }
    if (x < 0 || y < 0 || x > MAP_W * 16 - 10 || y > MAP_H * 16 - 15) {
        throw source_error(path, line_no, "enemy outside the map");
    }
    int dir = dir_w == "+" ? 1 : 0;
    if (axis_w != "s") {
        // It reverses only on meeting a turn value exactly, moving 1 pixel a
        // frame: the start must lie between the turns and not walk away.
        int32_t start = axis_w == "h" ? x : y;
        if (t1 >= t2 || start < t1 || start > t2 || (start == t1 && dir == 0) ||
            (start == t2 && dir == 1)) {
            throw source_error(path, line_no,
                               "enemy would never turn: needs TURN1 < TURN2 with the start "
                               "between them, moving towards one");
        }
    }
    std::vector<int32_t> record(ENEMY_FIELDS, 0);
    record[E_X] = x;
    record[E_Y] = y;
    record[E_AXIS] = axis_w == "h" ? 1 : axis_w == "v" ? 2 : 0;
    record[E_X_TURN1] = axis_w == "h" ? t1 : x;
    record[E_X_TURN2] = axis_w == "h" ? t2 : x;
    record[E_Y_TURN1] = axis_w == "v" ? t1 : y;
    record[E_Y_TURN2] = axis_w == "v" ? t2 : y;
    record[E_ALIVE] = 1;
    record[E_TYPE] = type;
    record[E_DIR] = dir;
    return record;
}

level parse_level(const std::string &path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error(path + ": cannot open");
    }
    level lvl;
    std::map<char, int32_t> legend = default_legend();
    int map_line = 0; // line of "map", 0 before it
    bool map_done = false;
    int starts = 0, exits = 0, spikes = 0;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        line_no++;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (map_line && !map_done) {
            int row = line_no - map_line - 1;
            if (line == "end") {
                if (row != MAP_H) {
                    throw source_error(path, line_no,
                                       "map has " + std::to_string(row) + " rows, expected " +
                                           std::to_string(MAP_H));
                }
                map_done = true;
                if (starts == 0) {
                    throw source_error(path, map_line, "map has no start cell");
                }
                if (exits == 0) {
                    throw source_error(path, map_line, "map has no exit cell");
                }
                continue;
            }
            if (row >= MAP_H) {
                throw source_error(path, line_no,
                                   "map has more than " + std::to_string(MAP_H) +
                                       " rows (or \"end\" is missing)");
            }
            if (static_cast<int>(line.size()) != MAP_W) {
                throw source_error(path, line_no,
                                   "row of " + std::to_string(line.size()) + " letters, expected " +
                                       std::to_string(MAP_W));
            }
            for (int col = 0; col < MAP_W; col++) {
                auto found = legend.find(line[col]);
                if (found == legend.end()) {
                    throw source_error(path, line_no,
                                       std::string("unknown cell letter '") + line[col] +
                                           "' in column " + std::to_string(col));
                }
                int32_t code = found->second;
                starts += code == CELL_START;
                exits += code == CELL_EXIT;
                spikes += code == CELL_SPIKE;
                if (starts > 1 && code == CELL_START) {
                    throw source_error(path, line_no, "a second start cell");
                }
                if (spikes > MAX_SPIKES && code == CELL_SPIKE) {
                    throw source_error(path, line_no,
                                       "more than " + std::to_string(MAX_SPIKES) + " spikes");
                }
                lvl.cells[row * MAP_W + col] = code;
            }
            continue;
        }
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word[0] == '#') {
            continue;
        }
        if (word == "map") {
            if (map_done) {
                throw source_error(path, line_no, "a second map");
            }
            map_line = line_no;
        } else if (word == "cell") {
            std::string letter, code_w, rest;
            int32_t code;
            if (map_line) {
                throw source_error(path, line_no, "\"cell\" must come before the map");
            }
            if (!(fields >> letter >> code_w) || (fields >> rest) || letter.size() != 1 ||
                letter[0] <= ' ' || !parse_int(code_w, code)) {
                throw source_error(path, line_no, "expected \"cell CHAR CODE\"");
            }
            legend[letter[0]] = code;
        } else if (word == "enemy") {
            if (!map_done) {
                throw source_error(path, line_no, "enemies come after the map");
            }
            if (static_cast<int>(lvl.enemies.size()) == MAX_ENEMIES) {
                throw source_error(path, line_no,
                                   "more than " + std::to_string(MAX_ENEMIES) + " enemies");
            }
            std::istringstream enemy_fields(line.substr(0, line.find('#')));
            enemy_fields >> word;
            lvl.enemies.push_back(parse_enemy(enemy_fields, path, line_no));
        } else {
            throw source_error(path, line_no, "unknown line \"" + word + "\"");
        }
    }
    if (!map_line) {
        throw source_error(path, line_no, "no map");
    }
    if (!map_done) {
        throw source_error(path, line_no, "the map is not closed by \"end\"");
    }
    return lvl;
}

void put_int32(std::string &out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((u >> shift) & 0xff));
    }
}

void write_level(const level &lvl, const std::string &path) {
    std::string bytes;
    for (int32_t code : lvl.cells) {
        put_int32(bytes, code);
    }
    for (int i = 0; i < MAX_ENEMIES; i++) {
        // Entries past the level's enemies stay empty: alive is 0.
        std::vector<int32_t> record(ENEMY_FIELDS, 0);
        if (i < static_cast<int>(lvl.enemies.size())) {
            record = lvl.enemies[i];
        }
        for (int32_t v : record) {
            put_int32(bytes, v);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error(path + ": cannot write");
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mazc IN.lvl OUT.maz\n");
        return 2;
    }
    try {
        write_level(parse_level(argv[1]), argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mazc: %s\n", e.what());
        return 1;
    }
    return 0;
}
