#!/usr/bin/env bash
# Runs every fuzz target of build-asan/ for a short, fixed number of runs
# over its seed corpus in fuzz/<Folder>/corpus/<target>/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUNS="${FUZZ_RUNS:-2000}"
status=0
found=0
while IFS= read -r -d '' exe; do
    name="$(basename "$exe")"
    corpus="$(find "$ROOT/fuzz" -type d -path "*/corpus/$name" | head -n1)"
    work="$(mktemp -d)"
    [ -n "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    found=1
    if "$exe" -runs="$RUNS" -seed=1 -max_len=65536 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
        echo "fuzz $name: ok ($RUNS runs)"
    else
        echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; status=1
        mkdir -p "$ROOT/build-asan/fuzz-artifacts"; cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$ROOT/build-asan/fuzz-artifacts/" 2>/dev/null || true
    fi
    rm -rf "$work" "$work.log"
done < <(find "$ROOT/build-asan" -type f -executable -name 'fuzz_*' -print0 2>/dev/null)
[ "$found" = 0 ] && echo "fuzz: no targets built"
exit $status
