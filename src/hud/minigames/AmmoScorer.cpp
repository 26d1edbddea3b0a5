// The ammunition panels "Ammo": each squad member's fixed pair of weapon
// panels with background, cartridges and counts, fading after a while
// without weapon activity.
#include "hud/minigames/SquadDisplays.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WalkCharHudQueries.h"
#include "character/WeaponType/WeaponType.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/SquadDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using F = SquadDisplayVars;
// Draws the weapon panels of the viewed squad member, picked by the player's name, with slot 1 on
// the left and slot 0 on the right. Render counts visibleTime down and turns it into one alpha
// that the draws share. Each panel takes its corner from PanelAnchor and its offsets from its
// weapon family's settings. Two sprite sheets serve all panels, so each draw sets pivot and colour
// before using one. Weapon activity or an incomplete ammunition stock refills visibleTime, which
// shows in the alpha on the next frame.
constexpr float kHalfPi = 1.57079633f;

// NaN and values too large for an int become 0, because converting them is undefined.
int Trunc(float v) {
    return v == v && std::fabs(v) < 2147483520.0f ? int(v) : 0;
}

// |(trunc(t x 1024) mod 510) - 255|: the pulse of the red zero and the thread light.
int Pulse(float t) {
    // One swing takes 510/1024, about half a second: time 0 gives 255, 0.25 gives 1, and 0.5 gives
    // 253 on the way back up.
    return std::abs(Trunc(t * 1024) % 510 - 255);
}

// Only the low byte of alpha is used, and any alpha already in rgb is dropped: 128 over 0xFF0000
// gives 0x80FF0000.
uint32_t AlphaOver(int alpha, uint32_t rgb) {
    return uint32_t(alpha & 0xFF) << 24 | (rgb & 0x00FFFFFFu);
}

// A missing slot or a slot without a type counts as a clip of 0.
int ClipSize(cWeaponSlot* s) {
    cWeaponType* t = s ? s->GetType() : nullptr;
    return t ? t->AmmoLoad : 0;
}

} // namespace

cAmmoScorer::cAmmoScorer() {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    // Starts with the full time, so the panels are visible when the display first appears.
    visibleTime = v.ScorerAmmoInactivityTime;
    sheets[0] = new CSprite2D(v.AmmoSprite0.c_str(), nullptr, 3, 0x10060);
    sheets[1] = new CSprite2D(v.ThreadsSprite.c_str(), nullptr, 3, 0x10060);
    for (CSprite2D* s : sheets) {
        s->pivotX = s->pivotY = 0;
        s->scaleX = s->scaleY = 1;
    }
    first = GetFontByName("HoratioSmall");
    second = GetFontByName("Terminal8");
}

cAmmoScorer::~cAmmoScorer() {
    delete sheets[0];
    delete sheets[1];
}

int cAmmoScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void cAmmoScorer::Render(int view) {
    cWalkCharEntity* player = SquadViewPlayer(view, true);
    if (!player)
        return;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    cScorer* l = GetScorerLayer(layer);
    visibleTime -= l ? l->step : 0;
    // Opaque until the last second, then fading in step with the time left: 0.5 gives 127, and
    // anything below 0 gives 0.
    alpha = visibleTime < 0 ? 0 : visibleTime < 1 ? Trunc(visibleTime * 255) : 255;
    CSprite2D* s = sheets[0];
    s->scaleX = s->scaleY = 1;
    s->leftU = s->topV = 0;
    s->rightU = s->bottomV = 1;
    s->pivotX = s->pivotY = 0;
    s->colour = AlphaOver(alpha, 0xFFFFFF);
    cWeaponCtrl* weapons = player->GetWeaponCtrl();
    // An invalid slot becomes null, and every panel method returns at once on null, so an absent
    // weapon simply has no panel.
    cWeaponSlot* one = weapons && weapons->IsValidSlot(1) ? weapons->GetSlot(1) : nullptr;
    cWeaponSlot* zero = weapons && weapons->IsValidSlot(0) ? weapons->GetSlot(0) : nullptr;
    const char* name = player->GetName();
    // A name that matches none of the branches below draws no panel at all.
    auto is = [name](const char* n) { return !std::strcmp(name, n); };
    if (is("Tavish") || is("Tolvek")) {
        DrawShotgun(one);
        DrawMachinegun(zero);
    } else if (is("Dree")) {
        DrawGrenade(one);
        DrawMachinegun(zero);
    } else if (is("Elbrin")) {
        DrawMachinegun(zero);
    } else if (is("Tessok")) {
        DrawPistol(one, false);
        DrawPistol(zero, true);
    } else if (is("Ulvey")) {
        DrawMissile(one);
        DrawSniper(zero);
    } else if (is("Quorvin")) {
        DrawBigPistol(one);
        DrawMinigun(zero);
    }
    // Comes after the drawing, so panels that had faded out return one frame after the activity.
    if (WalkCharWeaponActivity(player->GetControl()))
        visibleTime = v.ScorerAmmoInactivityTime;
}

