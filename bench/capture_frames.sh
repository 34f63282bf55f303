#!/usr/bin/env bash
# Captures again the GPU recordings gx_replay_bench replays (bench/frames/*.gxr.gz): the program runs
# headless on the demo disc (the end-to-end tests' CI build) to the game select menu, a Classic game on the
# board and a mini-game in play, and records a few display copies of each with the memory they read.
# usage: bench/capture_frames.sh            (from the repository's root)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset ci >/dev/null
cmake --build --preset ci -j "${JOBS:-3}" --target e2e_tests
mkdir -p build/ci/tmp
export VANTOR_GX_CAPTURE_DIR="$PWD/bench/frames"
TMPDIR=${TMPDIR:-$PWD/build/ci/tmp} build/ci/tests/e2e_tests --gtest_also_run_disabled_tests \
    --gtest_filter='GXCaptureDeathTest.*'
ls -l bench/frames/*.gxr.gz
