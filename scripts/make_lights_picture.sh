#!/usr/bin/env bash
# Writes the picture of the crypt's effect lights: the run asks for the crypt
# at once through a console line and for its lights view (LightsView: three
# seconds in, once the first nave statue's beam has faded in, the camera looks
# over the statue along the beam, the HUD layers hidden). OpenGL draws a fixed
# number of frames, each counting a twentieth of a second, and the last one is
# kept as a PNG. Settings and saves go to a scratch folder, so the user's own
# are untouched.
#
#     scripts/make_lights_picture.sh [picture]      (default: docs/crypt-lights.png)
#
# DUSKMIRE_FRAMES (default 110) sets how many frames run in all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs/crypt-lights.png}"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "LightsView = true")' \
    DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-110}" "$ROOT/scripts/run.sh"
mkdir -p "$(dirname "$OUT")"
# Half size, stripped of time stamps, so the same frame gives the same file.
convert "$SCRATCH/shot.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT"
echo "written: $OUT"
