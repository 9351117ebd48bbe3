// Headless library start and a small stand-in tile sheet for the drawing tests.
#pragma once

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "pictures.h"

// Starts the library with no system driver, once per test program.
inline void start_headless() {
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
        started = true;
    }
}

// The stand-in sheet: the tile of code c is filled with colour c, except
// that the left half of the mine mark (0x46) is transparent; below the
// tiles (rows from 257) every pixel has the colour 1 + x % 250, so a copied
// icon shows which sheet columns it came from.
inline BITMAP *make_sheet() {
    BITMAP *sheet = create_bitmap(260, 330);
    clear_to_color(sheet, 0);
    for (int c = 0; c < 256; c++) {
        int sx = 16 * (c >> 4) + 1;
        int sy = 16 * (c & 15) + 1;
        rectfill(sheet, sx, sy, sx + 15, sy + 15, c);
    }
    rectfill(sheet, 65, 97, 65 + 7, 97 + 15, 0);
    for (int x = 0; x < sheet->w; x++) {
        vline(sheet, x, 257, sheet->h - 1, 1 + x % 250);
    }
    return sheet;
}

// Sets up the back buffer, a memory screen and the stand-in sheet.
inline void start_drawing() {
    start_headless();
    if (buffer == nullptr) {
        buffer = create_bitmap(WINDOW_W, WINDOW_H);
        screen = create_bitmap(WINDOW_W, WINDOW_H);
        tiles = make_sheet();
    }
}

// True when every pixel of the w x h area at (x, y) has the colour.
inline bool area_is(BITMAP *bmp, int x, int y, int w, int h, int colour) {
    for (int i = 0; i < w; i++) {
        for (int j = 0; j < h; j++) {
            if (getpixel(bmp, x + i, y + j) != colour) {
                return false;
            }
        }
    }
    return true;
}
