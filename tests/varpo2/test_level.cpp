// Level files: layout, rejection of short files, the level start's cell scan and resets.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "actors.h"
#include "frame.h"
#include "headless.h"
#include "startup.h"
#include "test_files.h"
#include "varpo2_data_paths.h"
#include "world.h"

// The program's own start-up runs in these tests without a display: the library always
// starts without drivers, the graphics mode is a memory bitmap of the asked size, and the
// timer (which the driverless library lacks) takes no callbacks.
int _install_allegro_version_check(int system_id, int *errno_ptr, int (*atexit_ptr)(void (*)()),
                                   int version) {
    using install_fn = int (*)(int, int *, int (*)(void (*)()), int);
    // RTLD_NEXT skips this definition and finds the next one in the search order, the library's
    // own. A plain call by name would come back here and recurse. The static keeps the result, so
    // the lookup runs once.
    static install_fn library =
        reinterpret_cast<install_fn>(dlsym(RTLD_NEXT, "_install_allegro_version_check"));
    (void)system_id;
    // SYSTEM_NONE replaces whatever system the caller asked for; the other arguments pass through
    // unchanged.
    return library(SYSTEM_NONE, errno_ptr, atexit_ptr, version);
}

// Text mode leaves screen as it is; any other mode points it at a new memory bitmap, so later
// drawing and getpixel work without a display.
int set_gfx_mode(int card, int w, int h, int, int) {
    if (card != GFX_TEXT) {
        screen = create_bitmap(w, h);
    }
    return 0;
}

// Zero reports success, so start-up carries on without a timer.
int install_timer() {
    return 0;
}

// The callback is dropped and never runs, yet the caller is told it was installed.
int install_int(void (*)(), long) {
    return 0;
}

namespace {

// The first spike phases after srandom(3445). The platform's rand() then returns
// 227909726, 72401167, 1307499028, 1628291321, 1535010668, 483620452, ...; each spike
// takes depth = its first number mod 40 and dir = its second mod 2.
const struct { int depth, dir; } seeded_phases[] = {{6, 1}, {28, 1}, {28, 0}};

// A cell is named by column and row here, but stored row by row at index row * 100 + col: column
// 2, row 7 is cell 702, at byte 2808.
struct cell_put {
    int col, row;
    int32_t code;
};

// Going through uint32_t gives negative values their two's complement bytes: -7 is stored as F9 FF
// FF FF. The offset is not checked, so four bytes must remain from it to the end of the vector.
void put_le32(std::vector<unsigned char> &bytes, size_t offset, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; i++) {
        bytes[offset + i] = (unsigned char)(v >> (8 * i));
    }
}

// Writes a level file of the given size (59,200 bytes by default) holding the given cells.
std::string write_level(const char *name, const std::vector<cell_put> &cells, size_t size = 59200) {
    // The buffer is at least a full level long even when a shorter file is asked for, so any cell
    // can be stored in it. The fwrite below then cuts the file to size bytes.
    std::vector<unsigned char> bytes(59200 > size ? 59200 : size, 0);
    for (const cell_put &c : cells) {
        put_le32(bytes, 4 * size_t(c.row * 100 + c.col), c.code);
    }
    // The process id keeps test programs running at the same time from sharing a file. The caller
    // must unlink the returned path.
    std::string path = ::testing::TempDir() + name + std::to_string(getpid());
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, size, f);
    fclose(f);
    return path;
}

class LevelFile : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
    }
};

