#!/usr/bin/env python3
"""Writes the sample's recorded inputs "data/Input/CryptWalk.Input",
"data/Input/MiniGames.Input" (the presses of the crypt's mini-game tour),
"data/Input/Struggles.Input" (the presses of its struggle pages) and
"data/Input/WarGame.Input" (the player's side of its war game).

The recorded-input format: a run of 28-byte records, each the 24 selective
entries' values (one byte each, 0..255 for 0..1) followed by the seconds
they hold as a little-endian float. Entry 0 is "Forward", 1 "Backward",
2 "StrafeTurnLeft", 3 "StrafeTurnRight". Deterministic: a second run gives
the same bytes.

Usage: make_sample_input.py [DATA_DIR]   (default: the repository's data/)
"""

import os
import struct
import sys

ENTRIES = 24
FORWARD, BACKWARD, TURN_LEFT, TURN_RIGHT, JUMP, RANGED_ATTACK, DIRECTIONAL_ATTACK = 0, 1, 2, 3, 10, 11, 12
SPECIAL, PARRY, SPECIAL_PLUS = 14, 15, 16
AREA_ATTACK = 13
DIGITAL_UP, DIGITAL_DOWN, DIGITAL_LEFT, DIGITAL_RIGHT = 20, 21, 22, 23

# (seconds, {entry: value 0..255}): rest, forward, forward while turning
# right, a jump on the spot and its landing, back, rest; once the crypt's
# script has put Kestrel before the nave's north wall (17.6 s in), a run into
# it; then, once the script has put Kestrel before the ossuary's ledge (19 s
# in), a run at it, a jump, the hang, a shuffle right, the climb and a walk
# on along the ledge's top. Then, with Kestrel hanging on the chapel's wall
# line (27 s in), a shuffle right onto its rune, the strike, the climb up
# onto the beam and a run along it. The hang decides twice a cycle of its
# loop, 0.4 s and 0.6 s apart: the ledge's pushes last 0.8 s, so one decision
# falls in each whatever the hang's phase, and end before the shuffle's
# second decision could shuffle again.
STEPS = [
    (1.0, {}),
    (1.5, {FORWARD: 255}),
    (1.0, {FORWARD: 255, TURN_RIGHT: 255}),
    (0.1, {}),
    (0.1, {JUMP: 255}),
    (1.9, {}),
    (0.9, {BACKWARD: 128}),
    (11.1, {}),
    (1.3, {FORWARD: 255}),
    (0.6, {}),
    (0.7, {FORWARD: 255}),
    (0.2, {FORWARD: 255, JUMP: 255}),
    (1.6, {}),
    (0.8, {TURN_RIGHT: 255}),
    (0.8, {}),
    (0.8, {FORWARD: 255}),
    (1.1, {}),
    (1.0, {FORWARD: 128}),
    (0.5, {}),
    (1.3, {}),
    (0.6, {TURN_RIGHT: 255}),
    (1.2, {}),
    (0.2, {DIRECTIONAL_ATTACK: 255}),
    (1.4, {}),
    (0.6, {FORWARD: 255}),
    (1.0, {}),
    (1.2, {TURN_RIGHT: 255}),
    (0.5, {}),
]



def taps(count, *entries):
    """count presses of 0.05 s, each followed by 0.05 s up, cycling over entries:
    ten a second, which every frame rate from 20 a second up plays as
    separate presses."""
    out = []
    for i in range(count):
        out += [(0.05, {entries[i % len(entries)]: 255}), (0.05, {})]
    return out


# The mini-game tour's presses, from the first page's start: a rest while
# Kestrel lands; "Jump" in the moment game's window (5.4-6 s); at 7 s
# "DirectionalAttack" tapped every 0.1 s for 1.2 s, then rest; at 10 s
# "Special" and "SpecialPlus" in turn every 0.1 s for 1.2 s; at 12 s taps for
# 0.6 s, then a pause until the quick-time event has launched its "UDLR"
# (14.2 s); from 14.6 s its four answers, "AreaAttack", "Jump",
# "DirectionalAttack" and "RangedAttack" (up, down, left, right), a quarter
# second apart; at 15.96 s "Parry" held for a second (the war game's life
# bars).
MINI_GAME_STEPS = ([(5.85, {}), (0.1, {JUMP: 255}), (1.05, {})]
                   + taps(12, DIRECTIONAL_ATTACK) + [(1.8, {})]
                   + taps(12, SPECIAL, SPECIAL_PLUS) + [(0.8, {})]
                   + taps(6, DIRECTIONAL_ATTACK) + [(2.0, {})]
                   + [step for button in (AREA_ATTACK, JUMP, DIRECTIONAL_ATTACK, RANGED_ATTACK)
                      for step in ((0.1, {button: 255}), (0.15, {}))]
                   + [(0.36, {}), (1.0, {PARRY: 255}), (0.5, {})])


