// The squad displays' settings, their shared player queries and draw trace,
// and the factory rows of their kinds.
#include "hud/minigames/SquadDisplays.h"

#include "Actions/ActClass.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WalkCharHudQueries.h"
#include "character/WeaponType/WeaponType.h"
#include "hud/minigames/SquadDraw.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Holds the settings of four HUD displays, registers them as named variables, and supplies the
// queries and drawing helpers those displays share. The settings live in a function's static
// object, so they are built on first use, before the file's variable objects take addresses inside
// them. SquadViewPlayer yields the player that the aim, use-hint and enemy queries then work on.
// SquadBlit and SquadPrint report to one optional trace hook before they draw. NewSquadDisplayItem
// creates the display for a type name.
SquadDisplayVars& GetSquadDisplayVars() {
    static SquadDisplayVars vars;
    return vars;
}

namespace {

// Must stay above the variable objects: statics of one file are initialised in the order they are
// written, and each of those below reaches its setting through this reference.
SquadDisplayVars& V = GetSquadDisplayVars();

// Aim display.
cVGvar AimScorerPosGvar("AimScorerPos", V.AimScorerPos, 0, "Reticle position");
// String settings hand over two strings, the live one and its default, so a new path setting needs
// both fields in SquadDisplayVars.
cSGvar AimSpritePathGvar("AimSpritePath", &V.AimSpritePath, &V.AimSpritePathDefault, 0, "Aim sheet");
cSGvar WeaponSniperPathGvar("WeaponSniperPath", &V.WeaponSniperPath, &V.WeaponSniperPathDefault, 0, "Scope sheet");
cSGvar WeaponDreeBgGvar("WeaponDreeBg", &V.WeaponDreeBg, &V.WeaponDreeBgDefault, 0, "Visor quarter picture");
cSGvar WeaponDreeMeterGvar("WeaponDreeMeter", &V.WeaponDreeMeter, &V.WeaponDreeMeterDefault, 0, "Visor side meter");
cSGvar WeaponDreeIconsGvar("WeaponDreeIcons", &V.WeaponDreeIcons, &V.WeaponDreeIconsDefault, 0,
                           "Visor icons and life bar");
cVGvar AimNormalColorGvar("AimNormalColor", V.AimNormalColor, 0, "Reticle colour with no target");
cVGvar AimEnemyColorGvar("AimEnemyColor", V.AimEnemyColor, 0, "Reticle colour on an enemy");
cVGvar AimFriendColorGvar("AimFriendColor", V.AimFriendColor, 0, "Reticle colour on a friend");
cVGvar AimDreeLifeBarPosGvar("AimDreeLifeBarPos", V.AimDreeLifeBarPos, 0, "Visor life bar x, y, fill, back");
cVGvar AimDeathGuyBorderGvar("AimDeathGuyBorder", V.AimDeathGuyBorder, 0, "Dead member symbols' rectangle");
cFGvar AimDeathGuyArrowDispGvar("AimDeathGuyArrowDisp", &V.AimDeathGuyArrowDisp, 0, "Dead member arrow distance");
cIGvar AimDeathGuyShowNameGvar("AimDeathGuyShowName", &V.AimDeathGuyShowName, 0,
                               "0 arrow only, 1 member symbol, 2 generic symbol");
cIGvar DreeVisorAllwaysGvar("DreeVisorAllways", &V.DreeVisorAllways, GV_CONSOLE, "Dree's visor without zoom");
cFGvar AimTimeToTestTeamOrdersGvar("AimTimeToTestTeamOrders", &V.AimTimeToTestTeamOrders, 0,
                                   "Interval of the reticle's target test");
cFGvar MeleeCounterHintGvar("MeleeCounterHint", &V.MeleeCounterHint, GV_CONSOLE, "Seconds left of the melee hint");
cFGvar CureCounterHintGvar("CureCounterHint", &V.CureCounterHint, GV_CONSOLE, "Seconds left of the cure hint");
cIGvar CureTutorialGvar("CureTutorial", &V.CureTutorial, 0, "Hints about dead team members");
// Weapon display.
cSGvar WeaponAimPathGvar("WeaponAimPath", &V.WeaponAimPath, &V.WeaponAimPathDefault, 0, "Weapon aim sheet");
cSGvar WeaponAmmoPathGvar("WeaponAmmoPath", &V.WeaponAmmoPath, &V.WeaponAmmoPathDefault, 0, "Weapon ammo sheet");
cSGvar WeaponWeaponPathGvar("WeaponWeaponPath", &V.WeaponWeaponPath, &V.WeaponWeaponPathDefault, 0,
                            "Weapon icon sheet");
// The trailing underscore is part of the name: it keeps the weapon display's scope sheet apart
// from WeaponSniperPath, which belongs to the aim display.
cSGvar WeaponSniperPath_Gvar("WeaponSniperPath_", &V.WeaponSniperPath_, &V.WeaponSniperPath_Default, 0,
                             "Weapon scope sheet");
cVGvar WeaponSpriteColorGvar("WeaponSpriteColor", V.WeaponSpriteColor, 0, "Weapon display colour");
cIGvar WeaponLineSizeGvar("WeaponLineSize", &V.WeaponLineSize, 0, "Width of a row of cartridges");
cIGvar WeaponAimAlphaGvar("WeaponAimAlpha", &V.WeaponAimAlpha, 0, "Reticle frame on a friend of Alpha");
cIGvar WeaponAimOmegaGvar("WeaponAimOmega", &V.WeaponAimOmega, 0, "Reticle frame on a friend of Omega");
cFGvar ScorerTeamTestTimeGvar("ScorerTeamTestTime", &V.ScorerTeamTestTime, 0, "Interval of the squad-half test");
// Ammo display.
cSGvar AmmoSprite0Gvar("AmmoSprite0", &V.AmmoSprite0, &V.AmmoSprite0Default, 0, "Ammo sheet");
cSGvar ThreadsSpriteGvar("ThreadsSprite", &V.ThreadsSprite, &V.ThreadsSpriteDefault, 0,
                         "Threads used to show magical threads.");
cVGvar AmmoScorerPosGvar("AmmoScorerPos", V.AmmoScorerPos, 0, "Ammo panel anchors: left x, y, right x");
cFGvar ScorerAmmoInactivityTimeGvar("ScorerAmmoInactivityTime", &V.ScorerAmmoInactivityTime, 0,
                                    "Seconds before the ammo display fades");
cIGvar UlveyPyrokinesisGvar("UlveyPyrokinesis", &V.UlveyPyrokinesis, 0, "Ulvey's pyrokinesis");

// The six variables of each weapon family, named after it.
struct FamilyGvars {
    // Must be declared before the variables: members are initialised in declaration order, and
    // each variable is given the c_str() of one of these strings. Placed after them, the strings
    // would be read before they exist.
    std::string names[6];
    cVGvar pos, text;
    cIGvar backSpr, backIdx, ammoSpr, ammoIdx;
    // The family name goes into the middle of each variable name: "Shotgun" gives
    // AmmoScorerShotgunPos, ScorerShotgunTextPos, ScorerShotgunBackSpr and so on. The family f
    // must outlive this object, since addresses of its fields are handed on.
    FamilyGvars(const char* family, SquadDisplayVars::Family& f)
        : names{std::string("AmmoScorer") + family + "Pos", std::string("Scorer") + family + "TextPos",
                std::string("Scorer") + family + "BackSpr", std::string("Scorer") + family + "BackIdx",
                std::string("Scorer") + family + "AmmoSpr", std::string("Scorer") + family + "AmmoIdx"},
          pos(names[0].c_str(), f.Pos, 0, "Cartridges x, y, step, last lowered"),
          text(names[1].c_str(), f.TextPos, 0, "Reserve x, y, loaded x, y"),
          backSpr(names[2].c_str(), &f.BackSpr, 0, "Background sheet"),
          backIdx(names[3].c_str(), &f.BackIdx, 0, "Background frame"),
          ammoSpr(names[4].c_str(), &f.AmmoSpr, 0, "Cartridge sheet"),
          ammoIdx(names[5].c_str(), &f.AmmoIdx, 0, "Cartridge frame") {}
};
// The enum value picks the row of the families table, whose defaults are written in enum order; a
// family inserted in the enum needs its row at the same place.
FamilyGvars ShotgunGvars("Shotgun", V.families[SquadDisplayVars::SHOTGUN]);
FamilyGvars MachinegunGvars("Machinegun", V.families[SquadDisplayVars::MACHINEGUN]);
FamilyGvars PistolGvars("Pistol", V.families[SquadDisplayVars::PISTOL]);
FamilyGvars GrenadeGvars("Grenade", V.families[SquadDisplayVars::GRENADE]);
FamilyGvars SniperGvars("Sniper", V.families[SquadDisplayVars::SNIPER]);
FamilyGvars MissileGvars("Missile", V.families[SquadDisplayVars::MISSILE]);
FamilyGvars MinigunGvars("Minigun", V.families[SquadDisplayVars::MINIGUN]);
FamilyGvars BigPistolGvars("BigPistol", V.families[SquadDisplayVars::BIGPISTOL]);
cVGvar ScorerMachinegunAmmoPosGvar("ScorerMachinegunAmmoPos", V.ScorerMachinegunAmmoPos, 0,
                                   "Machinegun loaded count x, y");
cIGvar ScorerGrenadeTypeSprGvar("ScorerGrenadeTypeSpr", &V.ScorerGrenadeTypeSpr, 0, "Grenade trigger sheet");
cIGvar ScorerGrenadeDetonateIdxGvar("ScorerGrenadeDetonateIdx", &V.ScorerGrenadeDetonateIdx, 0,
                                    "Grenade detonator frame");
cIGvar ScorerGrenadeTimeIdxGvar("ScorerGrenadeTimeIdx", &V.ScorerGrenadeTimeIdx, 0, "Grenade timer frame");
cIGvar ScorerGrenadeProxIdxGvar("ScorerGrenadeProxIdx", &V.ScorerGrenadeProxIdx, 0, "Grenade proximity frame");
cIGvar ScorerGrenadeImpactIdxGvar("ScorerGrenadeImpactIdx", &V.ScorerGrenadeImpactIdx, 0, "Grenade impact frame");
cVGvar AmmoScorerThreadPosGvar("AmmoScorerThreadPos", V.AmmoScorerThreadPos, 0, "Thread right x, y, left x, y");
cIGvar ScorerThreadBackIdxGvar("ScorerThreadBackIdx", &V.ScorerThreadBackIdx, 0, "Thread background frame");
cIGvar ScorerThreadLightIdxGvar("ScorerThreadLightIdx", &V.ScorerThreadLightIdx, 0, "Thread light frame");
cFGvar ScorerThreadRotSpeedGvar("ScorerThreadRotSpeed", &V.ScorerThreadRotSpeed, 0, "Thread turn speed");
cIGvar ScorerShotModeSprGvar("ScorerShotModeSpr", &V.ScorerShotModeSpr, 0, "Fire mode sheet");
cIGvar ScorerShotModeBulletIdxGvar("ScorerShotModeBulletIdx", &V.ScorerShotModeBulletIdx, 0, "Fire mode bullet");
cIGvar ScorerShotModeAutoIdxGvar("ScorerShotModeAutoIdx", &V.ScorerShotModeAutoIdx, 0, "Fire mode automatic");
cFGvar ScorerShotModeDimBullGvar("ScorerShotModeDimBull", &V.ScorerShotModeDimBull, 0, "Fire mode bullet spacing");
// Team-status display.
cVGvar TeamStatusScorerPosGvar("TeamStatusScorerPos", V.TeamStatusScorerPos, 0, "Team status offset");
cSGvar TeamStatusSpritePathGvar("TeamStatusSpritePath", &V.TeamStatusSpritePath, &V.TeamStatusSpritePathDefault, 0,
                                "Team status sheet");
cFGvar TeamStatusOmegaDistanceGvar("TeamStatusOmegaDistance", &V.TeamStatusOmegaDistance, 0,
                                   "Distance of the Omega part");
cVGvar TeamStatusStopPosGvar("TeamStatusStopPos", V.TeamStatusStopPos, 0, "Hold frame offset");
cVGvar TeamStatusFollowPosGvar("TeamStatusFollowPos", V.TeamStatusFollowPos, 0, "Follow frame offset");
cFGvar ScorerTeamInactivityTimeGvar("ScorerTeamInactivityTime", &V.ScorerTeamInactivityTime, 0,
                                    "Seconds before the team status fades");

// One hook for the whole program, called directly from the drawing helpers; null, the starting
// value, turns tracing off.
SquadDrawTrace g_trace = nullptr;

constexpr int kWalkSet = 3;

int ToByte(float v) {
    // The self-comparison rejects NaN, and the bounds are the outermost floats short of the int
    // limits, because converting a float that does not fit an int is undefined. Values outside 0
    // to 255 wrap and are not clamped: 300 gives 44, -1 gives 255.
    return v == v && v > -2147483520.0f && v < 2147483520.0f ? int(v) & 0xFF : 0;
}

} // namespace

