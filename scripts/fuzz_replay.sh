#!/usr/bin/env bash
# Runs every fuzz target of build-asan/ for a short, fixed number of runs
# over its seed corpus in fuzz/<Folder>/corpus/<target>/. A target without
# seeds there fails the replay (its seeds would never be run). Targets run
# side by side, $JOBS at once (default: the processor count); their results
# print in a fixed order.
#   scripts/fuzz_replay.sh [TARGET...]   only these targets
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUNS="${FUZZ_RUNS:-2000}"
JOBS="${JOBS:-$(nproc)}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

# One target: its result line (and on failure the log's tail) in $OUT/<name>.out,
# and a file $OUT/<name>.failed when it failed.
replay() {
    local exe="$1" name corpus work seeds
    name="$(basename "$exe")"
    corpus="$(find "$ROOT/fuzz" -type d -path "*/corpus/$name" | head -n1)"
    if [ -z "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
        echo "fuzz $name: FAILED (no seeds in fuzz/*/corpus/$name/)" >"$OUT/$name.out"
        touch "$OUT/$name.failed"
        return
    fi
    work="$(mktemp -d)"
    cp -r "$corpus"/. "$work"/
    seeds="$(ls -A "$work" | wc -l)"
    if "$exe" -runs="$RUNS" -seed=1 -max_len=65536 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
        echo "fuzz $name: ok ($seeds seeds, $RUNS runs)" >"$OUT/$name.out"
    else
        { echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; } >"$OUT/$name.out"
        touch "$OUT/$name.failed"
        mkdir -p "$ROOT/build-asan/fuzz-artifacts"
        cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$ROOT/build-asan/fuzz-artifacts/" 2>/dev/null || true
    fi
    rm -rf "$work" "$work.log"
}

targets=()
while IFS= read -r -d '' exe; do
    name="$(basename "$exe")"
    if [ "$#" -gt 0 ]; then
        wanted=0
        for t in "$@"; do [ "$t" = "$name" ] && wanted=1; done
        [ "$wanted" = 1 ] || continue
    fi
    targets+=("$exe")
done < <(find "$ROOT/build-asan" -type f -executable -name 'fuzz_*' -print0 2>/dev/null | sort -z)
if [ "${#targets[@]}" = 0 ]; then
    echo "fuzz: no targets built"
    exit 0
fi

running=0
for exe in "${targets[@]}"; do
    replay "$exe" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

status=0
for exe in "${targets[@]}"; do
    name="$(basename "$exe")"
    cat "$OUT/$name.out"
    [ -e "$OUT/$name.failed" ] && status=1
done
exit $status
