// Frame drawing: when the tile buffer is rebuilt, what each cell and actor draws, the status line.
#include <gtest/gtest.h>

#include "draw.h"
#include "frame.h"
#include "headless.h"
#include "world.h"

namespace {

class Draw : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        you.screen_x = -100; // keep the player out of sight unless a test places it
    }
    static int32_t &cell(int col, int row) {
        return map[row * MAP_W + col];
    }
    // A frame at cell origin (10, 10), fine offset 0, the first of its level.
    static void draw_first() {
        // With NO_CELL_ORIGIN as the old origin the new one counts as changed, so each call
        // rebuilds the tile buffer and picks up cells set since, without the redraw flag.
        draw_all(10, NO_CELL_ORIGIN, 10, NO_CELL_ORIGIN, 0, 0);
    }
};

// A colour that a rebuild does not leave at the probed pixel: if it is still there, the buffer was
// reused.
constexpr int MARK = 7;

TEST_F(Draw, TheTileBufferIsRebuiltOnlyForANewCellOriginOrAChangedCell) {
    const struct {
        int col, old_col, row, old_row, dx, dy;
        int redraw;
        bool rebuilt;
    } cases[] = {
        {10, 10, 10, 10, 0, 0, 0, false},   {10, 10, 10, 10, 7, 0, 0, false},
        {10, 10, 10, 10, 16, 16, 0, false}, {12, 12, 9, 9, 4, 4, 0, false},
        {11, 10, 10, 10, 0, 0, 0, true},    {10, 10, 9, 10, 0, 0, 0, true},
        {10, 9, 9, 10, 0, 0, 0, true},      {10, 10, 10, 10, 3, 3, 1, true},
    };
    // draw_first gives each case a fresh buffer at origin (10, 10). The case {12, 12, 9, 9} is
    // still not rebuilt, because draw_all compares the old and new origins it is passed, not the
    // origin of the last drawing. Fine offsets, even a full 16, do not count as a change.
    for (const auto &c : cases) {
        draw_first();
        putpixel(buff2, 200, 100, MARK);
        redraw_flag = c.redraw;
        draw_all(c.col, c.old_col, c.row, c.old_row, c.dx, c.dy);
        EXPECT_EQ(getpixel(buff2, 200, 100) != MARK, c.rebuilt)
            << c.col << "," << c.row << " after " << c.old_col << "," << c.old_row;
        EXPECT_EQ(redraw_flag, 0);
    }
    putpixel(buff2, 200, 100, MARK);
    draw_first();
    EXPECT_NE(getpixel(buff2, 200, 100), MARK); // every level's first frame rebuilds
}

// Frames of play that keep their cell origin reuse the tile buffer: the player stands on a
// floor at row 60 with the view settled around it.
TEST_F(Draw, FramesOfPlayAtOneCellOriginDoNotRebuildTheTileBuffer) {
    for (int col = 0; col < MAP_W; col++) {
        cell(col, 60) = CELL_WALL1;
    }
    you.x = 800;
    you.y = 945;
    you.on_ground = 1;
    you.health = 3;
    view_state v;
    start_view(&v);
    // The first frame after start_view has no old origin and rebuilds, so the mark can be set only
    // after it.
    play_frame(&v);
    const int col = v.scroll_col;
    const int row = v.scroll_row;
    putpixel(buff2, 200, 100, MARK);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(play_frame(&v), FRAME_PLAYING);
        EXPECT_EQ(getpixel(buff2, 200, 100), MARK) << "frame " << i + 2;
    }
    EXPECT_EQ(v.scroll_col, col);
    EXPECT_EQ(v.scroll_row, row);
}

TEST_F(Draw, ACellChangeShowsOnlyWithTheRedrawFlag) {
    cell(13, 12) = CELL_KEY_A; // view cell (3, 2): play-field pixels 48..63, 32..47
    draw_first();
    EXPECT_EQ(getpixel(buff, 53, 40), stand_in_colour(OBJ_KEY_A));
    cell(13, 12) = CELL_EMPTY;
    // The origins agree and the flag is 0, so the key's picture stays although its map cell is
    // already empty. Code that changes a visible cell must therefore set redraw_flag.
    draw_all(10, 10, 10, 10, 0, 0);
    EXPECT_EQ(getpixel(buff, 53, 40), stand_in_colour(OBJ_KEY_A));
    redraw_flag = 1;
    draw_all(10, 10, 10, 10, 0, 0);
    EXPECT_EQ(getpixel(buff, 53, 40), COL_FIELD);
}

