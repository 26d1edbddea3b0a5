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
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/crypt-ray.png}" \
    'Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "AltarView = true AltarFX = {}")' \
    20 "${DUSKMIRE_FRAMES:-141}"