TEST_F(LevelFile, CellsAndEnemiesLieAtTheirOffsets) {
    std::vector<unsigned char> bytes(59200, 0);
    // Cells (99, 0) and (0, 1) are neighbours in the file, at indexes 99 and 100, so swapped
    // columns and rows would show. The value -7 checks the sign, and 0x01020304 has four different
    // bytes to check their order.
    const cell_put cells[] = {
        {0, 0, 1}, {99, 0, 160}, {0, 1, 9}, {42, 17, -7}, {99, 99, 0x01020304}};
    for (const cell_put &c : cells) {
        put_le32(bytes, 4 * size_t(c.row * 100 + c.col), c.code);
    }
    struct field {
        int offset;
        int32_t enemy_rec::*member;
        int32_t value;
    };
    // Offsets count from the start of a 64-byte enemy record. The bytes from 32 to 43 have no
    // entry and stay zero.
    const field fields[] = {{0, &enemy_rec::x, 321},        {4, &enemy_rec::y, -2},
                            {8, &enemy_rec::axis, 1},       {12, &enemy_rec::x_turn1, 300},
                            {16, &enemy_rec::x_turn2, 340}, {20, &enemy_rec::y_turn1, 5},
                            {24, &enemy_rec::y_turn2, 6},   {28, &enemy_rec::reserved1, 7},
                            {44, &enemy_rec::spare1, 8},    {48, &enemy_rec::alive, 1},
                            {52, &enemy_rec::type, 3},      {56, &enemy_rec::dir, 1},
                            {60, &enemy_rec::spare2, 9}};
    // The first, a middle and the last record. Record 299 starts at 40000 + 64 * 299 = 59136, so
    // its field at offset 60 fills the last four bytes of the file.
    for (int index : {0, 123, 299}) {
        for (const field &f : fields) {
            // Adding the index makes the records differ: x is 321 in record 0, 444 in record 123
            // and 620 in record 299. A loader with a wrong record size could not match all three.
            put_le32(bytes, 40000 + 64 * size_t(index) + f.offset, f.value + index);
        }
    }
    std::string path = ::testing::TempDir() + "layout" + std::to_string(getpid());
    FILE *out = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);

    ASSERT_EQ(load_level_file(path.c_str()), LEVEL_OK);
    for (const cell_put &c : cells) {
        EXPECT_EQ(map[c.row * 100 + c.col], c.code) << c.col << "," << c.row;
    }
    for (int index : {0, 123, 299}) {
        for (const field &f : fields) {
            EXPECT_EQ(enemy[index].*f.member, f.value + index) << index << " @" << f.offset;
        }
    }
    unlink(path.c_str());
}

TEST_F(LevelFile, ShortFilesAreRejectedAndLeaveTheTablesAlone) {
    // A file of 40000 bytes holds the whole cell table but no enemies and is still rejected. The
    // limit is exact: 59199 fails and 59200 passes. Bytes after that do no harm.
    const struct {
        size_t size;
        int result;
    } cases[] = {{0, LEVEL_TOO_SHORT},     {39999, LEVEL_TOO_SHORT}, {40000, LEVEL_TOO_SHORT},
                 {59199, LEVEL_TOO_SHORT}, {59200, LEVEL_OK},        {59300, LEVEL_OK}};
    for (const auto &c : cases) {
        // These marks are set again for each size, because an accepted file overwrites them with 2
        // and 0. After a rejected file both must survive, which shows that nothing was copied
        // before the length was known to be enough.
        map[5] = 77;
        enemy[0].alive = 5;
        std::string path = write_level("short", {{5, 0, 2}}, c.size);
        EXPECT_EQ(load_level_file(path.c_str()), c.result) << c.size;
        EXPECT_EQ(map[5], c.result == LEVEL_OK ? 2 : 77) << c.size;
        EXPECT_EQ(enemy[0].alive, c.result == LEVEL_OK ? 0 : 5) << c.size;
        unlink(path.c_str());
    }
    EXPECT_EQ(load_level_file("/nonexistent/level.maz"), LEVEL_CANNOT_OPEN);
}

