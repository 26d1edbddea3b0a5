#!/usr/bin/env bash
# Writes the picture of the crypt's rain: the run asks for the crypt at once
# through a console line and for its rain view (RainView: the weather starts
# at once and the camera looks across the cloister, the HUD layers hidden),
# where the drops fall around the view, the first-person rain streaks past
# and the storm flickers over the lamps. OpenGL draws a fixed number of
# frames, each counting a twentieth of a second, and the last one is kept as
# a PNG. Settings and saves go to a scratch folder, so the user's own are
# untouched.
#
#     scripts/make_rain_picture.sh [picture]      (default: docs/rain.png)
#
# DUSKMIRE_FRAMES (default 120) sets how many frames run in all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs/rain.png}"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "RainView = true")' \
    DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-120}" "$ROOT/scripts/run.sh"
mkdir -p "$(dirname "$OUT")"
# Half size, stripped of time stamps, so the same frame gives the same file.
convert "$SCRATCH/shot.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT"
echo "written: $OUT"
