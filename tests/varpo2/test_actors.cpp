// Turrets, bullets, spikes and enemies: firing, stopping, moving, and the damage rules.
#include <gtest/gtest.h>

#include <vector>

#include "actors.h"
#include "frame.h"
#include "headless.h"
#include "world.h"

namespace {

class Actors : public ::testing::Test {
  protected:
    // Runs before each test only. Tests that loop over cases call clear_world themselves, and set
    // health again where they check it.
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        you.health = 3;
    }
    // Takes the column first although the map is stored row by row: cell(10, 20) is map[20 * MAP_W
    // + 10]. It returns a reference, so tests can assign through it.
    static int32_t &cell(int col, int row) {
        return map[row * MAP_W + col];
    }
    static int active_bullets() {
        int n = 0;
        for (const bullet_rec &b : bullet) {
            n += b.active == 1;
        }
        return n;
    }
};

// Turret at column 10, row 20: tx 160, ty 320.
TEST_F(Actors, TurretsFireWithinTheirRowBandAndOnTheirSide) {
    // The band reaches from 14 pixels above the turret's ty to 15 below it. A right-firing turret
    // needs px at 160 or more, with no limit seen even at 900; a left-firing one needs px at 166
    // or less, six pixels past its tx.
    const struct {
        int32_t code;
        int px, py;
        bool fires;
    } cases[] = {
        {CELL_TURRET_R, 160, 320 - 15, false}, {CELL_TURRET_R, 160, 320 - 14, true},
        {CELL_TURRET_R, 160, 320, true},       {CELL_TURRET_R, 160, 320 + 15, true},
        {CELL_TURRET_R, 160, 320 + 16, false}, {CELL_TURRET_R, 159, 320, false},
        {CELL_TURRET_R, 900, 320, true},       {CELL_TURRET_L, 166, 320, true},
        {CELL_TURRET_L, 167, 320, false},      {CELL_TURRET_L, 0, 330, true},
        {CELL_TURRET_L, 0, 320 + 16, false},
    };
    for (const auto &c : cases) {
        clear_world();
        cell(10, 20) = c.code;
        you.x = c.px;
        you.y = c.py;
        enemy_shoot();
        // Each case starts from a cleared world with one turret, so its shot can only be in entry
        // 0.
        EXPECT_EQ(bullet[0].active, c.fires ? 1 : 0) << c.code << " " << c.px << "," << c.py;
        EXPECT_EQ(you.turret_cooldown, c.fires ? TURRET_COOLDOWN : 0);
        if (c.fires) {
            bool right = c.code == CELL_TURRET_R;
            // The bullet starts 11 pixels into the cell when fired right and 3 when fired left, 6
            // below the cell's top in both cases.
            EXPECT_EQ(bullet[0].x, right ? 160 + 11 : 160 + 3);
            EXPECT_EQ(bullet[0].y, 320 + 6);
            EXPECT_EQ(bullet[0].dir, right ? 1 : 0);
        }
    }
}

TEST_F(Actors, EveryQualifyingTurretFiresIntoTheNextFreeEntry) {
    cell(3, 20) = CELL_TURRET_R;
    // This turret stands in the lower row but the smaller column, so the order of the shots shows
    // that columns are scanned before rows.
    cell(2, 21) = CELL_TURRET_R;
    you.x = 200;
    you.y = 330; // in the bands of rows 20 and 21
    // Entry 0 is taken, so the two new bullets must go to entries 1 and 2, which makes three in
    // flight.
    bullet[0].active = 1;
    enemy_shoot();
    EXPECT_EQ(bullet[1].x, 2 * 16 + 11); // column 2 comes first
    EXPECT_EQ(bullet[2].x, 3 * 16 + 11);
    EXPECT_EQ(active_bullets(), 3);
}

