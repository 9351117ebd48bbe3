// Motion of enemies, bullets and spikes, turret fire, the player's shot and damage.
#include "actors.h"

#include "world.h"

int16_t spike_tick;

// True when a <= v <= b. Wide, since enemy records come from the level file
// unchecked and may hold any 32-bit value.
static bool within(int64_t v, int64_t a, int64_t b) {
    return v >= a && v <= b;
}

// Whether a bullet at (x, y) stops: a point outside the map stops, else the cell decides.
static bool bullet_stops(int x, int y, bool turret_bullet) {
    int col = cell_of(x);
    int row = cell_of(y);
    if (!cell_in_map(col, row)) {
        return true;
    }
    int32_t v = map[row * MAP_W + col];
    if (v <= CELL_HIDDEN_WALL && v != CELL_EMPTY) {
        return true;
    }
    return turret_bullet && (v == CELL_EXIT || within(v, CELL_DOOR_A, CELL_DOOR_C));
}

void you_shoot() {
    if (you_bullet.active != 0 || you.shot_cooldown != 0) {
        return;
    }
    you.ammo = int16_t(you.ammo - 1);
    you_bullet.x = you.facing == 1 ? you.x + 11 : you.x;
    you_bullet.y = you.y + 6;
    you_bullet.dir = you.facing == 1 ? 1 : 0;
    you_bullet.active = 1;
    you.shot_cooldown = SHOT_COOLDOWN;
}

// The lowest turret bullet entry not in flight, or -1.
static int free_bullet() {
    for (int i = 0; i < MAX_BULLETS; i++) {
        if (bullet[i].active != 1) {
            return i;
        }
    }
    return -1;
}

// Every turret whose row band holds the player and that faces the player fires.
void enemy_shoot() {
    const int px = you.x;
    const int py = you.y;
    for (int col = 0; col < MAP_W; col++) {
        for (int row = 0; row < MAP_H; row++) {
            int32_t v = map[row * MAP_W + col];
            if (v != CELL_TURRET_R && v != CELL_TURRET_L) {
                continue;
            }
            const int tx = col * CELL_SIZE;
            const int ty = row * CELL_SIZE;
            bool band = (ty < py && py < ty + 16) || (ty < py + 15 && py + 15 < ty + 16);
            bool side = v == CELL_TURRET_R ? px >= tx : px + 10 <= tx + 16;
            int slot = band && side ? free_bullet() : -1;
            if (slot < 0) {
                continue;
            }
            bullet[slot].x = v == CELL_TURRET_R ? tx + 11 : tx + 3;
            bullet[slot].y = ty + 6;
            bullet[slot].dir = v == CELL_TURRET_R ? 1 : 0;
            bullet[slot].active = 1;
            you.turret_cooldown = TURRET_COOLDOWN;
        }
    }
}

// One hit on the player: a point of health and the protection time.
static void hurt_you() {
    you.health -= 1;
    you.hurt_timer = HURT_TIME;
}

void move_bullets() {
    for (int i = 0; i < MAX_BULLETS; i++) {
        bullet_rec *b = &bullet[i];
        if (b->active != 1) {
            continue;
        }
        b->x += b->dir == 1 ? 1 : -1;
        if (bullet_stops(b->x, b->y, true)) {
            b->active = 0;
            continue;
        }
        if (within(b->x, you.x, you.x + 10) && within(b->y, you.y, you.y + 15) &&
            you.hurt_timer == 0) {
            hurt_you();
        }
    }
    if (you_bullet.active != 0) {
        you_bullet.x += you_bullet.dir == 1 ? 2 : -2;
        if (bullet_stops(you_bullet.x, you_bullet.y, false)) {
            you_bullet.active = 0;
        }
    }
}

