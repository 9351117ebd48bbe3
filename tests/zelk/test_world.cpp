// Tests of the terrain grid routines and the map file reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "world.h"

namespace {

using bytes = std::vector<uint8_t>;

// Builds map files byte by byte, writes them to the temporary directory and checks what the reader
// leaves in the global map or prints before it exits. The small builders stack up in file order:
// preamble, pillboxes, bases, start points, then runs and the end record. Counts are passed apart
// from the record bytes, so a file can be made to contradict itself. The map is shared by all
// tests and not reset between them, so a test sets or loads the parts it checks. Fatal errors are
// tested in a child process, because map_read ends the program on them.
const bytes END_RECORD = {0x04, 0xFF, 0xFF, 0xFF};

// Magic, reserved byte 0x5A and the counts; records follow from the caller.
bytes preamble(int pills, int bases, int starts) {
    // Twelve bytes in all: eight of magic, the reserved one and three counts. The counts are
    // stored unchecked, so 0 and 17 can be written for the failure tests.
    bytes b = {'B', 'M', 'A', 'P', 'Z', 'E', 'L', 'K', 0x5A};
    b.push_back(uint8_t(pills));
    b.push_back(uint8_t(bases));
    b.push_back(uint8_t(starts));
    return b;
}

void append(bytes &b, const bytes &more) {
    b.insert(b.end(), more.begin(), more.end());
}

// A map with one pillbox at (200, 200), one base at (201, 200), one start
// point, then the given runs and, when asked, the end record.
bytes small_map(const bytes &runs, bool closed = true) {
    bytes b = preamble(1, 1, 1);
    // Five bytes for a pillbox, six for a base and three for a start point. The reader takes them
    // in this order, and their cells lie away from the rows the run tests check.
    append(b, {200, 200, 3, 0x21, 0});
    append(b, {201, 200, 0xFF, 0, 0, 0});
    append(b, {100, 100, 4});
    append(b, runs);
    if (closed) {
        append(b, END_RECORD);
    }
    return b;
}

// The name becomes part of the path, so tests that use the same name share one file. Closing it
// here flushes the bytes before the reader opens the path.
std::string write_file(const std::string &name, const bytes &content) {
    std::string path = ::testing::TempDir() + "zelk_world_" + name + ".map";
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    return path;
}

// Reads the map with only the stream under test reaching the captured
// standard error; the other stream goes nowhere.
void read_showing(FILE *stream, const std::string &path) {
    int devnull = open("/dev/null", O_WRONLY);
    if (stream == stdout) {
        // The order matters: standard output must take over the captured stream before standard
        // error is sent away, or both would end in /dev/null. Nothing is put back, so this is only
        // for a child process that is about to exit.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
    } else {
        dup2(devnull, STDOUT_FILENO);
    }
    map_read(path.c_str());
}

uint16_t cell(int x, int y) {
    // The column is the first index, so neighbours in a row are grid[x][y] and grid[x + 1][y].
    return map.grid[x][y];
}

TEST(MapClear, FillsDeepSeaWithAMinedTenCellFrame) {
    // A marker value that clearing the grid must leave alone.
    map.num_pills = 7;
    map_clear();
    // One cell on each of the four sides, including the innermost frame columns 9 and 246. Deep
    // sea is 0x0A and the mine bits are 0x30, together 0x3A.
    for (auto xy : {std::pair{0, 0}, {9, 200}, {246, 10}, {100, 255}}) {
        EXPECT_EQ(cell(xy.first, xy.second), 0x003A) << xy.first << "," << xy.second;
    }
    for (auto xy : {std::pair{10, 10}, {245, 245}, {128, 128}}) {
        EXPECT_EQ(cell(xy.first, xy.second), 0x000A) << xy.first << "," << xy.second;
    }
    int bare = 0;
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            bare += cell(x, y) == 0x000A;
        }
    }
    // Columns and rows 10 to 245 are 236 each. The exact count rules out a frame that is too thin
    // or too thick anywhere.
    EXPECT_EQ(bare, 236 * 236);
    EXPECT_EQ(map.num_pills, 7) << "map_clear touches the grid only";
}

