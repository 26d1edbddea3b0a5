// Small helpers the puzzle items share.
#pragma once

#include "Engine3d/Engine/Sprite2D.h"

#include <climits>
#include <cmath>
#include <strings.h>

namespace puzzle {

inline bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Truncation toward zero kept inside int (NaN gives 0): script numbers
// of any size convert without undefined behaviour.
inline int ToInt(double v) {
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// The sprite's texture rectangle set to a frame's.
inline void ShowFrame(CSprite2D* s, int frame) {
    float tl[2], br[2];
    s->GetFrameUV(frame, tl, br);
    s->leftU = tl[0];
    s->topV = tl[1];
    s->rightU = br[0];
    s->bottomV = br[1];
}

inline void FrameSize(CSprite2D* s, int frame, float* w, float* h) {
    int iw = 0, ih = 0;
    s->GetFrameRect(frame, &iw, &ih);
    *w = float(iw);
    *h = float(ih);
}

// A sprite of the file with a blend mode and load flags, white.
inline CSprite2D* NewSprite(const char* file, int blend, uint32_t flags) {
    auto* s = new CSprite2D(file, nullptr, blend, flags);
    s->colour = 0xFFFFFFFFu;
    return s;
}

} // namespace puzzle
