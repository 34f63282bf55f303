#!/usr/bin/env python3
"""Whole games of `vantor` from the title to the pay-off and back, headless, driven by remote scripts.

Each game starts the program as a person does (the boot, the title, the game select's Tellus edition), sets up
a Classic game with the default options and house rules, and has every person at remote 0 answer each question
the trace shows with B, RIGHT and A, taking a trade a computer seat offers now and then (see answers). Remote 1,
which the set-up disconnects, only watches: it waits for each go's start, for at most the limit of game time a
go may take, so a go that outlasts it (a stall) is named on standard error by the program itself. A game passes
when the pay-off names its winner, the title comes back (the person's next presses launch the game select's
edition again), and the run neither aborts, stalls nor warns that frame data was dropped for lack of space.

usage:
  bench/soak/soak.py [--program build/release/vantor] [--seeds 1-12] [--games classic1,classic2]
                     [--draw none,30,1] [--jobs 3] [--table] [--keep DIR]
  bench/soak/soak.py script classic1        # writes the remote script of that game on standard output
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# A go is a seat's roll or rolls (three after two doubles), the hops of its token, what the square asks (a
# card, a purchase, an auction, jail), and the end of the go (the accounts, where a computer seat builds, one
# house after another, and trades). The longest: an auction of three computer seats bidding the price up in
# its bid steps, each bid after up to 5 s, then the hammer's three calls; the hops round the board from jail
# and back after a card; the dice's throw, zoom and stall three times. Some 20 s of animation and prompts and
# up to 100 s of bidding: a go past 4 minutes of game time is stuck.
FRAMES_PER_SECOND = 20  # the headless clock's 50 ms step
GO_LIMIT_FRAMES = 240 * FRAMES_PER_SECOND

PROMPTS = "Press A to roll dice|Accounts or|Do you want to buy|leave jail?|Started New accounts|Declare bankruptcy?"


def step(frames, buttons, remote=0):
    return f"{remote} {frames} -\n{remote} 2 {buttons}\n"


def until(frames, texts, remote=0):
    return f"{remote} {frames} until {texts}\n"


def boot_to_the_title():
    """The boot's autosave warning and new save's question."""
    return step(300, "DOWN") + step(10, "A") + step(200, "DOWN") + step(10, "A")


def boot_to_the_launch():
    """The boot, the title and the game select's first edition (Tellus), whose launch starts the program
    again."""
    return boot_to_the_title() + step(300, "A") + step(200, "A")


def boot_to_the_richest_launch():
    """The boot, the title and the game select's second button (the richest game), launched the same way."""
    return boot_to_the_title() + step(300, "A") + step(200, "DOWN") + step(10, "A")


def launch_to_the_splash():
    """The launched run's autosave warning."""
    return step(600, "DOWN") + step(10, "A")


def classic_set_up(people):
    """From the splash: the passport offered and put back, the Tellus board, one remote shared by the people,
    every seat as offered (the people's, then the computer seats'), the summary's start, the intro and the
    board's fly-by."""
    script = step(300, "A") + step(100, "A") + step(100, "B") + step(100, "LEFT") + step(20, "A")
    script += step(100, "A")  # one remote
    script += step(100, "A") if people == 1 else step(100, "RIGHT") * (people - 1) + step(20, "A")
    script += step(100, "A") * 4  # the seats
    return script + step(189, "A") + step(600, "A") + step(200, "A")


def least_cash_set_up():
    """From the splash, a shorter game for the window: the person and one computer seat (the third seat's
    type stepped to "Empty Seat"), and in the house rules the least starting cash and no wage; the summary's
    start, the intro and the board's fly-by."""
    script = step(300, "A") + step(100, "A") + step(100, "B") + step(100, "LEFT") + step(20, "A")
    script += step(100, "A") * 4  # one remote, one person, the person's seat, the computer's
    script += step(100, "UP") + step(20, "UP") + step(20, "A") + step(20, "A") + step(20, "A")  # an empty seat
    script += step(50, "DOWN") + step(20, "DOWN") + step(20, "RIGHT") + step(20, "A")  # the summary
    script += step(189, "UP") + step(20, "A")  # the house rules, their OK lit
    script += step(100, "UP") + step(20, "UP") + step(20, "UP") + step(20, "A") + step(20, "A")  # the cash
    script += step(20, "DOWN") + step(20, "A") + step(20, "A")  # the wage
    script += step(20, "DOWN") + step(20, "DOWN") + step(20, "A")  # OK
    return script + step(100, "RIGHT") + step(20, "A") + step(600, "A") + step(200, "A")