// Both panels share one height; only the horizontal position is adjusted for the aspect.
void cAmmoScorer::PanelAnchor(bool right, float* x, float* y) {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    *x = ScaleScreenXForAspect(right ? v.AmmoScorerPos[2] : v.AmmoScorerPos[0]);
    *y = v.AmmoScorerPos[1];
}

// The slot must not be null here; the callers return early on null before they get this far.
void cAmmoScorer::KeepVisibleWhenNotFull(cWeaponSlot* slot) {
    const int clip = ClipSize(slot);
    // With a clip of 30 the panel stays up while the reserve is below 120 or the loaded count is
    // not exactly 30.
    if (slot->GetAmmoSupply() < 4 * clip || slot->AmmoLoaded != clip)
        visibleTime = GetSquadDisplayVars().ScorerAmmoInactivityTime;
}

void cAmmoScorer::CountPrint(CFont2D* f, const char* what, float x, float y, int align, int count) {
    char text[32];
    uint32_t colour = AlphaOver(alpha, 0xFFFFFF);
    // Zero or less prints as a pulsing 0. Green and blue follow the pulse, so the digit runs from
    // red at 0 to white at 255. The clock is layer 0's, not that of the item's own layer.
    if (count <= 0) {
        cScorer* l0 = GetScorerLayer(0);
        const int d = Pulse(l0 ? l0->time : 0);
        colour = AlphaOver(alpha, 0xFF0000u | uint32_t(d) << 8 | uint32_t(d));
        count = 0;
    }
    std::snprintf(text, sizeof text, "%d", count);
    // SquadPrint takes the font's name besides the pointer, so the name is worked out by comparing
    // with the first font.
    SquadPrint(f, f == first ? "HoratioSmall" : "Terminal8", what, x, y, 19, text, colour, align, 0x20000);
}

void cAmmoScorer::DrawSingleRow(cWeaponSlot* slot, int family, bool right) {
    if (!slot)
        return;
    const F::Family& f = GetSquadDisplayVars().families[family];
    float X = 0, Y = 0;
    PanelAnchor(right, &X, &Y);
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    // The pivot lies on the outer lower corner, so the background extends inward and upward from
    // the anchor on either side.
    back->pivotX = right ? 1.0f : 0.0f;
    back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    // Background and cartridges may come from the same sheet, so this change must wait until the
    // background is drawn.
    c->pivotX = c->pivotY = 0.5f;
    c->colour = AlphaOver(alpha, 0xFFFFFF);
    const int n = slot->AmmoLoaded;
    // Cartridges lie Pos[2] apart, and the last one is shifted vertically by Pos[3] to mark the
    // next round. An empty weapon draws none.
    for (int i = 0; i < n; ++i)
        SquadBlit(c, "cartridge", f.AmmoIdx, X + f.Pos[0] + float(i) * f.Pos[2],
                  Y + f.Pos[1] + (i == n - 1 ? f.Pos[3] : 0));
    KeepVisibleWhenNotFull(slot);
    CountPrint(second, "reserve", X + f.TextPos[0], Y + f.TextPos[1], 1, slot->GetAmmoSupply());
    CountPrint(first, "loaded", X + f.TextPos[2], Y + f.TextPos[3], 1, slot->AmmoLoaded);
}

void cAmmoScorer::DrawBigPistol(cWeaponSlot* slot) {
    DrawSingleRow(slot, F::BIGPISTOL, false);
}

