// The frame animator of an animated texture: turns the engine clock into the
// index of the strip frame to show. Animated textures and the materials that
// use them own one each; the render core asks it for the frame whenever it
// binds the texture. Passes that drive a frame themselves pause it and set it.
#pragma once

#include <cstdint>

enum FrameAnimState { FRAMEANIM_REPR = 0, FRAMEANIM_PAUSA = 1, FRAMEANIM_FUND_PAUSA = 2, FRAMEANIM_FIN = 3 };

// "REPR", "PAUSA", "FUND_PAUSA", "FIN"; null beyond 3.
const char* GetFrameAnimStateName(int state);

// The engine frame counter the animators compare (the render core's).
extern const uint32_t* const g_frameAnimCounter;

class CTextureFrameAnim {
public:
    CTextureFrameAnim() = default;
    // Speed, frame count and loop frame of another animator, finished.
    explicit CTextureFrameAnim(const CTextureFrameAnim* from);

    void Start();
    void Play() { state = FRAMEANIM_REPR; }
    void Pause() { state = FRAMEANIM_PAUSA; }
    void Stop() { state = FRAMEANIM_FIN; }
    void SetFrame(int n);
    void SetFrame(float x);
    // Answers true (an animator is always there to take them).
    bool SetSpeedAndLoop(float newSpeed, int newLoopFrame);
    // Updates at most once per engine frame, however often it is asked.
    int GetFrame() {
        const int32_t now = int32_t(*g_frameAnimCounter);
        if (now != lastFrameNumber) {
            Update();
            lastFrameNumber = now;
        }
        return frame;
    }
    void Update();

    float speed = 25.0f;
    int32_t frameCount = 0;
    int32_t loopFrame = -1; // negative: stop on the last frame
    float lastStep = 0;
    int32_t frame = 0;
    float position = 0;
    int32_t state = FRAMEANIM_FIN;
    float fadeRate = 0;
    float fadeFactor = 0;
    uint32_t lastTime = 0;
    int32_t lastFrameNumber = -1;
};

// The engine clock the animators read, in milliseconds (the application
// time by default; tests and tools give their own).
using FrameAnimClock = uint32_t (*)();
void SetFrameAnimClock(FrameAnimClock clock);
uint32_t FrameAnimClockMs();
