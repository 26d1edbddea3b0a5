// cFPEntity ("FP"): the first-person hands of a player, an animated arms and
// weapon model shown in front of the camera while the player's walking
// character is in first-person view. It sways behind the camera's turning,
// pulls back from walls, counts the shared flashlight time down and mirrors
// the player's locomotion and weapon handling with its own actions.
//
// The walking character sits above the world, so the hands read their player
// through sFPPlayerHooks, which the game's wiring installs.
#pragma once

#include "Entities/WithLifeEntity.h"
#include "Global/Math/Vector.h"

#include <string>

class cActionMove;

inline uint32_t FPEntityTypeHash() {
    static const uint32_t hash = EntityTypeHash("FP");
    return hash;
}

// What the hands read of their player in one step.
struct sFPPlayerState {
    bool firstPerson = false;     // a walking character with a camera, view flag set
    bool hasWeaponCtrl = false;
    bool hasWeaponType = false;   // the current slot's weapon type exists
    std::string fpName;           // its "FPName"
    std::string anmSet;           // its "FPAnmSet"
    float HRot = 0, VRot = 0, Walk = 0, Str = 0, CornerView = 0;
    bool isCrouch = false, isFalling = false, isWalking = false;
    bool aimZoomActive = false;
    bool hasCamera = false;
    V3D viewPos, viewAng;         // the camera's current view
    // The current slot ("iSlot") and the secondary one ("idSecondWeapon").
    int slot = -1, secondSlot = -1;
    bool hasSlot = false;
    std::string shotPrefix;       // the slot's "ShotReloadPrefix" letter
    int ammoLoaded = 0;
    std::string punchAnm, defCombo;
    bool shotOnSwitch = false;    // the type's "bFPShotOnSwitch"
    bool zoomed = false;          // cWeaponCtrl::IsZoomed
    bool hasSecondaryFP = false;  // the secondary type exists and plays in first person
    std::string secAnmSet, secPrefix;
    int secAmmoLoaded = 0;
    bool secondShoot = false;     // "SecondWeaponShoot"
    bool mainShotHeld = false, secondShotHeld = false;
    float mainTrigger = 0, secondTrigger = 0;
    std::string playerAction;     // the player's channel-0 action name
    bool doingStopChat = false;
    V3D angleOffset;              // the follow camera's additional angle vector
    // Motion-sensor values 0..1 ("AccelNegX", "AccelPosX", "AccelPosZ",
    // "AccelNegZ"), left at 0 unless "UseMovementSensor" is 1.
    float accel[4] = {0, 0, 0, 0};
    float clockSpeed = 1.0f;
};

struct sFPPlayerHooks {
    // Fills the state of that player entity; false leaves it as "no player".
    bool (*read)(cEntity* player, sFPPlayerState* out) = nullptr;
    // Writes the control's "Shot" and its previous-step copy; -1 leaves one alone.
    void (*writeShot)(cEntity* player, int now, int prev) = nullptr;
    // Moves the player's camera view (its model camera) for this frame.
    void (*writeView)(cEntity* player, const V3D& pos, const V3D& ang) = nullptr;
};
void SetFPPlayerHooks(const sFPPlayerHooks& hooks);

struct sFPEntityConfig {
    float FPSAngSpeed = 0.1f;
    float FPSAngLimit = 0.1f;
    float FPSPosHitSpeed = 300.0f;
    float FPSFlashLightIntens = 0.35f;
    float FPSFlashLightFlashI = 0.05f;
    float FPSFlashLightTimeOn = 0.0f;
    float FPSFlashLightTimeFlash = 1.0f;
    std::string FPSFlashLightModel = "Models/Physics/SpotLight/SpotLight.M3D";
    float FPSFlashLightPos[4] = {-40, 0, 0, 0};
    float FPSFlashLightAng[4] = {0, -0.1f, 0, 0};
    float FPSFlashLightColor[4] = {1, 1, 1, 0};
    float FPSFlashLightICone = 60.0f;
    float FPSFlashLightRange = 1600.0f;
    float FPSFlashLightAttStart = 0.4f;
    int FPSFlashLightShadowCast = 3;
    int FPSFlashLightShadows = 1;
    int FPSFlashLightTexture = 20;
    float FPSFlashLightDotAtt = 0.0f;
};
sFPEntityConfig& FPEntityConfig();

// The flashlight's intensity for an on-time (random flicker included).
float FPFlashlightIntensity(const sFPEntityConfig& cfg);
// One step of a camera-animation weight toward on or off; an interval of 0 jumps.
float FPCameraWeightStep(float weight, bool on, float step, float interval);
// The smooth weight w^2 (3 - 2w).
inline float FPSmoothWeight(float w) { return w * w * (3.0f - 2.0f * w); }

