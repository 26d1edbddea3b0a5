// The crow flocks. "CrowB" is a flock an owner summons: a tree of crows in
// a V before its owner that swirls, dives at the player on curves and flies
// back, or flies a scripted scene round a cinematic owner. "CrowE" is a
// decorative swarm that flies once along a patrol chain and is deleted at its
// end. "CrowF" is an enemy that never attacks: seven crows perching on the
// nodes of a post, flying between two posts, harassing a named target and
// settling again.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFlockMember.h"
#include "Entities/ObjEntity.h"
#include "Global/Script/BaseScriptType.h"

#include <functional>
#include <string>
#include <vector>

class cAICrowBSteerCtrl;
class cAICrowESteerCtrl;
class cAICrowFSteerCtrl;
class cHelperFPS;

// Crow flock in formation -------------------------------------------------------------

class cAICrowB : public cAICrowTree<cAICrowB, cAISteeredFlockMember<cAICharSpec, cAICrowBSteerCtrl>> {
public:
    enum { CATCH_LIMIT = 4 };

    cAICrowB(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "CROW B CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CROW B CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void DebugDraw() override {}

    void CreateSons(int ranks, int rank, cEntity* ownerEntity, float spacing, float height);
    void UpdateSonSlots();
    void UpdateFormationPoint();
    V3D AttackPoint();
    void SetTarget(cEntity* targetEntity);
    void SetTargetAttack2(cEntity* targetEntity);
    // Kinds 1 and 2 first fill the flock's list of witch children.
    void SetSteerState(int state);
    void SetCinematicSteerState(int state, cEntity* cinematic);
    void Catch();
    void ReleaseAll();
    void CatchByState();

    bool HasSons() const { return LeftCrow() || RightCrow(); }
    const V3D& SlotInFather() const;
    // CreatureYaw of the crow's entity; the flock asks it of every crow each step.
    float Yaw() const {
        if (GetEntity() != m_yawOf)
            BindYawBody();
        return m_yawBody ? m_yawBody->GetAngles().y : 0.0f;
    }

    static int nameCounter;
    static int catchCounter;
    static float fanAngle;

    bool caught = false;
    V3D leftSlot, rightSlot;
    cCreatureRef owner, target, cinematicOwner;
    V3D curveStart, curveEnd, curveMiddle;
    bool leftie = false;
    float flightHeight = 0.0f;
    bool slotsValid = false;
    V3D formationPoint;
    float halfSpacing = 0.0f;
    int rank = 0;
    int ranks = 0;
    float heightOffset = 0.0f;
    int cinematicState = 0;
    V3D attackPoint;
    // The flock's witch children by entity name (kept by the leader).
    std::vector<std::string> witchChildren;

private:
    void BindYawBody() const;

    // The entity Yaw last asked for and that entity as an object (null when not one).
    mutable const cEntity* m_yawOf = nullptr;
    mutable const cObjEntity* m_yawBody = nullptr;
};

class cAICrowBSteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "CROW B STEERING CONTROL CHAR";

    cAICrowBSteerCtrl(cEntity* entity, cAIComponent* creator) : cAICreatureSteerCtrl(entity, creator) {}

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();
    void Reset();

    V3D SteeringForce(float step);
    V3D CinematicForce(float step);
    V3D Weave(const V3D& point);
    V3D CurveRun(float step);
    V3D FanRun(float step);

    cAICrowB* crow = nullptr;
    bool passedMiddle = false;
    bool reachedTarget = false;
    float phaseTimer = 0.0f;
    float secondTimer = 0.0f;
    float damageRadius = 0.0f;
    bool coverEnded = false;
    float nodeTimer = 0.0f;
    V3D nodePoint;
    bool damageDone = false;
};

// Crow swarm on a patrol path ---------------------------------------------------------

class cAICrowE : public cAICrowTree<cAICrowE, cAIFlockMember<cAICharSpec, cAICrowESteerCtrl>> {
public:
    enum { CATCH_LIMIT = 8 };

    cAICrowE(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "CROW E CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CROW E CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    void DebugDraw() override {}

    void CreateSwarm(int ranks, int rank, float speed, float spacing, float angle, float spread);
    void UpdateSlots();
    void DeleteSwarm();
    void Catch();
    void ReleaseAll();
    void CatchOddLeft();

    cHelperFPS* GetPatrolPoint() const;
    void SetPatrolPoint(cHelperFPS* point);

    static int nameCounter;
    static int catchCounter;

    bool caught = false;
    V3D leftSlot, rightSlot;
    float spacing = 0.0f;
    float slotAngle = 0.0f;
    bool leftie = false;
    float speed = 100.0f;
    int rank = 0;
    int ranks = 0;
    float heightOffset = 0.0f;
    bool slotsValid = false;

private:
    cWeakRef m_patrolPoint;
};

class cAICrowESteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "CROW E STEERING CONTROL CHAR";

    cAICrowESteerCtrl(cEntity* entity, cAIComponent* creator) : cAICreatureSteerCtrl(entity, creator) {}

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();

    cAICrowE* crow = nullptr;
};

// Perching crow flock -----------------------------------------------------------------

class cAICrowF
    : public cAICrowTree<cAICrowF, cAISteeredFlockMember<cAIEnemy, cAICrowFSteerCtrl>, eSonWalk::RightFirstEnabling> {
public:
    enum { LANDED = -1 };

    cAICrowF(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "CROW F CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CROW F CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    void OnDamage(int, const char*) override {}

    void CreateSons();
    void SetSteerState(int state, bool subtree);
    void SetTargetName(const char* name);
    void UpdateSonSlots();
    void SetPosts(cEntity* first, cEntity* second);
    cAICrowF* Root();
    bool AllArrived();

    cEntity* TargetEntity() const;

    static int sonCounter;

    int index = 0;
    cCreatureRef post1, post2;
    V3D slot;
    V3D risePoint;
    bool arrived = false;
    char targetName[128] = {};
    V3D specialPoint;
    // The name the crow asked for ("Crow%i"); the world may have given the next free one.
    std::string requestedName;

private:
    void CreateSon(int level, bool left);
};

class cAICrowFSteerCtrl : public cAICreatureSteerCtrl {
public:
    static constexpr const char* kDesc = "CROW F STEERING CONTROL CHAR";

    cAICrowFSteerCtrl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAISteeringControl::IsThisYourDesc(desc);
    }
    V3D ComputeSteering(float step) override;
    void ApplyVelocity(float step) override;
    void Bind();

    V3D RootForce(float step);
    V3D LandingGoal() const;
    bool PerchNode(V3D* at) const;
    V3D PostGoal() const;
    void ScareCheck(float step);

    cAICrowF* crow = nullptr;
    int postPhase = 1;
    float stateTimer = 0.0f;
    float scareTimer;
};

class cAIWitch;
// The flock owner's AI when it is a witch: the flock tells her when the crows
// turn back (her children stop covering) and when they are back with her.
cAIWitch* CrowOwnerWitch(const cEntity* owner);