TEST(MapSetTile, StoresFileCodesAndClearsFlagsAndDamage) {
    // Codes 10 to 15 are the mined forms of terrain 2 to 7: code 12 becomes 12 - 8 = 4 with the
    // mine bits 0x30 added, so 0x34.
    const uint16_t expected[16] = {0, 1, 2,    3,    4,    5,    6,    7,
                                   8, 9, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};
    for (int code = 0; code < 16; code++) {
        // Sets every low bit beforehand, so a flag or damage bit that survives the write spoils
        // the comparison.
        map.grid[50][60] = 0x0FFF;
        map_set_tile(50, 60, code);
        EXPECT_EQ(cell(50, 60), expected[code]) << "file code " << code;
    }
}

TEST(MapSetTile, TakesCoordinatesAsUnsignedBytes) {
    map.grid[3][255] = 0;
    // Cut to a byte, 259 becomes 3 and -1 becomes 255, so the write lands inside the grid.
    map_set_tile(256 + 3, -1, 4);
    EXPECT_EQ(cell(3, 255), 4);
}

struct run_case {
    // Used both as the file name and as the test's suffix, so it must be unique and hold only
    // letters, digits and underscores.
    const char *name;
    bytes runs;
    int y, first_x;              // first cell checked
    std::vector<uint16_t> cells; // cells from first_x on, in row y
};

void PrintTo(const run_case &c, std::ostream *os) {
    *os << c.name;
}

class RunRecords : public ::testing::TestWithParam<run_case> {};

TEST_P(RunRecords, WriteTheirCells) {
    const run_case &c = GetParam();
    // The temporary path string lives until the whole statement ends, so the pointer from c_str()
    // stays valid during map_read.
    map_read(write_file(c.name, small_map(c.runs)).c_str());
    for (size_t k = 0; k < c.cells.size(); k++) {
        EXPECT_EQ(cell(int(c.first_x + k), c.y), c.cells[k]) << "column " << c.first_x + k;
    }
}

// A record is length, row, x_start, x_end (not included) and then 4-bit values, high half first. A
// command n below 8 is followed by n + 1 codes; from 8 on, one code is repeated n - 6 times. In
// repeat_literal the row is 20 and the columns run from 30 to 35: 9 and 4 write three cells of 4,
// then 1, 7 and 5 write two more, and column 35 keeps 0x0A.
INSTANTIATE_TEST_SUITE_P(
    MapRead, RunRecords,
    ::testing::Values(
        // Repeat 9 of road, literal 1 of grass and forest; the last low nibble is ignored.
        run_case{"repeat_literal",
                 {0x07, 0x14, 0x1E, 0x23, 0x94, 0x17, 0x50},
                 20,
                 29,
                 {0x0A, 4, 4, 4, 7, 5, 0x0A}},
        // The last command is carried out in full past x_end.
        run_case{"past_x_end",
                 {0x05, 0x14, 0x1E, 0x1F, 0xF7},
                 20,
                 29,
                 {0x0A, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0x0A}},
        // x_start not below x_end writes nothing; the runs go on after it.
        run_case{"empty_run",
                 {0x04, 0xFF, 0xFF, 0xFE, 0x05, 0x14, 0x1E, 0x1F, 0x05},
                 255,
                 254,
                 {0x3A, 0x3A}},
        run_case{"after_empty_run",
                 {0x04, 0xFF, 0xFF, 0xFE, 0x05, 0x14, 0x1E, 0x1F, 0x05},
                 20,
                 30,
                 {5, 0x0A}},
        run_case{"mined_road", {0x05, 0x14, 0x1E, 0x1F, 0x0C}, 20, 30, {0x34, 0x0A}},
        // Later runs overwrite earlier ones, the mined frame included.
        run_case{"overlap",
                 {0x05, 0x05, 0x00, 0x03, 0x97, 0x05, 0x05, 0x01, 0x02, 0x01},
                 5,
                 0,
                 {7, 1, 7, 0x3A}},
        // A run stops at column 255 and never wraps to column 0, even in
        // the middle of a command whose later codes are not in the record.
        run_case{"stops_at_255_repeat", {0x05, 0x14, 0xFE, 0xFF, 0xF7}, 20, 253, {0x3A, 7, 7}},
        run_case{"no_wrap_repeat", {0x05, 0x14, 0xFE, 0xFF, 0xF7}, 20, 0, {0x3A, 0x3A, 0x3A}},
        run_case{
            "stops_at_255_literal", {0x06, 0x14, 0xFE, 0xFF, 0x77, 0x70}, 20, 253, {0x3A, 7, 7}},
        run_case{"no_wrap_literal", {0x06, 0x14, 0xFE, 0xFF, 0x77, 0x70}, 20, 0, {0x3A}}),
    [](const ::testing::TestParamInfo<run_case> &info) { return std::string(info.param.name); });

