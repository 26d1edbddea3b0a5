// The gauges over characters ("EnemyStatus").
#include "hud/items/StatusScorers.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Math/Vector.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/MiniGames.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/settings/TextSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Draws three kinds of status display, which NewStatusItem creates by name. The first walks the
// world's living characters and projects bars and orbs above their heads, all through
// DrawWorldGauge or the orb sheet. The second eases a few counters toward the stamina settings on
// each step, draws the meter from them and reports slots gained or lost to script callbacks. The
// third renders a model into a rectangle of the screen with its own camera. It borrows global
// render state for this and has to hand it back in full.
constexpr float kPi = 3.14159265f;

// The fallback is used both when the variable is missing and when it is not a string. The type
// test has to come before the cast.
const char* TextVar(const char* name, const char* fallback) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g)->GetValue() : fallback;
}

// The caller owns the sprite. The pivot and scale set here are only starting values, which the
// draw code overwrites where it needs others.
CSprite2D* Sheet(const char* file) {
    auto* s = new CSprite2D(file, nullptr, 3, 0x10060);
    s->pivotX = s->pivotY = 0;
    s->scaleX = s->scaleY = 1;
    return s;
}

float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// NaN, infinities and values too large for int become 0, which keeps the cast defined. Large
// values are therefore not held at the limit.
int Trunc(float v) {
    return v == v && std::fabs(v) < 2147483520.0f ? int(v) : 0;
}

} // namespace

// The limits are exclusive, so a ratio of exactly 0.75 is already yellow. At 0.25 or below the red
// pulses: full at t = 0, black at t = 0.25 and full again at 0.5. The poison colour overrides the
// ratio.
uint32_t EnemyGaugeColour(float ratio, bool poisonedPlayer, float t) {
    if (poisonedPlayer)
        return 0xFFFF00FFu;
    if (ratio > 0.75f)
        return 0xFF00FF00u;
    if (ratio > 0.5f)
        return 0xFFFFFF00u;
    if (ratio > 0.25f)
        return 0xFFFF0000u;
    const int red = Trunc(std::fabs(1 - std::fmod(4 * t, 2.0f)) * 255) & 0xFF;
    return 0xFF000000u + uint32_t(red) * 0x10000u;
}

// Turns the action name and its progress p into a fill from 0 to 1, where 0 means no gauge. Names
// must match exactly, including case. The wind-up actions fill with p and the held ones count as
// full.
float BlockGaugeValue(const char* action, float p) {
    if (!action)
        return 0;
    static const char* const kInit[] = {"WhipBlockComboDInit", "WhipBlockComboAInit", "WhipFallBlockComboDInit",
                                        "WhipFallBlockComboAInit"};
    static const char* const kFull[] = {"WhipBlockComboDLoop", "WhipBlockComboALoop", "WhipBlockComboUppercutL"};
    for (const char* a : kInit)
        if (!std::strcmp(action, a))
            return p;
    // This action stays empty for its first 36 percent and then fills over the rest: p = 0.68
    // gives 0.32 * 1.5625 = 0.5, and p = 1 gives 1.
    if (!std::strcmp(action, "WhipBlockComboJInit"))
        return p <= 0.36f ? 0 : (p - 0.36f) * 1.5625f;
    for (const char* a : kFull)
        if (!std::strcmp(action, a))
            return 1;
    return 0;
}

cEnemyStatusScorer::cEnemyStatusScorer()
    : gauge(Sheet(TextVar("HUDPath", "2D/HUD/HUD.alpha.tga"))), orbs(Sheet(TextVar("HUDPath2", "2D/HUD/HUD2.alpha.tga"))) {}

cEnemyStatusScorer::~cEnemyStatusScorer() {
    delete gauge;
    delete orbs;
}

