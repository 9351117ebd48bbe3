// Frame drawing: tiles around the view, player, spikes, enemies, bullets and the status line.
#include "draw.h"

#include <cstdio>

#include "world.h"

// The cells around the view: 24 x 16 entries from (scroll_col - 1, scroll_row - 1).
static const int CACHE_W = 24;
static const int CACHE_H = 16;

// Copies the 23 x 16 cells around the view; cells outside the map hold 0.
static void fill_cache(int32_t cache[CACHE_H][CACHE_W], int scroll_col, int scroll_row) {
    for (int y = 0; y < CACHE_H; y++) {
        for (int x = 0; x < CACHE_W - 1; x++) {
            int col = scroll_col - 1 + x;
            int row = scroll_row - 1 + y;
            cache[y][x] = cell_in_map(col, row) ? map[row * MAP_W + col] : CELL_EMPTY;
        }
    }
}

// How each drawn cell code is put into the tile buffer; other codes draw nothing.
enum { TILE_OPAQUE, TILE_MASKED, TILE_MIRRORED };
struct tile_rule {
    int32_t code;
    int obj;
    int how;
    int dy; // keys hang 4 pixels below the cell's top
};
static const tile_rule tile_rules[] = {
    {CELL_WALL1, OBJ_WALL1, TILE_OPAQUE, 0},     {CELL_WALL2, OBJ_WALL2, TILE_OPAQUE, 0},
    {CELL_WALL3, OBJ_WALL3, TILE_OPAQUE, 0},     {CELL_EXIT, OBJ_EXIT, TILE_OPAQUE, 0},
    {CELL_TURRET_R, OBJ_TURRET, TILE_MASKED, 0}, {CELL_TURRET_L, OBJ_TURRET, TILE_MIRRORED, 0},
    {CELL_KEY_A, OBJ_KEY_A, TILE_MASKED, 4},     {CELL_KEY_B, OBJ_KEY_B, TILE_MASKED, 4},
    {CELL_KEY_C, OBJ_KEY_C, TILE_MASKED, 4},     {CELL_DOOR_A, OBJ_DOOR_A, TILE_MASKED, 0},
    {CELL_DOOR_B, OBJ_DOOR_B, TILE_MASKED, 0},   {CELL_DOOR_C, OBJ_DOOR_C, TILE_MASKED, 0},
    {CELL_AMMO, OBJ_AMMO, TILE_MASKED, 0},
};

// Draws one cell's picture at (px, py) of the tile buffer.
static void draw_cell(int32_t code, int px, int py) {
    for (const tile_rule &t : tile_rules) {
        if (t.code != code) {
            continue;
        }
        BITMAP *pic = obj_bitmap(t.obj);
        if (t.how == TILE_OPAQUE) {
            blit(pic, buff2, 0, 0, px, py + t.dy, 16, 16);
        } else if (t.how == TILE_MASKED) {
            masked_blit(pic, buff2, 0, 0, px, py + t.dy, 16, 16);
        } else {
            draw_sprite_h_flip(buff2, pic, px, py + t.dy);
        }
        return;
    }
}

// Redraws the 22 x 14 cells of the tile buffer from the cache.
static void rebuild_tiles(int32_t cache[CACHE_H][CACHE_W]) {
    clear_to_color(buff2, COL_FIELD);
    redraw_flag = 0;
    for (int x = 0; x < 22; x++) {
        for (int y = 0; y < 14; y++) {
            draw_cell(cache[y][x], 16 * x, 16 * y);
        }
    }
}

void draw_enemy(BITMAP *bmp, int type, int facing, int x, int y) {
    if (type < 1 || type > 3) {
        return;
    }
    BITMAP *sprite = obj_bitmap(OBJ_ENEMY1 + type - 1);
    if (facing == 1) {
        masked_blit(sprite, bmp, 0, 0, x, y, 16, 16);
    } else if (facing == 0) {
        draw_sprite_h_flip(bmp, sprite, x, y);
    }
}

