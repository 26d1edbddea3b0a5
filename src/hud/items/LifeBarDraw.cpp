// The life bar's drawing operations: magic bars, key rows, gem and cylinder
// icons, travel book, button glow, finger, the gem medallion's three phases,
// the number drawer and the vector properties; the slide, shine, wrap and
// sound helpers the panel shares.
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Sound/SoundSystem.h"
#include "World/ValueModifier.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/settings/LifeBarSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

LifeBarSettings& S() {
    return GetLifeBarSettings();
}

// Casts by dropping the fraction, so 254.9 gives 254 and -3.7 gives -3. NaN and values beyond the
// int range are caught first, because casting them to int is undefined; they give 0 and plus or
// minus 2147483647.
int Trunc(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483520.0f)
        return -2147483647;
    return int(v);
}

// A zero or negative maximum reads as an empty share, so no caller divides by zero. The result is
// not capped: a above b gives more than 1.
float Frac(float a, float b) {
    return b > 0 ? a / b : 0;
}

// A triangle wave between 0 and 1 with a period of 2 / s. With s = 4 it is 1 at t = 0, 0 at t =
// 0.25 and 1 again at t = 0.5.
float Wave(float t, float s) {
    return std::fabs(std::fmod(t * s, 2.0f) - 1.0f);
}

// Only the low eight bits of alpha are kept, so a value outside 0..255 wraps instead of
// saturating: 256 becomes fully transparent.
uint32_t WithAlpha(uint32_t rgb, int alpha) {
    return uint32_t(alpha & 0xFF) << 24 | (rgb & 0x00FFFFFFu);
}

// Without layer 0 the step is 0, which makes animations that use it stand still.
float LayerZeroStep() {
    cScorer* l = GetScorerLayer(0);
    return l ? l->step : 0;
}

float DisplayAspect() {
    return GetRenderVars().CameraAspectRatio;
}

// The type is checked before the downcast, so a missing variable or one of another type counts as
// off.
bool Eyefinity() {
    cGvar* g = FindGvar("IsEyefinity");
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

int PadConnected() {
    cGvar* g = FindGvar("PCPadConnected");
    return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : 0;
}

void Pos(cScorerPos& p, float* x, float* y) {
    p.GetPos(x, y);
}

// Gem directions in degrees, clockwise from the top. 255 and 327 are the same directions as the
// -105 and -33 in DrawMedallionPhase1, so the gems keep their places when phase 2 takes over.
const float kGemAngles[5] = {33, 105, 180, 255, 327};

// The unit vector of a direction in degrees (0 up the screen, clockwise).
void Direction(float degrees, float* dx, float* dy) {
    // Screen y grows downwards, hence the negated cosine: 0 degrees gives (0, -1) and 90 degrees
    // gives (1, 0).
    const float a = degrees * 3.1415927f / 180.0f;
    *dx = std::sin(a);
    *dy = -std::cos(a);
}

// How one kind of key is drawn: slot is the frame of the empty place and key the frame put over
// it, shifted by dx, dy. companion takes both frames from SPR_MIRELA instead of SPR_MG.
struct sKeyKind {
    float dx, dy;
    bool companion;
    int slot, key;
};
// Indexed by the kind given to DrawKeys, which is also the index into the key counts in the
// settings, so the order of the rows must not change.
const sKeyKind kKeys[9] = {
    {0.75f, 2.25f, false, 53, 16}, {1.5f, 3, false, 55, 20}, {-2, 0, false, 26, 27},
    {3.25f, 0.5f, false, 52, 17},  {0, 4, false, 54, 19},    {3.25f, 0.5f, false, 51, 18},
    {0, 0, false, 81, 82},         {0, 0, true, 6, 7},       {0, 0, true, 4, 5},
};

} // namespace

// A menu that is still sliding counts as active, as does one that is merely open. If the menu
// state can't be read the answer is false and the fields are not looked at.
bool HudMenuActive() {
    sHudMenuState menu;
    return ReadHudMenu(&menu) && (menu.running || menu.open || menu.slideRate != 0 || menu.bookState == 2);
}

// Spreads the side items outwards on screens wider than 16:9; the middle band from 160 to 480
// stays put. The factor aspect * 9 / 16 is 1 at 16:9. At aspect 2.4, x = 100 becomes 2.4 * -220 *
// 0.5625 + 320 = 23.
float ScaleSideXForAspect(float x) {
    const float aspect = DisplayAspect();
    if (HudMenuActive() || Eyefinity() || (x > 160 && x < 480) || aspect <= 1.7777779f)
        return x;
    return aspect * (x - 320) * 0.5625f + 320;
}

// k is the progress of the current slide, and ScorerActive gives its direction: at 1 the point
// comes in from 300 units away, otherwise it leaves. On a wide screen with p.y = 400 the far point
// is 700, so k = 0.25 gives 625 coming in and 475 going out.
sPanelPoint SlidePanelPoint(sPanelPoint p, float k, bool leftSide) {
    sPanelPoint off = p;
    if (DisplayAspect() > 1.7777778f)
        off.y = p.y < 240 ? p.y - 300 : p.y + 300;
    else
        off.x = leftSide ? p.x - 300 : p.x + 300;
    if (S().ScorerActive == 1)
        return {off.x + (p.x - off.x) * k, off.y + (p.y - off.y) * k};
    return {p.x + (off.x - p.x) * k, p.y + (off.y - p.y) * k};
}

