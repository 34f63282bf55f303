#!/usr/bin/env bash
# The damaged-disc run: copies a disc, damages one file of it at a time (cut to half its length, bytes
# flipped through it, its second half zeroed, or deleted), plays the boot (its movies too) and a person's
# first goes of a two-seat Classic game headless from a remote script, and sorts out what each run did:
#
#   named      the run ended with status 1 under "the disc could not be read", naming the file
#   played on  the game reached the computer seat's first go, the file named on standard error, or went on
#              without what it holds (a board not offered) with the file named as missing
#   unseen     the game played on and said nothing of a file whose bytes were flipped or zeroed: damage
#              that still reads as good data (a changed sample, a changed letter), which nothing on the
#              disc can tell from the real thing
#   crash      a signal, or a sanitizer's report
#   stall      neither named the file nor reached the first goes within the run's limits
#   silent     played on without a word of a file cut short or deleted
#   other      named another file, or ended some other way
#
# Crash, stall, silent and other fail the run (status 1), and so does a healthy run that does not reach the
# first goes or names a file of its disc as damaged. Only the files the healthy run reads are damaged (found
# with strace when it is there, otherwise every file of the disc).
#
#   scripts/damaged-disc.sh [--short] [--jobs N] [--files "path ..."] [--damages "cut flip zero delete"]
#                           <vantor> <disc>
#
# A damage of "random" also replaces the file with as many random bytes.
#
# --short damages a few chosen files only (the CTest entry); without it every file read is tried in every
# way (the developers' run: build/ci/vantor and build/ci/disc take some minutes on four jobs).
set -o pipefail

short=0
jobs=2
files=""
damages="cut flip zero delete"
while [ $# -gt 2 ]; do
    case "$1" in
        --short) short=1; shift ;;
        --jobs) jobs="$2"; shift 2 ;;
        --files) files="$2"; shift 2 ;;
        --damages) damages="$2"; shift 2 ;;
        *) echo "damaged-disc: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 [--short] [--jobs N] [--files \"path ...\"] [--damages \"cut flip zero delete\"] <vantor> <disc>" >&2
    exit 2
fi
vantor="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
healthy="$(cd "$2" && pwd)"
mkdir -p "${TMPDIR:-/tmp}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vantor-damaged-disc.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Wall-clock limits of one run, and the frames it may play: a healthy run reaches the first goes in about
# 3500 frames.
seconds=${DAMAGED_DISC_SECONDS:-600}
frames=4500
# Every run plays from one seed, so that each reads the files the healthy run read (the game picks one of
# a board's property streams at random).
seed=1
# The computer seat's first go: the person's first go is over and the game plays on.
played_on="Player 2 starts a go"

# The boot's questions, the set-up of the person against one computer seat from the Tellus edition's splash,
# and the person's goes, each answered once its question is up (as tests/e2e/classic_person_script.cpp).
step() { printf '0 %d -\n0 2 %s\n' "$1" "$2"; }
{
    step 300 DOWN; step 10 A; step 200 DOWN; step 10 A               # the autosave warning, a new ledger
    step 300 A; step 100 A; step 100 B; step 100 LEFT; step 20 A     # the splash, the passport, the board
    step 100 A; step 100 A; step 100 A; step 100 A                   # one remote, one person, two seats
    step 100 UP; step 20 UP; step 20 A; step 20 A; step 20 A         # the third seat left empty
    step 50 DOWN; step 20 DOWN; step 20 RIGHT; step 20 A             # the summary
    step 100 A; printf '0 11 -\n0 1 A\n0 1 -\n'; step 87 A           # the start, the intro, the fly-by
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        printf '0 200 until Press A to roll dice|Accounts or|Do you want to buy|leave jail?\n'
        step 15 RIGHT; step 10 A
    done
} >"$work/remotes.txt"

