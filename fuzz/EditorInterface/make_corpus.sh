#!/usr/bin/env bash
# Writes the seed corpus of fuzz_engine_calls: the peer lines that once ended
# the game or passed the reader's limits (the target writes its seeds when
# FUZZ_WRITE_SEEDS names a folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/EditorInterface"
mkdir -p "$HERE/corpus/fuzz_engine_calls"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_engine_calls" "$BUILD/fuzz_engine_calls"
