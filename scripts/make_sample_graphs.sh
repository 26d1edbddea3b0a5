#!/usr/bin/env bash
# Writes the crypt's navigation graphs (deterministic: a second run gives the
# same bytes): clears "data/Levels/Crypt/AI" and runs the game headless on
# data/ with the crypt loaded at the first frame; the crypt's script finds
# no graph there and builds floor graph 0 and 3D graph 0 of its halls for
# the sample walking class, writing their list, point, header and text
# files. Settings and saves go to a scratch folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rm -rf "$ROOT/data/Levels/Crypt/AI"
# The list files go into the folder; the build makes none of its own.
mkdir -p "$ROOT/data/Levels/Crypt/AI"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
LOG="$SCRATCH/run.log"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_CONSOLE='Game.LoadLevel("Levels/Crypt")' \
    DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-40}" "$ROOT/scripts/run.sh" >"$LOG" 2>&1 || true
if ! grep -q "Graphs: crypt built" "$LOG"; then
    grep -i "graph\|error" "$LOG" | tail -20 >&2 || true
    echo "the crypt's graphs were not built" >&2
    exit 1
fi
grep "Graphs: crypt" "$LOG"
ls "$ROOT/data/Levels/Crypt/AI"
