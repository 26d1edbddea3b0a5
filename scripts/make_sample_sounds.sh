#!/usr/bin/env bash
# Writes the sample sounds under data/Sounds (deterministic: fixed seeds, so a
# second run gives the same bytes). Run after scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/Sound/tools/soundwriter" --sample-data "${1:-$ROOT/data}"
