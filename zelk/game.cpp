// Start-up, main loop, timed procedures and shutdown of the tank game.
#include "game.h"

BITMAP *buffer = nullptr;
BITMAP *tiles = nullptr;
PALETTE tiles_palette;
BITMAP *player_tank = nullptr;
BITMAP *boat = nullptr;
BITMAP *explosion[NUM_EXPLOSION_FRAMES];
int32_t lite_bevel = 0, norm_bevel = 0, dark_bevel = 0;
std::atomic<uint8_t> MAP_CHANGED{255};
std::atomic<int32_t> frames{0};
std::mutex world_lock;
