#!/usr/bin/env bash
# Whole programs of the ThreadSanitizer build, headless, each long enough to draw on the rasteriser's threads
# while the disc-error thread, the signal listener and the audio and file threads run beside the main loop:
#   tsan-program-run.sh vantor <vantor>             boots with pictures of the frames, then powers off (SIGTERM)
#   tsan-program-run.sh minigame <vantor-minigame>  plays a mini-game's first 40 frames, with pictures (each
#                                                   anti-aliased frame is drawn, written or not: its tiles are
#                                                   read back)
#   tsan-program-run.sh game <vantor>               a person's remote script from the boot's questions through the
#                                                   Classic set-up into the first goes, with the sound written
#   tsan-program-run.sh <power|reset>-<save|load> <vantor>
#                                                   the same script, the power (SIGTERM) or reset (SIGHUP) button
#                                                   pressed while the boot keeps the new ledger, or while the
#                                                   board loads after the summary's start; a reset is followed
#                                                   by the power button once the program has started again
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

# Waits `frames` with nothing held on remote 0, then presses the buttons for two frames.
step() { printf '0 %s -\n0 2 %s\n' "$1" "$2"; }

# A person's script on an empty save root, as the game select's launch starts the program: the autosave
# warning and "Keep the ledger now?" (a picture marks the save under way), the Tellus edition's splash, one
# person against one computer seat, the summary's start (a picture marks the board's load), then A now and
# then for the hints and the rolls of the first goes.
person_script() {
    step 300 DOWN; step 10 A; step 200 DOWN; step 10 A
    printf '0 2 picture saving\n'
    step 300 A; step 100 A; step 100 B; step 100 LEFT; step 20 A; step 100 A; step 100 A; step 100 A; step 100 A
    step 100 UP; step 20 UP; step 20 A; step 20 A; step 20 A; step 50 DOWN; step 20 DOWN; step 20 RIGHT; step 20 A
    step 100 A; printf '0 11 -\n0 1 A\n0 1 -\n'
    printf '0 2 picture loading\n'
    for _ in $(seq 1 30); do step 58 A; done
}

# Starts the person's run in the background (pid in $pid), with `frames` as its limit.
start_person() {
    person_script >"$work/script"
    "$program" -NoFMV -edition=tellus "-saveroot=$work/save" "-frames=$work/frames" -frameat=1 "-sound=$work/sound" \
        "-MaxFrames=$1" <"$work/script" 2>"$work/stderr" >/dev/null &
    pid=$!
}

# Waits (a slow build gets its time) until the file exists or the program has ended.
wait_for() {
    for _ in $(seq 1 2000); do
        [ -e "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}

# Waits until standard error shows the text as often as `count`, or the program has ended.
wait_for_text() {
    for _ in $(seq 1 2000); do
        [ "$(grep -c -- "$1" "$work/stderr")" -ge "$2" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}

no_reports() {
    grep -q "ThreadSanitizer" "$work/stderr" && fail "ThreadSanitizer reported (status $1)"
    return 0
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
game)
    mkdir -p "$work/sound"
    start_person 3200
    timeout_at=$((SECONDS + 840))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $timeout_at ]; do sleep 0.5; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    no_reports "$status"
    # 1 when the frame limit ends the game it plays.
    [ "$status" -eq 1 ] || fail "status $status, not 1 at the frame limit"
    grep -q "starts a go" "$work/stderr" || fail "no go was played"
    [ -s "$work/sound/mix.wav" ] || fail "no sound was written"
    ;;
power-save | reset-save | power-load | reset-load)
    mkdir -p "$work/sound"
    start_person 4000
    case $mode in
    *-save) mark=saving ;;
    *) mark=loading ;;
    esac
    wait_for "$work/frames/$mark.png" || fail "the run ended before the $mark mark"
    case $mode in
    power-*)
        kill -TERM "$pid" 2>/dev/null
        ;;
    reset-*)
        kill -HUP "$pid" 2>/dev/null
        # The program starts again in the same process, boots, and then the power button ends it.
        wait_for_text "OSRestart" 1 || fail "the reset button did not restart the program"
        wait_for_text "vantor: running" 2 || fail "the program did not start again after the reset"
        sleep 2
        kill -TERM "$pid" 2>/dev/null
        ;;
    esac
    wait "$pid"
    status=$?
    no_reports "$status"
    [ "$status" -eq 0 ] || fail "status $status, not 0 after the power button"
    grep -q "OSShutdownSystem" "$work/stderr" || fail "no orderly power-off"
    ;;
*)
    echo "usage: $0 vantor|minigame|game|<power|reset>-<save|load> <program>" >&2
    exit 2
    ;;
esac