void SetSquadDrawTrace(SquadDrawTrace trace) {
    g_trace = trace;
}

uint32_t PackSquadColour(const float c[4]) {
    // Alpha comes last in the input but goes into the top byte: {255, 0, 0, 128} packs to
    // 0x80FF0000.
    return uint32_t(ToByte(c[3])) << 24 | uint32_t(ToByte(c[0])) << 16 | uint32_t(ToByte(c[1])) << 8 |
           uint32_t(ToByte(c[2]));
}

void SquadBlit(CSprite2D* s, const char* what, int frame, float x, float y, int orient, int mirror) {
    if (!s)
        return;
    // The trace copies the sprite's pivot, scale, colour, angle and texture window as they stand,
    // so callers set these before the call. The part name must not be null, as it is assigned to a
    // string. A missing sprite has already returned and leaves no trace.
    if (g_trace) {
        sSquadDraw d;
        d.what = what;
        d.frame = frame;
        d.x = x;
        d.y = y;
        d.pivotX = s->pivotX;
        d.pivotY = s->pivotY;
        d.scaleX = s->scaleX;
        d.scaleY = s->scaleY;
        d.colour = s->colour;
        d.orient = orient;
        d.mirror = mirror;
        d.angle = s->angle;
        d.leftU = s->leftU;
        d.topV = s->topV;
        d.rightU = s->rightU;
        d.bottomV = s->bottomV;
        g_trace(d);
    }
    // Frame 0 or below, with neither turn nor mirror, takes the plain path, which also leaves the
    // position stored in the sprite.
    if (frame > 0 || orient || mirror) {
        s->DrawFrameEx(frame, x, y, orient, mirror);
    } else {
        s->x = x;
        s->y = y;
        s->DrawAt(x, y);
    }
}

