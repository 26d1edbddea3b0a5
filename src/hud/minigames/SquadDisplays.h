// The squad shooter's displays: the aim display "Aim" (reticle coloured by
// what the player aims at, the scope, Dree's visor, the symbols that point to
// dead squad members and a one-line hint), the weapon display "Weapon"
// (reticle, scope, hint, weapon icon with its fire mode, cartridges, name and
// reserve, then the player's own drawing function), the ammunition panels
// "Ammo" of each squad member and the team status "TeamStatus" of the two
// squad halves "Alpha" and "Omega". All of them draw for the player of the
// view their layer renders, on the 640x480 screen.
#pragma once

#include "hud/core/ScorerItem.h"
#include "Entities/Entity.h"

#include <cstdint>
#include <string>

class CFont2D;
class CSprite2D;
class cEntity;
class cWalkCharEntity;
class cWeaponSlot;

// Configuration variables of the four displays (registered in SquadDisplays.cpp).
struct SquadDisplayVars {
    // Aim display.
    float AimScorerPos[4] = {320, 240, 0, 0};
    std::string AimSpritePath = "2D/Veldane/AimWeapons.alpha.tga", AimSpritePathDefault = AimSpritePath;
    std::string WeaponSniperPath = "2D/Veldane/Sniper.alpha.tga", WeaponSniperPathDefault = WeaponSniperPath;
    std::string WeaponDreeBg = "2D/Veldane/DreeHud.Alpha.tga", WeaponDreeBgDefault = WeaponDreeBg;
    std::string WeaponDreeMeter = "2D/Veldane/DreeMeter.Alpha.tga", WeaponDreeMeterDefault = WeaponDreeMeter;
    std::string WeaponDreeIcons = "2D/Veldane/DreeHudIcons.Alpha.tga", WeaponDreeIconsDefault = WeaponDreeIcons;
    float AimNormalColor[4] = {255, 255, 255, 255};
    float AimEnemyColor[4] = {255, 0, 0, 255};
    float AimFriendColor[4] = {0, 255, 0, 255};
    float AimDreeLifeBarPos[4] = {291, 315, 3, 5};
    float AimDeathGuyBorder[4] = {60, 580, 50, 430};
    float AimDeathGuyArrowDisp = 5;
    int AimDeathGuyShowName = 2;
    int DreeVisorAllways = 0;
    float AimTimeToTestTeamOrders = 0.25f;
    float MeleeCounterHint = 30;
    float CureCounterHint = 30;
    int CureTutorial = 1;
    // Weapon display.
    std::string WeaponAimPath = "2D/HUD/Aim.alpha.tga", WeaponAimPathDefault = WeaponAimPath;
    std::string WeaponAmmoPath = "2D/HUD/Ammo.alpha.tga", WeaponAmmoPathDefault = WeaponAmmoPath;
    std::string WeaponWeaponPath = "2D/HUD/Weapon.alpha.tga", WeaponWeaponPathDefault = WeaponWeaponPath;
    std::string WeaponSniperPath_ = "2D/HUD/Sniper.alpha.tga", WeaponSniperPath_Default = WeaponSniperPath_;
    float WeaponSpriteColor[4] = {255, 255, 255, 255};
    int WeaponLineSize = 180;
    int WeaponAimAlpha = 28;
    int WeaponAimOmega = 29;
    float ScorerTeamTestTime = 0.25f;
    // Ammo display.
    std::string AmmoSprite0 = "2D/Veldane/AimWeapons.alpha.tga", AmmoSprite0Default = AmmoSprite0;
    std::string ThreadsSprite = "2D/Veldane/Threads.Alpha.tga", ThreadsSpriteDefault = ThreadsSprite;
    float AmmoScorerPos[4] = {50, 434, 590, 0};
    float ScorerAmmoInactivityTime = 30;
    int UlveyPyrokinesis = 0;
    // One weapon family of the ammo panels.
    struct Family {
        float Pos[4];
        float TextPos[4];
        int BackSpr, BackIdx, AmmoSpr, AmmoIdx;
    };
    enum { SHOTGUN, MACHINEGUN, PISTOL, GRENADE, SNIPER, MISSILE, MINIGUN, BIGPISTOL, FAMILIES };
    Family families[FAMILIES] = {
        {{9, -14.5f, 7.5f, 3}, {64, -3, 59, -21}, 0, 56, 0, 21},
        {{-63.5f, -17, 3.7f, 3}, {-73, -3, -35, -30}, 0, 66, 0, 36},
        {{-64, -13.5f, 4.3f, 3}, {-71.5f, -3, -81, -12}, 0, 66, 0, 36},
        {{14, -14.5f, 20, 0}, {68, -21, 0, 0}, 0, 59, 0, 37},
        {{-36, -16, 6, 3}, {-48, -4, -51, -21.5f}, 0, 64, 0, 39},
        {{26, -14.5f, 0, 0}, {69, -22, 0, 0}, 0, 59, 0, 26},
        {{-5, -13, -2.5f, 3}, {-70.5f, -19.5f, -78, -29}, 0, 63, 0, 36},
        {{7, -14, 5.6f, 3}, {60, -4, 55, -21}, 0, 60, 0, 47},
    };
    float ScorerMachinegunAmmoPos[4] = {-74, -19, 0, 0};
    int ScorerGrenadeTypeSpr = 0;
    int ScorerGrenadeDetonateIdx = 58, ScorerGrenadeTimeIdx = 57, ScorerGrenadeProxIdx = 62,
        ScorerGrenadeImpactIdx = 61;
    float AmmoScorerThreadPos[4] = {-20, -58, 20, -58};
    int ScorerThreadBackIdx = 33, ScorerThreadLightIdx = 51;
    float ScorerThreadRotSpeed = 1;
    int ScorerShotModeSpr = 0, ScorerShotModeBulletIdx = 38, ScorerShotModeAutoIdx = 70;
    float ScorerShotModeDimBull = 10;
    // Team-status display.
    float TeamStatusScorerPos[4] = {0, 0, 0, 0};
    std::string TeamStatusSpritePath = "2D/Veldane/alfa_omega.alpha.tga",
                TeamStatusSpritePathDefault = TeamStatusSpritePath;
    float TeamStatusOmegaDistance = 36;
    float TeamStatusStopPos[4] = {17.5f, 50, 0, 0};
    float TeamStatusFollowPos[4] = {17.5f, 8, 0, 0};
    float ScorerTeamInactivityTime = 30;
};
SquadDisplayVars& GetSquadDisplayVars();

