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
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/crypt-lights.png}" \
    'Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "LightsView = true")' \
    20 "${DUSKMIRE_FRAMES:-110}"