// Raises the alpha while the bar is still moving towards its target and lowers it once it has
// arrived. The limits are 64..128 for a target of at most 1 and 127..255 above that; the step
// crosses the whole range in half a unit of layer time.
void StepShineAlpha(int16_t& alpha, float shown, float target) {
    const int bottom = target <= 1 ? 64 : 127;
    const int top = target <= 1 ? 128 : 255;
    const int step = Trunc(float(top - bottom) * LayerZeroStep() * 2) % 256;
    int a = alpha;
    a += shown != target ? step : -step;
    alpha = int16_t(std::min(std::max(a, bottom), top));
}

// Keeps a scrolling texture coordinate within 0..1 in both directions: 0.98 + 0.05 gives 0.03, and
// 0.02 - 0.05 gives 0.97.
float WrapUnit(float a, float b) {
    const float v = a + b;
    if (v > 1)
        return v - float(Trunc(v));
    if (v < 0)
        return 1 - (float(Trunc(v)) - v);
    return v;
}

void PlayHUDSound(const char* name, float volume, float second, bool flag) {
    (void)second; // the sound record has no field for it
    // Without a sound system or with a null or empty name nothing is played, so a setting left
    // empty mutes its sound.
    CSoundSys* sound = GetSoundSys();
    if (!sound || !name || !*name)
        return;
    sSoundParams params;
    params.volume = volume;
    params.spatial = 0;
    // The flag selects the sound group; DrawMedallionPhase1 sets it for the sound of the fifth
    // gem.
    params.groupKind = flag ? 2 : 1;
    sound->PlayWithParams(name, params);
}

