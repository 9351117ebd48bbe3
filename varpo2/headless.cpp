// Headless set-up of the game code: no drivers, memory bitmaps and a stand-in datafile.
#include "headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "world.h"

// Size of each stand-in picture; all others are 16 x 16.
static void stand_in_size(int obj, int *w, int *h) {
    *w = 16;
    *h = 16;
    if (obj == OBJ_SPIKE) {
        *w = 8;
    } else if (obj == OBJ_AMMO_ICON) {
        *w = 7;
        *h = 7;
    } else if (obj == OBJ_ENEMY_BULLET) {
        *w = 3;
        *h = 2;
    }
}

DATAFILE *make_stand_in_data() {
    static DATAFILE objects[OBJ_COUNT + 1];
    static PALETTE palette;
    // The static array starts zeroed and its end marker is written last, so finding DAT_END here
    // means an earlier call ran to completion.
    if (objects[OBJ_COUNT].type == DAT_END) {
        return objects; // made already
    }
    for (int i = 0; i < 256; i++) {
        // Palette components run 0..63, so the 256 indices are divided by 4: 255 gives 63.
        palette[i].r = palette[i].g = palette[i].b = (unsigned char)(i / 4);
    }
    for (int i = 0; i < OBJ_COUNT; i++) {
        objects[i] = DATAFILE{nullptr, DAT_BITMAP, 0, nullptr};
        if (i == OBJ_PALETTE) {
            objects[i].dat = palette;
            objects[i].type = DAT_PALETTE;
            objects[i].size = sizeof(PALETTE);
            continue;
        }
        int w = 0;
        int h = 0;
        stand_in_size(i, &w, &h);
        // create_bitmap needs the library started and uses the current colour depth, so
        // start_headless sets both up before it calls this function.
        BITMAP *b = create_bitmap(w, h);
        clear_to_color(b, stand_in_colour(i));
        vline(b, 0, 0, h - 1, 0); // a transparent left column shows masking and mirroring
        objects[i].dat = b;
        objects[i].size = w * h;
    }
    objects[OBJ_COUNT] = DATAFILE{nullptr, DAT_END, 0, nullptr};
    return objects;
}

void start_headless(DATAFILE *d) {
    static bool started = false;
    if (!started) {
        set_uformat(U_ASCII); // as the game sets it
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
        screen = create_bitmap(320, 200);
        buff = create_bitmap(320, 200);
        // 22 tile columns of 16 pixels make 352; draw_all reads 320 of them from scroll_dx + 16,
        // at most 32.
        buff2 = create_bitmap(352, 232);
        started = true;
    }
    // Runs on every call, so a later call can swap the datafile while the bitmaps stay.
    data = d != nullptr ? d : make_stand_in_data();
}

void clear_world() {
    memset(map, 0, sizeof(map));
    memset(enemy, 0, sizeof(enemy));
    memset(bullet, 0, sizeof(bullet));
    memset(&you_bullet, 0, sizeof(you_bullet));
    memset(&you, 0, sizeof(you));
    // Zeroed entries would not be empty: draw_actors draws depths 0..15, so depth must be -1.
    for (spike_rec &s : spike) {
        s = spike_rec{-1, -1, -1, 0};
    }
    redraw_flag = 0;
    spike_tick = 0;
    game_time.store(0);
    // key[] is volatile, which memset does not accept, hence the loop.
    for (int i = 0; i < KEY_MAX; i++) {
        key[i] = 0;
    }
}
