// Program entry of the platform game: start up, then play levels until the program exits.
#include <allegro.h>

#include "frame.h"
#include "startup.h"

int main(int /*argc*/, char **argv) {
    enter_program_folder(argv[0]);
    init_all();
    for (;;) {
        init_level();
        play_game();
        clear_bitmap(screen);
    }
}
END_OF_MAIN()
