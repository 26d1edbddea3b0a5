#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, the
# sanitizer build (clang, which also builds the fuzz targets), and a short
# replay of every fuzz target over its corpus.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" asan

status=0
failed=()
LOGS="$(mktemp -d)"
trap 'rm -rf "$LOGS"' EXIT
# Each step's output goes to the console and to a log; the failed steps'
# summaries are printed again at the very end, where a CI tail shows them.
step() {
    local name="$1"; shift
    echo "== $name"
    if ! "$@" 2>&1 | tee "$LOGS/$name.log"; then
        status=1
        failed+=("$name")
    fi
}
step layers python3 "$ROOT/scripts/check_layers.py"
step layer-check-tests python3 "$ROOT/scripts/check_layers_test.py"
step tests-sanitizers ctest --test-dir "$ROOT/build-asan" -j "$JOBS" --output-on-failure
step fuzz-replay "$ROOT/scripts/fuzz_replay.sh"
step tests ctest --test-dir "$ROOT/build" -j "$JOBS" --output-on-failure
if [ "$status" != 0 ]; then
    echo "== FAILED steps: ${failed[*]}"
    for name in "${failed[@]}"; do
        echo "-- $name"
        grep -E "FAILED|Failed|\*\*\*|ERROR|error:" "$LOGS/$name.log" | tail -n 30 || true
    done
fi
exit $status
