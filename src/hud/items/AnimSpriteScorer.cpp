// The animated sprite (a looping range of frames) and the gradient (the
// sprite as a quad with four corner colours).
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "hud/core/Scorer.h"

#include <strings.h>

namespace {

// Extends the plain sprite item with frame cycling and with a colour for each corner. Property
// names are matched here without regard to case, and what does not match goes on to the base
// sprite; 3 reports an integer handled, 2 a float, 0 a refusal. The cycling item picks its frame
// just before the base draws it, while the gradient item draws its quad itself.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

} // namespace

int cAnimSpriteScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    auto integer = [&](int& field) {
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    };
    if (value) {
        if (Is(p, "FirstAnimIndex")) {
            integer(FirstAnimIndex);
            // Jumping to the new first frame keeps the index inside the range, without which
            // Animate would stand still.
            if (set)
                SpriteIndex = uint8_t(*value);
            return 3;
        }
        if (Is(p, "LastAnimIndex"))
            return integer(LastAnimIndex);
        if (Is(p, "FirstAnimIndexAfterLoop"))
            return integer(FirstAnimIndexAfterLoop);
        // Write only: a read falls through to the base, and writing 0 is accepted without effect.
        if (set && Is(p, "Reset")) {
            if (*value != 0) {
                SpriteIndex = uint8_t(FirstAnimIndex);
                frameTimer = 0;
            }
            return 3;
        }
    }
    if (number && Is(p, "TimeBetweenFrames")) {
        if (set)
            TimeBetweenFrames = float(*number);
        else
            *number = TimeBetweenFrames;
        return 2;
    }
    return cSpriteScorer::SetProperty(p, set, text, number, value);
}

void cAnimSpriteScorer::Animate(float step) {
    // Frames count from 1 here; an unset or reversed range, or an index outside it, holds the
    // current frame.
    if (!IsMultiSprite || FirstAnimIndex <= 0 || LastAnimIndex <= 0 || LastAnimIndex < FirstAnimIndex ||
        SpriteIndex < FirstAnimIndex || SpriteIndex > LastAnimIndex)
        return;
    frameTimer += step;
    if (frameTimer < TimeBetweenFrames)
        return;
    // One frame a Render at most: a long step leaves the rest on the timer.
    SpriteIndex = uint8_t(SpriteIndex + 1);
    frameTimer -= TimeBetweenFrames;
    // With first 1, last 10 and after-loop 5 the run is 1 to 10, then 5 to 10 repeatedly; -1 goes
    // back to the first frame.
    if (SpriteIndex > LastAnimIndex)
        SpriteIndex = uint8_t(FirstAnimIndexAfterLoop == -1 ? FirstAnimIndex : FirstAnimIndexAfterLoop);
}

void cAnimSpriteScorer::Render(int layerIndex) {
    // The step comes from layer 0 whichever layer is drawing; without that layer the timer stands
    // still.
    const cScorer* first = GetScorerLayer(0);
    Animate(first ? first->step : 0.0f);
    cSpriteScorer::Render(layerIndex);
}

int cGradientScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    if (value) {
        if (Is(p, "ColorSelected")) {
            if (!set) {
                *value = ColorSelected;
                return 3;
            }
            // Only the four corners exist.
            if (*value < 0 || *value > 3)
                return 0;
            ColorSelected = *value;
            return 3;
        }
        int shift = -1;
        if (Is(p, "Red"))
            shift = 16;
        else if (Is(p, "Green"))
            shift = 8;
        else if (Is(p, "Blue"))
            shift = 0;
        else if (Is(p, "Alpha"))
            shift = 24;
        if (shift >= 0) {
            uint32_t& c = corners[ColorSelected & 3];
            // Replaces one byte of the selected corner: Red = 64 turns 0xFF102030 into 0xFF402030.
            if (set)
                c = (c & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
            else
                *value = int((c >> shift) & 0xFFu);
            return 3;
        }
    }
    return cSpriteScorer::SetProperty(p, set, text, number, value);
}

void cGradientScorer::Render(int) {
    if (!sprite)
        return;
    sprite->colour = 0xFFFFFFFFu;
    sprite->x = x;
    sprite->y = y;
    // Points, texture coordinates and corner colours share one order, so ColorSelected 2 is the
    // corner at (1, 1).
    const V3D points[4] = {V3D(0, 0, 0), V3D(1, 0, 0), V3D(1, 1, 0), V3D(0, 1, 0)};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    sprite->Draw(points, uv, corners, 4, 6);
}
