#!/usr/bin/env python3
"""Fails on an include that points up the layers of scripts/layers.txt: each folder includes only its own
headers and those of the layers below it. Prints each such include as file:line and the header."""
import os, re, subprocess, sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
os.chdir(root)
layers = []
for line in open("scripts/layers.txt"):
    line = line.split("#", 1)[0].strip()
    if line:
        layers.append(line)
rank = {folder: i for i, folder in enumerate(layers)}
if len(rank) != len(layers):
    sys.exit("scripts/layers.txt names a folder twice")


def layer_of(path):
    """The deepest folder of the table that holds path, or None outside the layers."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in rank:
            return folder
    return None


include = re.compile(r'\s*#\s*include\s*"([^"]+)"')
files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "*.h", "*.cpp"], capture_output=True,
                       text=True, check=True).stdout.split()
unplaced = set()
upward = []
for path in files:
    if "tests" in path.split("/")[:-1]:
        continue
    top = path.split("/", 1)[0]
    own = layer_of(path)
    if own is None:
        if "/" in path and top not in ("bench", "cmake", "tests", "data", "build"):
            unplaced.add(top)
        continue
    with open(path, errors="replace") as source:
        for number, text in enumerate(source, 1):
            found = include.match(text)
            if not found:
                continue
            target = layer_of(found.group(1))
            if target is not None and target != own and rank[target] > rank[own]:
                upward.append(f"{path}:{number}: {own} includes {found.group(1)} ({target} is above it)")
if unplaced:
    print("folders missing from scripts/layers.txt: " + ", ".join(sorted(unplaced)))
for line in upward:
    print(line)
if unplaced or upward:
    print(f"layers: {len(upward)} include(s) point up the layers of scripts/layers.txt")
    sys.exit(1)
print(f"layers: every include points down the {len(layers)} layers of scripts/layers.txt")