# A person who turns down every trade a computer seat offers can make a game that never ends: with the sets
# split between the people and the computer seats nobody builds, rents stay small beside the wage, the bank
# never runs out and the default house rules set no round limit. So the person takes a deal now and then: one
# answer in TAKE_EVERY is the trade button's (see answers).
TAKE_EVERY = 8


def answers(count):
    """The person answers each question with B, RIGHT and A: B closes the accounts and turns a trade offered
    down, and does nothing on the other questions, whose second button RIGHT lights and A presses. One answer
    in TAKE_EVERY is RIGHT and A, then B: on a trade offered it lights the trade button and takes the deal as
    offered; on the person's own accounts it opens the choice of a partner and B backs out of it to the
    accounts, which the next answer closes; elsewhere it answers as the others do."""
    answer = until(300, PROMPTS) + step(15, "B") + step(15, "RIGHT") + step(10, "A")
    take = until(300, PROMPTS) + step(15, "RIGHT") + step(10, "A") + step(30, "B")
    return "".join(take if i % TAKE_EVERY == TAKE_EVERY - 1 else answer for i in range(count))


QUICK_MODES = ("A few rounds", "Some more rounds", "The whole market season")


def quick_set_up(mode):
    """From the richest game's splash: the mode (the d-pad steps down the list from the first), its
    description, the passport offered and put back, the Tellus board, one person, the four seats as offered,
    the summary's start, the intro and the board's fly-by."""
    script = step(300, "A") + step(100, "DOWN") * mode + step(100, "A") + step(100, "A")
    script += step(100, "A") + step(100, "B") + step(100, "LEFT") + step(20, "A") + step(100, "A")
    return script + step(100, "A") * 4 + step(100, "A") * 3


def point_at(x, y, rest=30):
    """The pointer lights what it rests on once it has left something else, so it goes off to the top first."""
    return (f"0 {rest} - pointer {x} {y}\n0 10 - pointer 0 -0.95\n0 {rest} - pointer {x} {y}\n"
            f"0 2 A pointer {x} {y}\n")


def press_square(x, y):
    """A square is lit the frame after the pointer comes onto it, and pressed then. The card of a square
    shown while the pointer rests on it covers the middle of the board, and the squares under it cannot be
    pointed at while it is up: it goes 1.5 s after the pointer has left the board, so the pointer waits off
    the board first."""
    return f"0 35 - pointer 0 -0.95\n0 3 - pointer {x} {y}\n0 2 A pointer {x} {y}\n"


# Where the pointer finds each square that can be owned in quick play's overhead view of a pick (from -1 to 1
# across and down), by its place on the track from Go: measured in a pick by sweeping the pointer over the whole
# screen and noting the square the game found under it, each the point of its square farthest from its
# neighbours. Go's neighbours reach below the screen's edge and are pointed at on it.
SQUARES_ON_SCREEN = {
    1: (-0.146, 1.0), 3: (-0.407, 0.777), 5: (-0.611, 0.497), 6: (-0.719, 0.399), 8: (-0.849, 0.158),
    9: (-0.951, 0.096), 11: (-0.898, -0.065), 12: (-0.775, -0.145), 13: (-0.632, -0.225), 14: (-0.522, -0.283),
    15: (-0.427, -0.345), 16: (-0.309, -0.403), 18: (-0.161, -0.506), 19: (-0.072, -0.563), 21: (0.092, -0.563),
    23: (0.256, -0.465), 24: (0.345, -0.403), 25: (0.419, -0.345), 26: (0.542, -0.283), 27: (0.624, -0.225),
    28: (0.747, -0.145), 29: (0.903, -0.065), 31: (0.964, 0.096), 32: (0.870, 0.176), 34: (0.726, 0.399),
    35: (0.645, 0.519), 37: (0.419, 0.777), 39: (0.153, 1.0),
}


