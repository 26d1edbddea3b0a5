// The menu slider: a bar and a knob from one sheet, the knob following the
// layer's cursor while a press that began on the focused slider is held.
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/items/SpriteScorer.h"

#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

// Turns a cursor's horizontal position into a value between two limits and draws the bar and knob
// that show it. Scripts configure the item through SetProperty and VectorProperty, and Render then
// drives it: it takes the knob's place from KnobFraction, calls Update for input, and draws.
// Update and Render both measure the bar with FrameSize and MarginSize, so the cursor mapping and
// the drawn knob agree. The sheet's colour is shared by all draws and is changed briefly for the
// focus pulse.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// An empty first name never matches, so an unnamed item does not count as focused when the layer's
// focused name is empty too.
bool SameName(const CName& a, const CName& b) {
    return a.c_str() && b.c_str() && *a.c_str() && !strcasecmp(a.c_str(), b.c_str());
}

} // namespace

cSliderScorer::cSliderScorer() {
    x = 320;
    y = 240;
    UpdateLocalPos();
    LoadFrameSprite(0x20, "2D/white.alpha.tga");
}

cSliderScorer::~cSliderScorer() {
    delete frameSprite;
    frameSprite = nullptr;
}

// The result names the holder that was used: 1 for text, 2 for number, 3 for integer, 0 for a null
// name. A name handled here for one holder still falls through to the base class when that holder
// is null.
int cSliderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    // Dereferences value without a test, so it may be called only inside the block that has
    // checked value.
    auto integer = [&](int& field) {
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    };
    auto num = [&](float& field) {
        if (set)
            field = float(*number);
        else
            *number = field;
        return 2;
    };
    if (value) {
        if (Is(p, "HighRes"))
            return integer(HighRes);
        if (Is(p, "BlendingMode"))
            return integer(blendMode);
        if (Is(p, "BackSpriteIndex"))
            return integer(BackSpriteIndex);
        if (Is(p, "FocusBackSpriteIndex"))
            return integer(FocusBackSpriteIndex);
        if (Is(p, "SliderSpriteIndex"))
            return integer(SliderSpriteIndex);
        if (Is(p, "FocusSpriteIndex"))
            return integer(FocusSpriteIndex);
        if (frameSprite) {
            // The shift picks the byte of the 0xAARRGGBB colour, and -1 means the name is no
            // channel. Setting Green to 0x80 on 0xFFFFFFFF clears bits 8 to 15 and gives
            // 0xFFFF80FF.
            int shift = Is(p, "Red") ? 16 : Is(p, "Green") ? 8 : Is(p, "Blue") ? 0 : Is(p, "Alpha") ? 24 : -1;
            if (shift >= 0) {
                uint32_t& c = frameSprite->colour;
                if (set)
                    c = (c & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
                else
                    *value = int((c >> shift) & 0xFFu);
                return 3;
            }
            if (Is(p, "Unit")) {
                if (set)
                    frameSprite->unitSize = *value != 0 ? 1 : 0;
                else
                    *value = frameSprite->unitSize ? 1 : 0;
                return 3;
            }
        }
    }
    // HighRes is read at this moment to choose the load flags, so it has to be set before File.
    // FrameSize reads it again at each measurement.
    if (text && set && Is(p, "File")) {
        const std::string file = *text ? *text : "";
        LoadFrameSprite(HighRes ? 0x10060u : 0x60u, file.c_str());
        return 1;
    }
    if (text && set && Is(p, "OnChange")) {
        OnChange.SetFunc(*text);
        return 1;
    }
    if (number) {
        if (Is(p, "Value")) {
            if (!set)
                return num(Value);
            // A scripted write is clamped but does not call OnChange; that happens in Update
            // alone. With limits 0 and 10, writing 14 stores 10. MaxValueForced is not applied
            // here.
            previousValue = Value;
            float v = float(*number);
            if (v < MinValue)
                v = MinValue;
            if (v > MaxValue)
                v = MaxValue;
            Value = v;
            return 2;
        }
        if (Is(p, "ValueStep"))
            return num(ValueStep);
        if (Is(p, "MinValue"))
            return num(MinValue);
        if (Is(p, "MaxValue"))
            return num(MaxValue);
        if (Is(p, "MarginSize"))
            return num(MarginSize);
        if (Is(p, "MaxValueForced"))
            return num(MaxValueForced);
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cSliderScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (!p)
        return false;
    // Without a sheet there is no colour to reach, and the name goes on to the base class.
    if (Is(p, "Color") && frameSprite) {
        uint32_t& c = frameSprite->colour;
        if (set) {
            c = PackScorerColor(*vx, *vy, *vz, *vw);
        } else {
            *vx = float((c >> 16) & 0xFF);
            *vy = float((c >> 8) & 0xFF);
            *vz = float(c & 0xFF);
            *vw = float(c >> 24);
        }
        return true;
    }
    // Both limits change together and Value is left as it is, so a value outside the new range
    // stays there until it is next written or dragged.
    if (Is(p, "MMValue")) {
        if (set) {
            MinValue = *vx;
            MaxValue = *vy;
        } else {
            *vx = MinValue;
            *vy = MaxValue;
        }
        return true;
    }
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

// Sizes come from the frame's texture coordinates. A frame spanning 0.5 of the sheet's width is
// 128 wide, or 64 with HighRes. Without a sheet both sizes are 0.
void cSliderScorer::FrameSize(int frame, float* width, float* height) {
    float tl[2] = {0, 0}, br[2] = {0, 0};
    if (frameSprite)
        frameSprite->GetFrameUV(frame, tl, br);
    // Frames are measured as if the sheet were 256 x 64.
    const float k = HighRes ? 0.5f : 1.0f;
    *width = (br[0] - tl[0]) * 256.0f * k;
    *height = (br[1] - tl[1]) * 64.0f * k;
}

// With limits 10 and 20, a value of 15 gives 0.5. Equal limits give 0 instead of a division by
// zero. The result is not clamped.
float cSliderScorer::KnobFraction() const {
    const float range = MaxValue - MinValue;
    return range != 0 ? (Value - MinValue) / range : 0.0f;
}

// A drag starts on the step where accept goes down while the slider is focused, so a press begun
// elsewhere and moved onto it has no effect. Losing focus pauses the drag, and only releasing
// accept ends it. Returns whether the slider is focused.
bool cSliderScorer::Update(int layerIndex) {
    cScorer* owner = GetScorerLayer(layerIndex);
    const bool focused = owner && SameName(name, owner->focusedName);
    // The old state has to be saved before acceptDown is overwritten, since the two together
    // reveal the start of a press.
    acceptDownBefore = acceptDown;
    const cInputAction* accept = GetAction(0, MENU_Accept);
    // The index is checked before it is used on current, because a layer index outside 0 to 3 has
    // no input entry here.
    acceptDown = accept && layerIndex >= 0 && layerIndex < 4 && accept->current[layerIndex] > 0.5f;
    if (!acceptDown)
        dragging = false;
    else if (!acceptDownBefore && focused)
        dragging = true;
    // Without a cursor there is nothing to follow.
    if (focused && acceptDown && dragging && owner->cursorItem) {
        float bw = 0, bh = 0;
        FrameSize(BackSpriteIndex, &bw, &bh);
        // The knob's centre travels between the two margins. With a bar 200 wide and margins of 10
        // the span is 180, so a cursor 100 to the right of x gives (100 - 10) / 180 = 0.5.
        const float span = bw - 2 * MarginSize;
        float t = span != 0 ? (owner->cursorItem->x - (x + MarginSize)) / span : 0.0f;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        // A NaN passes both clamp comparisons unchanged and is caught here because it does not
        // equal itself.
        if (!(t == t))
            t = 0;
        previousValue = Value;
        Value = MinValue + t * (MaxValue - MinValue);
        // A cap of 0 or less is switched off. With limits 0 and 100 and a cap of 60, dragging to
        // 0.8 yields 80 and stores 60.
        if (MaxValueForced > 0 && Value > MaxValueForced)
            Value = MaxValueForced;
        // Holding the knob still sends nothing, because the callback needs a changed value. The
        // layer is pushed before the name.
        if (Value != previousValue && OnChange.IsSet()) {
            OnChange.PushInt(layerIndex);
            OnChange.PushString(name.c_str() ? name.c_str() : "");
            OnChange.Call(true);
        }
    }
    return focused;
}

void cSliderScorer::Render(int layerIndex) {
    float bw = 0, bh = 0, kw = 0, kh = 0;
    FrameSize(BackSpriteIndex, &bw, &bh);
    FrameSize(SliderSpriteIndex, &kw, &kh);
    // The knob shows the value the frame began with.
    const float t = KnobFraction();
    // Update runs ahead of the sheet test, so dragging and OnChange work even when nothing can be
    // drawn.
    const bool focused = Update(layerIndex);
    if (!frameSprite)
        return;
    // The knob's top sits at y and the bar is centred on it: a knob 40 high and a bar 20 high put
    // the bar at y + 10.
    const float barY = y + kh / 2 - bh / 2;
    // Inverse of the mapping in Update. For a bar of 200, margins of 10, a knob 20 wide and t of
    // 0.5, the left edge is x + 90 and the centre x + 100.
    const float knobX = x + MarginSize + (bw - 2 * MarginSize) * t - kw / 2;
    frameSprite->DrawFrameAt(BackSpriteIndex, x, barY);
    frameSprite->DrawFrameAt(SliderSpriteIndex, knobX, y);
    const cScorer* owner = GetScorerLayer(layerIndex);
    const bool parentFocused = owner && parent && SameName(parent->name, owner->focusedName);
    if (FocusSpriteIndex != 0 && (focused || parentFocused)) {
        const uint32_t colour = frameSprite->colour;
        const long long k = (long long)(owner ? owner->time * 680.0f : 0.0f);
        // The remainder runs from 0 to 254, so alpha falls from 255 to 128 and climbs back, about
        // every 0.375 of a time unit (255 / 680).
        const uint32_t alpha = uint32_t(128 + std::llabs(k % 255 - 127));
        frameSprite->colour = alpha << 24 | 0x00FFFFFFu;
        frameSprite->DrawFrameAt(BackSpriteIndex, x, barY);
        frameSprite->DrawFrameAt(FocusSpriteIndex, knobX, y);
        // The pulse borrowed the sheet's own colour. Without this restore the next frame and the
        // colour properties would see the pulsing white.
        frameSprite->colour = colour;
    }
}
