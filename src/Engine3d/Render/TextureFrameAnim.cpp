/*
 * Turns a millisecond clock into the index of a strip frame. Update adds speed times elapsed
 * seconds to position while playing and truncates position to get frame, so code that sets one
 * must set the other. The clock is a single function pointer shared by the animators, and passing
 * null restores the default.
 */
#include "Engine3d/Render/TextureFrameAnim.h"

#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderCore.h"

namespace {

const char* const kStateNames[] = {"REPR", "PAUSA", "FUND_PAUSA", "FIN"};

uint32_t AppClockMs() {
    return uint32_t(double(FrameTimer(TIMER_GETAPPTIME)) * 1000.0);
}

FrameAnimClock g_clock = AppClockMs;

} // namespace

const uint32_t* const g_frameAnimCounter = &GlobalFrameCounter();

const char* GetFrameAnimStateName(int state) {
    return state >= 0 && state < 4 ? kStateNames[state] : nullptr;
}

void SetFrameAnimClock(FrameAnimClock clock) {
    g_clock = clock ? clock : AppClockMs;
}

uint32_t FrameAnimClockMs() {
    return g_clock();
}

CTextureFrameAnim::CTextureFrameAnim(const CTextureFrameAnim* from) {
    if (from) {
        speed = from->speed;
        frameCount = from->frameCount;
        loopFrame = from->loopFrame;
    }
}

void CTextureFrameAnim::Start() {
    lastTime = FrameAnimClockMs();
    lastStep = 0;
    position = 0;
    frame = 0;
    state = FRAMEANIM_REPR;
}

void CTextureFrameAnim::SetFrame(int n) {
    frame = n;
    position = float(n);
}

void CTextureFrameAnim::SetFrame(float x) {
    position = x;
    frame = int32_t(x);
}

bool CTextureFrameAnim::SetSpeedAndLoop(float newSpeed, int newLoopFrame) {
    speed = newSpeed;
    loopFrame = newLoopFrame;
    return true;
}

void CTextureFrameAnim::Update() {
    if (state == FRAMEANIM_FIN)
        return;
    const uint32_t clock = FrameAnimClockMs();
    float dt = float(clock - lastTime) * 0.001f;
    // Taken while paused too, so resuming does not jump. The unsigned difference above stays right
    // when the clock wraps past 32 bits.
    lastTime = clock;
    if (dt > 0.1f)
        dt = 0.1f;
    if (state == FRAMEANIM_REPR)
        position += speed * dt;
    lastStep = dt;
    frame = int32_t(position);
    if (frame >= frameCount) {
        // A loop frame outside the strip would hand out frames beyond it.
        if (loopFrame >= 0 && loopFrame < frameCount) {
            // Keeps the fraction: position 8.3 of 8 frames with loop frame 2 becomes 2.3.
            position = position - float(frameCount) + float(loopFrame);
            frame = int32_t(position);
        } else {
            frame = frameCount - 1;
            // Just below the end, so truncation still gives the last frame: 7.9999 for 8 frames.
            position = float(frameCount) - 0.0001f;
            state = FRAMEANIM_FIN;
        }
    }
    // Catches a negative speed, and an empty strip, where the branch above yields -1.
    if (frame < 0) {
        frame = 0;
        position = 0;
    }
}