def quick_turns(count):
    """The person answers what comes up with the d-pad and A, then tries each place along the row where the
    dice are offered, so that when it is to pick, the first die on offer is taken, then each square of the
    board once, so that when it is asked for squares, the lit ones are picked and confirmed."""
    dice = "".join(point_at(x, "-0.11") for x in ("-0.6", "-0.45", "-0.3", "-0.15", "0", "0.15", "0.3", "0.45",
                                                  "0.6"))
    # A press on a square of the person's own outside a pick shows its title deed over the board, which takes
    # the next picks until it is put away: the pointer off the board, down and A put it away after each.
    put_away = "0 10 - pointer 0 -0.95\n" + step(10, "DOWN") + step(5, "A")
    squares = "".join(press_square(f"{x:.3f}", f"{y:.3f}") + put_away for x, y in SQUARES_ON_SCREEN.values())
    # When it was the person's turn to trade, the sweep picked the partner (the first of their squares) and
    # the properties; the panel under the board then waits for "Call it off" or "Offer the deal", and the
    # person calls it off. With no panel up the press falls on a square, whose deed is put away.
    call_off = point_at(*TRADE_CALL_OFF) + put_away
    # The pointer is first taken off the board, as a title deed shown over it is put away only then.
    return (until(300, "playerprompt|Hint") + "0 20 - pointer 0 -0.95\n" + step(10, "DOWN") + step(5, "A") +
            dice + squares + call_off) * count


# The trade panel's "Call it off" on the screen (from -1 to 1 across and down).
TRADE_CALL_OFF = ("-0.26", "0.56")


# Quick play leaves a trace line at each pick of a die, each counter dealt, each mini-game's places, each
# square that changes hands and each partner picked for a trade.
QUICK_PROGRESS = ("picked die|collected|MiniGame: |Dice pick order|Transfer Confirmed|stole|to trade with|"
                  "The pay-off shows")

MINI_GAMES = ("GoToJail", "TrainRide", "GoToHospital", "BankDividend", "GetOutOfJail", "ElectedChairperson",
              "AdvanceToGo", "NearestRailroad", "SchoolTax", "DoctorsFee", "SaleOfStock", "ChristmasFund")


def mini_game_script(index, press_every=28, presses=8):
    """On a saved profile the boot asks only the autosave warning. From the title the game select's
    mini-games (two below its first button), one player, the carousel turned to the game, and Play (down and
    right light it); A through the intro, the instructions and into the game (`presses` of it, every
    `press_every` frames), which the remote at rest then plays; once the game has ended, back twice to the
    game select."""
    script = step(300, "DOWN") + step(10, "A") + "0 212 -\n"
    script += step(600, "A") + step(200, "DOWN") + step(10, "DOWN") + step(10, "A")
    script += step(150, "A") + "0 150 -\n" + step(15, "RIGHT") * index + "0 30 -\n"
    script += step(10, "DOWN") + step(10, "RIGHT") + step(10, "A") + step(press_every, "A") * presses
    return script + until(MINI_FRAMES, "The mini-game ends") + "0 300 -\n" + step(10, "B") + step(100, "B") + \
        "0 150 -\n"


