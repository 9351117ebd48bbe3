// The level compiler mazc: where cells and enemy fields land in the 59,200-byte level
// file, and the messages that reject bad sources by their line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "varpo2_data_paths.h"

namespace {

// Named after the process, since the test cases may run side by side.
const std::string source_path = "mazc_test_" + std::to_string(getpid()) + ".lvl";
const std::string output_path = "mazc_test_" + std::to_string(getpid()) + ".maz";

struct cell_place {
    int col, row;
    char letter;
};

// A source whose map is all '.', with the given letters placed, a start at (1, 1) and an
// exit at (2, 1) unless placed otherwise; extra lines follow the map. Lines: 1 "map",
// 2 to 101 the rows, 102 "end".
std::string level_source(const std::vector<cell_place> &cells, const std::string &after_map = "",
                         bool start_and_exit = true) {
    std::vector<std::string> rows(100, std::string(100, '.'));
    if (start_and_exit) {
        rows[1][1] = 'S';
        rows[1][2] = 'E';
    }
    // Placed letters are written after the default start and exit, so they can overwrite them: {1,
    // 1, '.'} gives a map with no start. Nothing here checks that col and row lie in 0 to 99.
    for (const cell_place &c : cells) {
        rows[c.row][c.col] = c.letter;
    }
    std::string text = "map\n";
    for (const std::string &r : rows) {
        text += r + "\n";
    }
    return text + "end\n" + after_map;
}

// status is the raw value from pclose: 0 means a normal exit with code 0.
struct run_result {
    int status;
    std::string output;
};

run_result compile(const std::string &source) {
    // An old output file would pass for this run's result. With it gone, empty output_bytes after
    // a rejected source show that nothing was written.
    std::remove(output_path.c_str());
    // The temporary stream is destroyed at the end of this statement, so the source is flushed and
    // closed before the compiler reads it.
    std::ofstream(source_path) << source;
    std::string command =
        std::string(VARPO2_MAZC) + " " + source_path + " " + output_path + " 2>&1";
    run_result r{0, ""};
    FILE *p = popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
        r.output += buffer;
    }
    r.status = pclose(p);
    return r;
}

std::vector<uint8_t> output_bytes() {
    std::ifstream in(output_path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first. The top byte is made unsigned before its shift, since 128 or
// more shifted by 24 does not fit an int. Bytes FF FF FF FF give -1. The caller must know that
// offset + 3 is inside the data.
int32_t int32_at(const std::vector<uint8_t> &b, size_t offset) {
    return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                static_cast<uint32_t>(b[offset + 3]) << 24);
}

// Cells are stored row by row, four bytes each: (99, 99) gives 4 * 9999 = 39996, so the map ends
// where the enemies begin, at 40000.
size_t cell_offset(int col, int row) {
    return 4 * (row * 100 + col);
}

// Entry 299, the last, starts at 40000 + 64 * 299 = 59136 and ends at 59200, the file's size.
size_t enemy_offset(int index, int field_offset) {
    return 40000 + 64 * index + field_offset;
}

} // namespace

TEST(LevelCompiler, WritesEveryLegendLetterAsItsCellCodeAtItsOffset) {
    struct legend_row {
        char letter;
        int32_t code;
    };
    const legend_row legend[] = {
        {'.', 0},   {'#', 1},   {'=', 2},   {'%', 3},   {':', 4},   {'S', 9},
        {'E', 10},  {'>', 100}, {'<', 101}, {'a', 150}, {'b', 151}, {'c', 152},
        {'A', 153}, {'B', 154}, {'C', 155}, {'*', 160}, {'^', 200},
    };
    // Letters along row 50, plus the four corners, with the start and exit among them.
    std::vector<cell_place> cells;
    for (int i = 0; i < static_cast<int>(std::size(legend)); i++) {
        cells.push_back({10 + i, 50, legend[i].letter});
    }
    // (99, 0) and (0, 99) hold different codes, so a swap of column and row shows.
    cells.push_back({0, 0, '#'});
    cells.push_back({99, 0, '='});
    cells.push_back({0, 99, '%'});
    cells.push_back({99, 99, ':'});
    // The legend letters already include S and E; the default pair would add a second start, which
    // the compiler rejects.
    run_result r = compile(level_source(cells, "", false));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<uint8_t> b = output_bytes();
    ASSERT_EQ(b.size(), 59200u);
    for (int i = 0; i < static_cast<int>(std::size(legend)); i++) {
        SCOPED_TRACE(legend[i].letter);
        EXPECT_EQ(int32_at(b, cell_offset(10 + i, 50)), legend[i].code);
    }
    EXPECT_EQ(int32_at(b, 0), 1);
    EXPECT_EQ(int32_at(b, cell_offset(99, 0)), 2);
    EXPECT_EQ(int32_at(b, cell_offset(0, 99)), 3);
    EXPECT_EQ(int32_at(b, 39996), 4);
    EXPECT_EQ(int32_at(b, cell_offset(9, 50)), 0);
    EXPECT_EQ(int32_at(b, cell_offset(10, 51)), 0);
}

