#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. Fuzzing needs clang's
# runtimes (libFuzzer and clang's sanitizers: libclang-rt-14-dev, matching Debian's clang) and
# llvm-symbolizer (llvm) for readable reports. libavcodec decodes movies; Boost's CRC checks the save
# signature; libpng writes pictures of frames; jemalloc and mimalloc are peers in the allocator benchmarks;
# libmp3lame encodes and libmpg123 decodes the Layer III decoder's references; glm is the peer of the
# value-channel interpolation and the board's region pick benchmarks; Abseil's
# flat hash map is the peer of the entity-name lookups; GSL's Brent minimiser is the peer of the path
# nearest-point benchmark; Embree's ray casts are the peer of the navigation meshes' vertical casts;
# Mesa's off-screen software OpenGL (OSMesa) is the peer of the host rasteriser's replayed frames;
# libsamplerate's linear converter is the peer of the sound engine's resampler; SoundTouch's tempo change
# the peer of its time stretch;
# FreeType rasterises the demo disc's font from a DejaVu face. Bullet and ODE are the peers of the
# contact-point and rigid-body benchmarks; Irrlicht's particle system (null driver) is the peer of the
# particle update and evaluation benchmark. SDL2 gives live play its window and input;
# Xvfb, xdotool and libx11-dev serve only the test that plays in a window on a virtual display and reads
# the window back. espeak-ng speaks the presenter's lines into the demo disc's speech banks at build time.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld clang pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblz4-dev libpng-dev libboost-dev
  libavcodec-dev libavutil-dev libmp3lame-dev libmpg123-dev libjemalloc-dev libmimalloc-dev libglm-dev libabsl-dev
  libclang-rt-14-dev llvm libfreetype-dev fonts-dejavu-core
  libsdl2-dev libx11-dev xvfb xdotool
  libgsl-dev libembree-dev libosmesa6-dev
  libbullet-dev libode-dev libsamplerate0-dev libirrlicht-dev libsoundtouch-dev
  libopenscenegraph-dev liborocos-kdl-dev
  espeak-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