void cLifeBarScorer::DrawMagicBar(bool light, float k) {
    LifeBarSettings& s = S();
    const int side = light ? 0 : 1;
    const float H = light ? 82.0f : 81.0f;
    float lx, ly, dx, dy;
    Pos(LightMagicFramePos, &lx, &ly);
    Pos(DarkMagicFramePos, &dx, &dy);
    // Both frame origins are worked out whichever bar is drawn, because the blink at the end uses
    // the light frame's origin in either call.
    const sPanelPoint oL = SlidePanelPoint({lx, ly}, k, true);
    const sPanelPoint oD = SlidePanelPoint({dx, dy}, k, false);
    const sPanelPoint O = light ? oL : oD;

    // While the medallion with all five gems plays, the bar keeps its old power and maximum and
    // the panel is held active. The new values are taken up when DrawMedallionPhase3 sets the
    // phase back to 0, so the bar grows after the gems have flown into it.
    if (s.LBS_GemsPhase == 0 || (s.LBS_GemsPhase > 0 && s.LBS_NumGems < 5)) {
        lightPower = s.ScorerLightPower;
        lightMax = s.ScorerLightPowerMax;
        darkPower = s.ScorerDarkPower;
        darkMax = s.ScorerDarkPowerMax;
    } else {
        s.ScorerActive = 1;
    }
    const float P = light ? lightPower : darkPower;
    const float M = light ? lightMax : darkMax;
    // Until a script gives the final magic the current maximum is the full scale.
    const int finalSet = light ? finalLight : finalDark;
    const float F = finalSet > 0 ? float(finalSet) : M;
    const int bar = light ? BAR_LIGHT : BAR_DARK;
    const float t = LayerTime();
    const float dt = LayerStep();

    const bool inUse = (light ? s.ScorerLightPowerUse : s.ScorerDarkPowerUse) >= 1;
    const float l = inUse ? Wave(t, 4) : 1;
    const float* colourVar = light ? s.LightMagicColor : s.DarkMagicColor;
    const uint32_t plain = PackSettingColor(colourVar);
    uint32_t body = plain;
    // While the magic is in use the fill flashes towards white: the same amount is added to each
    // channel and capped at 255. With l = 0.5 a channel of 96 becomes 96 + 127 = 223.
    if (inUse) {
        const int add = Trunc(255 * l);
        const int r = std::min(int((plain >> 16) & 0xFF) + add, 255);
        const int g = std::min(int((plain >> 8) & 0xFF) + add, 255);
        const int b = std::min(int(plain & 0xFF) + add, 255);
        body = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }

    // -1 marks a bar that has not been drawn yet; it starts at the current power instead of
    // filling up from nothing.
    float& sv = shown[bar];
    if (sv == -1)
        sv = P;
    if (previous[bar] == -1)
        previous[bar] = P;
    // The rate is fixed at the moment the power changes, so the bar covers the gap in the same
    // time however large it is: from 40 to 100 with a divisor of 2 it moves 30 per unit of time. A
    // divisor of 0 makes it jump.
    if (P != previous[bar]) {
        const float divisor = sv < P ? increaseDivisor : s.BarSpeedModifier;
        rates[bar] = divisor != 0 ? (P - sv) / divisor : 0;
        if (divisor == 0)
            sv = P;
        previous[bar] = P;
        s.ScorerActive = 1;
        // The gem speed set at the end of DrawMedallionPhase3 serves for one power change, then
        // the normal increase speed returns.
        if (increaseDivisor == s.BarSpeedModifierIncrGems)
            increaseDivisor = s.BarSpeedModifierIncr;
    }

    float mx, my;
    Pos(light ? LightMagicBarMaskPos : DarkMagicBarMaskPos, &mx, &my);
    const float bx = O.x + mx, by = O.y + my;
    CSprite2D* white = GetSprite(SPR_WHITE);
    white->Reset();
    white->unitSize = 1;
    white->colour = 0x7F000000u;
    white->scaleX = 10;
    white->scaleY = H;
    Put(SPR_WHITE, 0, bx, by);

    // The main fill stops at the maximum even when the power is above it; the surplus gets its own
    // bar below. The sign of the rate tells which side of the cap is an overshoot.
    const float cap = std::min(P, M);
    sv += rates[bar] * dt;
    if ((rates[bar] > 0 && sv > cap) || (rates[bar] < 0 && sv < cap))
        sv = cap;

    // The fill is a share of the final scale F, not of the current maximum, and grows from the
    // bottom. With H = 82, power 50 and F = 200 it is 20.5 high and starts 61.5 below the top.
    const float f = Frac(sv, F);
    const float h = H * f;
    white->Reset();
    white->unitSize = 1;
    white->colour = P > M ? plain : body;
    white->scaleX = 10;
    white->scaleY = h;
    Put(SPR_WHITE, 0, bx, by + H - h);

    sLifeBarShared& shared = LifeBarShared();
    // Power above the maximum is drawn as a second bar over the bottom of the fill. Its height
    // grows by 10 units per unit of time up to the target; a larger surplus raises the target at
    // once, a smaller one lowers it gradually. P = 120, M = 100, F = 200 gives 0.1 of H. Without a
    // surplus the height returns to 0, so the next one grows afresh.
    if (P > M) {
        const float e = Frac(P - M, F);
        float& target = shared.excessTarget[side];
        if (!shared.excessTargetSet[side]) {
            shared.excessTargetSet[side] = true;
            target = e;
        }
        if (target != e) {
            target -= dt;
            if (target < e)
                target = e;
        }
        float& eh = shared.excessHeight[side];
        eh = std::min(eh + 10 * dt, H * target);
        white->colour = inUse ? body : PackSettingColor(light ? s.LightMagicIncrColor : s.DarkMagicIncrColor);
        white->scaleY = eh;
        Put(SPR_WHITE, 0, bx, by + H - eh);
    } else {
        shared.excessHeight[side] = 0;
    }

    const int noiseId = light ? SPR_LIGHT_NOISE : SPR_DARK_NOISE;
    CSprite2D* noise = GetSprite(noiseId);
    noise->colour = PackSettingColor(light ? s.LightMagicOverlayColor : s.DarkMagicOverlayColor);
    noise->scaleX = 0.9f;
    noise->scaleY = light ? 0.62f : 0.63f;
    noise->pivotX = 0;
    noise->pivotY = 1;
    // Scrolls the overlay by moving its bottom coordinate. The top follows at a distance of f, so
    // the slice of texture shrinks and grows with the fill, and the pivot at the lower edge keeps
    // it standing on the bar's foot.
    noise->bottomV = WrapUnit(noise->bottomV, -0.05f * dt);
    noise->topV = noise->bottomV - f;
    noise->leftU = EvalModifierCurve(noise->bottomV, "iC");
    noise->rightU = noise->leftU - 0.08f;
    Put(noiseId, 0, bx, by + H);

    CSprite2D* hud = GetSprite(SPR_HUD);
    CSprite2D* glow = GetSprite(SPR_HUD_GLOW);
    cScorerPos& shining = light ? LightMagicShiningPos : DarkMagicShiningPos;
    float ax, ay;
    Pos(shining, &ax, &ay);
    glow->colour = 0xC0FFFFFFu;
    Put(SPR_HUD_GLOW, shining.BmpIdx, O.x + ax, O.y + ay);

    cScorerPos& hide = light ? LightMagicBarHidePos : DarkMagicBarHidePos;
    float tl[2], br[2];
    hud->GetFrameUV(hide.BmpIdx, tl, br);
    // The part of the scale not yet earned is covered from the top by cutting the lower part off
    // the cover frame. With M / F = 0.25 the upper 75 percent of the frame is drawn; at 1 the
    // cover is left out.
    const float earned = F > 0 ? std::min(std::max(M / F, 0.0f), 1.0f) : 1.0f;
    hud->leftU = tl[0];
    hud->topV = tl[1];
    hud->rightU = br[0];
    hud->bottomV = br[1] - (br[1] - tl[1]) * earned;
    hud->colour = 0xFFFFFFFFu;
    Pos(hide, &ax, &ay);
    if (earned < 1)
        Put(SPR_HUD, 0, O.x + ax, O.y + ay);
    // The HUD sprite is shared, so the full texture range must be back before the frame is drawn
    // with it.
    hud->leftU = hud->topV = 0;
    hud->rightU = hud->bottomV = 1;

    cScorerPos& frame = light ? LightMagicFramePos : DarkMagicFramePos;
    Put(SPR_HUD, frame.BmpIdx, O.x, O.y);

    // The shine has a steady state (timer -1) and a pulse of 0.5. Going over the maximum starts a
    // pulse: 0.25 fading out, 0.25 fading in, at 508 alpha steps per unit of time, which is 127
    // per half. The timer then rests at 0 while the surplus lasts; when it ends, one more pulse
    // leads back to -1.
    if (sv > 0) {
        float& T = light ? lightShineTimer : darkShineTimer;
        int16_t& A = shineAlpha[light ? 2 : 3];
        bool pulse = false;
        if (P <= M && T < 0) {
            T = -1;
            StepShineAlpha(A, sv, P);
        } else {
            pulse = true;
            if (T == -1 || (P <= M && T == 0))
                T = 0.5f;
            T -= dt;
            const int step = int(std::ceil(508 * dt));
            if (T > 0.25f)
                A = int16_t(std::max(A - step, 0));
            else if (T > 0)
                A = int16_t(std::min(A + step, 127));
            if (T <= 0)
                T = P <= M ? -1.0f : 0.0f;
        }
        const float eh = shared.excessHeight[side];
        const float yOff = (eh == 0 ? H - H * f : H - eh) + (light ? 12 : 11);
        const float px = bx + (light ? -6.0f : -5.0f), py = by + yOff;
        // During a pulse the position is frozen until the second half, so the shine fades out at
        // the old height and comes back at the new one instead of jumping while visible.
        if (!shared.shinePosSet[side] || !pulse || (T >= 0 && T < 0.25f)) {
            shared.shinePosSet[side] = true;
            shared.shinePos[side][0] = px;
            shared.shinePos[side][1] = py;
        }
        glow->angle = -1.5707964f;
        glow->scaleX = glow->scaleY = 0.7f;
        glow->colour = WithAlpha(PackSettingColor(light ? s.LightMagicShineColor : s.DarkMagicShineColor), A);
        Put(SPR_HUD_GLOW, 3, shared.shinePos[side][0], shared.shinePos[side][1]);
        glow->scaleX = glow->scaleY = 1;
        glow->angle = 0;
        glow->colour = 0xFFFFFFFFu;
    }
    // Marks the height of the current maximum on the final scale as long as there is more to earn.
    if (F > M)
        Put(SPR_HUD, light ? 44 : 42, bx + (light ? -2.5f : -2.0f), by + H - H * Frac(M, F) - (light ? 4.0f : 4.5f));
    if (P >= M) {
        cScorerPos& head = light ? LightMagicHeadPos : DarkMagicHeadPos;
        Pos(head, &ax, &ay);
        Put(SPR_HUD, head.BmpIdx, O.x + ax, O.y + ay);
    }
    if (s.ScorerLightBlinking) {
        // The glow sprite is shared, so its colour is put back after the blink.
        const uint32_t saved = glow->colour;
        glow->colour = WithAlpha(0xFFFFFF, Trunc(Wave(t, 2) * 255));
        Put(SPR_HUD_GLOW, LightMagicFramePos.BmpIdx, oL.x, oL.y);
        glow->colour = saved;
    }
}

