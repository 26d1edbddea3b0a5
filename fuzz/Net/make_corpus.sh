#!/usr/bin/env bash
# Writes the seed corpora of the network fuzz targets with our own writers
# (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/Net"
mkdir -p "$HERE/corpus/fuzz_netpacket" "$HERE/Game/corpus/fuzz_netsnapshot"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_netpacket" "$BUILD/fuzz_netpacket"
FUZZ_WRITE_SEEDS="$HERE/Game/corpus/fuzz_netsnapshot" "$BUILD/Game/fuzz_netsnapshot"
