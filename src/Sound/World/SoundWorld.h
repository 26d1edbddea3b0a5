// The parts of sound that read the world: combat music's fight detection,
// the object entity a voice follows and the world timer's time. The program
// installs them into the sound system's world hooks.
#pragma once

// True when player 0 is a walking character with an action class other than
// "Kestrel", or when a walking character hostile to the player (group index
// 0 or 4) is active, has an AI object and is alive.
bool SoundWorldFightDetected();
void InstallSoundWorldHooks();