TEST(MapRead, StoresPreambleAndRecordsAsTheyStandInTheFile) {
    bytes b = preamble(2, 1, 3);
    // Consecutive numbers make each field's value unique, so reading a record one byte off gives a
    // wrong number in every field checked.
    append(b, {10, 11, 12, 13, 14, 20, 21, 22, 23, 24});
    append(b, {30, 31, 32, 33, 34, 35});
    append(b, {40, 41, 42, 43, 44, 45, 46, 47, 48});
    append(b, END_RECORD);
    append(b, {0x01, 0x02}); // never read
    map_read(write_file("records", b).c_str());
    EXPECT_EQ(map.reserved, 0x5A);
    EXPECT_EQ(map.num_pills, 2);
    EXPECT_EQ(map.num_bases, 1);
    EXPECT_EQ(map.num_starts, 3);
    EXPECT_EQ(map.pill[1].x, 20);
    EXPECT_EQ(map.pill[1].y, 21);
    EXPECT_EQ(map.pill[1].owner, 22);
    EXPECT_EQ(map.pill[1].state, 23);
    EXPECT_EQ(map.base[0].owner, 32);
    EXPECT_EQ(map.start[2].x, 46);
    EXPECT_EQ(map.start[2].y, 47);
    EXPECT_EQ(map.start[2].dir, 48);
}

// Sixteen is the largest count accepted, one below the 17 that is refused. The last record of the
// pillboxes and of the bases is checked through its mark on the grid.
TEST(MapRead, SixteenOfEachRecordFitTheTables) {
    bytes b = preamble(16, 16, 16);
    for (int k = 0; k < 16; k++) {
        append(b, {uint8_t(100 + k), 100, 0, 0, 0});
    }
    for (int k = 0; k < 16; k++) {
        append(b, {uint8_t(100 + k), 101, 0xFF, 0, 0, 0});
    }
    for (int k = 0; k < 16; k++) {
        append(b, {uint8_t(100 + k), 102, 0});
    }
    append(b, END_RECORD);
    EXPECT_EQ(map_load(write_file("sixteen", b).c_str()), MAP_OK);
    // The cell held 0x0A. Placing a pillbox or base flips the mine bits, which adds 0x30 here.
    EXPECT_EQ(cell(115, 100), GRID_PILL | 0x3A);
    EXPECT_EQ(cell(115, 101), GRID_BASE | 0x3A);
}

