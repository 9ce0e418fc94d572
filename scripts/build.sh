#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [build-dir] [extra cmake arguments...] [-- extra build arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
[ $# -gt 0 ] && shift
jobs=${SOLVANE_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${SOLVANE_BUILD_TYPE:-RelWithDebInfo} \
      -DCMAKE_UNITY_BUILD=${SOLVANE_UNITY:-ON} "${configure[@]}" >/dev/null
cmake --build "$build" -j "$jobs" "$@"
