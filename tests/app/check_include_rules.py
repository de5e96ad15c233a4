#!/usr/bin/env python3
"""Checks how the sources name their headers.

- Every quoted include in src/ names its library: "detect/cameraview.h".
- A header under a library's internal/ folder is named only by that library
  and its tests.
- Dependencies point down: a library names no header of a library above it.
- Inside src/mainwindow the same holds between its rooms (ROOMS, lowest
  first): a file names headers of its own room and of rooms below it, never
  of a peer on its step. The top-level files and hosts/ are the frame, the
  top room. The cycle names no Qt Widgets header and no widgets/ header.
- Neither do the libraries that hold logic only (NO_WIDGETS_LIBRARIES): the
  dialogs over the records live in recorddialogs, not in records.
Prints each breach and exits 1 when there is one.

Usage: check_include_rules.py [ROOT] [--qt-widgets DIR]; DIR holds the Qt
Widgets headers (by default the one of the installed Qt 5).
"""
import glob
import os
import re
import sys

# Lowest first. A library may sit in a sub-folder of another ("camera/thermal"):
# its files belong to it, not to the folder's library, and that library may not
# name them.
ORDER = ["platform", "foundation", "widgets", "camera", "camera/thermal", "detect", "machine",
         "records", "recorddialogs", "settings", "mainwindow", "app"]
# The rooms of src/mainwindow by step, lowest first; rooms on one step are
# peers and name nothing of each other.
ROOMS = [["resources"], ["cycle"], ["regions"], ["cameras"], ["editor"],
         ["dock", "sidemenu", "operator"], ["frame"]]
FRAME_FOLDERS = ("hosts",)
ROOM_STEP = {room: step for step, rooms in enumerate(ROOMS) for room in rooms}
NO_WIDGETS_ROOMS = ("cycle",)
NO_WIDGETS_LIBRARIES = ("platform", "foundation", "camera", "camera/thermal", "detect", "machine", "records")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)

args = sys.argv[1:]
qt_widgets_dir = None
if "--qt-widgets" in args:
    at = args.index("--qt-widgets")
    qt_widgets_dir = args[at + 1]
    del args[at:at + 2]
else:
    found = glob.glob("/usr/include/*/qt5/QtWidgets") + glob.glob("/usr/include/qt5/QtWidgets")
    qt_widgets_dir = found[0] if found else None
widget_headers = set(os.listdir(qt_widgets_dir)) if qt_widgets_dir and os.path.isdir(qt_widgets_dir) else set()

root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..")
root = os.path.abspath(root)
breaches = []


def library_of(path):
    """The library of a path below src/ ("camera/thermal/hikircamera.h")."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        if "/".join(parts[:depth]) in ORDER:
            return "/".join(parts[:depth])
    return parts[0]


def room_of(path_in_mainwindow):
    """The room of a path below src/mainwindow ("cycle/cyclestate.h")."""
    parts = path_in_mainwindow.split("/")
    if len(parts) == 1 or parts[0] in FRAME_FOLDERS:
        return "frame"
    return parts[0]


def check_rooms(rel, text):
    """Room rules for a file under src/mainwindow; rel is relative to root."""
    room = room_of("/".join(rel.split(os.sep)[2:]))
    if room not in ROOM_STEP:
        breaches.append(f"{rel}: room {room} is not in the order of src/mainwindow")
        return
    for included in INCLUDE.findall(text):
        if not included.startswith("mainwindow/"):
            if room in NO_WIDGETS_ROOMS and included.startswith("widgets/"):
                breaches.append(f"{rel}: {room} names \"{included}\" of widgets")
            continue
        other = room_of(included[len("mainwindow/"):])
        if other == room:
            continue
        if other not in ROOM_STEP:
            breaches.append(f"{rel}: \"{included}\" is in room {other}, not in the order")
        elif ROOM_STEP[other] > ROOM_STEP[room]:
            breaches.append(f"{rel}: {room} names \"{included}\" of {other}, above it")
        elif ROOM_STEP[other] == ROOM_STEP[room]:
            breaches.append(f"{rel}: {room} names \"{included}\" of its peer {other}")
    if room in NO_WIDGETS_ROOMS:
        for included in SYSTEM_INCLUDE.findall(text):
            if names_qt_widgets(included):
                breaches.append(f"{rel}: {room} names the Qt Widgets header <{included}>")


def names_qt_widgets(included):
    """Whether a system include names a Qt Widgets header."""
    return included.split("/")[-1] in widget_headers or included.startswith("QtWidgets/")


def check_no_widgets(rel, owner, text):
    """A library that holds logic only names no widget header."""
    for included in INCLUDE.findall(text):
        # A library below widgets breaks the order with it already.
        if library_of(included) == "widgets" and ORDER.index(owner) > ORDER.index("widgets"):
            breaches.append(f"{rel}: {owner} names \"{included}\" of widgets")
    for included in SYSTEM_INCLUDE.findall(text):
        if names_qt_widgets(included):
            breaches.append(f"{rel}: {owner} names the Qt Widgets header <{included}>")


for top in ("src", "tests", "tools", "bench"):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            parts = rel.split(os.sep)
            owner = library_of("/".join(parts[1:])) if top in ("src", "tests") and len(parts) > 2 else None
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if top == "src" and owner == "mainwindow":
                check_rooms(rel, text)
            if top == "src" and owner in NO_WIDGETS_LIBRARIES:
                check_no_widgets(rel, owner, text)
            for included in INCLUDE.findall(text):
                if included.endswith(".moc"):
                    continue
                target_lib = library_of(included)
                in_src = os.path.exists(os.path.join(root, "src", included))
                if top == "src":
                    if not in_src:
                        breaches.append(f"{rel}: \"{included}\" does not name its library")
                        continue
                    if target_lib in ORDER and owner in ORDER and ORDER.index(target_lib) > ORDER.index(owner):
                        breaches.append(f"{rel}: {owner} names \"{included}\" of {target_lib}, above it")
                if in_src and "/internal/" in included and owner != target_lib:
                    breaches.append(f"{rel}: \"{included}\" is internal to {target_lib}")

for line in breaches:
    print(line)
print(f"include rules: {len(breaches)} breach(es)")
sys.exit(1 if breaches else 0)
