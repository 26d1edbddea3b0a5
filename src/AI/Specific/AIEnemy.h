// cAIEnemy ("ENEMY CHAR"): the AI every enemy kind derives from. It keeps
// what all enemies share: the per-enemy fields, the operations the kinds
// override (in a fixed order, since the kinds rely on it), the tuning
// values of their behaviour section, the last-choice memory of random
// choices, registration as attack candidate, the state factory of the
// enemy states and the debug drawing of the area and attack state.
//
// The decision, defence, area, special-state and script bodies are the
// enemy library's later parts; until they land their slots answer neutrally
// (nothing done, false, 0).
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIPhrases.h"
#include "Global/Name.h"

#include <list>
#include <string>

class cAIBehavParam;
class cAITriggerArea;
class cTriggerAreaEntity;
class cAIFairy;
class cEntity;
class cPy_Function;
class ISchedFunctor;
class CBezierModifier;

// The parameters of the next "CHASE DO ACTION ENT ENEMY CHAR STATE".
struct sEnemyDoActionParams {
    CName target;
    float distance = 1000000.0f;    // the range's current (upper) distance
    float minDistance = 0.0f;
    float value1 = 1.0f;
    float value2 = 3.0f;
    CName action;
    CName action2;
    int mode = 3;
    float angle = 0.19634955f;
    int flag = 1;
};

// The rows of the enemy state factory that the enemy states fill when they
// land: is-a test of the class, then its creation.
enum eEnemyStateRow {
    ENEMY_ROW_PATROL_CONTROL = 0,
    ENEMY_ROW_CHASE_DO_ACTION,
    ENEMY_ROW_CHASE,
    ENEMY_ROW_GO_TO,
    ENEMY_ROW_ORIENT_POINT,
    ENEMY_ROW_DO_ACTION_ENT,
    ENEMY_ROW_ORIENT_ENT,
    ENEMY_ROW_ORIENT_WAIT,
    ENEMY_ROW_LOST_PATH_CHASE,
    ENEMY_ROW_COUNT
};
struct sEnemyStateRow {
    bool (*accepts)(const char* desc) = nullptr;
    cAIComponent* (*make)(cEntity* entity, cAIComponent* requester, void* parameters) = nullptr;
};
void SetEnemyStateRow(eEnemyStateRow row, const sEnemyStateRow& value);

class cAIEnemy : public cAICharSpec {
public:
    enum { AREA_NONE = -1, AREA_NOT_IN = 0, AREA_IN = 1, AREA_ATTACK_OUT = 2, AREA_RETURN = 3 };
    enum { STOPPED_KEY_SIZE = 128 };

    using stPhrase = sAIPhrase;

    cAIEnemy(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIEnemy() override;

    const char* GetDesc() const override { return "ENEMY CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "ENEMY CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool SetEnable(bool enable) override;
    void DebugDraw() override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool Think(float step) override;
    bool OnChildEvent(int event, cAIComponent* child) override;
    void OnDamage(int damage, const char* attacker) override;
    // The "PreHit" event of the attacker's action reaches the defender here.
    void OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) override;
    void OnEntityDeleted() override;
    int AttackFailReaction() override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    virtual void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra);
    void LeaveEngagement() override;
    void DropSmartData() override;
    void OnStaticThink() override;