# One run on a disc; leaves <out>.err (standard error), <out>.rc (status) and <out>.end (how it ended:
# "marker" when it reached the first goes and was stopped there, "limit" when it ran out of time, or
# "exit").
run() {
    local disc="$1" out="$2" trace="${3:-}"
    local command=("$vantor" "-disc=$disc" "-saveroot=$out.save" -edition=tellus "-MaxFrames=$frames"
                   "-RandomNumberSeed=$seed" "-remotes=$work/remotes.txt")
    if [ -n "$trace" ]; then
        command=(strace -f -qq -e trace=openat,open -o "$trace" "${command[@]}")
    fi
    "${command[@]}" >/dev/null 2>"$out.err" &
    local pid=$! waited=0 end=exit
    while kill -0 "$pid" 2>/dev/null; do
        if grep -q -F "$played_on" "$out.err" 2>/dev/null; then
            end=marker
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        if [ "$waited" -ge "$seconds" ]; then
            end=limit
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 1
        waited=$((waited + 1))
    done
    wait "$pid" 2>/dev/null
    echo $? >"$out.rc"
    echo "$end" >"$out.end"
    rm -rf "$out.save"
}

# The healthy run must reach the first goes, or nothing else means anything.
echo "damaged-disc: the healthy run" >&2
trace=""
if [ "$short" -eq 0 ] && [ -z "$files" ] && command -v strace >/dev/null 2>&1; then
    trace="$work/healthy.trace"
fi
run "$healthy" "$work/healthy" "$trace"
if [ "$(cat "$work/healthy.end")" != marker ]; then
    echo "damaged-disc: the healthy run did not reach the first goes (status $(cat "$work/healthy.rc"))" >&2
    tail -20 "$work/healthy.err" >&2
    exit 1
fi
# What names a damaged file: on a healthy disc none of it may be said, or every damage would pass as named.
damage_words="cut short|does not open|does not play|cannot be played|is damaged|could not be read|invalid chunk|is refused|is missing"
if grep -E "$damage_words" "$work/healthy.err" >&2; then
    echo "damaged-disc: the healthy run names a file of its disc as damaged (above)" >&2
    exit 1
fi

# The files to damage, as paths inside the disc.
if [ -n "$files" ]; then
    list="$files"
elif [ "$short" -eq 1 ]; then
    list=""
else
    list="$(cd "$healthy" && find . -type f | sed 's|^\./||' | sort)"
    if [ -n "$trace" ]; then
        read_files="$(grep -o "\"$healthy/[^\"]*\"" "$trace" | sed "s|^\"$healthy/||; s|\"$||" | sort -u)"
        list="$(comm -12 <(echo "$list") <(echo "$read_files"))"
    fi
fi
if [ "$short" -eq 1 ] && [ -z "$files" ]; then
    # Each damage once, on the streams a stalled board was seen with, and on the game's database; a board
    # sound's stream file deleted; each kind of sound file cut short (the music's stream and its bank, a
    # board's sounds, the speech); and a movie of each kind (a boot logo's, streamed; the background one,
    # held in memory; the passport's): the game plays on without each of those, naming it.
    plan="Game.rpk:flip Game.rpk:delete Chapters/Standard/ENV_Tellus.rpk:cut Chapters/Standard/THEME_Tellus.rpk:zero"
    plan="$plan Chapters/Standard/board_tellus.sdt:delete Audio/Music/music.mus:cut Audio/Music/perc0.mus:cut"
    plan="$plan Chapters/Standard/board_tellus.sdt:cut Game/Speech/Vantor/EN-US_S.sdt:cut"
    plan="$plan Movies/EN-GB/DunmoorLogo.vp6:delete Movies/EN-GB/VantorLogo.vp6:flip Movies/EN-GB/BG_loop.vp6:cut"
    plan="$plan Movies/EN-GB/PassportExplanation.vp6:zero"
else
    plan=""
    for file in $list; do
        for damage in $damages; do
            plan="$plan $file:$damage"
        done
    done
fi