void cAmmoScorer::DrawShotgun(cWeaponSlot* slot) {
    DrawSingleRow(slot, F::SHOTGUN, false);
}

void cAmmoScorer::DrawSniper(cWeaponSlot* slot) {
    // Of the three weapons that share the single-row layout, this one alone sits on the right.
    DrawSingleRow(slot, F::SNIPER, true);
}

void cAmmoScorer::DrawMachinegun(cWeaponSlot* slot) {
    if (!slot)
        return;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    const F::Family& f = v.families[F::MACHINEGUN];
    float X = 0, Y = 0;
    PanelAnchor(true, &X, &Y);
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    back->pivotX = back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    c->pivotX = c->pivotY = 0.5f;
    const int n = slot->AmmoLoaded;
    // Rows hold 15 rounds. With 32 loaded the last row is 31 / 15 = 2, and round 31 lands in
    // column 1 of it. The test for zero keeps an empty clip at row 0.
    const int lastRow = n > 0 ? (n - 1) / 15 : 0;
    for (int i = 0; i < n; ++i) {
        const int column = i % 15, row = i / 15;
        // Full rows behind the last are grey, so the white row is the one being used up.
        c->colour = AlphaOver(alpha, row < lastRow ? 0x808080u : 0xFFFFFFu);
        // Pos[3] serves two purposes: it shifts each further row sideways and vertically, and it
        // offsets the final round once more.
        SquadBlit(c, "cartridge", f.AmmoIdx, X + f.Pos[0] + float(column) * f.Pos[2] + float(row) * f.Pos[3],
                  Y + f.Pos[1] + float(row) * f.Pos[3] + (i == n - 1 ? f.Pos[3] : 0));
    }
    KeepVisibleWhenNotFull(slot);
    // The fire mode icon takes the place that other families use for the loaded count, which is
    // why that count has its own position setting below.
    DrawFireMode(slot, X + f.TextPos[2], Y + f.TextPos[3]);
    CountPrint(second, "reserve", X + f.TextPos[0], Y + f.TextPos[1], 1, slot->GetAmmoSupply());
    CountPrint(first, "loaded", X + v.ScorerMachinegunAmmoPos[0], Y + v.ScorerMachinegunAmmoPos[1], 1,
               slot->AmmoLoaded);
}

void cAmmoScorer::DrawPistol(cWeaponSlot* slot, bool right) {
    if (!slot)
        return;
    const F::Family& f = GetSquadDisplayVars().families[F::PISTOL];
    float X = 0, Y = 0;
    PanelAnchor(right, &X, &Y);
    // The offsets are laid out for the right panel; a factor of -1 mirrors them for the left,
    // where the background is drawn with a different last argument as well.
    const float g = right ? 1.0f : -1.0f;
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    back->pivotX = right ? 1.0f : 0.0f;
    back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y, 0, right ? 0 : 1);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    c->pivotX = c->pivotY = 0.5f;
    c->colour = AlphaOver(alpha, 0xFFFFFF);
    const char* prefix = slot->ShotReloadPrefix;
    // The reload prefix sets how many cartridges form a group: none gives 1, "2" gives 3 and any
    // other gives 5.
    const int group = !prefix[0] ? 1 : !std::strcmp(prefix, "2") ? 3 : 5;
    const int n = slot->AmmoLoaded;
    // Marks the group that is offset as next to be fired. With groups of 3, 7 rounds start it at
    // index 6, while 6 rounds start it at 3.
    const int lastGroupStart = n > 0 ? ((n - 1) / group) * group : 0;
    float x = X + g * f.Pos[0];
    for (int i = 0; i < n; ++i) {
        SquadBlit(c, "cartridge", f.AmmoIdx, x, Y + f.Pos[1] + (i >= lastGroupStart ? f.Pos[3] : 0));
        // Rounds in a group move one unit closer together, and the gap after the group gives that
        // back. For groups of 3 the steps are P-1, P-1 and P+2, in total 3P, so the row's length
        // does not depend on the grouping.
        x += (i % group == group - 1) ? g * (f.Pos[2] + float(group) - 1) : g * (f.Pos[2] - 1);
    }
    KeepVisibleWhenNotFull(slot);
    CountPrint(second, "reserve", X + g * f.TextPos[0], Y + f.TextPos[1], right ? 1 : 0, slot->GetAmmoSupply());
    CountPrint(first, "loaded", X + g * f.TextPos[2], Y + f.TextPos[3], 4, slot->AmmoLoaded);
}