TEST_F(Actors, WithAllEntriesInFlightNoTurretFires) {
    cell(3, 20) = CELL_TURRET_R;
    you.x = 200;
    you.y = 320;
    for (bullet_rec &b : bullet) {
        // Every entry is in flight at x 0. A reused entry would show as a changed x in entry 0.
        b = bullet_rec{0, 0, 1, 1};
    }
    enemy_shoot();
    // The cooldown starts with a shot, so it stays 0 when no entry was free.
    EXPECT_EQ(you.turret_cooldown, 0);
    EXPECT_EQ(bullet[0].x, 0);
}

// A bullet one move short of cell (10, 10), x 160..175 and y 160..175.
TEST_F(Actors, BulletsStopByTheCellTheyEnter) {
    // The two columns differ only for the exit and the doors: these stop a turret's bullet and let
    // the player's shot through. An unlisted negative code such as -5 stops both, while 5 and 156
    // stop neither.
    const struct {
        int32_t code;
        bool turret_stops, player_stops;
    } cases[] = {
        {-5, true, true},
        {CELL_EMPTY, false, false},
        {CELL_WALL1, true, true},
        {CELL_WALL2, true, true},
        {CELL_WALL3, true, true},
        {CELL_HIDDEN_WALL, true, true},
        {CELL_EXIT, true, false},
        {CELL_DOOR_A, true, false},
        {CELL_DOOR_B, true, false},
        {CELL_DOOR_C, true, false},
        {CELL_START, false, false},
        {5, false, false},
        {CELL_TURRET_R, false, false},
        {CELL_KEY_A, false, false},
        {CELL_AMMO, false, false},
        {156, false, false},
        {CELL_SPIKE, false, false},
    };
    for (const auto &c : cases) {
        clear_world();
        cell(10, 10) = c.code;
        // The bullets come from opposite sides at different speeds: the turret's moves one pixel,
        // 159 to 160, and the player's two, 176 to 174. Both end inside column 10.
        bullet[0] = bullet_rec{159, 165, 1, 1};
        you_bullet = bullet_rec{176, 165, 1, 0};
        move_bullets();
        // The new place is expected in the stopped cases as well, since a bullet moves first and
        // is then tested against the cell it has reached.
        EXPECT_EQ(bullet[0].x, 160);
        EXPECT_EQ(you_bullet.x, 174);
        EXPECT_EQ(bullet[0].active, c.turret_stops ? 0 : 1) << c.code;
        EXPECT_EQ(you_bullet.active, c.player_stops ? 0 : 1) << c.code;
    }
}

TEST_F(Actors, BulletsLeavingTheMapStop) {
    // The map is 1600 pixels each way. The first two cases step over an edge, 0 to the left and
    // 1599 to the right; the other three start outside and must not be looked up as cells.
    const struct {
        int x, y, dir;
    } cases[] = {{0, 100, 0}, {1599, 100, 1}, {100, -1, 1}, {100, 1600, 0}, {-40, 5, 0}};
    for (const auto &c : cases) {
        clear_world();
        bullet[3] = bullet_rec{c.x, c.y, 1, c.dir};
        you_bullet = bullet_rec{c.x, c.y, 1, c.dir};
        move_bullets();
        EXPECT_EQ(bullet[3].active, 0) << c.x << "," << c.y;
        EXPECT_EQ(you_bullet.active, 0) << c.x << "," << c.y;
    }
}

// The player at (400, 400): a turret bullet hurts on x 400..410 and y 400..415, and only
// while no protection time runs.
TEST_F(Actors, ATurretBulletHurtsInAnAreaOnePixelLargerThanTheBox) {
    // The first two cases are opposite corners of the area and the next four lie one pixel beyond
    // each side. The last two are inside it, with a timer of 1 or 199: any time left protects.
    const struct {
        int x, y;
        int hurt_timer;
        bool hurts;
    } cases[] = {{400, 400, 0, true},  {410, 415, 0, true},   {411, 405, 0, false},
                 {399, 405, 0, false}, {405, 416, 0, false},  {405, 399, 0, false},
                 {405, 405, 1, false}, {405, 405, 199, false}};
    for (const auto &c : cases) {
        clear_world();
        you.x = 400;
        you.y = 400;
        you.health = 3;
        you.hurt_timer = c.hurt_timer;
        // The bullet starts one pixel to the left because move_bullets moves it before testing for
        // a hit. The case at x 400 therefore starts at 399.
        bullet[0] = bullet_rec{c.x - 1, c.y, 1, 1};
        move_bullets();
        EXPECT_EQ(you.health, c.hurts ? 2 : 3) << c.x << "," << c.y << " " << c.hurt_timer;
        // A hit sets the timer to 200. Without one move_bullets leaves it alone, so counting it
        // down is not this call's work.
        EXPECT_EQ(you.hurt_timer, c.hurts ? 200 : c.hurt_timer);
        EXPECT_EQ(bullet[0].active, 1); // it flies on
    }
}

