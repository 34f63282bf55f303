#!/usr/bin/env python3
"""Contact sheets of every screen a person passes through, from scripted runs of `vantor` with the defaults.

Each run plays as a person does, by the remote scripts of the soak (bench/soak/soak.py): a Classic game of one
person and three computer seats from the boot through the title, the game select's edition, the set-up, the
whole game and the pay-off back to the title; a quick-play game ("A few rounds") the same way; and each of the
twelve mini-games from the title. A remote the set-up leaves unused keeps the pictures: one every few frames,
closer through the boot and the set-up, and another remote one a few frames after each thing the game's trace
shows (a question of the person's, a hint, an auction, a card, jail, a trade, the pay-off), so that a screen
that comes and goes between two pictures is kept all the same. The pictures, in the order they were shown,
go onto sheets of thirty (a picture that repeats the one before it is left out), each named under it.

The program checks the texts of every picture it writes against the front end's own layout and names each
text that runs past its box or off the screen, or lies over another text; those lines are gathered in each
run's texts.txt.

usage:
  scripts/screen-sheets.py [--program build/release/vantor] [--out build/release/screen_sheets]
                           [--games classic,quick,minis] [--seed 2] [--language FR-FR] [--jobs 2]
Games: classic, quick, minis (all twelve) or mini-<Name>; each run's sheets are <out>/<game>/sheet_NN.png.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "bench", "soak"))
import soak  # noqa: E402  (the person's scripts)

PER_SHEET = 30
COLUMNS = 5
THUMB_WIDTH = 256
REPEAT_LEVELS = 2  # a thumbnail within this many levels a channel of the last one shown is the same screen

# What the watcher waits for before each picture: the person's questions, and what the board shows a person.
CLASSIC_EVENTS = ("Press A to roll dice|Accounts or|Do you want to buy|leave jail?|Started New accounts|"
                  "Declare bankruptcy?|Hint |went to auction|Going once|Gone|drew |is in jail|threw highest|"
                  "pays Player|offered|went bankrupt|The pay-off shows|The game is paused|starts a go")
QUICK_EVENTS = ("playerprompt|Hint |MiniGame: |Dice pick order|Transfer Confirmed|stole|to trade with|"
                "Mini-game |The mini-game ends|The pay-off shows|starts a go")


def pictures(remote, prefix, every, count, start=0):
    """`count` pictures of the remote, one every `every` frames, named <prefix>NNNN from `start`."""
    return "".join(f"{remote} {every} picture {prefix}{start + i:04d}\n" for i in range(count))


def watched(remote, prefix, events, count):
    """A picture a few frames after each thing the trace shows, `count` times."""
    return "".join(soak.until(20000, events, remote) + f"{remote} 6 picture {prefix}{i:04d}\n"
                   for i in range(count))


def classic_script():
    # The boot, the launch and the set-up take some 4,000 frames; the game some 80,000.
    person = (soak.boot_to_the_launch() + soak.launch_to_the_splash() + soak.classic_set_up(1) +
              soak.answers(4000))
    periodic = pictures(1, "p", 30, 140) + pictures(1, "p", 200, 600, 140)
    return person + periodic + watched(2, "e", CLASSIC_EVENTS, 800)


def quick_script():
    person = (soak.boot_to_the_richest_launch() + soak.launch_to_the_splash() + soak.quick_set_up(0) +
              soak.quick_turns(150))
    periodic = pictures(1, "p", 30, 140) + pictures(1, "p", 100, 600, 140)
    return person + periodic + watched(2, "e", QUICK_EVENTS, 500)


def mini_script(index):
    # The boot on a saved profile, the title, the carousel and the game: some 6,000 frames at most.
    # A pressed three times, 90 frames apart, so that the title card and the instructions each stay up past
    # their fades, and no press is left over for the game's end.
    return soak.mini_game_script(index, 90, 3) + pictures(1, "p", 40, 60) + pictures(1, "p", 60, 100, 60)


GAMES = {"classic": ("Classic, one person and three computer seats", classic_script, 140000),
         "quick": ("quick play, \"A few rounds\"", quick_script, 90000)}
for _index, _name in enumerate(soak.MINI_GAMES):
    GAMES[f"mini-{_name}"] = (f"the mini-game {_name} from the title", lambda i=_index: mini_script(i), 9000)


def shown_order(folder):
    """The run's pictures in the order they were written."""
    files = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".png")]
    return sorted(files, key=lambda f: (os.stat(f).st_mtime_ns, f))


