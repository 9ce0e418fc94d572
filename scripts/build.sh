#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
jobs=${SOLVANE_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${SOLVANE_BUILD_TYPE:-RelWithDebInfo} \
      -DCMAKE_UNITY_BUILD=${SOLVANE_UNITY:-ON} "$@" >/dev/null
cmake --build "$build" -j "$jobs"
