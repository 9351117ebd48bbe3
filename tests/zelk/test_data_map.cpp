// The built world "default.map": the game's reader loads exactly what the
// world source holds, the run encoder round-trips any row through that
// reader, and the world offers what a drive needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mapcode.h"
#include "world.h"
#include "zelk_data_paths.h"

namespace {

mapcode::world read_source() {
    std::ifstream in(ZELK_WORLD_SOURCE);
    return mapcode::read_world(in);
}

std::vector<uint8_t> read_file(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

bool in_frame(int x, int y) {
    return x < 10 || x > 245 || y < 10 || y > 245;
}

// The cell the map format promises for a source: file codes 0 .. 9 as
// they are, 10 .. 15 as swamp .. grass with a visible mine (0x30), deep
// sea where nothing is written (mined in the ten-cell frame), then the
// base and pillbox marks, each toggling the mine bits.
uint16_t expected_cell(const mapcode::world &w, int x, int y) {
    uint8_t code = w.code[size_t(x)][size_t(y)];
    uint16_t cell;
    if (code == mapcode::NOT_WRITTEN) {
        cell = in_frame(x, y) ? 0x3A : 0x0A;
    } else if (code <= 9) {
        cell = code;
    } else {
        cell = uint16_t((code ^ 8) | 0x30);
    }
    for (const auto &b : w.bases) {
        if (b.x == x && b.y == y) {
            cell = uint16_t((cell | 0x80) ^ 0x30);
        }
    }
    for (const auto &p : w.pills) {
        if (p.x == x && p.y == y) {
            cell = uint16_t((cell | 0x40) ^ 0x30);
        }
    }
    return cell;
}

// Loads a world through a map file and the game's reader, and compares
// every cell and record with what the source says.
void expect_loads_as_written(const mapcode::world &w, const char *path) {
    map_read(path);
    ASSERT_EQ(map.num_pills, w.pills.size());
    ASSERT_EQ(map.num_bases, w.bases.size());
    ASSERT_EQ(map.num_starts, w.starts.size());
    for (size_t k = 0; k < w.pills.size(); k++) {
        EXPECT_EQ(map.pill[k].x, w.pills[k].x);
        EXPECT_EQ(map.pill[k].y, w.pills[k].y);
        EXPECT_EQ(map.pill[k].owner, w.pills[k].owner);
        EXPECT_EQ(map.pill[k].state, w.pills[k].state);
    }
    for (size_t k = 0; k < w.bases.size(); k++) {
        EXPECT_EQ(map.base[k].x, w.bases[k].x);
        EXPECT_EQ(map.base[k].y, w.bases[k].y);
        EXPECT_EQ(map.base[k].owner, w.bases[k].owner);
    }
    for (size_t k = 0; k < w.starts.size(); k++) {
        EXPECT_EQ(map.start[k].x, w.starts[k].x);
        EXPECT_EQ(map.start[k].y, w.starts[k].y);
        EXPECT_EQ(map.start[k].dir, w.starts[k].dir);
    }
    int wrong = 0;
    for (int x = 0; x < 256; x++) {
        for (int y = 0; y < 256; y++) {
            uint16_t want = expected_cell(w, x, y);
            if (map.grid[x][y] != want && wrong++ < 10) {
                ADD_FAILURE() << "cell " << x << "," << y << " is " << std::hex << map.grid[x][y]
                              << ", the source says " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// What a walk over a file's run records finds, following the format: the
// command nibbles and where each record's last command ends.
struct run_census {
    int records = 0, literals = 0, repeats = 0, longest = 0;
    bool ends_at_x_end = true; // no command writes past its record's end column
};

run_census census(const std::vector<uint8_t> &file, size_t first_run) {
    run_census c;
    size_t at = first_run;
    while (at < file.size()) {
        size_t len = file[at];
        if (len == 4 && file[at + 1] == 0xFF && file[at + 2] == 0xFF && file[at + 3] == 0xFF) {
            break;
        }
        c.records++;
        c.longest = std::max(c.longest, int(len));
        int x = file[at + 2], x_end = file[at + 3];
        size_t nib = 0;
        auto next = [&]() {
            uint8_t byte = file[at + 4 + nib / 2];
            return nib++ % 2 == 0 ? byte >> 4 : byte & 15;
        };
        while (x < x_end) {
            int n = next();
            if (n <= 7) {
                c.literals++;
                for (int k = 0; k <= n; k++) {
                    next();
                }
                x += n + 1;
            } else {
                c.repeats++;
                next();
                x += n - 6;
            }
        }
        c.ends_at_x_end = c.ends_at_x_end && x == x_end && (nib + 1) / 2 == len - 4;
        at += len;
    }
    return c;
}

size_t first_run_offset(const mapcode::world &w) {
    return 12 + 5 * w.pills.size() + 6 * w.bases.size() + 3 * w.starts.size();
}

TEST(BuiltWorld, GameReaderLoadsEveryCellAndRecordOfTheSource) {
    expect_loads_as_written(read_source(), ZELK_MAP_PATH);
}

TEST(BuiltWorld, RunsUseBothCommandKindsAndEndWhereTheySay) {
    run_census c = census(read_file(ZELK_MAP_PATH), first_run_offset(read_source()));
    EXPECT_GT(c.records, 236);
    EXPECT_GT(c.literals, 0);
    EXPECT_GT(c.repeats, 0);
    EXPECT_LE(c.longest, 255);
    EXPECT_TRUE(c.ends_at_x_end);
}

// A world of random rows: stretches of random codes with runs of equal
// codes among them, gaps of deep sea between, and the records on cells
// of their own.
mapcode::world random_world(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    mapcode::world w;
    for (int y = 0; y < 256; y += pick(1, 4)) {
        int x = pick(0, 40);
        while (x < 255) {
            int end = std::min(254, x + pick(0, 120)); // the stretch is x .. end
            while (x <= end) {
                uint8_t code = uint8_t(pick(0, 15));
                int same = pick(0, 3) == 0 ? pick(2, 14) : 1;
                for (int s = 0; s < same && x <= end; s++, x++) {
                    w.code[size_t(x)][size_t(y)] = code;
                }
            }
            x += pick(1, 30);
        }
    }
    w.pills.push_back({3, 3, 0, 15});
    w.bases.push_back({5, 3, 0xFF});
    w.bases.push_back({3, 3, 1}); // shares the pillbox's cell
    w.starts.push_back({7, 3, 4});
    return w;
}

TEST(RunEncoder, RandomRowsComeBackThroughTheGameReader) {
    const std::string path = "random_rows.map";
    struct limit_case {
        unsigned seed;
        int max_bytes; // record length the encoder must keep to
    } cases[] = {{1, 255}, {2, 255}, {3, 40}, {4, 9}};
    for (const limit_case &c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", records of at most " +
                     std::to_string(c.max_bytes) + " bytes");
        mapcode::world w = random_world(c.seed);
        std::vector<uint8_t> file = mapcode::map_file(w, c.max_bytes);
        write_file(path, file);
        expect_loads_as_written(w, path.c_str());
        run_census census_of = census(file, first_run_offset(w));
        EXPECT_LE(census_of.longest, c.max_bytes);
        EXPECT_GT(census_of.literals, 0);
        EXPECT_GT(census_of.repeats, 0);
        EXPECT_TRUE(census_of.ends_at_x_end);
    }
    std::remove(path.c_str());
}

TEST(RunEncoder, LongRowsSplitIntoSeveralRecords) {
    // 254 cells of alternating codes need 286 nibbles, more than one
    // record of 40 bytes holds.
    std::vector<uint8_t> codes;
    for (int x = 0; x < 254; x++) {
        codes.push_back(uint8_t(x % 2 ? 7 : 4));
    }
    auto records = mapcode::encode_run(20, 0, codes, 40);
    ASSERT_GT(records.size(), 1u);
    int x = 0;
    for (const auto &r : records) {
        EXPECT_LE(r.size(), 40u);
        EXPECT_EQ(r[0], r.size());
        EXPECT_EQ(r[1], 20);
        EXPECT_EQ(r[2], x) << "each record goes on where the last stopped";
        x = r[3];
    }
    EXPECT_EQ(x, 254);
}

TEST(RunEncoder, RefusesCellsItCannotClose) {
    // A run's end column is a byte and the reader stops before it, so
    // column 255 cannot be the last cell of a run.
    EXPECT_THROW(mapcode::encode_run(0, 250, std::vector<uint8_t>(6, 7)), std::invalid_argument);
    EXPECT_THROW(mapcode::encode_run(0, 10, {}), std::invalid_argument);
    EXPECT_NO_THROW(mapcode::encode_run(0, 249, std::vector<uint8_t>(6, 7)));
}

int terrain_of(const mapcode::world &w, int x, int y) {
    uint8_t code = w.code[size_t(x)][size_t(y)];
    if (code == mapcode::NOT_WRITTEN) {
        return TERRAIN_DEEP_SEA;
    }
    return code <= 9 ? code : code ^ 8;
}

bool is_water(int terrain) {
    return terrain == TERRAIN_RIVER || terrain == TERRAIN_BOAT || terrain == TERRAIN_DEEP_SEA;
}

TEST(BuiltWorld, OffersOwnAndOtherPlayersPillboxesAndBases) {
    mapcode::world w = read_source();
    ASSERT_LE(w.pills.size(), 16u);
    ASSERT_LE(w.bases.size(), 16u);
    ASSERT_LE(w.starts.size(), 16u);
    int own_pills = 0, other_pills = 0, own_bases = 0, neutral_bases = 0, other_bases = 0;
    for (const auto &p : w.pills) {
        (p.owner == 0 ? own_pills : other_pills)++;
    }
    for (const auto &b : w.bases) {
        (b.owner == 0 ? own_bases : b.owner == 0xFF ? neutral_bases : other_bases)++;
    }
    EXPECT_GT(own_pills, 0);
    EXPECT_GT(other_pills, 0);
    EXPECT_GT(own_bases, 0);
    EXPECT_GT(neutral_bases, 0);
    EXPECT_GT(other_bases, 0);
}

TEST(BuiltWorld, StartsOnLandOrAtTheShore) {
    // A tank starts with a boat, so a start may lie on land or in shallow
    // water beside it, never in deep sea or inside a building. The game
    // almost always picks the first start point.
    mapcode::world w = read_source();
    ASSERT_GE(w.starts.size(), 2u);
    for (const auto &s : w.starts) {
        SCOPED_TRACE("start " + std::to_string(s.x) + "," + std::to_string(s.y));
        int t = terrain_of(w, s.x, s.y);
        EXPECT_NE(t, TERRAIN_DEEP_SEA);
        EXPECT_NE(t, TERRAIN_BUILDING);
        EXPECT_NE(t, TERRAIN_HALF_BUILDING);
        EXPECT_FALSE(in_frame(s.x, s.y));
        bool land_beside = !is_water(t);
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                land_beside = land_beside || !is_water(terrain_of(w, s.x + dx, s.y + dy));
            }
        }
        EXPECT_TRUE(land_beside);
    }
}

TEST(BuiltWorld, OtherPlayersBasesStandWhereTheirHarbourPictureFits) {
    // Another player's base shares its picture with the road that ends at
    // water to the north and west and goes on east and south.
    mapcode::world w = read_source();
    for (const auto &b : w.bases) {
        if (b.owner == 0 || b.owner == 0xFF) {
            continue;
        }
        SCOPED_TRACE("base at " + std::to_string(b.x) + "," + std::to_string(b.y));
        EXPECT_EQ(terrain_of(w, b.x, b.y), TERRAIN_ROAD);
        EXPECT_TRUE(is_water(terrain_of(w, b.x, b.y - 1)));
        EXPECT_TRUE(is_water(terrain_of(w, b.x - 1, b.y)));
        EXPECT_EQ(terrain_of(w, b.x + 1, b.y), TERRAIN_ROAD);
        EXPECT_EQ(terrain_of(w, b.x, b.y + 1), TERRAIN_ROAD);
    }
}

TEST(WorldSource, MistakesAreReportedWithTheirLine) {
    const std::string row(256, '~');
    const std::string grid = "grid\n" + [&] {
        std::string rows;
        for (int y = 0; y < 256; y++) {
            rows += row + "\n";
        }
        return rows;
    }();
    struct mistake {
        std::string source;
        const char *message; // part of the error
    } cases[] = {
        {"pill 1 2 0\n" + grid, "line 1: missing state"},
        {"# a comment\nbase 1 2 owner\n" + grid, "line 2: owner is not a number"},
        {"start 300 2 4\n" + grid, "line 1: column is not a number of 0 to 255: 300"},
        {"tree 1 2\n" + grid, "line 1: unknown record tree"},
        {"start 1 2 4 5\n" + grid, "line 1: more fields"},
        {"start 1 2 4\n", "no grid"},
        {"grid\n" + row + "\n", "line 3: the grid has 1 rows"},
        {"grid\n" + std::string(255, '.') + "\n", "line 2: grid row 0 is not 256"},
        {"grid\n" + std::string(255, '.') + "?\n", "line 2: no terrain for '?'"},
    };
    for (const mistake &m : cases) {
        std::istringstream in(m.source);
        try {
            mapcode::read_world(in);
            ADD_FAILURE() << "no error for: " << m.source.substr(0, 20);
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(m.message), std::string::npos)
                << e.what() << " does not say: " << m.message;
        }
    }
}

TEST(WorldSource, LegendGivesEachCharacterItsFileCode) {
    // One grid row of every character, in the order of the file codes.
    std::string row = "H=,o#T%.hb;O+t&:";
    row += std::string(256 - row.size(), '~');
    std::string source = "base 0 1 neutral\ngrid\n" + row + "\n";
    for (int y = 1; y < 256; y++) {
        source += std::string(256, '~') + "\n";
    }
    std::istringstream in(source);
    mapcode::world w = mapcode::read_world(in);
    for (int x = 0; x < 16; x++) {
        EXPECT_EQ(w.code[size_t(x)][0], x) << "character " << row[size_t(x)];
    }
    EXPECT_EQ(w.code[16][0], mapcode::NOT_WRITTEN);
    ASSERT_EQ(w.bases.size(), 1u);
    EXPECT_EQ(w.bases[0].owner, 0xFF);
}

} // namespace