TEST_F(LevelFile, TheLastStartCellInColumnMajorOrderPlacesThePlayer) {
    // The scan goes down each column before moving right, and the last start cell met wins. Row by
    // row, the first case would end at (3, 40); by columns it ends at (7, 2), which is pixel (112,
    // 32). In the second case the lower cell of one column wins, although it is listed first.
    const struct {
        std::vector<cell_put> cells;
        int x, y;
    } cases[] = {
        {{{3, 40, 9}, {7, 2, 9}}, 7 * 16, 2 * 16},
        {{{5, 10, 9}, {5, 3, 9}}, 5 * 16, 10 * 16},
        {{{0, 0, 9}}, 0, 0},
        {{{99, 99, 9}}, 99 * 16, 99 * 16},
    };
    for (const auto &c : cases) {
        std::string path = write_level("start", c.cells);
        // start_level takes its path from the global filename, so the temporary path and its
        // terminator must fit in that array.
        strcpy(filename, path.c_str());
        ASSERT_EQ(start_level(), LEVEL_OK);
        EXPECT_EQ(you.x, c.x);
        EXPECT_EQ(you.y, c.y);
        // Start cells that lost must still be in the map too, not just the one that placed the
        // player.
        for (const cell_put &p : c.cells) {
            EXPECT_EQ(map[p.row * 100 + p.col], CELL_START);
        }
        unlink(path.c_str());
    }
}

TEST_F(LevelFile, WithoutAStartCellThePlayerKeepsItsPlace) {
    // Neither number is a multiple of 16, so no start cell could have produced this position.
    you.x = 123;
    you.y = 456;
    std::string path = write_level("nostart", {});
    strcpy(filename, path.c_str());
    ASSERT_EQ(start_level(), LEVEL_OK);
    EXPECT_EQ(you.x, 123);
    EXPECT_EQ(you.y, 456);
    unlink(path.c_str());
}

TEST_F(LevelFile, SpikesFollowColumnMajorOrderWithSeededPhases) {
    std::string path = write_level("spikes", {{2, 7, 200}, {1, 50, 200}, {2, 3, 200}});
    strcpy(filename, path.c_str());
    // The spikes in the order of the scan, not of the list above: column 1 comes first, then
    // column 2 from the top down.
    const int where[3][2] = {{1, 50}, {2, 3}, {2, 7}};
    // The second run loads over the first. The same seed must give the same three spikes from
    // entry 0 again, with nothing appended.
    for (int run = 0; run < 2; run++) {
        srandom(3445);
        ASSERT_EQ(start_level(), LEVEL_OK);
        for (int i = 0; i < 3; i++) {
            // A spike stands 4 pixels right of its cell's left edge: column 1 gives x 20, and row
            // 50 gives y 800.
            EXPECT_EQ(spike[i].x, where[i][0] * 16 + 4);
            EXPECT_EQ(spike[i].y, where[i][1] * 16);
            EXPECT_EQ(spike[i].depth, seeded_phases[i].depth) << i;
            EXPECT_EQ(spike[i].dir, seeded_phases[i].dir) << i;
        }
        for (int i = 3; i < 100; i++) {
            EXPECT_EQ(spike[i].depth, -1);
            EXPECT_EQ(spike[i].x, -1);
        }
        EXPECT_EQ(map[7 * 100 + 2], CELL_SPIKE);
    }
    unlink(path.c_str());
}

