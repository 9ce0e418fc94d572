#!/bin/sh
# Compiler launcher of the plain-build check: runs the compile command as a
# syntax check only and leaves an empty object file, so the build tool sees
# the unit done until its sources change.
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : > "$out"
