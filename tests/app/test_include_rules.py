#!/usr/bin/env python3
"""The include checker on small trees: each case writes one file with one
include beside the headers it may name and the CMake files that build them,
and expects the checker's verdict."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_include_rules.py")

HEADERS = ["foundation/base.h", "mainwindow/frame.h", "mainwindow/hosts/host.h",
           "mainwindow/resources/pictures.h", "mainwindow/cycle/tick.h",
           "mainwindow/regions/edits.h", "mainwindow/cameras/slot.h",
           "mainwindow/editor/page.h", "mainwindow/dock/dock.h",
           "mainwindow/sidemenu/menu.h", "mainwindow/operator/actions.h",
           "widgets/button.h", "camera/registry.h", "camera/thermal/make.h", "detect/run.h",
           "records/day.h", "recorddialogs/chart.h", "settings/page.h"]

# The libraries glob their folder; settings globs its sub-folders too. The
# rooms link as in the real tree but fewer: the cycle links no camera and no
# settings, the side menu no cameras.
FLAT = "file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)\n"
CMAKE = {
    "foundation": FLAT, "widgets": FLAT, "camera": FLAT, "camera/thermal": FLAT, "detect": FLAT,
    "records": FLAT, "recorddialogs": FLAT,
    "settings": "file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)\n",
    "mainwindow": """# mm_room(name folder LINKS lib ...)
mm_room(mainwindow_resources resources LINKS Qt5::Core)
mm_room(mainwindow_cycle cycle LINKS records detect foundation Qt5::Core)
mm_room(mainwindow_regions regions LINKS detect widgets foundation Qt5::Widgets)
mm_room(mainwindow_cameras cameras
  LINKS mainwindow_regions mainwindow_cycle mainwindow_resources camera widgets)
