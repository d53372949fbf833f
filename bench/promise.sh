#!/usr/bin/env bash
# Measures the unkillable download: Burblet (the real executable, Release)
# against yt-dlp alone with the same command line, over the tests' local media
# server. Prints every run's figures, then one table of medians with the
# targets met and not met, and the load average before and after.
#
#   bench/promise.sh [network runs, default 5]
#
# BURB_BUILD picks the build folder (default build/helper-bench-e2e). Takes
# about 20 minutes, most of it the outages of the network part.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BURB_BUILD:-$here/build/helper-bench-e2e}"
network_runs="${1:-5}"

# The tests' support (media server, tool home) is part of the benchmark.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=ON -DBURB_BENCH=ON >/dev/null
cmake --build "$build" --target burblet burb_bench_promise burb_bench_statefile burb_bench_burblet_window >/dev/null

bench="$build/bench/burb_bench_promise"
burblet="$build/src/burblet"
rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores; load average (1, 5, 15 min) at the start: $(load)"

# Every part prints its own figures; the lines starting with "row|" make the table.
part() {
  echo
  "$@" | tee >(grep '^row|' >>"$rows") | grep -v '^row|' || echo "  (this part failed: $*)"
}
part "$bench" flood 1000000
part "$bench" restart "$burblet" 5
part "$bench" paint "$build/bench/burb_bench_burblet_window" 7
part "$bench" resume "$burblet" 3
part "$bench" clean "$burblet" 5
part "$bench" writes "$burblet" 3 60
part "$bench" network "$burblet" "$network_runs" 45
part "$bench" wake "$burblet" "$network_runs" 30
# yt-dlp's own retries (after 1, 3, 7, 15, 31 s…) happen to come 1 s after a
# 30 s outage; 45 s falls between them and shows the app's part.
part "$bench" network "$burblet" 3 30

echo
echo "state file with 10,000 jobs (bench/bench_statefile.cpp):"
statefile="$("$build/bench/burb_bench_statefile" 10000 7)"
echo "$statefile" | sed 's/^/  /'
save="$(awk '$1 == "save" {print $2}' <<<"$statefile")"
loadms="$(awk '$1 == "load" {print $2}' <<<"$statefile")"
met="$(awk -v s="$save" -v l="$loadms" 'BEGIN { print (s <= 50 && l <= 100) ? "met" : "NOT met" }')"
echo "row|state file with 10,000 jobs: save / load, ms (median of 7)|$save / $loadms|-|<= 50 / <= 100|$met" >>"$rows"

sleep 1 # the table comes after every part's own lines
echo
echo "load average at the end: $(load)"
echo
{
  echo "measure|burblet|reference (yt-dlp alone or as noted)|target|result"
  cut -d'|' -f2- "$rows"
} | column -t -s'|'
met="$(grep -c '|met$' "$rows" || true)"
missed="$(grep -c '|NOT met$' "$rows" || true)"
echo
echo "targets met: $met; not met: $missed"
