#!/usr/bin/env bash
# Installs everything Burblet needs to build, run and test on Debian 12 / Ubuntu.
# Safe to run again: apt and npm skip what is already there.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6
  qt6-qpa-plugins libgl-dev qt6-image-formats-plugins qt6-translations-l10n
  qt6-l10n-tools qt6-tools-dev
  ffmpeg yt-dlp
  gpgv gnupg
  exfat-fuse exfatprogs
  xvfb xauth x11-utils imagemagick desktop-file-utils appstream dbus
  xdotool at-spi2-core python3-pyatspi
  fonts-dejavu-core fonts-noto-color-emoji
  ca-certificates
)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# deno comes from the npm registry; it is kept inside the project and linked
# into ~/.local/bin, the first folder the app searches for its tools.
toolsdir="$here/.tools"
if [ ! -x "$toolsdir/node_modules/.bin/deno" ]; then
  mkdir -p "$toolsdir"
  (cd "$toolsdir" && npm install --no-audit --no-fund --loglevel=error deno >/dev/null)
fi
deno_bin="$(readlink -f "$toolsdir/node_modules/.bin/deno")"
mkdir -p "$HOME/.local/bin"
ln -sf "$deno_bin" "$HOME/.local/bin/deno"
"$HOME/.local/bin/deno" --version | head -1

# Debian's yt-dlp brings yt-dlp's Python dependencies, but it is older than
# the 2025.11.12 release Burblet needs; the app says so and the README shows
# how to add a newer one in ~/.local/bin, which is searched first.
ytdlp_version="$(yt-dlp --version 2>/dev/null || true)"
if [ -n "$ytdlp_version" ] && [ "$(printf '%s\n2025.11.12\n' "$ytdlp_version" | sort -V | head -1)" != 2025.11.12 ]; then
  echo "yt-dlp $ytdlp_version is older than 2025.11.12: downloads need a newer one (README, 'Installing yt-dlp, ffmpeg and deno by hand')."
fi
