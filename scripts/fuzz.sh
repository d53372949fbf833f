#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined sanitizers) and
# runs each (or those named) for the given seconds (default 5) from its seed
# corpus. Prints each target's executions; exits non-zero with the log on a
# finding.
#
#   scripts/fuzz.sh [seconds per target] [progress|statefile|videoinfo|youtubeurl ...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-5}"
shift || true
only=" $* "
fuzz="$here/build/fuzz"
CXX=clang++ CC=clang cmake -S "$here" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBURB_FUZZ=ON -DBURB_UI=OFF -DBURB_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j"$(nproc)"
for target in "$fuzz"/fuzz/fuzz_*; do
  # Skip build directories such as moc's *_autogen, which are also "executable".
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  [ "$only" = "  " ] || [[ "$only" == *" ${name#fuzz_} "* ]] || continue
  corpus="$here/fuzz/corpus/${name#fuzz_}"
  [ -d "$corpus" ] || { echo "no seed corpus for $name at $corpus"; exit 1; }
  work="$(mktemp -d)"
  echo "fuzzing $name for $seconds s"
  # Crash inputs go next to the log instead of into the current directory.
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work.crash-" \
    "$work" "$corpus" >"$work.log" 2>&1 \
    || { cat "$work.log"; echo "fuzzer $name found a fault"; exit 1; }
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done )' "$work.log" | sed 's/^/  /' || true
  rm -rf "$work" "$work.log"
done
