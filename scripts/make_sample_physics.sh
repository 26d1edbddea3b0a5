#!/usr/bin/env bash
# Writes the sample game's physics streams into data/ with our stream
# writer (deterministic: a second run gives the same bytes). Run after
# scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/platform/physx/tools/pxswriter" --sample-data "${1:-$ROOT/data}"
