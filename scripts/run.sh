#!/usr/bin/env bash
# Installs what Burblet needs, builds it in Release and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

app="$build/src/burblet"
if [ ! -x "$app" ]; then
  echo "Burblet's core is built; the window is not part of this build yet."
  exit 0
fi
exec "$app" "$@"