void SquadPrint(CFont2D* f, const char* fontName, const char* what, float x, float y, int mode, const char* text,
                uint32_t colour, int align, uint32_t effects) {
    // Unlike SquadBlit this reports before testing for the font, so a text is traced even when it
    // cannot be printed. Null text and font names become empty strings.
    if (g_trace) {
        sSquadDraw d;
        d.what = what;
        d.x = x;
        d.y = y;
        d.colour = colour;
        d.text = text ? text : "";
        d.font = fontName ? fontName : "";
        d.align = align;
        g_trace(d);
    }
    if (!f)
        return;
    // The font object may serve other callers, so its colour, effects and flags are kept here and
    // restored after printing.
    const uint32_t keptColour = f->colour, keptEffects = f->effectBits;
    const int keptFlags = f->printFlags;
    f->colour = colour;
    // Only the low 16 bits are replaced by the alignment; the upper flags stay. Flags 0x00030002
    // with align 1 become 0x00030001. The effects, in contrast, are added to those already set.
    f->printFlags = (f->printFlags & ~0xFFFF) | (align & 0xFFFF);
    f->effectBits |= effects;
    // The text goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    f->Printf(x, y, mode, "%s", text ? text : "");
    f->colour = keptColour;
    f->effectBits = keptEffects;
    f->printFlags = keptFlags;
}

