// The life bar's experience counter with its flying points and combo shield,
// the weapon panel, the right-hand column of collectibles with the trial
// lines, and the gem upgrade's start and phases.
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "World/ValueModifier.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/settings/LifeBarSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The green and blue bytes here, 0x97 and 0x42, are repeated as the start values of the explosion
// tint in DrawExperience, so a change of colour has to be made in both places.
constexpr uint32_t kExpColour = 0xFF9742;
// Start value of experienceBurst. The first ExpExplosionTime of it is the explosion, the rest
// shows a steady number that fades during the last second.
constexpr float kBurstLength = 3.5f;

LifeBarSettings& S() {
    return GetLifeBarSettings();
}

// Casting a float outside the int range is undefined, so NaN becomes 0 and large values are
// clamped first. 2147483520 is the largest float below 2 to the power 31.
int Trunc(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return INT_MAX;
    if (v <= -2147483520.0f)
        return -INT_MAX;
    return int(v);
}

// Triangle wave between 0 and 1 that starts at 1. With s = 2 it repeats once per time unit: t = 0
// gives 1, 0.25 gives 0.5, 0.5 gives 0.
float Wave(float t, float s) {
    return std::fabs(std::fmod(t * s, 2.0f) - 1.0f);
}

// The alpha is masked, not clamped: 256 would wrap to 0 and -1 would become 255. Callers therefore
// pass values from 0 to 255. The top byte of rgb is dropped.
uint32_t WithAlpha(uint32_t rgb, int alpha) {
    return uint32_t(alpha & 0xFF) << 24 | (rgb & 0x00FFFFFFu);
}

// A missing layer gives a step of 0, which freezes the timers that use it.
float LayerZeroStep() {
    cScorer* l = GetScorerLayer(0);
    return l ? l->step : 0;
}

void Pos(cScorerPos& p, float* x, float* y) {
    p.GetPos(x, y);
}

// The sum is formed in 64 bits and then clamped, so INT_MAX plus 10 stays INT_MAX instead of
// overflowing.
int AddSaturated(int a, int b) {
    const long long v = static_cast<long long>(a) + b;
    return int(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
}

} // namespace

// Draws one number for one frame and returns false when its flight is over. The life bar is looked
// up again by name on each call, so the record holds no pointer that could dangle. If the item is
// gone the answer is also false, and DrawExperience then credits the value at once.
bool sFlyingExperience::Update() {
    cScorer* l0 = GetScorerLayer(0);
    auto* item = l0 ? dynamic_cast<cLifeBarScorer*>(l0->GetItem(itemName.c_str())) : nullptr;
    if (!item || time < 0)
        return false;
    const float dt = l0->step;
    const sLifeBarShared& shared = LifeBarShared();
    if (time > 0.5f) {
        // The curve argument runs from 0 at time 1.5 to 1 at time 0.5.
        const float b = EvalModifierCurve(1 - (time - 0.5f), shared.riseCurve.c_str());
        // The rise is at most 80 units for a curve value of 1 and stops at height 20: from y = 90
        // that would be 10, so 20 is used.
        const float py = std::max(y - 80 * b, 20.0f);
        item->DrawNumber(value, x, py, 2, false, true, kExpColour, 1, false);
        // y must keep its starting value during the rise, because the offset is measured from it.
        // On the last rising frame it takes the height reached, so that the flight starts there
        // without a jump.
        if (time - dt <= 0.5f)
            y = py;
    } else {
        // a falls from 1 to 0 over the last half unit of time. At time 0.25 it is 0.5: the number
        // is halfway to the counter, at scale 1.5 and half opaque. At a = 1 the scale is 2, which
        // matches the rise.
        const float a = 2 * time;
        const float px = x + (item->experiencePos[0] - x) * (1 - a);
        const float py = y + (item->experiencePos[1] - y) * (1 - a);
        item->DrawNumber(value, px, py, 1 + a, false, true, kExpColour, a, false);
    }
    time -= dt;
    return time >= 0;
}