def write_sheets(sheet_tool, files, into):
    sheets = []
    for page, first in enumerate(range(0, len(files), PER_SHEET)):
        out = os.path.join(into, f"sheet_{page + 1:02d}.png")
        subprocess.run([sheet_tool, "--columns", str(COLUMNS), "--width", str(THUMB_WIDTH), "--repeats",
                        str(REPEAT_LEVELS), out] + files[first:first + PER_SHEET], check=True,
                       stdout=subprocess.DEVNULL)
        sheets.append(out)
    return sheets


def run(game, args, sheet_tool, cache):
    what, script, max_frames = GAMES[game]
    into = os.path.join(args.out, game)
    shutil.rmtree(into, ignore_errors=True)
    frames = os.path.join(into, "frames")
    os.makedirs(frames)
    work = tempfile.mkdtemp(prefix=f"sheets-{game}-", dir=os.environ.get("TMPDIR"))
    try:
        save = os.path.join(work, "save")
        if game.startswith("mini-"):
            with soak.PROFILE_LOCK:
                soak.unlocked_save(args.program, save, cache)
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write(script())
        command = [args.program, f"-saveroot={save}", "-remotes=script.txt", f"-frames={frames}", "-frameat=0",
                   f"-RandomNumberSeed={args.seed}", f"-MaxFrames={max_frames}"]
        if args.language:
            command.append(f"-Language={args.language}")
        with open(os.path.join(into, "run.log"), "w") as log:
            status = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=log).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(os.path.join(into, "run.log"), errors="replace") as log:
        # "vantor: picture <name>: <fault>" (the lines of what each picture shows read "... <name> shows ...").
        faults = sorted({line.split(": ", 2)[2] for line in log
                         if line.startswith("vantor: picture ") and " shows " not in line.split(": ", 2)[1]})
    with open(os.path.join(into, "texts.txt"), "w") as f:
        f.writelines(line if line.endswith("\n") else line + "\n" for line in faults)
    files = shown_order(frames)
    sheets = write_sheets(sheet_tool, files, into) if files else []
    print(f"{game}: {what}: status {status}, {len(files)} pictures on {len(sheets)} sheets, "
          f"{len(faults)} texts that do not fit (texts.txt)", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "vantor"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "release", "screen_sheets"))
    parser.add_argument("--games", default="classic,quick,minis")
    parser.add_argument("--seed", type=int, default=2)
    parser.add_argument("--language", default="")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    games = []
    for name in args.games.split(","):
        if name == "minis":
            games += [g for g in GAMES if g.startswith("mini-")]
        elif name in GAMES:
            games.append(name)
        else:
            parser.error(f"no game {name}: {', '.join(['minis'] + list(GAMES))}")
    sheet_tool = os.path.join(os.path.dirname(args.program), "tools", "art", "vantor-sheet")
    for program in (args.program, sheet_tool):
        if not os.access(program, os.X_OK):
            parser.error(f"{program} is not built (cmake --build --preset release --target vantor vantor-sheet)")
    args.program = os.path.abspath(args.program)
    os.makedirs(args.out, exist_ok=True)
    cache = tempfile.mkdtemp(prefix="sheets-save-", dir=os.environ.get("TMPDIR"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for done in [pool.submit(run, game, args, sheet_tool, cache) for game in games]:
            done.result()
    shutil.rmtree(cache, ignore_errors=True)


if __name__ == "__main__":
    main()