// Accepts either numeric holder and prefers the integer when both are given; the result is 3 or 2
// to match. Any nonzero value is stored as 1.
int cEnemyStatusScorer::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    uint8_t* field = nullptr;
    if (name && !std::strcmp(name, "bShowEnemies"))
        field = &bShowEnemies;
    else if (name && !std::strcmp(name, "bShowPlayer"))
        field = &bShowPlayer;
    if (!field || (!integer && !number))
        return cScorerItem::AccessAny(name, set, text, number, integer);
    if (set) {
        *field = (integer ? *integer != 0 : *number != 0) ? 1 : 0;
    } else if (integer) {
        *integer = *field;
    } else {
        *number = *field;
    }
    return integer ? 3 : 2;
}

// Draws one bar at a projected world point and returns false, drawing nothing, when the point
// cannot be projected or has no positive inverse depth. fx and fy shift the bar in halves of the
// frame's size, measured along the bar's own turned axes.
bool cEnemyStatusScorer::DrawWorldGauge(const V3D& anchor, float angle, float fx, float fy, float fraction,
                                        uint32_t colour) {
    ScreenPoint p;
    float inverseDepth = 0;
    if (!gauge || !ProjectToScreen(anchor, &p, &inverseDepth, true) || !(inverseDepth > 0))
        return false;
    // The bar shrinks with distance within limits: an inverse depth of 0.001 gives 0.5, and nearer
    // or farther points stop at 1 and 0.25.
    const float s = Clamp(500 * inverseDepth, 0.25f, 1);
    float uv0[2] = {0, 0}, uv1[2] = {1, 1};
    gauge->GetFrameUV(103, uv0, uv1);
    int fw = 0, fh = 0;
    gauge->GetFrameRect(103, &fw, &fh);
    const float ox = float(fw) * fx * s * 0.5f, oy = float(fh) * fy * s * 0.5f;
    const float c = std::cos(angle), sn = std::sin(angle);
    // The offset is rotated by the bar's angle and then subtracted, so without rotation a positive
    // fx moves the start to the left and a positive fy moves it up.
    const float qx = p.x - (ox * c - oy * sn), qy = p.y - (ox * sn + oy * c);
    gauge->scaleX = gauge->scaleY = s;
    // The pivot lies at the middle of the left edge, so the bar is placed and turned by its start.
    gauge->pivotX = 0;
    gauge->pivotY = 0.5f;
    gauge->x = qx;
    gauge->y = qy;
    gauge->angle = angle;
    gauge->leftU = uv0[0];
    gauge->topV = uv0[1];
    gauge->rightU = uv1[0];
    gauge->bottomV = uv1[1];
    // The full-length black pass comes first and acts as the background that shows where the bar
    // is not filled.
    gauge->colour = 0xFF000000u;
    gauge->DrawCurrent();
    // Only the right texture edge moves. With edges at 0.2 and 0.6, a fraction of 0.5 puts it at
    // 0.4.
    gauge->rightU = uv0[0] + (uv1[0] - uv0[0]) * fraction;
    gauge->colour = colour;
    gauge->DrawCurrent();
    // The border is drawn last, over the fill, in white with the fill colour's alpha. Position,
    // scale and angle carry over from the passes before.
    gauge->colour = (colour & 0xFF000000u) | 0x00FFFFFFu;
    gauge->DrawFrameAt(97, qx, qy);
    return true;
}

