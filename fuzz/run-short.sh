#!/bin/sh
# Short fuzz run of the three readers' targets, side by side: configures and
# builds the fuzz build (clang) when needed, then runs each target for
# FUZZ_SECONDS (default 60) on a fresh copy of its seed corpus in the build
# folder. Fails when a target crashes, hangs, leaks or fails one of its
# checks; the input that did it is kept beside the run's log.
set -e
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
targets="fuzz_varpo2_level fuzz_varpo2_campaign fuzz_zelk_map"

echo "== $build (fuzz targets, $seconds s each)"
CC=clang CXX=clang++ cmake -S . -B "$build" -DGAMES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target $targets fuzz_seed_corpora >/dev/null

runs="$build/fuzz/short"
rm -rf "$runs"
mkdir -p "$runs"

# The longest input of each target: a level with up to 800 key bytes, and
# room to grow for the campaign and the map.
max_len() {
  case "$1" in
    fuzz_varpo2_level) echo 60000 ;;
    fuzz_varpo2_campaign) echo 8192 ;;
    fuzz_zelk_map) echo 16384 ;;
  esac
}
dict() {
  case "$1" in
    fuzz_varpo2_level) echo fuzz/varpo2_level.dict ;;
    fuzz_varpo2_campaign) echo fuzz/varpo2_campaign.dict ;;
    fuzz_zelk_map) echo fuzz/zelk_map.dict ;;
  esac
}

pids=""
for t in $targets; do
  mkdir -p "$runs/$t/corpus"
  cp "$build/fuzz/seeds/$t/"* "$runs/$t/corpus/"
  # The time limit of the run is libFuzzer's; timeout only stops a run that
  # overstays it by far.
  UBSAN_OPTIONS=print_stacktrace=1 \
    timeout -k 10 $((seconds + 120)) "$build/fuzz/$t" \
      -max_total_time="$seconds" -timeout=30 -max_len="$(max_len $t)" -dict="$(dict $t)" \
      -print_final_stats=1 -artifact_prefix="$runs/$t/" "$runs/$t/corpus" \
      >"$runs/$t.log" 2>&1 &
  pids="$pids $!"
done

failed=0
set -- $pids
for t in $targets; do
  status=0
  wait "$1" || status=$?
  shift
  last="$(grep -E '^#[0-9]+' "$runs/$t.log" | tail -n 1)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$t.log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$runs/$t.log")"
  cov="$(echo "$last" | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\).*/cov \1 ft \2/p')"
  if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+== ?ERROR|runtime error|check failed|^SUMMARY' "$runs/$t.log"; then
    echo "FAIL $t (status $status): see $runs/$t.log"
    grep -E 'ERROR|runtime error|check failed|SUMMARY|Test unit written' "$runs/$t.log" | head -n 20
    failed=1
  else
    echo "ok   $t: ${execs:-?} runs, ${rate:-?}/s, ${cov:-no coverage line}"
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz run failed; reproduce with: $build/fuzz/<target> <input>"
  exit 1
fi
echo "fuzz targets passed"
