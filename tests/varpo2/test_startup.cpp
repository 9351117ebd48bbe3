// Start-up: the program folder, path classification, the campaign stream, the end screens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "headless.h"
#include "startup.h"
#include "test_files.h"
#include "world.h"

namespace {

// The result of mkdir is ignored on purpose: later calls in the same process find the folder there
// and return the same name.
std::string temp_dir() {
    std::string dir = ::testing::TempDir() + "varpo2_startup_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Returns the path it was given, so a call can stand directly as the argument of classify.
std::string write_text(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
}

class Startup : public ::testing::Test {
  protected:
    // A single_or_multi of -1 is neither the 0 of a level nor the 1 of a campaign, so a path that
    // sets nothing can be told apart.
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        single_or_multi = -1;
        filename[0] = '\0';
    }
    // A classified campaign leaves its stream open in levels for later words, so it is closed here
    // before its folder is removed.
    void TearDown() override {
        if (levels != nullptr) {
            fclose(levels);
            levels = nullptr;
        }
        std::filesystem::remove_all(temp_dir());
    }
    // Puts the globals back to their unset state, closing the stream of an earlier campaign, and
    // then runs classify_path on filename. For a campaign, filename afterwards holds the first
    // word of the file instead of the path.
    static int classify(const std::string &path) {
        single_or_multi = -1;
        if (levels != nullptr) {
            fclose(levels);
            levels = nullptr;
        }
        strcpy(filename, path.c_str());
        return classify_path();
    }
};

TEST_F(Startup, FindSubstringLooksAnywhereAndExactly) {
    // In "a..maz" a match begun at the first dot fails on the second, and the search must start
    // again from there. The pattern may also stand in the middle, as in "old.maz/x", and case
    // counts.
    const struct {
        const char *string, *pattern;
        int found;
    } cases[] = {
        {"a.maz", ".maz", 1},  {".maz", ".maz", 1},         {"old.maz/x", ".maz", 1},
        {"a.Maz", ".maz", 0},  {".ma", ".maz", 0},          {"", ".maz", 0},
        {"a..maz", ".maz", 1}, {"levels/a.MAZ", ".MAZ", 1}, {"a.maz", ".MAZ", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(find_substring(c.string, c.pattern), c.found) << c.string << " " << c.pattern;
    }
}

TEST_F(Startup, ThePathDecidesBetweenLevelAndCampaign) {
    std::string dir = temp_dir();
    // This path contains both ".maz", in the folder name, and ".cpn". It must count as a campaign,
    // so the campaign test has to win over the level test.
    mkdir((dir + "/old.maz").c_str(), 0755);
    write_text(dir + "/old.maz/x.cpn", "first.maz second.maz -end\n");
    write_text(dir + "/C.CPN", "  \n\tUPPER.MAZ\n");
    const struct {
        std::string path;
        int kind;
        int single_or_multi;
        std::string filename_after;
    } cases[] = {
        {"notes.txt", PATH_NEITHER, -1, "notes.txt"},
        {"LEVEL.Maz", PATH_NEITHER, -1, "LEVEL.Maz"},
        {"level.maz", PATH_LEVEL, 0, "level.maz"},
        {"dir/LEVEL.MAZ", PATH_LEVEL, 0, "dir/LEVEL.MAZ"},
        {dir + "/old.maz/x.cpn", PATH_CAMPAIGN, 1, "first.maz"},
        {dir + "/C.CPN", PATH_CAMPAIGN, 1, "UPPER.MAZ"},
        {dir + "/missing.cpn", PATH_CAMPAIGN_MISSING, 0, dir + "/missing.cpn"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(classify(c.path), c.kind) << c.path;
        // For a missing campaign single_or_multi is left unchecked; the 0 in its row is only a
        // filler.
        if (c.kind != PATH_CAMPAIGN_MISSING) {
            EXPECT_EQ(single_or_multi, c.single_or_multi) << c.path;
        }
        EXPECT_EQ(std::string(filename), c.filename_after) << c.path;
    }
}

TEST_F(Startup, UnplayablePathsEndTheProgram) {
    std::string dir = temp_dir();
    // A file of nothing but white space opens well but yields no word, so the message names the
    // campaign file itself.
    std::string empty = write_text(dir + "/empty.cpn", " \n\n ");
    std::string out = dir + "/stdout";
    const struct {
        std::string path;
        std::string printed; // on standard output; nothing may reach standard error
    } cases[] = {
        {"notes.txt", ""},
        {"LEVEL.Maz", ""},
        {dir + "/missing.cpn", "\n" + dir + "/missing.cpn does not exits.  "},
        {empty, "\n" + empty + " names no level.  "},
    };
    // Each path is classified inside the child, after standard output has been redirected, so
    // messages printed by either step are collected.
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                stdout_to(out);
                end_unless_playable(classify(c.path));
                exit(99);
            },
            ::testing::ExitedWithCode(1), "^$")
            << c.path;
        EXPECT_EQ(read_file(out), c.printed) << c.path;
    }
    // No good.maz is written here: a level path counts as playable by its name, and the call
    // returns to reach the exit with 99.
    EXPECT_EXIT(
        {
            end_unless_playable(classify("good.maz"));
            exit(99);
        },
        ::testing::ExitedWithCode(99), "");
}