// Cell (13, 12) is view cell (3, 2) at origin (10, 10): play-field pixels x 48..63, y 32..47.
TEST_F(Draw, EachCellCodeDrawsItsPicture) {
    // The pictures have colour 0 in their left column, which tells the ways of drawing apart:
    // OPAQUE copies the 0, MASKED lets the field show through, MIRRORED moves that gap to the
    // right column.
    enum { NONE, OPAQUE, MASKED, MIRRORED };
    const struct {
        int32_t code;
        int obj;
        int how;
        int dy;
    } cases[] = {
        {CELL_WALL1, OBJ_WALL1, OPAQUE, 0},
        {CELL_WALL2, OBJ_WALL2, OPAQUE, 0},
        {CELL_WALL3, OBJ_WALL3, OPAQUE, 0},
        {CELL_EXIT, OBJ_EXIT, OPAQUE, 0},
        {CELL_TURRET_R, OBJ_TURRET, MASKED, 0},
        {CELL_TURRET_L, OBJ_TURRET, MIRRORED, 0},
        {CELL_KEY_A, OBJ_KEY_A, MASKED, 4},
        {CELL_KEY_B, OBJ_KEY_B, MASKED, 4},
        {CELL_KEY_C, OBJ_KEY_C, MASKED, 4},
        {CELL_DOOR_A, OBJ_DOOR_A, MASKED, 0},
        {CELL_DOOR_B, OBJ_DOOR_B, MASKED, 0},
        {CELL_DOOR_C, OBJ_DOOR_C, MASKED, 0},
        {CELL_AMMO, OBJ_AMMO, MASKED, 0},
        {CELL_EMPTY, 0, NONE, 0},
        {CELL_HIDDEN_WALL, 0, NONE, 0},
        {CELL_START, 0, NONE, 0},
        {CELL_SPIKE, 0, NONE, 0},
        {5, 0, NONE, 0},
        {156, 0, NONE, 0},
        {-2, 0, NONE, 0},
    };
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = -100;
        cell(13, 12) = c.code;
        draw_first();
        int colour = c.how == NONE ? COL_FIELD : stand_in_colour(c.obj);
        int left = c.how == OPAQUE ? 0 : c.how == MIRRORED ? colour : COL_FIELD;
        int right = c.how == MIRRORED ? COL_FIELD : colour;
        // This is the picture's third row: 34 for most, 38 for a key, which sits 4 rows lower. The
        // last check looks one row above the picture; for a key that is row 35, still inside the
        // cell, and it must be bare.
        int y = 32 + c.dy + 2;
        EXPECT_EQ(getpixel(buff, 53, y), colour) << c.code;
        EXPECT_EQ(getpixel(buff, 48, y), left) << c.code;
        EXPECT_EQ(getpixel(buff, 63, y), right) << c.code;
        EXPECT_EQ(getpixel(buff, 53, 32 + c.dy - 1), COL_FIELD) << c.code;
    }
}

