#!/usr/bin/env bash
# Writes the picture of Kestrel's whip attack in the crypt: the run asks for
# the crypt at once through a console line and for its whip view (WhipView:
# when the demo presses "Hit" by the statue and the attack starts, the camera
# turns onto the floor before Kestrel from above, the HUD layers hidden).
# OpenGL draws frames each counting a twentieth of a second; the one at 17.9 s
# on the frame clock, mid-swing with the chain stretched over the floor, is
# kept as a PNG.
# Settings and saves go to a scratch folder, so the user's own are untouched.
#
#     scripts/make_whip_picture.sh [picture]      (default: docs/whip.png)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs/whip.png}"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_SCREENSHOT_AT=17.9 \
    DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "WhipView = true")' \
    DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES=364 "$ROOT/scripts/run.sh"
mkdir -p "$(dirname "$OUT")"
# Half size, stripped of time stamps, so the same frame gives the same file.
convert "$SCRATCH/shot-17.9.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT"
echo "written: $OUT"
