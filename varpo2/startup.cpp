// Program start-up, the level or campaign choice, the level start and the end screens.
#include "startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame.h"
#include "world.h"

int (*select_file)(const char *message, char *path, const char *ext, int size, int w,
                   int h) = file_select_ex;

void enter_program_folder(const char *program_path) {
    const char *slash = strrchr(program_path, '/');
    if (slash == nullptr) {
        return;
    }
    std::string folder(program_path, size_t(slash - program_path));
    if (chdir(folder.c_str()) != 0) {
        // The folder cannot be entered: names are looked up where we are.
    }
}

// A start-up step of the library failed: its error text in one line, then status 1.
[[noreturn]] static void fail_startup(const char *what) {
    if (allegro_error[0] != '\0') {
        printf("%s: %s\n", what, allegro_error);
    } else {
        printf("%s\n", what);
    }
    fflush(stdout);
    exit(1);
}

// One message about a file on its own line, printed at once.
static void report_file(const char *format, const char *name) {
    printf(format, name);
    fflush(stdout);
}

// A level or campaign file cannot be opened.
static const char *const MISSING_FILE = "\n%s does not exits.  ";

int find_substring(const char *string, const char *pattern) {
    size_t n = strlen(string);
    size_t m = strlen(pattern);
    for (size_t i = 0; m <= n && i <= n - m; i++) {
        if (memcmp(string + i, pattern, m) == 0) {
            return 1;
        }
    }
    return 0;
}

int next_campaign_word() {
    char *word = nullptr;
    if (fscanf(levels, "%ms", &word) != 1) {
        return WORD_NONE;
    }
    int result = WORD_READ;
    if (strlen(word) < sizeof(filename)) {
        memcpy(filename, word, strlen(word) + 1);
    } else {
        report_file(MISSING_FILE, word);
        result = WORD_TOO_LONG;
    }
    free(word);
    return result;
}

int classify_path() {
    if (find_substring(filename, ".MAZ") || find_substring(filename, ".maz")) {
        single_or_multi = 0;
    }
    if (find_substring(filename, ".CPN") || find_substring(filename, ".cpn")) {
        levels = fopen(filename, "r");
        if (levels == nullptr) {
            return PATH_CAMPAIGN_MISSING;
        }
        int got = next_campaign_word();
        if (got == WORD_NONE) {
            return PATH_CAMPAIGN_EMPTY;
        }
        if (got == WORD_TOO_LONG) {
            return PATH_CAMPAIGN_BAD_WORD;
        }
        single_or_multi = 1;
    }
    return single_or_multi == -1 ? PATH_NEITHER : single_or_multi == 0 ? PATH_LEVEL : PATH_CAMPAIGN;
}

void end_unless_playable(int kind) {
    if (kind == PATH_CAMPAIGN_MISSING) {
        report_file(MISSING_FILE, filename);
        exit(1);
    }
    if (kind == PATH_CAMPAIGN_EMPTY) {
        report_file("\n%s names no level.  ", filename);
        exit(1);
    }
    if (kind == PATH_CAMPAIGN_BAD_WORD || kind == PATH_NEITHER) {
        exit(1);
    }
}

int datafile_usable(const DATAFILE *d) {
    for (int i = 0; i < OBJ_COUNT; i++) {
        if (d[i].type == DAT_END) {
            return 0;
        }
        int wanted = i == OBJ_PALETTE ? DAT_PALETTE : DAT_BITMAP;
        if (i != OBJ_UNUSED && d[i].type != wanted) {
            return 0;
        }
    }
    return 1;
}

// Loads "varpo2.dat" beside the program; a missing or unusable one ends the program.
static void load_data() {
    data = load_datafile("varpo2.dat");
    if (data == nullptr) {
        printf("Cannot find datafile \"varpo2.dat\"");
        exit(1);
    }
    if (!datafile_usable(data)) {
        printf("Datafile \"varpo2.dat\" lacks the game's pictures and palette\n");
        exit(1);
    }
}

