#!/usr/bin/env bash
# Writes the sample levels' grass maps (deterministic: a second run gives the
# same bytes), all of the "Meadow" grass preset: 400 grass points over the
# middle of the menu level's first room, 400 on the crypt's nave floor ahead
# of the start. Run after scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/Engine3d/Engine/tools/grasswriter" "${1:-$ROOT/data}" Levels/Menu/Map/Map3D.m3d \
    "bmp/mtl/Grass.mtl#Meadow" 0 0 1 1200 400
"$ROOT/build/src/Engine3d/Engine/tools/grasswriter" "${1:-$ROOT/data}" Levels/Crypt/Map/Map3D.m3d \
    "bmp/mtl/Grass.mtl#Meadow" 700 250 1 500 400