// Draws the life bar first and then, for a player only, the power bars or stamina orbs and the
// block gauge. Entities that are not walking characters, or are neither a player nor driven by an
// AI, are passed over.
void cEnemyStatusScorer::DrawStatus(cWithLifeEntity* ch) {
    auto* walker = dynamic_cast<cWalkCharEntity*>(ch);
    if (!walker)
        return;
    const bool player = walker->GetPlayerIndex() != -1;
    if (!player && !walker->GetAIChar())
        return;
    cActCtrl* ctrl = ch->GetActCtrl();
    // An animation track with this name on channel 0 hides the whole status for as long as it is
    // found.
    if (ctrl && ctrl->GetTrackInfoAt(0, "LifeBarAppears", -1))
        return;
    const cActClass* cls = ch->GetActClass();
    // A class without a positive maximum gets no gauge: the ratio would divide by it.
    if (!cls || cls->Life <= 0)
        return;
    const float ratio = float(ch->GetLife()) / float(cls->Life);
    const V3D at = ch->GetDrawPosition();
    // Over the head: this world's y points up.
    const float h = walker->GetBodyHeight();
    const V3D A(at.x, at.y + h, at.z);
    cScorer* l = GetScorerLayer(layer);
    const float T = l ? l->time : 0;
    const LifeBarSettings& s = GetLifeBarSettings();
    DrawWorldGauge(A, 0, 0.5f, 0, ratio, EnemyGaugeColour(ratio, player && s.KestrelPoisonedTimeLeft > 0, T));
    if (!player)
        return;
    const TextSettings& ts = GetTextSettings();
    if (s.ScorerLightPowerUse == 1 || s.ScorerDarkPowerUse == 1) {
        // When both powers are in use, the light one is shown.
        const bool light = s.ScorerLightPowerUse == 1;
        const float power = light ? s.ScorerLightPower : s.ScorerDarkPower;
        const float max = light ? s.ScorerLightPowerMax : s.ScorerDarkPowerMax;
        const float r = max > 0 ? power / max : 0;
        // The bars stand upright, and the sign chooses the side. At scale 1 with a frame 10 high,
        // light stands 20 to the left of the head point and dark 20 to the right.
        const float f = light ? 4.0f : -4.0f;
        DrawWorldGauge(A, -kPi / 2, 0, f, Clamp(r, 0, 1), light ? 0xFF0000FFu : 0xFFFF0000u);
        // Power above the maximum is shown as a second bar over the first. For 150 of 100, a full
        // bar is drawn and then a half-filled one in the other colour.
        if (r > 1)
            DrawWorldGauge(A, -kPi / 2, 0, f, Clamp(r - 1, 0, 1), light ? 0xFF00FFFFu : 0xFFFFFF00u);
    } else if (s.ScorerLightPowerOn && s.ScorerDarkPowerOn && !std::strcmp(ch->GetActClassName(), "Kestrel") &&
               orbs) {
        const float max = ts.ScorerStaminaMaxLevel;
        // Eight orbs stand for a full meter: 50 of 100 gives 4. The cap holds when the level
        // exceeds the maximum, and a maximum of 0 gives none.
        const int n = std::min(max > 0 ? Trunc(ts.ScorerStaminaLevel / max * 8) : 0, 8);
        const bool active = ts.ScorerStaminaActive;
        // Frames 1 to 8 are used while stamina is active and 9 to 16 otherwise, one per orb.
        const int first = active ? 1 : 9;
        const float phi = active ? std::fmod(4 * T, kPi / 2) : 0;
        orbs->colour = active ? 0xFFFFFFFFu : 0xFFFF8040u;
        orbs->pivotX = orbs->pivotY = 0.5f;
        for (int k = 0; k < n; ++k) {
            const float a = float(k) * kPi / 4 + phi;
            // (70, -h, 0) turned about the vertical axis: a ring at the gauge's height
            const V3D d(70 * std::cos(a), -h, -70 * std::sin(a));
            // Both vertical terms cancel into at.y + h, so the ring lies level with the bar's
            // anchor.
            const V3D point(at.x - d.x, at.y - d.y, at.z - d.z);
            ScreenPoint sp;
            float inverseDepth = 0;
            // An orb that cannot be projected is skipped alone, and the rest of the ring is still
            // drawn.
            if (!ProjectToScreen(point, &sp, &inverseDepth, true) || !(inverseDepth > 0))
                continue;
            orbs->scaleX = orbs->scaleY = Clamp(400 * inverseDepth, 0.25f, 1);
            orbs->DrawFrameAt(first + k, sp.x, sp.y);
        }
    }
    if (!ctrl)
        return;
    const cActChannel* channel = ctrl->GetChannel(0);
    const float length = channel && channel->action ? channel->action->AnmTotalTime : 0;
    // Progress of the running action from 0 to 1. A missing action or a length of 0 gives 0, which
    // avoids the division.
    const float p = length > 0 ? Clamp(channel->time / length, 0, 1) : 0;
    const float v = BlockGaugeValue(ctrl->GetChannelActionName(0), p);
    if (v >= 1) {
        DrawWorldGauge(A, 0, 0.5f, 1, 1, 0xFFFFFF00u);
    } else if (v > 0) {
        // The colour brightens with the fill: v = 0.5 gives red 191 and green 64, or 0xFFBF4000. A
        // full gauge takes the bright yellow above instead.
        const uint32_t colour = 0xFF000000u | uint32_t(128 + Trunc(127 * v)) << 16 | uint32_t(Trunc(128 * v)) << 8;
        DrawWorldGauge(A, 0, 0.5f, 1, v, colour);
    }
}

