// Enemies, turrets, bullets and spikes: their motion, the player's shot and the damage rules.
#ifndef VARPO2_ACTORS_H
#define VARPO2_ACTORS_H

#include <cstdint>

constexpr int SHOT_COOLDOWN = 50;
constexpr int TURRET_COOLDOWN = 200;
constexpr int HURT_TIME = 200;
constexpr int SPIKE_DEEPEST = 40;
constexpr int SPIKE_HURT_DEPTH = 15; // a spike hurts at depths 0..15

// Toggled by every move_spikes call; the spikes move when it turns 1. Never reset.
extern int16_t spike_tick;

void you_shoot();
void enemy_shoot();
void move_bullets();
void move_spikes();
void move_enemies();
void check_enemy_hit();
void clear_enemy(int index);

#endif
