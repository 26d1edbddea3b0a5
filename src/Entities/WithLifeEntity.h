// cWithLifeEntity ("WithLife"): the object entity that can be hurt and killed.
//
// Life is an integer checked once per update against the life seen by the
// previous check: a drop is damage, reaching 0 is death, and each runs a
// fixed chain of callbacks (the general damage setting, the action class,
// the entity's own handler, its entity list, its AI). Around that: burning
// (one point per delay while a burn time runs out), damage from collisions
// by relative speed, an action controller built for a named action class,
// an upright collision capsule, the hit record, the arrow indicator,
// selection by sight of the first player, body pieces that scripts knock
// off, and the hand-over of the controller's ragdoll when the entity is
// switched on. Every living entity sits in the world's list of living
// entities, newest first.
#pragma once

#include "Entities/ArrowIndicator.h"
#include "Entities/ObjEntity.h"
#include "Entities/WeaponHitting.h"
#include "character/HitParts/CollisionCapsule.h"

#include <list>
#include <string>

class cActCtrl;
class cActCtrlOwner;
class cActClass;
class cActionMove;

class cWithLifeEntity : public cObjEntity {
public:
    cWithLifeEntity(const char* name, float x, float y, float z);
    ~cWithLifeEntity() override;

    // Script object (WithLifeEntityScript.cpp).
    const char* GetTypeName() const override { return "WithLife"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Living-entity operations, in slot order.
    virtual void CheckLife();
    virtual void OnFloorBodyChanged() {}
    // The physics body the entity stands on; linked into that body's standing list.
    EntityRef& GetFloorBody() { return m_floorBody; }
    virtual float GetActCtrlSpeed() const { return m_actCtrlSpeed; }
    virtual void SetActCtrlSpeed(float speed) { m_actCtrlSpeed = speed; }
    virtual void ValidateDefLoop(const char* action) { (void)action; }
    virtual void ClearSelection() {}
    virtual void OnArrowFunctionChanged() {}
    virtual void CallOnDeath();
    virtual void CallOnDamage(int damage);
    virtual void CallOnCrazySwitch(bool on, int cause);
    virtual void SetMass(float mass) { m_mass = mass; }
    // The action of that name in the entity's action class; null without a class.
    virtual cActionMove* FindActionByName(const char* name) const;
    virtual cActCtrl* GetActCtrl() const { return m_actCtrl; }
    virtual void SetActClass(const char* name);
    virtual const char* GetActClassName() const;
    virtual bool LivingHook() { return false; }
    virtual void OnCollision(cWithLifeEntity* other, const void* contact);
    virtual void LivingHook2() {}

    // Overrides of the entity and object entity.
    void Update() override;
    void UpdateInactive() override;
    bool Delete() override;
    const char* GetEntityTypeName() const override { return "WithLife"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WithLife || cObjEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool IsHittable() const override { return true; }
    bool GetBoundingBox(V3D* min, V3D* max) const override;
    void SetActive(bool active) override;
    bool CollideSegment(const V3D& start, V3D* end) override;
    // Final: the bounds below hold for this test only.
    bool TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) final;
    bool GetSphereOverlapBounds(V3D* min, V3D* max) const final;
    int GetTeam() const override { return m_arrow.TgType; }
    void DebugRender() override;
    int GetSurfaceType() const override { return m_surfaceType; }
    void SetSurfaceType(int type) override { m_surfaceType = type; }
    void UpdateTimers(float step) override;
    int8_t OnLogicSlot(float step) override;
    int GetAnimPoseParam() const override;
    V3D GetSoundPosition() const override;
    void MoveTo(const V3D& position) override;
    float GetRadius() const override { return m_capsule.VRadius; }

    // Life.
    void SetLife(int value);
    int GetLife() const { return m_life; }
    int GetPrevLife() const { return m_prevLife; }
    bool IsInvulnerable() const { return m_invulnerable; }
    bool HasOnDeathHandler() const;
    void SetInvulnerable(bool on) { m_invulnerable = on; }
    bool IsIntangible() const { return m_intangible; }
    float GetMass() const { return m_mass; }
    float GetWoundSpeed() const { return m_woundSpeed; }
    float GetDamageSpeed() const { return m_damageSpeed; }

    // Selection.
    void SetAutoSelected(bool on);
    void UpdateSelectedSight();
    bool IsSelectedSight() const { return m_bisSelectedSight; }

    // Queries.
    bool HitSelectionBox(const V3D& start, const V3D& end, V3D* point) const;
    cWithLifeEntity* GetNextWithLife() const;
    // The newest helper point this entity owns ("oFirstHelper"), or null.
    cBaseScriptType* GetFirstHelper() const { return static_cast<cBaseScriptType*>(m_ownedHelpers.FirstElement()); }
    // Head of the owned helper points' list (elements are their script objects).
    cLinkNode* GetOwnedHelpers() { return &m_ownedHelpers; }
    const cActClass* GetActClass() const;

    // Body pieces and ragdoll hand-over (BodyPieces.cpp).
    void SetupBodyPieces(bool ignoreVisibility);
    void SetupBodyPiecesRange(bool ignoreVisibility, int first, int last);
    // The numbered pieces listed afresh: all of them, or (all false) only
    // those whose nodes are shown.
    void ResetBodyPieces(bool all);
    void AddBodyPiece(int index);
    void LaunchRandomBodyPiece(const V3D& direction);
    void LaunchBodyPieceId(int index, const V3D& direction);
    void LaunchAllBodyPieces(const V3D& direction);
    bool NeedsRagdoll() const;
    void CreateRagdoll(bool callScript);
    void CallOnCreateRagDoll();
    const std::list<std::string>& GetBodyPieces() const { return m_bodyPieces; }
    bool HasBodyPiece(const char* piece) const;
    void ForcePush(const char* a, float x, float y, float z, const char* b);

    // Parts.
    sWeaponHitting& GetHitRecord() { return m_hit; }
    cArrowIndicator& GetArrowIndicator() { return m_arrow; }
    sCollisionCapsule& GetCapsule() { return m_capsule; }
    const sCollisionCapsule& GetCapsule() const { return m_capsule; }
    cSndInterface& GetLoopSounds() { return m_sdl; }
    // The sound list ("sdd"). An entry's free values carry its loop mode ("int0"),
    // blend time ("time0") and blend ("time1"), pitch bounds in semitones
    // ("pitch0", "pitch1") and volume bounds ("vol0", "vol1").
    cSndInterface& GetSoundList() { return m_sdd; }
    cLinkNode* GetLivingLink() { return &m_livingLink; }
    float GetFireRemainTime() const { return m_fireRemainTime; }
    const char* GetDescriptor() const { return m_descriptor.c_str(); }

    // Aim fields read by the script library's aim choice.
    int aimCategory = 0;
    uint8_t noAim = 0;

protected:
    // The controller's view of this entity (made with the first action class).
    virtual cActCtrlOwner* MakeActOwner();
    void FireUpdate(float step);
    void LoopSoundFade(float step);
    // The clock time the action controller has not been advanced by yet this frame.
    float GetPendingAnimTime() const { return m_actStep; }
    void SetPendingAnimTime(float t) { m_actStep = t; }
    const char* AttackerName() const { return m_hit.GetAttackerName(); }

private:
    friend class cWithLifeScriptAccess;
    bool LaunchPiece(const std::string& piece, const V3D& direction);

    cEntity* m_lastPieceLaunched;
    cLinkNode m_livingLink;
    cLinkNode m_ownedHelpers;
    float m_actStep;
    bool m_bCallOnObjActFunc;
    float m_fireCountdown;
    int m_prevLife;
    float m_mass;
    cActCtrl* m_actCtrl;
    cActCtrlOwner* m_actOwner = nullptr;
    float m_actCtrlSpeed;
    int m_life;
    bool m_invulnerable;
    bool m_intangible;
    EntityRef m_pyromaniac;
    std::string m_descriptor;
    float m_damageSpeed;
    float m_woundSpeed;
    EntityRef m_floorBody;
    std::list<std::string> m_bodyPieces;
    cPy_Function m_onAutoSelected;
    cPy_Function m_onSelectedSight;
    bool m_bisSelectedSight;
    bool m_bisAutoSelected;
    cPy_Function m_onDeath;
    cPy_Function m_onDamage;
    cPy_Function m_onForcePush;
    cPy_Function m_fireOn;
    cPy_Function m_fireOff;
    float m_fireAtenuationFactor;
    float m_fireDelayTime;
    float m_fireRemainTime;
    float m_prevBurnTime;
    sWeaponHitting m_hit;
    bool m_bCheckOnTrigger;
    cArrowIndicator m_arrow;
    sCollisionCapsule m_capsule;
    cSndInterface m_sdd;
    cSndInterface m_sdl;
    int m_surfaceType;
};

cEntity* MakeWithLifeEntity(const char* name, float x, float y, float z);
// Lets the collision capsules of living entities and cloth find their
// owner's position and tell a prober what it touched.
void InstallCollisionCapsuleOwnerHook();

// Configuration of living entities.
struct sWithLifeConfig {
    int StdMaxLife = 100;
    cPy_Function* OnGeneralDamage = nullptr;
    int DeferredRagdollCreate = 1;
    float NoFXDamage = 0.0f;
    float SelSightRadiusOn = 4500.0f;
    float SelSightRadiusOff = 4700.0f;
};
sWithLifeConfig& WithLifeConfig();