// The bottom 8 rows: health, held keys (A, C, B), ammunition and the no-fire slash.
static void draw_status() {
    char text[40];
    rectfill(buff, 0, 192, 319, 199, COL_BLACK);
    snprintf(text, sizeof(text), "health=%d", int(you.health));
    textout_ex(buff, font, text, 0, 193, COL_STATUS_TEXT, COL_BLACK);
    if (you.key_a != 0) {
        blit(obj_bitmap(OBJ_KEY_A), buff, 0, 0, 70, 193, 16, 7);
    }
    if (you.key_c != 0) {
        blit(obj_bitmap(OBJ_KEY_C), buff, 0, 0, 90, 193, 16, 7);
    }
    if (you.key_b != 0) {
        blit(obj_bitmap(OBJ_KEY_B), buff, 0, 0, 110, 193, 16, 7);
    }
    blit(obj_bitmap(OBJ_AMMO_ICON), buff, 0, 0, 130, 193, 7, 7);
    snprintf(text, sizeof(text), "=%d", int(you.ammo));
    textout_ex(buff, font, text, 140, 193, COL_STATUS_TEXT, COL_BLACK);
    if (you_bullet.active != 0 || you.shot_cooldown > 0) {
        line(buff, 130, 193, 137, 199, COL_END_SCREEN);
    }
}

// Where a world coordinate of an enemy (any 32-bit value from the level file)
// lands on the screen; places far off the screen are pinned well outside it.
static int screen_place(int32_t world, int origin) {
    const int64_t far_off = 32768;
    int64_t place = int64_t(world) - origin;
    return int(place < -far_off ? -far_off : place > far_off ? far_off : place);
}

// The player, then spikes, enemies and bullets over it, relative to the origin (ox, oy).
static void draw_actors(int ox, int oy) {
    if (you.hurt_timer <= 0 || you.blink <= 14) {
        BITMAP *pic = obj_bitmap(you.frame == 1 ? OBJ_PLAYER2 : OBJ_PLAYER1);
        if (you.facing == 1) {
            draw_sprite(buff, pic, you.screen_x, you.screen_y);
        } else {
            draw_sprite_h_flip(buff, pic, you.screen_x, you.screen_y);
        }
    }
    for (int i = 0; i < MAX_SPIKES; i++) {
        const spike_rec *s = &spike[i];
        if (s->depth >= 0 && s->depth < 16) {
            masked_blit(obj_bitmap(OBJ_SPIKE), buff, 0, 0, s->x - ox, s->y - oy + s->depth, 8,
                        16 - s->depth);
        }
    }
    for (int i = 0; i < MAX_ENEMIES; i++) {
        const enemy_rec *e = &enemy[i];
        if (e->alive == 1) {
            draw_enemy(buff, e->type, e->axis == 1 ? e->dir : 1, screen_place(e->x, ox),
                       screen_place(e->y, oy));
        }
    }
    for (int i = 0; i < MAX_BULLETS; i++) {
        if (bullet[i].active == 1) {
            draw_sprite(buff, obj_bitmap(OBJ_ENEMY_BULLET), bullet[i].x - ox, bullet[i].y - oy);
        }
    }
    if (you_bullet.active != 0) {
        int sx = you_bullet.x - ox;
        int sy = you_bullet.y - oy;
        line(buff, sx, sy, you_bullet.dir == 1 ? sx - 2 : sx + 2, sy, COL_YOU_BULLET);
    }
}

void draw_all(int scroll_col, int old_col, int scroll_row, int old_row, int scroll_dx,
              int scroll_dy) {
    int32_t cell_cache[CACHE_H][CACHE_W] = {};
    you.blink -= 1;
    if (you.blink < 0) {
        you.blink = 30;
    }
    fill_cache(cell_cache, scroll_col, scroll_row);
    if (scroll_col != old_col || scroll_row != old_row || redraw_flag != 0) {
        rebuild_tiles(cell_cache);
    }
    blit(buff2, buff, scroll_dx + 16, scroll_dy + 16, 0, 0, 320, 192);
    draw_actors(16 * scroll_col + scroll_dx, 16 * scroll_row + scroll_dy);
    draw_status();
    blit(buff, screen, 0, 0, 0, 0, 320, 200);
}