// What the displays draw, for tests and tools: each sprite frame and text.
struct sSquadDraw {
    std::string what; // the part: "reticle", "scope", "cartridge", "text", ...
    int frame = 0;
    float x = 0, y = 0;
    float pivotX = 0, pivotY = 0;
    float scaleX = 1, scaleY = 1;
    uint32_t colour = 0;
    int orient = 0, mirror = 0;
    float angle = 0;
    float leftU = 0, topV = 0, rightU = 1, bottomV = 1;
    std::string text, font;
    int align = 0;
};
typedef void (*SquadDrawTrace)(const sSquadDraw& draw);
void SetSquadDrawTrace(SquadDrawTrace trace);

// Four 0..255 floats (r, g, b, a) as ARGB, each truncated.
uint32_t PackSquadColour(const float rgba[4]);
// The walking player of the view with an action class, or none; with
// walkSet, none too unless the "Walk" action set is current.
cWalkCharEntity* SquadViewPlayer(int view, bool walkSet);

// The hint of a usable entity: its indicator's key, or "Trigg_Need_<name>"
// when it refuses the player (refused set); false when it gives no key.
bool SquadUseKey(cWalkCharEntity* player, cEntity* usable, char* key, int size, bool* refused);
// The aim query of the player for its slot, with the lock reset of a lock
// target that is no hittable living enemy; the aimed entity or none.
cEntity* SquadAimedEntity(cWalkCharEntity* player, int slotNumber);
// Active, hittable, hostile to the player and attackable by its class.
bool SquadIsEnemyTarget(cWalkCharEntity* player, cEntity* aimed);