void choose_file() {
    if (select_file("Enter a file (.maz or .cpn)", filename, "MAZ;CPN", int(sizeof(filename)), -1,
                    -1) == 0) {
        exit(0);
    }
}

// Makes one of the two buffers; a bitmap that cannot be made ends the program.
static BITMAP *make_bitmap(int w, int h) {
    BITMAP *b = create_bitmap(w, h);
    if (b == nullptr) {
        fail_startup("Cannot make a bitmap");
    }
    return b;
}

void start_graphics() {
    if (set_gfx_mode(GFX_AUTODETECT, 320, 200, 0, 0) != 0) {
        fail_startup("Cannot set the graphics mode");
    }
}

void init_all() {
    srandom(3445);
    // Byte-wide text, so the file selector may fill all 149 characters of filename
    // (with UTF-8 it allows only a quarter of the buffer).
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        fail_startup("Cannot start the library");
    }
    install_keyboard();
    install_timer();
    install_mouse();
    load_data();
    start_graphics();
    show_mouse(screen);
    set_palette(static_cast<RGB *>(data[OBJ_PALETTE].dat));
    choose_file();
    end_unless_playable(classify_path());
    show_mouse(nullptr);
    buff2 = make_bitmap(352, 232);
    buff = make_bitmap(320, 200);
    install_int(game_timer, 1);
}

// Spike cells become spike entries in column-major order, with a random phase each.
static void scan_cells() {
    int spikes = 0;
    for (int col = 0; col < MAP_W; col++) {
        for (int row = 0; row < MAP_H; row++) {
            int32_t v = map[row * MAP_W + col];
            if (v == CELL_START) {
                you.x = col * CELL_SIZE;
                you.y = row * CELL_SIZE;
            }
            if (v == CELL_SPIKE && spikes < MAX_SPIKES) {
                spike[spikes].x = col * CELL_SIZE + 4;
                spike[spikes].y = row * CELL_SIZE;
                spike[spikes].depth = rand() % 40;
                spike[spikes].dir = rand() % 2;
                spikes++;
            }
        }
    }
}

int start_level() {
    for (spike_rec &s : spike) {
        s.x = -1;
        s.y = -1;
        s.depth = -1;
    }
    int loaded = load_level_file(filename);
    if (loaded != LEVEL_OK) {
        return loaded;
    }
    scan_cells();
    you.jumping = 0;
    you.health = 3;
    you.hurt_timer = 0;
    you.blink = 30;
    you.at_exit = 0;
    you.key_c = 0;
    you.key_b = 0;
    you.key_a = 0;
    you.ammo = 0;
    for (bullet_rec &b : bullet) {
        b.active = 0;
    }
    you_bullet.active = 0;
    return LEVEL_OK;
}

void init_level() {
    if (strcmp(filename, "-end") == 0) {
        exit(0);
    }
    int loaded = start_level();
    if (loaded == LEVEL_CANNOT_OPEN) {
        report_file(MISSING_FILE, filename);
        exit(1);
    }
    if (loaded == LEVEL_TOO_SHORT) {
        report_file("\n%s is too short to be a level.  ", filename);
        exit(1);
    }
}

// Shows an end screen and waits for Escape (ends the program) or Enter (returns). The keys
// are tested at once, then again after each millisecond of sleep, as the frame wait sleeps.
static void end_screen(const char *title) {
    clear_to_color(screen, COL_END_SCREEN);
    textout_centre_ex(screen, font, title, 160, 100, COL_FIELD, COL_BLACK);
    textout_centre_ex(screen, font, "ESC=Quit     ENTER=Continue", 160, 120, COL_FIELD, COL_BLACK);
    clear_keybuf();
    for (;;) {
        if (key[KEY_ESC]) {
            exit(0);
        }
        if (key[KEY_ENTER]) {
            return;
        }
        frame_rest(1);
    }
}

void died() {
    end_screen("YOU LOST!!!!!");
}

void won() {
    end_screen("YOU WIN!!!!!");
    if (single_or_multi != 1) {
        exit(0);
    }
    if (next_campaign_word() == WORD_TOO_LONG) {
        exit(1);
    }
}