class cFPEntity : public cWithLifeEntity {
public:
    cFPEntity(const char* name, float x, float y, float z);
    ~cFPEntity() override;

    const char* GetEntityTypeName() const override { return "FP"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == FPEntityTypeHash() || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    void Update() override;
    void UpdateInactive() override;
    void UpdateTimers(float step) override;
    void DebugRender() override;
    cActionMove* FindActionByName(const char* name) const override;

    // Operations of the hands.
    virtual void CountDownFlashlight();
    virtual float GetReloadDuration() const;
    virtual float GetPunchDuration() const;
    virtual float GetAimInitDuration() const;
    virtual bool PlaySecondaryReload();
    virtual bool PlayReload();
    virtual bool PlayPunch();
    virtual bool PlayShow();
    virtual bool PlayHide();
    virtual bool PlayAimInit();
    virtual bool PlayAimEnd();
    virtual bool StartShot(bool keepRunning);
    virtual bool EndShot();
    virtual void UpdateSecondaryShot(float step);
    void PlaceModel(float fraction) override;

    void SyncWithPlayer();
    // Places the hands at the player's camera with the sway and wall offset.
    virtual void FollowView(cEntity* player);
    void ClearCameraBlend() { m_camPosWeight = m_camAngWeight = 0.0f; }
    // Adds the camera animation to the player's camera view; run after the
    // camera's own output of the frame, so that the frame is drawn with it.
    void ApplyCameraAnimation(cEntity* player);
    // The idle rule and "AnimSpeed" of the action state machine.
    void UpdateActions(const sFPPlayerState& player, float step);
    bool PlayLocomotion(const sFPPlayerState& player, bool force);
    cActionMove* FindSecondaryAction(const char* name) const;
    // The format filled with the slot's shot letter (slot < 0: the current
    // one); an empty letter without player, controller or slot.
    std::string FormatWeaponAction(const char* format, int slot) const;
    cActionMove* GetPunchAction() const;
    cEntity* GetPlayerEntity() const;

    // The weapon controller's view of the hands.
    virtual void ShowWeapon() { PlayShow(); }
    virtual void HideWeapon() { PlayHide(); }
    virtual void Shot(bool waitConfirm) { StartShot(waitConfirm); }
    virtual void ShotEnd() { EndShot(); }
    virtual bool StartReload() { return PlayReload(); }
    virtual float GetReloadTime() const { return GetReloadDuration(); }
    virtual bool StartMelee() { return PlayPunch(); }
    virtual float GetMeleeTime() const { return GetPunchDuration(); }
    virtual bool IsAiming() const { return false; }
    virtual float GetAimTime() const { return GetAimInitDuration(); }
    virtual const char* GetShownWeapon() const { return m_anmSet.c_str(); }
    virtual cActionMove* GetCurrentAction() const;
    virtual void OnSecondaryReload() { PlaySecondaryReload(); }
    virtual void UpdateFromCharacter(cEntity* character) { FollowView(character); }
    virtual bool PlayAction(const char* name, bool force, float blend);
    virtual void ResetAfterTurn() { ClearCameraBlend(); }

    int GetPlayerIndex() const { return playerIndex; }
    const V3D& GetSway() const { return m_sway; }
    const V3D& GetWallOffset() const { return m_wallOffset; }
    float GetIdleTimer() const { return m_idleTimer; }
    const CModeloHandle& GetFlashlight() const { return m_flashlight; }
    // The flashlight's direction before its configured rotation.
    const V3D& GetFlashlightDir() const { return m_flashlightDir; }
    float GetCameraPosWeight() const { return m_camPosWeight; }
    void SetWallHitForTest(bool hit, float depth) { m_testWall = hit ? depth : -1.0f; }

    int playerIndex = 0;

private:
    bool PlayPtr(cActionMove* action, bool force);
    void FollowFlashlight(const sFPPlayerState& p);
    void FollowCameraAnimation(const sFPPlayerState& p);
    void WriteShot(int now, int prev);
    bool ReadPlayer(sFPPlayerState* out) const;

    V3D m_handsPos, m_handsAng, m_wallOffset, m_sway, m_prevWallOffset, m_prevSway, m_drawSway, m_drawWallOffset;
    CModeloHandle m_flashlight;
    int m_camNode = -1;
    V3D m_camPosOffset, m_camAngOffset;
    V3D m_flashlightDir;
    float m_camPosWeight = 0.0f, m_camAngWeight = 0.0f;
    bool m_crouch = false;
    float m_idleTimer = 30.0f;
    std::string m_anmSet, m_secAnmSet;
    bool m_wallHit = false;
    cActionMove* m_pendingSwitch = nullptr;
    float m_testWall = -1.0f;
};

// The factory row of "FP".
cEntity* MakeFPEntity(const char* name, float x, float y, float z);
