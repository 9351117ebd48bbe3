# Shell helpers for the end-to-end tests: a private X server, a game started
# in a scratch folder, keys sent with xdotool, window dumps, and checks.
# Every wait is bounded, so a test ends by itself.

set -u
WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
WIN=""

cleanup() {
    [ -n "$GAME_PID" ] && kill -9 "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$WORK/out.txt" ] && { echo "--- stdout:"; cat "$WORK/out.txt"; }
    [ -f "$WORK/err.txt" ] && { echo "--- stderr:"; cat "$WORK/err.txt"; }
    exit 1
}

# Starts a private X server, points DISPLAY at it and waits until it answers
# (on a busy machine the first connections can come too early).
start_display() {
    Xvfb -displayfd 3 -noreset -screen 0 640x480x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || fail "the X server did not start"
    DISPLAY=":$(cat "$WORK/display")"
    export DISPLAY
    for _ in $(seq 100); do
        xdotool getmouselocation >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the X server does not answer"
}

# Copies files into the scratch folder's game directory.
stage() {
    mkdir -p "$WORK/game"
    cp "$@" "$WORK/game/"
}

# Starts a program from the game directory, output to out.txt and err.txt.
start_game() {
    "$WORK/game/$1" >"$WORK/out.txt" 2>"$WORK/err.txt" &
    GAME_PID=$!
}

# Waits for the game's window and gives it the keyboard focus.
find_window() {
    for _ in $(seq 100); do
        WIN=$(xdotool search --name . 2>/dev/null | head -n 1)
        [ -n "$WIN" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window opened"
        sleep 0.1
    done
    [ -n "$WIN" ] || fail "no window appeared"
    sleep 0.5
    xdotool windowfocus "$WIN" 2>/dev/null
    xdotool mousemove 5 5
}

press() {
    xdotool key --delay 60 "$@"
}

type_text() {
    xdotool type --delay 60 "$1"
}

# Holds a key for the given seconds.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# Waits up to $1 seconds for the game to end; sets STATUS.
wait_exit() {
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID"
            STATUS=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not end within $1 seconds"
}

expect_status() {
    [ "$STATUS" -eq "$1" ] || fail "exit status $STATUS, expected $1"
}

# Compares the whole standard output with the given bytes (printf format).
expect_stdout() {
    # shellcheck disable=SC2059
    printf "$1" >"$WORK/expected.txt"
    cmp -s "$WORK/expected.txt" "$WORK/out.txt" || fail "unexpected standard output"
}

expect_running() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended unexpectedly"
}

# Dumps the game window into $WORK/$1.xwd.
dump_window() {
    xwd -id "$WIN" -silent >"$WORK/$1.xwd" || fail "cannot dump the window"
}

# Succeeds when two "R G B" triples differ by at most 8 in every channel.
same_colour() {
    echo "$1 $2" | awk '{ for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d < -8 || d > 8) exit 1 } }'
}
