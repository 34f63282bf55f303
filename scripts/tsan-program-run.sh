#!/usr/bin/env bash
# Whole programs of the ThreadSanitizer build, headless, each long enough to draw on the rasteriser's threads
# while the disc-error thread, the signal listener and the audio and file threads run beside the main loop:
#   tsan-program-run.sh vantor <vantor>             boots with pictures of the frames, then powers off (SIGTERM)
#   tsan-program-run.sh minigame <vantor-minigame>  plays a mini-game's first 40 frames, with pictures (each
#                                                   anti-aliased frame is drawn, written or not: its tiles are
#                                                   read back)
# Fails on any ThreadSanitizer report, and when the program ends other than as it should.
set -u
mode=$1
program=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-tsan.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A report ends the program at once with its own status, whatever the program would have said.
export TSAN_OPTIONS="${TSAN_OPTIONS:-} halt_on_error=1 exitcode=66"

fail() {
    echo "tsan-program-run: $mode: $*" >&2
    tail -n 60 "$work/stderr" >&2
    exit 1
}

case $mode in
vantor)
    "$program" -NoFMV "-frames=$work/frames" -frameevery=5 "-saveroot=$work/save" 2>"$work/stderr" >/dev/null &
    pid=$!
    # Until it has drawn a few dozen frames of the boot (a slow machine gets its time), then the power button.
    for _ in $(seq 1 1200); do
        [ "$(find "$work/frames" -name '*.png' 2>/dev/null | wc -l)" -ge 5 ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    grep -q "ThreadSanitizer" "$work/stderr" && fail "ThreadSanitizer reported (status $status)"
    [ "$status" -eq 0 ] || fail "status $status, not 0 after the power button"
    grep -q "OSShutdownSystem" "$work/stderr" || fail "no orderly power-off"
    [ "$(find "$work/frames" -name '*.png' | wc -l)" -ge 5 ] || fail "too few frames drawn before the power-off"
    ;;
minigame)
    timeout -s KILL 540 "$program" -Game=GoToJail -MaxFrames=40 "-frames=$work/frames" -frameevery=10 \
        2>"$work/stderr" >/dev/null
    status=$?
    grep -q "ThreadSanitizer" "$work/stderr" && fail "ThreadSanitizer reported (status $status)"
    # 0 at the results, 1 when the frame limit abandons the game first.
    [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "status $status"
    [ "$(find "$work/frames" -name '*.png' | wc -l)" -ge 1 ] || fail "no frame drawn"
    ;;
*)
    echo "usage: $0 vantor|minigame <program>" >&2
    exit 2
    ;;
esac