TEST_F(Actors, ThePlayersShotLeavesFromTheSideItFaces) {
    you.x = 400;
    you.y = 300;
    you.ammo = 2;
    you.facing = 1;
    you_shoot();
    EXPECT_EQ(you_bullet.x, 411);
    EXPECT_EQ(you_bullet.y, 306);
    EXPECT_EQ(you_bullet.dir, 1);
    EXPECT_EQ(you.ammo, 1);
    EXPECT_EQ(you.shot_cooldown, SHOT_COOLDOWN);
    you_shoot(); // in flight: nothing happens
    EXPECT_EQ(you.ammo, 1);

    // The shot is gone but the cooldown still runs, so this call tests the cooldown by itself; the
    // call before had both conditions against it.
    you_bullet.active = 0;
    you.facing = 0;
    you_shoot(); // cooling down: nothing happens
    EXPECT_EQ(you.ammo, 1);
    you.shot_cooldown = 0;
    you_shoot();
    // Facing left the shot leaves from the player's own x, without the 11 added when facing right.
    EXPECT_EQ(you_bullet.x, 400);
    EXPECT_EQ(you_bullet.dir, 0);
    EXPECT_EQ(you.ammo, 0);
}

TEST_F(Actors, SpikesRunTheirCycleEverySecondCall) {
    // The last field is the direction. Starting at depth 0 with 1 there, the spike must still go
    // deeper on its first step.
    spike[0] = spike_rec{4, 0, 0, 1};
    // A record of -1 stands for no spike, and 161 calls must leave it as it is.
    spike[1] = spike_rec{-1, -1, -1, 0};
    // Indexed by call number from 1, hence one entry more than there are calls.
    int depth_after[162];
    for (int call = 1; call <= 161; call++) {
        move_spikes();
        depth_after[call] = spike[0].depth;
    }
    EXPECT_EQ(depth_after[1], 1); // the first call moves
    EXPECT_EQ(depth_after[2], 1);
    // Steps fall on odd calls, so call 79 is step 40 and reaches depth 40. Step 80, on call 159,
    // is back at 0, and step 81 starts the next cycle.
    EXPECT_EQ(depth_after[79], 40);
    EXPECT_EQ(depth_after[81], 39); // the deepest point holds for one step
    EXPECT_EQ(depth_after[159], 0);
    EXPECT_EQ(depth_after[161], 1);
    EXPECT_EQ(spike[1].depth, -1);
}

TEST_F(Actors, TheSpikeToggleCarriesItsPhase) {
    spike[0] = spike_rec{4, 0, 10, 0};
    // With the toggle at 1 the next call is the resting one, so the depth changes only on the
    // second call. Direction 0 goes deeper.
    spike_tick = 1;
    move_spikes();
    EXPECT_EQ(spike[0].depth, 10);
    move_spikes();
    EXPECT_EQ(spike[0].depth, 11);
}

