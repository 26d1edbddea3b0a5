#!/usr/bin/env bash
# Runs lightmapc over a scratch copy of the crypt at a coarse resolution
# (an ambient-only compile: the light map holds how occluded each texel is,
# black where open, bright in the corners) and
# writes docs/crypt-lightmap.png from its first page with ImageMagick.
# Run after scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/Levels"
cp -r "$ROOT/data/Levels/Crypt" "$SCRATCH/Levels/"
COMPUTERNAME=picture "$ROOT/build/src/EditorInterface/lightmap/tools/lightmapc" \
    --resolution 8 --rays 0 --in-place "$SCRATCH" Levels/Crypt/Map/Map3D.m3d
convert "$SCRATCH/Levels/Crypt/Map/Map3D.0001.LMAP1.tga" -strip "$ROOT/docs/crypt-lightmap.png"
echo "wrote $ROOT/docs/crypt-lightmap.png"
