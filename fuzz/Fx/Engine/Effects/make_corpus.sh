#!/usr/bin/env bash
# Writes the seed corpus of fuzz_effect_commands: the first byte picks the
# effect type (1 + byte % 46), then the pool's init text, the begin text and
# commands, one a line, as the sample levels' scripts give them.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="$HERE/corpus/fuzz_effect_commands"
mkdir -p "$OUT"
seed() { # name, type byte (octal), text
    printf "\\$2%b" "$3" >"$OUT/$1"
}
seed light 000 '\n\n?Color'
seed particlesystem 003 'fx.ps.xml\nfx.ps.xml\nend\n?Active'
seed rain 006 '\n\n'
seed fog 007 '\n600,6,1\n'
seed glass 010 '\nfx.ps.xml\n'
seed ambient 011 '\n200,50,30,1\n'
seed decals 013 '\nfx.ps.xml\n'
seed veins 024 '\n\n'
seed ray 025 '\n0,0.1,7,6,18\nend'
seed explosion 036 '\n(0.000000,0.000000,0.000000)\n'
seed wings 043 '\nKestrel\n'
seed thread 053 '\n\n'