void cEnemyStatusScorer::Render(int) {
    if (GetScorerVars().NoHUD != 0 || (!bShowEnemies && !bShowPlayer))
        return;
    cWorld* world = GetWorld();
    if (!world)
        return;
    if (bShowEnemies) {
        auto* e = dynamic_cast<cWithLifeEntity*>(world->GetFirstWithLifeEntity());
        for (; e; e = e->GetNextWithLife()) {
            const cActClass* cls = e->GetActClass();
            // The list holds entities of several kinds and states, so activity, type, life and the
            // class's own switch are tested before drawing.
            if (e->IsActive() && e->IsTypeHash(EntityType::WalkChar) && e->GetLife() > 0 && cls && cls->bShowLifeBar)
                DrawStatus(e);
        }
    }
    // The player is fetched directly and drawn without asking for the class's bShowLifeBar.
    if (bShowPlayer) {
        auto* p = dynamic_cast<cWithLifeEntity*>(world->GetPlayer(0));
        if (p && p->IsActive() && p->IsTypeHash(EntityType::WalkChar) && p->GetLife() > 0)
            DrawStatus(p);
    }
}


// ---------------------------------------------------------------------------
// The stamina meter

namespace {

// Distances of the eight slots from the meter's centre, from the outermost inward. The left half
// uses the same numbers with the x offset negated.
const float kSlotDx[8] = {99, 88, 78, 67, 55, 45, 34, 24};
const float kSlotDy[8] = {0, 0, -1, -1, -1, 0, -1, -1};

CSprite2D* FocusSheet(int mode) {
    const char* file = FocusScorerPos.GetBmpPath();
    auto* s = new CSprite2D(file ? file : "2D/HUD/HUD2.alpha.tga", nullptr, mode, 0x10060);
    s->pivotX = s->pivotY = 0.5f;
    s->scaleX = s->scaleY = 1;
    return s;
}

uint32_t Argb(int a, int r, int g, int b) {
    return uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

// One centred frame with its scale, angle and colour.
void Centred(CSprite2D* sp, int frameNumber, float x, float y, float scale, float angle, uint32_t colour,
             int mirror = 0) {
    // The sprites are shared by many draws, so these fields are written on every call and nothing
    // carries over from the draw before.
    sp->pivotX = sp->pivotY = 0.5f;
    sp->scaleX = sp->scaleY = scale;
    sp->angle = angle;
    sp->colour = colour;
    sp->DrawFrameEx(frameNumber, x, y, 0, mirror);
}

} // namespace

// Both sprites show the same sheet but differ in blending mode, which is fixed when a sprite is
// built; hence two objects.
cFocusScorer::cFocusScorer() : frame(FocusSheet(3)), glow(FocusSheet(2)) {}

cFocusScorer::~cFocusScorer() {
    delete frame;
    delete glow;
}

int cFocusScorer::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    cPy_Function* f = nullptr;
    if (name && !std::strcmp(name, "OnActivate"))
        f = &onActivate;
    else if (name && !std::strcmp(name, "OnBroke"))
        f = &onBroke;
    // Callbacks are reached through the text holder, by function name. Without that holder the
    // request goes to the base class.
    if (!f || !text)
        return cScorerItem::AccessAny(name, set, text, number, integer);
    if (set)
        f->SetFunc(*text);
    else
        *text = f->GetName();
    return 1;
}

