#!/usr/bin/env bash
# Sets up, builds and runs the game on the bundled sample data (headless
# unless DUSKMIRE_WINDOW=1 and a display is present). The log is shown
# (DUSKMIRE_LOG=1); a headless run ends by itself after DUSKMIRE_FRAMES
# frames when set, else after DUSKMIRE_RUN_SECONDS (60 unless set). Extra
# arguments go to the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only the program and the libraries it links are built here.
SETUP_NO_BUILD=1 "$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" release --target duskmire
cd "$ROOT/data"
# The crypt plays its recorded inputs (the walk and the mini-game tour's
# presses) from the user's data folder; a recording the user made there under
# the same name is kept.
USER_DATA="${XDG_DATA_HOME:-$HOME/.local/share}/Quellworks/DuskmireVyr"
for recording in CryptWalk.Input MiniGames.Input Struggles.Input; do
    if [ ! -e "$USER_DATA/$recording" ]; then
        mkdir -p "$USER_DATA"
        cp "$ROOT/data/Input/$recording" "$USER_DATA/$recording"
    fi
done
export DUSKMIRE_LOG="${DUSKMIRE_LOG:-1}"
if [ "${DUSKMIRE_WINDOW:-0}" != "1" ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # Long enough for the first level's timed events and the crypt's walk it hands over to, unless a frame count is given.
    [ -n "${DUSKMIRE_FRAMES:-}" ] || export DUSKMIRE_RUN_SECONDS="${DUSKMIRE_RUN_SECONDS:-60}"
fi
exec "$ROOT/build/src/Main/App/duskmire" "$@"
