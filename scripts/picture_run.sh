# Sourced by the picture scripts: one OpenGL run of scripts/run.sh with a
# console line, settings and saves in a scratch folder (the user's own are
# untouched), and the kept frame written at half size as a PNG stripped of
# time stamps, so the same frame gives the same file.
#
#     picture_run OUT CONSOLE RATE FRAMES [AT]
#
# RATE is frames a second of the frame clock; the last of FRAMES frames is
# kept, or with AT the one at AT seconds.
picture_run() {
    local out="$1" console="$2" rate="$3" frames="$4" at="${5:-}"
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    PICTURE_SCRATCH="$(mktemp -d)"
    trap 'rm -rf "$PICTURE_SCRATCH"' EXIT
    local scratch="$PICTURE_SCRATCH"
    mkdir -p "$scratch/config" "$scratch/data" "$scratch/state" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    local shot="$scratch/shot.bmp"
    [ -n "$at" ] && shot="$scratch/shot-$at.bmp"
    (
        [ -n "$at" ] && export DUSKMIRE_SCREENSHOT_AT="$at"
        XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" \
            XDG_RUNTIME_DIR="$scratch/runtime" DUSKMIRE_RENDER=gl DUSKMIRE_SCREENSHOT="$scratch/shot.bmp" \
            DUSKMIRE_CONSOLE="$console" DUSKMIRE_FRAME_RATE="$rate" DUSKMIRE_SEED=1 DUSKMIRE_FRAMES="$frames" \
            "$root/scripts/run.sh"
    )
    mkdir -p "$(dirname "$out")"
    convert "$shot" -resize 50% -strip -define png:exclude-chunks=date,time "$out"
    echo "written: $out"
}
