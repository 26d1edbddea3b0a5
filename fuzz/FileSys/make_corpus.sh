#!/usr/bin/env bash
# Writes the seed corpora of fuzz_pack_index and fuzz_chunk_reader with our
# own pack and chunk writers (build/ must hold the filesys_seeds tool).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
TOOL="${FILESYS_SEEDS:-$ROOT/build/src/FileSys/tools/filesys_seeds}"
mkdir -p "$HERE/corpus/fuzz_pack_index" "$HERE/corpus/fuzz_chunk_reader"
"$TOOL" "$HERE/corpus/fuzz_pack_index" "$HERE/corpus/fuzz_chunk_reader"