// Blends from (255, 128, 64) at s = 0 to white at s = 1, and then toward grey (128, 128, 128) as m
// nears 1. Alpha is left at 0 so that callers can OR in their own.
uint32_t cFocusScorer::Tint(float s, float m) {
    const int g0 = Trunc(128 * (1 - s) + 255 * s);
    const int b0 = Trunc(64 * (1 - s) + 255 * s);
    const int r = Trunc(255 * (1 - m) + 128 * m);
    const int g = Trunc(float(g0) * (1 - m) + 128 * m);
    const int b = Trunc(float(b0) * (1 - m) + 128 * m);
    return Argb(0, r, g, b);
}

void cFocusScorer::Render(int layerIndex) {
    const LifeBarSettings& ls = GetLifeBarSettings();
    cWorld* world = GetWorld();
    // While one of these conditions hides the meter, Step is not called: its counters and the last
    // reported level stand still until it shows again.
    if (GetScorerVars().NoHUD != 0 || !world || !world->GetPlayer(0) || (!ls.ScorerLightPowerOn && !ls.ScorerDarkPowerOn) ||
        StickGameSharedTimer() > 0 || IsPlayerInGripAnimation() || ls.ScorerActive == 0)
        return;
    cScorer* l = GetScorerLayer(layerIndex);
    Step(l ? l->time : 0, l ? l->step : 0);
}

