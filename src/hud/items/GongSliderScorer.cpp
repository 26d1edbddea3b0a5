// The gong meter: two bars that swell when a script strikes a gong, shown
// while the player stands near one; a message takes its place while the
// player's powers are stolen.
#include "AI/ChupacabraPowers.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/PuzzleShared.h"
#include "hud/items/TextScorer.h"

#include <algorithm>
#include <string>

using namespace puzzle;

namespace {

// The timers are global variables, not members, so all gong items share them. A timer of 0 means
// the gong is at rest.
cFGvar GongTimeGvar("GongTime", 0.0f, 0, "Seconds a gong sounds at full volume");
cFGvar LeftGongTimerGvar("LeftGongTimer", 0.0f, 0, "Timer of the left gong");
cFGvar RightGongTimerGvar("RightGongTimer", 0.0f, 0, "Timer of the right gong");
cSGvar GongPowersGvar("GongPowers", "Gong_Puzzle_Message_Powers", 0, "Message for player without powers");

// Squared distance, so the limits in Render are squares as well: 640000 is 800 squared and 9000000
// is 3000 squared.
float Dist2(const V3D& a, const float* b) {
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}

void RunDown(cFGvar& timer, float step) {
    timer.SetValue(std::max(0.0f, timer.GetValue() - step));
}

} // namespace

// The timer counts down from gongTime + 1, so the upper branch is the swell and the lower one the
// fade. With gongTime 4, t = 5 gives 0, t = 4.5 to 0.5 gives 1, t = 0.25 gives 0.5 and t = 0 gives
// 0.
float GongEnvelope(float t, float gongTime) {
    if (t <= 0.5f)
        return 2.0f * t;
    if (t >= gongTime + 0.5f)
        return 1.0f - 2.0f * (t - (gongTime + 0.5f));
    return 1.0f;
}

cGongSliderScorer::~cGongSliderScorer() = default;

int cGongSliderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    if (Is(p, "File") && set && text) {
        // The name is copied first: the text may be this item's own.
        const std::string file = *text ? *text : "";
        blendMode = 3;
        LoadFrameSprite(0x10060, file.c_str());
        return 1;
    }
    if (Is(p, "GongTime") && number) {
        if (set)
            GongTimeGvar.SetValue(float(*number));
        else
            *number = GongTimeGvar.GetValue();
        return 2;
    }
    // Any write strikes the gong, whatever the value, and restarts a running timer. The extra 1.0
    // is the half unit of swell plus the half unit of fade in GongEnvelope.
    if ((Is(p, "LeftGongActive") || Is(p, "RightGongActive")) && set && value) {
        cFGvar& timer = Is(p, "LeftGongActive") ? LeftGongTimerGvar : RightGongTimerGvar;
        timer.SetValue(GongTimeGvar.GetValue() + 1.0f);
        return 3;
    }
    if (Is(p, "BothGongsAtMaximun") && !set && value) {
        // Both timers must lie strictly inside the flat part of GongEnvelope; with GongTime 4 that
        // is between 0.5 and 4.5.
        const float top = GongTimeGvar.GetValue() + 0.5f;
        auto full = [&](float t) { return t > 0.5f && t < top; };
        *value = full(LeftGongTimerGvar.GetValue()) && full(RightGongTimerGvar.GetValue()) ? 1 : 0;
        return 3;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cGongSliderScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (p && (Is(p, "FirstGongPos") || Is(p, "SecondGongPos"))) {
        float* pos = Is(p, "FirstGongPos") ? FirstGongPos : SecondGongPos;
        // The first three pointers must be valid; the fourth component is neither stored nor
        // filled in.
        if (set) {
            pos[0] = *vx;
            pos[1] = *vy;
            pos[2] = *vz;
        } else {
            *vx = pos[0];
            *vy = pos[1];
            *vz = pos[2];
        }
        return true;
    }
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

// The timers run down at the very end, so every early return leaves them where they stand. The
// drawing passes reuse one sprite and depend on their order, since each sets the frame, pivot and
// colour it needs.
void cGongSliderScorer::Render(int layerIndex) {
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    CSprite2D* s = frameSprite;
    if (!player || !s)
        return;
    V3D at;
    player->GetPosition(&at);
    const float d1 = Dist2(at, FirstGongPos), d2 = Dist2(at, SecondGongPos);

    if (ChupacabraHasKestrelPowers()) {
        // The message needs both gongs within 3000, while the meter below needs just one within
        // 800. It is set again on each call, with a time only 0.1 ahead of the world's clock.
        if (d1 < 9000000.0f && d2 < 9000000.0f) {
            const char* message = GetLanguageText(GongPowersGvar.GetValue(), true);
            SetMsgText(message ? message : "", GetWorldTime() + 0.1f, "MessageBig");
        }
        return;
    }
    if (d1 > 640000.0f && d2 > 640000.0f)
        return;

    const float gongTime = GongTimeGvar.GetValue();
    const float left = LeftGongTimerGvar.GetValue(), right = RightGongTimerGvar.GetValue();
    // The 1.0 for a resting gong is never drawn, because the bars are skipped when the timer is 0.
    const float eL = left > 0 ? GongEnvelope(left, gongTime) : 1.0f;
    const float eR = right > 0 ? GongEnvelope(right, gongTime) : 1.0f;
    const float sx = s->sizeX, sy = s->sizeY;
    float w1, h1, w2, h2, w3, h3, w4, h4;
    FrameSize(s, 1, &w1, &h1);
    FrameSize(s, 2, &w2, &h2);
    FrameSize(s, 3, &w3, &h3);
    FrameSize(s, 4, &w4, &h4);
    float tl3[2], br3[2];
    s->GetFrameUV(3, tl3, br3);
    const float uvWidth3 = br3[0] - tl3[0];
    auto pivot = [&](float p) { s->pivotX = s->pivotY = p; };
    // Moves the left texture edge to the middle of the frame, leaving its right half. With the
    // pivot at the centre, that half is drawn a quarter of the frame's width right of 320.
    auto rightHalf = [&](int frame) {
        ShowFrame(s, frame);
        s->leftU = (s->leftU + s->rightU) * 0.5f;
    };

    pivot(0.5f);
    s->colour = 0xFFFFFFFFu;
    ShowFrame(s, 2);
    s->DrawAt(320, 400);

    ShowFrame(s, 3);
    pivot(0);
    s->colour = 0xFF00FF00u;
    if (left > 0) {
        // The left bar grows outwards from the middle: the texture is cut to the share eL and the
        // start moves left by the same share. With eL = 0.5 and a full width of 100 it runs from
        // 270 to 320.
        s->rightU = s->leftU + (s->rightU - s->leftU) * eL;
        s->DrawAt(320 - eL * w3 * sx, 400 - h3 * sy * 0.5f);
    }

    pivot(0.5f);
    s->colour = 0xFFFFFFFFu;
    ShowFrame(s, 4);
    s->DrawAt(320, 400);

    pivot(0);
    s->colour = 0xFFC6EA1Du;
    if (left > 0) {
        ShowFrame(s, 1);
        s->scaleX = 1.1f;
        s->scaleY = 0.85f;
        // Trimmed by the width of frame 3, so this strip follows the bar drawn earlier.
        s->rightU -= (1.0f - eL) * uvWidth3;
        if (s->rightU > 0.8f)
            s->rightU = 0.8f;
        // The start position is capped at 0.901 of the width, much as the texture edge is capped
        // at 0.8, so the strip stops shifting left near full volume.
        const float v = w1 * sx;
        s->DrawAt(320 - std::min(0.901f * v, eL * v) - 4, 400 - h1 * sy + 10.5f);
        // The later passes use the same sprite and expect a scale of 1.
        s->scaleX = s->scaleY = 1;
    }

    pivot(0.5f);
    // The right halves of frames 2 and 4 are drawn again, before and after the right bar, so they
    // cover anything the left side drew across the middle.
    rightHalf(2);
    s->DrawAt(320 + w2 * sx * 0.25f, 400);

    ShowFrame(s, 3);
    pivot(0);
    s->colour = 0xFF00FF00u;
    if (right > 0) {
        // The right bar starts at 320 and only its width changes, so unlike the left one it needs
        // no shift.
        s->rightU = s->leftU + (s->rightU - s->leftU) * eR;
        s->DrawAt(320, 400 - h3 * sy * 0.5f);
    }

    pivot(0.5f);
    rightHalf(4);
    s->DrawAt(320 + w4 * sx * 0.25f, 400);

    pivot(0);
    s->colour = 0xFFC6EA1Du;
    if (right > 0) {
        ShowFrame(s, 1);
        s->scaleX = 1.1f;
        s->scaleY = 0.85f;
        // The mirror of the left strip: the texture is trimmed from its left edge, which is held
        // at 0.58 or more, and the position stays at 320.
        s->leftU += (1.0f - eR) * uvWidth3;
        if (s->leftU < 0.58f)
            s->leftU = 0.58f;
        s->DrawAt(320, 400 - h1 * sy + 10.5f);
        s->scaleX = s->scaleY = 1;
    }

    // Frame 5 is drawn last, centred over both bars.
    pivot(0.5f);
    ShowFrame(s, 5);
    s->DrawAt(320, 400);

    const cScorer* owner = GetScorerLayer(layerIndex);
    const float step = owner ? owner->step : 0.0f;
    // Run down after drawing, so a new strike is drawn at its full timer value first.
    RunDown(LeftGongTimerGvar, step);
    RunDown(RightGongTimerGvar, step);
}