# The damaged copy: hard links to the healthy disc but for the damaged file, which is a copy of its own.
damage() {
    local disc="$1" file="$2" kind="$3"
    cp -al "$healthy" "$disc"
    local path="$disc/$file"
    rm -f "$path"
    [ "$kind" = delete ] && return
    cp "$healthy/$file" "$path"
    local size
    size=$(stat -c %s "$path")
    case "$kind" in
        cut) truncate -s $((size / 2)) "$path" ;;
        zero) truncate -s $((size / 2)) "$path"; truncate -s "$size" "$path" ;;
        random)
            # As many bytes as it held, drawn from a generator seeded with its name.
            python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(sys.argv[2]).randbytes(int(sys.argv[1])))' \
                "$size" "$file" >"$path"
            ;;
        flip)
            # Sixteen bytes spread through the file, each inverted.
            local k at byte
            for k in $(seq 1 16); do
                at=$((size * k / 17))
                byte=$(od -An -tu1 -j "$at" -N1 "$path" | tr -d ' ')
                [ -z "$byte" ] && continue
                printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$path" bs=1 seek="$at" conv=notrunc status=none
            done
            ;;
    esac
}

classify() {
    local file="$1" kind="$2" out="$3"
    local rc end err
    rc=$(cat "$out.rc")
    end=$(cat "$out.end")
    err="$out.err"
    if grep -q -E "AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:" "$err"; then
        echo crash
    elif [ "$end" = limit ]; then
        echo stall
    elif [ "$rc" -eq 1 ] && grep -q -F "reached its limit of" "$err" && grep -q -i -F "$file is missing from the disc" "$err"; then
        echo "played-on"  # the game went on without what the file holds (a board not offered), and said so
    elif [ "$end" = marker ]; then
        if grep -q -i -F "$file" "$err"; then
            echo "played-on"
        elif [ "$kind" = flip ] || [ "$kind" = zero ] || [ "$kind" = random ]; then
            echo unseen
        else
            echo silent
        fi
    elif [ "$rc" -ge 128 ]; then
        echo crash
    elif [ "$rc" -eq 1 ] && grep -q -i -F "the disc could not be read: $file " "$err"; then
        echo named
    elif [ "$rc" -eq 1 ] && grep -q -F "nothing to play" "$err" && grep -q -i -F "$file'" "$err"; then
        echo named  # refused before the game starts (the disc's game code)
    elif [ "$rc" -eq 1 ] && grep -q -F "reached its limit of" "$err"; then
        echo stall
    else
        echo other
    fi
}

count=0
for entry in $plan; do
    count=$((count + 1))
done
echo "damaged-disc: $count runs on $jobs jobs" >&2

n=0
for entry in $plan; do
    n=$((n + 1))
    (
        file="${entry%:*}"
        kind="${entry##*:}"
        out="$work/run$n"
        damage "$out.disc" "$file" "$kind"
        run "$out.disc" "$out"
        outcome=$(classify "$file" "$kind" "$out")
        rm -rf "$out.disc"
        echo "$outcome $kind $file" >"$out.outcome"
        echo "damaged-disc: $outcome $kind $file" >&2
        case "$outcome" in
            crash | stall | silent | other) cp "$out.err" "$work/failed-$n.err" ;;
        esac
    ) &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
done
wait

files_tried=$(for entry in $plan; do echo "${entry%:*}"; done | sort -u | wc -l)
echo "damaged-disc: $count runs, $files_tried files:" $(cat "$work"/run*.outcome | cut -d' ' -f1 | sort | uniq -c |
    awk '{printf "%s %s, ", $1, $2}') >&2
failed=0
for outcome in "$work"/run*.outcome; do
    case "$(cut -d' ' -f1 "$outcome")" in
        crash | stall | silent | other)
            failed=1
            n=$(basename "$outcome" .outcome)
            n=${n#run}
            echo "damaged-disc: FAILED $(cat "$outcome"); the end of its standard error:" >&2
            tail -15 "$work/failed-$n.err" >&2
            ;;
    esac
done
exit $failed
