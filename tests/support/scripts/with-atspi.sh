#!/bin/sh
# Runs a command as under a desktop with a screen reader about: a private
# session bus with the accessibility bus on it, a virtual X server, and Qt's
# AT-SPI bridge switched on. Usage: with-atspi.sh COMMAND [ARG...]
if [ -z "$BURB_IN_SESSION" ]; then
  BURB_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
# The launcher's socket goes in the runtime folder: one of this run's own, so
# that runs side by side do not share (or remove) each other's bus.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
launcher_path=${BURB_ATSPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}
"$launcher_path" --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null; rm -rf "$runtime"' EXIT
# The bridge asks the session bus for the accessibility bus: wait until it answers.
i=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
  i=$((i + 1))
  if [ "$i" -gt 200 ]; then echo "with-atspi.sh: the accessibility bus did not start" >&2; exit 1; fi
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