// Without the movement the amount counts immediately. With it the total stays as it is until the
// number lands, and DrawExperience does the adding.
void cLifeBarScorer::AddEnemyExperience(int amount, float x, float y, float z) {
    if (!showExperienceMovement) {
        experienceTotal = AddSaturated(experienceTotal, amount);
        experienceBurst = kBurstLength;
        return;
    }
    sFlyingExperience record;
    record.value = amount;
    record.time = 1.5f;
    record.itemName = name.c_str() ? name.c_str() : "";
    ScreenPoint screen;
    float inverseDepth = 0;
    // The world position is projected once, so the number keeps its screen place even if the
    // camera moves afterwards.
    ProjectToScreen(V3D(x, y, z), &screen, &inverseDepth, true);
    record.x = screen.x;
    record.y = screen.y - 20;
    LifeBarShared().riseCurve = "qqqaaaaq";
    // Newest first: the list is walked from the front, so older numbers are drawn after newer
    // ones.
    flying.push_front(record);
}

// ox and oy are the life panel's origin with the shake already added. The landed points are
// credited first, so the counter, the burst and the icon below already use the new total.
void cLifeBarScorer::DrawExperience(float ox, float oy, float dt) {
    LifeBarSettings& s = S();
    sLifeBarShared& shared = LifeBarShared();
    if (showExperienceMovement) {
        for (auto it = flying.begin(); it != flying.end();) {
            if (it->Update()) {
                ++it;
                continue;
            }
            // Credits the landed value and restarts the burst, even if an earlier burst is still
            // running.
            experienceTotal = AddSaturated(experienceTotal, it->value);
            experienceBurst = kBurstLength;
            if (s.PlayTutorialExpPointsSound)
                PlayHUDSound(s.SoundNameTutorialExpPoints.c_str(), s.SoundVolExpPoints, 0, false);
            // erase returns the next element, which is why the loop header has no increment.
            it = flying.erase(it);
        }
    }
    float bx, by;
    Pos(BuyComboIconPos, &bx, &by);
    const float ex = ox + bx + 17, ey = oy + by;
    // Target for the flying numbers. They were updated above, so they aim at the place stored by
    // the previous call.
    experiencePos[0] = ex;
    experiencePos[1] = ey;
    const int total = experienceTotal;
    if (total >= 1)
        DrawNumber(total, ex, ey, 1, false, true, kExpColour, 1, total >= s.NextComboExperience);
    const float X = s.ExpExplosionTime;
    // A negative u means no explosion, and the icon further down then keeps its scale.
    float u = -1;
    if (experienceBurst > 0) {
        // u falls from 1 to 0 during the explosion. With ExpExplosionTime 0.5 and a burst of 3.25,
        // u is (3.25 - 3) / 0.5 = 0.5. The test on X avoids a division by zero.
        u = X > 0 ? (experienceBurst - (kBurstLength - X)) / X : -1;
        if (experienceBurst >= kBurstLength - X && X > 0) {
            const float q = EvalModifierCurve(u, "iai");
            // Green and blue fall to 0 while red stays full, so the tint moves from orange to red.
            // At u = 0.5 green is 151 - 75 = 76 and blue is 66 - 33 = 33.
            const uint32_t g = uint32_t(0x97 - Trunc((1 - u) * 151)) & 0xFF;
            const uint32_t b = uint32_t(0x42 - Trunc((1 - u) * 66)) & 0xFF;
            DrawNumber(total, ex, ey, 2 * (1 - q) + 1, false, true, 0xFF0000u | g << 8 | b, q, false);
        } else {
            u = -1;
            // After the explosion the opacity stays 1 until less than one time unit of the burst
            // is left, then it follows the remaining time.
            DrawNumber(total, ex, ey, 1, false, true, kExpColour, std::min(experienceBurst, 1.0f), false);
        }
        experienceBurst = std::max(experienceBurst - dt, 0.0f);
    }
    // Without points there is no icon. Clearing comboShown lets the sound and the callback run
    // again at the next crossing of the threshold.
    if (total < 1) {
        shared.comboShown = false;
        return;
    }
    CSprite2D* hud = GetSprite(SPR_HUD);
    if (!hud)
        return;
    // The same atlas sprite serves the other panel drawers, so its pivot, scale and colour are
    // kept here and put back at the end.
    const float savedPivot[2] = {hud->pivotX, hud->pivotY};
    const float savedScale[2] = {hud->scaleX, hud->scaleY};
    const uint32_t savedColour = hud->colour;
    hud->pivotX = hud->pivotY = 0.5f;
    if (u >= 0)
        hud->scaleX = hud->scaleY = 1 + EvalModifierCurve(u, "os");
    const float ix = ox + bx, iy = oy + by;
    Put(SPR_HUD, BuyComboIconPos.BmpIdx, ix, iy);
    if (total < s.NextComboExperience) {
        shared.comboShown = false;
    } else {
        // Latch: sound and script callback run once when the total reaches NextComboExperience,
        // not on each frame above it. Falling below the threshold arms it again.
        if (!shared.comboShown) {
            PlayHUDSound(s.SoundNameExpPoints.c_str(), s.SoundVolExpPoints, 0, false);
            shared.comboShown = true;
            cPy_Function& callback = OnShieldRenderedFunction();
            if (callback.IsSet()) {
                callback.PushFloat(ix);
                callback.PushFloat(iy);
                callback.Call(false);
            }
        }
        // The glow over the icon pulses once per time unit, between invisible and fully opaque.
        hud->colour = WithAlpha(savedColour, Trunc(Wave(LayerTime(), 2) * 255));
        Put(SPR_HUD, BuyComboIconGlowPos.BmpIdx, ix, iy);
    }
    hud->pivotX = savedPivot[0];
    hud->pivotY = savedPivot[1];
    hud->scaleX = savedScale[0];
    hud->scaleY = savedScale[1];
    hud->colour = savedColour;
}

