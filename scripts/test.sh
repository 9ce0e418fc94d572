#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test:
# the full suite (GUI tests under Xvfb), then the non-GUI tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded tests under
# ThreadSanitizer. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${SOLVANE_JOBS:-$(nproc)}

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && xvfb-run -a -s "-screen 0 1280x800x24" \
   ctest --output-on-failure -j "$jobs" --timeout 600)

# Sanitizers only instrument our own code; JUCE and the SDK come from the cache.
"$root/scripts/build.sh" "$root/build-asan" -DSOLVANE_SANITIZE="address;undefined" \
   -DSOLVANE_GUI_TARGETS=OFF -DSOLVANE_BUILD_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j "$jobs" -LE "gui|notsan" --timeout 900)

"$root/scripts/build.sh" "$root/build-tsan" -DSOLVANE_SANITIZE=thread \
   -DSOLVANE_GUI_TARGETS=OFF -DSOLVANE_BUILD_BENCH=OFF -- --target thread_tests
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$root/scripts/tsan.supp" \
   ctest --output-on-failure -j "$jobs" -L threads --timeout 900 --no-tests=ignore)
