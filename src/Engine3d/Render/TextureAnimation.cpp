// Texture frame animation: stepping, wrapping to the restart frame, stopping.
#include "Engine3d/Render/TextureAnimation.h"

void TextureAnimation::Start(float now) {
    currentFrame = 0;
    phase = 0;
    lastTime = now;
    state = 1;
}

// Wraps past the end (10 of 8 frames gives 2) and ignores negative frames; phase and state stay as
// they were.
void TextureAnimation::SetFrame(int frame) {
    if (frameCount > 0 && frame >= 0)
        currentFrame = frame % frameCount;
}

void TextureAnimation::Advance(float now) {
    float step = now - lastTime;
    // Stored even while stopped, so idle time is not played back later.
    lastTime = now;
    if (state != 1 || frameCount <= 0 || step <= 0)
        return;
    if (step > 0.1f)
        step = 0.1f;
    phase += step * fps;
    // One step can pass several frames: phase 0.4 plus 0.1 s at 25 fps is 2.9, two frames and 0.9
    // left.
    while (phase >= 1) {
        phase -= 1;
        if (currentFrame + 1 < frameCount) {
            ++currentFrame;
        } else if (restartFrame < 0) {
            state = 0; // stays on the last frame
            phase = 0;
            return;
        } else {
            currentFrame = restartFrame < frameCount ? restartFrame : 0;
        }
    }
}