// Spikes sink to 40 and rise to 0, one step every second call.
void move_spikes() {
    spike_tick = spike_tick == 0 ? 1 : 0;
    if (spike_tick == 0) {
        return;
    }
    for (int i = 0; i < MAX_SPIKES; i++) {
        spike_rec *s = &spike[i];
        if (s->depth < 0) {
            continue;
        }
        if (s->depth == 0) {
            s->dir = 0;
        }
        if (s->depth == SPIKE_DEEPEST) {
            s->dir = 1;
        }
        if (s->dir == 1) {
            s->depth -= 1;
        } else if (s->dir == 0) {
            s->depth += 1;
        }
    }
}

// Moves one coordinate a pixel along dir and reverses at either turn value.
// A patroller at the end of the 32-bit range wraps round to the other end.
static void patrol(int32_t *pos, int32_t turn1, int32_t turn2, int32_t *dir) {
    if (*dir == 1) {
        *pos = int32_t(uint32_t(*pos) + 1u);
    } else if (*dir == 0) {
        *pos = int32_t(uint32_t(*pos) - 1u);
    }
    if (*pos == turn2 || *pos == turn1) {
        *dir = *dir == 0 ? 1 : 0;
    }
}

void move_enemies() {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        enemy_rec *e = &enemy[i];
        if (e->alive != 1) {
            continue;
        }
        if (e->axis == 1) {
            patrol(&e->x, e->x_turn1, e->x_turn2, &e->dir);
        } else if (e->axis == 2) {
            patrol(&e->y, e->y_turn1, e->y_turn2, &e->dir);
        }
    }
}

void clear_enemy(int index) {
    enemy_rec *e = &enemy[index];
    e->x = -1;
    e->y = -1;
    e->x_turn1 = -1;
    e->reserved1 = -1;
    e->reserved2 = -1;
    e->reserved3 = -1;
    e->reserved4 = -1;
    e->alive = 0;
    e->dir = 1;
    e->type = 0;
}

// Some corner of the player's box lies in the 10 x 15 box at (ex, ey).
static bool you_touch_box(int64_t ex, int64_t ey) {
    const int cx[4] = {you.x, you.x + 9, you.x + 9, you.x};
    const int cy[4] = {you.y, you.y, you.y + 14, you.y + 14};
    for (int i = 0; i < 4; i++) {
        if (within(cx[i], ex, ex + 9) && within(cy[i], ey, ey + 14)) {
            return true;
        }
    }
    return false;
}

// The five overlap tests of the player's box with a spike at depth h.
static bool you_touch_spike(const spike_rec *s) {
    const int px = you.x;
    const int py = you.y;
    const int sx = s->x;
    const int sy = s->y;
    const int h = s->depth;
    return (within(px, sx, sx + 7) && within(py, sy, sy + h + 15)) ||
           (within(px + 9, sx, sx + 7) && within(py, sy, sy + h + 15)) ||
           (within(px + 9, sx, sx + 7) && within(py + 14, sy, sy + h)) ||
           (within(px, sx, sx + 7) && sy <= py + 14 && py <= sy + h) ||
           (px <= sx + 3 && px + 9 >= sx && within(py + 14, sy, sy + h));
}

// Contact with enemies and spikes costs one point at most; the player's bullet removes
// the first enemy whose box holds it.
void check_enemy_hit() {
    bool hit = false;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        enemy_rec *e = &enemy[i];
        if (e->alive != 1) {
            continue;
        }
        if (you.hurt_timer == 0 && you_touch_box(e->x, e->y)) {
            hit = true;
        }
        if (you_bullet.active != 0 && within(you_bullet.x, e->x, int64_t(e->x) + 9) &&
            within(you_bullet.y, e->y, int64_t(e->y) + 14)) {
            clear_enemy(i);
            you_bullet.active = 0;
        }
    }
    if (you.hurt_timer == 0) {
        for (int i = 0; i < MAX_SPIKES; i++) {
            if (within(spike[i].depth, 0, SPIKE_HURT_DEPTH) && you_touch_spike(&spike[i])) {
                hit = true;
            }
        }
    }
    if (hit) {
        hurt_you();
    }
}