TEST(LevelCompiler, CellLinesAddLettersForAnyCode) {
    // 157 and -1 are codes that no legend letter has; the '#' shows that the built-in letters
    // still work beside added ones.
    run_result r =
        compile("cell x 157\ncell - -1\n" + level_source({{5, 7, 'x'}, {6, 7, '-'}, {7, 7, '#'}}));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<uint8_t> b = output_bytes();
    EXPECT_EQ(int32_at(b, cell_offset(5, 7)), 157);
    EXPECT_EQ(int32_at(b, cell_offset(6, 7)), -1);
    EXPECT_EQ(int32_at(b, cell_offset(7, 7)), 1);
}

TEST(LevelCompiler, WritesEnemyFieldsAtTheirOffsetsAndLeavesTheRestEmpty) {
    run_result r = compile(level_source({}, "enemy 1 h 100 33 96 200 +\n"
                                            "enemy 3 v 64 40 17 81 -   # a comment\n"
                                            "enemy 2 s 300 1 0 0 +\n"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<uint8_t> b = output_bytes();
    ASSERT_EQ(b.size(), 59200u);
    struct field_row {
        int enemy, offset;
        int32_t value;
    };
    // Entries follow the order of the source lines, not the type at offset 52: the type 3 enemy on
    // the second line is entry 1. The turning points go to offsets 12 and 16 for h, but to 20 and
    // 24 for v.
    const field_row fields[] = {
        // a horizontal patroller, moving right
        {0, 0, 100},
        {0, 4, 33},
        {0, 8, 1},
        {0, 12, 96},
        {0, 16, 200},
        {0, 48, 1},
        {0, 52, 1},
        {0, 56, 1},
        // a vertical patroller, moving up
        {1, 0, 64},
        {1, 4, 40},
        {1, 8, 2},
        {1, 20, 17},
        {1, 24, 81},
        {1, 48, 1},
        {1, 52, 3},
        {1, 56, 0},
        // one standing still
        {2, 8, 0},
        {2, 48, 1},
        {2, 52, 2},
        // reserved and spare fields stay 0; the unused entries are empty
        {0, 28, 0},
        {0, 40, 0},
        {0, 44, 0},
        {0, 60, 0},
        {3, 48, 0},
        {299, 48, 0},
    };
    for (const field_row &f : fields) {
        SCOPED_TRACE(std::to_string(f.enemy) + ":" + std::to_string(f.offset));
        EXPECT_EQ(int32_at(b, enemy_offset(f.enemy, f.offset)), f.value);
    }
}

TEST(LevelCompiler, RejectsBadSourcesNamingTheLine) {
    std::string rows_99 = level_source({});
    rows_99.erase(rows_99.find('\n') + 1, 101); // drops row 0 (100 letters and its line end)
    std::string rows_101 = level_source({});
    rows_101.insert(rows_101.find("end\n"), std::string(100, '.') + "\n");
    std::string short_row = level_source({});
    // Row 1 fills positions 105 to 204, so the search from 200 finds its line end at 205.
    short_row.erase(short_row.find('\n', 200) - 1, 1); // row 1 loses a letter
    std::string long_row = level_source({});
    long_row.insert(4 + 101 * 5, "."); // row 5 gains a letter
    std::string many_enemies;
    for (int i = 0; i < 301; i++) {
        many_enemies += "enemy 1 h 100 33 96 200 +\n";
    }
    struct bad_row {
        const char *what;
        std::string source;
        int line;
        const char *message;
    };
    const bad_row bad[] = {
        {"unknown letter", level_source({{40, 9, 'Q'}}), 11, "unknown cell letter 'Q'"},
        {"short row", short_row, 3, "row of 99 letters"},
        {"long row", long_row, 7, "row of 101 letters"},
        {"99 rows", rows_99, 101, "map has 99 rows"},
        {"101 rows", rows_101, 102, "more than 100 rows"},
        {"no start", level_source({{1, 1, '.'}}), 1, "no start"},
        {"no exit", level_source({{2, 1, '.'}}), 1, "no exit"},
        {"two starts", level_source({{9, 9, 'S'}}), 11, "a second start"},
        {"enemy fields", level_source({}, "enemy 1 h 100 33 96 +\n"), 103, "expected \"enemy"},
        {"enemy axis", level_source({}, "enemy 1 x 100 33 96 200 +\n"), 103, "expected \"enemy"},
        {"enemy type", level_source({}, "enemy 4 h 100 33 96 200 +\n"), 103, "type must be"},
        {"enemy that never turns", level_source({}, "\nenemy 1 h 300 33 96 200 +\n"), 104,
         "never turn"},
        {"too many enemies", level_source({}, many_enemies), 403, "more than 300 enemies"},
        {"enemy before the map", "enemy 1 h 100 33 96 200 +\n" + level_source({}), 1,
         "enemies come after the map"},
        {"unknown line", "level one\n" + level_source({}), 1, "unknown line"},
        {"no map", "# only a comment\n", 1, "no map"},
    };
    for (const bad_row &b : bad) {
        SCOPED_TRACE(b.what);
        run_result r = compile(b.source);
        EXPECT_NE(r.status, 0);
        // The colons on both sides make the number match whole: ":1:" is not found in ":11:".
        EXPECT_NE(r.output.find(source_path + ":" + std::to_string(b.line) + ":"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(b.message), std::string::npos) << r.output;
        EXPECT_TRUE(output_bytes().empty()) << "a rejected source left an output file";
    }
}