// At cell origin (10, 10) tile-buffer cell (c, r) is map cell (9 + c, 9 + r) at (16c, 16r);
// the cut starts at (16 + dx, 16 + dy). Offsets of 16 bring the buffer's last column (21,
// map column 30) and last row (13, map row 22) onto the play field's right and bottom edges.
TEST_F(Draw, FineOffsetsMoveTheCutFromTheTileBuffer) {
    // The place is the tile's position in the buffer less the start of the cut: column 13 with dx
    // 5 gives 16 * 4 - 21 = 43, and row 12 with dy 3 gives 16 * 3 - 19 = 29.
    const struct {
        int col, row, dx, dy;
        int left, top; // where the wall tile lands on the play field
    } cases[] = {
        {13, 12, 5, 3, 43, 29},
        {30, 12, 16, 0, 304, 32},
        {13, 22, 0, 16, 48, 176},
        {30, 22, 16, 16, 304, 176},
    };
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = -100;
        cell(c.col, c.row) = CELL_WALL1;
        draw_all(10, NO_CELL_ORIGIN, 10, NO_CELL_ORIGIN, c.dx, c.dy);
        const int wall = stand_in_colour(OBJ_WALL1);
        EXPECT_EQ(getpixel(buff, c.left, c.top + 1), 0) << c.col << "," << c.row; // opaque
        EXPECT_EQ(getpixel(buff, c.left + 1, c.top + 1), wall) << c.col << "," << c.row;
        EXPECT_EQ(getpixel(buff, c.left + 15, c.top + 15), wall) << c.col << "," << c.row;
        // The bare pixels just above and to the left pin the tile's place down to the pixel.
        EXPECT_EQ(getpixel(buff, c.left + 1, c.top - 1), COL_FIELD) << c.col << "," << c.row;
        EXPECT_EQ(getpixel(buff, c.left - 1, c.top + 1), COL_FIELD) << c.col << "," << c.row;
    }
}

TEST_F(Draw, CellsOutsideTheMapDrawNothing) {
    // With walls everywhere a missing range check would show: column -1 of row r has the index of
    // column 99 in row r - 1, and so would draw a wall.
    for (int32_t &c : map) {
        c = CELL_WALL1;
    }
    // At origin (0, 0) the buffer's column 0 and row 0 are map column and row -1. At (80, 88) its
    // column 21 (x 336 to 351) is map column 100 and its row 13 (y 208 to 223) is map row 100.
    const struct {
        int col, row;
        int outside_x, outside_y; // a tile-buffer pixel of a cell outside the map
    } cases[] = {{0, 0, 8, 100}, {0, 0, 100, 8}, {80, 88, 340, 100}, {80, 88, 100, 220}};
    for (const auto &c : cases) {
        draw_all(c.col, NO_CELL_ORIGIN, c.row, NO_CELL_ORIGIN, 0, 0);
        EXPECT_EQ(getpixel(buff2, c.outside_x, c.outside_y), COL_FIELD) << c.col;
        EXPECT_EQ(getpixel(buff2, 100, 100), stand_in_colour(OBJ_WALL1)) << c.col;
    }
}

TEST_F(Draw, TheHurtPlayerBlinks) {
    // The blink counter drops by one in each case, hurt or not, and goes from 0 back to 30. It
    // matters only while hurt_timer is above 0: at 15 and 1 the player shows, at 16 and 0 it does
    // not. With hurt_timer 0 or -1 the same 16 and 0 leave it visible.
    const struct {
        int blink_before, hurt;
        bool drawn;
        int blink_after;
    } cases[] = {{15, 5, true, 14}, {16, 5, false, 15}, {1, 5, true, 0},
                 {0, 5, false, 30}, {16, 0, true, 15},  {0, -1, true, 30}};
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = 100;
        you.screen_y = 50;
        you.facing = 1;
        you.blink = c.blink_before;
        you.hurt_timer = c.hurt;
        draw_first();
        EXPECT_EQ(getpixel(buff, 105, 55) == stand_in_colour(OBJ_PLAYER1), c.drawn)
            << c.blink_before << " " << c.hurt;
        EXPECT_EQ(you.blink, c.blink_after);
    }
}

TEST_F(Draw, ThePlayerShowsItsWalkFrameAndFacing) {
    const struct {
        int frame, facing, obj;
        bool mirrored;
    } cases[] = {{0, 1, OBJ_PLAYER1, false},
                 {1, 1, OBJ_PLAYER2, false},
                 {0, 0, OBJ_PLAYER1, true},
                 {1, 0, OBJ_PLAYER2, true}};
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = 100;
        you.screen_y = 50;
        you.frame = c.frame;
        you.facing = c.facing;
        draw_first();
        EXPECT_EQ(getpixel(buff, 105, 55), stand_in_colour(c.obj));
        // The picture's colour 0 column falls on x 100, or on 100 + 15 = 115 when mirrored, and
        // the field shows through there.
        EXPECT_EQ(getpixel(buff, c.mirrored ? 115 : 100, 55), COL_FIELD);
    }
}

