#!/usr/bin/env python3
"""Writes the text sources of the jail break's and the truck race's recorded computer runs.

Each run is scripted play of our own, stepped through the games' own rules (ported here in single
precision), and kept only up to the last frame whose input changes: the player replays the recorded
frames and then holds the last one, so a run ends once its input would stay the same for the rest
of the game. That keeps every game's stream inside its slot.

    tools/recordings/write_minigame_recordings.py data/demo/minigames
"""
import math
import random
import struct
import sys
from pathlib import Path

WEALTHS = ["Richest", "Rich", "Average", "Poor"]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fmt(x):
    if x == int(x):
        return str(int(x))
    return ("%.3f" % x).rstrip("0").rstrip(".")


def runs(values):
    """Frame values as lines, equal neighbours joined into 'repeat' lines."""
    lines = []
    i = 0
    while i < len(values):
        j = i
        while j < len(values) and values[j] == values[i]:
            j += 1
        lines.append(fmt(values[i]) if j - i == 1 else "repeat %d %s" % (j - i, fmt(values[i])))
        i = j
    return lines


# ---- the jail break -------------------------------------------------------------------------------

FILING_PER_BAR = 1.5


def layouts_for(wealth, k):
    """(vertical flags, slots, sprites) of bars in cutting order, one of the wealth's dealt layouts."""
    if wealth == 3:  # Poor: three upright bars
        return [1, 1, 1], [0, 1, 2], [0, 1, 2, 3, 4, 5]
    if wealth == 2:  # Average
        if k % 3 == 2:
            return [1, 1, 0], [0, 1, 0], [0, 1, 3, 4, 2, 5]
        return [0, 1, 1], [0, 0, 1], [3, 0, 1, 4, 2, 5]
    if wealth == 1:  # Rich
        if k % 2 == 0:
            return [1, 1, 0, 0], [0, 1, 0, 1], [0, 1, 3, 4, 2, 5]
        return [0, 0, 1, 1], [0, 1, 0, 1], [3, 4, 0, 1, 2, 5]
    a = k % 2  # Richest
    if k % 4 < 2:
        return [1, 0, 0, 1], [1 - a, 0, 1, a], [0, 3, 4, 1, 2, 5]
    return [0, 1, 1, 0], [1 - a, 0, 1, a], [3, 0, 1, 4, 2, 5]


def bar_pos(vert, slots, nv, nh, i):
    if i < 0 or i >= len(vert):
        return (0.0, 0.0)
    slot = float(slots[i] + 1)
    if vert[i]:
        return (f32(-90.0 + f32(180.0 * slot) / float(1 + nv)), 165.0)
    return (0.0, f32(55.0 + f32(220.0 * slot) / float(1 + nh)))


def bar_end(vert, slots, nv, nh, i, second):
    x, y = bar_pos(vert, slots, nv, nh, i)
    if i < 0 or i >= len(vert):
        return (x, y)
    if vert[i]:
        return (x, f32(y + (70.0 if second else -90.0)))
    return (f32(x + (70.0 if second else -70.0)), y)