// Plays the campaign's end screens with Enter held, 'W' a win and 'L' a loss, collecting
// the level names in turn.
std::string plays(const std::string &ends) {
    // The list starts with the word that classification has already read. The end screens return
    // only while Enter is held and Escape is not, so the caller must set the keys first.
    std::string names = filename;
    for (char end : ends) {
        if (end == 'W') {
            won();
        } else {
            died();
        }
        names += std::string(" ") + filename;
    }
    return names;
}

TEST_F(Startup, TheCampaignAdvancesOneWordForEachWinAndNoneForALoss) {
    std::string dir = temp_dir();
    // A win takes "-end" like any other word; it is init_level that acts on it. When the words run
    // out, filename keeps the last one, so the third win in the second case repeats b.maz. The
    // last case must leave "-end" in filename for the check after the loop.
    const struct {
        std::string text;
        std::string ends;
        std::string names;
    } cases[] = {
        {"a.maz b.maz -end", "WW", "a.maz b.maz -end"},
        {"a.maz\n  b.maz\n", "WWW", "a.maz b.maz b.maz b.maz"},
        {"a.maz b.maz c.maz", "LWLLW", "a.maz a.maz b.maz b.maz b.maz c.maz"},
        {"-end", "", "-end"},
    };
    key[KEY_ENTER] = 1;
    for (const auto &c : cases) {
        ASSERT_EQ(classify(write_text(dir + "/c.cpn", c.text)), PATH_CAMPAIGN);
        EXPECT_EQ(plays(c.ends), c.names) << c.text;
    }
    EXPECT_EXIT(init_level(), ::testing::ExitedWithCode(0), ""); // filename is "-end"
}

TEST_F(Startup, CampaignWordsMustFitInFilename) {
    std::string dir = temp_dir();
    // 149 letters and the terminator fill the 150 bytes of filename exactly; one letter more is
    // too long.
    const std::string fits(149, 'f');
    const std::string too_long(150, 'g');
    ASSERT_EQ(classify(write_text(dir + "/c.cpn", fits + " " + too_long)), PATH_CAMPAIGN);
    EXPECT_EQ(std::string(filename), fits);
    testing::internal::CaptureStdout();
    EXPECT_EQ(next_campaign_word(), WORD_TOO_LONG);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n" + too_long + " does not exits.  ");
    // A word that does not fit must leave filename whole, with no part of it copied.
    EXPECT_EQ(std::string(filename), fits);

    // The capture only keeps the expected message out of the test's own output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(classify(write_text(dir + "/d.cpn", std::string(400, 'h'))), PATH_CAMPAIGN_BAD_WORD);
    testing::internal::GetCapturedStdout();
    EXPECT_EXIT(end_unless_playable(PATH_CAMPAIGN_BAD_WORD), ::testing::ExitedWithCode(1), "");
    // Here the first word is good and the long one is met only after a win, so won itself has to
    // end the program.
    ASSERT_EQ(classify(write_text(dir + "/e.cpn", "a.maz " + too_long)), PATH_CAMPAIGN);
    key[KEY_ENTER] = 1;
    // Standard output is joined to standard error in the child, because that is the stream the
    // pattern is matched against.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            won();
        },
        ::testing::ExitedWithCode(1), "^\n" + too_long.substr(0, 20));
}

