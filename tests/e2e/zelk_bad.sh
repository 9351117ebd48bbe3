#!/bin/sh
# Hostile map files fed to the real tank game: every record count, run
# records of every length, whole and broken, and a chain of mines through
# the whole mined frame.
#   zelk_bad.sh SCENARIO [ARG]   with GAME_DIR and MAKE_MAP set
. "$(dirname "$0")/lib.sh"

stage "$GAME_DIR/zelk" "$GAME_DIR/tiles.bmp" "$GAME_DIR/allegro.cfg"
MAP="$WORK/game/default.map"

# The message of a rejected count, and the stream it goes to.
count_message() {
    case "$1" in
    pills) echo "err:Error grabbing pill data" ;;
    bases) echo "out:Error grabbing base data" ;;
    starts) echo "out:Error grabbing start points" ;;
    esac
}

# Runs the game in the foreground for at most 10 seconds; sets STATUS
# (124 when it had to be stopped).
run_bounded() {
    timeout 10 "$WORK/game/zelk" >"$WORK/out.txt" 2>"$WORK/err.txt"
    STATUS=$?
}

# Runs the game on the map as written and checks that it ends by itself
# with status 1 and exactly the line $2 on stream $1 (out or err), the
# other stream empty. $3 names the case in a failure.
rejects() {
    run_bounded
    expect_status 1
    printf '%s\n' "$2" >"$WORK/expected.txt"
    : >"$WORK/empty.txt"
    if [ "$1" = out ]; then
        cmp -s "$WORK/expected.txt" "$WORK/out.txt" || fail "$3: not \"$2\" on standard output"
        cmp -s "$WORK/empty.txt" "$WORK/err.txt" || fail "$3: standard error not empty"
    else
        cmp -s "$WORK/expected.txt" "$WORK/err.txt" || fail "$3: not \"$2\" on standard error"
        cmp -s "$WORK/empty.txt" "$WORK/out.txt" || fail "$3: standard output not empty"
    fi
}

# The map as written passes the reader: without its tile sheet the game goes
# on past the map and stops at the sheet, with one line naming it on
# standard error and status 1, and nothing on standard output.
passes_reader() {
    mv "$WORK/game/tiles.bmp" "$WORK/tiles.bmp"
    run_bounded
    mv "$WORK/tiles.bmp" "$WORK/game/tiles.bmp"
    expect_status 1
    [ "$(wc -l <"$WORK/err.txt")" -eq 1 ] && grep -q 'tiles\.bmp' "$WORK/err.txt" ||
        fail "$1: the map did not get past the reader"
    [ -s "$WORK/out.txt" ] && fail "$1: something on standard output"
    return 0
}

# The map as written loads and plays: the window opens, and Q held for a
# moment ends the game with status 0 and "Game closed" once.
plays_and_quits() {
    start_game zelk
    find_window
    sleep 0.5
    expect_running
    hold q 0.3
    wait_exit 10
    expect_status 0
    [ "$(grep -c '^Game closed$' "$WORK/out.txt")" -eq 1 ] || fail "$1: \"Game closed\" not printed once"
    [ -s "$WORK/err.txt" ] && fail "$1: something on standard error"
    return 0
}

# Counts as printed so far.
count_lines() {
    grep -c "^$1" "$WORK/out.txt"
}

# Waits up to $3 seconds until at least $2 lines begin with $1.
wait_for_lines() {
    for _ in $(seq $(($3 * 20))); do
        [ "$(count_lines "$1")" -ge "$2" ] && return 0
        expect_running
        sleep 0.05
    done
    fail "no $2 lines of \"$1\" within $3 seconds"
}

# Starts the game, drives onto the mined row, waits for a flood and then
# for a frame-rate report, waits $2 seconds more and ends the game with the
# q key ($1 q) or SIGTERM ($1 TERM); "Game closed" must be the last line.
quit_while_burning() {
    start_game zelk
    find_window
    hold w 0.4
    wait_for_lines 'Water: ' 1 10
    wait_for_lines 'FPS: ' $(($(count_lines 'FPS: ') + 1)) 3
    sleep "$2"
    if [ "$1" = TERM ]; then
        kill -TERM "$GAME_PID"
    else
        press q
    fi
    wait_exit 10
    expect_status 0
    last=$(tail -n 1 "$WORK/out.txt")
    [ "$last" = "Game closed" ] || fail "$3: the last line is \"$last\", not \"Game closed\""
    [ "$(count_lines 'Game closed')" -eq 1 ] || fail "$3: \"Game closed\" not printed once"
    [ -s "$WORK/err.txt" ] && fail "$3: something on standard error"
    return 0
}

vm_rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$GAME_PID/status"
}

start_display
case "$1" in
counts_reject)
    # 0 and 17..255 of one kind of record, with that many whole records in
    # the file: rejected by the count alone, before any window.
    kind=$2
    message=$(count_message "$kind")
    for n in 0 $(seq 17 255); do
        "$MAKE_MAP" "$MAP" "$kind=$n"
        rejects "${message%%:*}" "${message#*:}" "$kind=$n"
    done
    ;;
counts_load)
    # 1..16 of one kind of record pass the reader; 1, 2, 15 and 16 play.
    kind=$2
    for n in $(seq 1 16); do
        "$MAKE_MAP" "$MAP" "$kind=$n"
        passes_reader "$kind=$n"
    done
    for n in 1 2 15 16; do
        "$MAKE_MAP" "$MAP" "$kind=$n"
        plays_and_quits "$kind=$n"
    done
    ;;
