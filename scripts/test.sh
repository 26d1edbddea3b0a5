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
echo "== layers"
python3 "$ROOT/scripts/check_layers.py" || status=1
python3 "$ROOT/scripts/check_layers_test.py" || status=1
echo "== tests (sanitizers)"
ctest --test-dir "$ROOT/build-asan" -j "$JOBS" --output-on-failure || status=1
echo "== fuzz replay"
"$ROOT/scripts/fuzz_replay.sh" || status=1
echo "== tests"
ctest --test-dir "$ROOT/build" -j "$JOBS" --output-on-failure || status=1
exit $status
