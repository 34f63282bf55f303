#!/usr/bin/env bash
# The wall-clock rate of `vantor -live` on a virtual X display: boots the release build, plays the keys of
# a file ("<seconds to wait> <key>" a line, as xdotool names keys), waits, closes the window as a person
# would and prints the program's count of television refreshes gone by unshown.
# usage: bench/live/live_rate.sh SECONDS_AFTER_KEYS [KEYS_FILE] [vantor options...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
wait_after=$1
keys=${2:-}
shift $(( $# >= 2 ? 2 : 1 ))
work=$(mktemp -d)
cc -O1 -o "$work/window_close" "$here/window_close.c" -lX11 || exit 1
Xvfb :91 -screen 0 1280x960x24 >/dev/null 2>&1 &
xvfb=$!
sleep 2
DISPLAY=:91 "$root/build/release/vantor" -live -saveroot="$work/save" "$@" 2> "$work/err" &
game=$!
sleep 5
window=$(DISPLAY=:91 xdotool search --onlyvisible --name . | head -1)
if [ -n "$keys" ]; then
    while read -r seconds key; do
        sleep "$seconds"
        DISPLAY=:91 xdotool windowfocus --sync "$window" key "$key"
    done < "$keys"
fi
sleep "$wait_after"
DISPLAY=:91 "$work/window_close" "$window"
for _ in $(seq 1 30); do kill -0 $game 2>/dev/null || break; sleep 1; done
kill $game $xvfb 2>/dev/null
grep "live window" "$work/err"
rm -rf "$work"