mm_room(mainwindow_editor editor LINKS mainwindow_cameras widgets)
mm_room(mainwindow_dock dock LINKS mainwindow_resources widgets foundation)
mm_room(mainwindow_sidemenu sidemenu LINKS mainwindow_resources widgets)
mm_room(mainwindow_operator operator LINKS mainwindow_cycle widgets)
file(GLOB mainwindow_sources CONFIGURE_DEPENDS *.cpp *.h hosts/*.cpp hosts/*.h)
target_link_libraries(mainwindow PUBLIC mainwindow_dock mainwindow_sidemenu mainwindow_operator
  mainwindow_editor settings recorddialogs camera_thermal foundation)
""",
}

# (file under src/ or tests/..., include line, breaches expected)
CASES = [
    ("mainwindow/cameras/view.cpp", '#include "mainwindow/regions/edits.h"', 0),
    ("mainwindow/cameras/view.cpp", '#include "mainwindow/cameras/slot.h"', 0),
    ("mainwindow/regions/plan.cpp", '#include "mainwindow/cameras/slot.h"', 1),
    ("mainwindow/cycle/run.cpp", '#include "mainwindow/frame.h"', 1),
    ("mainwindow/cycle/run.cpp", '#include "mainwindow/hosts/host.h"', 1),
    ("mainwindow/dock/lamps.cpp", '#include "mainwindow/sidemenu/menu.h"', 1),
    ("mainwindow/sidemenu/item.cpp", '#include "mainwindow/resources/pictures.h"', 0),
    ("mainwindow/hosts/other.cpp", '#include "mainwindow/frame.h"', 0),
    ("mainwindow/frame.cpp", '#include "mainwindow/operator/actions.h"', 0),
    ("mainwindow/attic/old.cpp", '#include "foundation/base.h"', 1),
    ("mainwindow/cycle/run.cpp", "#include <QLabel>", 1),
    ("mainwindow/cycle/run.cpp", "#include <QTimer>", 0),
    ("mainwindow/cycle/run.cpp", '#include "widgets/button.h"', 1),
    ("mainwindow/regions/plan.cpp", '#include "widgets/button.h"', 0),
    ("foundation/base.cpp", '#include "mainwindow/frame.h"', 1),
    ("camera/registry.cpp", '#include "camera/thermal/make.h"', 1),
    ("camera/thermal/make.cpp", '#include "camera/registry.h"', 0),
    ("camera/thermal/make.cpp", '#include "detect/run.h"', 1),
    ("detect/run.cpp", '#include "camera/thermal/make.h"', 0),
    ("records/day.cpp", '#include "recorddialogs/chart.h"', 1),
    ("recorddialogs/chart.cpp", '#include "records/day.h"', 0),
    ("records/day.cpp", '#include "widgets/button.h"', 1),
    ("records/day.cpp", "#include <QLabel>", 1),
    ("records/day.cpp", "#include <QTimer>", 0),
    ("recorddialogs/chart.cpp", "#include <QLabel>", 0),
    # A project header in angle brackets is held to the rules of a quoted one.
    ("mainwindow/regions/plan.cpp", "#include <mainwindow/cameras/slot.h>", 1),
    ("records/day.cpp", "#include <recorddialogs/chart.h>", 1),
    ("mainwindow/cameras/view.cpp", "#include <mainwindow/regions/edits.h>", 0),
    # A room names only what it links, itself or through the rooms it links.
    ("mainwindow/cycle/run.cpp", '#include "camera/registry.h"', 1),
    ("mainwindow/cycle/run.cpp", '#include "settings/page.h"', 1),
    ("mainwindow/sidemenu/item.cpp", '#include "mainwindow/cameras/slot.h"', 1),
    ("mainwindow/editor/page.cpp", '#include "detect/run.h"', 0),
    ("mainwindow/frame.cpp", '#include "settings/page.h"', 0),
    # Tests keep the library order; the camera tests test the thermal makes too.
    ("tests/records/test_day.cpp", '#include "recorddialogs/chart.h"', 1),
    ("tests/detect/test_run.cpp", '#include "mainwindow/frame.h"', 1),
    ("tests/recorddialogs/test_chart.cpp", '#include "records/day.h"', 0),
    ("tests/camera/test_make.cpp", '#include "camera/thermal/make.h"', 0),
    ("tests/common/helper.h", '#include "mainwindow/frame.h"', 0),
    # A file that no glob of its CMake reaches is never built.
    ("mainwindow/cycle/sub/tock.cpp", '#include "foundation/base.h"', 1),
    ("widgets/extra/knob.cpp", '#include "foundation/base.h"', 1),
    ("settings/tabs/tab.cpp", '#include "foundation/base.h"', 0),
]


def write(path, text=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run_case(source, line, qt_widgets=True, extra_cmake=""):
    with tempfile.TemporaryDirectory() as root:
        for header in HEADERS:
            write(os.path.join(root, "src", header), "#pragma once\n")
        for folder, text in CMAKE.items():
            write(os.path.join(root, "src", folder, "CMakeLists.txt"),
                  text + (extra_cmake if folder == "mainwindow" else ""))
        qt = os.path.join(root, "qtwidgets")
        if qt_widgets:
            write(os.path.join(qt, "QLabel"))
        under = "" if source.startswith("tests/") else "src"
        write(os.path.join(root, under, source), line + "\n")
        done = subprocess.run([sys.executable, CHECKER, root, "--qt-widgets", qt],
                              capture_output=True, text=True)
        breaches = [l for l in done.stdout.splitlines() if l.startswith(("src/", "tests/"))]
        return done.returncode, breaches, done.stdout


failed = 0
for source, line, expected in CASES:
    code, breaches, _ = run_case(source, line)
    if len(breaches) != expected or code != (1 if expected else 0):
        failed += 1
        print(f"FAIL {source}: {line}: exit {code}, breaches {breaches}, expected {expected}")

# The rooms' links keep the order as their includes do: a room that links a
# room above it or a peer is a breach, one that links a room below it is not.
LINK_CASES = [
    ("mm_room(mainwindow_x cycle LINKS mainwindow_cameras)\n", 1),
    ("mm_room(mainwindow_y dock LINKS mainwindow_sidemenu)\n", 1),
    ("mm_room(mainwindow_z editor LINKS mainwindow_regions)\n", 0),
]
for extra, expected in LINK_CASES:
    code, breaches, _ = run_case("mainwindow/cycle/run.cpp", '#include "foundation/base.h"', extra_cmake=extra)
    if len(breaches) != expected or code != (1 if expected else 0):
        failed += 1
        print(f"FAIL links {extra.strip()}: exit {code}, breaches {breaches}, expected {expected}")

# Without the Qt Widgets headers the widget rules cannot be checked: the
# checker fails and says why instead of passing them.
code, _, out = run_case("mainwindow/cycle/run.cpp", "#include <QLabel>", qt_widgets=False)
if code != 1 or "Qt Widgets headers" not in out:
    failed += 1
    print(f"FAIL without Qt Widgets headers: exit {code}, output {out!r}")
print(f"{len(CASES) + len(LINK_CASES) + 1 - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
