// Playback of one animation instance, in frames, with root motion.
//
// An update walks the time forward span by span: a span never passes the
// last frame, so a looping animation wraps within the update (its last and
// first frames are one pose) and the root track's motion is summed per span,
// never across the jump back to the first frame. Root motion, root height and
// the loop count describe only the last update.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CAnimNodo;

class CAnimPlayer {
public:
    enum { PLAYING = 0, PAUSED = 1, STOPPED = 3 };

    float frameRate = 25.0f;
    float speed = 1.0f;
    float blendTime = 0.12f;
    uint8_t noLoop = 0;
    uint8_t verticalMotion = 0;
    V3D rootMotion;
    V3D rootHeight;
    int32_t loops = 0;
    CAnimNodo* rootTrack = nullptr;
    V3D rootOffset;
    int32_t firstFrame = 0;
    int32_t frameCount = 0;
    float time = 0.0f;
    int32_t state = STOPPED;
    V3D cachedRootPosition;
    float cachedTime = 0.0f;

    void SetRange(int first, int count) {
        firstFrame = first;
        frameCount = count;
    }
    void Stop() { state = STOPPED; }
    void Pause() { state = PAUSED; }
    void Resume() { state = PLAYING; }
    void SetTime(float t);
    void Restart() { SetTime(float(firstFrame)); }
    V3D SampleRoot(float t, bool force);
    bool SampleRootPose(float t, V3D* position, V4D* rotation, bool subtractOffset);
    bool Update(float dt, bool vertical);
    bool AdvanceSpan(float& from, float& to, float& target);
};
