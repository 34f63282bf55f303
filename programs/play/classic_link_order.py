#!/usr/bin/env python3
"""Writes the text game's link order: the symbols its start-up and a whole game touch, in the order they
are first touched, so that the link lays them out together (lld's --symbol-ordering-file).

    programs/play/classic_link_order.py build/release/vantor-classic programs/play/classic_link_order.txt

Runs the program under valgrind's lackey twice (the start-up alone, refused at its missing disc, then a
whole game of seed 3) and maps every instruction and data address inside the program to its symbol. A
list that has gone stale only costs start-up time: names the link no longer has are left out.
"""
import bisect
import subprocess
import sys
import tempfile

RUNS = (["-disc=/nonexistent"], ["-RandomNumberSeed=3"])


def symbols(program):
    """The program's defined symbols with a size, sorted by address: (start, end, name)."""
    listing = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True,
                             check=True).stdout
    table = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTdDbBrRwWvVuV":
            start, size = int(fields[0], 16), int(fields[1], 16)
            if size > 0:
                table.append((start, start + size, fields[3]))
    table.sort()
    return table


def touched(program, arguments, table, starts, seen, order):
    """Appends to order the symbols a run of the program touches that are not in seen yet."""
    with tempfile.NamedTemporaryFile(suffix=".lackey") as log:
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log.name, program]
                       + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        low, high = table[0][0], table[-1][1]
        with open(log.name, encoding="ascii", errors="replace") as trace:
            for line in trace:
                fields = line.split()
                if len(fields) != 2 or fields[0] not in ("I", "L", "S", "M"):
                    continue
                address = int(fields[1].partition(",")[0], 16)
                if not low <= address < high:
                    continue
                at = bisect.bisect_right(starts, address) - 1
                if at < 0 or address >= table[at][1]:
                    continue
                name = table[at][2]
                if name not in seen:
                    seen.add(name)
                    order.append(name)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: classic_link_order.py PROGRAM OUTPUT")
    program, output = sys.argv[1], sys.argv[2]
    table = symbols(program)
    if not table:
        sys.exit(program + ": no symbols")
    starts = [entry[0] for entry in table]
    seen, order = set(), []
    for arguments in RUNS:
        touched(program, arguments, table, starts, seen, order)
    with open(output, "w", encoding="ascii") as out:
        out.write("\n".join(order) + "\n")
    print(f"{output}: {len(order)} symbols")


if __name__ == "__main__":
    main()
