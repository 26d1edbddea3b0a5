#!/usr/bin/env bash
# Writes the picture-structure check's two fixed pictures of the default
# run's 16 s moment (tests/pictures/): crypt-16s-full.bmp, the video card's
# frame (the software preset off), and crypt-16s-grid.bmp, the frame the
# software preset drew before the frame without HDR targets went to the back
# buffer: a blur under an 8-pixel grid of bright lines, the check's failing
# case. That one comes from the commit before the fix (GRID_COMMIT), built in
# a scratch work tree. Each is the shot at half size, then its 256 x 144
# middle-bottom piece (walls and floor), as uncompressed BMP.
#
#     scripts/make_structure_pictures.sh [folder]     (default: tests/pictures)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/tests/pictures}"
GRID_COMMIT="${GRID_COMMIT:-4cbdf6bb}"
SCRATCH="$(mktemp -d)"
cleanup() {
    git -C "$ROOT" worktree remove --force "$SCRATCH/tree" >/dev/null 2>&1 || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT

# One OpenGL run of the sample's default start (menu, then the crypt's
# recorded walk) with program EXE, its 16 s frame kept as SHOT.
shot_at_16() {
    local exe="$1" shot="$2"
    shift 2
    local home="$SCRATCH/home.$RANDOM"
    mkdir -p "$home/config" "$home/state" "$home/runtime" "$home/data/Quellworks/DuskmireVyr"
    chmod 700 "$home/runtime"
    for recording in CryptWalk.Input MiniGames.Input Struggles.Input; do
        cp "$ROOT/data/Input/$recording" "$home/data/Quellworks/DuskmireVyr/"
    done
    (cd "$ROOT/data" && env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_HEADLESS=1 \
        DUSKMIRE_SCREEN=1280x720 DUSKMIRE_SCREENSHOT="$home/shot.bmp" DUSKMIRE_SCREENSHOT_AT=16 \
        DUSKMIRE_DRAW_BEFORE_SHOTS=0.05 DUSKMIRE_FRAME_RATE=20 DUSKMIRE_SEED=1 DUSKMIRE_FRAMES=321 "$@" \
        "$exe" >"$home/log.txt" 2>&1)
    convert "$home/shot-16.bmp" -resize 50% -crop 256x144+128+144 +repage -strip BMP3:"$shot"
    echo "written: $shot"
}

mkdir -p "$OUT"
"$ROOT/scripts/build.sh" release --target duskmire
shot_at_16 "$ROOT/build/src/Main/App/duskmire" "$OUT/crypt-16s-full.bmp" DUSKMIRE_SOFTWARE_PRESET=0

git -C "$ROOT" worktree add --detach "$SCRATCH/tree" "$GRID_COMMIT" >/dev/null
(cd "$SCRATCH/tree" && scripts/build.sh release --target duskmire)
shot_at_16 "$SCRATCH/tree/build/src/Main/App/duskmire" "$OUT/crypt-16s-grid.bmp"
