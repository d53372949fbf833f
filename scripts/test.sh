#!/usr/bin/env bash
# Installs what Burblet needs, builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs a short pass of every fuzzer and then the
# whole test suite headless. Exits non-zero on any failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

fuzz="$here/build/fuzz"
CXX=clang++ CC=clang cmake -S "$here" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBURB_FUZZ=ON -DBURB_UI=OFF -DBURB_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j"$jobs"
for target in "$fuzz"/fuzz/fuzz_*; do
  # Skip build directories such as moc's *_autogen, which are also "executable".
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$here/fuzz/corpus/${name#fuzz_}"
  [ -d "$corpus" ] || { echo "no seed corpus for $name at $corpus"; exit 1; }
  work="$(mktemp -d)"
  echo "fuzzing $name for ${BURB_FUZZ_SECONDS:-5} s"
  # Crash inputs go next to the log instead of into the current directory.
  "$target" -max_total_time="${BURB_FUZZ_SECONDS:-5}" -print_final_stats=0 -artifact_prefix="$work.crash-" \
    "$work" "$corpus" >"$work.log" 2>&1 \
    || { cat "$work.log"; echo "fuzzer $name found a fault"; exit 1; }
  rm -rf "$work" "$work.log"
done

build="$here/build/test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBURB_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
