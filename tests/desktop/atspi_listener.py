#!/usr/bin/python3
"""Listens to the Burblet window over AT-SPI, as a screen reader does.

Prints one JSON object a line: {"ready": true} once listening, {"tree": [...]}
once the window is there (every object of it: role, name, states), then
{"event": {...}} for each name change, showing notification and value change.
Ends when stdin closes.
"""
import json
import sys
import threading

import pyatspi
from gi.repository import GLib


def out(**record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def describe(acc):
    states = acc.getState()
    return {
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "showing": states.contains(pyatspi.STATE_SHOWING),
    }


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def burblet():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Burblet":
            return app
    return None


def on_event(event):
    try:
        record = {"type": event.type, "role": event.source.getRoleName(), "name": event.source.name or ""}
        if event.type.startswith("object:property-change:accessible-value"):
            record["value"] = event.source.queryValue().currentValue
    except Exception as error:  # the object may be gone already
        record = {"type": event.type, "error": str(error)}
    out(event=record)


tree_sent = False


def look():
    global tree_sent
    app = burblet()
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []
    if not frames or frames[0] is None or frames[0].childCount == 0:
        return True  # again later
    try:
        out(tree=[describe(acc) for frame in frames for acc in walk(frame)])
    except Exception:
        return True
    tree_sent = True
    return False


def stop_when_stdin_closes():
    sys.stdin.read()
    GLib.idle_add(pyatspi.Registry.stop)


pyatspi.Registry.registerEventListener(
    on_event,
    "object:state-changed:showing",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
)
out(ready=True)
GLib.timeout_add(100, look)
threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
pyatspi.Registry.start()
