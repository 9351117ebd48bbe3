// Program entry of the tank game: start in the program's own folder, then play.
#include <allegro.h>
#include <unistd.h>

#include <string>

#include "game.h"

int main(int argc, char **argv) {
    // Data files lie beside the program: its path up to the last "/".
    if (argc > 0) {
        std::string folder = argv[0];
        std::string::size_type slash = folder.rfind('/');
        if (slash != std::string::npos) {
            folder.resize(slash);
            if (chdir(folder.c_str()) != 0) {
                // the working directory stays as it was
            }
        }
    }
    init();
    zelk_loop();
}
END_OF_MAIN()
