// The player's tank: keyboard controls, movement over the grid, starts and
// restarts, shells and mines.
#pragma once

#include "world.h"

// Timed procedure, every 100 ms: the key buffer, then the held keys.
void check_keys();
// Timed procedure, every 20 ms: one movement tick of the player's tank.
void move_stuff();
// Starts the player's tank afresh at a start point and centres the view on it.
void tank_start();
// Clears the given record, then restarts the player's tank.
void tank_dead(tank_rec *rec);
// Spends one shell, if any is left.
void tank_shoot();
// Lays a visible mine under the tank where one may lie.
void tank_set_mine();
// After a crossing: sets off a mine under the tank, reveals mines around it.
void check_mines();
// The start point number, 1 .. num_starts, that tank_start takes for the
// random number r (0 .. RAND_MAX).
int pick_start(int num_starts, int r);
