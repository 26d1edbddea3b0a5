#!/usr/bin/env bash
# Writes the seed corpus of fuzz_savecipher: a capacity byte followed by
# streams of 0..40 bytes of noise (the decipher is keyed, so noise serves as
# well as real streams for finding bounds faults).
set -euo pipefail
DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus/fuzz_savecipher"
mkdir -p "$DIR"
for n in 0 15 16 17 31 32 33 48; do
    { printf '\x10'; head -c "$n" /dev/urandom; } >"$DIR/stream_$n"
done