    // Added operations, in slot order.
    virtual bool CanSayTaunt();
    // The player the combat and area rules consult: the main player here, the
    // current player in the later content.
    virtual cEntity* RulesPlayer() { return GetPlayerEntity(); }
    virtual bool IsPlayerInDeadlyAttack();
    virtual bool ShouldReactNow();
    virtual bool CounterGauntletAttacks() { return false; }
    virtual cEntity* GetTargetEntity();
    virtual void StartReturnToArea();
    virtual bool IsBlocking();
    virtual bool IsDodging();
    virtual bool IsAttacking();
    virtual bool IsInHitAction();
    virtual bool AttackBack();
    virtual bool IsPlayerSomersaultingBehind();
    virtual bool IsPlayerBehindAndAlone();
    virtual bool IsDifficultToBlendDefense();
    virtual bool IsDifficultToBlendAttack();
    virtual bool CanBlendIntoDefence();
    virtual bool IsAttackBackReady();
    virtual float BlockTiming();
    virtual void BlockResolution();
    virtual bool BlockAttack();
    virtual void OnBlockRefused();
    virtual bool Dodge(int sector, float time, int dodgeValue);
    virtual bool DodgeAttack(int sector, float time, int dodgeValue);
    virtual bool CanDodge();
    virtual bool CanDodgeAttack();
    virtual bool CanBlock();
    virtual bool CanBlockAttack();
    virtual bool IsPlayerInAttackRange();
    virtual cEntity* GetAttackTarget(void* parameters);
    // The turning value the attack turn's chase takes when the record holds none.
    static constexpr float kChaseDoActionTurn = 3.0f;
    virtual bool StartChaseDoAction();
    virtual bool TrySpecialAttack() { return false; }
    virtual bool SetAttackTargetByName(const char* name, bool requestAttack);
    virtual void Die(const char* killer, const char* deathAction);
    virtual const char* GetTargetMetaTeam() { return "PLAYER_METATEAM"; }
    virtual void Hook35() {}
    virtual bool CancelAttackDuringGrab();
    virtual void Hook37() {}
    virtual bool IsPathBlockedByTeammate();
    virtual bool PlayHitReaction(int direction, int strength);
    virtual bool FallReaction(int kind);
    virtual bool StartBlock(int sector, float time);
    virtual void DecideAction();
    virtual void EvaluateAttackChoice() {}
    virtual void ChooseNextAction();
    virtual void ChooseAttack() {}
    virtual void ChooseAttackAgainstCover() {}
    virtual bool IsChaseTargetInReach(cAIComponent* chaseState);
    virtual bool IsPlayerInMyArea();
    virtual bool IsPlayerInSameArea();
    virtual bool TwoSecondsSinceStamp();
    virtual bool IsPlayerSyncing();
    virtual const char* SpecialStateName(int kind);
    virtual const char* SpecialStateEndName(int kind);
    virtual const char* SpecialStateStartName(int kind);
    virtual const char* CrazyStartName() { return "Crazy"; }
    virtual const char* CrazyEndName() { return "CrazyEnd"; }
    virtual void ResolveAreaState();
    virtual void UpdateArea(float dt);
    virtual void UpdateNotInArea(float dt);
    virtual void UpdateInArea(float dt);
    virtual void UpdateAttackOutOfArea(float dt);
    virtual void UpdateReturnToArea(float dt);
    virtual void CheckObstacles();
    virtual bool PlayObstacleBreaker();
    virtual bool IsBreakableObstacle(const cEntity* entity);
    virtual void BreakObstacle(cEntity* entity);
    virtual bool FindJumpTarget(V3D* point, float minDistance, float maxDistance);
    virtual bool JumpToPlayer(const V3D& point);
    virtual void ResetEntity(CBezierModifier* modifier);
    virtual bool FacesKillerOnDeath() { return true; }
    virtual bool UsesAreaStates() { return true; }
    virtual void CancelBlindnessOnHit();
    virtual bool TryJumpToPlayer(float minDistance, float maxDistance);
    virtual bool CanGoCrazy(int kind);
    virtual void SetSpecialState(bool on, int kind);
    virtual void StartSpecialStateFor(float duration, int kind);
    virtual void FairyAttack(int ignored);
    virtual void RelaxOrCrazy(int ignored);
    virtual void OnMount();
    virtual bool IsInBigGroup();
    virtual bool RequestAttack();
    virtual bool CanEngage();
    virtual bool CanAttackNow();
    virtual bool BeginAttackTurn();
    virtual bool StartChase();
    virtual bool RestartChase();
    // Makes the state desc names with parameters and changes to it; false (and
    // nothing made kept) when it cannot be made or entered.
    bool EnterRequestedState(const char* desc, void* parameters);
    virtual void OnAttackDone();

    // Tuning values of the behaviour's section, else of "AllEnemies".
    float GetEnemyParam(const char* name) const;
    // The same, for a value read every think: the memo keeps where it was
    // found until the sections change or the behaviour's name does.
    struct sParamMemo {
        unsigned edits = 0;
        std::string section;
        const cAIBehavParam* param = nullptr;
    };
    float GetEnemyParam(const char* name, sParamMemo* memo) const;
    // Where the tuning value stands (the behaviour's section, else "AllEnemies"), or none.
    const cAIBehavParam* FindEnemyParam(const char* name) const;
    bool HasEnemyParam(const char* name) const;
    // A random index in [first, count) that avoids the last choice under the key.
    int RandomNoRepeat(int first, int count, const char* key);
    void StampStoppedInChase();
    float GetStoppedInChaseStamp();
    bool HasPatrolControl();
    void SetupDarkFairyValues();
    bool IsPlayerTargetUsingStamina(const cEntity* entity) const;
    sEnemyDoActionParams* GetDoActionParams() { return &m_doAction; }
    // The team manager's questions: whether the running attack may be cut,
    // whether the enemy stands in its own area, and its area-state switch.
    bool IsAttackInterruptible();
    bool IsSyncBlockWindowOpen() const;
    bool IsBackPosition(const V3D& point) const;
    bool IsIdleOrMoving();
    // Pushes whether the last hit was a gauntlet's; then the chase do-action, if any.
    cAIComponent* UpdateGauntletFlag();
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool OnChaseThink(cAIComponent* state) override;
    bool IsInOwnTriggerArea();
    void SetAreaState(int state);
    // Defence, special states, fairies and phrases.
    void ScheduleReaction(const char* attacker, float delay, const V3D& point, int dodgeValue, int extra);
    void UpdatePendingReaction();
    void StartBlockResolution(float delay);
    bool IsInvulnerableToCrazy(int kind);
    // The script table of the object (the running action, an action class)
    // says "IsAditional": an appearance animation runs.
    static bool IsAditionalIn(cBaseScriptType* object);
    // The action running on the main channel, null while it is idle.
    cBaseScriptType* RunningAction() const;
    void AddFairy(cAIFairy* fairy);
    void RemoveFairy(cAIFairy* fairy);
    void ReleaseAllFairies();
    void AddPhrase(const char* name);
    void Say(const char* name, float interval);
    void SaySomething();
    void RemovePhrase(const char* name);
    void ClearPhrases() { phrases.clear(); }
    // The phrase list as the shared phrase operations take it: names match without regard to case.
    sAIPhraseRefs Phrases() { return {phrases, lastPhrase, lastTauntTime, eAIPhraseMatch::AnyCase}; }
    // The jump in flight, null when none (its arrival functor is bound to this enemy).
    CBezierModifier* GetJumpModifier() const { return m_jump; }
    // The area state's debug text.
    const char* AreaStateText(char* buffer, size_t size) const;
    // The handle every enemy shares: empty until the first enemy binds it to
    // "WeaponsAttacks.BlindEntityByBlock".
    static cPy_Function* BlindEntityByBlockFunc();

