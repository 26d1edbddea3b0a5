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
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/rain.png}" \
    'Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "RainView = true")' \
    20 "${DUSKMIRE_FRAMES:-120}"
