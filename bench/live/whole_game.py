#!/usr/bin/env python3
"""A whole Classic game of `vantor -live` on a virtual X display, played by keys as a person plays it.

Plays remote 0's part of a soak script (bench/soak/soak.py) with xdotool: a rest waits its frames, counted
by the program's heap reports (-heapreport every few frames), a press is the key of its button, and a wait for
a text watches the program's standard error for it. The game passes once the pay-off names its winner and the title comes back (the next
presses launch the game select's edition again); the window is then closed as a person closes it and the
program's count of refreshes it missed is printed. A whole game takes as long as it does at a table.

usage: bench/live/whole_game.py [--game classic1] [--seed 1] [--least-cash] [--program build/release/vantor]
                                [--disc DIR] [--hours 3]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "soak"))
import soak  # noqa: E402

KEYS = {"A": "a", "B": "b", "UP": "Up", "DOWN": "Down", "LEFT": "Left", "RIGHT": "Right", "PLUS": "plus"}
# Simulation steps between the program's heap reports, the script's clock: the game's frames, which a window
# steps at 20 a second while its loop passes (and draws) at its own pace.
FRAME_CLOCK = 5


class Log:
    """The program's standard error, read as it grows."""

    def __init__(self, path):
        self.path, self.offset, self.text = path, 0, ""

    def read(self):
        with open(self.path, errors="replace") as f:
            f.seek(self.offset)
            new = f.read()
            self.offset = f.tell()
        self.text += new
        return new

    def frames(self):
        """The frames the program has played, by its heap reports (one each FRAME_CLOCK frames)."""
        return self.text.count("game heap: ") * FRAME_CLOCK


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/vantor"))
    parser.add_argument("--game", default="classic1", choices=[g for g in soak.GAMES if g.startswith("classic")])
    parser.add_argument("--disc", default=None,
                        help="play that disc (a copy of a build's, with --program a copy of its program, lets the "
                             "tree rebuild during a game)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--hours", type=float, default=3.0, help="give up after this long")
    parser.add_argument("--least-cash", action="store_true",
                        help="a shorter game: the person and one computer seat, the least starting cash, no wage")
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="live-game-")
    closer = os.path.join(work, "window_close")
    subprocess.run(["cc", "-O1", "-o", closer, os.path.join(HERE, "window_close.c"), "-lX11"], check=True)
    display_pipe_r, display_pipe_w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display_pipe_w), "-screen", "0", "1024x768x24", "-nolisten",
                             "tcp", "-noreset"], pass_fds=(display_pipe_w,), stderr=subprocess.DEVNULL)
    os.close(display_pipe_w)
    number = b""
    while not number.endswith(b"\n"):  # written once the server takes clients
        piece = os.read(display_pipe_r, 16)
        if not piece:
            break
        number += piece
    os.close(display_pipe_r)
    if not number.strip():
        print("Xvfb did not start")
        return 1
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    err_path = os.path.join(work, "stderr.log")
    with open(err_path, "w") as err:
        game = subprocess.Popen([options.program, "-live", f"-RandomNumberSeed={options.seed}",
                                 f"-heapreport={FRAME_CLOCK}",
                                 f"-saveroot={work}/save"] + ([f"-disc={options.disc}"] if options.disc else []),
                                cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
    log = Log(err_path)
    deadline = time.monotonic() + options.hours * 3600

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)

    def find_window():
        """The game's window once shown (the game select's launch starts the program again, in a new one)."""
        for _ in range(120):
            found = xdotool("search", "--onlyvisible", "--name", "^Vantor$").stdout.split("\n")[0].strip()
            if found or game.poll() is not None:
                if found:
                    xdotool("windowfocus", "--sync", found)
                return found
            time.sleep(0.5)
        return ""

    def press(key):
        """A key typed through the X test extension into the focused window, as a keyboard types it: the
        program takes no key sent to its window by another client. The launch opens a new window."""
        nonlocal window
        if xdotool("getwindowname", window).returncode != 0:
            window = find_window()
        xdotool("windowfocus", window)  # again each time: a window just shown may not take it yet
        xdotool("key", key)

    window = find_window()
    if not window:
        print("the window never showed")
        return 1
    ended = titled = False
    goes = 0
    # The launched run is waited for by its start before the rest of the script plays (its splash is named
    # only once its autosave warning is answered).
    script = (soak.boot_to_the_launch() + "0 6000 until running; Ctrl-C powers off\n" +
              soak.launch_to_the_splash() +
              (soak.least_cash_set_up() if options.least_cash else
               soak.classic_set_up(soak.GAMES[options.game]["people"])) + soak.answers(4000))
    lines = [line.split() for line in script.splitlines()]
    for words in lines:
        if words[0] != "0" or game.poll() is not None or time.monotonic() > deadline:
            continue
        frames = int(words[1])
        texts = " ".join(words[3:]).split("|") if words[2] == "until" else []
        if words[2] not in ("until", "-"):
            press(KEYS[words[2]])
        # Rests are the game's frames, not wall time: on a busy machine the window draws fewer than the
        # television's rate, and the game's clock goes with its frames.
        limit = log.frames() + frames
        seen = len(log.text)
        while (log.frames() < limit and not any(t in log.text[seen:] for t in texts) and game.poll() is None and
               time.monotonic() < deadline):
            time.sleep(0.02)
            log.read()
        log.read()
        goes = log.text.count(" starts a go with ")
        ended = ended or "The pay-off ends the game" in log.text
        if ended and "OSExecl(" in log.text[log.text.find("The pay-off ends the game"):]:
            window = find_window()
            titled = True
            break
    subprocess.run([closer, window], env=env)
    for _ in range(60):
        if game.poll() is not None:
            break
        time.sleep(1)
    if game.poll() is None:
        game.terminate()
        game.wait(30)
    xvfb.terminate()
    xvfb.wait(30)
    log.read()
    winner = [line for line in log.text.splitlines() if line.startswith("The pay-off shows ")]
    missed = [line for line in log.text.splitlines() if "live window" in line]
    print(f"goes {goes}; {winner[-1] if winner else 'no pay-off'}; "
          f"{'the title came back' if titled else 'the title never came back'}")
    # Each run of the program reports as it ends: the boot's at the game select's launch, the game's at the
    # launch after its pay-off, and the last at the window's close.
    print("\n".join(missed) if missed else "no missed-frame report")
    print(f"log: {err_path}")
    return 0 if winner and titled else 1


if __name__ == "__main__":
    sys.exit(main())
