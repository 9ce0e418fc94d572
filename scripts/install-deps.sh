#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need;
# with --bench also the outside reference the instance benchmark compares
# with (a small VST 2.4 synthesizer). Idempotent: packages already present
# are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache mold pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source
  libboost-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  libpoco-dev librapidxml-dev libutfcpp-dev
  libhunspell-dev hunspell-en-us
  libsqlite3-dev libsndfile1-dev libfftw3-dev libespeak-ng-dev fst-dev
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libgl-dev libasound2-dev
  libwebkit2gtk-4.0-dev
  locales
  xvfb xauth x11-apps xdotool imagemagick fonts-dejavu-core
  fonts-font-awesome fonts-inter python3-fonttools python3-pil libgl1-mesa-dri libespeak-ng1
)

if [ "${1:-}" = "--bench" ]; then
  packages+=(amsynth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
