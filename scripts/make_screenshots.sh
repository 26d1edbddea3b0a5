#!/usr/bin/env bash
# Writes the README's pictures of the default run: one OpenGL run of the
# sample as scripts/run.sh starts it (the menu, then the crypt by its
# recorded walk), each frame counting a twentieth of a second, with the
# frames at 16, 25 and 40 s kept as docs/default-16s.png, docs/default-25s.png
# and docs/default-40s.png. Settings, saves and the recording's copy go to a
# scratch folder, so the user's own are untouched.
#
#     scripts/make_screenshots.sh [folder]      (default: docs)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs}"
MOMENTS=(16 25 40)
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/config" "$SCRATCH/data" "$SCRATCH/state" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
RATE=20
LAST="${MOMENTS[${#MOMENTS[@]}-1]}"
AT="$(IFS=,; echo "${MOMENTS[*]}")"
XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" XDG_STATE_HOME="$SCRATCH/state" \
    XDG_RUNTIME_DIR="$SCRATCH/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$SCRATCH/shot.bmp" \
    DUSKMIRE_SCREENSHOT_AT="$AT" DUSKMIRE_FRAME_RATE=$RATE DUSKMIRE_SEED=1 \
    DUSKMIRE_FRAMES=$((LAST * RATE + 1)) "$ROOT/scripts/run.sh"
mkdir -p "$OUT"
for s in "${MOMENTS[@]}"; do
    # Half size, stripped of time stamps, so the same frame gives the same file.
    convert "$SCRATCH/shot-$s.bmp" -resize 50% -strip -define png:exclude-chunks=date,time "$OUT/default-${s}s.png"
    echo "written: $OUT/default-${s}s.png"
done
