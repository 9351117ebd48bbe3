// Start-up, main loop, timed procedures and shutdown of the tank game.
#include "game.h"

#include <allegro.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "blast.h"
#include "lists.h"
#include "pictures.h"
#include "tank.h"
#include "view.h"
#include "window.h"
#include "world.h"

std::atomic<int32_t> frames{0};
int32_t fps_timer = 0, move_timer = 0, keys_timer = 0, mine_timer = 0, water_timer = 0,
        boom_timer = 0;

// SIGINT and SIGTERM: the same orderly end as the Q key.
static void ask_quit(int) {
    quit_requested = true;
}

void catch_quit_signals() {
    struct sigaction action = {};
    action.sa_handler = ask_quit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void init() {
    for (int i = 0; i < MAX_RECORDS; i++) {
        map.tanks[i].player = uint8_t(i);
    }
    tank = &map.tanks[0];
    map_read("default.map");
    tank_start();

    // Without the library, its keyboard and its timer the game cannot run;
    // the library's calls would crash on a missing driver.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        startup_failed("start the library");
    }
    catch_quit_signals();
    if (install_keyboard() != 0) {
        startup_failed("install the keyboard");
    }
    if (install_timer() != 0) {
        startup_failed("install the timer");
    }

    for (int i = 0; i < NUM_EXPLOSION_FRAMES; i++) {
        explosion[i] = make_bitmap(16, 16, "make an explosion frame");
    }
    if (set_gfx_mode(GFX_AUTODETECT, WINDOW_W, WINDOW_H, 0, 0) != 0) {
        startup_failed("set the 515 x 320 graphics mode");
    }
    buffer = make_bitmap(WINDOW_W, WINDOW_H, "make the back buffer");
    tiles = load_bmp("tiles.bmp", tiles_palette);
    if (tiles == nullptr) {
        startup_failed("load tiles.bmp");
    }
    set_palette(tiles_palette);

    take_sheet_pictures();
    generate_explosions();
    explodes.head = nullptr;
    explodes.tail = nullptr;
    dirty.head = nullptr;
    dirty.tail = nullptr;
    first_draw();
}

void install_timed_procedures() {
    fps_timer = install_int(fps, 1000);
    move_timer = install_int(move_stuff, 20);
    keys_timer = install_int(check_keys, 100);
    mine_timer = install_int(move_mines, 250);
    water_timer = install_int(move_water, 250);
    boom_timer = install_int(move_explosions, 20);
}

// remove_int waits for a procedure that is running, so none runs afterwards.
void remove_timed_procedures() {
    remove_int(fps);
    remove_int(move_stuff);
    remove_int(check_keys);
    remove_int(move_mines);
    remove_int(move_water);
    remove_int(move_explosions);
}

int zelk_pass() {
    bool drew = false;
    if (MAP_CHANGED != 0) {
        // The timed procedures change the world only while holding the lock,
        // so the redraw sees no half-made change and no flag is lost.
        std::lock_guard<std::mutex> hold(world_lock);
        draw_map();
        draw_tanks();
        draw_explosions();
        draw_stats();
        MAP_CHANGED = 0;
        drew = true;
    }
    bool copies = dirty.head != nullptr;
    draw_screen();
    frames++;
    return drew || copies;
}

void zelk_run() {
    install_timed_procedures();
    frames = 0;
    while (!quit_requested) {
        if (!zelk_pass()) {
            rest(1);
        }
    }
    zelk_shutdown();
}

void zelk_loop() {
    zelk_run();
    exit(0);
}

void fps() {
    std::lock_guard<std::mutex> hold(world_lock);
    if (quit_requested) {
        return;
    }
    report("FPS: %i\n", int(frames.exchange(0)));
}

void zelk_shutdown() {
    remove_timed_procedures();
    quit_program(); // reports "Game closed" when a signal ended the game
    remove_keyboard();
    destroy_bitmap(tiles);
    destroy_bitmap(buffer);
    destroy_bitmap(player_tank);
    destroy_bitmap(boat);
    destroy_dirty();
    destroy_explodes();
    destroy_mines();
    destroy_water();
    for (int i = 0; i < NUM_EXPLOSION_FRAMES; i++) {
        destroy_bitmap(explosion[i]);
    }
    allegro_exit();
}