// The row is right-aligned at x, and x is moved to its left edge so that the next item can
// continue from there. With three slots 21 wide including the gap, x = 600 becomes 537. An unknown
// kind leaves x alone.
void cLifeBarScorer::DrawKeys(float& x, float y, float, int kind) {
    if (kind < 0 || kind > 8)
        return;
    LifeBarSettings& s = S();
    const sKeyKind& K = kKeys[kind];
    int used, held, total;
    // Kind 6 does not use the key counts: it always has three slots, filled from the first weapon
    // entry and capped at three.
    if (kind == 6) {
        used = 0;
        held = std::min(s.ScorerWeapon[0], 3);
        total = 3;
    } else {
        used = s.ScorerUsedKeys[kind];
        held = s.ScorerKeys[kind];
        total = s.ScorerTotalKeys[kind];
    }
    const int which = K.companion ? SPR_MIRELA : SPR_MG;
    CSprite2D* sprite = GetSprite(which);
    const float hudScale = GetSprite(SPR_HUD)->scaleX;
    const float w = (sprite ? FrameWidth(which, K.slot) : 0) * hudScale + 1;
    const float x0 = x - w * float(total);
    x = x0;
    if (sprite) {
        sprite->colour = 0x7FFFFFFFu;
        // Used keys come first at half alpha, then the held ones at full alpha, then empty slots.
        // With 1 used, 1 held and 3 in total, slot 0 is dim with a key, slot 1 bright with a key
        // and slot 2 bright and empty.
        for (int i = 0; i < total; ++i) {
            if (i == used)
                sprite->colour = 0xFFFFFFFFu;
            Put(which, K.slot, x0 + w * float(i), y);
            if (i < used + held)
                Put(which, K.key, x0 + w * float(i) + K.dx, y + K.dy);
        }
        sprite->colour = 0xFFFFFFFFu;
    }
    cPy_Function& callback = OnKeyRenderedFunction();
    if (total > 0 && callback.IsSet()) {
        cScorer* l = GetScorerLayer(layer);
        // The script is called for empty slots too, with a one-based slot number and the place
        // where the key goes.
        for (int j = 0; j < total; ++j) {
            callback.PushInt(layer);
            callback.PushFloat(l ? l->step : 0);
            callback.PushInt(j + 1);
            callback.PushFloat(x0 + w * float(j) + K.dx);
            callback.PushFloat(y + K.dy);
            callback.Call(false);
        }
    }
    sLifeBarShared& shared = LifeBarShared();
    // Kept for VectorProperty. A row that is too short leaves the older position in place.
    if (total >= 1) {
        shared.lastKey1[0] = x0 + K.dx;
        shared.lastKey1[1] = y + K.dy;
    }
    if (total >= 2) {
        shared.lastKey2[0] = x0 + w + K.dx;
        shared.lastKey2[1] = y + K.dy;
    }
}

