#!/usr/bin/env python3
"""Keeps the engine's libraries layered.

Every folder under src/ that holds a CMakeLists.txt is a library; its
engine_library() call declares the libraries it depends on (DEPS and
PRIVATE_DEPS). This check fails, naming the file and line, when

  - a source file includes a header of a library that is neither its own nor
    one it depends on, directly or through others;
  - the declared dependencies form a cycle;
  - the layer table of docs/ARCHITECTURE.md leaves a library out or lists one
    before a library it depends on (the table is the one written order).

Usage: check_layers.py [--root DIR]   (DIR holds src/ and docs/; default: the
repository this script lives in). Exit status 0 when clean, 1 otherwise.
"""

import argparse
import os
import re
import sys

SOURCE_EXTS = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
KEYWORDS = ("DEPS", "PRIVATE_DEPS", "EXCLUDE")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Library:
    def __init__(self, target, folder, cmake_file, line):
        self.target = target
        self.folder = folder  # relative to src/, with '/'
        self.cmake_file = cmake_file
        self.line = line
        self.deps = []  # engine targets only, in declared order


def strip_cmake_comments(text):
    # Drops '#' comments but keeps the line structure for line numbers.
    out = []
    for line in text.split("\n"):
        cut = None
        in_quote = False
        for i, ch in enumerate(line):
            if ch == '"':
                in_quote = not in_quote
            elif ch == "#" and not in_quote:
                cut = i
                break
        out.append(line if cut is None else line[:cut])
    return "\n".join(out)


def read_libraries(src, root):
    """target -> Library, from every engine_library() call under src/."""
    libs = {}
    errors = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        rel_folder = os.path.relpath(folder, src).replace(os.sep, "/")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = strip_cmake_comments(f.read())
        for m in re.finditer(r"\bengine_library\s*\(", text):
            depth, i = 1, m.end()
            while i < len(text) and depth:
                depth += {"(": 1, ")": -1}.get(text[i], 0)
                i += 1
            words = text[m.end() : i - 1].split()
            line = text.count("\n", 0, m.start()) + 1
            if not words:
                continue
            target, section, deps = words[0], None, []
            for w in words[1:]:
                if w in KEYWORDS:
                    section = w
                elif section in ("DEPS", "PRIVATE_DEPS"):
                    deps.append(w)
            lib = libs.get(target)
            if lib is None:
                lib = libs[target] = Library(target, rel_folder, os.path.relpath(path, root), line)
            elif lib.folder != rel_folder:
                errors.append(f"{os.path.relpath(path, root)}:{line}: library {target} is also declared in {lib.folder}")
            for d in deps:
                if d not in lib.deps:
                    lib.deps.append(d)
    for lib in libs.values():
        lib.deps = [d for d in lib.deps if d in libs]
    return libs, errors


def find_cycles(libs):
    errors = []
    state = {}  # 1 visiting, 2 done
    stack = []

    def visit(t):
        state[t] = 1
        stack.append(t)
        for d in libs[t].deps:
            if state.get(d) == 1:
                cycle = stack[stack.index(d) :] + [d]
                first = libs[cycle[0]]
                errors.append(f"{first.cmake_file}:{first.line}: libraries depend on each other: " + " -> ".join(cycle))
            elif d not in state:
                visit(d)
        stack.pop()
        state[t] = 2

    for t in sorted(libs):
        if t not in state:
            visit(t)
    return errors


def closures(libs):
    result = {}
    for t in libs:
        seen, todo = set(), list(libs[t].deps)
        while todo:
            d = todo.pop()
            if d not in seen:
                seen.add(d)
                todo.extend(libs[d].deps)
        result[t] = seen
    return result


def check_includes(src, root, libs, reach):
    by_folder = sorted(libs.values(), key=lambda l: -len(l.folder))

    def owner(rel):
        for lib in by_folder:
            if lib.folder == "." or rel == lib.folder or rel.startswith(lib.folder + "/"):
                return lib
        return None

    errors = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTS):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            mine = owner(rel)
            if mine is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    candidates = [os.path.join(folder, included), os.path.join(src, included)]
                    target = None
                    for c in candidates:
                        if os.path.isfile(c):
                            target = os.path.relpath(os.path.normpath(c), src).replace(os.sep, "/")
                            break
                    if target is None or target.startswith("../"):
                        continue
                    theirs = owner(target)
                    if theirs is None or theirs is mine or theirs.target in reach[mine.target]:
                        continue
                    errors.append(
                        f"{os.path.relpath(path, root)}:{number}: includes \"{included}\" of library "
                        f"{theirs.target}, which {mine.target} does not depend on"
                    )
    return errors


def check_table(doc, root, libs):
    """The first table of the architecture page lists every library, each
    after the libraries it depends on."""
    if not os.path.isfile(doc):
        return [f"{os.path.relpath(doc, root)}: missing (the layer table lives there)"]
    by_folder = {lib.folder: lib for lib in libs.values()}
    row_of, where, errors = {}, {}, []
    in_table, rows_seen = False, 0
    with open(doc, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.startswith("|"):
                if in_table:
                    break
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 2 or set(cells[0]) <= set("-: "):
                in_table = True
                continue
            if not in_table:
                continue  # the header row
            rows_seen += 1
            for folder in re.findall(r"`([^`]+)`", cells[1]):
                lib = by_folder.get(folder)
                if lib is None:
                    continue
                if lib.target in row_of:
                    errors.append(f"{os.path.relpath(doc, root)}:{number}: `{folder}` is listed twice")
                row_of[lib.target] = rows_seen
                where[lib.target] = number
    rel_doc = os.path.relpath(doc, root)
    for t in sorted(libs):
        if t not in row_of:
            errors.append(f"{rel_doc}: the layer table does not list `{libs[t].folder}`")
    for t in sorted(row_of):
        for d in libs[t].deps:
            if d in row_of and row_of[d] > row_of[t]:
                errors.append(
                    f"{rel_doc}:{where[t]}: `{libs[t].folder}` is listed before `{libs[d].folder}`, which it depends on"
                )
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    src = os.path.join(root, "src")
    libs, errors = read_libraries(src, root)
    errors += find_cycles(libs)
    errors += check_includes(src, root, libs, closures(libs))
    errors += check_table(os.path.join(root, "docs", "ARCHITECTURE.md"), root, libs)
    for e in errors:
        print(e)
    if errors:
        print(f"layer check: {len(errors)} problem(s)")
        return 1
    print(f"layer check: {len(libs)} libraries, layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
