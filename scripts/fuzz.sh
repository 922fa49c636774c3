#!/bin/bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers on) into build-fuzz and runs each for SECONDS with its
# dictionary, in this process, one target at a time. The corpus grows in build-fuzz/corpus/<name>
# (the seeds in tests/fuzz stay as they are); a finding is written to
# build-fuzz/findings/<name>/. Ends with one line per target:
#   <target>: <N> executions, <M> findings
# SECONDS 0 is the regression run: every seed once, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:?usage: scripts/fuzz.sh SECONDS [BUILD_DIR]}
BUILD_DIR=${2:-build-fuzz}
TARGETS=(data_file shortcut settings old_data bookmark_file colour_file firefox_profiles chromium_bookmarks link_history)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVUVURE_FUZZ=ON \
  -DVUVURE_TESTS=OFF -DVUVURE_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${TARGETS[@]/%/_fuzz}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
summary=()
failed=0
for name in "${TARGETS[@]}"; do
  fuzzer="$BUILD_DIR/${name}_fuzz"
  seeds=tests/fuzz/${name}_seeds
  findings="$BUILD_DIR/findings/$name"
  log="$BUILD_DIR/fuzz_$name.log"
  mkdir -p "$findings"
  before=$(find "$findings" -type f | wc -l)
  status=0
  if [ "$SECONDS_EACH" -eq 0 ]; then
    "$fuzzer" -artifact_prefix="$findings/" "$seeds"/* >"$log" 2>&1 || status=$?
    executions=$(find "$seeds" -type f | wc -l)
  else
    corpus="$BUILD_DIR/corpus/$name"
    mkdir -p "$corpus"
    "$fuzzer" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
      -dict="tests/fuzz/$name.dict" -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  fi
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
    found=1  # stopped on a fault that left no input behind
  fi
  if [ "$found" -ne 0 ]; then
    failed=1
    tail -40 "$log" >&2
  fi
  summary+=("${name}: ${executions:-0} executions, $found findings")
done
printf '%s\n' "${summary[@]}"
exit $failed
