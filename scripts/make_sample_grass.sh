#!/usr/bin/env bash
# Writes the sample level's grass map (deterministic: a second run gives the
# same bytes): 400 grass points over the middle of the first room's floor,
# all of the "Meadow" grass preset. Run after scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/Engine3d/Engine/tools/grasswriter" "${1:-$ROOT/data}" Levels/Menu/Map/Map3D.m3d \
    "bmp/mtl/Grass.mtl#Meadow" 0 0 1 1200 400
