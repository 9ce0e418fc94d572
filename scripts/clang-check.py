#!/usr/bin/env python3
"""Compiles the project's own sources with Clang 14, syntax only, each alone.

    scripts/clang-check.py [--all] [--jobs N] [BUILD_DIR]

The project is built with GCC; this keeps it compilable by Clang 14 too.
It takes each source's compile command from BUILD_DIR/compile_commands.json
(the plain-build check's command for a unity-built source) with the same
definitions, include folders and precompiled header's includes. By default
only the sources of the plain-build check's scope (BUILD_DIR/
plain-check-scope.txt: those that differ from the last merge base, or include
a file that does); --all checks every one. Prints each failing source with its
first errors and exits non-zero when one fails.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

CLANG = "clang++-14"
# Options of GCC that Clang does not know.
DROP = {"-fno-semantic-interposition"}


def commands(build, root):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    chosen = {}
    for entry in entries:
        source = os.path.normpath(entry["file"])
        if not source.startswith(root + os.sep) or source.startswith(build + os.sep):
            continue
        if not source.endswith(".cpp"):
            continue
        argv = entry.get("arguments") or shlex.split(entry["command"])
        standalone = "_plaincheck.dir/" in entry.get("output", " ".join(argv))
        if source not in chosen or standalone:
            chosen[source] = (entry["directory"], argv)
    return chosen


def clang_argv(argv, headers):
    out = [CLANG]
    skip = 0
    it = iter(range(1, len(argv)))
    for i in it:
        arg = argv[i]
        if skip:
            skip -= 1
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = 1
            continue
        if arg in ("-MD", "-MMD", "-c") or arg in DROP:
            continue
        if arg == "-include" and i + 1 < len(argv) and argv[i + 1].endswith("cmake_pch.hxx"):
            # The precompiled header is GCC's: its includes, read as text.
            out += ["-include", headers(argv[i + 1])]
            skip = 1
            continue
        out.append(arg)
    return out + ["-fsyntax-only", "-w"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=None)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("SOLVANE_JOBS", os.cpu_count() or 2)))
    args = parser.parse_args()
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.realpath(args.build or os.path.join(root, "build"))
    chosen = commands(build, root)
    if not args.all:
        scope_file = os.path.join(build, "plain-check-scope.txt")
        scope = None
        if os.path.exists(scope_file):
            with open(scope_file, encoding="utf-8") as f:
                lines = f.read().split("\n")
            if "all" not in lines:
                scope = set(lines)
        if scope is not None:
            chosen = {s: c for s, c in chosen.items() if s in scope}
    if not chosen:
        print("clang-check: no source to check")
        return 0

    temp = tempfile.mkdtemp(prefix="solvane-clang-")
    copies = {}

    def headers(pch):
        if pch not in copies:
            copy = os.path.join(temp, "%d_cmake_pch.hxx" % len(copies))
            with open(pch, encoding="utf-8") as f, open(copy, "w", encoding="utf-8") as g:
                g.write(f.read().replace("#pragma GCC system_header", ""))
            copies[pch] = copy
        return copies[pch]

    jobs = [(s, d, clang_argv(a, headers)) for s, (d, a) in sorted(chosen.items())]

    def run(job):
        source, directory, argv = job
        result = subprocess.run(argv, cwd=directory, capture_output=True, text=True)
        return source, result.returncode, result.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, code, errors in pool.map(run, jobs):
            if code != 0:
                failed.append(source)
                lines = [l for l in errors.splitlines() if "error:" in l][:5]
                print("FAIL %s\n  %s" % (os.path.relpath(source, root), "\n  ".join(lines)), flush=True)
    for copy in copies.values():
        os.remove(copy)
    os.rmdir(temp)
    print("clang-check: %d of %d sources compile with %s" % (len(jobs) - len(failed), len(jobs), CLANG))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
