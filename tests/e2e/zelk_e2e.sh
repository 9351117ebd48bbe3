#!/bin/sh
# End-to-end tests of the tank game: the real program in a private X server.
#   zelk_e2e.sh SCENARIO   with GAME_DIR and SHOTCHECK set
. "$(dirname "$0")/lib.sh"

stage_game() {
    stage "$GAME_DIR/zelk" "$GAME_DIR/tiles.bmp" "$GAME_DIR/default.map" "$GAME_DIR/allegro.cfg"
}

# The screen colour of the tile sheet pixel at (x, y).
sheet_colour() {
    index=$("$SHOTCHECK" index "$WORK/game/tiles.bmp" "$1" "$2")
    "$SHOTCHECK" palette "$WORK/game/tiles.bmp" "$index"
}

count_lines() {
    grep -c "^$1" "$WORK/out.txt"
}

start_display
stage_game
case "$1" in
start_and_quit)
    start_game zelk
    find_window
    sleep 3.5
    expect_running
    [ "$(count_lines 'FPS: ')" -ge 2 ] || fail "no frame-rate report each second"
    dump_window shot
    lite=$(sheet_colour 230 262)
    norm=$(sheet_colour 235 262)
    dark=$(sheet_colour 240 262)
    same_colour "$("$SHOTCHECK" pixel "$WORK/shot.xwd" 2 2)" "$norm" ||
        fail "the window background is not the normal bevel colour"
    # The map well is sunken: its top face is dark, its bottom face lit.
    same_colour "$("$SHOTCHECK" pixel "$WORK/shot.xwd" 200 13)" "$dark" ||
        fail "the map well's top face is not dark"
    same_colour "$("$SHOTCHECK" pixel "$WORK/shot.xwd" 200 261)" "$lite" ||
        fail "the map well's bottom face is not lit"
    # Button 0 is raised: its top face is lit.
    same_colour "$("$SHOTCHECK" pixel "$WORK/shot.xwd" 40 13)" "$lite" ||
        fail "the first button's top face is not lit"
    [ "$("$SHOTCHECK" colours "$WORK/shot.xwd" 79 16 318 255)" -ge 4 ] ||
        fail "the map view shows no terrain"
    press q
    wait_exit 10
    expect_status 0
    [ "$(count_lines 'Game closed')" -eq 1 ] || fail "\"Game closed\" not printed once"
    ;;
quit_fifty)
    for run in $(seq 50); do
        start_game zelk
        find_window
        hold q 0.3
        wait_exit 10
        expect_status 0
        [ "$(count_lines 'Game closed')" -eq 1 ] || fail "run $run: \"Game closed\" not printed once"
    done
    ;;
missing_map)
    rm "$WORK/game/default.map"
    start_game zelk
    wait_exit 10
    expect_status 1
    expect_stdout ""
    [ "$(cat "$WORK/err.txt")" = "Couldn't open map!" ] || fail "wrong message for a missing map"
    ;;
invalid_map)
    printf 'BMAPZELX' >"$WORK/game/default.map"
    start_game zelk
    wait_exit 10
    expect_status 1
    [ "$(cat "$WORK/err.txt")" = "Not a valid map!" ] || fail "wrong message for an invalid map"
    ;;
*)
    fail "unknown scenario $1"
    ;;
esac
echo "PASS: $1"
