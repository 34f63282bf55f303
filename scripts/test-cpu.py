#!/usr/bin/env python3
"""The CPU time of each CTest entry of a build tree: runs the entries as CTest does (command, environment,
working directory, timeout, the costliest first), N at a time, and records each one's user and system time
(its process and every descendant it waited for), which CTest's own log does not give. Writes a CSV, costliest
first, and each entry's output into <out>_logs/; prints a line per entry and the sums.

    scripts/test-cpu.py <build dir> <out.csv> [-j N] [-R regex] [-E regex] [--env NAME=VALUE ...]

The ThreadSanitizer tree's entries need its test preset's options:
    scripts/test-cpu.py build/tsan tsan.csv -j 6 --env TSAN_OPTIONS=halt_on_error=1:suppressions=$PWD/cmake/tsan.supp
"""
import argparse, csv, json, os, re, signal, subprocess, sys, time

ap = argparse.ArgumentParser()
ap.add_argument("build")
ap.add_argument("out")
ap.add_argument("-j", type=int, default=3)
ap.add_argument("-R", default=None)
ap.add_argument("-E", default=None)
ap.add_argument("--env", action="append", default=[])
args = ap.parse_args()
extra_env = dict(kv.partition("=")[::2] for kv in args.env)

listing = subprocess.run(["ctest", "--test-dir", args.build, "-N", "--show-only=json-v1"], capture_output=True,
                         text=True, check=True)
tests = json.loads(listing.stdout)["tests"]
entries = []
for t in tests:
    name = t["name"]
    if args.R and not re.search(args.R, name):
        continue
    if args.E and re.search(args.E, name):
        continue
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    if "command" not in t:
        continue
    env = dict(os.environ)
    env.update(extra_env)
    for kv in props.get("ENVIRONMENT", []):
        k, _, v = kv.partition("=")
        env[k] = v
    # Only the "set" operation of CTest's environment modifications is used here.
    for kv in props.get("ENVIRONMENT_MODIFICATION", []):
        k, _, op = kv.partition("=")
        kind, _, v = op.partition(":")
        if kind != "set":
            sys.exit(f"{name}: environment modification {kv} is not a set")
        env[k] = v
    entries.append({
        "name": name,
        "command": t["command"],
        "env": env,
        "cwd": props.get("WORKING_DIRECTORY", args.build),
        "timeout": float(props.get("TIMEOUT", 300)),
        "cost": float(props.get("COST", 0)),
        "fail": props.get("FAIL_REGULAR_EXPRESSION"),
        "skip": props.get("SKIP_RETURN_CODE"),
    })
entries.sort(key=lambda e: -e["cost"])
logdir = os.path.splitext(args.out)[0] + "_logs"
os.makedirs(logdir, exist_ok=True)

running = {}
results = []
start_all = time.time()
queue = list(entries)


def start(e):
    log = open(os.path.join(logdir, e["name"].replace("/", "_") + ".log"), "wb")
    p = subprocess.Popen(e["command"], cwd=e["cwd"], env=e["env"], stdout=log, stderr=subprocess.STDOUT,
                         stdin=subprocess.DEVNULL, start_new_session=True)
    running[p.pid] = (p, e, time.time(), log)


while queue or running:
    while queue and len(running) < args.j:
        start(queue.pop(0))
    pid, status, usage = os.wait4(-1, os.WNOHANG)
    if pid == 0:
        time.sleep(0.05)
        now = time.time()
        for p, e, t0, log in list(running.values()):
            if now - t0 > e["timeout"]:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                e["timedout"] = True
        continue
    if pid not in running:
        continue
    p, e, t0, log = running.pop(pid)
    log.close()
    wall = time.time() - t0
    code = os.waitstatus_to_exitcode(status)
    outcome = "passed" if code == 0 else "failed"
    if e.get("timedout"):
        outcome = "timeout"
    elif e["skip"] is not None and code == int(e["skip"]):
        outcome = "skipped"
    elif e["fail"]:
        text = open(log.name, errors="replace").read()
        if any(re.search(r, text) for r in (e["fail"] if isinstance(e["fail"], list) else [e["fail"]])):
            outcome = "failed"
    results.append((e["name"], outcome, round(wall, 2), round(usage.ru_utime, 2), round(usage.ru_stime, 2)))
    print(f"{outcome:8} {wall:8.1f} s wall {usage.ru_utime:8.1f} user {usage.ru_stime:7.1f} sys  {e['name']}",
          flush=True)

with open(args.out, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["entry", "outcome", "wall", "user", "sys"])
    for r in sorted(results, key=lambda r: -(r[3] + r[4])):
        w.writerow(r)
user = sum(r[3] for r in results)
sys_ = sum(r[4] for r in results)
print(f"{len(results)} entries, {time.time() - start_all:.0f} s wall, {user / 60:.1f} user + {sys_ / 60:.1f} sys "
      f"CPU-minutes; failed: {[r[0] for r in results if r[1] not in ('passed', 'skipped')]}")