namespace {
uint32_t IconColour(int colour) {
    return colour == 1 ? 0xFFFF0000u : colour == 2 ? 0xFF00FF00u : 0xFF0000FFu;
}
} // namespace

// x is the right edge and is not moved. The uncoloured frame goes first and the tinted part over
// it; white is restored because the sprite is shared. The stored position is that of the tinted
// part.
void cLifeBarScorer::DrawLensIcon(float x, float y, int colour, float) {
    CSprite2D* mg = GetSprite(SPR_MG);
    const float x1 = x - FrameWidth(SPR_MG, 53) * GetSprite(SPR_HUD)->scaleX - 7;
    mg->colour = 0xFFFFFFFFu;
    Put(SPR_MG, 53, x1, y);
    mg->colour = IconColour(colour);
    Put(SPR_MG, 60, x1 + 4.5f, y + 5);
    mg->colour = 0xFFFFFFFFu;
    LifeBarShared().lastLens[0] = x1 + 4.5f;
    LifeBarShared().lastLens[1] = y + 5;
}

void cLifeBarScorer::DrawCylinderIcon(float x, float y, int colour, float) {
    CSprite2D* mg = GetSprite(SPR_MG);
    const float x1 = x - FrameWidth(SPR_MG, 61) * GetSprite(SPR_HUD)->scaleX - 7;
    mg->colour = 0xFFFFFFFFu;
    Put(SPR_MG, 61, x1, y);
    mg->colour = IconColour(colour);
    Put(SPR_MG, 62, x1, y);
    mg->colour = 0xFFFFFFFFu;
    LifeBarShared().lastCylinder[0] = x1;
    LifeBarShared().lastCylinder[1] = y;
}

// The timer ScorerTravelBook drives the look: above 1 the book is bright and its glow pulses, from
// 1 to 0 it dims, and at 0 it stays at half alpha. x moves left by the book's width and a gap of
// 10 for the next item.
void cLifeBarScorer::DrawTravelBook(float& x, float y, float) {
    LifeBarSettings& s = S();
    sLifeBarShared& shared = LifeBarShared();
    CSprite2D* mg = GetSprite(SPR_MG);
    const float dt = LayerStep();
    x -= FrameWidth(SPR_MG, 38) * GetSprite(SPR_HUD)->scaleX;
    float& T = s.ScorerTravelBook;
    float& G = bookGlow;
    float& K = bookClock;
    auto padHint = [&] {
        mg->scaleX = mg->scaleY = 1.25f;
        if (PadConnected() == 1)
            Put(SPR_MG, 78, x, y);
        mg->scaleX = mg->scaleY = 1;
    };
    if (T > 1) {
        // The sound and the script call happen once per showing; the flag is cleared when the
        // timer has dropped to 1 or less.
        if (!shared.bookSound) {
            PlayHUDSound(s.SoundNameTravelBook.c_str(), s.SoundVolLock, 0, false);
            shared.bookSound = true;
            cPy_Function& callback = OnTravelBookRenderedFunction();
            if (callback.IsSet()) {
                callback.PushFloat(x);
                callback.PushFloat(y);
                callback.Call(false);
            }
        }
        mg->colour = 0xFFFFFFFFu;
        Put(SPR_MG, TravelBookPos.BmpIdx, x, y);
        G = Wave(K, 2);
        mg->colour = WithAlpha(0xFFFFFF, Trunc(G * 255));
        Put(SPR_MG, TravelBookGlowPos.BmpIdx, x, y);
        mg->colour = 0xFFFFFFFFu;
        padHint();
        K += dt;
    } else if (T >= 0) {
        // Fades from 255 to 127: a timer of 0.5 gives an alpha of 191.
        mg->colour = WithAlpha(0xFFFFFF, 127 + Trunc(128 * T));
        Put(SPR_MG, TravelBookPos.BmpIdx, x, y);
        // Lets the glow die away from wherever the pulse stood. Clearing the clock with it makes
        // the next pulse begin at full strength.
        if (G > 0) {
            mg->colour = WithAlpha(0xFFFFFF, Trunc(G * 255));
            Put(SPR_MG, TravelBookGlowPos.BmpIdx, x, y);
            G -= 2 * dt;
            if (G <= 0)
                G = K = 0;
        }
        mg->colour = 0xFFFFFFFFu;
        padHint();
        shared.bookSound = false;
    }
    T = std::max(T - dt, 0.0f);
    x -= 10;
}