// A spike in cell (10, 30): sx 164, sy 480. The player stands on the floor there (py 481).
TEST_F(Actors, SpikesHurtByTheirDepthAndOverlap) {
    // The player overlaps the spike from px 155 to 171; 154 and 172 miss. Within that range depth
    // 15 still hurts and 16 does not. px 163 is the exception: it misses at depths 0 and 14 and is
    // hurt at 15.
    const struct {
        int px;
        int depth;
        bool hurts;
    } cases[] = {
        {164 - 9, 0, true},   {164 - 9, 15, true}, {164 - 9, 16, false}, {164 - 2, 0, true},
        {164, 0, true},       {164 + 7, 15, true}, {164 + 7, 40, false}, {164 - 1, 0, false},
        {164 - 1, 14, false}, {164 - 1, 15, true}, {164 - 10, 0, false}, {164 + 8, 0, false},
    };
    for (const auto &c : cases) {
        clear_world();
        you.health = 3;
        you.x = c.px;
        // The player is 15 pixels high, so 481 puts the feet on row 31, whose top is at 496.
        you.y = 481;
        spike[0] = spike_rec{164, 480, c.depth, 0};
        check_enemy_hit();
        EXPECT_EQ(you.health, c.hurts ? 2 : 3) << "px " << c.px << " depth " << c.depth;
    }
}

// An enemy moves one pixel and is then compared with its turn values, which explains every case:
// one starting on 12 is at 13 before the first comparison and never turns. With both values at 20
// it goes from 10 to 20 in 10 frames, turns once, and after 30 more is at -10.
TEST_F(Actors, EnemiesTurnExactlyOnTheirTurnValues) {
    const struct {
        int axis, start, dir, turn1, turn2;
        int frames;
        int end, end_dir;
    } cases[] = {
        {1, 10, 1, 5, 12, 2, 12, 0},    // reaches 12 and reverses there
        {1, 10, 1, 5, 12, 3, 11, 0},    // and leaves it on the next frame
        {1, 12, 1, 5, 12, 3, 15, 1},    // starting on a turn value: moves off, no turn
        {1, 10, 1, 20, 20, 15, 15, 0},  // equal turn values: reverses once...
        {1, 10, 1, 20, 20, 40, -10, 0}, // ...and walks away for good
        {1, 10, 1, 5, 8, 10, 20, 1},    // turn values behind it: walks on
        {1, 10, 5, 3, 4, 9, 10, 5},     // neither 0 nor 1: stands
        {1, 10, 5, 10, 4, 1, 10, 0},    // ...unless on a turn value
        {2, 10, 0, 7, 30, 3, 7, 1},     // vertical
        {3, 10, 1, 5, 12, 9, 10, 1},    // other axes stand still
    };
    for (const auto &c : cases) {
        clear_world();
        enemy_rec &e = enemy[4];
        e.alive = 1;
        e.axis = c.axis;
        e.dir = c.dir;
        // Both coordinates and both pairs of turn values are set alike, so only the axis decides
        // which one moves. The other must keep its start value.
        e.x = e.y = c.start;
        e.x_turn1 = e.y_turn1 = c.turn1;
        e.x_turn2 = e.y_turn2 = c.turn2;
        // The enemy starts at (10, 10) or (12, 12), inside this cell.
        cell(0, 0) = CELL_WALL1; // walls do not stop enemies
        for (int i = 0; i < c.frames; i++) {
            move_enemies();
        }
        int32_t pos = c.axis == 2 ? e.y : e.x;
        int32_t other = c.axis == 2 ? e.x : e.y;
        EXPECT_EQ(pos, c.end) << "axis " << c.axis << " start " << c.start;
        EXPECT_EQ(other, c.start);
        EXPECT_EQ(e.dir, c.end_dir) << "axis " << c.axis << " start " << c.start;
    }
}

TEST_F(Actors, AbsentEnemiesNeitherMoveNorHurt) {
    enemy[0] = enemy_rec{};
    // Only the value 1 means alive. With any looser test this enemy would step to x 1, as its axis
    // and direction ask for.
    enemy[0].alive = 2;
    enemy[0].axis = 1;
    enemy[0].dir = 1;
    you.x = 0;
    move_enemies();
    check_enemy_hit();
    EXPECT_EQ(enemy[0].x, 0);
    EXPECT_EQ(you.health, 3);
}

