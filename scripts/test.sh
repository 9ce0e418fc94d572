#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test:
# the full suite (GUI tests under Xvfb), then the non-GUI tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded tests under
# ThreadSanitizer. Exits non-zero when anything fails.
# The main build shares its folder and flags with scripts/run-demo.sh, so
# nothing the demo built is built again; it also compiles alone (syntax only)
# the library and test sources changed since the last merge base and those
# that include them, so a missing include that the unity build hides fails
# here. The sanitizer builds live in folders beside the clone
# (SOLVANE_OUT_OF_TREE, default <clone>-ci), so a test that finds its data
# through the source location fails there.
# SOLVANE_TEST_BUILD_ONLY=1 builds the same targets and runs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${SOLVANE_JOBS:-$(nproc)}
outside=${SOLVANE_OUT_OF_TREE:-$root-ci}

# Number reading and writing are tested under a comma-decimal locale too.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

build_only=${SOLVANE_TEST_BUILD_ONLY:-0}
# run_tests DIR COMMAND...: runs COMMAND in DIR unless only building.
run_tests() {
  [ "$build_only" = 1 ] && return 0
  (cd "$1" && shift && "$@")
}
xvfb=(xvfb-run -a -s "-screen 0 1280x800x24")
# Each phase's wall time, for the build-time bound (scripts/measure-build.sh).
started=$(date +%s)
phase() {
  local now
  now=$(date +%s)
  echo "== phase $1: $((now - started)) s"
  started=$now
}

"$root/scripts/build.sh" "$root/build"
phase "main build"
run_tests "$root/build" "${xvfb[@]}" ctest --output-on-failure -j "$jobs" --timeout 600
phase "main tests"
# Opening and closing the editor again and again leaks nothing: the leak
# checker's runtime is preloaded, so the GUI needs no sanitizer build. Xvfb's
# OpenGL driver is preloaded too, so it is not unloaded with the last context
# and its blocks keep their owner (see scripts/lsan.supp).
preload="$(gcc -print-file-name=liblsan.so.0)"
gl_driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
[ -e "$gl_driver" ] && preload="$preload:$gl_driver"
run_tests "$root/build" "${xvfb[@]}" env LD_PRELOAD="$preload" \
   LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" \
   ./tools/editortests --gtest_filter='Editor.OpensAndClosesManyTimes:EditorInstances.*'
phase "leak check"

# Sanitizers only instrument our own code; JUCE and the SDK come from the cache.
"$root/scripts/build.sh" "$outside/asan" -DSOLVANE_SANITIZE="address;undefined" \
   -DSOLVANE_GUI_TARGETS=OFF -DSOLVANE_BUILD_BENCH=OFF -DSOLVANE_PLAIN_CHECK=OFF
phase "asan build"
run_tests "$outside/asan" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j "$jobs" -LE "gui|notsan" --timeout 900
phase "asan tests"

"$root/scripts/build.sh" "$root/build-tsan" -DSOLVANE_SANITIZE=thread \
   -DSOLVANE_GUI_TARGETS=OFF -DSOLVANE_BUILD_BENCH=OFF -DSOLVANE_PLAIN_CHECK=OFF -- --target thread_tests
phase "tsan build"
run_tests "$root/build-tsan" env \
   TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$root/scripts/tsan.supp" \
   ctest --output-on-failure -j "$jobs" -L threads --timeout 900 --no-tests=ignore
phase "tsan tests"
