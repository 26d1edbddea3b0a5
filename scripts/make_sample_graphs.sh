#!/usr/bin/env bash
# Writes the navigation graphs of the sample levels (deterministic: a second
# run gives the same bytes). For each level of the list it clears
# "data/Levels/<Level>/AI" and runs the game headless on data/ with that
# level loaded at the first frame; the level's graph script finds no graph
# there and builds floor graph 0 and 3D graph 0 for the level's walking
# class, writing their list, point, header and text files, and logs
# "Graphs: <level> built" (the level's name in lower case). Settings and
# saves go to a scratch folder. A level added to the samples joins LEVELS.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LEVELS=(Crypt Arena 1_1_Besieged_Village BossHalls BossArena)
# Levels named on the command line are built alone.
[ "$#" -eq 0 ] || LEVELS=("$@")
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
for LEVEL in "${LEVELS[@]}"; do
    NAME="$(echo "$LEVEL" | tr '[:upper:]' '[:lower:]')"
    rm -rf "$ROOT/data/Levels/$LEVEL/AI"
    # The list files go into the folder; the build makes none of its own.
    mkdir -p "$ROOT/data/Levels/$LEVEL/AI"
    RUN="$SCRATCH/$LEVEL"
    mkdir -p "$RUN/config" "$RUN/data" "$RUN/state" "$RUN/runtime"
    chmod 700 "$RUN/runtime"
    LOG="$RUN/run.log"
    # A graph measured for many classes (the arena's fighters) builds for
    # longer than a script step may run in play.
    XDG_CONFIG_HOME="$RUN/config" XDG_DATA_HOME="$RUN/data" XDG_STATE_HOME="$RUN/state" \
        XDG_RUNTIME_DIR="$RUN/runtime" DUSKMIRE_SETTINGS="LuaStepTimeLimit 0" \
        DUSKMIRE_CONSOLE="Game.LoadLevel(\"Levels/$LEVEL\")" \
        DUSKMIRE_FRAMES="${DUSKMIRE_FRAMES:-40}" "$ROOT/scripts/run.sh" >"$LOG" 2>&1 || true
    if ! grep -q "Graphs: $NAME built" "$LOG"; then
        grep -i "graph\|error" "$LOG" | tail -20 >&2 || true
        echo "the graphs of $LEVEL were not built" >&2
        exit 1
    fi
    grep "Graphs: $NAME" "$LOG"
    ls "$ROOT/data/Levels/$LEVEL/AI"
done
