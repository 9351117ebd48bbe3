#!/bin/sh
# Plays one game for a set time in a private X server with random keys,
# samples the game's memory, and reports crashes and memory at the end.
#   soak/soak.sh varpo2|zelk MINUTES [BUILD_DIR]
# BUILD_DIR defaults to build/ beside this folder. SOAK_SEED seeds the keys
# (default 1); SOAK_SAMPLE is the seconds between memory samples (default 5);
# SOAK_FILE is the file varpo2 chooses (default varpo2.cpn; any level or
# campaign of its folder).
# The exit status is 0 when no run of the game ended abnormally.
set -u

usage() {
    echo "usage: soak/soak.sh varpo2|zelk MINUTES [BUILD_DIR]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
game=$1
minutes=$2
case "$game" in varpo2 | zelk) ;; *) usage ;; esac
case "$minutes" in '' | *[!0-9]*) usage ;; esac
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../build}
src="$build/$game"
[ -x "$src/$game" ] || { echo "no program $src/$game: build it first" >&2; exit 2; }
shotcheck="$build/tests/e2e/shotcheck"
seed=${SOAK_SEED:-1}
every=${SOAK_SAMPLE:-5}
choice=${SOAK_FILE:-varpo2.cpn}

# The game runs from a copy of its folder; logs and samples stay behind.
work=$(mktemp -d "${TMPDIR:-/tmp}/soak-$game.XXXXXX")
mkdir "$work/game"
if [ "$game" = varpo2 ]; then
    cp "$src/varpo2" "$src/varpo2.dat" "$src/allegro.cfg" "$src"/*.maz "$src/varpo2.cpn" "$work/game/"
    keys="Right Right Left Up Right+Up Right+Up Left+Up space Right+space"
else
    cp "$src/zelk" "$src/tiles.bmp" "$src/default.map" "$src/allegro.cfg" "$work/game/"
    keys="w w w+a w+d a d s Tab space b n w+space"
fi

xvfb_pid=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work/game"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "the X server did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

now() { date +%s; }

# Succeeds when two "R G B" triples differ by at most 8 in every channel.
near() {
    echo "$1 $2" | awk '{ for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d < -8 || d > 8) exit 1 } }'
}
end_colour=""
if [ "$game" = varpo2 ] && [ -x "$shotcheck" ]; then
    end_colour=$("$shotcheck" palette "$work/game/varpo2.dat" 4)
fi

run=0
normal=0
crashes=0
crash_list=""
end_screens=0
start_time=$(now)
deadline=$((start_time + 60 * minutes))

# Starts the game (varpo2: chooses its file in the file selector) and
# waits for its window.
start() {
    run=$((run + 1))
    "$work/game/$game" </dev/null >"$work/out.$run.txt" 2>"$work/err.$run.txt" &
    pid=$!
    run_start=$(now)
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name . 2>/dev/null | head -n 1)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$win" ] || return 0
    sleep 0.5
    xdotool windowfocus "$win" 2>/dev/null
    xdotool mousemove 5 5
    if [ "$game" = varpo2 ]; then
        xdotool type --delay 60 "$choice"
        xdotool key --delay 60 Return
    fi
    last_return=$(now)
}

# After the game ended: a status of 0 is a normal end, anything else (a
# signal, a sanitizer report, an error status) a crash.
ended() {
    wait "$pid"
    status=$?
    pid=""
    if [ "$status" -eq 0 ]; then
        normal=$((normal + 1))
    else
        crashes=$((crashes + 1))
        if [ "$status" -gt 128 ]; then
            crash_list="$crash_list run $run: signal $((status - 128));"
        else
            crash_list="$crash_list run $run: status $status;"
        fi
    fi
}

sample() {
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$rss" ] && echo "$run,$(($(now) - run_start)),$(($(now) - start_time)),$rss" >>"$work/memory.csv"
}

# Random key holds (a key, or keys joined by "+"), enough for the whole soak.
awk -v n="$((minutes * 60 * 6 + 100))" -v seed="$seed" -v list="$keys" 'BEGIN {
    srand(seed)
    k = split(list, keys, " ")
    for (i = 0; i < n; i++)
        printf "%s %.2f\n", keys[int(rand() * k) + 1], 0.05 + rand() * 0.4
}' >"$work/keys.txt"

echo "run,seconds in run,seconds in soak,VmRSS kB" >"$work/memory.csv"
start
sample
last_sample=$(now)
while read -r key time; do
    [ "$(now)" -ge "$deadline" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        ended
        start
        sample
        last_sample=$(now)
        continue
    fi
    # A hold of one key or of several together ("Right+Up").
    # shellcheck disable=SC2046
    xdotool keydown $(echo "$key" | tr + ' ')
    sleep "$time"
    # shellcheck disable=SC2046
    xdotool keyup $(echo "$key" | tr + ' ')
    # varpo2: Return goes on from the win and loss screens and does nothing
    # in play. End screens are counted when the build has shotcheck.
    if [ "$game" = varpo2 ] && [ $(($(now) - last_return)) -ge 3 ]; then
        if [ -x "$shotcheck" ] && xwd -id "$win" -silent >"$work/shot.xwd" 2>/dev/null &&
            near "$("$shotcheck" pixel "$work/shot.xwd" 4 4)" "$end_colour"; then
            end_screens=$((end_screens + 1))
        fi
        xdotool key Return
        last_return=$(now)
    fi
    if [ $(($(now) - last_sample)) -ge "$every" ]; then
        sample
        last_sample=$(now)
    fi
done <"$work/keys.txt"
if kill -0 "$pid" 2>/dev/null; then
    sample
else
    ended
fi
end_time=$(now)

# Memory of each run: its first sample, the first at or after one minute,
# its last, and the least and most after the first minute.
awk -F, -v game="$game" 'NR > 1 {
    r = $1; t = $2; m = $4
    if (!(r in first)) { first[r] = m; runs[++n] = r }
    if (t >= 60 && !(r in minute)) { minute[r] = m; lo[r] = m; hi[r] = m }
    if (t >= 60) { if (m < lo[r]) lo[r] = m; if (m > hi[r]) hi[r] = m }
    last[r] = m; secs[r] = t
}
END {
    for (i = 1; i <= n; i++) {
        r = runs[i]
        printf "memory, run %d (%d s): start %d kB", r, secs[r], first[r]
        if (r in minute)
            printf ", at 1 minute %d kB, end %d kB; after the first minute %d..%d kB (%+d kB)", \
                minute[r], last[r], lo[r], hi[r], last[r] - minute[r]
        else
            printf ", end %d kB", last[r]
        printf "\n"
    }
}' "$work/memory.csv" >"$work/memory.txt"

played=$(awk -v s="$((end_time - start_time))" 'BEGIN { printf "%.1f", s / 60 }')
echo "soak $game: $played minutes played, $run run(s), $normal normal end(s), $crashes crash(es)"
[ -n "$crash_list" ] && echo "crashes:$crash_list"
cat "$work/memory.txt"
if [ "$game" = varpo2 ]; then
    [ -x "$shotcheck" ] && echo "end screens gone past with Return: $end_screens"
else
    cat "$work"/out.*.txt | awk '
        /^FPS: / { f += $2; n++ }
        /^Mine: / { m++ }
        /^Water: / { w++ }
        END { printf "reports: %d FPS lines (mean %.0f), %d mines went off, %d cells flooded\n", n, n ? f / n : 0, m, w }'
fi
echo "samples: $work/memory.csv; game output: $work/out.*.txt, $work/err.*.txt"
[ "$crashes" -eq 0 ]
