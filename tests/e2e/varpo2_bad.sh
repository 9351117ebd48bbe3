#!/bin/sh
# Hostile files fed to the real platform game: levels of random bytes, short
# levels, every cell code with enemies far off the map, campaigns of ten
# thousand words and words too long for the file name.
#   varpo2_bad.sh SCENARIO   with GAME_DIR, SHOTCHECK, MAKE_LEVEL and
#                            MAKE_BAD_LEVEL set
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/varpo2_lib.sh"

TOO_SHORT='\n%s is too short to be a level.  '
MISSING='\n%s does not exits.  '

stage "$GAME_DIR/varpo2" "$GAME_DIR/varpo2.dat" "$GAME_DIR/allegro.cfg"

# Waits up to $1 seconds for an end screen.
wait_end_screen() {
    for _ in $(seq $(($1 * 4))); do
        expect_running
        shows_end_screen shot && return 0
        sleep 0.25
    done
    fail "no end screen within $1 seconds"
}

# Holds random keys of the list $3 for about $1 seconds; $2 seeds the
# sequence, so a run presses the same keys in the same order.
random_play() {
    awk -v n="$(($1 * 5))" -v seed="$2" -v list="$3" 'BEGIN {
        srand(seed)
        k = split(list, keys, " ")
        for (i = 0; i < n; i++)
            printf "%s %.2f\n", keys[int(rand() * k) + 1], 0.05 + rand() * 0.3
    }' | while read -r k t; do
        hold "$k" "$t"
    done
}

# Plays on: random keys ($3, or the play keys) for $1 seconds with seed $2,
# still running, then Escape ends the program with status 0 and nothing
# printed.
plays_on() {
    random_play "$1" "$2" "${3:-Left Right Up space Left Right}"
    expect_running
    press Escape
    wait_exit 10
    expect_status 0
    expect_stdout ""
}

# Writes a campaign file $1 of $2 words: word i is $3 for i <= $4, and
# otherwise the printf pattern $5 with i; "-end" is the last word when $6
# is "end". Spaces, tabs and line ends separate the words in turn.
make_campaign() {
    awk -v n="$2" -v w="$3" -v upto="$4" -v pat="$5" -v last="$6" 'BEGIN {
        split(" |\t|\n", sep, "|")
        for (i = 1; i <= n; i++) {
            word = (i == n && last == "end") ? "-end" : (i <= upto ? w : sprintf(pat, i))
            printf "%s%s", word, sep[i % 3 + 1]
        }
    }' >"$WORK/game/$1"
}

# A word of $1 characters ending in ".maz".
long_name() {
    awk -v n="$1" 'BEGIN { s = ""; for (i = 0; i < n - 4; i++) s = s "x"; print s ".maz" }'
}

start_display
case "$1" in
noise_full)
    # Random bytes of a whole level, and more: whatever the cells and enemy
    # records hold, the level plays.
    for c in 59200:1 59200:2 59200:3 70000:4; do
        size=${c%:*} seed=${c#*:}
        "$MAKE_BAD_LEVEL" noise "$WORK/game/noise.maz" "$size" "$seed"
        choose noise.maz
        plays_on 3 "$seed"
    done
    ;;
noise_short)
    # Anything shorter than 59,200 bytes is rejected, naming the file by
    # the path the file selector gave.
    for size in 0 1 39999 40000 40001 59199; do
        "$MAKE_BAD_LEVEL" noise "$WORK/game/short$size.maz" "$size" "$size"
        choose "short$size.maz"
        wait_exit 10
        expect_status 1
        # shellcheck disable=SC2059
        expect_stdout "$(printf "$TOO_SHORT" "$WORK/game/short$size.maz")"
    done
    ;;
every_code)
    # Cell codes -5 to 300 over the whole map, all 300 enemies a million
    # pixels off or at the edges. An exit is never far, so the level is
    # played as a campaign of that one word: each win plays it again, and
    # Return among the keys goes on from the win and loss screens.
    "$MAKE_BAD_LEVEL" codes "$WORK/game/codes.maz" -5 300
    echo codes.maz >"$WORK/game/codes.cpn"
    for seed in 11 12; do
        choose codes.cpn
        plays_on 8 "$seed" "Left Right Up space Left Right Return"
    done
    ;;
campaign_many_wins)
    # Ten thousand words of one quickly won level and "-end": each win reads
    # the next word and plays it; Escape on the fourth win screen ends it.
    make_win_level win.maz
    make_campaign many.cpn 10000 win.maz 9999 "" end
    choose many.cpn
    for _ in 1 2 3; do
        wait_end_screen 10
        press Return
        sleep 0.5
    done
    wait_end_screen 10
    press Escape
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
campaign_many_missing)
    # Three wins, then the fourth of ten thousand words names a missing
    # level: the stream moved on one word a win, and no further.
    make_win_level win.maz
    make_campaign gone.cpn 10000 win.maz 3 "gone%05d.maz" ""
    choose gone.cpn
    for _ in 1 2 3; do
        wait_end_screen 10
        press Return
        sleep 0.5
    done
    wait_exit 10
    expect_status 1
    # shellcheck disable=SC2059
    expect_stdout "$(printf "$MISSING" gone00004.maz)"
    ;;
campaign_long_word)
    # Words that do not fit in the game's 150-byte file name: the first word
    # of a campaign and the word after a win. Each is a level that cannot be
    # opened, though a file of that name exists.
    make_win_level win.maz
    huge=$(long_name 5000)
    edge=$(long_name 150)
    make_win_level "$edge"
    for case in "first:$huge" "first:$edge" "second:$huge"; do
        where=${case%%:*} word=${case#*:}
        if [ "$where" = first ]; then
            printf '%s -end\n' "$word" >"$WORK/game/long.cpn"
        else
            printf 'win.maz %s -end\n' "$word" >"$WORK/game/long.cpn"
        fi
        choose long.cpn
        if [ "$where" = second ]; then
            wait_end_screen 10
            press Return
        fi
        wait_exit 10
        expect_status 1
        # shellcheck disable=SC2059
        expect_stdout "$(printf "$MISSING" "$word")"
    done
    # The longest word that fits (149 characters) is played like any other.
    fits=$(long_name 149)
    make_win_level "$fits"
    printf '%s -end\n' "$fits" >"$WORK/game/fits.cpn"
    choose fits.cpn
    wait_end_screen 10
    press Return
    wait_exit 10
    expect_status 0
    expect_stdout ""
    ;;
int_edge_enemies)
    # One enemy at an end of the 32-bit range, standing or patrolling past
    # it: the level plays on like any other. The game's box, patrol and
    # drawing sums stay within range there, which the sanitizer build checks.
    for e in 2147483647,1568,0,0,0,1,1 80,2147483647,0,0,0,1,1 \
             -2147483647,1568,1,0,0,1,0 80,-2147483648,0,0,0,1,1; do
        "$MAKE_LEVEL" "$WORK/game/edge.maz" 5,98=9 90,98=10 "e=$e"
        choose edge.maz
        plays_on 2 1
    done
    ;;
*)
    fail "unknown scenario $1"
    ;;
esac
echo "PASS: $1"
