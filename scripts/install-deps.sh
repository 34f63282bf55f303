#!/usr/bin/env bash
# Installs the Debian packages a make target needs, only those that are missing.
#   scripts/install-deps.sh [SET...]      install the sets named (default: play test)
#   scripts/install-deps.sh --list SET    print the packages of one set, one a line
# Sets:
#   play   building and playing: the compiler, CMake, Ninja, the libraries the programs link (libavcodec
#          decodes movies, libpng writes pictures, SDL2 gives live play its window and input, Boost's CRC
#          checks the save signature), and what writes the demo disc (libmp3lame encodes its music,
#          FreeType rasterises its font from a DejaVu face, espeak-ng speaks the presenter's lines).
#   test   GoogleTest and GoogleMock; libmpg123 decodes the Layer III decoder's references; Xvfb, xdotool
#          and libx11-dev serve only the test that plays in a window on a virtual display; llvm's symbolizer
#          makes the sanitizers' reports readable. The tests also build every benchmark and run each once
#          against its peer, so this set takes in the bench set.
#   bench  Google Benchmark and the peers the benchmarks compare with: LZ4, jemalloc, mimalloc, glm, Abseil's
#          flat hash map, GSL, Embree, OSMesa, Bullet, ODE, libsamplerate, Irrlicht, SoundTouch,
#          OpenSceneGraph's animation and Orocos KDL.
#   fuzz   clang with its runtimes (libFuzzer and clang's sanitizers: libclang-rt-14-dev, matching Debian's
#          clang) and llvm-symbolizer.
set -euo pipefail

set_play=(
  cmake ninja-build g++ lld pkg-config
  zlib1g-dev libpng-dev libboost-dev libavcodec-dev libavutil-dev libsdl2-dev
  libmp3lame-dev libfreetype-dev fonts-dejavu-core espeak-ng
)
set_test=(
  libgtest-dev libgmock-dev libmpg123-dev llvm
  libx11-dev xvfb xdotool
)
set_bench=(
  libbenchmark-dev liblz4-dev libjemalloc-dev libmimalloc-dev libglm-dev libabsl-dev libmpg123-dev
  libgsl-dev libembree-dev libosmesa6-dev
  libbullet-dev libode-dev libsamplerate0-dev libirrlicht-dev libsoundtouch-dev
  libopenscenegraph-dev liborocos-kdl-dev
)
set_fuzz=(
  clang libclang-rt-14-dev llvm
)

packages_of() {
  case "$1" in
    play) printf '%s\n' "${set_play[@]}" ;;
    test) printf '%s\n' "${set_test[@]}" "${set_bench[@]}" | awk '!seen[$0]++' ;;
    bench) printf '%s\n' "${set_bench[@]}" ;;
    fuzz) printf '%s\n' "${set_fuzz[@]}" ;;
    *) echo "install-deps: unknown set '$1' (play, test, bench, fuzz)" >&2; return 2 ;;
  esac
}

if [ "${1:-}" = "--list" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --list play|test|bench|fuzz" >&2; exit 2; }
  packages_of "$2"
  exit 0
fi

sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(play test)
for s in "${sets[@]}"; do packages_of "$s" >/dev/null; done

wanted=()
for s in "${sets[@]}"; do
  mapfile -t -O "${#wanted[@]}" wanted < <(packages_of "$s")
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