// The timer runs from 4 to 0: full glow down to 2, fading until 1, then invisible until it
// switches itself off and is set to 4 again. FingerGlowTimer and effectFlag also serve DrawFinger,
// so a change to either affects both effects.
void cLifeBarScorer::DrawButtonGlow(float y0) {
    LifeBarSettings& s = S();
    float& T = s.FingerGlowTimer;
    if (s.RestartButtonGlow) {
        T = 4;
        effectFlag = false;
        s.RestartButtonGlow = false;
    }
    if (T >= 1) {
        float x = s.ButtonGlowPosX - 34;
        const float y = s.ButtonGlowPosY - 34 + y0;
        // Repeats the cases in which ScaleSideXForAspect leaves x alone, so that the extra 4 units
        // are added only for a position that gets stretched.
        if (!(HudMenuActive() || Eyefinity() || (x > 160 && x < 480) || DisplayAspect() <= 1.7777779f))
            x = ScaleSideXForAspect(x + 4);
        if (CSprite2D* glow = GetSprite(SPR_BUTTON_GLOW)) {
            glow->scaleX = 0.65f;
            glow->scaleY = 0.75f;
            glow->colour = WithAlpha(0xC0A062, T <= 2 ? Trunc(255 * (T - 1)) : 255);
            Put(SPR_BUTTON_GLOW, 3, x, y);
            Put(SPR_BUTTON_GLOW, 3, x, y);
        }
        cPy_Function& callback = OnGemRenderedFunction();
        // The flag is set only after a real call, so a script function installed while the glow is
        // showing is still called.
        if (!effectFlag && callback.IsSet()) {
            callback.PushInt(4);
            callback.PushFloat(x + 18);
            callback.PushFloat(y + 5);
            callback.Call(false);
            effectFlag = true;
        }
    }
    if (T <= 0) {
        s.ShowButtonGlow = false;
        T = 4;
        effectFlag = false;
    }
    T -= LayerStep();
}

void cLifeBarScorer::DrawFinger(float y0) {
    LifeBarSettings& s = S();
    float& T = s.FingerGlowTimer;
    CSprite2D* finger = GetSprite(SPR_FINGER);
    CSprite2D* ring = GetSprite(SPR_FINGER_GLOW);
    if (T <= 4) {
        if (finger)
            finger->scaleX = finger->scaleY = 1.3f;
        // Sound and script call come once per run. Unlike in DrawButtonGlow the flag is set even
        // without a script function, or the sound would restart on each frame.
        if (!effectFlag) {
            PlayHUDSound(s.SoundNameGemLock.c_str(), s.SoundVolLock, 0, false);
            effectFlag = true;
            cPy_Function& callback = OnGemRenderedFunction();
            if (callback.IsSet()) {
                callback.PushInt(4);
                callback.PushFloat(320);
                callback.PushFloat(y0 + 105);
                callback.Call(false);
            }
        }
    }
    if (T >= 1 && finger && ring) {
        ring->scaleX = finger->scaleX;
        ring->scaleY = finger->scaleY;
        ring->angle = 0;
        ring->orientation = 0;
        ring->mirror = 0;
        ring->colour = WithAlpha(0xC0A062, T <= 2 ? Trunc(255 * (T - 1)) : 255);
        // Four prints shifted by 4 units and one in the middle widen the ring into a halo. It
        // fades out while the timer goes from 2 to 1, the finger itself from 1 to 0.
        const float offsets[5][2] = {{-4, 0}, {4, 0}, {0, -4}, {0, 4}, {0, 0}};
        for (const auto& o : offsets)
            Put(SPR_FINGER_GLOW, 65, finger->x + o[0], finger->y + o[1]);
    }
    if (T > 0 && finger) {
        finger->colour = T > 1 ? 0xFFFFFFFFu : WithAlpha(0xFFFFFF, Trunc(255 * T));
        Put(SPR_FINGER, 65, 295, y0 + 80);
    }
    if (T <= 0) {
        T = 4;
        effectFlag = false;
        s.ShowFinger = false;
    }
    T -= LayerStep();
}

namespace {
// The gems turn about their own middle, so the pivots must be centred before a phase draws them.
void Centre(CSprite2D* a, CSprite2D* b) {
    for (CSprite2D* s : {a, b}) {
        s->pivotX = s->pivotY = 0.5f;
        s->angle = 0;
    }
}
float Radians(float degrees) {
    return degrees * 3.1415927f / 180.0f;
}
} // namespace