// The program as main starts it: the folder of the program, init_all with the level
// chosen in the file selector, then the level start.
TEST_F(LevelFile, TheProgramsStartUpSeedsTheSpikePhases) {
    std::string path = write_level("seed", {{2, 7, 200}, {1, 50, 200}, {2, 3, 200}}) + ".maz";
    // write_level ends the name with the process id, so the extension that marks a level has to be
    // added by renaming. The substr call takes the four characters off again to get the old name.
    ASSERT_EQ(rename(path.substr(0, path.size() - 4).c_str(), path.c_str()), 0);
    EXPECT_EXIT(
        {
            static std::string chosen = path;
            select_file = [](const char *, char *out, const char *, int size, int, int) {
                // The lambda must convert to a plain function pointer and so cannot capture; it
                // reaches the path through the static string.
                snprintf(out, size_t(size), "%s", chosen.c_str());
                return 1;
            };
            srandom(99); // start-up must seed the generator itself
            enter_program_folder(VARPO2_GAME_DIR "/varpo2");
            init_all();
            init_level();
            for (int i = 0; i < 4; i++) {
                // The death test matches standard error, so the phases are printed there. The
                // fourth entry has no spike and must read depth -1, dir 0.
                fprintf(stderr, "%d %d;", spike[i].depth, spike[i].dir);
            }
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^6 1;28 1;28 0;-1 0;$");
    unlink(path.c_str());
}

TEST_F(LevelFile, OnlyTheFirstHundredSpikeCellsBecomeSpikes) {
    std::vector<cell_put> cells;
    // Three columns of 50 rows make 150 spike cells, 50 more than the table holds.
    for (int col = 0; col < 3; col++) {
        for (int row = 0; row < 50; row++) {
            cells.push_back({col, row, 200});
        }
    }
    std::string path = write_level("manyspikes", cells);
    strcpy(filename, path.c_str());
    srandom(3445);
    // A hundred spikes draw two numbers each, so the level start must use up 200. The number after
    // those is kept to compare with the next one drawn once the level has started.
    for (int i = 0; i < 200; i++) {
        rand();
    }
    int after = rand();
    srandom(3445);
    ASSERT_EQ(start_level(), LEVEL_OK);
    EXPECT_EQ(spike[0].x, 4);
    EXPECT_EQ(spike[0].y, 0);
    EXPECT_EQ(spike[99].x, 1 * 16 + 4); // the hundredth: column 1, row 49
    EXPECT_EQ(spike[99].y, 49 * 16);
    EXPECT_EQ(rand(), after); // the ignored cells draw no phases
    unlink(path.c_str());
}

// The level start empties every spike entry but its dir, and leaves the spikes' toggle:
// a level begun with the toggle at 1 moves its spikes first on its second frame.
TEST_F(LevelFile, ALevelStartEmptiesTheSpikesButKeepsTheirDirAndTheToggle) {
    std::string path = write_level("toggle", {{10, 20, 9}, {40, 5, 200}});
    strcpy(filename, path.c_str());
    // The spikes move on every other frame. With the toggle at 0 the depth goes from 6 to 5 on the
    // first frame and rests on the second; with 1 it rests first.
    const struct {
        int16_t tick;
        int depth_after_frame[2]; // from the first seeded phase: depth 6, rising
    } cases[] = {{0, {5, 5}}, {1, {6, 5}}};
    for (const auto &c : cases) {
        for (int i = 0; i < 100; i++) {
            // The old dir values start at 2, outside the 0 and 1 that a new phase can give, so a
            // kept dir cannot be mistaken for a fresh one.
            spike[i] = spike_rec{100 + i, 200 + i, i % 40, 2 + i};
        }
        spike_tick = c.tick;
        srandom(3445);
        init_level();
        EXPECT_EQ(spike_tick, c.tick);
        EXPECT_EQ(spike[0].x, 40 * 16 + 4);
        EXPECT_EQ(spike[0].y, 5 * 16);
        EXPECT_EQ(spike[0].depth, seeded_phases[0].depth);
        EXPECT_EQ(spike[0].dir, seeded_phases[0].dir);
        for (int i = 1; i < 100; i++) {
            EXPECT_EQ(spike[i].x, -1) << i;
            EXPECT_EQ(spike[i].y, -1) << i;
            EXPECT_EQ(spike[i].depth, -1) << i;
            EXPECT_EQ(spike[i].dir, 2 + i) << i;
        }
        view_state v;
        start_view(&v);
        for (int frame = 0; frame < 2; frame++) {
            play_frame(&v);
            EXPECT_EQ(spike[0].depth, c.depth_after_frame[frame]) << "toggle " << c.tick;
        }
    }
    unlink(path.c_str());
}

TEST_F(LevelFile, TheLevelStartResetsThePlayerAndFreesTheBullets) {
    // The fields that must be reset get values other than their starting ones, and those that must
    // be kept get values to recognise them by.
    you = player_state{};
    you.jumping = 1;
    you.health = 0;
    you.hurt_timer = 50;
    you.blink = 3;
    you.at_exit = 1;
    you.key_a = you.key_b = you.key_c = 1;
    you.ammo = 9;
    you.rise = -12;
    you.on_ground = 1;
    you.shot_cooldown = 7;
    you.turret_cooldown = 8;
    you.facing = 0;
    you.frame = 1;
    bullet[19] = bullet_rec{30, 40, 1, 1};
    you_bullet = bullet_rec{50, 60, 1, 0};
    std::string path = write_level("reset", {});
    strcpy(filename, path.c_str());
    ASSERT_EQ(start_level(), LEVEL_OK);
    EXPECT_EQ(you.jumping, 0);
    EXPECT_EQ(you.health, 3);
    EXPECT_EQ(you.hurt_timer, 0);
    EXPECT_EQ(you.blink, 30);
    EXPECT_EQ(you.at_exit, 0);
    EXPECT_EQ(you.key_a + you.key_b + you.key_c + you.ammo, 0);
    // Carried over from the previous level:
    EXPECT_EQ(you.rise, -12);
    EXPECT_EQ(you.on_ground, 1);
    EXPECT_EQ(you.shot_cooldown, 7);
    EXPECT_EQ(you.turret_cooldown, 8);
    EXPECT_EQ(you.facing, 0);
    EXPECT_EQ(you.frame, 1);
    // A bullet is freed by clearing active alone; its old position stays in the entry.
    EXPECT_EQ(bullet[19].active, 0);
    EXPECT_EQ(bullet[19].x, 30);
    EXPECT_EQ(you_bullet.active, 0);
    EXPECT_EQ(you_bullet.x, 50);
    unlink(path.c_str());
}

// init_level ends the program: "-end" with 0, a missing or short file with 1 and a line on
// standard output. Only the word "-end" itself ends it: "-ending.maz" is a level.
TEST_F(LevelFile, InitLevelEndsTheProgramForEndAndBadFiles) {
    std::string shortfile = write_level("tooshort", {}, 1000);
    std::string dir = ::testing::TempDir() + "initlevel" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    ASSERT_EQ(rename(write_level("ending", {{3, 4, 9}}).c_str(), (dir + "/-ending.maz").c_str()),
              0);
    std::string out = dir + "/stdout";
    // Status 99 comes from the exit after init_level, so it proves that init_level returned. The
    // start cell (3, 4) of that level gives the printed 48, 64.
    const struct {
        std::string name;
        int status;
        std::string printed; // on standard output; nothing may reach standard error
    } cases[] = {
        {"-end", 0, ""},
        {"-ending.maz", 99, "returned at 48, 64"},
        {"-en", 1, "\n-en does not exits.  "},
        {"/nonexistent/a.maz", 1, "\n/nonexistent/a.maz does not exits.  "},
        {shortfile, 1, "\n" + shortfile + " is too short to be a level.  "},
    };
    char *was = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0); // the names are looked up here
    for (const auto &c : cases) {
        // The child process of the death test inherits filename, so it is set before the child
        // starts.
        strcpy(filename, c.name.c_str());
        EXPECT_EXIT(
            {
                stdout_to(out);
                init_level();
                printf("returned at %d, %d", you.x, you.y);
                exit(99);
            },
            ::testing::ExitedWithCode(c.status), "^$")
            << c.name;
        // EXPECT_EXIT matches only standard error, so standard output goes to a file and is
        // compared here, after the child has ended.
        EXPECT_EQ(read_file(out), c.printed) << c.name;
    }
    // The old folder is entered again before the temporary one is removed, so the process is not
    // left in a deleted folder.
    ASSERT_EQ(chdir(was), 0);
    free(was);
    unlink(shortfile.c_str());
    std::filesystem::remove_all(dir);
}

} // namespace