// A spike of cell (13, 12): x 212, y 192; at origin (10, 10) on screen at (52, 32).
TEST_F(Draw, SpikesShowTheirTopRowsLoweredByTheirDepth) {
    const struct {
        int depth;
        int top; // first screen row of the spike, -1 none
    } cases[] = {{0, 32}, {5, 37}, {15, 47}, {16, -1}, {40, -1}};
    for (const auto &c : cases) {
        // The record alone draws the spike; no map cell is set for it. Depth 5 leaves 16 - 5 = 11
        // rows, 37 to 47: the lower rows are cut off, so nothing reaches row 48. From depth 16 on
        // no row is left.
        spike[0] = spike_rec{212, 192, c.depth, 0};
        draw_first();
        int colour = stand_in_colour(OBJ_SPIKE);
        if (c.top < 0) {
            for (int y = 32; y < 48; y++) {
                EXPECT_EQ(getpixel(buff, 55, y), COL_FIELD) << c.depth;
            }
            continue;
        }
        EXPECT_EQ(getpixel(buff, 55, c.top - 1), COL_FIELD) << c.depth;
        EXPECT_EQ(getpixel(buff, 55, c.top), colour) << c.depth;
        EXPECT_EQ(getpixel(buff, 52, c.top), COL_FIELD) << c.depth; // masked: colour 0 left out
        EXPECT_EQ(getpixel(buff, 55, 47), colour) << c.depth;
        EXPECT_EQ(getpixel(buff, 55, 48), COL_FIELD) << c.depth;
        EXPECT_EQ(getpixel(buff, 60, 40), COL_FIELD) << c.depth; // 8 pixels wide
    }
}

TEST_F(Draw, EnemiesFaceTheirWayOrStayUndrawn) {
    // dir mirrors the picture only on axis 1; on axis 2 or 0 a dir of 0 still draws it unmirrored.
    // On axis 1 a dir of 5 leaves the enemy undrawn, as do types 0 and 7 and an alive value of 0
    // or 2.
    const struct {
        int alive, type, axis, dir;
        bool drawn, mirrored;
    } cases[] = {
        {1, 1, 1, 1, true, false},  {1, 2, 1, 0, true, true},   {1, 3, 2, 0, true, false},
        {1, 1, 0, 0, true, false},  {1, 7, 1, 1, false, false}, {1, 0, 1, 1, false, false},
        {1, 1, 1, 5, false, false}, {0, 1, 1, 1, false, false}, {2, 2, 0, 1, false, false},
    };
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = -100;
        // Using entry 9 means that drawing has to go past the entries before it.
        enemy[9].alive = c.alive;
        enemy[9].type = c.type;
        enemy[9].axis = c.axis;
        enemy[9].dir = c.dir;
        enemy[9].x = 160 + 100; // origin x 160: screen x 100
        enemy[9].y = 160 + 50;
        draw_first();
        // The pictures of types 1 to 3 follow one another from OBJ_ENEMY1. The sum is formed only
        // for drawn cases, since type 0 or 7 would fall outside them.
        int colour = c.drawn ? stand_in_colour(OBJ_ENEMY1 + c.type - 1) : COL_FIELD;
        EXPECT_EQ(getpixel(buff, 105, 55), colour)
            << c.alive << " " << c.type << " " << c.axis << " " << c.dir;
        if (c.drawn) {
            EXPECT_EQ(getpixel(buff, c.mirrored ? 115 : 100, 55), COL_FIELD) << c.type;
        }
    }
}

TEST_F(Draw, ThePlayerIsDrawnUnderSpikesEnemiesAndBullets) {
    you.screen_x = 100;
    you.screen_y = 50;
    you.facing = 1;
    enemy[0].alive = 1;
    enemy[0].type = 2;
    // World (260, 210) less the origin (160, 160) is screen (100, 50), exactly over the player, so
    // the probe at (105, 55) shows whichever was drawn last.
    enemy[0].x = 260;
    enemy[0].y = 210;
    bullet[0] = bullet_rec{160 + 110, 160 + 60, 1, 1};
    draw_first();
    EXPECT_EQ(getpixel(buff, 105, 55), stand_in_colour(OBJ_ENEMY2));
    EXPECT_EQ(getpixel(buff, 111, 60), stand_in_colour(OBJ_ENEMY_BULLET));
    EXPECT_EQ(getpixel(buff, 110, 60), stand_in_colour(OBJ_ENEMY2)); // masked: colour 0 left out
}