// The player at (400, 400); an enemy box shares a pixel from x 391..409 and y 386..414.
TEST_F(Actors, EnemyContactIsAnyOverlapOfTheBoxes) {
    // The boxes are 10 wide and 15 high. The player covers x 400..409, so an enemy at 409 shares
    // one column and one at 410 none; the same holds for rows 414 and 415.
    const struct {
        int ex, ey;
        bool hurts;
    } cases[] = {{409, 400, true},  {410, 400, false}, {391, 414, true},
                 {390, 400, false}, {400, 415, false}, {400, 386, true}};
    for (const auto &c : cases) {
        clear_world();
        you.health = 3;
        you.x = 400;
        you.y = 400;
        enemy[7].alive = 1;
        enemy[7].type = 9; // not drawn, still hurts
        enemy[7].x = c.ex;
        enemy[7].y = c.ey;
        check_enemy_hit();
        EXPECT_EQ(you.health, c.hurts ? 2 : 3) << c.ex << "," << c.ey;
    }
}

TEST_F(Actors, AtMostOneHitAFrame) {
    you.x = 400;
    you.y = 400;
    for (int i : {0, 1}) {
        enemy[i].alive = 1;
        enemy[i].x = 400;
        enemy[i].y = 400;
    }
    // With two bullets, two enemies and a spike all on the player, the first hit sets hurt_timer,
    // and that must hold off the other four in both calls.
    spike[0] = spike_rec{400, 400, 0, 0};
    bullet[0] = bullet_rec{404, 405, 1, 1};
    bullet[1] = bullet_rec{406, 410, 1, 0}; // both reach x 405, inside the hurt area
    move_bullets();
    EXPECT_EQ(you.health, 2); // two turret bullets, one point
    check_enemy_hit();
    EXPECT_EQ(you.health, 2);
    EXPECT_EQ(you.hurt_timer, 200);

    // Here no bullet has started the protection, so the first enemy's hit must hold off the second
    // within a single check_enemy_hit call.
    clear_world();
    you.health = 3;
    you.x = 400;
    you.y = 400;
    enemy[0].alive = enemy[1].alive = 1;
    enemy[0].x = enemy[1].x = 400;
    enemy[0].y = enemy[1].y = 400;
    check_enemy_hit();
    EXPECT_EQ(you.health, 2);
}

TEST_F(Actors, TheShotRemovesTheLowestNumberedEnemyHoldingIt) {
    you.hurt_timer = 10; // the shot counts whatever the protection
    for (int i : {3, 5}) {
        enemy[i].alive = 1;
        enemy[i].axis = 2;
        enemy[i].x = 600;
        enemy[i].y = 300;
        // 77 and 88 are marks in fields that the removal must leave alone.
        enemy[i].x_turn2 = 77;
        enemy[i].spare1 = 88;
    }
    // The shot lies on the last pixel of both boxes, which cover x 600..609 and y 300..314. Only
    // entry 3 may go, and the shot is used up by it.
    you_bullet = bullet_rec{609, 314, 1, 1};
    check_enemy_hit();
    EXPECT_EQ(you_bullet.active, 0);
    EXPECT_EQ(enemy[5].alive, 1);
    const enemy_rec &e = enemy[3];
    EXPECT_EQ(e.alive, 0);
    EXPECT_EQ(e.x, -1);
    EXPECT_EQ(e.y, -1);
    EXPECT_EQ(e.x_turn1, -1);
    // The AND of the four is -1 only when each of them is -1.
    EXPECT_EQ(e.reserved1 & e.reserved2 & e.reserved3 & e.reserved4, -1);
    // Removal does not blank the whole record: dir becomes 1 and type 0, while axis, x_turn2 and
    // spare1 keep their values.
    EXPECT_EQ(e.dir, 1);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.axis, 2);
    EXPECT_EQ(e.x_turn2, 77);
    EXPECT_EQ(e.spare1, 88);
}

TEST_F(Actors, AShotStoppedByAWallRemovesNoEnemy) {
    cell(10, 10) = CELL_WALL1;
    enemy[0].alive = 1;
    enemy[0].x = 158;
    enemy[0].y = 160;
    you.x = 0;
    you.y = 0;
    // One move takes the shot from 158 to 160, into the wall's cell but also inside the enemy's
    // box of x 158..167. The wall wins because move_bullets ends the shot before check_enemy_hit
    // looks at it.
    you_bullet = bullet_rec{158, 165, 1, 1};
    move_bullets();
    check_enemy_hit();
    EXPECT_EQ(enemy[0].alive, 1);
}

