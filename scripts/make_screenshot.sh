#!/usr/bin/env bash
# Writes the README's picture of the sample game's first playable level, the
# crypt: the run starts the first level ("iMap", the menu level), whose first
# frame asks for the crypt at once through a console line instead of after
# the menu's few seconds, and the crypt's script for its README view
# (ReadmeView: the camera in the aisle looking into the chapel, the tomb's
# spot light throwing shadows and its shaft, a chest's red halo through a
# pillar, the HUD layers hidden), with the shadow maps on (the video-card
# probe rates a software OpenGL at the lowest level, whose preset turns them
# off) and the silhouettes on (the frame makes that effect when it is set up,
# so the line resets the device after setting it); OpenGL
# draws a fixed number of frames, each counting a sixtieth of a second, and
# the last one is kept as a PNG. Settings and saves go to a scratch folder,
# so the user's own are untouched.
#
#     scripts/make_screenshot.sh [picture]      (default: docs/crypt.png)
#
# DUSKMIRE_FRAMES (default 240) sets how many frames run in all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/crypt.png}" \
    'Game.Set("R_ShadowMaps", 1) Game.Set("RT_Silhouette", 1) Game.Reset3D() Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "ReadmeView = true")' \
    60 "${DUSKMIRE_FRAMES:-240}"
