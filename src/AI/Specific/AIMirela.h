// The companion ("MIRELA CHAR"): a friend who follows the player, fights the
// members of "ENEMIES" with an area attack and a close attack, dodges most
// blows, vanishes when left behind and reappears near the player through a
// ring search, and is moved by scripts through platform teleports and
// scripted go-and-act and orient-and-act moves. Its four state classes keep
// its chase, lost-path chase, orient and do-action behaviour its own.
#pragma once

#include "AI/Generic/AICharDoActionEnt.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Specific/AIFriend.h"
#include "Global/ParamFunctor.h"
#include "Global/Script/ScriptMembers.h"
#include "World/World.h"

#include <cstdint>

class cAIMirela;

// The companion's enemy test and counter (owned by the companion).
class cMirelaEnemyTest : public IUnaryPredicateFunctor<cEntity*> {
public:
    explicit cMirelaEnemyTest(cAIMirela* owner) : m_owner(owner) {}
    bool operator()(cEntity* entity) override;

private:
    cAIMirela* m_owner;
};

class cMirelaEnemyCounter : public IParamFunctor<cEntity*> {
public:
    explicit cMirelaEnemyCounter(cAIMirela* owner) : m_owner(owner) {}
    void Call(cEntity* entity) override;

private:
    cAIMirela* m_owner;
};

class cAIMirela : public cAIFriendDLC {
    SCRIPT_CLASS_DECLARE(cAIMirela)
public:
    // The texts of the three scripted moves are read with at most this many bytes.
    enum { MAX_MOVE_TEXT = 128, MAX_TEXT = 256 };

    struct stScriptedMove {
        bool active = false;
        bool waitForCompletion = false;
        CName action;
        V3D destination;
        V3D angles;
        CName scriptFunction;
        void Clear() {
            active = waitForCompletion = false;
            action = "";
            scriptFunction = "";
            destination = angles = V3D();
        }
    };

    // What the last appearance test showed: where, how big, which colour
    // (kept whether or not a debug primitive was handed out).
    struct stAppearSphere {
        V3D at;
        float radius = 0.0f;
        uint32_t colour = 0;
        float until = 0.0f;
    };

