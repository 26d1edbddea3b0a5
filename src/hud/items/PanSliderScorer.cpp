// The rune panel: the runes collected so far in a cartridge, then five slots
// that scripts fill until they hold runes 1 to 5 in order.
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/PuzzleShared.h"

#include <algorithm>
#include <string>

using namespace puzzle;

namespace {

// Scripts put a function name here; CheckSuccess calls it when the slots come into order.
cPyGvar OnPanPuzzleSuccessGvar("OnPanPuzzleSuccess", "", 0,
                               "Callback function to be called when the pan puzzle is solved");
cSGvar FirstPanPuzzleFairyNameGvar("FirstPanPuzzleFairyName", "FairyPan", 0, "Fairy name");
cSGvar FileArrowNextAlphaGvar("FileArrowNextAlpha", "2D/Dialog/NextOption.alpha.tga", 0,
                              "FileArrowNextAlpha bitmap file");

// None of the five runes starts in its own slot, so a fresh panel is unsolved.
const uint8_t kStartSlots[5] = {3, 5, 2, 1, 4};
// The glow is the same frame drawn five times, shifted by 4 to each side and once in place, which
// gives a soft rim around the picture.
const float kGlowOffsets[5][2] = {{-4, 0}, {4, 0}, {0, -4}, {0, 4}, {0, 0}};
cScorerPos* const kSlotPos[5] = {&PanFirstRunePos, &PanSecondRunePos, &PanThirdRunePos, &PanFourthRunePos,
                                 &PanFifthRunePos};

int Pulse(float t) {
    return ToInt(EvalModifierCurve(t, "os") * 255.0f);
}

// Alphas are truncated; one below 0 shows nothing rather than wrapping.
uint32_t White(int alpha) {
    // Both ends are limited: a negative alpha would become a huge unsigned value, and one above
    // 255 would lose its upper bits in the shift.
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu;
}

uint32_t Green(int alpha) {
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0xB0C445u;
}

// Timers stop at exactly 0, which the tests for "greater than 0" read as finished.
void Down(float& t, float step) {
    t = std::max(0.0f, t - step);
}

bool InRange(int v) {
    return v >= 1 && v <= 5;
}

} // namespace

cPanSliderScorer::~cPanSliderScorer() {
    delete glow;
    delete main;
}

// Runs after each slot write. A later write that breaks the order makes the panel unsolved again,
// and one that leaves it right restarts the delay and calls the hook once more.
void cPanSliderScorer::CheckSuccess() {
    solved = std::equal(slots, slots + 5, "\1\2\3\4\5");
    if (!solved)
        return;
    // The solved panel stays up for 2 more units of world time before Render begins to fade it.
    // This is set before the script hook runs, so the hook finds the finished state.
    successTime = GetWorldTime() + 2.0f;
    cPy_Function& f = OnPanPuzzleSuccessGvar.GetFunction();
    if (f.IsSet())
        f.Call(false);
}

int cPanSliderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    if (Is(p, "File") && set && text) {
        const std::string file = *text ? *text : "";
        delete glow;
        delete main;
        main = NewSprite(file.c_str(), 3, 0x10060);
        // The glow sprite is built from main, so a new file replaces both together, and Render
        // draws only when both exist.
        glow = new CSprite2D(*main, 2, 0x10060);
        glow->filterMask = 3;
        return 1;
    }
    if (!value)
        return cScorerItem::SetProperty(p, set, text, number, value);
    // Rune and slot numbers outside 1..5 would index past the five-entry
    // tables: refused, nothing changes.
    if (Is(p, "PlayingPuzzle")) {
        if (set)
            PlayingPuzzle = *value != 0;
        else
            *value = PlayingPuzzle ? 1 : 0;
        return 3;
    }
    // NumSlot chooses the slot that NumIndexInSlot then reads or writes, so a script has to set
    // NumSlot first.
    if (Is(p, "NumSlot")) {
        if (!set) {
            *value = cursor;
            return 3;
        }
        if (!InRange(*value))
            return 0;
        cursor = uint8_t(*value);
        return 3;
    }
    if (Is(p, "NumIndexInSlot")) {
        if (!set) {
            if (!InRange(cursor))
                return 0;
            *value = slots[cursor - 1];
            return 3;
        }
        if (!InRange(cursor) || !InRange(*value))
            return 0;
        // The flash marks a rune that was placed without solving the panel. A solving write needs
        // none, since Render then lights all five slots.
        slots[cursor - 1] = uint8_t(*value);
        CheckSuccess();
        if (!solved)
            slotFlashTime = 0.75f;
        return 3;
    }
    // The properties below can only be written; reading them is left to the base class.
    if (!set)
        return cScorerItem::SetProperty(p, set, text, number, value);
    if (Is(p, "RuneTaken")) {
        if (!InRange(*value))
            return 0;
        // Scripts count runes from 1 and the array from 0, so rune 3 sets entry 2. The index is
        // also kept, because only the rune taken last glows in the cartridge.
        lastRune = uint8_t(*value - 1);
        runeTaken[lastRune] = true;
        return 3;
    }
    if (Is(p, "InitCartridgeTimers")) {
        if (*value != 0) {
            runeGlowTime = 3;
            cartridgeGlowTime = 1.5f;
        }
        return 3;
    }
    if (Is(p, "ResetSlots")) {
        if (*value != 0)
            std::copy(kStartSlots, kStartSlots + 5, slots);
        return 3;
    }
    if (Is(p, "ResetCursor")) {
        if (*value != 0)
            cursor = 1;
        return 3;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

void cPanSliderScorer::Render(int) {
    if (!main || !glow)
        return;
    const cScorer* layer0 = GetScorerLayer(0);
    // All the panel's timers run on the step of layer 0, whichever layer is being drawn.
    const float step = layer0 ? layer0->step : 0.0f;
    const float now = GetWorldTime();
    auto draw = [&](int frame, float px, float py, uint32_t colour) {
        main->colour = colour;
        main->DrawFrameAt(frame, px, py);
    };
    auto glowDraw = [&](int frame, float px, float py, uint32_t colour) {
        glow->colour = colour;
        for (const float* o : kGlowOffsets)
            glow->DrawFrameEx(frame, px + o[0], py + o[1], 0, 0);
    };

    if (GetScorerVars().NoHUD == 0) {
        // The cartridge is opaque at a hide time of 0 and gone at 3, the limit used at the end of
        // this method.
        const int k = ToInt((1.0f - cartridgeHideTime / 3.0f) * 255.0f);
        float cx, cy;
        PanCartridgePos.GetPos(&cx, &cy);
        const int cartridgeFrame = PanCartridgePos.BmpIdx;
        if (cartridgeGlowTime > 0)
            glowDraw(cartridgeFrame, cx, cy, Green(Pulse(1.0f - cartridgeGlowTime * 2.0f / 3.0f)));
        draw(cartridgeFrame, cx, cy, White(k));
        float fx, fy;
        PanCartridgeFirstRunePos.GetPos(&fx, &fy);
        for (int i = 0; i < 5; ++i) {
            if (!runeTaken[i])
                continue;
            // The collected runes stand in a column with 20.5 units between rows, so the third one
            // lies 41 below the first. A rune not yet taken leaves its row empty.
            const float rx = fx, ry = fy + 20.5f * float(i);
            draw(PanCartridgeFirstRunePos.BmpIdx + i, rx, ry, White(k));
            if (!solved && i == lastRune && runeGlowTime > 0) {
                // At most one rune matches lastRune, so the timer drops once per frame. The other
                // place that lowers it needs solved to be true, so the two cannot both run.
                Down(runeGlowTime, step);
                draw(19 + i, rx, ry, White(Pulse(1.0f - runeGlowTime / 3.0f)));
            }
        }
    }

    const char* fairyName = FirstPanPuzzleFairyNameGvar.GetValue();
    cWorld* world = GetWorld();
    // The named entity steers both parts each frame. While it is inactive the panel is held fully
    // hidden; while it is active and the puzzle is unsolved the cartridge is held visible.
    if (fairyName && *fairyName && world) {
        if (cEntity* fairy = world->FindEntity(fairyName)) {
            if (!fairy->IsActive())
                panelHideTime = 1.5f;
            else if (!solved)
                cartridgeHideTime = 0;
        }
    }

    // A hide time of 0 gives 255 and the limit of 1.5 gives 0.
    const int g = ToInt((1.0f - panelHideTime * 2.0f / 3.0f) * 255.0f);
    // h is the alpha of the highlights. A running slot flash comes first; after the success time
    // they fade with the panel; otherwise they appear during the last unit of runeGlowTime. At 3
    // the formula gives -510, which is raised to 0 below.
    int h = ToInt((1.0f - runeGlowTime) * 255.0f);
    if (slotFlashTime > 0)
        h = Pulse(1.0f - slotFlashTime * 4.0f / 3.0f);
    else if (successTime >= 0 && now >= successTime)
        h = g;
    h = std::max(h, 0);

    float px, py;
    PanMainPos.GetPos(&px, &py);
    if (solved)
        glowDraw(PanMainPos.BmpIdx, px, py, Green(h / 2));
    draw(PanMainPos.BmpIdx, px, py, White(g));

    for (int j = 1; j <= 5; ++j) {
        float sx, sy;
        kSlotPos[j - 1]->GetPos(&sx, &sy);
        const int rune = slots[j - 1];
        // Rune numbers start at 1 and the frames follow each other, so rune 1 uses the base frame
        // itself.
        draw(PanFirstRunePos.BmpIdx + rune - 1, sx, sy, White(g));
        if (cursor == j)
            draw(18, sx - 10, sy - 10, White(g));
        // Once solved, every slot gets its lit rune. Before that only the slot under the cursor
        // does, and only while its flash runs. Rune 1 uses frame 13 and rune 5 frame 17.
        if (solved || (PlayingPuzzle && slotFlashTime > 0 && cursor == j))
            draw(12 + rune, sx, sy, White(h));
    }

    // The panel fades in during play and stays through the delay after success. When that has
    // passed, or play stops, it fades out within 1.5. A negative successTime means that no success
    // has been recorded.
    if (PlayingPuzzle && (successTime < 0 || now < successTime))
        Down(panelHideTime, step);
    else
        panelHideTime = std::min(1.5f, panelHideTime + step);

    // After solving, runeGlowTime keeps running down so that the highlights can appear, and the
    // cartridge starts to fade only when the success time is reached. The timers change after
    // drawing, so this frame used the old values.
    if (solved) {
        Down(runeGlowTime, step);
        if (now >= successTime)
            cartridgeHideTime = std::min(3.0f, cartridgeHideTime + step);
    } else {
        Down(slotFlashTime, step);
        Down(cartridgeHideTime, step);
        Down(cartridgeGlowTime, step);
    }
}
