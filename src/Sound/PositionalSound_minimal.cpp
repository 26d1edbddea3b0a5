// Minimal positional sounds (see PositionalSound.h).
#include "Sound/PositionalSound.h"

void DeletePositionalSound(cPositionalSound* sound) {
    delete sound;
}
