#!/usr/bin/env bash
# Writes the README's picture of the crypt's particle systems: the run asks
# for the crypt at once through a console line and for its altar view
# (AltarView: the camera over the altar, the HUD layers hidden), where the
# altar's fire with its smoke and sparks, the scorch under it, the rays' fan
# and the beam towards the lantern are placed at "DM_Altar" and switched on.
# OpenGL draws a fixed number of frames, each counting a twentieth of a
# second, and the last one is kept as a PNG. Settings and saves go to a
# scratch folder, so the user's own are untouched.
#
#     scripts/make_particle_picture.sh [picture]      (default: docs/particles.png)
#
# DUSKMIRE_FRAMES (default 260) sets how many frames run in all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs/particles.png}"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "AltarView = true")' \
    DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-260}" "$ROOT/scripts/run.sh"
mkdir -p "$(dirname "$OUT")"
# Half size, stripped of time stamps, so the same frame gives the same file.
convert "$SCRATCH/shot.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT"
echo "written: $OUT"