// Shows the gems collected so far and lights up the newest. LBS_GemGlowTimer is read here but not
// counted down; it falls from 3, and the last gem appears below 2, under a glow that runs from 2
// to 0.
void cLifeBarScorer::DrawMedallionPhase1(float cx, float cy, int g, int h) {
    LifeBarSettings& s = S();
    float& T = s.LBS_GemGlowTimer;
    const int N = s.LBS_NumGems;
    CSprite2D* gem = GetSprite(SPR_MG);
    CSprite2D* glow = GetSprite(SPR_MG_GLOW);
    Centre(gem, glow);
    if (T == 3 && N == 5 && OnAllGemsRenderedFunction(0).IsSet())
        OnAllGemsRenderedFunction(0).Call(false);
    float q = 1;
    if (T >= -1)
        q = 1;
    else if (T > -1.5f)
        q = 2 * T + 3;
    else {
        T = -1.5f;
        q = 0;
    }
    gem->colour = WithAlpha(0xFFFFFF, Trunc(q * 255));
    Put(SPR_MG, 13, cx, cy);
    const float angles1[5] = {33, 105, 180, -105, -33};
    for (int i = 0; i < 5 && i < N; ++i) {
        float dx, dy;
        Direction(angles1[i], &dx, &dy);
        const float px = cx + 25 * dx, py = cy + 25 * dy;
        const bool last = i == N - 1;
        if (!last || T < 2) {
            gem->angle = Radians(angles1[i]);
            Put(SPR_MG, g, px, py);
        }
        if (last && T >= 0 && T <= 2) {
            glow->angle = Radians(angles1[i]);
            glow->colour = WithAlpha(0xFFFFFF, Trunc(255 * EvalModifierCurve(1 - T / 2, "qo")));
            Put(SPR_MG_GLOW, h, px, py);
            if (!effectFlag) {
                if (i == 4)
                    PlayHUDSound(s.SoundNameGemLockAll.c_str(), s.SoundVolLock, 0, true);
                else
                    PlayHUDSound(s.SoundNameGemLock.c_str(), s.SoundVolLock, 0, false);
                effectFlag = true;
                cPy_Function& callback = OnGemRenderedFunction();
                if (callback.IsSet()) {
                    callback.PushInt(s.LBS_GemType);
                    callback.PushFloat(px);
                    callback.PushFloat(py);
                    callback.Call(false);
                }
            }
        }
    }
    // Five gems go on to phase 2 at -1, before any fade. Fewer wait until the fade ends at -1.5,
    // then the phase returns to 0 and the timer is ready for the next gem.
    if (T <= -1) {
        if (N == 5) {
            s.LBS_GemsPhase = 2;
            T = 1.5f;
            effectFlag = false;
        } else if (T <= -1.5f) {
            s.LBS_GemsPhase = 0;
            T = 3;
            effectFlag = false;
        }
    }
}

void cLifeBarScorer::DrawMedallionPhase2(float cx, float cy, int g, int h) {
    LifeBarSettings& s = S();
    float& T = s.LBS_GemGlowTimer;
    CSprite2D* gem = GetSprite(SPR_MG);
    CSprite2D* glow = GetSprite(SPR_MG_GLOW);
    Centre(gem, glow);
    // Falls from 1 to 0 as the timer goes from 1.5 to 0: the medallion fades out while the glow
    // over the gems rises by the same share.
    const float a = std::max(T * 2.0f / 3.0f, 0.0f);
    gem->colour = WithAlpha(0xFFFFFF, Trunc(a * 255));
    Put(SPR_MG, 13, cx, cy);
    float r = 25, phi = 0;
    // From 0 to -1 the ring tightens from radius 25 to 17 and the gems turn by 85 degrees.
    // DrawMedallionPhase3 starts with exactly these values, so the change of phase shows no jump;
    // keep them in step.
    if (T < 0) {
        r = 25 + 8 * T;
        phi = -85 * T;
    }
    for (int i = 0; i < 5; ++i) {
        float dx, dy;
        Direction(kGemAngles[i], &dx, &dy);
        const float px = cx + r * dx, py = cy + r * dy;
        gem->angle = glow->angle = Radians(kGemAngles[i] + phi);
        gem->colour = 0xFFFFFFFFu;
        Put(SPR_MG, g, px, py);
        glow->colour = WithAlpha(0xFFFFFF, Trunc((1 - a) * 255));
        Put(SPR_MG_GLOW, h, px, py);
    }
    if (T <= -1) {
        medallionSpin = 0;
        s.LBS_GemsPhase = 3;
        T = 2;
        cPy_Function& callback = OnAllGemsRenderedFunction(1);
        if (callback.IsSet()) {
            callback.PushFloat(cx);
            callback.PushFloat(cy);
            callback.PushInt(2);
            callback.Call(false);
        }
    }
}

