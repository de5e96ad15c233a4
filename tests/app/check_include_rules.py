#!/usr/bin/env python3
"""Checks how the sources name their headers.

- Every quoted include in src/ names its library: "detect/cameraview.h". An
  include in angle brackets that names a header of src/ is held to the same
  rules as a quoted one.
- A header under a library's internal/ folder is named only by that library
  and its tests.
- Dependencies point down: a library names no header of a library above it.
  So does a test in tests/<library>/, unless its folder is one of
  TEST_SUBJECTS, whose real subject sits higher.
- Inside src/mainwindow the same holds between its rooms (ROOMS, lowest
  first): a file names headers of its own room and of rooms below it, never
  of a peer on its step. The top-level files and hosts/ are the frame, the
  top room. The cycle names no Qt Widgets header and no widgets/ header.
- A room names only libraries and rooms it links, itself or through the rooms
  it links: the LINKS of its mm_room(...) call in src/mainwindow/CMakeLists.txt
  (the frame's: the target_link_libraries of mainwindow).
- Neither do the libraries that hold logic only (NO_WIDGETS_LIBRARIES): the
  dialogs over the records live in recorddialogs, not in records.
- Every .h and .cpp under src/ is a source of its library: named by a glob or
  by name in the nearest CMakeLists.txt above it (a room: its folder/*.cpp,
  *.h). A file in a sub-folder that no glob reaches would never be built.
Prints each breach (one per file and include) and exits 1 when there is one.

Usage: check_include_rules.py [ROOT] [--qt-widgets DIR]; DIR holds the Qt
Widgets headers (by default the one of the installed Qt 5; without it the
check fails rather than pass the widget rules unchecked).
"""
import fnmatch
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
# tests/<folder> whose tests name a library above it on purpose: the folder's
# tests are of that library too. The thermal makes are tested beside the other
# makes, on the camera fixture.
TEST_SUBJECTS = {"tests/camera": ("camera/thermal",)}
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
if not qt_widgets_dir or not os.path.isdir(qt_widgets_dir):
    # Without the list every widget rule would pass: say so and fail.
    print(f"include rules: no Qt Widgets headers at {qt_widgets_dir or '/usr/include/*/qt5/QtWidgets'}; "
          "give their folder with --qt-widgets DIR")
    sys.exit(1)
widget_headers = set(os.listdir(qt_widgets_dir))

root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..")
root = os.path.abspath(root)
breaches = []
breached = set()


def breach(rel, included, text):
    """Records a breach; one per file and include (included None: the file's own)."""
    if (rel, included) in breached:
        return
    breached.add((rel, included))
    breaches.append(text)


def project_includes(text):
    """The quoted includes and the angle-bracket ones that name a header of src/."""
    return INCLUDE.findall(text) + [included for included in SYSTEM_INCLUDE.findall(text)
                                    if os.path.isfile(os.path.join(root, "src", included))]


def cmake_text(path):
    """A CMakeLists.txt without its comments."""
    with open(path, encoding="utf-8") as f:
        return "\n".join(line.split("#", 1)[0] for line in f)


def cmake_calls(text, command):
    """The argument lists of each call of command: [[arg, ...], ...]."""
    return [call.split() for call in re.findall(r'\b' + command + r'\s*\(([^)]*)\)', text)]


def keyword_args(args, keyword, keywords=("LINKS", "EXTRA", "PUBLIC", "PRIVATE", "INTERFACE")):
    """The arguments after keyword up to the next keyword."""
    if keyword not in args:
        return []
    rest = args[args.index(keyword) + 1:]
    for at, arg in enumerate(rest):
        if arg in keywords:
            return rest[:at]
    return rest


