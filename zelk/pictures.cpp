// The pictures of the tank game made at start-up: the back buffer, the tile
// sheet and its palette, the sprites, the explosion frames, the bevel colours.
#include "pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BITMAP *buffer = nullptr;
BITMAP *tiles = nullptr;
PALETTE tiles_palette;
BITMAP *player_tank = nullptr;
BITMAP *boat = nullptr;
BITMAP *explosion[NUM_EXPLOSION_FRAMES];
int32_t lite_bevel = 0, norm_bevel = 0, dark_bevel = 0;

void startup_failed(const char *what) {
    const char *reason = allegro_error[0] ? allegro_error
                         : errno          ? strerror(errno)
                                          : "no reason given";
    fprintf(stderr, "Couldn't %s: %s\n", what, reason);
    exit(1);
}

BITMAP *make_bitmap(int width, int height, const char *what) {
    BITMAP *bmp = create_bitmap(width, height);
    if (bmp == nullptr) {
        startup_failed(what);
    }
    return bmp;
}

void take_sheet_pictures() {
    player_tank = make_bitmap(16, 16, "make the tank sprite");
    boat = make_bitmap(16, 16, "make the boat sprite");
    blit(tiles, player_tank, 1, 306, 0, 0, 16, 16);
    blit(tiles, boat, 17, 306, 0, 0, 16, 16);
    lite_bevel = getpixel(tiles, 230, 262);
    norm_bevel = getpixel(tiles, 235, 262);
    dark_bevel = getpixel(tiles, 240, 262);
}