runs_short)
    # Length bytes 0 to 3, records of every length that the end of the file
    # cuts short (after a record of 255 bytes, whose bytes must not be taken
    # for the missing ones), and records cut right after their length byte.
    for len in 0 1 2 3; do
        "$MAKE_MAP" "$MAP" "bare=$len"
        rejects out "Couldn't load run" "bare=$len"
    done
    for len in 2 3; do
        "$MAKE_MAP" "$MAP" "well=255" "bare=$len" noend cut=1
        rejects out "Couldn't load run" "bare=$len cut"
    done
    for len in $(seq 4 255); do
        "$MAKE_MAP" "$MAP" "well=255" "well=$len" noend cut=1
        rejects out "Couldn't load run" "well=$len cut by 1"
        "$MAKE_MAP" "$MAP" "well=$len" noend cut=$((len - 1))
        rejects out "Couldn't load run" "well=$len cut to its length byte"
    done
    ;;
runs_starved)
    # Records of every length whose commands need more nibbles than they
    # hold, each after a record of 255 bytes whose bytes stay in the way.
    for len in $(seq 4 255); do
        "$MAKE_MAP" "$MAP" "well=255" "starved=$len"
        rejects out "Couldn't load run" "starved=$len"
    done
    ;;
runs_well)
    # Well-formed records of every length pass the reader, each alone; all
    # of them in one map, and a few alone, load and play.
    all=""
    for len in $(seq 4 255); do
        "$MAKE_MAP" "$MAP" "well=$len"
        passes_reader "well=$len"
        all="$all well=$len"
    done
    # shellcheck disable=SC2086
    "$MAKE_MAP" "$MAP" $all
    plays_and_quits "well=4..255"
    for len in 4 5 254 255; do
        "$MAKE_MAP" "$MAP" "well=$len"
        plays_and_quits "well=$len"
    done
    ;;
mine_chain)
    # The ten-cell mined frame, joined to a mined cross through the middle
    # (row 128 and column 128, written over the frame too). The tank starts
    # beside the cross facing east and drives into it: the chain spreads one
    # cell a tick to every mined cell, 256 ticks to the far corners. Each of
    # the frame's 256 x 256 - 236 x 236 = 9,840 cells and of the cross's 471
    # inner cells goes off exactly once. The pillbox and the base share a
    # cell, so its mine bits toggle twice and stay clear.
    mined=10311
    "$MAKE_MAP" "$MAP" start=127,127,0 pill=60,60 base=60,60 \
        row=128,0,255,15 col=128,0,255,15
    start_game zelk
    find_window
    hold w 0.4
    for _ in $(seq 100); do
        [ "$(count_lines 'Mine: ')" -gt 0 ] && break
        expect_running
        sleep 0.1
    done
    [ "$(count_lines 'Mine: ')" -gt 0 ] || fail "driving into the cross set off no mine"
    sleep 5
    early=$(vm_rss_kb)
    peak=$early
    for _ in $(seq 120); do
        expect_running
        rss=$(vm_rss_kb)
        [ "$rss" -gt "$peak" ] && peak=$rss
        [ "$(count_lines 'Mine: ')" -ge "$mined" ] && break
        sleep 1
    done
    sleep 2
    expect_running
    mines=$(count_lines 'Mine: ')
    floods=$(count_lines 'Water: ')
    [ "$mines" -eq "$mined" ] || fail "$mines mines went off, not the $mined mined cells once each"
    # Each crater floods at most once: nothing makes a crater of a river.
    [ "$floods" -ge 1 ] && [ "$floods" -le "$mined" ] || fail "$floods cells flooded"
    # The queues hold at most the chain's front: memory stays flat.
    [ $((peak - early)) -le "${RSS_GROWTH_KB:-16384}" ] ||
        fail "memory grew from $early kB to $peak kB during the chain"
    hold q 0.3
    wait_exit 10
    expect_status 0
    [ "$(count_lines 'Game closed')" -eq 1 ] || fail "\"Game closed\" not printed once"
    [ -s "$WORK/err.txt" ] && fail "something on standard error"
    echo "mines $mines, floods $floods, memory $early kB -> peak $peak kB"
    ;;
quit_in_chain)
    # A mined row 128 across the map, over the mined frame, and a row of
    # craters under it. The tank starts just above the mined row facing
    # south and drives onto it: the chain runs west into the frame within
    # three ticks, where every crater lies beside deep sea and floods a tick
    # later, and east for over a minute; from the frame a flood runs east
    # along the craters of row 129, one cell a tick, queued by the floods
    # themselves. So each run quits while mines go off and cells flood
    # every 250 ms. The 1000, 100 and
    # 250 ms procedures all fall due together once a second, with the
    # frame-rate report; the q runs sweep the half second before and after
    # the next report in steps of 30 ms, and three runs end on SIGTERM.
    # Nothing may follow "Game closed": it is the last line every time.
    "$MAKE_MAP" "$MAP" start=11,127,12 row=128,0,255,15 row=129,0,255,3
    for run in $(seq 16); do
        quit_while_burning q "$(awk "BEGIN { print 0.55 + 0.03 * ($run - 1) }")" "q run $run"
    done
    for run in 1 2 3; do
        quit_while_burning TERM "0.$((run * 3))" "SIGTERM run $run"
    done
    ;;
*)
    fail "unknown scenario $1"
    ;;
esac
echo "PASS: $*"