void cAmmoScorer::DrawGrenade(cWeaponSlot* slot) {
    if (!slot)
        return;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    const F::Family& f = v.families[F::GRENADE];
    float X = 0, Y = 0;
    PanelAnchor(false, &X, &Y);
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    back->pivotX = 0;
    back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    c->pivotX = c->pivotY = 0.5f;
    c->colour = AlphaOver(alpha, 0xFFFFFF);
    // One cartridge stands for any loaded count above zero; the number printed below is the
    // reserve.
    if (slot->AmmoLoaded > 0)
        SquadBlit(c, "cartridge", f.AmmoIdx, X + f.Pos[0], Y + f.Pos[1]);
    // The name's text can be null, which strcmp does not accept, so an empty string takes its
    // place.
    const char* trigger = slot->UsrString.c_str() ? slot->UsrString.c_str() : "";
    // Any trigger other than the three named ones gets the time icon.
    const int frame = !std::strcmp(trigger, "Usr")    ? v.ScorerGrenadeDetonateIdx
                      : !std::strcmp(trigger, "Near") ? v.ScorerGrenadeProxIdx
                      : !std::strcmp(trigger, "Hit")  ? v.ScorerGrenadeImpactIdx
                                                      : v.ScorerGrenadeTimeIdx;
    CSprite2D* t = sheets[v.ScorerGrenadeTypeSpr ? 1 : 0];
    t->pivotX = t->pivotY = 0.5f;
    t->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(t, "grenadeTrigger", frame, X + f.Pos[0] + f.Pos[2], Y + f.Pos[1]);
    KeepVisibleWhenNotFull(slot);
    CountPrint(first, "reserve", X + f.TextPos[0], Y + f.TextPos[1], 1, slot->GetAmmoSupply());
}

void cAmmoScorer::DrawMissile(cWeaponSlot* slot) {
    if (!slot)
        return;
    const F::Family& f = GetSquadDisplayVars().families[F::MISSILE];
    float X = 0, Y = 0;
    PanelAnchor(false, &X, &Y);
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    back->pivotX = 0;
    back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    c->pivotX = c->pivotY = 0.5f;
    c->colour = AlphaOver(alpha, 0xFFFFFF);
    // A single picture shows whether something is loaded; how many are left appears only as the
    // reserve count.
    if (slot->AmmoLoaded > 0)
        SquadBlit(c, "cartridge", f.AmmoIdx, X + f.Pos[0], Y + f.Pos[1]);
    KeepVisibleWhenNotFull(slot);
    CountPrint(first, "reserve", X + f.TextPos[0], Y + f.TextPos[1], 1, slot->GetAmmoSupply());
}

void cAmmoScorer::DrawMinigun(cWeaponSlot* slot) {
    if (!slot)
        return;
    const F::Family& f = GetSquadDisplayVars().families[F::MINIGUN];
    float X = 0, Y = 0;
    PanelAnchor(true, &X, &Y);
    CSprite2D* back = sheets[f.BackSpr ? 1 : 0];
    back->pivotX = back->pivotY = 1;
    back->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(back, "back", f.BackIdx, X, Y);
    CSprite2D* c = sheets[f.AmmoSpr ? 1 : 0];
    c->pivotX = c->pivotY = 0.5f;
    // Read once, so the belt's colours and the printed number agree within the frame.
    const int reserve = slot->GetAmmoSupply();
    for (int i = 0; i < slot->AmmoLoaded; ++i) {
        // every fifth round of the belt is white; 128 keeps the remainder's operand positive
        const bool white = ((reserve - i + 128) % 5 + 5) % 5 == 0;
        // With a reserve of 102, rounds 0, 5 and 10 are white, since 102 + 128 = 230 divides by 5.
        // When the reserve drops by one, the white marks move one place toward round 0, which
        // makes the belt seem to run.
        c->colour = AlphaOver(alpha, white ? 0xFFFFFFu : 0x808080u);
        // Here the first round carries the Pos[3] offset, not the last as in the single-row
        // panels.
        SquadBlit(c, "cartridge", f.AmmoIdx, X + f.Pos[0] + float(i) * f.Pos[2], Y + f.Pos[1] + (i == 0 ? f.Pos[3] : 0));
    }
    KeepVisibleWhenNotFull(slot);
    CountPrint(first, "reserve", X + f.TextPos[0], Y + f.TextPos[1], 1, reserve);
}

