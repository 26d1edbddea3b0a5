#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, the
# sanitizer build (clang, which also builds the fuzz targets), and a short
# replay of every fuzz target over its corpus. Both builds treat warnings as
# errors. Each phase's time is printed at the end.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
# Many program-run tests spend part of their time waiting (on software GL's
# threads, on the real-time parts of a start-up), so twice as many run at
# once as there are cores.
TEST_JOBS="${TEST_JOBS:-$((JOBS * 2))}"
export ENGINE_WERROR=ON

status=0
failed=()
times=()
LOGS="$(mktemp -d)"
# Runs a phase and notes how long it took; a failing build phase ends the run.
timed() {
    local name="$1"; shift
    local start=$SECONDS
    "$@"
    times+=("$(printf '%-18s %5d s' "$name" $((SECONDS - start)))")
}
# Each step's output goes to the console and to a log; the failed steps'
# summaries are printed again at the very end, where a CI tail shows them.
step() {
    local name="$1"; shift
    local start=$SECONDS
    echo "== $name"
    if ! "$@" 2>&1 | tee "$LOGS/$name.log"; then
        status=1
        failed+=("$name")
    fi
    times+=("$(printf '%-18s %5d s' "$name" $((SECONDS - start)))")
}
print_times() {
    echo "== phase times"
    printf '%s\n' "${times[@]}"
    printf '%-18s %5d s\n' total "$SECONDS"
}
trap 'print_times; rm -rf "$LOGS"' EXIT

timed setup+build "$ROOT/scripts/setup.sh"
timed build-sanitizers "$ROOT/scripts/build.sh" asan

step packages python3 "$ROOT/scripts/check_packages.py" --cache "$ROOT/build/CMakeCache.txt"
step package-check-tests python3 "$ROOT/scripts/check_packages_test.py"
step layers python3 "$ROOT/scripts/check_layers.py"
step layer-check-tests python3 "$ROOT/scripts/check_layers_test.py"
step tests-sanitizers ctest --test-dir "$ROOT/build-asan" -j "$TEST_JOBS" --output-on-failure
step fuzz-replay "$ROOT/scripts/fuzz_replay.sh"
step tests ctest --test-dir "$ROOT/build" -j "$TEST_JOBS" --output-on-failure
if [ "$status" != 0 ]; then
    echo "== FAILED steps: ${failed[*]}"
    for name in "${failed[@]}"; do
        echo "-- $name"
        grep -E "FAILED|Failed|\*\*\*|ERROR|error:" "$LOGS/$name.log" | tail -n 30 || true
    done
fi
exit $status
