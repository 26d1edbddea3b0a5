#!/usr/bin/env bash
# Writes the README's picture of the crypt's particle systems: the run asks
# for the crypt at once through a console line and for its altar view
# (AltarView) from beyond the altar looking back down the halls, the HUD kept
# (AltarHUD). The altar's fire with its smoke and sparks, the scorch under it,
# the rays' fan and the beam start at "DM_Altar", the lantern at "DM_Lantern"
# with its flare, and the HUD's ember at the screen's top right; the frame is
# the one at 4.5 s, when the shards of the aisle's window, just shot, fly. OpenGL
# draws frames each counting a twentieth of a second, and that one is kept as
# a PNG. Settings and saves go to a scratch folder, so the user's own are
# untouched.
#
#     scripts/make_particle_picture.sh [picture]      (default: docs/particles.png)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/picture_run.sh"
# One console line: the systems' list, then the view's settings.
systems='"FX/Fire/Fire.ps.xml", "FX/Smoke/Smoke.ps.xml", "FX/Sparks/Sparks.ps.xml", "FX/Scorch/Scorch.ps.xml",'
systems+=' "FX/Altar/Rays.ps.xml", "FX/Beam/Beam.ps.xml", "FX/Lantern/Lantern.ps.xml", "FX/HUD/Ember.ps.xml"'
view="AltarView = true AltarHUD = true AltarEye = V3D(3000, 320, -300) AltarAt = V3D(1500, 120, 300)"
picture_run "${1:-$ROOT/docs/particles.png}" \
    "Game.LoadLevel(\"Levels/Crypt\") Game.Set(\"InitLuaLine\", [[$view AltarFX = {$systems}]])" 20 92 4.5
