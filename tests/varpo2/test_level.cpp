// Level files: layout, rejection of short files, the level start's cell scan and resets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "startup.h"
#include "world.h"

namespace {

struct cell_put {
    int col, row;
    int32_t code;
};

void put_le32(std::vector<unsigned char> &bytes, size_t offset, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; i++) {
        bytes[offset + i] = (unsigned char)(v >> (8 * i));
    }
}

// Writes a level file of the given size (59,200 bytes by default) holding the given cells.
std::string write_level(const char *name, const std::vector<cell_put> &cells, size_t size = 59200) {
    std::vector<unsigned char> bytes(59200 > size ? 59200 : size, 0);
    for (const cell_put &c : cells) {
        put_le32(bytes, 4 * size_t(c.row * 100 + c.col), c.code);
    }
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
    const field fields[] = {{0, &enemy_rec::x, 321},        {4, &enemy_rec::y, -2},
                            {8, &enemy_rec::axis, 1},       {12, &enemy_rec::x_turn1, 300},
                            {16, &enemy_rec::x_turn2, 340}, {20, &enemy_rec::y_turn1, 5},
                            {24, &enemy_rec::y_turn2, 6},   {28, &enemy_rec::reserved1, 7},
                            {44, &enemy_rec::spare1, 8},    {48, &enemy_rec::alive, 1},
                            {52, &enemy_rec::type, 3},      {56, &enemy_rec::dir, 1},
                            {60, &enemy_rec::spare2, 9}};
    for (int index : {0, 123, 299}) {
        for (const field &f : fields) {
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
    const struct {
        size_t size;
        int result;
    } cases[] = {{0, LEVEL_TOO_SHORT},     {39999, LEVEL_TOO_SHORT}, {40000, LEVEL_TOO_SHORT},
                 {59199, LEVEL_TOO_SHORT}, {59200, LEVEL_OK},        {59300, LEVEL_OK}};
    for (const auto &c : cases) {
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
        strcpy(filename, path.c_str());
        ASSERT_EQ(start_level(), LEVEL_OK);
        EXPECT_EQ(you.x, c.x);
        EXPECT_EQ(you.y, c.y);
        for (const cell_put &p : c.cells) {
            EXPECT_EQ(map[p.row * 100 + p.col], CELL_START);
        }
        unlink(path.c_str());
    }
}

TEST_F(LevelFile, WithoutAStartCellThePlayerKeepsItsPlace) {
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
    srandom(3445);
    int depth[3], dir[3];
    for (int i = 0; i < 3; i++) {
        depth[i] = rand() % 40;
        dir[i] = rand() % 2;
    }
    const int where[3][2] = {{1, 50}, {2, 3}, {2, 7}};
    for (int run = 0; run < 2; run++) {
        srandom(3445);
        ASSERT_EQ(start_level(), LEVEL_OK);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(spike[i].x, where[i][0] * 16 + 4);
            EXPECT_EQ(spike[i].y, where[i][1] * 16);
            EXPECT_EQ(spike[i].depth, depth[i]);
            EXPECT_EQ(spike[i].dir, dir[i]);
        }
        for (int i = 3; i < 100; i++) {
            EXPECT_EQ(spike[i].depth, -1);
            EXPECT_EQ(spike[i].x, -1);
        }
        EXPECT_EQ(map[7 * 100 + 2], CELL_SPIKE);
    }
    unlink(path.c_str());
}

TEST_F(LevelFile, OnlyTheFirstHundredSpikeCellsBecomeSpikes) {
    std::vector<cell_put> cells;
    for (int col = 0; col < 3; col++) {
        for (int row = 0; row < 50; row++) {
            cells.push_back({col, row, 200});
        }
    }
    std::string path = write_level("manyspikes", cells);
    strcpy(filename, path.c_str());
    srandom(3445);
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

TEST_F(LevelFile, TheLevelStartResetsThePlayerAndFreesTheBullets) {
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
    EXPECT_EQ(bullet[19].active, 0);
    EXPECT_EQ(bullet[19].x, 30);
    EXPECT_EQ(you_bullet.active, 0);
    EXPECT_EQ(you_bullet.x, 50);
    unlink(path.c_str());
}

// init_level ends the program: "-end" with 0, a missing or short file with 1 and a line.
TEST_F(LevelFile, InitLevelEndsTheProgramForEndAndBadFiles) {
    std::string shortfile = write_level("tooshort", {}, 1000);
    const struct {
        std::string name;
        int status;
        std::string message;
    } cases[] = {
        {"-end", 0, "^$"},
        {"/nonexistent/a.maz", 1, "^\n/nonexistent/a.maz does not exits.  $"},
        {shortfile, 1, "^\n" + shortfile + " is too short to be a level.  $"},
    };
    for (const auto &c : cases) {
        strcpy(filename, c.name.c_str());
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                init_level();
                fprintf(stderr, "returned");
                exit(99);
            },
            ::testing::ExitedWithCode(c.status), c.message);
    }
    unlink(shortfile.c_str());
}

} // namespace
