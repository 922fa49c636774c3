#!/bin/bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers on) into build-fuzz and runs each for SECONDS with its
# dictionary, VUVURE_FUZZ_JOBS targets at a time (default 1). The corpus
# grows in build-fuzz/corpus/<name> (the seeds in tests/fuzz stay as they
# are); a finding is written to build-fuzz/findings/<name>/. Ends with one
# line per target:
#   <target>: <N> executions, <F> features, <M> findings
# SECONDS 0 is the regression run: every seed once, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:?usage: scripts/fuzz.sh SECONDS [BUILD_DIR]}
BUILD_DIR=${2:-build-fuzz}
JOBS=${VUVURE_FUZZ_JOBS:-1}
TARGETS=(data_file shortcut settings old_data bookmark_file colour_file firefox_profiles chromium_bookmarks link_history change_journal)
if [ -n "${VUVURE_FUZZ_ONLY:-}" ]; then
  read -ra TARGETS <<<"$VUVURE_FUZZ_ONLY"  # some of them, e.g. "data_file settings"
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVUVURE_FUZZ=ON \
  -DVUVURE_TESTS=OFF -DVUVURE_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${TARGETS[@]/%/_fuzz}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Runs one target and writes its summary line to $BUILD_DIR/summary_<name>.
fuzz_one() {
  local name=$1
  local fuzzer="$BUILD_DIR/${name}_fuzz" seeds=tests/fuzz/${name}_seeds
  local findings="$BUILD_DIR/findings/$name" log="$BUILD_DIR/fuzz_$name.log"
  local before status=0 executions features found
  mkdir -p "$findings"
  before=$(find "$findings" -type f | wc -l)
  if [ "$SECONDS_EACH" -eq 0 ]; then
    "$fuzzer" -artifact_prefix="$findings/" "$seeds"/* >"$log" 2>&1 || status=$?
    executions=$(find "$seeds" -type f | wc -l)
  else
    local corpus="$BUILD_DIR/corpus/$name"
    # An input of a few KB takes milliseconds; the 60 s limit still catches a
    # hang but not a process starved by a busy machine (10 s did).
    mkdir -p "$corpus"
    "$fuzzer" -max_total_time="$SECONDS_EACH" -timeout=60 -print_final_stats=1 \
      -dict="tests/fuzz/$name.dict" -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  fi
  features=$({ grep -o ' ft: [0-9]*' "$log" || true; } | tail -1 | tr -dc '0-9')
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
    found=1  # stopped on a fault that left no input behind
  fi
  if [ "$found" -ne 0 ]; then
    tail -40 "$log" >&2
  fi
  echo "${name}: ${executions:-0} executions, ${features:-0} features, $found findings" >"$BUILD_DIR/summary_$name"
}

rm -f "$BUILD_DIR"/summary_*
for name in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
    wait -n || true
  done
  fuzz_one "$name" &
done
wait
failed=0
for name in "${TARGETS[@]}"; do
  cat "$BUILD_DIR/summary_$name"
  grep -q ', 0 findings$' "$BUILD_DIR/summary_$name" || failed=1
done
exit $failed
