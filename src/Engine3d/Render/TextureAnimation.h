// Frame animation of a texture: frames per second, frame count, the frame to
// restart from after the last one (negative: stop on the last frame).
#pragma once

struct TextureAnimation {
    float fps = 25;
    int frameCount = 0;
    int restartFrame = 0;
    int currentFrame = 0;
    int state = 0; // 1 while playing
    float lastTime = 0;
    float phase = 0;

    TextureAnimation() = default;
    TextureAnimation(float framesPerSecond, int count, int restart)
        : fps(framesPerSecond), frameCount(count), restartFrame(restart) {}
    void Start(float now);
    void SetFrame(int frame);
    // Advances by the time since the last step (at most 0.1 s per step).
    void Advance(float now);
};
