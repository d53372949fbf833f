#!/usr/bin/env bash
# Draws the main window in six states into docs/screenshots/*.png:
# empty, video found (with its preview picture), downloading at 45 %, the
# saved-jobs sheet with three jobs, a WebP preview and a yt-dlp too old; the
# same in English into docs/screenshots/en/*.png. Runs headless; needs no
# network.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BURB_BUILD:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=OFF -DBURB_BENCH=ON >/dev/null
cmake --build "$build" --target burblet_screens burblet_screens_en >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/burblet_screens" "$here/docs/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tooling/burblet_screens_en" "$here/docs/screenshots/en"
