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

# Fails unless pixel ($1, $2) of the window dump $3 has the colour $4.
expect_pixel() {
    same_colour "$("$SHOTCHECK" pixel "$WORK/$3.xwd" "$1" "$2")" "$4" ||
        fail "pixel ($1, $2) is not $4: $5"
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
    expect_pixel 2 2 shot "$norm" "the window background"
    # The map well is sunken: its top face is dark, its bottom face lit.
    expect_pixel 200 13 shot "$dark" "the map well's top face"
    expect_pixel 200 261 shot "$lite" "the map well's bottom face"
    # Button 0 is raised: its top face is lit.
    expect_pixel 40 13 shot "$lite" "the first button's top face"
    # The right and bottom faces are 4 pixels wide out to the frame's outer
    # corner (x + w + 4, y + h + 4): the raised first button's right face,
    # x 66 .. 70, is dark; the sunken map well's right face, x 321 .. 325,
    # and bottom face, y 258 .. 262, are lit. Past them lies the background.
    expect_pixel 67 30 shot "$dark" "first button, right face"
    expect_pixel 70 30 shot "$dark" "first button, right face, outermost column"
    expect_pixel 71 30 shot "$norm" "background right of the first button"
    expect_pixel 322 100 shot "$lite" "map well, right face"
    expect_pixel 325 100 shot "$lite" "map well, right face, outermost column"
    expect_pixel 326 100 shot "$norm" "background right of the map well"
    expect_pixel 200 259 shot "$lite" "map well, bottom face"
    expect_pixel 200 262 shot "$lite" "map well, bottom face, outermost row"
    expect_pixel 200 263 shot "$norm" "background below the map well"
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