// An end screen as it must look: colour 4 all over, and two lines of the library's 8 x 8
// font in colour 50 on solid colour 0, centred on x 160 with their tops at y 100 and 120.
// The title starts at x 160 - 8 * letters / 2; the 27 letters of the second line at 52.
BITMAP *expected_end_screen(const char *title, int title_left) {
    // The caller owns the bitmap and must destroy it.
    BITMAP *b = create_bitmap(320, 200);
    clear_to_color(b, 4);
    textout_ex(b, font, title, title_left, 100, 50, 0);
    textout_ex(b, font, "ESC=Quit     ENTER=Continue", 52, 120, 50, 0);
    return b;
}

TEST_F(Startup, EndScreensShowTheirTextAndWaitForEnterOrEscape) {
    const struct {
        void (*screen_routine)();
        const char *title;
        int title_left;
    } cases[] = {{died, "YOU LOST!!!!!", 108}, {won, "YOU WIN!!!!!", 112}};
    // The left edges in the table rely on letters 8 pixels wide: 13 letters give 160 - 52 = 108,
    // and 12 give 160 - 48 = 112. With another font the comparison would mean nothing, so the test
    // stops here.
    ASSERT_EQ(text_height(font), 8);
    std::string dir = temp_dir();
    for (const auto &c : cases) {
        ASSERT_EQ(text_length(font, c.title), 8 * int(strlen(c.title)));
        // A campaign with a second word is needed, since a win in a single level ends the program
        // instead of returning.
        ASSERT_EQ(classify(write_text(dir + "/c.cpn", "a.maz b.maz")), PATH_CAMPAIGN);
        // Colour 77 appears nowhere in the expected picture, so a pixel the routine fails to paint
        // counts as wrong.
        clear_to_color(screen, 77);
        key[KEY_ENTER] = 1;
        key[KEY_ESC] = 0;
        c.screen_routine();
        BITMAP *want = expected_end_screen(c.title, c.title_left);
        int wrong = 0;
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                // The count goes up only when the pixels differ, because && stops early otherwise.
                // All wrong pixels are counted, but only the first five are reported one by one.
                if (getpixel(screen, x, y) != getpixel(want, x, y) && wrong++ < 5) {
                    ADD_FAILURE() << c.title << ": pixel (" << x << ", " << y << ") is "
                                  << getpixel(screen, x, y) << ", not " << getpixel(want, x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.title;
        destroy_bitmap(want);
        key[KEY_ESC] = 1; // Escape is tested first
        EXPECT_EXIT(c.screen_routine(), ::testing::ExitedWithCode(0), "");
    }
    single_or_multi = 0;
    key[KEY_ESC] = 0;
    EXPECT_EXIT(won(), ::testing::ExitedWithCode(0), ""); // a single level is over
}

TEST_F(Startup, TheProgramFolderMayBeLongerThan256Bytes) {
    char *was = getcwd(nullptr, 0);
    std::string dir = temp_dir();
    // Each step adds a slash and 29 letters, so twelve of them give 360 bytes even before the
    // temporary folder's own name.
    for (int i = 0; i < 12; i++) {
        dir += "/a_folder_name_of_thirty_bytes";
        mkdir(dir.c_str(), 0755);
    }
    ASSERT_GT(dir.size(), 256u);
    // Only the part before the last slash is entered; no file called varpo2 exists there.
    enter_program_folder((dir + "/varpo2").c_str());
    char *now = getcwd(nullptr, 0);
    // getcwd reports a path without symbolic links, so the expected path is resolved in the same
    // way before they are compared.
    char *real = realpath(dir.c_str(), nullptr);
    EXPECT_STREQ(now, real);
    enter_program_folder("varpo2"); // no slash: stays
    char *still = getcwd(nullptr, 0);
    EXPECT_STREQ(still, real);
    free(now);
    free(real);
    free(still);
    // TearDown removes these folders, so the process leaves them first.
    ASSERT_EQ(chdir(was), 0);
    free(was);
}

// The selector is called through a plain function pointer, so what it was given is kept in globals
// for the test to read.
int selector_size;
std::string selector_message, selector_ext;

// Returning 1 stands for a confirmed choice; the name is written within the size it was given.
int fake_selector(const char *message, char *path, const char *ext, int size, int, int) {
    selector_message = message;
    selector_ext = ext;
    selector_size = size;
    snprintf(path, size_t(size), "%s", "chosen.maz");
    return 1;
}

// Returning 0 stands for a cancelled dialog, and the path is left untouched.
int cancel_selector(const char *, char *, const char *, int, int, int) {
    return 0;
}

TEST_F(Startup, TheFileSelectorGetsTheSizeOfFilenameAndCancelEnds) {
    select_file = fake_selector;
    choose_file();
    EXPECT_EQ(selector_size, int(sizeof(filename)));
    EXPECT_EQ(selector_size, 150);
    EXPECT_EQ(selector_message, "Enter a file (.maz or .cpn)");
    EXPECT_EQ(selector_ext, "MAZ;CPN");
    EXPECT_STREQ(filename, "chosen.maz");
    select_file = cancel_selector;
    EXPECT_EXIT(choose_file(), ::testing::ExitedWithCode(0), "");
    // The pointer is shared by the whole test program, so the library's selector is put back for
    // the tests that follow.
    select_file = file_select_ex;
}

// The screen is destroyed in the child only, so the parent's bitmap remains for other tests.
// Status 1 rather than 99 shows that start_graphics did not return.
TEST_F(Startup, AGraphicsModeThatCannotBeSetEndsTheProgramWithTheLibrarysError) {
    // Without drivers no mode can be set.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            destroy_bitmap(screen); // the library makes its own screen, not the stand-in
            screen = nullptr;
            start_graphics();
            exit(99);
        },
        ::testing::ExitedWithCode(1), "^Cannot set the graphics mode: [^\n]+\n$");
}

TEST_F(Startup, TheDatafileMustHoldTheGamesObjects) {
    DATAFILE *stand_in = make_stand_in_data();
    EXPECT_EQ(datafile_usable(stand_in), 1);
    // The extra entry makes room for the end marker after the last object.
    DATAFILE copy[OBJ_COUNT + 1];
    // Each row changes one type. An unused object may have any type, while an end marker in place
    // of a needed object means the file stops too soon.
    const struct {
        int index;
        int type;
        int usable;
    } cases[] = {{OBJ_PALETTE, DAT_BITMAP, 0}, {OBJ_TURRET, DAT_PALETTE, 0},
                 {OBJ_UNUSED, DAT_DATA, 1},    {OBJ_AMMO, DAT_RLE_SPRITE, 0},
                 {OBJ_TURRET, DAT_END, 0},     {OBJ_KEY_B, DAT_END, 0}};
    for (const auto &c : cases) {
        // A fresh copy undoes the change of the previous row. Only the entries are copied; the
        // objects they point to still belong to the original.
        memcpy(copy, stand_in, sizeof(copy));
        copy[c.index].type = c.type;
        EXPECT_EQ(datafile_usable(copy), c.usable) << c.index;
    }
}

} // namespace
