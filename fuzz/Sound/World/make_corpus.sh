#!/usr/bin/env bash
# Writes the seed corpus of the animation event text fuzz target: the sample's
# own event texts (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Sound/World"
mkdir -p "$HERE/corpus/fuzz_animevents"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_animevents" "$BUILD/fuzz_animevents"
