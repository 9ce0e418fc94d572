#!/usr/bin/env python3
"""Which sources the plain-build check compiles (cmake/syntax-only.sh).

    plain-check-scope.py SOURCE_ROOT OUTPUT [BASE]

BASE: empty for the merge base of HEAD with main (origin/main, then main; on
main itself, the first parent of its last merge), "all" for every source, or
a git revision. The scope is each file that differs from the base (committed,
changed in the working tree or new) and each file that includes one of them,
at any depth. OUTPUT gets "all", or one absolute path a line; it is rewritten
only when that changes, so the units it left out run again only then.
"""
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hxx", ".inl", ".ipp", ".tpp")
INCLUDE = re.compile(rb'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def git(root, *args):
    result = subprocess.run(["git", "-C", root, *args], capture_output=True)
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", "surrogateescape")


def revision(root, name):
    out = git(root, "rev-parse", "--verify", "--quiet", name + "^{commit}")
    return out.strip() if out else None


def merge_base(root, wanted):
    if wanted:
        return revision(root, wanted)
    head = revision(root, "HEAD")
    if head is None:
        return None
    for ref in ("origin/main", "main"):
        if revision(root, ref) is None:
            continue
        base = git(root, "merge-base", "HEAD", ref)
        base = base.strip() if base else None
        if base and base != head:
            return base
        # On main itself: what its last merge brought, and what followed.
        merge = git(root, "rev-list", "-1", "--merges", "--first-parent", "HEAD")
        merge = merge.strip() if merge else ""
        return revision(root, merge + "^1") if merge else None
    return None


def changed_files(root, base):
    files = set()
    diff = git(root, "diff", "--name-only", "--no-renames", base)
    others = git(root, "ls-files", "--others", "--exclude-standard")
    if diff is None or others is None:
        return None
    for name in diff.splitlines() + others.splitlines():
        if name:
            files.add(os.path.normpath(os.path.join(root, name)))
    return files


def project_files(root):
    listed = git(root, "ls-files", "--cached", "--others", "--exclude-standard")
    if listed is None:
        return None
    return [os.path.normpath(os.path.join(root, n)) for n in listed.splitlines()
            if n.endswith(SOURCE_SUFFIXES)]


def scope(root, wanted):
    if wanted == "all":
        return None
    base = merge_base(root, wanted)
    if base is None:
        return None
    changed = changed_files(root, base)
    files = project_files(root)
    if changed is None or files is None:
        return None
    # An include names a file by a path ending: every project file whose path
    # ends so may be the one (too many only widens the scope).
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    includers = {}
    for path in files:
        try:
            with open(path, "rb") as f:
                text = f.read()
        except OSError:
            continue
        for match in INCLUDE.finditer(text):
            name = match.group(1).decode("utf-8", "replace").replace("\\", "/")
            for candidate in by_name.get(os.path.basename(name), ()):
                if candidate.endswith("/" + name.lstrip("./")) or candidate.endswith("/" + name):
                    includers.setdefault(candidate, set()).add(path)
    reached = set(changed)
    todo = list(changed)
    while todo:
        for includer in includers.get(todo.pop(), ()):
            if includer not in reached:
                reached.add(includer)
                todo.append(includer)
    return sorted(reached)


def main():
    root, output = sys.argv[1], sys.argv[2]
    wanted = sys.argv[3] if len(sys.argv) > 3 else ""
    files = scope(os.path.realpath(root), wanted)
    text = "all\n" if files is None else "".join(f + "\n" for f in files)
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
