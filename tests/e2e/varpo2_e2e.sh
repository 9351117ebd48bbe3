#!/bin/sh
# End-to-end tests of the platform game: the real program in a private X
# server, driven through its file selector and keys.
#   varpo2_e2e.sh SCENARIO   with GAME_DIR, SHOTCHECK and MAKE_LEVEL set
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/varpo2_lib.sh"

# A level whose player stands in a standing enemy: a hit every 200 frames.
make_lose_level() {
    "$MAKE_LEVEL" "$WORK/game/$1" 5,98=9 e=80,1568,0,0,0,1,1
}

# A quiet level: the exit is far away and nothing hurts.
make_idle_level() {
    "$MAKE_LEVEL" "$WORK/game/$1" 5,98=9 90,98=10
}

stage_game() {
    stage "$GAME_DIR/varpo2" "$GAME_DIR/varpo2.dat" "$GAME_DIR/allegro.cfg"
}

start_display
stage_game
case "$1" in
win_single)
    make_win_level win.maz
    choose win.maz
    sleep 3
    expect_running
    shows_end_screen won || fail "the win screen is not shown"
    press Return
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
lose_restart)
    make_lose_level lose.maz
    choose lose.maz
    sleep 6
    shows_end_screen lost1 || fail "the loss screen is not shown after three hits"
    press Return
    sleep 1
    expect_running
    ! shows_end_screen replay || fail "Enter on the loss screen did not start the level again"
    sleep 6
    shows_end_screen lost2 || fail "the replayed level was not lost again"
    press Escape
    wait_exit 10
    expect_status 0
    ;;
long_path)
    # The selector's edit box must hold a path of well over a hundred characters.
    long=level_with_a_long_name_that_fills_most_of_the_file_name_buffer_of_the_game_0123456789.maz
    make_win_level "$long"
    choose "$long"
    sleep 3
    shows_end_screen won_long || fail "a level chosen by a long path was not played"
    press Return
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
escape)
    make_idle_level idle.maz
    choose idle.maz
    sleep 1.5
    expect_running
    press Escape
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
cancel)
    start_game varpo2
    find_window
    press Escape
    wait_exit 10
    expect_status 0
    ;;
missing_datafile)
    rm "$WORK/game/varpo2.dat"
    start_game varpo2
    wait_exit 10
    expect_status 1
    expect_stdout 'Cannot find datafile "varpo2.dat"'
    ;;
not_a_level)
    echo "hello" >"$WORK/game/notes.txt"
    choose notes.txt
    wait_exit 10
    expect_status 1
    expect_stdout ""
    ;;
campaign_only_end)
    echo "-end" >"$WORK/game/only.cpn"
    choose only.cpn
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
campaign_missing_level)
    echo "nothere.maz -end" >"$WORK/game/miss.cpn"
    choose miss.cpn
    wait_exit 10
    expect_status 1
    expect_stdout '\nnothere.maz does not exits.  '
    ;;
campaign_two_levels)
    make_win_level a.maz
    make_win_level b.maz
    echo "a.maz b.maz -end" >"$WORK/game/two.cpn"
    choose two.cpn
    sleep 3
    shows_end_screen won_a || fail "the first level was not won"
    press Return
    sleep 3
    expect_running
    shows_end_screen won_b || fail "the second level was not won"
    press Return
    wait_exit 10
    expect_status 0
    ;;
*)
    fail "unknown scenario $1"
    ;;
esac
echo "PASS: $1"
