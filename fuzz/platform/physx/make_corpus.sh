#!/usr/bin/env bash
# Writes the seed corpus of fuzz_cooked_mesh with our own cooking
# (build-asan/ must hold the physx_seeds tool: scripts/build.sh asan).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
TOOL="${PHYSX_SEEDS:-$ROOT/build-asan/fuzz/platform/physx/physx_seeds}"
mkdir -p "$HERE/corpus/fuzz_cooked_mesh"
"$TOOL" "$HERE/corpus/fuzz_cooked_mesh"
# The physics stream reader's corpus, from our stream writer.
SEEDS="${NXU_SEEDS:-$ROOT/build-asan/fuzz/platform/physx/nxu_seeds}"
mkdir -p "$HERE/corpus/fuzz_nxu_stream"
"$SEEDS" "$HERE/corpus/fuzz_nxu_stream"
