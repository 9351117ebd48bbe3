// The shipped levels and campaign: every level is won by playing its recorded key script
// headless through the game's own frames, and together they use every cell code and
// enemy kind the game acts on.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../tools/varpo2/keyscript.h"
#include "headless.h"
#include "varpo2_data_paths.h"
#include "world.h"

namespace {

const std::string game_dir = VARPO2_GAME_DIR;
const std::string script_dir = std::string(VARPO2_DATA_SOURCE_DIR) + "/scripts/";

std::vector<std::string> campaign_words() {
    // Splits on whitespace, so a level name cannot contain a space. A file that cannot be opened
    // yields an empty list, which the first test rejects.
    std::ifstream in(game_dir + "/varpo2.cpn");
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// The campaign's levels, without its closing "-end".
std::vector<std::string> campaign_levels() {
    std::vector<std::string> words = campaign_words();
    if (!words.empty() && words.back() == "-end") {
        words.pop_back();
    }
    return words;
}

std::vector<uint8_t> read_bytes(const std::string &path) {
    // A missing file gives an empty vector instead of an error; the size checks in the tests catch
    // it.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first, without a bounds check, so callers check the file size
// beforehand. The top byte is widened to unsigned because shifting 128 or more by 24 would
// overflow an int. Bytes FD FF FF FF give -3.
int32_t int32_at(const std::vector<uint8_t> &b, size_t offset) {
    return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                static_cast<uint32_t>(b[offset + 3]) << 24);
}

DATAFILE *shipped_data() {
    // Loaded once and shared by all levels. A failed load leaves the pointer null, so the next
    // call tries again and callers must check the result.
    static DATAFILE *d = nullptr;
    if (d == nullptr) {
        start_headless(nullptr);
        d = load_datafile((game_dir + "/varpo2.dat").c_str());
    }
    return d;
}

} // namespace

TEST(ShippedCampaign, ListsAtLeastEightLevelsBesideTheGameAndEndsWithEnd) {
    std::vector<std::string> words = campaign_words();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), "-end");
    std::vector<std::string> levels = campaign_levels();
    EXPECT_GE(levels.size(), 8u);
    for (const std::string &level : levels) {
        SCOPED_TRACE(level);
        EXPECT_NE(level.find(".maz"), std::string::npos);
        // 100 * 100 cells of 4 bytes make 40000, and 300 enemy records of 64 bytes make 19200.
        EXPECT_EQ(read_bytes(game_dir + "/" + level).size(), 59200u);
    }
}

TEST(ShippedCampaign, UsesEveryCellCodeAndEnemyKindAndEveryLevelIsClosedBelow) {
    std::set<int32_t> codes, types, axes;
    for (const std::string &level : campaign_levels()) {
        SCOPED_TRACE(level);
        std::vector<uint8_t> b = read_bytes(game_dir + "/" + level);
        ASSERT_EQ(b.size(), 59200u);
        for (int cell = 0; cell < 100 * 100; cell++) {
            codes.insert(int32_at(b, 4 * cell));
        }
        for (int col = 0; col < 100; col++) {
            // Row 99 starts at byte 4 * 9900 = 39600. Negative codes pass as solid too.
            int32_t v = int32_at(b, 4 * (99 * 100 + col));
            EXPECT_TRUE(v != 0 && v <= 4) << "bottom row, column " << col << " is not solid";
        }
        for (int i = 0; i < 300; i++) {
            size_t rec = 40000 + 64 * i;
            // Only records with 1 at offset 48 count, so leftover values in the others cannot
            // satisfy the checks below.
            if (int32_at(b, rec + 48) == 1) {
                types.insert(int32_at(b, rec + 52));
                axes.insert(int32_at(b, rec + 8));
            }
        }
    }
    for (int32_t code : {1, 2, 3, 4, 9, 10, 100, 101, 150, 151, 152, 153, 154, 155, 160, 200}) {
        EXPECT_EQ(codes.count(code), 1u) << "no level uses cell code " << code;
    }
    // Compares the whole set, so an unexpected kind fails as well as a missing one; the cell codes
    // and axes are only checked for presence.
    EXPECT_EQ(types, (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(axes.count(1), 1u) << "no horizontal patroller";
    EXPECT_EQ(axes.count(2), 1u) << "no vertical patroller";
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

// Plays the level from its script, as a program started on that level would.
TEST_P(ShippedLevel, IsWonByItsRecordedScriptWithHealthLeft) {
    // Must come before start_headless(d): the first call itself starts headless with null, and the
    // second start then hands over the loaded data.
    DATAFILE *d = shipped_data();
    ASSERT_NE(d, nullptr);
    start_headless(d);
    std::string level = GetParam();
    // A level "a.maz" is played from "a.keys" in the script directory.
    std::string name = level.substr(0, level.find(".maz"));
    std::vector<keyscript::step> steps = keyscript::read(script_dir + name + ".keys");
    ASSERT_FALSE(steps.empty());
    keyscript::result r = keyscript::play(game_dir + "/" + level, steps);
    EXPECT_EQ(r.outcome, FRAME_WON)
        << "after " << r.frames << " frames at (" << r.x << ", " << r.y << ")";
    EXPECT_GT(r.health, 0);
}

// The campaign is read when tests are registered, before any run, giving one test per listed
// level.
INSTANTIATE_TEST_SUITE_P(Campaign, ShippedLevel, ::testing::ValuesIn(campaign_levels()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name =
                                 "level_" + info.param.substr(0, info.param.find('.'));
                             for (char &c : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // and names must be unique: "a-b.maz" becomes "level_a_b", so
                                 // "a_b.maz" beside it would clash.
                                 if (!isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });
