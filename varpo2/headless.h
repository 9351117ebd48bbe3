// Running the game code without a display: for tests and tools that play frames headless.
#ifndef VARPO2_HEADLESS_H
#define VARPO2_HEADLESS_H

#include <allegro.h>

// Colour that fills the stand-in picture of datafile object obj.
constexpr int stand_in_colour(int obj) {
    return 100 + obj;
}

// Starts the library without drivers (once), points screen at a 320 x 200 memory bitmap,
// makes buff and buff2, and sets data to d, or to a stand-in datafile when d is null.
void start_headless(DATAFILE *d);

// A datafile of the game's 22 objects: memory bitmaps of the right sizes, each filled with
// stand_in_colour(index) except its leftmost column, which is colour 0 (transparent), and a
// grey-scale palette at OBJ_PALETTE. Made on the first call; later calls return the same.
DATAFILE *make_stand_in_data();

// Puts every world record, the spike toggle, the clock and key[] back to their program-start
// values (the spike table to empty entries).
void clear_world();

#endif
