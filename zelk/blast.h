// Mines, flooding, damage at a cell, and the explosion animation.
#pragma once

#include <cstdint>

#include "world.h"

// One particle of the explosion simulation, 16.16 fixed point.
struct particle_rec {
    int32_t x, y;   // place on the 64 x 64 canvas
    int32_t vx, vy; // step per frame
};

constexpr int NUM_PARTICLES = 128;
constexpr int CANVAS_SIZE = 64;

// Damage at cell (x, y): the first tank there loses armour, the cell wears
// down or is wrecked, and a crater beside water is queued to flood.
void shot_damage(int x, int y, int damage);
// Timed procedure, every 250 ms: sets off the mines queued before the tick.
void move_mines();
// Timed procedure, every 250 ms: floods the cells queued before the tick.
void move_water();
// Timed procedure, every 20 ms: ages every explosion, removes finished ones.
void move_explosions();
// Draws the running explosions that lie in the view into buffer.
void draw_explosions();
// Paints the 50 explosion frames from a particle simulation, at start-up.
void generate_explosions();

// The heat that each particle adds at the centre of its spot in a frame.
int explosion_heat(int frame);
// The palette index that a canvas heat of 0 .. 63 becomes: 0 or 18 .. 31.
int explosion_colour(int heat);
