// The weapon display "Weapon": reticle, scope, hint, weapon icon with its
// fire mode, the loaded clip, the weapon's name and reserve, and the player's
// own drawing function.
#include "hud/minigames/SquadDisplays.h"

#include "AI/Generic/AreaManager.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Language/Language.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WalkCharHudQueries.h"
#include "character/WeaponType/WeaponType.h"
#include "hud/core/Scorer.h"
#include "hud/minigames/SquadDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Draws the current weapon's display for one view from four sheets that the constructor builds and
// the destructor frees. Render first works out one hint key, reticle colour and reticle frame from
// what the player could do or is aiming at, then draws each part if its bshow flag allows. Switch
// exposes those flags by name through AccessBool. TeamTest refreshes the squad marks on the
// reticle at intervals, and its two flags carry the result across the frames in between.
CSprite2D* Sheet(const std::string& file, uint32_t flags) {
    auto* s = new CSprite2D(file.c_str(), nullptr, 3, flags);
    s->pivotX = s->pivotY = 0;
    s->scaleX = s->scaleY = 1;
    return s;
}

// Returns the address of the flag so that AccessBool reads and writes through one lookup. Null
// means the name is not one of these four, and AccessBool then passes it to cScorerItem.
bool* Switch(cWeaponScorer* w, const char* name) {
    if (!name)
        return nullptr;
    if (!std::strcmp(name, "bshowAmmo"))
        return &w->bshowAmmo;
    if (!std::strcmp(name, "bshowWeapon"))
        return &w->bshowWeapon;
    if (!std::strcmp(name, "bshowAim"))
        return &w->bshowAim;
    if (!std::strcmp(name, "bshowInfo"))
        return &w->bshowInfo;
    return nullptr;
}

} // namespace

// Cartridges overlap by half a frame: a width of 16 gives a step of 8, and a line size of 100 then
// gives 12 per row. perRow is at least 1, so the caller can divide by it; on false it is left
// unwritten.
bool SquadCartridgeRows(int frameWidth, int lineSize, int* step, int* perRow) {
    *step = frameWidth / 2;
    // A frame narrower than two pixels has no step to lay cartridges by.
    if (*step <= 0)
        return false;
    *perRow = std::max(1, lineSize / *step);
    return true;
}

cWeaponScorer::cWeaponScorer() {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    weapon = Sheet(v.WeaponWeaponPath, 0x10060);
    aim = Sheet(v.WeaponAimPath, 0x10060);
    ammo = Sheet(v.WeaponAmmoPath, 0x10060);
    scope = Sheet(v.WeaponSniperPath_, 0x10020);
}

cWeaponScorer::~cWeaponScorer() {
    delete weapon;
    delete aim;
    delete ammo;
    delete scope;
}

bool cWeaponScorer::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Switch(this, name);
    if (!field)
        return cScorerItem::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// Tests from player 0's aim, not from the player passed in. Between tests the flags keep their
// last result.
void cWeaponScorer::TeamTest(cWalkCharEntity* player) {
    (void)player;
    cScorer* l = GetScorerLayer(layer);
    const float now = l ? l->time : 0;
    if (now < nextTeamTest)
        return;
    // Set before the checks below, so a test that ends early also waits the full interval.
    nextTeamTest = now + GetSquadDisplayVars().ScorerTeamTestTime;
    cWorld* world = GetWorld();
    cEntity* first = world ? world->GetPlayer(0) : nullptr;
    cAreaManager* manager = world ? world->GetAreaManager() : nullptr;
    if (!manager || !first || !first->IsTypeHash(EntityType::WalkChar))
        return;
    alphaFlag = manager->AlphaCanOrders();
    omegaFlag = manager->OmegaCanOrders();
    if (alphaFlag || omegaFlag) {
        auto* p0 = static_cast<cWalkCharEntity*>(first);
        V3D from, out;
        p0->GetAimPoint(&from);
        // Being able to take orders is not enough: if the aim yields no order point, both marks
        // go.
        if (!manager->ComputeOrderPoint(from, p0->GetViewAng(), &out))
            alphaFlag = omegaFlag = false;
    }
}

