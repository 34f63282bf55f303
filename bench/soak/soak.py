#!/usr/bin/env python3
"""Whole games of `vantor` from the title to the pay-off and back, headless, driven by remote scripts.

Each game starts the program as a person does (the boot, the title, the game select's Tellus edition), sets up
a Classic game with the default options and house rules, and has every person at remote 0 answer each question
the trace shows with B, RIGHT and A. Remote 1, which the set-up disconnects, only watches: it waits for each
go's start, for at most the limit of game time a go may take, so a go that outlasts it (a stall) is named on
standard error by the program itself. A game passes when the pay-off names its winner, the title comes back
(the person's next presses launch the game select's edition again), and the run neither aborts, stalls nor
warns that frame data was dropped for lack of space.

usage:
  bench/soak/soak.py [--program build/release/vantor] [--seeds 1-12] [--games classic1,classic2]
                     [--draw none,30,1] [--jobs 3] [--table] [--keep DIR]
  bench/soak/soak.py script classic1        # writes the remote script of that game on standard output
"""
import argparse
import os
import re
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


def boot_to_the_launch():
    """The boot's autosave warning and new save's question, the title and the game select's first edition
    (Tellus), whose launch starts the program again."""
    return step(300, "DOWN") + step(10, "A") + step(200, "DOWN") + step(10, "A") + step(300, "A") + step(200, "A")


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


def answers(count):
    return (until(300, PROMPTS) + step(15, "B") + step(15, "RIGHT") + step(10, "A")) * count


def watcher(goes):
    """Remote 1 waits for the first go through the boot and set-up, then for each next go within the limit. A
    bid in an auction starts the limit again: people who bid at every turn (as the answers here do) raise the
    price a step at a time until one of them cannot pay, for as long as their cash lasts."""
    script = until(20000, "starts a go with", 1)
    return script + until(GO_LIMIT_FRAMES, "starts a go with|The pay-off shows| bid ", 1) * goes


GAMES = {
    "classic1": {"people": 1, "what": "Classic, one person and three computer seats"},
    "classic2": {"people": 2, "what": "Classic, two people and two computer seats"},
}


def game_script(game):
    people = GAMES[game]["people"]
    return boot_to_the_launch() + launch_to_the_splash() + classic_set_up(people) + answers(4000) + watcher(6000)


class Result:
    def __init__(self, game, seed, draw):
        self.game, self.seed, self.draw = game, seed, draw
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
        return self.winner is not None and self.title and not self.stalls and not self.dropped and not self.aborted


# The program's report of the game heap (-heapreport), where it has one.
HEAP_REPORT = re.compile(r"game heap: (\d+) bytes in use, high-water (\d+), largest free block (\d+) of (\d+)")


def reports_heap(program):
    try:
        with open(program, "rb") as f:
            return b"heapreport" in f.read()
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


def sweep(directory, stop):
    """Drawn runs write a picture a frame drawn; only the drawing is measured, so they go as they come."""
    while not stop.wait(2.0):
        for name in os.listdir(directory):
            try:
                os.unlink(os.path.join(directory, name))
            except OSError:
                pass


def play(program, game, seed, draw, max_frames, keep):
    result = Result(game, seed, draw)
    work = tempfile.mkdtemp(prefix=f"soak-{game}-{seed}-{draw}-")
    script = os.path.join(work, "script.txt")
    with open(script, "w") as f:
        f.write(game_script(game))
    args = [program, f"-RandomNumberSeed={seed}", f"-remotes={script}", f"-saveroot={work}/save",
            f"-MaxFrames={max_frames}"]
    if reports_heap(program):
        args.append("-heapreport")
    stop = threading.Event()
    sweeper = None
    if draw != "none":
        frames_dir = os.path.join(work, "frames")
        os.makedirs(frames_dir)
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
            if " starts a go with " in line:
                result.goes += 1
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
    result.seconds = time.monotonic() - started
    if not (result.title and status == 0):
        result.aborted = f"status {status}" if status >= 0 else f"signal {-status}"
        if result.title:
            result.aborted = None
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
    if result.winner is None:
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
    runs = [(game, seed, draw) for draw in options.draw.split(",") for game in options.games.split(",")
            for seed in seeds_of(options.seeds)]
    asked = len(runs)
    print("| game | seed | drawn | verdict | goes | frames | seconds | heap MB after go 10 | after go 100 | "
          "high-water MB | least largest free MB | why |", flush=True)
    print("|---|---|---|---|---|---|---|---|---|---|---|---|", flush=True)
    results = []
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not runs:
                    return
                game, seed, draw = runs.pop(0)
            result = play(options.program, game, seed, draw, options.max_frames, options.keep)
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
    failed = [r for r in results if not r.passed]
    print(f"\n{len(results) - len(failed)} of {asked} games passed", flush=True)
    # A game that never reported (its worker failed) is a failure too.
    return 1 if failed or len(results) != asked else 0


if __name__ == "__main__":
    sys.exit(main())
