// The music-box strip: half of a score texture scrolling through a frame of
// four corners, and a new colour sweeping in from the right.
#include "Global/Gvar/Gvar.h"
#include "hud/core/Scorer.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/PuzzleShared.h"

#include <cstring>
#include <string>

using namespace puzzle;

namespace {

// The strip's state lives in these variables and not in the item, so setting File1 again picks up
// the old scroll position. -1 means "none stored" for the texture coordinates and "no sweep" for
// SweepGvar; as a colour it is 0xFFFFFFFF, opaque white.
cIGvar InitialColorGvar("MusicBoxInitialColor", -1, 0, "Music box strip colour");
cIGvar NewColorGvar("MusicBoxNewColor", -1, 0, "Music box strip new colour");
cIGvar HiddenGvar("MusicBoxHidden", 0, 0, "Music box strip hidden");
cFGvar TexMinGvar("MusicBoxSpriteTexMinX.Value", -1.0f, 0, "Music box strip left texture coordinate");
cFGvar TexMaxGvar("MusicBoxSpriteTexMaxX.Value", -1.0f, 0, "Music box strip right texture coordinate");
cFGvar SweepGvar("MusicBoxNewSpriteTexMinX.Value", -1.0f, 0, "Music box colour sweep");

// Alpha comes last in the arguments but goes into the top byte: 255, 0, 0, 255 packs to
// 0xFFFF0000. Nothing is clamped, so each channel must lie in 0 to 255 or it spills into its
// neighbours.
uint32_t Pack(float r, float g, float b, float a) {
    return uint32_t(ToInt(a)) << 24 | uint32_t(ToInt(r)) << 16 | uint32_t(ToInt(g)) << 8 | uint32_t(ToInt(b));
}

// Without a float variable of that name the margin is 0.1, which is 48 units of the 480 high
// screen.
float SaveAreaPerc() {
    cGvar* g = FindGvar("SaveAreaPerc");
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : 0.1f;
}

} // namespace

cMusicBoxSliderScorer::~cMusicBoxSliderScorer() {
    delete score;
    delete frame;
}

// Reset puts the shared variables back to their "none" values. It leaves the loaded sprites alone.
int cMusicBoxSliderScorer::CallFunction(const char* method, const sArgCollection* args, lua_State* state) {
    if (method && !std::strcmp(method, "Reset")) {
        if (!args)
            return 1;
        HiddenGvar.SetValue(0);
        TexMinGvar.SetValue(-1.0f);
        TexMaxGvar.SetValue(-1.0f);
        SweepGvar.SetValue(-1.0f);
        InitialColorGvar.SetValue(-1);
        NewColorGvar.SetValue(-1);
        return 0;
    }
    return cScorerItem::CallFunction(method, args, state);
}

int cMusicBoxSliderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    if (Is(p, "Hide") && value) {
        if (set)
            HiddenGvar.SetValue(*value != 0 ? 1 : 0);
        else
            *value = HiddenGvar.GetValue() == 1 ? 1 : 0;
        return 3;
    }
    // IgnoreTimer can only be written. It makes the scroll 0 in Render, and since the colour sweep
    // moves by the same amount, that stops too.
    if (Is(p, "IgnoreTimer") && set && value) {
        IgnoreTimer = *value != 0;
        return 3;
    }
    if ((Is(p, "File1") || Is(p, "File2")) && set && text) {
        const std::string file = *text ? *text : "";
        if (Is(p, "File2")) {
            delete frame;
            frame = NewSprite(file.c_str(), 3, 0x10060);
            return 1;
        }
        // The old sprite is released before its replacement is made. The new one then takes over
        // the stored colour and, where there is one, the stored scroll position.
        delete score;
        score = NewSprite(file.c_str(), 3, 0x10070);
        score->colour = uint32_t(InitialColorGvar.GetValue());
        // Comparing floats exactly works here because "none" is stored as this same literal and
        // not as the result of a calculation.
        if (TexMinGvar.GetValue() != -1.0f)
            score->leftU = TexMinGvar.GetValue();
        if (TexMaxGvar.GetValue() != -1.0f)
            score->rightU = TexMaxGvar.GetValue();
        return 1;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cMusicBoxSliderScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (p && set && (Is(p, "InitialColor") || Is(p, "NewColor"))) {
        const int colour = int(Pack(*vx, *vy, *vz, *vw));
        if (Is(p, "InitialColor")) {
            InitialColorGvar.SetValue(colour);
        } else {
            NewColorGvar.SetValue(colour);
            // 0.5 is the whole visible width in texture units, so the sweep begins with none of
            // the new colour showing. A second NewColor during a sweep starts it over.
            SweepGvar.SetValue(0.5f);
        }
        return true;
    }
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

void cMusicBoxSliderScorer::Render(int layerIndex) {
    if (!score || !frame || HiddenGvar.GetValue() == 1)
        return;
    const cScorer* owner = GetScorerLayer(layerIndex);
    // One step moves both the strip and the sweep by a tenth of its length: a step of 0.5 scrolls
    // 0.05 of the texture.
    const float scroll = IgnoreTimer || !owner ? 0.0f : owner->step * 0.1f;
    const float yOff = SaveAreaPerc() * 480.0f;

    score->colour = uint32_t(InitialColorGvar.GetValue());
    score->leftU += scroll;
    // The right edge is derived from the left one each frame, so the window stays half a texture
    // wide and rounding cannot make it drift. Both edges are stored for a later reload.
    score->rightU = score->leftU + 0.5f;
    TexMinGvar.SetValue(score->leftU);
    TexMaxGvar.SetValue(score->rightU);

    float pw, ph;
    FrameSize(score, 0, &pw, &ph);
    const float span = std::fabs(score->rightU - score->leftU);
    const float full = pw * score->sizeX;
    // This is half of the visible width. With full = 512 and a span of 0.5 it is 128, so the strip
    // runs from x = 192 to 448 about the centre at 320.
    const float half = full * span * 0.5f;
    const float hs = ph * score->sizeY;
    const float x0 = 320 - half;
    // With the default margin of 0.1 the strip's top lies at 480 - 48 - 32 = 400.
    const float y0 = 480 - yOff - 32;

    frame->scaleX = frame->scaleY = 0.4f;
    frame->colour = 0xFFFFFFFFu;
    float w2, h2, w4, h4;
    FrameSize(frame, 2, &w2, &h2);
    FrameSize(frame, 4, &w4, &h4);
    // The measured sizes need the same 0.4 as the frame's scale, because the right and lower
    // pieces are placed by subtracting their drawn size from the strip's edge.
    w2 *= frame->sizeX * 0.4f;
    h2 *= frame->sizeY * 0.4f;
    w4 *= frame->sizeX * 0.4f;
    frame->DrawFrameAt(2, x0 - 2, y0 - 3);
    frame->DrawFrameAt(2, 320 + half - w2 + 2, y0 - 3);
    frame->DrawFrameAt(3, x0 - 2, y0 + hs - h2 + 2);
    frame->DrawFrameAt(3, 320 + half - w2 + 1.5f, y0 + hs - h2 + 2);

    score->DrawAt(x0, y0);

    const float s = SweepGvar.GetValue();
    if (s >= 0) {
        const float left = score->leftU;
        // The left edge of picture and position move by the same share, so the new colour lies
        // exactly over the old notes. With s = 0.2 the remaining width is 0.3, and it is drawn 0.2
        // * full to the right of x0, covering the right 60 percent.
        score->leftU = left + s;
        score->colour = uint32_t(NewColorGvar.GetValue());
        score->DrawAt(x0 + (0.5f - std::fabs(score->rightU - score->leftU)) * full, y0);
        const float next = s - scroll;
        // Once the sweep has crossed the strip the new colour becomes the normal one, so the next
        // frame draws the whole strip in it without a second pass.
        if (next < 0) {
            SweepGvar.SetValue(-1.0f);
            InitialColorGvar.SetValue(NewColorGvar.GetValue());
        } else {
            SweepGvar.SetValue(next);
        }
        // The shift was for the second draw only. Left in place, it would be added to the scroll
        // position again in each frame of the sweep.
        score->leftU = left;
    }

    // These two pieces come last so that they cover the ends of both the strip and the sweep.
    frame->DrawFrameAt(4, x0 - 1, y0 + 6);
    frame->DrawFrameAt(1, 320 + half - w4, y0 + 6);
}
