#!/usr/bin/env bash
# Builds the benchmarks in Release and prints their figures:
# start-up to first paint and idle memory against a minimal Qt Widgets
# window, the idle window's CPU while the gauge animates and once hidden or
# minimised, and the gauge's own drawing per frame.
# Headless by default; BURB_BENCH_X=1 runs them on a virtual X server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BURB_BUILD:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=OFF -DBURB_BENCH=ON >/dev/null
cmake --build "$build" --target burb_bench_window burb_bench_minimal_window burb_bench_burblet_window burb_bench_gauge >/dev/null
if [ "${BURB_BENCH_X:-0}" = "1" ]; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/burb_bench_window" "$build/bench" "${1:-7}"
else
  QT_QPA_PLATFORM=offscreen "$build/bench/burb_bench_window" "$build/bench" "${1:-7}"
fi
"$build/bench/burb_bench_gauge"
