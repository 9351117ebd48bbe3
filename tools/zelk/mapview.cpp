// Review tool: draws a stretch of a built map with the game's own view
// code into a BMP, to look at how the tiles join.
//   mapview MAP TILES OUTPUT.bmp LEFT TOP COLUMNS ROWS
//   mapview MAP TILES OUTPUT.bmp overview    (one pixel a cell)
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pictures.h"
#include "view.h"
#include "world.h"

namespace {

// The colour of a cell in the overview: the middle pixel of its tile,
// or of the pillbox or base drawn over it.
int overview_colour(int x, int y) {
    int sx, sy;
    tile_source(map_get_tile(x, y), &sx, &sy);
    uint16_t cell = map.grid[x][y];
    if (cell & GRID_BASE) {
        tile_source(TILE_BASE_OWN, &sx, &sy);
    } else if (cell & GRID_PILL) {
        tile_source(0xFC, &sx, &sy);
    } else if (cell & GRID_MINE_SEEN) {
        return 17; // red
    }
    return getpixel(tiles, sx + 8, sy + 8);
}

} // namespace

int main(int argc, char **argv) {
    bool overview = argc == 5 && std::strcmp(argv[4], "overview") == 0;
    if (argc != 8 && !overview) {
        std::fprintf(stderr, "usage: mapview MAP TILES OUT.bmp LEFT TOP COLUMNS ROWS | overview\n");
        return 2;
    }
    map_read(argv[1]);
    tank = &map.tanks[0];
    install_allegro(SYSTEM_NONE, &errno, atexit);
    tiles = load_bmp(argv[2], tiles_palette);
    if (!tiles) {
        std::fprintf(stderr, "mapview: cannot load %s\n", argv[2]);
        return 1;
    }
    BITMAP *out;
    if (overview) {
        out = create_bitmap(MAP_SIZE, MAP_SIZE);
        for (int x = 0; x < MAP_SIZE; x++) {
            for (int y = 0; y < MAP_SIZE; y++) {
                putpixel(out, x, y, overview_colour(x, y));
            }
        }
    } else {
        int left = std::atoi(argv[4]), top = std::atoi(argv[5]);
        int columns = std::atoi(argv[6]), rows = std::atoi(argv[7]);
        out = create_bitmap(16 * columns, 16 * rows);
        buffer = create_bitmap(WINDOW_W, WINDOW_H);
        // The game's view draws 15 x 15 cells at a time; step it over the
        // stretch and copy each view out.
        for (int i = 0; i < columns; i += VIEW_CELLS) {
            for (int j = 0; j < rows; j += VIEW_CELLS) {
                SCREEN_TL_X = left + i;
                SCREEN_TL_Y = top + j;
                draw_map();
                blit(buffer, out, VIEW_LEFT, VIEW_TOP, 16 * i, 16 * j, 16 * VIEW_CELLS,
                     16 * VIEW_CELLS);
            }
        }
    }
    save_bmp(argv[3], out, tiles_palette);
    return 0;
}
