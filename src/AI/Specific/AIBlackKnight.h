// The black knight ("BLACK KNIGHT CHAR"): a boss whose fight runs through
// armour phases the level script selects ("ActualPhaseWhip": none, then 1 to
// 4). In each phase a hit that takes its life below the phase's threshold
// leaves it protected at that threshold and crazy for a time, in which the
// player can catch it; the script reports the outcome. Otherwise it fights
// with close attacks and a far "Attack4", and calls up bugs ("BugAttack")
// while fewer live than the phase allows. Every second a scheduled call
// switches the level camera between a bug view ("MapInit.OnBugCam") and a
// melee view ("MapInit.OnMeleeCam") as bugs appear and die.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIBlackKnight : public cAIEnemy {
public:
    static constexpr const char* kKind = "BlackKnight";
    static constexpr const char* kDesc = "BLACK KNIGHT CHAR";
    enum { CAMERA_MELEE = 0, CAMERA_BUGS = 1, CAMERA_NONE = 3 };

    cAIBlackKnight(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIBlackKnight() override;

    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    const char* CrazyStartName() override;
    const char* CrazyEndName() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void CameraControlUpdate();
    bool CanGenerateBugs();
    bool HasRoomForBugs();
    void RestAfterCrazy();
    void RecoverFromCatch(bool won);
    // The per-armour value "<name><part>" of the phase (0 outside phases 0 to 3).
    float ArmourParam(const char* name) const;
    // A share of the action class's "Life", single precision, truncated.
    int LifeShare(float percent) const;

    bool crazyPhase = false;
    bool recovering = false;
    int phase = 0;
    float lastFarAttack = 0.0f;
    float bugTimer = 0.0f;
    int cameraMode = CAMERA_NONE;
    int bugsAllowed = 0;
};

class cAICharStChaseBlackKnight : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE BLACK KNIGHT STATE CHAR";
    cAICharStChaseBlackKnight(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseBlackKnight() override = default;
    static bool IsClassDesc(const char* desc);
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeSide = 0;
    float strafeTimer = 5.0f;
    float strafePeriod = 5.0f;
    float retryMinimum = 3.0f;

private:
    void PlayRelaxPose();
};
