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
. "$ROOT/scripts/picture_run.sh"
picture_run "${1:-$ROOT/docs/whip.png}" \
    'Game.LoadLevel("Levels/Crypt") Game.Set("InitLuaLine", "WhipView = true")' \
    20 364 17.9