void cWeaponScorer::Render(int view) {
    const SquadDisplayVars& v = GetSquadDisplayVars();
    const uint32_t base = PackSquadColour(v.WeaponSpriteColor);
    cWalkCharEntity* player = SquadViewPlayer(view, false);
    cWeaponCtrl* weapons = player ? player->GetWeaponCtrl() : nullptr;
    cWeaponSlot* slot = weapons ? weapons->GetCurrentSlot() : nullptr;
    cWeaponType* type = slot ? slot->GetType() : nullptr;
    // Without a weapon type nothing is drawn, and the player's own drawing function at the end is
    // not called either.
    if (!type)
        return;
    int frame = 1;
    uint32_t r = base;
    bool large = true;
    char key[128] = "";
    cActionMove* action = WalkCharCurrentAction(player);
    cActionFP* fp = action ? action->GetActFP() : nullptr;
    const bool reticleAllowed = !fp || (fp->bCanShot && !fp->bAnmCamAng);
    cEntity* usable = nullptr;
    // The order is a priority: climb beats melee, melee beats a usable object, and only when none
    // applies does the aimed target affect the reticle. While a button is down, no hint or target
    // colour is chosen.
    if (!WalkCharAnyButtonDown(player->GetControl())) {
        if (WalkCharClimbTest(player)) {
            std::snprintf(key, sizeof key, "Trigg_Climb");
        } else if (weapons->CheckMeleeTarget(false, false)) {
            std::snprintf(key, sizeof key, "Trigg_Melee");
        } else if ((usable = WalkCharUsableInFront(player)) != nullptr) {
            bool refused = false;
            if (!SquadUseKey(player, usable, key, int(sizeof key), &refused))
                key[0] = 0;
            // A refusal is still shown as a hint, but in the smaller style: Terminal8 at height
            // 130 instead of Horatio at 210.
            large = !refused;
        } else {
            cEntity* aimed = SquadAimedEntity(player, view);
            if (SquadIsEnemyTarget(player, aimed)) {
                // The target colours are complete ARGB values with full alpha, so the opacity in
                // WeaponSpriteColor does not apply to them or to a hint drawn with them.
                r = 0xFFFF0000u;
            } else if (cEntity* friendly = WalkCharFriendlyAimTarget(player)) {
                if (friendly->IsHittable()) {
                    if (friendly->GetTeam() == 1) {
                        r = 0xFF0000FFu;
                    } else if (friendly->GetTeam() == 2) {
                        r = 0xFF00FF00u;
                        // The friend's name becomes the language key for the hint, cut to fit the
                        // buffer if it is too long.
                        std::snprintf(key, sizeof key, "%s", friendly->GetName());
                        const char* group = friendly->GetEntityListName();
                        if (group && !std::strcmp(group, "Alpha"))
                            frame = v.WeaponAimAlpha;
                        else if (group && !std::strcmp(group, "Omega"))
                            frame = v.WeaponAimOmega;
                    }
                }
            }
        }
    }
    if (bshowAim) {
        if (weapons->IsZoomed()) {
            // With a unit size of 1, the scale itself is the size, which stretches the scope over
            // the whole 640 by 480 screen space.
            scope->unitSize = 1;
            scope->scaleX = 640;
            scope->scaleY = 480;
            scope->pivotX = scope->pivotY = 0;
            scope->colour = base;
            SquadBlit(scope, "scope", 0, 0, 0);
        } else if (reticleAllowed) {
            aim->pivotX = aim->pivotY = 0.5f;
            aim->scaleX = aim->scaleY = 1;
            aim->colour = r;
            SquadBlit(aim, "reticle", frame, 320, 240);
            // Runs only when the reticle is drawn, so the marks are not refreshed while zoomed.
            TeamTest(player);
            if (omegaFlag)
                SquadBlit(aim, "teamMark", 2, 320, 240);
            if (alphaFlag)
                SquadBlit(aim, "teamMark", 4, 320, 240);
        }
    }
    if (bshowInfo && key[0]) {
        const char* text = GetLanguageText(key, true);
        const char* fontName = large ? "Horatio" : "Terminal8";
        CFont2D* f = GetFontByName(fontName);
        if (text) {
            SquadPrint(f, fontName, "hint", 320, large ? 210 : 130, 11, text, r, 4);
        }
    }
    if (bshowWeapon) {
        weapon->pivotX = weapon->pivotY = 0;
        weapon->scaleX = weapon->scaleY = 1;
        weapon->colour = base;
        SquadBlit(weapon, "weaponIcon", type->idx + 1, 10, 440);
        int mode = 252;
        // Mode 1 splits by burst length, where only a burst of 2 gets 255; any mode other than 1
        // or 2 keeps 252.
        if (slot->ShootMode == 1)
            mode = type->BurstNumber == 2 ? 255 : 253;
        else if (slot->ShootMode == 2)
            mode = 254;
        SquadBlit(weapon, "fireMode", mode, 10, 440);
    }
    const int L = type->idx + 1;
    int w = 0, h = 0;
    // This also guards the name and reserve below: a weapon without a frame in the ammo sheet
    // shows neither.
    if (bshowAmmo && ammo->GetFrameRect(L, &w, &h)) {
        int s = 0, perRow = 0;
        if (SquadCartridgeRows(w, v.WeaponLineSize, &s, &perRow)) {
            ammo->pivotX = ammo->pivotY = 0;
            ammo->scaleX = ammo->scaleY = 1;
            for (int i = 0; i < type->AmmoLoad; ++i) {
                uint32_t c = base;
                // Empty places in the clip keep the colour but a fifth of the alpha, so 255
                // becomes 51.
                if (i >= slot->AmmoLoaded)
                    c = (c & 0x00FFFFFFu) | uint32_t(int(float(c >> 24) * 0.2f)) << 24;
                ammo->colour = c;
                // Rows grow upwards from 430: with 12 per row and a step of 8, cartridge 13 (i =
                // 12) starts again at x 10, one frame height higher.
                SquadBlit(ammo, "cartridge", L, float(10 + (i % perRow) * s), float(430 - (i / perRow) * h));
            }
        }
        char text[64];
        SquadPrint(GetFontByName("Terminal8"), "Terminal8", "weaponName", 25, 450, 10,
                   type->Name.c_str() ? type->Name.c_str() : "", base, 0);
        std::snprintf(text, sizeof text, "%03d", slot->GetAmmoSupply());
        SquadPrint(GetFontByName("HoratioSmall"), "HoratioSmall", "reserve", 40, 455, 10, text, base, 0);
    }
    // Called whatever the bshow flags say, and last, so it draws after the parts above.
    if (player->FuncDrawScorer.IsSet()) {
        player->FuncDrawScorer.PushObject(player);
        player->FuncDrawScorer.Call(false);
    }
}
