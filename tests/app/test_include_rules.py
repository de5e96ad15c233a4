#!/usr/bin/env python3
"""The include checker on small trees: each case writes one file with one
include beside the headers it may name and expects the checker's verdict."""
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
           "records/day.h", "recorddialogs/chart.h"]

# (file under src/, include line, breaches expected)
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
]


def write(path, text=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run_case(source, line):
    with tempfile.TemporaryDirectory() as root:
        for header in HEADERS:
            write(os.path.join(root, "src", header), "#pragma once\n")
        qt = os.path.join(root, "qtwidgets")
        write(os.path.join(qt, "QLabel"))
        write(os.path.join(root, "src", source), line + "\n")
        done = subprocess.run([sys.executable, CHECKER, root, "--qt-widgets", qt],
                              capture_output=True, text=True)
        breaches = [l for l in done.stdout.splitlines() if l.startswith("src/")]
        return done.returncode, breaches


failed = 0
for source, line, expected in CASES:
    code, breaches = run_case(source, line)
    if len(breaches) != expected or code != (1 if expected else 0):
        failed += 1
        print(f"FAIL {source}: {line}: exit {code}, breaches {breaches}, expected {expected}")
print(f"{len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