// Column 60 is written with code 4 and column 61 with code 12, in row 20
// (bases), row 21 (pillboxes) and row 22 (both).
TEST(MapRead, BasesAndPillboxesMarkTheirCellsAndToggleTheMineBits) {
    // The records stand before the runs in the file, yet the marks must still be there after runs
    // have written the same cells. As map_set_tile clears flags, a mark set before such a write
    // would be lost.
    bytes b = preamble(4, 4, 1);
    append(b, {60, 21, 0, 0, 0, 61, 21, 0, 0, 0, 60, 22, 0, 0, 0, 61, 22, 0, 0, 0});
    append(b, {60, 20, 0xFF, 0, 0, 0, 61, 20, 0xFF, 0, 0, 0});
    append(b, {60, 22, 0xFF, 0, 0, 0, 61, 22, 0xFF, 0, 0, 0});
    append(b, {100, 100, 0});
    for (uint8_t y : {20, 21, 22}) {
        append(b, {0x05, y, 60, 61, 0x04, 0x05, y, 61, 62, 0x0C});
    }
    append(b, END_RECORD);
    map_read(write_file("marks", b).c_str());
    // Code 4 with a base: 0x04 flipped by 0x30 is 0x34, and the base flag 0x80 makes 0xB4. Code 12
    // starts at 0x34, loses its mine bits and ends as 0x84. In row 22 the two flips cancel out,
    // leaving 0xC4 and 0xF4.
    EXPECT_EQ(cell(60, 20), 0x00B4);
    EXPECT_EQ(cell(61, 20), 0x0084);
    EXPECT_EQ(cell(60, 21), 0x0074);
    EXPECT_EQ(cell(61, 21), 0x0044);
    EXPECT_EQ(cell(60, 22), 0x00C4);
    EXPECT_EQ(cell(61, 22), 0x00F4);
}

