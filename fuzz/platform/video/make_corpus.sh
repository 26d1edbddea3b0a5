#!/usr/bin/env bash
# Writes the seed corpus of fuzz_video_side_files: subtitle and rumble side
# files in the form the player reads (frame range, tab, key or strengths),
# each behind its selector byte (0 subtitles, 1 rumble).
set -euo pipefail
DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus/fuzz_video_side_files"
mkdir -p "$DIR"
write() { { printf '%b' "$1"; printf '%b' "$2"; } >"$DIR/$3"; }
write '\x00' '10\t20\tINTRO_01\n30\t40\tINTRO_02\n' subtitles
write '\x00' '10\t20\tINTRO_01\n30\t40\n50\t60\tNEVER\n' subtitles_short_line
write '\x00' "1\t2\t$(printf 'K%.0s' $(seq 1 90))\n3\t4\tNEXT\n" subtitles_long_key
write '\x01' '5\t6\t0.5;0.25\n8\t9\t1;1\n' rumble
write '\x01' '5\t6\t2.5;-1\n7\t7\tnan;inf\n' rumble_out_of_range
write '\x01' '5\t6\t0.5\n' rumble_one_strength
