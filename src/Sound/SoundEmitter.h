// A sound emitter as level machinery drives it (a named sample with volume,
// pan, pitch ratio and a 3D flag, started, stopped and updated), the
// listener's reverb settings "S_ReverbType" and "S_ReverbLevel", and one-shot
// sounds at a world position.
//
// Minimal until the sound system is built: nothing is heard; an emitter
// keeps what it was told (playing state, last volume, pan and pitch, counts)
// and a one-shot sound goes to the sound system object's last-sample record.
#pragma once

#include "Global/Math/Vector.h"

#include <string>

struct sSoundEmitter {
    std::string name;
    bool playing = false;
    bool is3D = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f; // ratio
    int plays = 0, stops = 0, updates = 0;

    bool HasSound() const { return !name.empty(); }
    void Play() {
        playing = true;
        ++plays;
    }
    void Stop() {
        playing = false;
        ++stops;
    }
    void Update() { ++updates; }
};

// The listener's reverb: type (negative: none) and level 0..1.
int& SoundReverbType();
float& SoundReverbLevel();
// Position of listener 0 (the origin without a sound system).
V3D SoundListenerPosition();
// A one-shot sample at a position (nothing happens without a sound system).
void PlayAtPosition(const char* sample, const V3D& position, float volume);
