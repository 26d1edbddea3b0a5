// The emitter game objects embed: a playback record, a sample key and the
// channel it plays on. Owners call Play to start it and Update every step;
// a looping sound stops while it is inaudible (out volume 0.004 or less)
// and starts again once it reaches 0.005.
#pragma once

#include "Sound/SoundSystem.h"

struct sSoundEmitter {
    sSoundParams params;
    char key[SOUND_KEY_SIZE] = "";
    SoundChannel channel = nullptr;

    // Stops the channel, then takes the key (at most 31 characters; null: empty).
    void SetSound(const char* newKey);
    void Stop();
    const char* GetName() const { return key; }
    bool HasSound() const { return key[0] != 0; }
    bool Play();
    bool Update();
};

// "S_ReverbType" and "S_ReverbLevel": the listener's reverb, set by the sound
// trigger volumes.
int& SoundReverbType();
float& SoundReverbLevel();
// Position of listener 0 (the origin without a sound system).
V3D SoundListenerPosition();