cWalkCharEntity* SquadViewPlayer(int view, bool walkSet) {
    if (walkSet && GetCurrentActionSet() != kWalkSet)
        return nullptr;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->GetPlayer(view) : nullptr;
    // The type test guards the cast below; a view whose player is of another kind counts as having
    // none.
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    auto* p = static_cast<cWalkCharEntity*>(e);
    // Both are required here so that callers can rely on the controller and the action class
    // without testing them again.
    return p->GetActCtrl() && p->GetActClass() ? p : nullptr;
}

bool SquadUseKey(cWalkCharEntity* player, cEntity* usable, char* key, int size, bool* refused) {
    *refused = false;
    // Rejects a size of zero or less before it is converted to size_t, where a negative one would
    // become huge. On a false return the key buffer is left untouched.
    if (!usable || !usable->IsTypeHash(EntityType::WithLife) || size <= 0)
        return false;
    cArrowIndicator& a = static_cast<cWithLifeEntity*>(usable)->GetArrowIndicator();
    if (!a.UseFunc.IsSet())
        return false;
    // A refusal still returns true, because there is a key to show: an indicator reserved for
    // "Ann" gives "Trigg_Need_Ann" with refused set. A key longer than the buffer is cut by
    // snprintf, which keeps the terminator.
    if (!a.IsUsableBy(player ? player->GetName() : nullptr)) {
        *refused = true;
        std::snprintf(key, size_t(size), "Trigg_Need_%s", a.UseJustEntity.c_str());
        return true;
    }
    // Takes what follows the first colon of the first option: "Open:Trigg_Door" gives
    // "Trigg_Door". With no options or no colon the key is "Trigg_Use"; a colon at the very end
    // gives an empty key.
    const char* colon = a.GetOptionCount() > 0 ? std::strchr(a.GetOption(0).c_str(), ':') : nullptr;
    std::snprintf(key, size_t(size), "%s", colon ? colon + 1 : "Trigg_Use");
    return true;
}

