#!/usr/bin/env python3
"""Checks how the sources name their headers.

- Every quoted include in src/ names its library: "detect/cameraview.h".
- A header under a library's internal/ folder is named only by that library
  and its tests.
- Dependencies point down: a library names no header of a library above it.
Prints each breach and exits 1 when there is one.
"""
import os
import re
import sys

# Lowest first. A library may sit in a sub-folder of another ("camera/thermal"):
# its files belong to it, not to the folder's library, and that library may not
# name them.
ORDER = ["platform", "foundation", "widgets", "camera", "camera/thermal", "detect", "machine",
         "records", "recorddialogs", "settings", "mainwindow", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
root = os.path.abspath(root)
breaches = []


def library_of(path):
    """The library of a path below src/ ("camera/thermal/hikircamera.h")."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        if "/".join(parts[:depth]) in ORDER:
            return "/".join(parts[:depth])
    return parts[0]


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