void cAmmoScorer::DrawFireMode(cWeaponSlot* slot, float x, float y) {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    CSprite2D* s = sheets[v.ScorerShotModeSpr ? 1 : 0];
    s->pivotX = 0;
    s->pivotY = 0.5f;
    s->colour = AlphaOver(alpha, 0xFFFFFF);
    cWeaponType* type = slot ? slot->GetType() : nullptr;
    // A null slot is turned into -1, which falls to the default branch and draws nothing.
    switch (slot ? slot->ShootMode : -1) {
    case 0:
        SquadBlit(s, "fireMode", v.ScorerShotModeBulletIdx, x, y);
        break;
    case 1:
        // Draws one bullet per shot of the burst, side by side: a burst of 3 uses x and one and
        // two widths further. Without a type nothing is drawn, and 64 bounds the loop.
        for (int i = 0; type && i < type->BurstNumber && i < 64; ++i)
            SquadBlit(s, "fireMode", v.ScorerShotModeBulletIdx, x + float(i) * v.ScorerShotModeDimBull, y);
        break;
    case 2:
        SquadBlit(s, "fireMode", v.ScorerShotModeAutoIdx, x, y);
        break;
    default:
        // the weapon data hold no other mode: no icon
        break;
    }
}

void cAmmoScorer::DrawThread(int view, bool right, int state, int frame, int frameOff, bool light) {
    (void)view;
    const SquadDisplayVars& v = GetSquadDisplayVars();
    cScorer* l = GetScorerLayer(layer);
    const float step = l ? l->step : 0, t = l ? l->time : 0;
    // Each side keeps its own angle between calls, index 0 for the right and 1 for the left.
    float& angle = threadAngle[right ? 0 : 1];
    const float turn = step * v.ScorerThreadRotSpeed;
    if (state == 1) {
        angle += turn;
    } else {
        const float m = std::fmod(angle, kHalfPi);
        // Once the state is no longer 1, the turn is carried on to the next quarter instead of
        // stopping short: from 2.0 it runs to 3.1416. Angles within 0.01 of a quarter count as
        // arrived, which absorbs rounding.
        if (m > 0.01f && m < kHalfPi - 0.01f) {
            const float next = (std::floor(angle / kHalfPi) + 1) * kHalfPi;
            angle = std::min(angle + turn, next);
            if (angle >= 4 * kHalfPi - 0.001f)
                angle = 0;
        }
    }
    float X = 0, Y = 0;
    PanelAnchor(right, &X, &Y);
    X += right ? v.AmmoScorerThreadPos[0] : v.AmmoScorerThreadPos[2];
    Y += right ? v.AmmoScorerThreadPos[1] : v.AmmoScorerThreadPos[3];
    CSprite2D* s = sheets[1];
    s->pivotX = s->pivotY = 0.5f;
    s->angle = angle * v.ScorerThreadRotSpeed;
    s->colour = AlphaOver(alpha, 0xFFFFFF);
    SquadBlit(s, "threadBack", v.ScorerThreadBackIdx, X, Y);
    // Scaled by the panel's alpha so the light fades along with it: a pulse of 200 at alpha 127
    // gives 99.
    const int pulse = Pulse(t) * alpha / 255;
    if (state == 1) {
        s->colour = AlphaOver(pulse, 0xFFFFFF);
        SquadBlit(s, "threadLight", v.ScorerThreadLightIdx, X, Y);
    }
    // The state icon must stand upright, and the panels that share this sheet never set an angle
    // themselves, so the turn has to be cleared here.
    s->angle = 0;
    s->colour = AlphaOver(light ? pulse : alpha, 0xFFFFFF);
    // Only state -1 selects the off frame; every other state uses the normal one.
    SquadBlit(s, "threadState", state == -1 ? frameOff : frame, X, Y);
    if (state != 0 || light)
        visibleTime = v.ScorerAmmoInactivityTime;
}