// The turret's bullet takes one point and starts the protection, so enemy 1, standing on the
// player, takes none. The same check_enemy_hit call must still test the shot, now at x 704,
// against enemy 0.
TEST_F(Actors, AfterATurretHitTheShotStillRemovesAnEnemy) {
    you.x = 400;
    you.y = 400;
    bullet[0] = bullet_rec{404, 405, 1, 1};
    enemy[0].alive = 1;
    enemy[0].x = 700;
    enemy[0].y = 700;
    enemy[1].alive = 1;
    enemy[1].x = 400;
    enemy[1].y = 400;
    you_bullet = bullet_rec{702, 705, 1, 1};
    move_bullets();
    check_enemy_hit();
    EXPECT_EQ(you.health, 2);
    EXPECT_EQ(enemy[0].alive, 0);
}

// A level with a floor at row 60 (y 960); the player stands on it at (800, 945); the
// tests settle the view on it with start_view, as play does.
class ActorsInPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless(nullptr);
        clear_world();
        you.health = 3;
        for (int col = 0; col < MAP_W; col++) {
            map[60 * MAP_W + col] = CELL_WALL1;
        }
        you.x = 800;
        // The player's 15 pixels fill y 945..959, just above the floor's top at 960.
        you.y = 945;
        you.on_ground = 1;
    }
    view_state view{};
};

TEST_F(ActorsInPlay, TheSpaceBarShootsOnlyWithAmmunition) {
    // Only an ammo count of exactly 0 blocks the shot: -1 fires and becomes -2.
    const struct {
        int16_t ammo;
        bool fires;
    } cases[] = {{0, false}, {1, true}, {-1, true}};
    for (const auto &c : cases) {
        // Builds the level afresh for each case, so no shot or cooldown is carried over. The ammo
        // and the key are set after it for that reason.
        SetUp();
        you.ammo = c.ammo;
        key[KEY_SPACE] = 1;
        start_view(&view);
        EXPECT_EQ(play_frame(&view), FRAME_PLAYING);
        EXPECT_EQ(you_bullet.active, c.fires ? 1 : 0) << c.ammo;
        EXPECT_EQ(you.ammo, c.fires ? c.ammo - 1 : c.ammo) << c.ammo;
        EXPECT_EQ(you.shot_cooldown, c.fires ? 50 : 0) << c.ammo;
        if (c.fires) {
            EXPECT_EQ(you_bullet.x, 800 + 11 + 2); // fired facing right, moved once
        }
    }
}

// A right-firing turret at column 40 of row 59 (tx 640, ty 944) has the player in its band;
// a wall at column 43 stops each bullet long before it reaches the player.
TEST_F(ActorsInPlay, TheTurretsFireOnlyAtCountdownZeroSoOnceEvery200Frames) {
    map[59 * MAP_W + 40] = CELL_TURRET_R;
    map[59 * MAP_W + 43] = CELL_WALL1;
    start_view(&view);
    std::vector<int> firing_frames;
    // 450 frames leave room for shots at 1, 201 and 401 but not for a fourth at 601.
    for (int frame = 1; frame <= 450; frame++) {
        ASSERT_EQ(play_frame(&view), FRAME_PLAYING) << frame;
        for (const bullet_rec &b : bullet) {
            // A bullet starts at 651 and moves a pixel in the same frame, so x 652 marks one fired
            // just now. It reaches the wall at 688 after 37 moves, well before the next shot.
            if (b.active == 1 && b.x == 640 + 11 + 1) { // fired in this frame, moved once
                firing_frames.push_back(frame);
            }
        }
    }
    const std::vector<int> expected = {1, 201, 401};
    EXPECT_EQ(firing_frames, expected);
    // Unchanged health shows that the wall stopped every bullet, so no hit disturbed the frames
    // counted above.
    EXPECT_EQ(you.health, 3);
}

} // namespace
