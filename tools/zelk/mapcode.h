// The tank game's world source and map file writer, shared by the map
// builder and the tests: reads the text world (records and a 256 x 256
// character grid) and encodes it as "default.map" with run records.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mapcode {

constexpr int MAP_CELLS = 256;
constexpr uint8_t NOT_WRITTEN = 0xFF; // a cell no run writes: it stays deep sea
constexpr int MAX_RECORD_BYTES = 255; // a run record's length byte
constexpr int MAX_TABLE = 16;         // pillboxes, bases and start points

// Grid characters and the file codes they stand for: terrains 0 .. 9, then
// 10 .. 15 for swamp, crater, road, forest, rubble and grass with a visible
// mine. Deep sea has no file code; '~' leaves the cell unwritten.
struct legend_entry {
    char symbol;
    uint8_t code;
};
constexpr legend_entry LEGEND[] = {
    {'H', 0},  {'=', 1},  {',', 2},  {'o', 3},  {'#', 4},           {'T', 5},
    {'%', 6},  {'.', 7},  {'h', 8},  {'b', 9},  {';', 10},          {'O', 11},
    {'+', 12}, {'t', 13}, {'&', 14}, {':', 15}, {'~', NOT_WRITTEN},
};

inline int code_of(char symbol) {
    for (const legend_entry &e : LEGEND) {
        if (e.symbol == symbol) {
            return e.code;
        }
    }
    return -1;
}

struct pill_record {
    uint8_t x, y, owner, state;
};
struct base_record {
    uint8_t x, y, owner; // owner 0xFF: neutral
};
struct start_record {
    uint8_t x, y, dir;
};

struct world {
    uint8_t reserved = 0;
    std::vector<pill_record> pills;
    std::vector<base_record> bases;
    std::vector<start_record> starts;
    // File code of each cell, [x][y] like the game's grid; NOT_WRITTEN
    // where the source has deep sea.
    std::array<std::array<uint8_t, MAP_CELLS>, MAP_CELLS> code;

    world() {
        for (auto &column : code) {
            column.fill(NOT_WRITTEN);
        }
    }
};

[[noreturn]] inline void source_error(int line, const std::string &what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A number of 0 .. 255 (decimal, or hexadecimal with 0x) from a record.
inline uint8_t parse_byte(const std::string &word, int line, const char *what) {
    size_t used = 0;
    long value = -1;
    try {
        value = std::stol(word, &used, 0);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != word.size() || value < 0 || value > 255) {
        source_error(line, std::string(what) + " is not a number of 0 to 255: " + word);
    }
    return uint8_t(value);
}

inline uint8_t read_byte(std::istringstream &fields, int line, const char *what) {
    std::string word;
    if (!(fields >> word)) {
        source_error(line, std::string("missing ") + what);
    }
    return parse_byte(word, line, what);
}

// Reads a world source: record lines ("pill X Y OWNER STATE", "base X Y
// OWNER" with OWNER a number or "neutral", "start X Y DIR", "reserved N"),
// comment lines starting with '#', then "grid" and 256 rows of 256 grid
// characters, row 0 (north) first. Throws std::runtime_error naming the
// line of the first mistake.
inline world read_world(std::istream &in) {
    world w;
    std::string line;
    int number = 0;
    bool grid = false;
    while (!grid && std::getline(in, line)) {
        number++;
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word[0] == '#') {
            continue;
        }
        if (word == "grid") {
            grid = true;
        } else if (word == "reserved") {
            w.reserved = read_byte(fields, number, "reserved byte");
        } else if (word == "pill") {
            pill_record p;
            p.x = read_byte(fields, number, "column");
            p.y = read_byte(fields, number, "row");
            p.owner = read_byte(fields, number, "owner");
            p.state = read_byte(fields, number, "state");
            w.pills.push_back(p);
        } else if (word == "base") {
            base_record b;
            b.x = read_byte(fields, number, "column");
            b.y = read_byte(fields, number, "row");
            std::string owner;
            if (!(fields >> owner)) {
                source_error(number, "missing owner");
            }
            b.owner = owner == "neutral" ? 0xFF : parse_byte(owner, number, "owner");
            w.bases.push_back(b);
        } else if (word == "start") {
            start_record s;
            s.x = read_byte(fields, number, "column");
            s.y = read_byte(fields, number, "row");
            s.dir = read_byte(fields, number, "heading");
            w.starts.push_back(s);
        } else {
            source_error(number, "unknown record " + word);
        }
        if (!grid && fields >> word && word[0] != '#') {
            source_error(number, "more fields than the record has: " + word);
        }
    }
    if (!grid) {
        source_error(number, "no grid");
    }
    for (int y = 0; y < MAP_CELLS; y++) {
        number++;
        if (!std::getline(in, line)) {
            source_error(number, "the grid has " + std::to_string(y) + " rows, not 256");
        }
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() != size_t(MAP_CELLS)) {
            source_error(number, "grid row " + std::to_string(y) + " is not 256 characters");
        }
        for (int x = 0; x < MAP_CELLS; x++) {
            int code = code_of(line[size_t(x)]);
            if (code < 0) {
                source_error(number, std::string("no terrain for '") + line[size_t(x)] + "'");
            }
            w.code[size_t(x)][size_t(y)] = uint8_t(code);
        }
    }
    return w;
}

// ---- Run records ----

// Writes nibbles high half first, as the game reads them.
struct nibble_writer {
    std::vector<uint8_t> bytes;
    bool half = false; // true: the next nibble goes into the low half