# The struggle pages' presses, from the first struggle page's start: taps of
# "DirectionalAttack" from 1.5 s for 1.2 s and "AreaAttack" held 0.3 s after
# them (the mashing game); taps from 5.6 s for 3 s (the holding game's
# rhythm); "Backward" held from 11 s for 1.2 s (stick game A's pull); rest
# through stick game B; then "AreaAttack" at 21.5 s for 0.2 s (inside the
# dance's window, 20.6-22.4 s).
STRUGGLE_STEPS = ([(1.5, {})] + taps(12, DIRECTIONAL_ATTACK) + [(0.3, {AREA_ATTACK: 255}), (2.6, {})]
                  + taps(30, DIRECTIONAL_ATTACK) + [(2.4, {}), (1.2, {BACKWARD: 255}), (9.3, {}),
                                                   (0.2, {AREA_ATTACK: 255}), (5.1, {})])


def war_game_steps(seconds=900.0):
    """The war game's player, from the page's start: after 1.35 s of rest, a
    press each tenth of a second (0.05 s down, 0.05 s up, which every frame
    rate from 20 a second up plays as separate presses). The throw puts the
    cursor on the first piece it allows, already chosen; for it and then for
    the next ("RangedAttack" chooses the next and moves the cursor onto it)
    the cursor visits the piece's eight neighbours, each followed by
    "DirectionalAttack", which strikes, moves or raises a zombie there:
    south (towards the computer's side), south-west, south-east, east, west,
    north-west, north, north-east. Then "AreaAttack" ends a move in which
    nothing could be done. Presses while the computer moves change nothing.
    "Parry" is held from 16 s to 17 s (the pieces' life bars). The game runs
    on the world's clock and the page seeds the computer's tie-breaks, so the
    same presses meet the same moves: this player wins at the 201st turn,
    some 320 s into the page."""
    cycle = [DIGITAL_DOWN, DIRECTIONAL_ATTACK, DIGITAL_LEFT, DIRECTIONAL_ATTACK, DIGITAL_RIGHT, DIGITAL_RIGHT,
             DIRECTIONAL_ATTACK, DIGITAL_UP, DIRECTIONAL_ATTACK, DIGITAL_LEFT, DIGITAL_LEFT, DIRECTIONAL_ATTACK,
             DIGITAL_UP, DIRECTIONAL_ATTACK, DIGITAL_RIGHT, DIRECTIONAL_ATTACK, DIGITAL_RIGHT, DIRECTIONAL_ATTACK,
             RANGED_ATTACK] * 2 + [AREA_ATTACK]
    out, t, i = [(1.35, {})], 1.35, 0
    while t < seconds:
        parry = {PARRY: 255} if 16.0 <= t < 17.0 else {}
        out += [(0.05, {**parry, cycle[i % len(cycle)]: 255}), (0.05, dict(parry))]
        t += 0.1
        i += 1
    return out


def records(steps=STEPS):
    out = bytearray()
    for seconds, values in steps:
        row = bytearray(ENTRIES)
        for entry, value in values.items():
            row[entry] = value
        out += row + struct.pack("<f", seconds)
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")
    folder = os.path.join(data, "Input")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "CryptWalk.Input"), "wb") as f:
        f.write(records())
    with open(os.path.join(folder, "MiniGames.Input"), "wb") as f:
        f.write(records(MINI_GAME_STEPS))
    with open(os.path.join(folder, "Struggles.Input"), "wb") as f:
        f.write(records(STRUGGLE_STEPS))
    with open(os.path.join(folder, "WarGame.Input"), "wb") as f:
        f.write(records(war_game_steps()))


if __name__ == "__main__":
    main()