// T drives the repeating motion and dt the easing. The level counters move before drawing, the
// state counters S and M after it, and callbacks go out last.
void cFocusScorer::Step(float T, float dt) {
    const LifeBarSettings& ls = GetLifeBarSettings();
    const TextSettings& ts = GetTextSettings();
    const float max = ts.ScorerStaminaMaxLevel;
    const float target = max > 0 ? ts.ScorerStaminaLevel / max * 8 : 0;
    const bool magic = ls.ScorerLightPowerUse == 1 || ls.ScorerDarkPowerUse == 1;
    // The first step adopts the current settings directly. The meter thus starts in its proper
    // state, and because previous equals V no callbacks fire for slots that were already full.
    if (!initialised) {
        S = ts.ScorerStaminaActive ? 1.0f : 0.0f;
        F = ts.ScorerStaminaLevel == 0 ? 0.0f : 1.0f;
        M = magic ? 1.0f : 0.0f;
        V = previous = target;
        initialised = true;
    }
    // F governs whether the meter is on screen. Its step is three times larger when appearing than
    // when vanishing.
    if (ts.ScorerStaminaLevel != 0)
        ApproachValue(&F, 1, 0.6f * dt);
    else
        ApproachValue(&F, 0, 0.2f * dt);
    ApproachValue(&V, target, 8 * dt);
    // Leaving here skips the callbacks and the update of previous, so level changes made meanwhile
    // are compared with the old level once the meter is drawn again.
    if (F == 0 || !strcasecmp(GetHudVars().PlayerCharName.c_str(), "MirelaPlayer"))
        return;
    const float s = EvalModifierCurve(S, "s"), m = EvalModifierCurve(M, "s");
    // The curve's input reaches 1 when F is only 0.2, so the slide of up to 80 units below happens
    // in the first fifth of F's range.
    const float a = EvalModifierCurve(Clamp(5 * F, 0, 1), "s");
    float x = 0, y = 0;
    FocusScorerPos.GetPos(&x, &y);
    y += 80 * (1 - a);
    const uint32_t tint = Tint(s, m);
    lastTint = tint;
    // The flash is held at full for the first 0.1 after activation and then decays.
    if (ts.ScorerStaminaActivatedTime <= 0.1f)
        flash = 1;
    else
        ApproachValue(&flash, 0, 2 * dt);
    const float fa = EvalModifierCurve(flash, "a") * s;
    // Triangle wave from 1 to 0 and back, repeating every 2/3 of a time unit.
    const float w = std::fabs(std::fmod(3 * T, 2.0f) - 1);
    const int A1 = Trunc(s * (64 * w + 191 * fa));
    // The weights keep alpha within a byte: with s = 1 and m = 0 it peaks at 191 without the flash
    // and reaches 255 at full flash. As m nears 1 it goes to 0.
    const int A2 = Trunc((64 + 63 * w * (1 - fa) + 64 * s + 127 * fa) * (1 - m));
    const float twoPi = 2 * kPi;

    Centred(frame, 18, x, y - 1, 1, 0, 0xC0000000u);
    if (s > 0) {
        // Two copies half a cycle apart grow from nothing to full size and turn in opposite
        // directions. At s = 1 their alpha drops from 255 toward 63, so one is fresh while the
        // other is fading.
        for (float shift : {0.0f, 0.5f}) {
            const float p = std::fmod(3 * T + shift, 1.0f);
            const float angle = shift == 0 ? std::fmod(T, twoPi) : -std::fmod(2.19f * T, twoPi);
            Centred(glow, 26, x, y - 1, p, angle, Argb(Trunc(((1 - p) * 192 + 63) * s), 255, 255, Trunc(255 * p)));
        }
        Centred(glow, 27, x, y - 1, 0.9f, -std::fmod(2.5f * T, twoPi),
                Argb(Trunc(255 * s), 255, Trunc(127 + 128 * std::fabs(std::fmod(5 * T, 2.0f) - 1)), 0));
        Centred(glow, 25, x, y - 1, 0.6f, std::fmod(kPi * T, twoPi),
                Argb(Trunc(255 * s), 255, Trunc(127 + 128 * std::fabs(std::fmod(4 * T, 2.0f) - 1)), 0));
    }
    Centred(glow, 20, x, y - 1, 1, 0, uint32_t(A2 & 0xFF) << 24 | 0xFFFFFFu);
    Centred(glow, 18, x, y - 1, 1, 0, 0xFFFFFFFFu);
    // Set by hand because Centred would force a middle pivot. With the pivot at the right edge and
    // then at the left, the plain and mirrored frames meet exactly at x.
    frame->scaleX = frame->scaleY = 1;
    frame->angle = 0;
    frame->colour = 0xFFFFFFFFu;
    frame->pivotX = 1;
    frame->pivotY = 0.5f;
    frame->DrawFrameEx(17, x, y, 0, 0);
    frame->pivotX = 0;
    frame->DrawFrameEx(17, x, y, 0, 1);
    Centred(glow, 19, x, y - 1, 1, 0, uint32_t(A1 & 0xFF) << 24 | 0xFFFFFFu);

    // Eased after s and m were taken, so the slots below still use the same blend as the centre
    // drawn above.
    ApproachValue(&S, ts.ScorerStaminaActive ? 1.0f : 0.0f, 2 * dt);
    ApproachValue(&M, magic ? 1.0f : 0.0f, 4 * dt);

    // One slot per whole unit of V, and the last may be partial. At V = 2.5 two slots are complete
    // and the third has alpha 127 and scale 0.85; complete slots have scale 0.35.
    for (int k = 0; k < 8 && V - float(k) > 0; ++k) {
        const float r = V - float(k);
        const float f = Clamp(r, 0, 1);
        const float px = x + kSlotDx[k], mx = x - kSlotDx[k], py = y + kSlotDy[k];
        const uint32_t c = uint32_t(Trunc(255 * f) & 0xFF) << 24 | tint;
        Centred(frame, 9 + k, px, py, 1.35f - f, 0, c);
        Centred(frame, 9 + k, mx, py, 1.35f - f, 0, c, 1);
        // The extra glow marks complete slots only and is left out once m has reached 1.
        if (r >= 1 && m < 1) {
            const uint32_t g = uint32_t(A2 & 0xFF) << 24 | tint;
            Centred(glow, 1 + k, px, py, 0.35f, 0, g);
            Centred(glow, 1 + k, mx, py, 0.35f, 0, g, 1);
        }
    }
    // Calls the function once per side, right first. The arguments are x, y, the complete slot's
    // scale, the slot number from 1 to 8, and the side (0 right, 1 left); scripts depend on that
    // order.
    auto call = [&](cPy_Function& f, int k) {
        if (!f.IsSet() || k < 0 || k > 7)
            return;
        for (int side = 0; side < 2; ++side) {
            f.PushFloat(side ? x - kSlotDx[k] : x + kSlotDx[k]);
            f.PushFloat(y + kSlotDy[k]);
            f.PushFloat(0.35f);
            f.PushInt(k + 1);
            f.PushInt(side);
            f.Call(false);
        }
    };
    if (V > previous) {
        // A slot is reported when V passes its upper whole number. Going from 2.4 to 4.1 runs k
        // over 2 and 3, so slots 3 and 4 are reported; the way back reports the same two as
        // broken.
        for (int k = Trunc(previous); k <= Trunc(V) - 1; ++k)
            call(onActivate, k);
    } else if (V < previous) {
        for (int k = Trunc(V); k <= Trunc(previous) - 1; ++k)
            call(onBroke, k);
    }
    // Stored after the loops, which need the old level. Without it the same slots would be
    // reported on the next step too.
    previous = V;
}