    void put(uint8_t n) {
        if (!half) {
            bytes.push_back(uint8_t(n << 4));
        } else {
            bytes.back() |= uint8_t(n & 15);
        }
        half = !half;
    }
};

// One command of a run: a literal of 1 .. 8 codes, or 2 .. 9 copies of one.
struct command {
    bool repeat;
    std::vector<uint8_t> codes; // literal: each cell's code; repeat: one code
    int cells;

    int nibbles() const {
        return 1 + int(codes.size());
    }
};

// Splits consecutive cells into commands: runs of three or more equal
// codes (two at the start of a group) become repeats, the rest literals.
inline std::vector<command> plan_commands(const std::vector<uint8_t> &codes) {
    std::vector<command> out;
    size_t i = 0, n = codes.size();
    auto same_from = [&](size_t at) {
        size_t k = at;
        while (k < n && codes[k] == codes[at]) {
            k++;
        }
        return k - at;
    };
    while (i < n) {
        size_t same = same_from(i);
        if (same >= 2) {
            int count = int(same < 9 ? same : 9);
            out.push_back({true, {codes[i]}, count});
            i += size_t(count);
            continue;
        }
        command lit{false, {}, 0};
        while (i < n && lit.cells < 8 && (lit.cells == 0 || same_from(i) < 3)) {
            lit.codes.push_back(codes[i]);
            lit.cells++;
            i++;
        }
        out.push_back(lit);
    }
    return out;
}

// Run records for cells x_start, x_start + 1, ... of row y, each record at
// most max_bytes long (the row is split into several runs where needed).
// The last cell must lie left of column 255, since a run's end column is a
// byte and the reader stops before it.
inline std::vector<std::vector<uint8_t>> encode_run(uint8_t y, int x_start,
                                                    const std::vector<uint8_t> &codes,
                                                    int max_bytes = MAX_RECORD_BYTES) {
    if (codes.empty() || x_start < 0 || x_start + int(codes.size()) > 255) {
        throw std::invalid_argument("a run must lie within columns 0 .. 254");
    }
    if (max_bytes < 9 || max_bytes > MAX_RECORD_BYTES) {
        throw std::invalid_argument("records must allow 9 to 255 bytes");
    }
    std::vector<std::vector<uint8_t>> records;
    std::vector<command> commands = plan_commands(codes);
    size_t next = 0;
    int x = x_start;
    while (next < commands.size()) {
        nibble_writer w;
        int first = x;
        int room = 2 * (max_bytes - 4);
        while (next < commands.size() && commands[next].nibbles() <= room) {
            const command &c = commands[next];
            w.put(uint8_t(c.repeat ? c.cells + 6 : c.cells - 1));
            for (uint8_t code : c.codes) {
                w.put(code);
            }
            room -= c.nibbles();
            x += c.cells;
            next++;
        }
        std::vector<uint8_t> record = {uint8_t(4 + w.bytes.size()), y, uint8_t(first), uint8_t(x)};
        record.insert(record.end(), w.bytes.begin(), w.bytes.end());
        records.push_back(record);
    }
    return records;
}

// Every written stretch of every row as run records; unwritten cells
// (deep sea) end a stretch.
inline std::vector<std::vector<uint8_t>> encode_grid(const world &w,
                                                     int max_bytes = MAX_RECORD_BYTES) {
    std::vector<std::vector<uint8_t>> records;
    for (int y = 0; y < MAP_CELLS; y++) {
        int x = 0;
        while (x < MAP_CELLS) {
            if (w.code[size_t(x)][size_t(y)] == NOT_WRITTEN) {
                x++;
                continue;
            }
            int start = x;
            std::vector<uint8_t> codes;
            while (x < MAP_CELLS && w.code[size_t(x)][size_t(y)] != NOT_WRITTEN) {
                codes.push_back(w.code[size_t(x)][size_t(y)]);
                x++;
            }
            for (auto &r : encode_run(uint8_t(y), start, codes, max_bytes)) {
                records.push_back(r);
            }
        }
    }
    return records;
}

// The whole map file: magic, preamble, the three tables, the runs and the
// end record.
inline std::vector<uint8_t> map_file(const world &w, int max_bytes = MAX_RECORD_BYTES) {
    auto count = [](size_t n, const char *what) {
        if (n < 1 || n > size_t(MAX_TABLE)) {
            throw std::invalid_argument(std::string("a map needs 1 to 16 ") + what);
        }
        return uint8_t(n);
    };
    std::vector<uint8_t> out = {'B', 'M', 'A', 'P', 'Z', 'E', 'L', 'K'};
    out.push_back(w.reserved);
    out.push_back(count(w.pills.size(), "pillboxes"));
    out.push_back(count(w.bases.size(), "bases"));
    out.push_back(count(w.starts.size(), "start points"));
    for (const pill_record &p : w.pills) {
        out.insert(out.end(), {p.x, p.y, p.owner, p.state, 0});
    }
    for (const base_record &b : w.bases) {
        out.insert(out.end(), {b.x, b.y, b.owner, 0, 0, 0});
    }
    for (const start_record &s : w.starts) {
        out.insert(out.end(), {s.x, s.y, s.dir});
    }
    for (const auto &r : encode_grid(w, max_bytes)) {
        out.insert(out.end(), r.begin(), r.end());
    }
    out.insert(out.end(), {0x04, 0xFF, 0xFF, 0xFF});
    return out;
}

} // namespace mapcode
