// Frame loop: the millisecond clock, the camera with its dead zone, and one frame of play.
#include "frame.h"

#include <algorithm>
#include <cstdlib>

#include "actors.h"
#include "collide.h"
#include "draw.h"
#include "startup.h"
#include "world.h"

void (*frame_rest)(unsigned int ms) = rest;

void game_timer() {
    game_time.fetch_add(1);
}

// One step of one axis. The dead zone is low < pos <= high; edge is the last cell origin.
static int camera_axis(int pos, int low, int high, int edge, int *cell, int *fine, int *moved) {
    int count = 0;
    if (pos > high) {
        *fine += 1;
        *moved = 1;
        count++;
    }
    if (pos <= low) {
        *fine -= 1;
        *moved = 1;
        count++;
    }
    if (*fine <= 0 && *moved == 1) {
        *fine = 16;
        *cell -= 1;
        *moved = 0;
    }
    if (*fine > 15 && *moved == 1) {
        *fine = 0;
        *cell += 1;
        *moved = 0;
    }
    if (*cell == -1) {
        *fine = 0;
        *cell = 0;
        count--;
    }
    if (*cell == edge) {
        *fine = 0;
        count--;
    }
    return count;
}

int camera_step(view_state *v) {
    int count =
        camera_axis(you.screen_x, 109, 200, MAP_W - 20, &v->scroll_col, &v->scroll_dx, &v->moved_x);
    count +=
        camera_axis(you.screen_y, 49, 135, MAP_H - 12, &v->scroll_row, &v->scroll_dy, &v->moved_y);
    return count;
}

// The player's place relative to the view origin.
static void place_on_screen(const view_state *v) {
    you.screen_x = you.x - (v->scroll_col * CELL_SIZE + v->scroll_dx);
    you.screen_y = you.y - (v->scroll_row * CELL_SIZE + v->scroll_dy);
}

void start_view(view_state *v) {
    *v = view_state{0, 0, 0, 0, 0, 0, 0, NO_CELL_ORIGIN, NO_CELL_ORIGIN};
    you.frame = 0;
    you.facing = 1;
    int count = 1;
    while (count > 0) {
        place_on_screen(v);
        count = camera_step(v);
    }
    you.turret_cooldown = 0;
}

// The probe window of this frame's probes: the view's cell origin, moved just far enough to
// hold every map cell the player's box can touch in this frame (the box and the pixel round
// it, as the walk and the jump probe it). A view that has settled round the player already
// holds them and is passed on unchanged; one that is still catching up with a player far off
// it would leave the box outside the window, where no floor holds it.
static void probe_window(const view_state *v, int *col, int *row) {
    const int first_col = std::max(cell_of(you.x - 1), 0);
    const int last_col = std::min(cell_of(you.x + 10), MAP_W - 1);
    const int first_row = std::max(cell_of(you.y - 1), 0);
    // Rows below the map stay in reach: the probe takes them for wall.
    const int last_row = std::max(cell_of(you.y + 15), 0);
    *col = v->scroll_col;
    *row = v->scroll_row;
    if (first_col < *col) {
        *col = first_col;
    }
    if (last_col > *col + PROBE_COLS - 1) {
        *col = last_col - (PROBE_COLS - 1);
    }
    if (first_row < *row) {
        *row = first_row;
    }
    if (last_row > *row + PROBE_ROWS - 1) {
        *row = last_row - (PROBE_ROWS - 1);
    }
}

// Arrow keys: a pixel left or right, unless at the map's edge.
static void walk() {
    if (key[KEY_LEFT] && you.x > 0) {
        you.try_x -= 1;
        you.facing = 0;
    }
    if (key[KEY_RIGHT] && you.x < MAP_W * CELL_SIZE - 10) {
        you.try_x += 1;
        you.facing = 1;
    }
}

// The walk picture changes every 7th frame while an arrow is held.
static void animate(view_state *v) {
    if (key[KEY_RIGHT] || key[KEY_LEFT]) {
        if (v->anim_count > 6) {
            you.frame = 1 - you.frame;
            v->anim_count = 0;
        }
    } else {
        you.frame = 0;
    }
}

int play_frame(view_state *v) {
    v->anim_count += 1;
    if (you.turret_cooldown > 0) {
        you.turret_cooldown -= 1;
    }
    if (you.shot_cooldown > 0) {
        you.shot_cooldown -= 1;
    }
    game_time.store(0);
    you.try_y = you.y;
    you.try_x = you.x;
    camera_step(v);
    walk();
    if (you.hurt_timer > 0) {
        you.hurt_timer -= 1;
    }
    move_enemies();
    move_spikes();
    int probe_col = 0;
    int probe_row = 0;
    probe_window(v, &probe_col, &probe_row);
    if (check_wall_hit(probe_col, probe_row) == 0) {
        you.x = you.try_x;
    } else {
        you.try_x = you.x;
    }
    jump(probe_col, v->scroll_dx, probe_row, v->scroll_dy);
    place_on_screen(v);
    animate(v);
    if (you.ammo != 0 && key[KEY_SPACE]) {
        you_shoot();
    }
    if (you.turret_cooldown == 0) {
        enemy_shoot();
    }
    move_bullets();
    check_enemy_hit();
    draw_all(v->scroll_col, v->old_col, v->scroll_row, v->old_row, v->scroll_dx, v->scroll_dy);
    v->old_col = v->scroll_col;
    v->old_row = v->scroll_row;
    if (you.health == 0) {
        return FRAME_LOST;
    }
    return you.at_exit != 0 ? FRAME_WON : FRAME_PLAYING;
}

void wait_frame() {
    while (FRAME_TICKS + 1 - game_time.load() > 1) {
        frame_rest(1);
    }
    while (game_time.load() <= FRAME_TICKS) {
    }
}

void play_game() {
    view_state v;
    start_view(&v);
    for (;;) {
        int outcome = play_frame(&v);
        if (outcome == FRAME_LOST) {
            died();
            return;
        }
        if (outcome == FRAME_WON) {
            won();
            return;
        }
        wait_frame();
        if (key[KEY_ESC]) {
            exit(0);
        }
    }
}
