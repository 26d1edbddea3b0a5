#!/usr/bin/env bash
# Writes the picture of the chapel's jagged ray: the run asks for the crypt at
# once through a console line and for its altar view with nothing placed at
# the altar (AltarView, AltarFX), so the ray between the chapel's pillars
# crosses the view once it begins. OpenGL draws a fixed number of frames, each
# counting a twentieth of a second, and the last one is kept as a PNG.
# Settings and saves go to a scratch folder, so the user's own are untouched.
#
#     scripts/make_ray_picture.sh [picture]      (default: docs/crypt-ray.png)
#
# DUSKMIRE_FRAMES (default 141) sets how many frames run in all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs/crypt-ray.png}"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "AltarView = true AltarFX = {}")' \
    DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-141}" "$ROOT/scripts/run.sh"
mkdir -p "$(dirname "$OUT")"
# Half size, stripped of time stamps, so the same frame gives the same file.
convert "$SCRATCH/shot.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT"
echo "written: $OUT"
