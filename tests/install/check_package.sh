#!/usr/bin/env bash
# Builds the .deb (or, without dpkg, installs into a staging root), checks what
# lands on disk, validates the desktop entry and the AppStream file, and runs
# the installed executable offscreen in a throw-away home until SIGTERM.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR VERSION CMAKE CPACK
set -euo pipefail

build="$1" source="$2" version="$3" cmake="$4" cpack="$5"
icon_sizes=(16 24 32 48 64 128 256 512)
appstream_id=io.github.burblet.Burblet

tmp="$(mktemp -d "${TMPDIR:-/tmp}/burblet-install.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- build and unpack -------------------------------------------------------
root="$tmp/root"
if command -v dpkg-deb >/dev/null && command -v dpkg >/dev/null; then
  # -B keeps the package and CPack's staging out of the shared build folder.
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
  debs=("$tmp"/pkg/*.deb)
  if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "expected one .deb, found: ${debs[*]}"; fi
  deb="${debs[0]}"
  echo "built $(basename "$deb")"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = burblet ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', project says $version"
  [ "$(field Section)" = video ] || fail "Section is '$(field Section)'"
  [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
  # Package names only, without versions or alternatives.
  names() { tr ',|' '\n' | sed -E 's/\(.*\)//; s/:any//; s/^ +//; s/ +$//' | sed '/^$/d'; }
  depends="$(field Depends | names)"
  for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 libqt6svg6 libqt6dbus6 \
                qt6-qpa-plugins qt6-translations-l10n ffmpeg gpgv; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
  done
  for wanted in yt-dlp qt6-wayland; do
    field Recommends | names | grep -qx "$wanted" || fail "Recommends lacks $wanted: $(field Recommends)"
  done

  dpkg -x "$deb" "$root"
else
  echo "no dpkg here: checking cmake --install into a staging root instead"
  DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 \
    || { cat "$tmp/install.log"; fail "cmake --install failed"; }
fi

# --- files ------------------------------------------------------------------
usr="$root/usr"
bin="$usr/bin/burblet"
desktop="$usr/share/applications/burblet.desktop"
metainfo="$usr/share/metainfo/$appstream_id.metainfo.xml"
hicolor="$usr/share/icons/hicolor"
if [ ! -f "$bin" ] || [ ! -x "$bin" ]; then fail "no executable at usr/bin/burblet"; fi
[ -f "$desktop" ] || fail "no usr/share/applications/burblet.desktop"
[ -f "$metainfo" ] || fail "no usr/share/metainfo/$appstream_id.metainfo.xml"
grep -q '<svg' "$hicolor/scalable/apps/burblet.svg" 2>/dev/null || fail "no scalable SVG icon"
# The croak's module: the executable looks for it by a path relative to itself.
modules=("$usr"/lib/*/burblet/libburblet_kwa.so "$usr"/lib/burblet/libburblet_kwa.so)
module=""
for candidate in "${modules[@]}"; do [ -f "$candidate" ] && module="$candidate"; done
[ -n "$module" ] || fail "no libburblet_kwa.so under usr/lib"
relative="..${module#"$usr"}"
# Qt keeps the literal in UTF-16: each character followed by a zero byte.
utf16=""
for ((i = 0; i < ${#relative}; i++)); do utf16+="\\x$(printf %02x "'${relative:i:1}")\\x00"; done
LC_ALL=C grep -qaP "$utf16" "$bin" || fail "the executable does not look for its module at $relative"
echo "croak module: ${module#"$root"/}"

# Width and height from the PNG header, for machines without ImageMagick.
png_size() {
  local bytes
  read -r -a bytes <<<"$(od -An -tu1 -N24 -w24 "$1")"
  [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || { echo "not-a-png"; return; }
  echo "$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))" \
       "$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))"
}
for size in "${icon_sizes[@]}"; do
  png="$hicolor/${size}x${size}/apps/burblet.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  if command -v identify >/dev/null; then
    got="$(identify -format '%m %w %h' "$png")" || fail "identify cannot read the ${size} px icon"
    [ "$got" = "PNG $size $size" ] || fail "${size}x${size} icon is '$got'"
  else
    got="$(png_size "$png")"
    [ "$got" = "$size $size" ] || fail "${size}x${size} icon is '$got'"
  fi
done
echo "icons: ${icon_sizes[*]} px and scalable"

# The entry must name what was installed.
entry() { grep -m1 "^$1=" "$desktop" | cut -d= -f2-; }
[ "$(entry Type)" = Application ] || fail "desktop Type is '$(entry Type)'"
[ "$(entry Name)" = Burblet ] || fail "desktop Name is '$(entry Name)'"
[ "$(entry Terminal)" = false ] || fail "desktop Terminal is '$(entry Terminal)'"
exec_name="$(entry Exec | cut -d' ' -f1)"
# "Open with" and a link dropped on the launcher hand the app a URL.
[ "$(entry Exec | cut -d' ' -f2-)" = "%u" ] || fail "desktop Exec '$(entry Exec)' takes no %u"
# One main category, so menus list it once.
main_categories="$(entry Categories | tr ';' '\n' | grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)"
[ "$main_categories" = 1 ] || fail "desktop Categories '$(entry Categories)' name $main_categories main categories"
[ -x "$usr/bin/$exec_name" ] || fail "desktop Exec '$exec_name' is not in usr/bin"
icon_name="$(entry Icon)"
[ -f "$hicolor/48x48/apps/$icon_name.png" ] || fail "desktop Icon '$icon_name' has no 48 px icon"
grep -q "<id>$appstream_id</id>" "$metainfo" || fail "metainfo id is not $appstream_id"
grep -q '<launchable type="desktop-id">burblet.desktop</launchable>' "$metainfo" \
  || fail "metainfo does not launch burblet.desktop"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects burblet.desktop"
  echo "desktop-file-validate: passed"
else
  echo "desktop-file-validate not installed: skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
else
  echo "appstreamcli not installed: skipped"
fi

# --- run --------------------------------------------------------------------
home="$tmp/home"
mkdir -p "$home" "$tmp/run" "$tmp/tmp"
chmod 700 "$tmp/run"
state="$home/.local/share/BurbletMaravel"
# Sanitizer builds report system libraries' leaks at exit; use the suite's list.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$source/tests/lsan.supp:print_suppressions=0}"
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp/tmp" \
  QT_QPA_PLATFORM=offscreen "$bin" >"$tmp/app.log" 2>&1 &
pid=$!

# The single-instance lock is taken once the application is past start-up.
for _ in $(seq 300); do
  [ -e "$state/burblet.lock" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -e "$state/burblet.lock" ] || { cat "$tmp/app.log"; fail "the installed burblet did not start"; }
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$tmp/app.log"; fail "the installed burblet ended by itself"; }

kill -TERM "$pid"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  cat "$tmp/app.log"
  fail "the installed burblet ignored SIGTERM"
fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$tmp/app.log"; fail "the installed burblet exited with $status after SIGTERM"; }
[ ! -e "$state/burblet.lock" ] || fail "the installed burblet left its lock behind"
echo "installed burblet ran offscreen and ended with status 0 on SIGTERM"