class Saw:
    """The cell's saw, as the game steps it."""

    def __init__(self, vert, slots):
        self.vert, self.slots = vert, slots
        self.nv, self.nh = sum(vert), len(vert) - sum(vert)
        self.total = f32(FILING_PER_BAR * len(vert))
        self.filing = 0.0
        self.vertical = not vert[0]
        self.moving = False
        self.pos = (1.0, 0.0, 0.0)
        self.completed = False
        self.locked = False

    def bar(self):
        return int(f32(self.filing / FILING_PER_BAR))

    def update(self, speed, flip):
        bar = self.bar()
        first_half = int(f32(2.0 * self.filing) / FILING_PER_BAR) % 2 == 0
        if not self.completed:
            step = f32(speed / 30.0)
            if flip:
                self.vertical = not self.vertical
            across = self.vertical != bool(self.vert[min(bar, len(self.vert) - 1)])
            self.locked = across and not self.moving
            if self.locked:
                self.filing = f32(self.filing + step)
            if self.filing >= self.total:
                self.completed = True
                self.filing = self.total
        half = int(f32(f32(2.0 * self.filing) / FILING_PER_BAR))
        if (half % 2 == 0) != first_half:
            self.moving = True
        tx, ty = bar_end(self.vert, self.slots, self.nv, self.nh, bar, half % 2 == 1)
        target = (tx, ty, 54.0)
        if self.moving:
            self.pos = tuple(f32(f32(0.2 * t) + f32(0.8 * p)) for t, p in zip(target, self.pos))
            d = math.sqrt(sum((p - t) ** 2 for p, t in zip(self.pos, target)))
            if d < 1.0:
                self.moving = False
        if not self.moving:
            self.pos = target

    def needs_flip(self):
        bar = self.bar()
        return not self.completed and bar < len(self.vert) and self.vertical == bool(self.vert[bar])


def jail_run(name, wealth, k, taken=None):
    """A sawing whose escape update no other run of the wealth shares, so that equal wealths never tie."""
    taken = set() if taken is None else taken
    for attempt in range(100):
        text, size, escapes = jail_attempt("%s/%d" % (name, attempt) if attempt else name, name, wealth, k)
        if escapes not in taken:
            taken.add(escapes)
            return text, size
    raise SystemExit("no sawing of its own for " + name)


