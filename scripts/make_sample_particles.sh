#!/usr/bin/env bash
# Writes the sample particle systems under data/FX with the particle system's
# own writer (a second run gives the same bytes). Run after scripts/build.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/build/src/Fx/Engine/ParticleSystem/tools/pswriter" --sample-data "${1:-$ROOT/data}"
