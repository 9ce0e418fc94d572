#!/usr/bin/env bash
# Times the README's two commands as a new user meets them: a fresh clone of
# this working tree (uncommitted changes included) in a scratch folder, a cold
# compiler cache, and only the chosen number of cores. Prints each command's
# wall time and the slowest translation units of each build folder.
#   scripts/measure-build.sh [--cores N] [--demo-only] [--build-only] [--keep] [--scratch DIR]
#   --build-only: time the two commands' build steps, run no test and play nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=2
demo_only=0
build_only=0
keep=0
scratch=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --demo-only) demo_only=1; shift ;;
    --build-only) build_only=1; shift ;;
    --keep) keep=1; shift ;;
    --scratch) scratch=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[ -n "$scratch" ] || scratch=$(mktemp -d /tmp/solvane-measure.XXXXXX)
mkdir -p "$scratch"
clone=$scratch/clone
rm -rf "$clone" "$clone-ci" "$scratch/ccache"
git clone -q "$root" "$clone"
# Tracked changes and untracked files of the working tree come along.
(cd "$root" && git diff HEAD --binary) | (cd "$clone" && git apply --allow-empty --whitespace=nowarn)
(cd "$root" && git ls-files --others --exclude-standard -z) |
  (cd "$root" && xargs -0 -r cp --parents -t "$clone")

"$root/scripts/install-deps.sh"
last_core=$((cores - 1))
export CCACHE_DIR=$scratch/ccache SOLVANE_JOBS=$cores SOLVANE_OUT_OF_TREE=$clone-ci
run() {
  local label=$1; shift
  local start end
  start=$(date +%s)
  taskset -c "0-$last_core" "$@" >"$scratch/$label.log" 2>&1 || {
    echo "$label failed; see $scratch/$label.log" >&2; tail -30 "$scratch/$label.log" >&2; exit 1; }
  end=$(date +%s)
  printf '%-6s %4d s (%d min %02d s) on %d cores\n' "$label" $((end - start)) $(((end - start) / 60)) \
    $(((end - start) % 60)) "$cores" | tee -a "$scratch/times.txt"
}
slowest() {
  local dir=$1
  [ -f "$dir/.ninja_log" ] || return 0
  echo "slowest units in ${dir#"$scratch"/}:"
  awk -F'\t' 'NR > 1 { printf "%7.1f s  %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" | sort -rn | head -10 || true  # head ends the pipe early
}

if [ "$build_only" -eq 1 ]; then
  run demo "$clone/scripts/build.sh" "$clone/build" -- --target solvane_bundle solvane-demo
else
  run demo "$clone/scripts/run-demo.sh" "$scratch/demo.wav"
fi
if [ "$demo_only" -eq 0 ]; then
  if [ "$build_only" -eq 1 ]; then
    run test env SOLVANE_TEST_BUILD_ONLY=1 "$clone/scripts/test.sh"
  else
    run test "$clone/scripts/test.sh"
  fi
fi
for dir in "$clone"/build* "$clone-ci"/*; do
  [ -d "$dir" ] && slowest "$dir"
done
echo "ccache: $(CCACHE_DIR=$scratch/ccache ccache -s 2>/dev/null | grep -iE 'hits|misses' | tr -s ' ' | paste -sd';')"
if [ "$keep" -eq 0 ]; then
  rm -rf "$clone" "$clone-ci" "$scratch/ccache"
fi
echo "logs in $scratch"
