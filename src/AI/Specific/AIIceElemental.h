// The ice elemental ("ICEELEMENTAL CHAR"): a large enemy on a round ice
// arena. Its punches make holes (the level scripts report them with
// "OnHoleCreated"); it keeps a bounded list of them and asks the scripts to
// delete the oldest ("IceElemental.DeleteHole"). A close punch landing near
// a hole gets it stuck instead. It chooses close, middle and far attacks by
// the player's distance and whether both stand on the arena; its very first
// attack is the far one. The scripts' ice ring ("bIceRingActive") turns its
// middle attacks into close ones.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/Entity.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <list>

class cAIIceElemental : public cAIEnemy {
public:
    static constexpr const char* kDesc = "ICEELEMENTAL CHAR";
    static constexpr float kArenaX = 139.0f;
    static constexpr float kArenaY = -152.0f;
    static constexpr float kArenaZ = -6487.0f;
    static constexpr float kArenaRadius = 5200.0f;

    cAIIceElemental(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIIceElemental() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The periodic hook of the go-to and orient steps: the arena's restart timer.
    void OnGoToOrientThink() override { RestartInArena(); }
    void OnStaticThink() override { BeginAttackTurn(); }
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    void OnAttackDone() override;

    bool IsOutOfArena() const;
    bool IsPlayerOutOfArena() const;
    void RestartInArena();
    // The hole goes to the end of the list; past "MaxHolesAtATime" the oldest is given to the scripts to delete.
    void OnHoleCreated(cEntity* hole);
    bool PunchNearHole();
    // Some listed hole lies within "HoleRadius" of the point on the ground plane.
    bool IsNearHole(const V3D& point);
    void EndTurnIfIdle();
    void CheckStateIntegrity();
    // The holes still alive, oldest first (deleted ones leave the list).
    std::list<cEntity*> Holes();
    size_t HoleCount();

    bool bIceRingActive = false;
    bool openingPending = true;
    V3D arenaCentre{kArenaX, kArenaY, kArenaZ};
    float arenaRadius = kArenaRadius;
    float arenaTimer = 0.0f;
    float lastIntegrityTime = 0.0f;

private:
    bool IsPointOutOfArena(const V3D& point) const;
    // Writes one attack with its window into the chase do-action state.
    void WriteAttack(const char* action, float maximum);
    // Drops the references whose holes were deleted.
    void PruneHoles();
    std::list<EntityRef> m_holes;
    cPy_Function m_deleteHole;
};

class cAICharDoActionEntIceElemental : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT ICE ELEMENTAL";
    cAICharDoActionEntIceElemental(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntIceElemental() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    // A close punch near a hole gets stuck; a middle attack with the ice ring becomes a close one.
    bool CanDoAction() override;
    const stDoActionParams& GetDoParams() const { return m_params; }
};