// ---------------------------------------------------------------------------
// The head

cHeadScorer::cHeadScorer() : phase(float(Rand()) / 32768.0f * 2 * kPi), camera(new CModelCamera) {}

cHeadScorer::~cHeadScorer() {
    // The camera's resources are released before the object itself is freed.
    camera->Release();
    delete camera;
}

int cHeadScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (p && !std::strcmp(p, "HeadModel") && set && text) {
        SetHeadModel(*text);
        return 1;
    }
    if (p && !std::strcmp(p, "HeadAnimIndex") && value) {
        if (set)
            SetHeadAnimIndex(*value);
        else
            *value = animIndex;
        return 3;
    }
    if (p && (!std::strcmp(p, "VW") || !std::strcmp(p, "VH")) && number) {
        // The second letter tells the two names apart, as the test above has let only VW and VH
        // through.
        float& f = p[1] == 'W' ? VW : VH;
        if (set)
            f = float(*number);
        else
            *number = f;
        return 2;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

// Looks the model up in the item's layer and keeps a pointer without owning it. If the lookup
// fails, the model is null and Render draws nothing.
bool cHeadScorer::SetHeadModel(const char* modelName) {
    cScorer* l = GetScorerLayer(layer);
    model = l ? l->FindModel(modelName) : nullptr;
    if (!model)
        return false;
    // An index chosen for an earlier model may not exist in this one, so it is checked before
    // anims is read.
    if (animIndex < 0 || animIndex >= model->count) {
        DebugPrintf("Rererodu Zedivi : Head with invalid animation (%d), reseted\n", animIndex);
        animIndex = 0;
    }
    if (model->model && animIndex < 8) {
        model->model->PlayAnimation(model->anims[animIndex], 0);
        model->model->SetAnimationLoop(model->anims[animIndex], true);
    }
    return true;
}

void cHeadScorer::SetHeadAnimIndex(int index) {
    // Without a model the index is dropped and not remembered, so HeadModel has to be set before
    // HeadAnimIndex.
    if (!model)
        return;
    // An index the model lacks falls back to its first animation, as a new model does.
    if (index < 0 || index >= model->count || index >= 8) {
        DebugPrintf("Rererodu Zedivi : Head with invalid animation (%d), reseted\n", index);
        index = 0;
    }
    const int before = animIndex;
    animIndex = index;
    // Setting the index already in use does not restart the animation.
    if (index != before && model->model) {
        const int a = model->anims[index];
        model->model->SetAnimationSpeed(a, 0);
        model->model->PlayAnimation(a, 0);
        model->model->SetAnimationLoop(a, true);
    }
}

// Clears and claims a rectangle, points a private camera at the model, draws it and puts the
// shared state back. Without an active camera to copy from, only the clearing happens.
void cHeadScorer::Render(int layerIndex) {
    if (!model || !model->model)
        return;
    cScorer* l = GetScorerLayer(layerIndex);
    const float dt = l ? l->step : 0;
    ClearRect640(x, y, VW, VH, false, 0);
    SetViewportRect640(x, y, VW, VH);
    CModelCamera* kept = GetActiveCamera();
    phase += 2 * dt;
    if (kept) {
        // Starts from the active camera's settings and then overrides what the head needs, leaving
        // the scene's camera itself untouched.
        camera->CopyFrom(*kept);
        camera->SetPerspective(true);
        const V3D P = model->model->GetPosition();
        const float height = model->valueB, distance = model->valueA;
        // The camera drifts by up to 10 sideways and vertically, the vertical drift at half the
        // rate, while the target stays fixed, so the head appears to sway. valueA scales the
        // distance and valueB sets the height.
        camera->position = V3D(P.x + 10 * std::sin(phase), P.y + 10 * std::cos(phase / 2) + height,
                               P.z - 5.5f * distance);
        camera->target = V3D(P.x, P.y + height, P.z);
        camera->fov = 0.87266463f;
        // The aspect follows the rectangle: 200 by 100 gives 2. A height of 0 keeps the copied
        // aspect and avoids the division.
        camera->logicalAspect = VH > 0 ? VW / VH : camera->logicalAspect;
        SetActiveCamera(camera);
        model->model->UpdateAnimation(dt);
        // The render core's matrices follow the item's camera for its draw only.
        const M4D view = GetViewMatrix(), projection = GetProjectionMatrix();
        // The near and far planes are read before SetCamera so that they can be restored along
        // with the two matrices.
        float nearPlane = 1, farPlane = 1000;
        GetNearFar(&nearPlane, &farPlane);
        SetCamera(camera->GetCamera());
        // The model is shown just for this pass and hidden right after it.
        model->model->Show();
        // The 2D draws before it set programs and textures past the
        // pipeline's material cache: a head whose material the cache still
        // remembers would be drawn with them, black.
        RenderPipelineMatCache().valid = false;
        RenderPipelineMatCache().lastMaterial = nullptr;
        // The previous drawing item is kept and put back, so code that asks for the current item
        // sees this one during the pass alone.
        cScorerItem* const drawing = HUDRenderItem();
        HUDRenderItem() = this;
        model->model->RenderPass(2);
        HUDRenderItem() = drawing;
        model->model->Hide();
        // Matrices, planes and active camera all go back; a missed one would leave later drawing
        // with the head's view.
        SetCameraMatrices(view, projection);
        SetNearFar(nearPlane, farPlane);
        SetActiveCamera(kept);
    }
    // Placed outside the camera test because the viewport was changed whether or not the model was
    // drawn.
    ResetViewport();
}

// Kinds are matched without regard to case. An unknown or null kind gives null, and the caller
// owns the new item.
cScorerItem* NewStatusItem(const char* kind) {
    if (kind && !strcasecmp(kind, "EnemyStatus"))
        return new cEnemyStatusScorer;
    if (kind && !strcasecmp(kind, "Focus"))
        return new cFocusScorer;
    if (kind && !strcasecmp(kind, "Head"))
        return new cHeadScorer;
    return nullptr;
}
