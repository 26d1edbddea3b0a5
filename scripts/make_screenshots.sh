#!/usr/bin/env bash
# Writes docs/PLAYING.md's pictures of the default run: one OpenGL run of the
# sample as scripts/run.sh starts it (the menu, then the crypt by its
# recorded walk), each frame counting a twentieth of a second, with the
# frames at 16, 25 and 40 s kept as docs/default-16s.png, docs/default-25s.png
# and docs/default-40s.png: the settings a player gets, so on a software
# OpenGL its own cheaper preset. There, a second run draws the same moments
# with the video card's preset alone (DUSKMIRE_SOFTWARE_PRESET=0) as
# docs/default-16s-card.png and the like, the frame a graphics card draws.
# Settings, saves and the recording's copy go to a scratch folder, so the
# user's own are untouched.
#
#     scripts/make_screenshots.sh [folder]      (default: docs)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/docs}"
MOMENTS=(16 25 40)
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
RATE=20
LAST="${MOMENTS[${#MOMENTS[@]}-1]}"
AT="$(IFS=,; echo "${MOMENTS[*]}")"
mkdir -p "$OUT"

# One run into the scratch folder NAME; extra arguments are environment
# settings. Its log is NAME/log.txt.
run_moments() {
    local name="$1"
    shift
    local home="$SCRATCH/$name"
    mkdir -p "$home/config" "$home/data" "$home/state" "$home/runtime"
    chmod 700 "$home/runtime"
    env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$home/shot.bmp" \
        DUSKMIRE_SCREENSHOT_AT="$AT" DUSKMIRE_FRAME_RATE=$RATE DUSKMIRE_SEED=1 \
        DUSKMIRE_FRAMES=$((LAST * RATE + 1)) "$@" "$ROOT/scripts/run.sh" >"$home/log.txt" 2>&1
}

# Half size, stripped of time stamps, so the same frame gives the same file.
keep_moments() {
    local name="$1" suffix="$2"
    for s in "${MOMENTS[@]}"; do
        convert "$SCRATCH/$name/shot-$s.bmp" -resize 50% -strip -define png:exclude-chunks=date,time \
            "$OUT/default-${s}s$suffix.png"
        echo "written: $OUT/default-${s}s$suffix.png"
    done
}

run_moments player
keep_moments player ""
if grep -q "software rasterizer: its own preset on top of the card's" "$SCRATCH/player/log.txt"; then
    run_moments card DUSKMIRE_SOFTWARE_PRESET=0
    keep_moments card "-card"
fi
