#!/usr/bin/env bash
# Writes the sample game's models and animations into data/ with our scene
# writer (deterministic: a second run gives the same bytes). Run after
# scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/Engine3d/Engine/tools/m3dwriter" --sample-data "${1:-$ROOT/data}"
