#!/bin/sh
# Compiler launcher of the plain-build check:
#   syntax-only.sh SCOPE_FILE COMPILER ARGUMENTS...
# runs the compile command as a syntax check only and leaves an empty object
# file, so the build tool sees the unit done until its sources change. A
# source outside the scope (cmake/plain-check-scope.py) is not compiled: its
# object depends on the scope file instead, so it is looked at again when the
# scope changes.
scope=$1
shift
out=""
depfile=""
source=""
prev=""
for arg in "$@"; do
  case "$prev" in
    -o) out=$arg ;;
    -MF) depfile=$arg ;;
    -c) source=$arg ;;
  esac
  prev=$arg
done
if [ -f "$scope" ] && [ -n "$out" ] && [ -n "$depfile" ] && [ -n "$source" ] &&
   ! grep -qx "all" "$scope" && ! grep -qxF "$source" "$scope"; then
  : > "$out"
  printf '%s: %s\n' "$out" "$scope" > "$depfile"
  exit 0
fi
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : > "$out"