def read_room_links():
    """Room -> the targets its library links, from src/mainwindow/CMakeLists.txt;
    None when the file is missing."""
    path = os.path.join(root, "src", "mainwindow", "CMakeLists.txt")
    if not os.path.isfile(path):
        return None, {}
    text = cmake_text(path)
    links, room_target = {}, {}
    for args in cmake_calls(text, "mm_room"):
        if len(args) >= 2:
            links[args[1]] = set(keyword_args(args, "LINKS"))
            room_target[args[0]] = args[1]
    for args in cmake_calls(text, "target_link_libraries"):
        if args and args[0] == "mainwindow":
            links["frame"] = set(a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE"))
    return links, room_target


ROOM_LINKS, ROOM_TARGET = read_room_links()


def linked_by(room, seen=None):
    """The targets a room reaches: its links and those of the rooms it links."""
    seen = set() if seen is None else seen
    if room in seen:
        return set()
    seen.add(room)
    reached = set(ROOM_LINKS.get(room, ()))
    for target in list(reached):
        if target in ROOM_TARGET:
            reached |= linked_by(ROOM_TARGET[target], seen)
    return reached


def target_of(included):
    """The CMake target of a header below src/ ("platform/serial/x.h": platform_serial)."""
    parts = included.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform_" + parts[1]
    return library_of(included).replace("/", "_")


def built_by_cmake(rel):
    """Whether the nearest CMakeLists.txt above a file under src/ names it as a source."""
    folder = os.path.dirname(rel)
    while folder and folder != "src":
        path = os.path.join(root, folder, "CMakeLists.txt")
        if os.path.isfile(path):
            break
        folder = os.path.dirname(folder)
    else:
        return False
    inside = os.path.relpath(rel, folder).replace(os.sep, "/")
    text = cmake_text(path)
    patterns = []
    for args in cmake_calls(text, "file"):
        if args and args[0] == "GLOB_RECURSE":
            if any(fnmatch.fnmatch(os.path.basename(inside), a) for a in args[2:] if "${" not in a):
                return True
        elif args and args[0] == "GLOB":
            patterns += [a for a in args[2:] if "${" not in a]
    for args in cmake_calls(text, "mm_room"):
        if len(args) >= 2:
            patterns += [args[1] + "/*.cpp", args[1] + "/*.h"]
    if any(inside.count("/") == p.count("/") and fnmatch.fnmatch(inside, p) for p in patterns):
        return True
    return inside in re.split(r'[\s()]+', text)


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
        breach(rel, None, f"{rel}: room {room} is not in the order of src/mainwindow")
        return
    if ROOM_LINKS is None:
        breach(rel, None, f"{rel}: no src/mainwindow/CMakeLists.txt to read the rooms' links from")
        return
    if room not in ROOM_LINKS:
        breach(rel, None, f"{rel}: room {room} has no mm_room(...) in src/mainwindow/CMakeLists.txt")
        return
    reached = linked_by(room)
    for included in project_includes(text):
        if not included.startswith("mainwindow/"):
            if room in NO_WIDGETS_ROOMS and included.startswith("widgets/"):
                breach(rel, included, f"{rel}: {room} names \"{included}\" of widgets")
            elif library_of(included) in ORDER and target_of(included) not in reached:
                breach(rel, included, f"{rel}: {room} names \"{included}\" of {target_of(included)}, "
                                      "which it does not link")
            continue
        other = room_of(included[len("mainwindow/"):])
        if other == room:
            continue
        if other not in ROOM_STEP:
            breach(rel, included, f"{rel}: \"{included}\" is in room {other}, not in the order")
        elif ROOM_STEP[other] > ROOM_STEP[room]:
            breach(rel, included, f"{rel}: {room} names \"{included}\" of {other}, above it")
        elif ROOM_STEP[other] == ROOM_STEP[room]:
            breach(rel, included, f"{rel}: {room} names \"{included}\" of its peer {other}")
        elif other != "frame" and not any(ROOM_TARGET.get(t) == other for t in reached):
            breach(rel, included, f"{rel}: {room} names \"{included}\" of {other}, which it does not link")
    if room in NO_WIDGETS_ROOMS:
        for included in SYSTEM_INCLUDE.findall(text):
            if names_qt_widgets(included):
                breach(rel, included, f"{rel}: {room} names the Qt Widgets header <{included}>")


def names_qt_widgets(included):
    """Whether a system include names a Qt Widgets header."""
    return included.split("/")[-1] in widget_headers or included.startswith("QtWidgets/")


def check_no_widgets(rel, owner, text):
    """A library that holds logic only names no widget header."""
    for included in project_includes(text):
        # A library below widgets breaks the order with it already.
        if library_of(included) == "widgets" and ORDER.index(owner) > ORDER.index("widgets"):
            breach(rel, included, f"{rel}: {owner} names \"{included}\" of widgets")
    for included in SYSTEM_INCLUDE.findall(text):
        if names_qt_widgets(included):
            breach(rel, included, f"{rel}: {owner} names the Qt Widgets header <{included}>")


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
            if top == "src" and not built_by_cmake(rel):
                breach(rel, None, f"{rel}: no glob or source list of its CMakeLists.txt builds it")
            if top == "src" and owner in NO_WIDGETS_LIBRARIES:
                check_no_widgets(rel, owner, text)
            test_folder = os.path.dirname(rel).replace(os.sep, "/")
            for included in project_includes(text):
                if included.endswith(".moc"):
                    continue
                target_lib = library_of(included)
                in_src = os.path.exists(os.path.join(root, "src", included))
                above = (in_src and target_lib in ORDER and owner in ORDER
                         and ORDER.index(target_lib) > ORDER.index(owner))
                if top == "src":
                    if not in_src:
                        breach(rel, included, f"{rel}: \"{included}\" does not name its library")
                        continue
                    if above:
                        breach(rel, included, f"{rel}: {owner} names \"{included}\" of {target_lib}, above it")
                if top == "tests" and above and target_lib not in TEST_SUBJECTS.get(test_folder, ()):
                    breach(rel, included, f"{rel}: a test of {owner} names \"{included}\" of {target_lib}, above it")
                if in_src and "/internal/" in included and owner != target_lib:
                    breach(rel, included, f"{rel}: \"{included}\" is internal to {target_lib}")

# The link graph keeps the order too: a room links only rooms below it, so
# the linker never resolves a room through one that stands above it.
for room, targets in sorted((ROOM_LINKS or {}).items()):
    for target in sorted(targets):
        other = ROOM_TARGET.get(target)
        if other is None or room not in ROOM_STEP or other not in ROOM_STEP:
            continue
        if ROOM_STEP[other] > ROOM_STEP[room]:
            breaches.append(f"src/mainwindow/CMakeLists.txt: room {room} links {target}, above it")
        elif ROOM_STEP[other] == ROOM_STEP[room]:
            breaches.append(f"src/mainwindow/CMakeLists.txt: room {room} links {target} of its peer {other}")

for line in breaches:
    print(line)
print(f"include rules: {len(breaches)} breach(es)")
sys.exit(1 if breaches else 0)
