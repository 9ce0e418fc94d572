#!/usr/bin/env bash
# Installs the dependencies, builds the bundle and plays the demo instrument
# through it in the headless host; the audio goes to out/solvane-demo.wav
# (or the path given as the first argument).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/solvane-demo.wav}
"$root/scripts/install-deps.sh"
# Only what the demo needs: the bundle (with the engine) and the host tool.
"$root/scripts/build.sh" "$root/build" -- --target solvane_bundle solvane-demo
mkdir -p "$(dirname "$out")"
"$root/build/tools/solvane-demo" "$out"
