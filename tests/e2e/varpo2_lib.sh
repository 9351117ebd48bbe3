# Helpers shared by the platform game's end-to-end scripts; sourced after
# lib.sh, with SHOTCHECK and MAKE_LEVEL set.

# A level whose player starts eight cells above the exit and falls into it
# after about a second, when the Enter that chose the file is long released
# (an Enter still held when the end screen shows would act at once).
make_win_level() {
    "$MAKE_LEVEL" "$WORK/game/$1" 5,90=9 5,98=10
}

# Starts the game and chooses a file by name in the file selector.
choose() {
    start_game varpo2
    find_window
    type_text "$1"
    press Return
}

# Succeeds when the window shows the end screen's background colour; $1
# names the window dump.
shows_end_screen() {
    dump_window "$1"
    same_colour "$("$SHOTCHECK" pixel "$WORK/$1.xwd" 4 4)" \
                "$("$SHOTCHECK" palette "$WORK/game/varpo2.dat" 4)"
}
