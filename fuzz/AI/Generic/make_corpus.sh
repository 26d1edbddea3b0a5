#!/usr/bin/env bash
# Writes the seed corpora of the navigation graph file readers with our own
# graph writers (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/AI/Generic"
for t in fuzz_navgraph_list fuzz_navgraph_points fuzz_navgraph_header; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done