TEST(MapParse, StopsReadingTheMagicAtTheFirstByteThatDiffers) {
    FILE *f =
        fopen(write_file("magic_stop", {'B', 'M', 'X', 'P', 'Z', 'E', 'L', 'K'}).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(map_parse(f), MAP_BAD_MAGIC);
    // The third byte differs and is the last one consumed; reading all eight first would leave the
    // position at 8.
    EXPECT_EQ(ftell(f), 3);
    fclose(f);
}

TEST(MapLoad, RejectsTooManyRecordsBeforeWritingPastATable) {
    bytes b = preamble(17, 1, 1);
    for (int k = 0; k < 17; k++) {
        append(b, {9, 9, 9, 9, 9});
    }
    // Differs from the 9s in the records, so pillbox data that spilled into the base table would
    // be seen.
    map.base[0].x = 77;
    EXPECT_EQ(map_load(write_file("seventeen", b).c_str()), MAP_BAD_PILLS);
    EXPECT_EQ(map.base[0].x, 77);
}

struct failure_case {
    const char *name;
    bytes content;
    // Goes into a regular expression unescaped, so a message with characters special to one would
    // need escaping.
    const char *message;
    bool on_stdout;
};

void PrintTo(const failure_case &c, std::ostream *os) {
    *os << c.name;
}

class MapReadFailure : public ::testing::TestWithParam<failure_case> {};

TEST_P(MapReadFailure, PrintsItsMessageOnItsStreamAndExitsWithOne) {
    const failure_case &c = GetParam();
    std::string path = write_file(c.name, c.content);
    // Anchored at both ends: any further output on the tested stream fails the case as well.
    std::string pattern = std::string("^") + c.message + "$";
    EXPECT_EXIT(read_showing(c.on_stdout ? stdout : stderr, path), ::testing::ExitedWithCode(1),
                pattern);
}

// One pillbox record, then the given base records.
bytes with_pill(int bases, const bytes &base_bytes) {
    // The base count is independent of the bytes given, which allows a count of 0 with no records,
    // or 17 with all of them present.
    bytes b = preamble(1, bases, 1);
    append(b, {200, 200, 3, 0x21, 0});
    append(b, base_bytes);
    return b;
}

// One pillbox and one base record, then the given start-point bytes.
bytes with_starts(int starts, const bytes &start_bytes) {
    // Start points come last before the runs, so the bytes can also be cut off within them to make
    // a file that ends too early.
    bytes b = preamble(1, 1, starts);
    append(b, {200, 200, 3, 0x21, 0, 201, 200, 0xFF, 0, 0, 0});
    append(b, start_bytes);
    return b;
}

bytes magic_and(const bytes &more) {
    bytes b = {'B', 'M', 'A', 'P', 'Z', 'E', 'L', 'K'};
    append(b, more);
    return b;
}

// The pillbox message is expected on standard error, the four below it on standard output; each
// case's last field says which.
const char PILL[] = "Error grabbing pill data\n";
const char BASE[] = "Error grabbing base data\n";
const char STARTS[] = "Error grabbing start points\n";
const char HEADER[] = "Error reading header\n";
const char RUN[] = "Couldn't load run\n";

// The cases follow the file from magic to runs, each valid up to the one thing it breaks. The 17
// bases and 17 start points come with all their bytes, so only the count can be refused. A run's
// length includes its own four leading bytes, so 0 to 3 are too short. In literal_short_of_codes,
// command 2 needs three codes and gets one; in repeat_without_code, 1, 7 and 7 fill two cells and
// the repeat 9 ends the record.
INSTANTIATE_TEST_SUITE_P(
    MapRead, MapReadFailure,
    ::testing::Values(
        failure_case{
            "short_magic", {'B', 'M', 'A', 'P', 'Z', 'E', 'L'}, "Not a valid map!\n", false},
        failure_case{"wrong_magic",
                     {'B', 'M', 'A', 'P', 'Z', 'E', 'L', 'Q', 0, 1, 1, 1},
                     "Not a valid map!\n",
                     false},
        failure_case{"magic_only", magic_and({}), "Error reading map preamble\n", false},
        failure_case{"one_preamble_byte", magic_and({0}), PILL, false},
        failure_case{"three_preamble_bytes", magic_and({0, 1, 1}), PILL, false},
        failure_case{"no_pills", preamble(0, 1, 1), PILL, false},
        failure_case{"too_many_pills", preamble(17, 1, 1), PILL, false},
        failure_case{"no_bases", with_pill(0, {}), BASE, true},
        failure_case{"too_many_bases", with_pill(17, bytes(17 * 6, 0)), BASE, true},
        failure_case{"no_starts", with_starts(0, {100, 100, 0}), STARTS, true},
        failure_case{"too_many_starts", with_starts(17, bytes(51, 0)), STARTS, true},
        failure_case{"four_of_fifteen_start_bytes", with_starts(5, {1, 2, 3, 4}), STARTS, true},
        failure_case{"seven_of_fifteen_start_bytes", with_starts(5, {1, 2, 3, 4, 5, 6, 7}), HEADER,
                     true},
        failure_case{"no_end_record", small_map({0x05, 0x14, 0x1E, 0x1F, 0xF7}, false), HEADER,
                     true},
        failure_case{"length_one", small_map({0x01}, false), RUN, true},
        failure_case{"length_zero", small_map({0x00, 0x14, 0x1E, 0x1F, 0xF7}), RUN, true},
        // A short record after a long one: nothing of the long one is decoded again.
        failure_case{"length_two", small_map({0x05, 0x14, 0x1E, 0x1F, 0xF7, 0x02, 0x15}), RUN,
                     true},
        failure_case{"length_three", small_map({0x03, 0x14, 0x1E}), RUN, true},
        failure_case{"cut_short", small_map({0x07, 0x14, 0x1E, 0x23, 0x94}, false), RUN, true},
        failure_case{"end_record_cut_short", small_map({0x04, 0xFF, 0xFF}, false), RUN, true},
        failure_case{"no_command", small_map({0x04, 0x14, 0x1E, 0x23}), RUN, true},
        failure_case{"no_second_command", small_map({0x05, 0x14, 0x1E, 0x23, 0x94}), RUN, true},
        failure_case{"literal_short_of_codes", small_map({0x05, 0x14, 0x1E, 0x23, 0x27}), RUN,
                     true},
        failure_case{"repeat_without_code", small_map({0x06, 0x14, 0x1E, 0x23, 0x17, 0x79}), RUN,
                     true}),
    [](const ::testing::TestParamInfo<failure_case> &info) {
        // GoogleTest needs these suffixes to be unique within the suite and free of spaces and
        // punctuation.
        return std::string(info.param.name);
    });

TEST(MapReadFailure, MissingFile) {
    // No test writes a file of this name, so opening it fails before any byte is parsed.
    EXPECT_EXIT(read_showing(stderr, ::testing::TempDir() + "zelk_no_such.map"),
                ::testing::ExitedWithCode(1), "^Couldn't open map!\n$");
}

} // namespace