    cAIMirela(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIMirela() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "MIRELA CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "MIRELA CHAR")) || cAIFriendDLC::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    void DebugDraw() override;
    bool SetScriptEnable(bool enable) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void OnSmartDataReached(int event) override;
    void OnStaticThink() override {}
    bool OnChaseThink(cAIComponent* state) override;
    void PlayHitReaction(int side, int strength) override;
    cEntity* ChooseTarget() override;
    void OnAfterAttack() override;
    void ChooseAttack() override;
    bool IsReadyToAttack() override;
    void ForceOrderNotToAttack() override;
    void UpdateEngaged() override;
    void Engage() override;
    void Disengage() override;

    void NormalNonAttackBehaviour();
    void OrientToPlayer();
    void UpdateObjetiveDin();
    uint8_t CountEnemiesAround(float radius);
    void NotifyEnemiesIAmStunned();
    void OnBeforeAttack();
    void SetStatic();

    // Moving without walking.
    void DisappearCheck(float dt);
    void FirstAppear();
    void AppearInValidPos();
    bool TestAppearPoint(V3D* candidate);
    void Place(V3D position);
    void PlatformTeleportTo(const char* smartObject, bool follow, const char* loopAction, bool isStatic, float delay);
    void PlatformTeleportTo(const V3D& position, bool follow, const char* loopAction, bool isStatic);
    void DoPlatformTeleport();
    void GoAndAction(const V3D& destination, const V3D& angles, const char* action, bool wait,
                     const char* scriptFunction);
    void OrientAndAction(const char* action, const V3D& point, float turnSpeed);
    void LaunchRayToBlade(const char* action, const V3D& point);
    void EndLaunchRayToBlade();

    // The process-wide first-crazy flag (true at start) and its re-arming.
    static bool& FirstCrazy();
    static void FirstCrazyReset() { FirstCrazy() = true; }

    // The target, as an entity reference: a deleted enemy reads as none.
    void SetTargetDirectly(cEntity* entity);
    bool IsEnemyOfMine(cEntity* entity) const;
    void CountOne() { ++enemyCount; }

    // Script members.
    bool bStunned = false;
    bool bAIControlled = true;
    bool bAppearZoom = false;
    bool bCanTeleport = true;

    CName attackTargetName;
    int32_t attackTargetLife = 0;
    float followMin = 0.0f;
    float followMax = 0.0f;
    uint8_t enemyCount = 0;
    float lastAreaAttackTime = 0.0f;
    int32_t lastDamage = 0;
    bool attackEnabled = true;
    bool platformMode = false;
    bool followAfterTeleport = true;
    bool appearing = false;
    float searchRadius = 0.0f;
    float radiusStep = 0.0f;
    float bodyRadius = 0.0f;
    float searchAngle = 0.0f;
    bool searchGrowing = true;
    int32_t attempts = 0;
    float heightOffset = 100.0f;
    float disappearTime = 0.0f;
    stScriptedMove move;
    CName teleportLoopAction;
    CName teleportSmartObject;
    bool teleportFollow = false;
    bool teleportStatic = false;
    float teleportDelay = 0.0f;
    V3D teleportPosition;
    V3D orientPoint;
    CName pendingAction;
    bool pending = false;
    bool launchRay = false;
    stAppearSphere lastSphere;

private:
    bool PlayOwnAction(const char* name);
    cAIComponent* Request(const char* desc, void* params);
    bool Install(cAIComponent* state);
    void ClearMove();
    void FinishMove();

    cMirelaEnemyCounter* m_countCallback; // owned
    cMirelaEnemyTest* m_enemyTest;        // owned
};

class cAICharDoActionEntMirela : public cAICharDoActionEnt {
public:
    cAICharDoActionEntMirela(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEnt(entity, creator, params) {}
    ~cAICharDoActionEntMirela() override = default;
    const char* GetDesc() const override { return "DO ACTION ENT MIRELA"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT MIRELA")) || cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
    const char* GetActionName() const { return m_params.sAction.c_str() ? m_params.sAction.c_str() : ""; }
};

class cAICharStChaseMirela : public cAICharStChase {
public:
    cAICharStChaseMirela(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChase(entity, creator, params) {}
    ~cAICharStChaseMirela() override = default;
    const char* GetDesc() const override { return "CHASE MIRELA CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE MIRELA CHAR STATE")) || cAICharStChase::IsThisYourDesc(desc);
    }
    bool SetParams(const stChaseParams& params) override;
    // The companion's chase never takes the short manoeuvre.
    bool UpdateSideStep() override { return false; }
};

class cAICharStLostPathChaseMirela : public cAICharStLostPathChase {
public:
    cAICharStLostPathChaseMirela(cEntity* entity, cAIComponent* creator, const stLostPathChaseParams& params);
    ~cAICharStLostPathChaseMirela() override = default;
    const char* GetDesc() const override { return "LOST PATH CHASE MIRELA CHAR STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "LOST PATH CHASE MIRELA CHAR STATE")) ||
               cAICharStLostPathChase::IsThisYourDesc(desc);
    }
    virtual void GetParams(stLostPathChaseParams* out) const { *out = m_params; }
    virtual bool SetParams(const stLostPathChaseParams& params);
};

class cAICharStOrientEntMirela : public cAICharStOrientEnt {
public:
    cAICharStOrientEntMirela(cEntity* entity, cAIComponent* creator, const stOrientEntParams& params)
        : cAICharStOrientEnt(entity, creator, params) {}
    ~cAICharStOrientEntMirela() override = default;
    const char* GetDesc() const override { return "ORIENT ENT MIRELA STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ORIENT ENT MIRELA STATE CHAR")) ||
               cAICharStOrientEnt::IsThisYourDesc(desc);
    }
    // Always facing: the orient step never turns in place.
    bool UpdateInSight() override {
        m_inSight = true;
        return true;
    }
};

int& ShowInfMirelaTelepAIValue();
