#!/usr/bin/env bash
# Writes the seed corpus of the scene-chunk fuzz target with the scene's own
# writer (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Engine3d/Engine"
mkdir -p "$HERE/corpus/fuzz_scene_chunk"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_scene_chunk" "$BUILD/fuzz_scene_chunk"