def jail_attempt(seed, name, wealth, k):
    rng = random.Random(seed)
    vert, slots, sprites = layouts_for(wealth, k)
    saw = Saw(vert, slots)
    start = rng.randint(2, 14)  # looking for the remote
    irregular = rng.randint(10, 40) + 5 * k  # strokes with breaths, then steady sawing
    on, off = rng.randint(3, 8), rng.randint(1, 4)
    reaction = rng.randint(3, 9)  # from a fallen bar to the press of A
    speed, mag, flips = [], [], []
    last_flip = -1
    waiting = 0
    stroke = rng.choice([0.3, 0.4, 0.5, 0.6])
    for frame in range(600):
        s = 0.0
        if frame >= start:
            t = frame - start
            s = 1.0 if t >= irregular or t % (on + off) < on else 0.0
        f = 0
        if saw.needs_flip():
            waiting += 1
            if waiting > reaction:
                f = 1
                waiting = 0
                last_flip = frame
        else:
            waiting = 0
        m = 0.0 if s == 0.0 else (stroke if (frame // 3) % 2 == 0 else -stroke)
        speed.append(s)
        mag.append(m)
        flips.append(f)
        saw.update(s, f)
        steady = frame >= start + irregular and not any(
            saw.vert[b] != saw.vert[b - 1] for b in range(saw.bar() + 1, len(vert)))
        if steady and frame > last_flip and not saw.needs_flip():
            break
    # The last frame is held for the rest of the game: steady sawing with the saw across its bar.
    speed.append(1.0)
    mag.append(stroke)
    flips.append(0)
    escapes = escape_frame(vert, slots, speed, flips)
    nv = sum(vert)
    bar_ids = slots + [0] * (6 - len(slots))
    flags = vert + [0] * (6 - len(vert))
    out = [
        "# %s: %s %s cell of %d bars; %d frames recorded, the last held; escapes after %s updates at 20 a second."
        % (name, "an" if wealth == 2 else "a", WEALTHS[wealth].lower(), len(vert), len(speed), escapes),
        "# A scripted sawing of our own: strokes to and fro, A pressed a moment after a bar of the other kind is reached.",
        "# Header: wealth, bars, vertical and horizontal counts, each bar's orientation, slots, sprites.",
        "# Columns: sawing speed, the stroke's offset, the A button.",
        "frames %d" % len(speed),
        "header i32 %d" % wealth,
        "header i32 %d" % len(vert),
        "header i32 %d" % nv,
        "header i32 %d" % (len(vert) - nv),
    ]
    out += ["header u8 %d" % v for v in flags]
    out.append("header i32 " + " ".join(str(v) for v in bar_ids))
    out.append("header i32 " + " ".join(str(v) for v in sprites))
    out.append("column f32 1")
    out += runs(speed)
    out.append("column f32 1")
    out += runs(mag)
    out.append("column u8 1")
    out += runs(flips)
    return "\n".join(out) + "\n", 16 + 70 + 9 * len(speed), escapes


def escape_frame(vert, slots, speed, flips):
    saw = Saw(vert, slots)
    for frame in range(600):
        i = min(frame, len(speed) - 1)
        saw.update(speed[i], flips[i] if frame < len(speed) else 0)
        if saw.completed:
            return frame + 1
    return None


# ---- the truck race -------------------------------------------------------------------------------

OBSTACLES = [36, 32, 28, 24]
ROWS = 20


def row_distance(n):
    return f32(20000.0 * (n + 1) / 21.0)


def lane_centre(lane):
    return f32(240.0 * (lane - 1) / 3.0)


def road(rng, wealth, weave_rows):
    """Rows of three lanes: the first weave_rows as dealt, the rest keep the middle lane free."""
    rows = [[-1, -1, -1] for _ in range(ROWS)]
    want = OBSTACLES[wealth]
    slots = []
    for n in range(ROWS):
        lanes = [0, 1, 2] if n < weave_rows else [0, 2]
        rng.shuffle(lanes)
        slots.append(lanes[:2])
    order = [(n, 0) for n in range(ROWS)] + [(n, 1) for n in range(ROWS)]
    rng.shuffle(order)
    for n, i in order[:want]:
        rows[n][slots[n][i]] = rng.randint(0, 2)
    return rows


class Truck:
    def __init__(self):
        self.d = 0.0
        self.x = 0.0
        self.vel = 0.0
        self.speed = 0.0
        self.state = "driving"
        self.spin_frames = 0
        self.crossed = None

    def hit(self, rows):
        for n in range(ROWS):
            if abs(row_distance(n) - self.d) < 50.0:
                for lane in range(3):
                    if rows[n][lane] != -1 and abs(f32(89.0 * self.x) - lane_centre(lane)) < 50.0:
                        return True
        return False

    def step(self, rows, steering, frame):
        if self.state == "driving" and self.hit(rows):
            self.state = "spinning"
            self.speed = 0.0
            self.spin_frames = 0
        if self.state == "spinning":
            self.speed = 150.0
            self.spin_frames += 1
            if self.spin_frames > 21:  # more than one second at 20 updates a second, the hit's update counted
                self.state = "driving"
        elif self.state == "driving":
            self.vel = f32(steering * self.speed / 480.0) if self.speed < 480.0 else steering
            self.x = f32(self.x + f32(f32(self.vel * 3.0) / 30.0))
            if self.x <= -1.0:
                self.x, self.vel = -1.0, max(self.vel, 0.0)
            if self.x >= 1.0:
                self.x, self.vel = 1.0, min(self.vel, 0.0)
            target = f32(750.0 - f32(45.0 * abs(self.vel)))
            acc = f32(200.0 / 30.0)
            self.speed = min(f32(self.speed + acc), target) if self.speed < target else max(f32(self.speed - acc), target)
        self.d = f32(self.d + f32(self.speed / 30.0))
        if self.state in ("driving", "spinning") and self.d >= 20000.0:
            self.state = "away"
            self.crossed = frame


def race_run(name, wealth, k, taken=None):
    """A drive whose crossing step no other run of the wealth shares, so that equal wealths never tie."""
    taken = set() if taken is None else taken
    for attempt in range(100):
        text, size, crossed = race_attempt("%s/%d" % (name, attempt) if attempt else name, name, wealth)
        if crossed not in taken:
            taken.add(crossed)
            return text, size
    raise SystemExit("no drive of its own for " + name)


def race_attempt(seed, name, wealth):
    rng = random.Random(seed)
    weave_rows = rng.randint(3, 6)
    rows = road(rng, wealth, weave_rows)
    # How far ahead the driver reacts to a row: the richer, the later, so the more it runs into.
    look = rng.choice([[120, 180, 240, 300], [200, 260, 320, 400], [280, 360, 440], [400, 500, 600, 700]][wealth])
    gain = rng.choice([1.5, 2.0, 3.0, 4.0, 6.0])
    truck = Truck()
    steer = []
    spins = 0
    for frame in range(2000):
        ahead = [n for n in range(ROWS) if row_distance(n) + 50.0 > truck.d]
        s = 0.0
        straight = not ahead or ahead[0] >= weave_rows
        if straight:
            target = 0.0
        elif row_distance(ahead[0]) - truck.d > look:
            target = truck.x  # nothing near enough yet: straight on
        else:
            n = ahead[0]
            here = min(range(3), key=lambda lane: abs(lane_centre(lane) - 89.0 * truck.x))
            free = [lane for lane in range(3) if rows[n][lane] == -1]
            lane = min(free, key=lambda lane: (abs(lane - here), lane))
            target = lane_centre(lane) / 89.0
        error = target - truck.x
        s = max(-1.0, min(1.0, round(gain * error, 3)))
        if abs(error) < 0.02:
            s = 0.0
        if straight and s == 0.0 and truck.state == "driving":
            break
        before = truck.state
        steer.append(s)
        truck.step(rows, s, frame)
        spins += 1 if truck.state == "spinning" and before != "spinning" else 0
    steer.append(0.0)  # held for the rest of the race, straight up the middle lane
    crossed = race_cross(rows, steer)
    out = [
        "# %s: %s %s road of %d obstacles, the middle lane free after row %d; %d frames recorded, the last held;"
        % (name, "an" if wealth == 2 else "a", WEALTHS[wealth].lower(), sum(1 for r in rows for v in r if v != -1), weave_rows, len(steer)),
        "# crosses after %s steps with %d spin%s." % (crossed, spins, "" if spins == 1 else "s"),
        "# A scripted drive of our own: steering for the nearest free lane of the row ahead, then straight on.",
        "# Header: wealth, the distance of each of the 20 rows, then each row's three lanes (-1 empty, 0 skid, 1 barrel, 2 drain).",
        "# Column: the steering, -1 left to 1 right.",
        "frames %d" % len(steer),
        "header i32 %d" % wealth,
    ]
    out += ["header f32 %s" % ("%.3f" % (20000.0 * (n + 1) / 21.0)).rstrip("0").rstrip(".") for n in range(ROWS)]
    out += ["header i32 %d %d %d" % tuple(r) for r in rows]
    out.append("column f32 1")
    out += runs(steer)
    return "\n".join(out) + "\n", 16 + 4 + 80 + 240 + 4 * len(steer), crossed


def race_cross(rows, steer):
    truck = Truck()
    for frame in range(3000):
        truck.step(rows, steer[min(frame, len(steer) - 1)], frame)
        if truck.crossed is not None:
            return frame + 1
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else "data/demo/minigames")
    for game, folder, make in (("GetOutOfJail", "getoutofjail", jail_run), ("AdvanceToGo", "advancetogo", race_run)):
        total = 0
        for wealth, wname in enumerate(WEALTHS):
            taken = set()
            for k in range(6):
                name = "%s_%s%d" % (game, wname, k)
                text, size = make(name, wealth, k, taken)
                (root / folder / (name + ".vts.txt")).write_text(text)
                total += (size + 31) // 32 * 32
        print("%s: %d bytes of recordings" % (game, total))


if __name__ == "__main__":
    main()
