// The gauge bar: shared value with an automatic run toward an end, a blink,
// a background frame and the fill drawn from two frames of the sheet.
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "World/WorldClock.h"
#include "hud/core/ScorerLayout.h"
#include "hud/settings/TextSettings.h"

#include <cstring>
#include <strings.h>

namespace {

// Draws a gauge whose value, speed, stop value and run mode lie in the shared text settings, while
// range, frames, colours and blink belong to the item. Script properties write both kinds. Each
// Render first moves the value by the world timer's delta and then draws the background and the
// fill, so a bar without a sprite still runs. Because the value is shared, each bar that renders
// takes its own step on it.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Byte shift of a colour property's last word: Red, Green, Blue, Alpha.
int ChannelShift(const char* suffix) {
    if (Is(suffix, "Red"))
        return 16;
    if (Is(suffix, "Green"))
        return 8;
    if (Is(suffix, "Blue"))
        return 0;
    if (Is(suffix, "Alpha"))
        return 24;
    // A negative shift tells the caller that the word names no channel, and it goes on to the next
    // group or the base.
    return -1;
}

} // namespace

int cBarScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    TextSettings& s = GetTextSettings();
    if (number) {
        auto num = [&](float& field) {
            if (set)
                field = float(*number);
            else
                *number = field;
            return 2;
        };
        if (Is(p, "MaxValue"))
            return num(maxValue);
        if (Is(p, "Value"))
            return num(s.BarValue);
        if (Is(p, "AutoUpdateSpeedFactor"))
            return num(s.AutoUpdateSpeedFactor);
        if (Is(p, "AutoUpdateStopValue")) {
            if (!set) {
                *number = s.AutoUpdateStopValue;
                return 2;
            }
            // The stop value is limited by the range in force now, so MaxValue has to be set
            // first: with a range of 100, 150 becomes 100. The negated test below also turns a NaN
            // into 0.
            float v = float(*number);
            if (v > maxValue)
                v = maxValue;
            if (!(v >= 0))
                v = 0;
            s.AutoUpdateStopValue = v;
            return 2;
        }
    }
    if (value) {
        auto integer = [&](int& field) {
            if (set)
                field = *value;
            else
                *value = field;
            return 3;
        };
        if (Is(p, "MainBarIndex")) {
            if (!set)
                return integer(mainIndex);
            mainIndex = *value;
            // The frame's texture corners are kept for drawing, and its pixel size becomes the
            // item's size. Without a sprite just the index is stored.
            if (sprite) {
                float tl[2] = {0, 0}, br[2] = {1, 1};
                if (sprite->GetFrameUV(mainIndex, tl, br)) {
                    mainUV[0] = tl[0];
                    mainUV[1] = tl[1];
                    mainUV[2] = br[0];
                    mainUV[3] = br[1];
                }
                int fw = 0, fh = 0;
                if (sprite->GetFrameRect(mainIndex, &fw, &fh)) {
                    w = float(fw);
                    h = float(fh);
                }
            }
            return 3;
        }
        if (Is(p, "BlackBarIndex")) {
            if (!set)
                return integer(blackIndex);
            blackIndex = *value;
            float tl[2] = {0, 0}, br[2] = {1, 1};
            // Unlike the main frame, this one leaves the item's size alone.
            if (sprite && sprite->GetFrameUV(blackIndex, tl, br)) {
                blackUV[0] = tl[0];
                blackUV[1] = tl[1];
                blackUV[2] = br[0];
                blackUV[3] = br[1];
            }
            return 3;
        }
        if (Is(p, "IsAutoUpdatable"))
            return integer(s.IsAutoUpdatable);
        if (Is(p, "Blink")) {
            // Exactly 1 switches the blink on; other values switch it off.
            if (set)
                blink = *value == 1;
            else
                *value = blink ? 1 : 0;
            return 3;
        }
        if (Is(p, "BackIndex"))
            return integer(backIndex);
        struct {
            const char* prefix;
            uint32_t* colour;
        } const groups[] = {{"Back", &backColour}, {"Main", &mainColour}, {"Black", &blackColour}};
        // The name is split into group and channel: "MainAlpha" matches "Main", and "Alpha" gives
        // shift 24 in the main colour.
        for (const auto& g : groups) {
            const size_t n = std::strlen(g.prefix);
            if (strncasecmp(p, g.prefix, n) != 0)
                continue;
            const int shift = ChannelShift(p + n);
            if (shift < 0)
                continue;
            // Just the low eight bits of the value are taken, so 300 is stored as 44.
            if (set)
                *g.colour = (*g.colour & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
            else
                *value = int((*g.colour >> shift) & 0xFFu);
            return 3;
        }
    }
    return cSpriteScorer::SetProperty(p, set, text, number, value);
}

void cBarScorer::Advance(float dt) {
    TextSettings& s = GetTextSettings();
    bool finished = false;
    if (s.IsAutoUpdatable == 1 && s.BarValue > 0) {
        // Mode 1 runs down: 50 at speed 10 over 0.5 becomes 45, or 46 when the stop value is 46.
        // The end is tested before the stop, and holding at a stop above 0 does not count as
        // finished.
        const float v = s.BarValue - dt * s.AutoUpdateSpeedFactor;
        if (v <= 0) {
            s.BarValue = 0;
            finished = true;
        } else if (v <= s.AutoUpdateStopValue) {
            s.BarValue = s.AutoUpdateStopValue;
        } else {
            s.BarValue = v;
        }
    } else if (s.IsAutoUpdatable == 2 && maxValue > s.BarValue) {
        // Mode 2 is the same run upward, ending at maxValue.
        const float v = s.BarValue + dt * s.AutoUpdateSpeedFactor;
        if (v >= maxValue) {
            s.BarValue = maxValue;
            finished = true;
        } else if (v >= s.AutoUpdateStopValue) {
            s.BarValue = s.AutoUpdateStopValue;
        } else {
            s.BarValue = v;
        }
    }
    // The end value is stored before the call. At an end the tests above no longer hold, so the
    // function is called once for each run.
    if (finished && OnFinishAutoUpdateFunction().IsSet())
        OnFinishAutoUpdateFunction().Call(true);
    if (blink) {
        blinkTimer += dt;
        if (blinkTimer >= s.BlinkTime) {
            // The remainder is dropped, so a long step flips the phase once.
            blinkTimer = 0;
            blinkPhase = !blinkPhase;
        }
    }
}

float cBarScorer::FillFraction() const {
    // An empty range draws an empty bar rather than dividing by it.
    if (!(maxValue > 0) || (blink && blinkPhase))
        return 0;
    // The stored value may lie outside the range; just the drawn part is limited. 30 of 120 fills
    // 0.25, 150 of 120 fills 1.
    const float f = GetTextSettings().BarValue / maxValue;
    return f < 0 ? 0 : f > 1 ? 1 : f;
}

void cBarScorer::Render(int) {
    cTimer* timer = GetWorldTimer();
    Advance(timer ? timer->GetDelta() : 0.0f);
    if (!sprite)
        return;
    // Both the background and the fill draw through this one sprite, so its own colour is put back
    // at the end.
    const uint32_t colour = sprite->colour;
    // Index 0 means no background; otherwise its frame starts 6 units left of and above the fill.
    if (backIndex != 0) {
        sprite->colour = backColour;
        sprite->DrawFrameAt(backIndex, x - 6, y - 6);
    }
    DrawFillBar(sprite, x, y, FillFraction(), 0, 0, mainUV, blackUV, mainColour, blackColour);
    sprite->colour = colour;
}