void cLifeBarScorer::DrawMedallionPhase3(float cx, float cy, int g, int h) {
    LifeBarSettings& s = S();
    float& T = s.LBS_GemGlowTimer;
    CSprite2D* gem = GetSprite(SPR_MG);
    CSprite2D* glow = GetSprite(SPR_MG_GLOW);
    Centre(gem, glow);
    const float sigma = std::max(T / 2, 0.0f);
    // The spin speeds up from rest at timer 2 to 1080 degrees, three turns, per unit of time at 0
    // and below.
    medallionSpin += (1 - sigma) * 1080 * LayerZeroStep();
    float mxp = cx, myp = cy, z = 1;
    // Below 0 the ring flies to the bar that matches the gem type; for the magic bars 82 and 81
    // are the bar heights, which puts the goal at their foot. At -0.25, u is 0.5: halfway there,
    // at half size, with the radius down to 8.5.
    if (T < 0) {
        float qx = 0, qy = 0, ax, ay;
        if (s.LBS_GemType == 0) {
            Pos(LifeFramePos, &qx, &qy);
            Pos(LifeBarMaskPos, &ax, &ay);
        } else if (s.LBS_GemType == 1) {
            Pos(LightMagicFramePos, &qx, &qy);
            Pos(LightMagicBarMaskPos, &ax, &ay);
            ay += 82;
        } else {
            Pos(DarkMagicFramePos, &qx, &qy);
            Pos(DarkMagicBarMaskPos, &ax, &ay);
            ay += 81;
        }
        qx += ax;
        qy += ay;
        const float u = -2 * T;
        mxp += (qx - mxp) * u;
        myp += (qy - myp) * u;
        z = 1 - u;
    }
    for (int i = 0; i < 5; ++i) {
        const float b = medallionSpin + kGemAngles[i];
        gem->scaleX = gem->scaleY = glow->scaleX = glow->scaleY = z;
        gem->angle = glow->angle = Radians(b + 85);
        float dx, dy;
        Direction(b, &dx, &dy);
        const float px = mxp + 17 * z * dx, py = myp + 17 * z * dy;
        gem->colour = glow->colour = 0xFFFFFFFFu;
        Put(SPR_MG, g, px, py);
        Put(SPR_MG_GLOW, h, px, py);
    }
    // The flight ends near scale 0, and other items draw with the same sprites, so the scale must
    // be put back.
    gem->scaleX = gem->scaleY = glow->scaleX = glow->scaleY = 1;
    if (T <= -0.5f) {
        medallionSpin = 0;
        T = 3;
        s.LBS_GemsPhase = 0;
        cPy_Function& callback = OnAllGemsRenderedFunction(2);
        if (callback.IsSet()) {
            callback.PushFloat(mxp);
            callback.PushFloat(myp);
            callback.Call(false);
        }
        increaseDivisor = s.BarSpeedModifierIncrGems;
    }
}

// Draws the decimal digits from right to left; 0 gives one digit and a negative value nothing. The
// HUD sprite's colour, pivot and scale are saved and restored around it.
void cLifeBarScorer::DrawNumber(int value, float px, float py, float scale, bool centred, bool big, uint32_t rgb,
                                float alpha, bool highlight) {
    if (value < 0)
        return;
    CSprite2D* hud = GetSprite(SPR_HUD);
    if (!hud)
        return;
    scale = std::max(scale, 0.0f);
    alpha = std::min(std::max(alpha, 0.0f), 1.0f);
    const int first = big ? 64 : 83;
    const float A = big ? 8.0f : 6.0f;
    const uint32_t savedColour = hud->colour;
    const float savedPivot[2] = {hud->pivotX, hud->pivotY};
    const float savedScale[2] = {hud->scaleX, hud->scaleY};
    const uint32_t colour = uint32_t(Trunc(alpha * 255) & 0xFF) << 24 | (rgb & 0x00FFFFFFu);
    hud->colour = colour;
    hud->scaleX = hud->scaleY = scale;
    hud->pivotX = hud->pivotY = 0.5f;
    int n = 1;
    for (int v = value; v >= 10; v /= 10)
        ++n;
    // Centred, the row's middle lies on px: 123 in big digits at scale 1 stands at px - 8, px and
    // px + 8. Otherwise the row shrinks about its own middle: at scale 0.5 the digits stand at px
    // + 4, + 8 and + 12, where scale 1 gives 0, 8 and 16.
    const float o = centred ? -float(n - 1) * A * scale / 2 : float(n - 1) * A * (1 - scale) / 2;
    const float t = LayerTime();
    int rest = value;
    for (int j = n - 1; j >= 0; --j) {
        const int digit = rest % 10;
        rest /= 10;
        const float x = px + o + float(j) * A * scale;
        Put(SPR_HUD, first + digit, x, py);
        if (highlight) {
            hud->colour = WithAlpha(rgb, Trunc(Wave(t, 2) * 255));
            Put(SPR_HUD, 115 + digit, x, py);
            hud->colour = colour;
        }
    }
    hud->pivotX = savedPivot[0];
    hud->pivotY = savedPivot[1];
    hud->scaleX = savedScale[0];
    hud->scaleY = savedScale[1];
    hud->colour = savedColour;
}

bool cLifeBarScorer::VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) {
    // These positions are results of drawing and can only be read; a write is reported as not
    // handled.
    if (set || !name)
        return false;
    const sLifeBarShared& shared = LifeBarShared();
    const float* p = nullptr;
    if (std::strlen(name) == 11 && !std::strncmp(name, "LastPosKey", 10)) {
        if (name[10] == '1')
            p = shared.lastKey1;
        else if (name[10] == '2')
            p = shared.lastKey2;
        else
            return true;
    } else if (!std::strcmp(name, "LastPosCylinder")) {
        p = shared.lastCylinder;
    } else if (!std::strcmp(name, "LastPosLens")) {
        p = shared.lastLens;
    } else {
        return false;
    }
    *x = p[0];
    *y = p[1];
    *z = *w = 0;
    return true;
}