// Two origins slide and shake together: W carries the big picture and the ammunition number, Sm
// the row of small icons. Slot 0 is the fairy, 1 the crystal, 2 the vial and 3 the dagger, and
// ScorerWeaponId uses the same numbers.
void cLifeBarScorer::DrawWeapons(float k, float dt) {
    LifeBarSettings& s = S();
    CSprite2D* hud = GetSprite(SPR_HUD);
    CSprite2D* glow = GetSprite(SPR_HUD_GLOW);
    if (!hud || !glow)
        return;
    float fx, fy;
    Pos(LifeFramePos, &fx, &fy);
    sPanelPoint W = SlidePanelPoint({fx, fy}, k, true);
    sPanelPoint Sm = SlidePanelPoint({22, 0}, k, true);
    W.x += m_shakeX;
    W.y += m_shakeY;
    Sm.x += m_shakeX;
    Sm.y += m_shakeY;
    const float ax = W.x + 55, ay = W.y + 85;
    s.WeaponsNumbersPos[0] = ax;
    s.WeaponsNumbersPos[1] = ay;
    hud->colour = 0xFFFFFFFFu;
    auto small = [&](cScorerPos& p) {
        float px, py;
        Pos(p, &px, &py);
        Put(SPR_HUD, p.BmpIdx, Sm.x + px, Sm.y + py);
    };
    // The position comes from p but the picture from frame, so the normal, magic and gray variants
    // of a weapon can share one place.
    auto big = [&](cScorerPos& p, int frame) {
        float px, py;
        Pos(p, &px, &py);
        Put(SPR_HUD, frame, W.x + px, W.y + py);
    };
    // WithAlpha replaces the top byte of colour, so the opacity comes from alpha alone. The glow
    // atlas goes back to white for the next user.
    auto flame = [&](uint32_t colour, int alpha) {
        float px, py;
        Pos(BigFlamePos, &px, &py);
        glow->colour = WithAlpha(colour, alpha);
        Put(SPR_HUD_GLOW, BigFlamePos.BmpIdx, W.x + px, W.y + py);
        glow->colour = 0xFFFFFFFFu;
    };
    const int id = s.ScorerWeaponId;
    const int lightUse = s.ScorerLightPowerUse, darkUse = s.ScorerDarkPowerUse;

    // the fairy
    if (s.ScorerWeaponActive[0]) {
        // shownAmmo can lag behind the real count: DrawHud lowers it at once, while a rise waits
        // for a script.
        const int ammo = shownAmmo[0];
        small(FairySmallNoAmmoPos);
        if (id != 0) {
            if (ammo >= 1)
                small(lightUse ? FairySmallMagicUnselectedPos : FairySmallNormalUnselectedPos);
            // Selecting another weapon cancels a running death animation.
            fairyDead = 0;
        } else {
            small(FairyFramePos);
            if (ammo >= 1)
                small(lightUse ? FairySmallMagicSelectedPos : FairySmallNormalSelectedPos);
            // fairyDead runs from 1.2 down to 0. The fairy's opacity f drops from 1 to 0 by T = 1,
            // stays 0 until T = 0.2, then climbs back to 1. T = 1.1 and T = 0.1 both give 0.5.
            const float T = fairyDead;
            float f = 1;
            if (T > 0)
                f = T >= 1 ? 1 - (1.2f - T) * 5 : (T > 0.2f ? 0 : 1 - 5 * T);
            if (lightUse >= 1 && ammo >= 1)
                flame(0xA9C6FF, Trunc(f * 255));
            const int frame = ammo != 0 ? (lightUse >= 1 ? FairyBigMagicPos.BmpIdx : FairyBigNormalPos.BmpIdx)
                                        : FairyBigGrayPos.BmpIdx;
            hud->colour = WithAlpha(0xFFFFFF, Trunc(f * 255));
            big(FairyBigGrayPos, frame);
            hud->colour = 0xFFFFFFFFu;
            DrawNumber(ammo, ax, ay, 1, true, false, 0xFFFFFF, 1, false);
            // The dead fairy fades out while it grows from 0.7 to 1.2. At T = 0.7, d is 0.5, the
            // scale 0.95 and the alpha 127.
            if (T > 0.2f) {
                const float d = T - 0.2f;
                const float g = (1 - d) * 0.5f + 0.7f;
                const float savedPivot[2] = {hud->pivotX, hud->pivotY};
                const float savedScale[2] = {hud->scaleX, hud->scaleY};
                hud->pivotX = hud->pivotY = 0.5f;
                hud->scaleX = hud->scaleY = g;
                hud->colour = WithAlpha(0xFFFFFF, Trunc(d * 255));
                big(FairyDeadPos, FairyDeadPos.BmpIdx);
                hud->colour = 0xFFFFFFFFu;
                hud->pivotX = savedPivot[0];
                hud->pivotY = savedPivot[1];
                hud->scaleX = savedScale[0];
                hud->scaleY = savedScale[1];
            }
            // Counts down only while the fairy is the selected weapon, with layer 0's step instead
            // of dt.
            fairyDead = std::max(fairyDead - LayerZeroStep(), 0.0f);
        }
    }
    // the vial
    if (s.ScorerWeaponActive[2]) {
        const int ammo = shownAmmo[2];
        small(VialSmallNoAmmoPos);
        if (id != 2) {
            if (ammo >= 1)
                small(lightUse ? VialSmallMagicUnselectedPos : VialSmallNormalUnselectedPos);
        } else {
            small(VialFramePos);
            if (ammo >= 1)
                small(lightUse ? VialSmallMagicSelectedPos : VialSmallNormalSelectedPos);
            // Full and empty vial are both placed by VialGreyBigPos. Only the frame differs.
            big(VialGreyBigPos, ammo != 0 ? VialBigPos.BmpIdx : VialGreyBigPos.BmpIdx);
            if (lightUse >= 1 && ammo >= 1)
                big(BigFrameVialPos, BigFrameVialPos.BmpIdx);
            DrawNumber(ammo, ax, ay, 1, true, false, 0xFFFFFF, 1, false);
        }
    }
    // the dagger
    if (s.DaggersCanBeUsed && s.ScorerWeaponActive[3]) {
        // The dagger follows the dark power where the fairy and the vial follow the light power.
        // It has no empty small icon, so an unselected dagger without ammunition draws nothing.
        const int ammo = shownAmmo[3];
        if (id != 3) {
            if (ammo >= 1)
                small(darkUse ? DaggerSmallMagicUnselectedPos : DaggerSmallNormalUnselectedPos);
        } else {
            small(DaggerFramePos);
            if (ammo >= 1)
                small(darkUse ? DaggerSmallMagicSelectedPos : DaggerSmallNormalSelectedPos);
            if (darkUse >= 1 && ammo >= 1)
                flame(0xFFFB3700u, 0xFF);
            const int frame = ammo != 0 ? (darkUse >= 1 ? DaggerBigMagicPos.BmpIdx : DaggerBigPos.BmpIdx)
                                        : DaggerGrayBigPos.BmpIdx;
            big(DaggerBigPos, frame);
            DrawNumber(ammo, ax, ay, 1, true, false, 0xFFFFFF, 1, false);
        }
    }
    // the crystal: four pieces make it charged
    const int pieces = 4;
    if (s.ScorerWeaponActive[1]) {
        small(CristalSmallNoAmmoPos);
        if (id != 1) {
            // Leaving the crystal ends its charging animation, so it shows as charged when
            // selected again.
            crystalCharged = 0;
            small(CristalSmallNormalUnselectedPos);
            hud->colour = WithAlpha(0xFFFFFF, Trunc(Wave(LayerTime(), 2) * 255));
            small(CristalGlowSmallPos);
            hud->colour = 0xFFFFFFFFu;
        } else {
            small(CristalFramePos);
            small(CristalSmallNormalSelectedPos);
            float zx, zy;
            Pos(CristalGrayPos, &zx, &zy);
            zx += W.x;
            zy += W.y;
            // crystalCharged starts at 3 when a script sets it. Above 2 the half transparent gray
            // crystal lies under the pieces, and below 2.5 the charged picture and its glow are
            // added. From 2.5 down to just above 2 both are visible, and at 0 the crystal stays
            // charged.
            if (pieces < 4 || crystalCharged > 2) {
                hud->colour = 0x7FFFFFFFu;
                Put(SPR_HUD, CristalGrayPos.BmpIdx, zx, zy);
                hud->colour = 0xFFFFFFFFu;
            }
            // The four piece pictures must be consecutive frames in the atlas, starting at
            // CristalFirstPiecePos.
            for (int n = 0; n < pieces; ++n)
                Put(SPR_HUD, CristalFirstPiecePos.BmpIdx + n, zx, zy);
            if (crystalCharged < 2.5f) {
                Put(SPR_HUD, CristalChargedPos.BmpIdx, zx, zy);
                hud->colour = WithAlpha(0xFFFFFF, Trunc(Wave(LayerTime(), 2) * 255));
                Put(SPR_HUD, CristalGlowPos.BmpIdx, zx, zy);
                hud->colour = 0xFFFFFFFFu;
            }
            crystalCharged = std::max(crystalCharged - dt, 0.0f);
        }
    } else {
        crystalCharged = 0;
    }
}

