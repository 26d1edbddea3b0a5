// cArrowIndicator: how the player may use or target a living entity.
//
// Minimal until the indicators are built: the team ("TgType"), the burn and
// use switches, the aim score bonuses and the active state are kept as
// members; the per-step update and the use operation are counted.
#pragma once

#include <cstring>

class cArrowIndicator {
public:
    explicit cArrowIndicator(void* owner) : m_owner(owner) {}
    void* GetOwner() const { return m_owner; }
    void Update() { ++updates; }
    void SetActive(bool on) { active = on; }
    void Use(void* user) {
        lastUser = user;
        ++uses;
    }
    void DebugRender() { ++debugRenders; }

    bool AccessBool(const char* name, bool* value, bool set) {
        bool* field = !std::strcmp(name, "bCanBurn")       ? &bCanBurn
                      : !std::strcmp(name, "bArrowCanUse") ? &bArrowCanUse
                                                           : nullptr;
        if (!field)
            return false;
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    bool AccessInt(const char* name, int* value, bool set) {
        if (std::strcmp(name, "TgType"))
            return false;
        if (set)
            TgType = *value;
        else
            *value = TgType;
        return true;
    }
    bool AccessFloat(const char* name, double* value, bool set) {
        float* field = !std::strcmp(name, "AimScoreBonus")         ? &AimScoreBonus
                       : !std::strcmp(name, "AimScoreBonusRanged") ? &AimScoreBonusRanged
                                                                   : nullptr;
        if (!field)
            return false;
        if (set)
            *field = float(*value);
        else
            *value = *field;
        return true;
    }

    int TgType = 3;
    bool bCanBurn = true;
    bool bArrowCanUse = false;
    float AimScoreBonus = 0.0f;
    float AimScoreBonusRanged = 0.0f;
    bool active = false;
    // The priority of the target choice and its two choice flags.
    int ArrPriority = 0;
    bool firstChoice = false, secondChoice = false;
    int updates = 0, uses = 0, debugRenders = 0;
    void* lastUser = nullptr;

private:
    void* m_owner;
};

// Clears the two choice flags of the indicator of every living entity of the world.
void ClearIndicatorFlags();