// The aim display.
class cAimScorer : public cScorerItem {
public:
    cAimScorer();
    ~cAimScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int view) override;

    void Hint(cWalkCharEntity* player);
    void TargetColourTest(cWalkCharEntity* player);
    void Reticle(cWalkCharEntity* player, int view);
    void Visor(cWalkCharEntity* player, int view);
    void VisorTargetRefresh();
    void DeadMember(const char* name, int frame);

    float nextTraceTime = 0;
    float nextTargetTest = 0;
    uint32_t reticleColour = 0;
    EntityRef target;
    float nextVisorRefresh = 0;
    int visorTargetCount = 0;
    EntityRef visorTargets[32];
    float targetLife = 0;
    CSprite2D* aim = nullptr;
    CSprite2D* scope = nullptr;
    CSprite2D* visor = nullptr;
    CSprite2D* meter = nullptr;
    CSprite2D* icons = nullptr;
    CFont2D* font = nullptr;
};
// Set while the visor is drawn; cleared at the start of every aim render.
extern bool g_squadVisorActive;

// The weapon display's cartridge rows for a cartridge frame width: the step
// (half the width) and the count per row (at least one); false when the
// frame is too narrow to step by.
bool SquadCartridgeRows(int frameWidth, int lineSize, int* step, int* perRow);

// The weapon display.
class cWeaponScorer : public cScorerItem {
public:
    cWeaponScorer();
    ~cWeaponScorer() override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    void Render(int view) override;
    void TeamTest(cWalkCharEntity* player);

    bool alphaFlag = false, omegaFlag = false;
    float nextTeamTest = 0;
    bool bshowAmmo = true, bshowWeapon = true, bshowAim = true, bshowInfo = true;
    CSprite2D* weapon = nullptr;
    CSprite2D* aim = nullptr;
    CSprite2D* ammo = nullptr;
    CSprite2D* scope = nullptr;
};

// The ammunition panels.
class cAmmoScorer : public cScorerItem {
public:
    cAmmoScorer();
    ~cAmmoScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int view) override;

    // Added operations, in slot order.
    virtual void DrawBigPistol(cWeaponSlot* slot);
    virtual void DrawShotgun(cWeaponSlot* slot);
    virtual void DrawMachinegun(cWeaponSlot* slot);
    virtual void DrawSniper(cWeaponSlot* slot);
    virtual void DrawMissile(cWeaponSlot* slot);
    virtual void DrawPistol(cWeaponSlot* slot, bool right);
    virtual void DrawGrenade(cWeaponSlot* slot);
    virtual void DrawFireMode(cWeaponSlot* slot, float x, float y);
    virtual void DrawMinigun(cWeaponSlot* slot);
    virtual void DrawThread(int view, bool right, int state, int frame, int frameOff, bool light);
    virtual void PanelAnchor(bool right, float* x, float* y);

    // The shotgun's layout for a family (shotgun, sniper, big pistol).
    void DrawSingleRow(cWeaponSlot* slot, int family, bool right);
    void CountPrint(CFont2D* f, const char* what, float x, float y, int align, int count);
    void KeepVisibleWhenNotFull(cWeaponSlot* slot);

    float threadAngle[2] = {0, 0};
    float visibleTime = 0;
    int alpha = 255;
    CSprite2D* sheets[2] = {nullptr, nullptr};
    CFont2D* first = nullptr;
    CFont2D* second = nullptr;
};

// Which half follows the player: the main squad's state goes to the half
// that is main ("Alpha" while mainAlpha), the second squad's to the other.
void SquadHalfFollows(bool mainAlpha, bool mainFollows, bool secondFollows, bool* alpha, bool* omega);

// The team status of the two squad halves.
class cTeamStatusScorer : public cScorerItem {
public:
    cTeamStatusScorer();
    ~cTeamStatusScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int view) override;

    float visibleTime = 0;
    int alpha = 255;
    CSprite2D* sheet = nullptr;
};

// The kinds of this file ("Aim", "Weapon", "Ammo", "TeamStatus"), null for others.
cScorerItem* NewSquadDisplayItem(const char* type);