// While it draws, this notes whether the column holds something, because the trial lines start
// lower when it does.
void cLifeBarScorer::DrawColumn(float xr, float yr, float k, float y0, bool bookDrawn) {
    LifeBarSettings& s = S();
    if (!s.MirelaScorerActive) {
        if (s.ScorerLightPowerOn && s.ScorerLightPowerMax > 0 && !hideMagic)
            DrawMagicBar(true, k);
        if (s.ScorerDarkPowerOn && s.ScorerDarkPowerMax > 0)
            DrawMagicBar(false, k);
    }
    // Kind 6 is left out because DrawKeyFairies controls it further down. The loop stops at the
    // first kind with a key, so one of these kinds is shown at a time.
    static const int kKinds[8] = {0, 1, 2, 3, 4, 5, 7, 8};
    bool keys = false;
    for (int kind : kKinds) {
        if (s.ScorerTotalKeys[kind] >= 1) {
            DrawKeys(xr, yr, k, kind);
            keys = true;
            break;
        }
    }
    bool taken = false;
    for (int n = 0; n < 3; ++n) {
        if (s.GemTaken[n]) {
            DrawLensIcon(xr, yr, n + 1, k);
            taken = true;
        }
    }
    for (int n = 0; n < 3; ++n) {
        if (s.CylTaken[n]) {
            DrawCylinderIcon(xr, yr, n + 1, k);
            taken = true;
        }
    }
    CSprite2D* mg = GetSprite(SPR_MG);
    CSprite2D* hud = GetSprite(SPR_HUD);
    // Cylinders 3 and 4 share frames 61 and 62 and differ only in the tint of the second one,
    // yellow or magenta. The loop does not run if an atlas is missing, and then they do not count
    // as taken.
    for (int n = 3; n < 5 && mg && hud; ++n) {
        if (!s.CylTaken[n])
            continue;
        taken = true;
        const float x1 = xr - FrameWidth(SPR_MG, 61) * hud->scaleX - 7;
        mg->colour = 0xFFFFFFFFu;
        Put(SPR_MG, 61, x1, yr);
        mg->colour = n == 3 ? 0xFFFFFF00u : 0xFFFF00FFu;
        Put(SPR_MG, 62, x1, yr);
        mg->colour = 0xFFFFFFFFu;
        LifeBarShared().lastCylinder[0] = x1;
        LifeBarShared().lastCylinder[1] = yr;
    }
    if (s.DrawKeyFairies)
        DrawKeys(xr, yr, k, 6);
    const bool filled = bookDrawn || keys || taken || s.DrawKeyFairies || s.CrystalHUDDrawn;

    // the trial lines
    if ((!s.ScorerTrialText.empty() || s.ScorerTrialIcon >= 0) && mg && hud) {
        // Starting height of the trial lines: 35 with nothing above, 90 below a filled column, 75
        // with a boss and 145 with both.
        float y = 35;
        if (!s.ScorerBossName.empty() || s.ScorerBossMaxLife > 0)
            y = filled ? 145.0f : 75.0f;
        else if (filled)
            y = 90;
        // Right edge of the trial lines. Icons are placed to its left by their width, and the text
        // is anchored 5 units left of the icon.
        const float X0 = ScaleScreenXForAspect(592);
        float L = X0;
        float iconY = y;
        // The effect request is cleared only after a callback has run. Until then trialEffect
        // stays set for a later frame. The icon and the text callback can both run in the same
        // frame.
        bool served = false;
        auto frameSize = [&](int frame, float* w, float* h) {
            int iw = 0, ih = 0;
            mg->GetFrameRect(frame, &iw, &ih);
            *w = float(iw) * mg->scaleX;
            *h = float(ih) * mg->scaleY;
        };
        mg->colour = 0xFFFFFFFFu;
        if (s.ScorerTrialIcon >= 0) {
            float w, h;
            frameSize(s.ScorerTrialIcon, &w, &h);
            const float ix = X0 - w;
            iconY = y - h * 0.25f;
            Put(SPR_MG, s.ScorerTrialIcon, ix, iconY);
            L = ix - 5;
            cPy_Function& callback = OnTrialRenderedFunction(1);
            if (trialEffect && callback.IsSet()) {
                callback.PushFloat(L);
                callback.PushFloat(iconY);
                callback.Call(false);
                served = true;
            }
        }
        CFont2D* font = GetFontByName("HoratioLittle");
        auto print = [&](float px, float py, const std::string& text) {
            if (!font)
                return;
            font->printFlags = 1;
            font->colour = 0xFFFFFFFFu;
            font->effectBits = 0x20000;
            font->Printf(px, py, 11, "%s", text.c_str());
        };
        // A second icon takes the place of the text, and the text callback is then skipped.
        if (s.ScorerTrialIcon2 >= 0) {
            float w, h;
            frameSize(s.ScorerTrialIcon2, &w, &h);
            Put(SPR_MG, s.ScorerTrialIcon2, L - w, iconY);
        } else {
            // The shift stays in y, so trialY and the second line include it: 35 becomes 30, and
            // the second line then lies at 70.
            y -= 5;
            print(L, y, s.ScorerTrialText);
            cPy_Function& callback = OnTrialRenderedFunction(2);
            if (trialEffect && callback.IsSet()) {
                callback.PushFloat(L);
                callback.PushFloat(y);
                callback.PushString(s.ScorerTrialText.c_str());
                callback.Call(false);
                served = true;
            }
        }
        trialY = y;
        trialTextX = L;
        if (served)
            trialEffect = false;
        // The second line needs both its text and its icon. With one of them missing nothing is
        // drawn.
        if (!s.ScorerTrialText2ndLine.empty() && s.ScorerTrialIcon2ndLine >= 0) {
            y += 40;
            float w, h;
            frameSize(s.ScorerTrialIcon2ndLine, &w, &h);
            const float ix = X0 - w;
            Put(SPR_MG, s.ScorerTrialIcon2ndLine, ix, y - h * 0.25f);
            print(ix - 5, y - 5, s.ScorerTrialText2ndLine);
        }
    }
    if (s.LBS_GemsPhase >= 1)
        DrawGemsPhase(s.LBS_GemsPhase, y0);
    if (s.ShowFinger)
        DrawFinger(y0);
}

