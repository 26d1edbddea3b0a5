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
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/particles.png}" \
    'Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "AltarView = true")' \
    20 "${DUSKMIRE_FRAMES:-260}"