cEntity* SquadAimedEntity(cWalkCharEntity* player, int slotNumber) {
    // The player is used unchecked, so callers pass one that SquadViewPlayer has found.
    cWeaponCtrl* weapons = player->GetWeaponCtrl();
    cWeaponSlot* slot = weapons && weapons->IsValidSlot(slotNumber) ? weapons->GetSlot(slotNumber) : nullptr;
    cWeaponType* type = slot ? slot->GetType() : nullptr;
    float distance = 0;
    if (type) {
        distance = type->TgtData.FarDist;
    } else {
        // Without a weapon type the range comes from the CharLockDist variable, and it stays 0 if
        // that is missing or not a float.
        cGvar* g = FindGvar("CharLockDist");
        if (g && g->GetType() == GVAR_TYPE_FLOAT)
            distance = static_cast<cFGvar*>(g)->GetValue();
    }
    sWalkCharControl& control = player->GetControl();
    // The aim offset takes part only while PadAcurateLock is on; otherwise the query gets a
    // default-constructed vector.
    const V3D offset = WalkCharConfig().PadAcurateLock ? WalkCharAimOffset(control) : V3D();
    cEntity* aimed = WalkCharAimQuery(player, offset, distance);
    cEntity* candidate = WorldLockCandidate();
    if (WalkCharLockTime(player) > 0 && candidate) {
        control.SetLockTarget(candidate, "Lock candidate");
        // The target is read back from the control and not assumed to be the candidate, so the
        // tests below judge what it really holds, which may be nothing.
        cEntity* lock = control.GetLockTarget();
        // Life is tested only on entities that have it; a hittable entity of another type counts
        // as live.
        const bool live = lock && lock->IsHittable() &&
                          (!lock->IsTypeHash(EntityType::WithLife) || static_cast<cWithLifeEntity*>(lock)->GetLife() > 0);
        // The live test must come first: it is false for a null lock, which keeps GetTeam from
        // being called on it. A dead, unhittable or non-hostile target is then released at once.
        if (!live || !AreHostileTeams(player->GetTeam(), lock->GetTeam()))
            control.SetLockTarget(nullptr, "Reset by error");
    }
    // The result is what the aim query found, whatever happened to the lock above, so the two may
    // be different entities.
    return aimed;
}

bool SquadIsEnemyTarget(cWalkCharEntity* player, cEntity* aimed) {
    // The null test leads because the others call into the entity; player has no such test and
    // must be valid.
    if (!aimed || !aimed->IsActive() || !aimed->IsHittable() || !AreHostileTeams(aimed->GetTeam(), player->GetTeam()))
        return false;
    // Attackable: a living entity with an action class.
    return aimed->IsTypeHash(EntityType::WithLife) && static_cast<cWithLifeEntity*>(aimed)->GetActClass();
}

// Type names match without regard to case. Each call makes a new item that the caller takes over,
// and null means the type is none of these four kinds.
cScorerItem* NewSquadDisplayItem(const char* type) {
    if (!type)
        return nullptr;
    if (!strcasecmp(type, "Aim"))
        return new cAimScorer;
    if (!strcasecmp(type, "Weapon"))
        return new cWeaponScorer;
    if (!strcasecmp(type, "Ammo"))
        return new cAmmoScorer;
    if (!strcasecmp(type, "TeamStatus"))
        return new cTeamStatusScorer;
    return nullptr;
}
