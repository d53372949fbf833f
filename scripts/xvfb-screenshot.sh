#!/usr/bin/env bash
# Starts the real application on a virtual X server with a throw-away home,
# photographs the screen (ImageMagick's import) into the given PNG file, then
# checks that a second start hands over and that SIGTERM ends it cleanly.
#   scripts/xvfb-screenshot.sh [output.png]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$here/build/xvfb-window.png}")"
build="${BURB_BUILD:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBURB_TESTS=OFF >/dev/null
cmake --build "$build" --target burblet >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cat >"$home/run.sh" <<INNER
#!/usr/bin/env bash
export HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb
"$build/src/burblet" & pid=\$!
sleep 4
import -window root "$out"
"$build/src/burblet"; echo "second start exited with \$?"
kill -TERM \$pid; wait \$pid; echo "first start exited with \$? after SIGTERM"
INNER
chmod 700 "$home" "$home/run.sh"
xvfb-run -a -s "-screen 0 1100x820x24" "$home/run.sh"
echo "wrote $out"