TEST_F(Draw, ThePlayersBulletTrailsThreePixelsBehindItsPoint) {
    for (int dir : {0, 1}) {
        clear_world();
        you.screen_x = -100;
        you_bullet = bullet_rec{160 + 100, 160 + 50, 1, dir};
        draw_first();
        // The bullet's x is its leading end: moving right it covers 98 to 100, moving left 100 to
        // 102.
        int first = dir == 1 ? 98 : 100;
        EXPECT_EQ(getpixel(buff, first - 1, 50), COL_FIELD) << dir;
        for (int x = first; x < first + 3; x++) {
            EXPECT_EQ(getpixel(buff, x, 50), COL_YOU_BULLET) << dir;
        }
        EXPECT_EQ(getpixel(buff, first + 3, 50), COL_FIELD) << dir;
    }
}

// The expected status text, drawn on its own for comparison.
void expect_text(const char *text, int x) {
    BITMAP *want = create_bitmap(320, 200);
    clear_to_color(want, COL_BLACK);
    textout_ex(want, font, text, x, 193, COL_STATUS_TEXT, COL_BLACK);
    // Only the text's own width is compared, so the icons beside it do not matter.
    int width = text_length(font, text);
    for (int y = 192; y < 200; y++) {
        for (int i = x; i < x + width; i++) {
            ASSERT_EQ(getpixel(buff, i, y), getpixel(want, i, y))
                << text << " at " << i << "," << y;
        }
    }
    destroy_bitmap(want);
}

TEST_F(Draw, TheStatusLineShowsHealthKeysAmmunitionAndTheSlash) {
    // The slash shows while the player's bullet is active or the cooldown is above 0; either is
    // enough.
    const struct {
        int a, b, c;
        int active, cooldown;
        bool slash;
    } cases[] = {
        {0, 0, 0, 0, 0, false}, {1, 0, 0, 1, 0, true},  {0, 1, 0, 0, 1, true},
        {0, 0, 1, 0, 0, false}, {1, 1, 1, 1, 50, true},
    };
    for (const auto &c : cases) {
        clear_world();
        you.screen_x = -100;
        you.health = 3;
        you.ammo = 5;
        you.key_a = int16_t(c.a);
        you.key_b = int16_t(c.b);
        you.key_c = int16_t(c.c);
        // At (-50, -50) the bullet is far outside the view, so its active field can affect only
        // the status line here.
        you_bullet = bullet_rec{-50, -50, c.active, 1};
        you.shot_cooldown = c.cooldown;
        draw_first();
        // From left to right the icons stand in the order A, C, B; a key not held leaves colour 0.
        EXPECT_EQ(getpixel(buff, 75, 196), c.a ? stand_in_colour(OBJ_KEY_A) : 0);
        EXPECT_EQ(getpixel(buff, 95, 196), c.c ? stand_in_colour(OBJ_KEY_C) : 0);
        EXPECT_EQ(getpixel(buff, 115, 196), c.b ? stand_in_colour(OBJ_KEY_B) : 0);
        EXPECT_EQ(getpixel(buff, 75, 192), 0); // icons are 7 rows, from 193
        EXPECT_EQ(getpixel(buff, 132, 198), stand_in_colour(OBJ_AMMO_ICON));
        EXPECT_EQ(getpixel(buff, 137, 199), c.slash ? COL_END_SCREEN : 0);
        EXPECT_EQ(getpixel(buff, 130, 193), c.slash ? COL_END_SCREEN : 0);
        expect_text("health=3", 0);
        expect_text("=5", 140);
    }
    // A negative count is written as it is, not raised to 0.
    you.ammo = -1;
    draw_first();
    expect_text("=-1", 140);
}

TEST_F(Draw, TheFrameIsCopiedToTheScreen) {
    cell(13, 12) = CELL_WALL2;
    you.screen_x = 30;
    you.screen_y = 40;
    you.health = 2;
    draw_first();
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            ASSERT_EQ(getpixel(screen, x, y), getpixel(buff, x, y)) << x << "," << y;
        }
    }
}

} // namespace
