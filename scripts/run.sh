#!/usr/bin/env bash
# Sets up, builds and runs the game on the bundled sample data (headless
# unless DUSKMIRE_WINDOW=1 and a display is present). Extra arguments go
# to the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
cd "$ROOT/data"
exec "$ROOT/build/src/Main/App/duskmire" "$@"
