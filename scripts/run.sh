#!/usr/bin/env bash
# Sets up, builds and runs the game on the bundled sample data (headless
# unless DUSKMIRE_WINDOW=1 and a display is present). The log is shown
# (DUSKMIRE_LOG=1); a headless run ends by itself after DUSKMIRE_FRAMES
# frames (3000 unless set: the sample level's timed events need a few seconds
# of world time). Extra arguments go to the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only the program and the libraries it links are built here.
SETUP_NO_BUILD=1 "$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" release --target duskmire
cd "$ROOT/data"
export DUSKMIRE_LOG="${DUSKMIRE_LOG:-1}"
if [ "${DUSKMIRE_WINDOW:-0}" != "1" ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-3000}"
fi
exec "$ROOT/build/src/Main/App/duskmire" "$@"
