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

# The two build trees grow to about 8 GB and the program runs hold up to 1 GB
# of temporary folders at once. A full disk otherwise shows up only as
# scattered test failures, so the free space is told first and again beside
# any failures.
free_mb() { df -Pm "$1" 2>/dev/null | awk 'NR==2 {print $4}'; }
disk_note() {
    local build_mb tmp_mb built_mb need_mb
    build_mb="$(free_mb "$ROOT" || true)"
    tmp_mb="$(free_mb /tmp || true)" # where the program runs make their homes
    built_mb="$( (du -smc "$ROOT/build" "$ROOT/build-asan" 2>/dev/null || true) | awk 'END {print $1 + 0}')"
    need_mb=$((built_mb < 8500 ? 8500 - built_mb : 0))
    echo "== free disk: ${build_mb:-?} MB beside the source, ${tmp_mb:-?} MB for temporary folders"
    if [ "${build_mb:-0}" -lt "$need_mb" ] || [ "${tmp_mb:-0}" -lt 1500 ]; then
        echo "warning: the builds need about $need_mb MB more beside the source and the runs 1500 MB" \
             "for temporary folders; 'No space left on device' failures follow from too little"
    fi
}
disk_note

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
    disk_note
    for name in "${failed[@]}"; do
        echo "-- $name"
        grep -E "FAILED|Failed|\*\*\*|ERROR|error:" "$LOGS/$name.log" | tail -n 30 || true
    done
fi
exit $status