// Turns a pending gem request into phase 1. While a phase is running GemNumber is left alone, so
// the request waits. Clearing it at the end keeps the same gems from starting a second upgrade.
void cLifeBarScorer::StartGems() {
    LifeBarSettings& s = S();
    if (s.LBS_GemsPhase != 0 || s.GemNumber < 1)
        return;
    s.LBS_NumGems = s.GemNumber;
    // A name other than the two tested here falls into type 2.
    s.LBS_GemType = s.GemType == "LifeGems" ? 0 : (s.GemType == "LightGems" ? 1 : 2);
    s.LBS_GemGlowTimer = 3;
    s.LBS_GemsPhase = 1;
    s.GemNumber = 0;
}

void cLifeBarScorer::DrawGemsPhase(int phase, float y0) {
    LifeBarSettings& s = S();
    static const int kGem[3] = {8, 7, 6};
    static const int kGlow[3] = {64, 63, 9};
    // The clamp keeps the type inside the two frame tables.
    const int type = std::min(std::max(s.LBS_GemType, 0), 2);
    // Colour, pivot and angle of both atlases are saved around the phase drawing, so that its
    // changes do not reach later draws. The scale is not saved.
    CSprite2D* atlases[2] = {GetSprite(SPR_MG), GetSprite(SPR_MG_GLOW)};
    struct Saved {
        uint32_t colour;
        float pivot[2];
        float angle;
    } saved[2] = {};
    for (int n = 0; n < 2; ++n) {
        if (atlases[n])
            saved[n] = {atlases[n]->colour, {atlases[n]->pivotX, atlases[n]->pivotY}, atlases[n]->angle};
    }
    if (phase == 1)
        DrawMedallionPhase1(320, y0 + 120, kGem[type], kGlow[type]);
    else if (phase == 2)
        DrawMedallionPhase2(320, y0 + 120, kGem[type], kGlow[type]);
    else if (phase == 3)
        DrawMedallionPhase3(320, y0 + 120, kGem[type], kGlow[type]);
    for (int n = 0; n < 2; ++n) {
        if (!atlases[n])
            continue;
        atlases[n]->colour = saved[n].colour;
        atlases[n]->pivotX = saved[n].pivot[0];
        atlases[n]->pivotY = saved[n].pivot[1];
        atlases[n]->angle = saved[n].angle;
    }
    // Runs in whichever phase is active and has no lower limit here, so the timer can go below 0.
    s.LBS_GemGlowTimer -= LayerStep();
}
