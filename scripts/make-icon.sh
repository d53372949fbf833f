#!/usr/bin/env bash
# Renders the mascot artwork resources/BurbIcon.svg to resources/BurbIcon.png
# with the project's small SVG renderer (built from tooling/svg2png.cpp).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BURB_BUILD:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=OFF >/dev/null
cmake --build "$build" --target burb_svg2png >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tooling/burb_svg2png" "$here/resources/BurbIcon.svg" "$here/resources/BurbIcon.png" 128
echo "wrote resources/BurbIcon.png"
