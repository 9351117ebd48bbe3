// Start-up, the choice of a level or campaign, the level start and the two end screens.
#ifndef VARPO2_STARTUP_H
#define VARPO2_STARTUP_H

#include <allegro.h>

// What the chosen path turned out to be (classify_path).
enum {
    PATH_LEVEL = 0,            // a single level; filename names it
    PATH_CAMPAIGN = 1,         // a campaign; levels is open and filename holds its first word
    PATH_NEITHER = 2,          // neither ".maz"/".MAZ" nor ".cpn"/".CPN" in the path
    PATH_CAMPAIGN_MISSING = 3, // the campaign file cannot be opened
    PATH_CAMPAIGN_EMPTY = 4,   // the campaign file holds no word
    PATH_CAMPAIGN_BAD_WORD = 5 // its first word does not fit in filename (already reported)
};

// Results of next_campaign_word.
enum { WORD_READ = 0, WORD_NONE = 1, WORD_TOO_LONG = 2 };

// The file selector that choose_file calls (the library's; tests may stand in for it).
extern int (*select_file)(const char *message, char *path, const char *ext, int size, int w, int h);

// Changes to the folder of the program whose path is given; no "/" leaves it unchanged.
void enter_program_folder(const char *program_path);

void init_all();

// Steps of init_all. start_graphics sets 320 x 200 and ends the program when it cannot;
// choose_file runs the file selector into filename and ends the program on Cancel.
void start_graphics();
void choose_file();

// 1 when pattern occurs in string, else 0.
int find_substring(const char *string, const char *pattern);

// Sets single_or_multi from filename and opens a campaign; reports instead of exiting.
int classify_path();

// Ends the program for a path that cannot be played (status 1, with a message where the
// campaign is missing or empty); returns for PATH_LEVEL and PATH_CAMPAIGN.
void end_unless_playable(int kind);

// Reads the campaign's next word into filename; without a word filename stays as it was.
// A word too long for filename is reported as a missing level and leaves filename unchanged.
int next_campaign_word();

// Checks that a loaded datafile holds the game's bitmaps and palette: 1 usable, 0 not.
int datafile_usable(const DATAFILE *d);

// Starts the level named by filename: spikes, map and enemies, start cell, player and
// bullets. Returns LEVEL_OK or the load_level_file error, and then changes nothing more.
int start_level();

// The level start of the level cycle: "-end" ends the program, a bad file exits with 1.
void init_level();

// The loss and win screens; they return when the player plays on.
void died();
void won();

#endif