    // Fields, in declaration order.
    float lastTauntTime = 0.0f;
    CName lastPhrase;
    std::list<stPhrase> phrases;
    float lastJumpTry = 0.0f;
    float returnGoToValue = 1.0f;
    char reactionAttacker[128] = {0};
    V3D reactionPoint;
    float reactionDueTime = 0.0f;
    int reactionDodgeable = 0;
    int reactionExtra = 0;
    bool reactionPending = false;
    int attackCount = 0;
    float areaTickClock = 0.0f;
    float areaTickPeriod = 0.1f;
    float outsideTimer = 0.0f;
    CName targetName;
    CName mountCallback;
    bool returnToAreaOnTimeout = true;
    bool bOnlyAttackPlayer = false;
    int enemyLevel = -1;
    float maxTimeWithoutHit = 0.0f;
    float maxTimeBlocking = 0.0f;
    bool bIncomingBlindess = false;
    bool hitReactionWhenCrazy = true;
    float attackBackRange = 90000.0f;
    float attackBackStamp = 0.0f;
    float attackBackPeriod = 3.0f;
    float attackBackChance = 0.66f;
    bool reactWithSmartData = false;
    float reactionLeadTime = 0.3f;
    bool alwaysReact = false;
    ISchedFunctor* blockResolution = nullptr; // owned by the scheduler
    float blockAttackRange = 490000.0f;
    float attackRange = 490000.0f;
    bool areaSetUp = false;
    int areaState = AREA_NONE;
    bool bInvulnerableToFairy = false;
    bool bInvulnerableToBerserkFairy = false;
    bool bIgnoredByBerserkFairy = false;
    bool bIgnoredByFairy = false;
    float fairyPoints = 0.0f;
    // How many friends of the player have this enemy as their target; only friends change it.
    int friendAttackers = 0;
    bool canJoinAttacks = true;
    bool candidate = false;
    bool bIsAttacking = false;
    bool attackMode = false;
    bool bCanBeForcedNotToAttack = true;
    bool lobotomized = false;
    float fLastAttackTimeStamp = -1000.0f;
    float lastBlockChange = 0.0f;
    bool bIsCrazy = false;
    int iCrazyState = -1;
    float specialElapsed = 0.0f;
    float fMaxTimeCrazy = 0.0f;
    bool decisionPending = false;
    bool playerNotCovering = true;
    float timeInAreaState = 0.0f;
    V3D areaPoint;
    cTriggerAreaEntity* area = nullptr; // not owned
    float hitPauseStamp = 0.0f;
    std::list<cAIFairy*> fairies; // not owned
    float lastRetargetTime = 0.0f;
    float obstacleClock = 0.0f;
    float obstacleRadiusFactor = 1.0f;
    bool obstacleFound = false;
    int obstacleLife = 1;
    float obstacleProbeForward = 100.0f;
    float obstacleProbeUp = 0.0f;
    float obstaclePeriod = 1.0f;
    float syncWindowStart = 0.0f;
    float syncWindowLength = 0.0f;
    float reactCheckStamp = 0.0f;
    float reactCheckPeriod = 1.0f;
    CName extraAttackAction;
    CName jumpAction;
    // Read by the generic side-step state.
    float sideStepDistance = 200.0f;
    // Web balls of the giant spider that hit this enemy since its last web-made crazy state.
    unsigned spiderWebHits = 0;
    // Clears the pending action of the chase do-action and of the record.
    void ClearChaseAction();

private:
    void FormatStoppedKey(char* key, size_t size) const;
    sEnemyDoActionParams m_doAction;
    friend class cJumpLanding;
    // Drops a jump still in flight: no landing call, collision back.
    void DetachJump();
    CBezierModifier* m_jump = nullptr; // owned by the modifier manager
    // The probe sphere of the obstacle search.
    void ObstacleProbe(V3D* centre, float* radius) const;
};

int& ShowAIObstacleCheckValue();
