#!/bin/sh
# Long fuzz run of the three readers' targets, side by side, each in
# libFuzzer's fork mode with its own workers growing one corpus: FUZZ_RUNS
# executions per target (default ten million) or FUZZ_MAX_SECONDS, whichever
# comes first. A crash does not stop the run: its input is kept and the
# fuzzing goes on. At the end it prints, for each target, the executions,
# the coverage of the grown corpus and the crashes found, and fails if any.
#
#   LEVEL_WORKERS (8), MAP_WORKERS (3), CAMPAIGN_WORKERS (1)
#   FUZZ_RUNS (10000000), FUZZ_MAX_SECONDS (7200), FUZZ_BUILD (build-fuzz)
#   FUZZ_TARGETS (all three): the targets to run
#
# The corpora and logs stay in $FUZZ_BUILD/fuzz/long/<target>/.
set -e
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${FUZZ_BUILD:-build-fuzz}"
total="${FUZZ_RUNS:-10000000}"
seconds="${FUZZ_MAX_SECONDS:-7200}"
only="${FUZZ_TARGETS:-fuzz_varpo2_level fuzz_varpo2_campaign fuzz_zelk_map}"

CC=clang CXX=clang++ cmake -S . -B "$build" -DGAMES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_varpo2_level fuzz_varpo2_campaign fuzz_zelk_map \
  fuzz_seed_corpora >/dev/null
build="$(cd "$build" && pwd)"
long="$build/fuzz/long"

# target workers max_len dictionary
set -- \
  fuzz_varpo2_level "${LEVEL_WORKERS:-8}" 60000 varpo2_level.dict \
  fuzz_varpo2_campaign "${CAMPAIGN_WORKERS:-1}" 8192 varpo2_campaign.dict \
  fuzz_zelk_map "${MAP_WORKERS:-3}" 16384 zelk_map.dict
pids=""
targets=""
while [ $# -gt 0 ]; do
  t="$1" workers="$2" len="$3" dict="$4"
  shift 4
  case " $only " in *" $t "*) ;; *) continue ;; esac
  targets="$targets $t"
  rm -rf "${long:?}/$t"
  mkdir -p "$long/$t/corpus"
  cp "$build/fuzz/seeds/$t/"* "$long/$t/corpus/"
  (cd "$long/$t" && UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$t" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -runs="$total" -max_total_time="$seconds" -timeout=30 \
      -max_len="$len" -dict="$root/fuzz/$dict" \
      -artifact_prefix="$long/$t/" corpus >run.log 2>&1) &
  pids="$pids $!"
done
echo "fuzzing:$targets; logs in $long/<target>/run.log"
for p in $pids; do
  wait "$p" || true
done

failed=0
for t in $targets; do
  # The fork mode's last progress line counts every worker's executions
  # and the crashes the fuzzing met.
  last="$(grep -E '^#[0-9]+: cov:' "$long/$t/run.log" | tail -n 1)"
  execs="$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')"
  secs="$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')"
  met="$(echo "$last" | sed -n 's/.*oom.timeout.crash: \([0-9/]*\).*/\1/p')"
  # The coverage of everything kept, measured by merging it into an empty
  # corpus (inputs that crash are left out).
  rm -rf "$long/$t/merged"
  mkdir "$long/$t/merged"
  cov="$("$build/fuzz/$t" -merge=1 -max_len=60000 "$long/$t/merged" "$long/$t/corpus" 2>&1 |
    sed -n 's/^MERGE-OUTER: \([0-9]*\) new files with \([0-9]*\) new features added; \([0-9]*\) new coverage edges.*/cov \3 ft \2, \1 files/p')"
  kept="$(find "$long/$t" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)"
  echo "$t: ${execs:-0} executions in ${secs:-?} s; $cov; oom/timeout/crash while fuzzing ${met:-?}; $kept failing inputs kept"
  [ "$kept" -eq 0 ] || failed=1
done
exit "$failed"
