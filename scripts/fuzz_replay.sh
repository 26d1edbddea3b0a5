#!/usr/bin/env bash
# Runs every fuzz target of build-asan/ for a short, fixed number of runs
# over its seed corpus in fuzz/<Folder>/corpus/<target>/. A target without
# seeds there fails the replay (its seeds would never be run).
#   scripts/fuzz_replay.sh [TARGET...]   only these targets
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUNS="${FUZZ_RUNS:-2000}"
status=0
found=0
while IFS= read -r -d '' exe; do
    name="$(basename "$exe")"
    if [ "$#" -gt 0 ]; then
        wanted=0
        for t in "$@"; do [ "$t" = "$name" ] && wanted=1; done
        [ "$wanted" = 1 ] || continue
    fi
    corpus="$(find "$ROOT/fuzz" -type d -path "*/corpus/$name" | head -n1)"
    found=1
    if [ -z "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
        echo "fuzz $name: FAILED (no seeds in fuzz/*/corpus/$name/)"; status=1
        continue
    fi
    work="$(mktemp -d)"
    cp -r "$corpus"/. "$work"/
    seeds="$(ls -A "$work" | wc -l)"
    if "$exe" -runs="$RUNS" -seed=1 -max_len=65536 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
        echo "fuzz $name: ok ($seeds seeds, $RUNS runs)"
    else
        echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; status=1
        mkdir -p "$ROOT/build-asan/fuzz-artifacts"; cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$ROOT/build-asan/fuzz-artifacts/" 2>/dev/null || true
    fi
    rm -rf "$work" "$work.log"
done < <(find "$ROOT/build-asan" -type f -executable -name 'fuzz_*' -print0 2>/dev/null)
[ "$found" = 0 ] && echo "fuzz: no targets built"
exit $status