def unlocked_save(program, into, cache):
    """A save root whose profile has every mini-game unlocked, as a person's has once quick play has
    rotated through them all: a fresh profile written by the program's own first boot, its unlocked games'
    field set by the save tool, which seals the profile again."""
    made = os.path.join(cache, "save")
    if not os.path.isdir(made):
        boot = os.path.join(cache, "boot")
        os.makedirs(boot, exist_ok=True)
        with open(os.path.join(boot, "script.txt"), "w") as f:
            f.write(boot_to_the_title() + "0 300 -\n")
        subprocess.run([program, f"-saveroot={boot}/save", "-remotes=script.txt", "-MaxFrames=900"], cwd=boot,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = os.path.join("title", "vantor", "data")
        with open(os.path.join(boot, "save", data, SAVE_FILE), "rb") as f:
            saved = f.read()
        header, body = saved[36:36 + 56], saved[92:92 + 8192]  # under the flash and library headers
        tool = os.path.join(os.path.dirname(program), "tools", "vantor-save")
        with open(os.path.join(boot, "empty.txt"), "w"):
            pass
        subprocess.run([tool, "profile", os.path.join(boot, "default.bin"), os.path.join(boot, "empty.txt")],
                       check=True)
        with open(os.path.join(boot, "default.bin"), "rb") as f:
            default = f.read()
        # Every byte the first boot wrote beyond the default profile, then the twelve games' bits.
        lines = [f"set {i} {body[i]}" for i in range(4, len(body)) if body[i] != default[i]]
        lines += [f"set {UNLOCKED_AT} {0x0F}", f"set {UNLOCKED_AT + 1} {0xFF}"]
        for name, content in (("header.bin", header), ("description.txt", "\n".join(lines).encode() + b"\n")):
            with open(os.path.join(boot, name), "wb") as f:
                f.write(content)
        subprocess.run([tool, "profile", os.path.join(boot, "body.bin"), os.path.join(boot, "description.txt")],
                       check=True)
        subprocess.run([tool, "write", os.path.join(boot, "save", data, SAVE_FILE), os.path.join(boot, "header.bin"),
                        os.path.join(boot, "body.bin")], check=True)
        shutil.copytree(os.path.join(boot, "save"), made)
    shutil.copytree(made, into)


SAVE_FILE = "KSTRBQ0"
PROFILE_LOCK = threading.Lock()
UNLOCKED_AT = 534  # the profile image's unlocked mini-games, a big-endian 16-bit field


def watcher(goes):
    """Remote 1 waits for the first go through the boot and set-up, then for each next go within the limit. A
    bid in an auction starts the limit again: people who bid at every turn (as the answers here do) raise the
    price a step at a time until one of them cannot pay, for as long as their cash lasts."""
    script = until(20000, "starts a go with", 1)
    return script + until(GO_LIMIT_FRAMES, "starts a go with|The pay-off shows| bid ", 1) * goes


GAMES = {
    "classic1": {"kind": "classic", "people": 1, "what": "Classic, one person and three computer seats"},
    "classic2": {"kind": "classic", "people": 2, "what": "Classic, two people and two computer seats"},
}
for _mode, _what in enumerate(QUICK_MODES):
    GAMES[f"quick{_mode + 1}"] = {"kind": "quick", "mode": _mode, "what": f"quick play, \"{_what}\""}
for _index, _name in enumerate(MINI_GAMES):
    GAMES[f"mini-{_name}"] = {"kind": "mini", "index": _index, "what": f"the mini-game {_name} on its own"}

# A mini-game's run: the boot, the carousel, the game and back, in frames.
MINI_FRAMES = 6000


def game_script(game):
    entry = GAMES[game]
    if entry["kind"] == "classic":
        return (boot_to_the_launch() + launch_to_the_splash() + classic_set_up(entry["people"]) + answers(4000) +
                watcher(6000))
    if entry["kind"] == "quick":
        # Remote 1 waits for the seats to be set, then for the next step of the game within the limit.
        watch = until(20000, "Set player 4", 1) + until(GO_LIMIT_FRAMES, QUICK_PROGRESS, 1) * 1000
        return boot_to_the_richest_launch() + launch_to_the_splash() + quick_set_up(entry["mode"]) + \
            quick_turns(150) + watch
    return mini_game_script(entry["index"])


class Result:
    def __init__(self, game, seed, draw):
        self.game, self.seed, self.draw = game, seed, draw
        self.kind = GAMES[game]["kind"]
        self.mini_started = None
        self.mini_ended = False
        self.at_limit = False
        self.goes = 0
        self.frames = None
        self.winner = None
        self.title = False
        self.stalls = []
        self.dropped = 0
        self.dropped_at_start = 0
        self.aborted = None
        self.heap_at = {}  # goes played: the game heap's bytes in use then
        self.high_water = None
        self.least_free = None
        self.seconds = 0.0
        self.log = None

    @property
    def passed(self):
        if self.stalls or self.dropped or self.aborted:
            return False
        if self.kind == "mini":
            return self.mini_started == MINI_GAMES[GAMES[self.game]["index"]] and self.mini_ended
        return self.winner is not None and self.title


# The program's report of the game heap (-heapreport), where it has one.
HEAP_REPORT = re.compile(r"game heap: (\d+) bytes in use, high-water (\d+), largest free block (\d+) of (\d+)")


def knows(program, option):
    """Whether the program reads that option (an older build copied aside may not)."""
    try:
        with open(program, "rb") as f:
            return option.encode() in f.read()
    except OSError:
        return False


def heap_after(result, goes):
    """The heap's use at the first report after that many goes."""
    later = [g for g in result.heap_at if g >= goes]
    return result.heap_at[min(later)] if later else None


def frames_of(pid):
    """The frames played before the game select's launch: the launched program's -remotesat."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read().split(b"\0")
    except OSError:
        return None
    for word in words:
        if word.startswith(b"-remotesat="):
            return int(word[len(b"-remotesat="):])
    return None


SHARED_MEMORY = "/dev/shm"


def sweep(directory, stop):
    """Drawn runs write a picture a frame drawn; only the drawing is measured, so they go as they come."""
    while not stop.wait(2.0):
        for name in os.listdir(directory):
            try:
                os.unlink(os.path.join(directory, name))
            except OSError:
                pass


def play(program, game, seed, draw, max_frames, keep, cache):
    result = Result(game, seed, draw)
    work = tempfile.mkdtemp(prefix=f"soak-{game}-{seed}-{draw}-")
    script = os.path.join(work, "script.txt")
    with open(script, "w") as f:
        f.write(game_script(game))
    if result.kind == "mini":
        with PROFILE_LOCK:
            unlocked_save(program, os.path.join(work, "save"), cache)
        max_frames = MINI_FRAMES + 3000
    args = [program, f"-RandomNumberSeed={seed}", f"-remotes={script}", f"-saveroot={work}/save",
            f"-MaxFrames={max_frames}"]
    if knows(program, "heapreport"):
        args.append("-heapreport")
    stop = threading.Event()
    sweeper = None
    if draw != "none" and knows(program, "drawevery"):
        # Only the drawing counts: the program draws the frames it would write and writes none.
        args.append(f"-drawevery={draw}")
    elif draw != "none":
        # An older program writes a picture of each frame it draws (a frame not written is drawn only when a
        # later one reads it), so a drawn run writes them into memory where it can, and the sweep deletes them.
        memory = SHARED_MEMORY if os.path.isdir(SHARED_MEMORY) else work
        frames_dir = tempfile.mkdtemp(prefix="soak-frames-", dir=memory)
        args += [f"-frames={frames_dir}", f"-frameevery={draw}"]
        sweeper = threading.Thread(target=sweep, args=(frames_dir, stop), daemon=True)
        sweeper.start()
    log_path = os.path.join(work, "stderr.log")
    started = time.monotonic()
    ended = False
    before = None
    with open(log_path, "w") as log:
        process = subprocess.Popen(args, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True, errors="replace")
        for line in process.stderr:
            log.write(line)
            if ended:
                if "OSExecl(" in line:
                    # The title came back and its game select launched again: the game is whole.
                    for _ in range(200):
                        if result.title:
                            break
                        result.frames = frames_of(process.pid)
                        if result.frames not in (None, before):
                            break
                        time.sleep(0.05)
                    if not result.title:
                        process.send_signal(signal.SIGTERM)  # the power button
                        killer = threading.Timer(30.0, process.kill)
                        killer.daemon = True
                        killer.start()
                    result.title = True
                continue
            if (" starts a go with " in line if result.kind == "classic" else
                    line.startswith("Dice pick order: ") if result.kind == "quick" else False):
                result.goes += 1  # a Classic game's goes, quick play's rounds
            elif line.startswith("Mini-game ") and line.rstrip().endswith(" launched"):
                if result.kind == "mini":
                    result.mini_started = line.strip()[len("Mini-game "):-len(" launched")]
                    result.goes = 1
            elif "The mini-game ends" in line:
                result.mini_ended = True
            elif "reached its limit of" in line:
                result.at_limit = True
            elif "in vain; it goes on" in line and "remote 1's" in line:
                result.stalls.append(line.strip())
            elif "dropped for lack of space" in line:
                # Each start of the program (the boot, the game select's launch) drops one request on its
                # first frame: noted apart from those in the game.
                if result.goes:
                    result.dropped += 1
                else:
                    result.dropped_at_start += 1
            elif line.startswith("The pay-off shows "):
                result.winner = line.strip()[len("The pay-off shows "):]
            elif "The pay-off ends the game" in line:
                ended = True
                before = frames_of(process.pid)  # the launch from the title at the start
            heap = HEAP_REPORT.search(line)
            if heap:
                used, high, free = (int(heap.group(i)) for i in (1, 2, 3))
                result.heap_at.setdefault(result.goes, used)
                result.high_water = max(result.high_water or 0, high)
                result.least_free = free if result.least_free is None else min(result.least_free, free)
        status = process.wait()
    stop.set()
    if sweeper:
        sweeper.join()
        shutil.rmtree(frames_dir, ignore_errors=True)
    result.seconds = time.monotonic() - started
    if not (result.title and status == 0):
        result.aborted = f"status {status}" if status >= 0 else f"signal {-status}"
        if result.title or (result.kind == "mini" and status == 1 and result.at_limit):
            result.aborted = None  # a mini-game's run ends at its limit of frames, back on the game select
    if result.passed and keep is None:
        subprocess.run(["rm", "-rf", work])
    else:
        result.log = log_path
    return result


def seeds_of(text):
    seeds = []
    for part in text.split(","):
        low, _, high = part.partition("-")
        seeds += range(int(low), int(high or low) + 1)
    return seeds


def row(result):
    frames = "" if result.frames is None else f"{result.frames:,}"
    verdict = "pass" if result.passed else "FAIL"
    why = []
    if result.aborted:
        why.append(result.aborted)
    if result.stalls:
        why.append(f"{len(result.stalls)} stalled go(es)")
    if result.dropped:
        why.append(f"{result.dropped} dropped-frame-data warnings")
    if result.dropped_at_start:
        why.append(f"note: {result.dropped_at_start} dropped at the program's starts")
    if result.kind == "mini":
        if result.mini_started is None:
            why.append("no mini-game started")
        elif result.mini_started != MINI_GAMES[GAMES[result.game]["index"]]:
            why.append(f"{result.mini_started} started in its place")
        elif not result.mini_ended:
            why.append("the game never ended")
    elif result.winner is None:
        why.append("no pay-off")
    elif not result.title:
        why.append("no title after the pay-off")
    def mb(value):
        return "" if value is None else f"{value / 1e6:.2f}"

    heap = (f"{mb(heap_after(result, 10))} | {mb(heap_after(result, 100))} | {mb(result.high_water)} | "
            f"{mb(result.least_free)}")
    return (f"| {result.game} | {result.seed} | {result.draw} | {verdict} | {result.goes} | {frames} | "
            f"{result.seconds:.0f} | {heap} | {'; '.join(why)} |")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "script":
        sys.stdout.write(game_script(sys.argv[2] if len(sys.argv) > 2 else "classic1"))
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/vantor"))
    parser.add_argument("--seeds", default="1-12")
    parser.add_argument("--games", default="classic1,classic2")
    parser.add_argument("--draw", default="none,30,1", help="none, or draw every nth frame")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--max-frames", type=int, default=600000)
    parser.add_argument("--keep", default=None, help="keep every run's folder, not only the failed ones'")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)  # each game runs in a folder of its own
    if not os.access(options.program, os.X_OK):
        print(f"{options.program} is not built (cmake --preset release && cmake --build --preset release "
              "--target vantor): nothing to soak")
        return 77
    games = []
    for name in options.games.split(","):
        games += [g for g in GAMES if g.startswith(name + "-") or g[:-1] == name] if name in ("quick", "mini") else \
            [name]
    unknown = [g for g in games if g not in GAMES]
    if unknown:
        parser.error(f"unknown games {', '.join(unknown)}: {', '.join(GAMES)}, quick or mini")
    runs = [(game, seed, draw) for draw in options.draw.split(",") for game in games
            for seed in seeds_of(options.seeds)]
    asked = len(runs)
    print("| game | seed | drawn | verdict | goes | frames | seconds | heap MB after go 10 | after go 100 | "
          "high-water MB | least largest free MB | why |", flush=True)
    print("|---|---|---|---|---|---|---|---|---|---|---|---|", flush=True)
    results = []
    lock = threading.Lock()
    cache = tempfile.mkdtemp(prefix="soak-profile-")  # the unlocked profile, made once for the mini-games

    def worker():
        while True:
            with lock:
                if not runs:
                    return
                game, seed, draw = runs.pop(0)
            result = play(options.program, game, seed, draw, options.max_frames, options.keep, cache)
            with lock:
                results.append(result)
                print(row(result), flush=True)
                if result.log:
                    print(f"<!-- log: {result.log} -->", flush=True)

    threads = [threading.Thread(target=worker) for _ in range(max(1, options.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    shutil.rmtree(cache, ignore_errors=True)
    failed = [r for r in results if not r.passed]
    print(f"\n{len(results) - len(failed)} of {asked} games passed", flush=True)
    # A game that never reported (its worker failed) is a failure too.
    return 1 if failed or len(results) != asked else 0


if __name__ == "__main__":
    sys.exit(main())
