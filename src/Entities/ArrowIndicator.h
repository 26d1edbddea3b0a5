// cArrowIndicator: how the player may use, view or target a living entity:
// its team, the radius and angles within which another character may use it,
// a priority among candidates, up to four named options, the script functions
// of use, view and use test, gameplay flags other parts read, and the floating
// use and mission arrow models. Every living entity embeds one.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>
#include <string>

class CModeloHandle;
class cEntity;

// The console variables of the arrows.
struct sArrowVars {
    int UseArrowModel = 0;
    std::string ArrowUseFile = "Models/Misc/Action/Action";
    std::string ArrowMissionFile = "Models/Misc/MMission/MMission";
    std::string ArrowTargetFile = "Models/Misc/SMission/SMission";
    float ArrowViewRadius = 500.0f;
    float ArrowActiveRadius = 200.0f;
    float ArrowDeactivationRadius = 400.0f;
    float ArrowActiveHorizontal = 100.0f;
    int PlayerInCatch = 0;
    int VialProtection = 0;
    std::string IsActionCurrentlyUsabe = "TravelBook.PyIsActionCurrentlyUsabe";
};
sArrowVars& ArrowVars();

class cArrowIndicator : public cBaseScriptType {
public:
    enum { MAX_OPTIONS = 4, POOL_SIZE = 6 };
    enum { TEAM_RED = 0, TEAM_BLUE = 1, TEAM_GREEN = 2, TEAM_NONE = 3, TEAM_KILLER = 4 };

    explicit cArrowIndicator(cEntity* owner);
    ~cArrowIndicator() override;
    cArrowIndicator(const cArrowIndicator&) = delete;
    cArrowIndicator& operator=(const cArrowIndicator&) = delete;

    const char* GetTypeName() const override { return "cArrowIndicator"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    cEntity* GetOwner() const { return m_owner; }
    // Options: "key:description".
    bool AddOption(const char* text);
    int GetOptionCount() const { return m_optionCount; }
    int GetCurrentOption() const { return m_currentOption; }
    const std::string& GetOption(int i) const { return m_options[i]; }
    void NextOption();
    void PreviousOption();
    // "UseMe": the use (or view) function with the user, the owner and the current option.
    void CallUseFunc(cEntity* user);
    bool IsUsableBy(const char* name) const;
    uint32_t GetTeamColour() const;
    void SetMissionModel(const char* file);
    void SetUseModel(const char* file);
    void Update();
    void ShowModels(bool show);
    void DebugRender();
    void SetActive(bool on) {
        active = on;
        ShowModels(on);
    }

    float GetFade() const { return m_fade; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    bool IsCurrentTarget() const { return m_currentTarget; }
    void SetCurrentTarget(bool on) { m_currentTarget = on; }
    CModeloHandle* GetUseModel() const { return m_useModel; }
    CModeloHandle* GetMissionModel() const { return m_missionModel; }
    bool IsMissionFile() const { return m_missionFile; }
    // The height the arrow sits at above its rest place, and its place.
    V3D GetArrowPosition() const { return m_arrowPosition; }

    // Members other parts read and write directly.
    int TgType = TEAM_NONE;
    int ConeStatus = 0;
    float ConeFOV = 1.0471976f, ConeDist = 1000.0f;
    bool bArrowCanTeam = false, bArrowCanUse = false, bArrowCanView = false, bArrowCanMission = false;
    bool bAlwaysUse = false, bCanPhoto = false;
    bool bUseAngSel = true, bUseAbsAngSel = false, bUseMapCheck = true;
    float AngUse = 0.78539816f;
    float ArrRadius = 0.0f;
    int ArrPriority = 0;
    bool bPuzzleClean = false, bAstralPuzzleUsable = false, bUseOnTK = false, bCanBurn = true, bCanGoCrazy = true,
         bCanBeAttackedWithKatana = true, bCanAstralProject = false, bOpenColl = false;
    float AimScoreBonus = 0.0f, AimScoreBonusRanged = 0.0f;
    int ActionRepetitions = 0;
    float BlockTimeStamp = -1.0f;
    std::string UseJustEntity;
    cPy_Function CanUseFunc, UseFunc, ViewFunc;
    bool active = false;
    // The walking character's two choice flags.
    bool firstChoice = false, secondChoice = false;

private:
    void ReleaseModels();
    cEntity* m_owner;
    CModeloHandle* m_useModel = nullptr;
    CModeloHandle* m_missionModel = nullptr;
    bool m_missionFile = false;
    float m_fade = 0.0f;
    bool m_visible = false;
    int m_optionCount = 0;
    int m_currentOption = 0;
    std::string m_options[MAX_OPTIONS];
    bool m_currentTarget = false;
    V3D m_arrowPosition;
    std::string m_text;
};

// The walking character's target score of a candidate (lower is better);
// null while no walking character is built: every user counts as another kind.
typedef float (*ArrowTargetScoreFunc)(cEntity* user, cEntity* candidate);
void SetArrowTargetScore(ArrowTargetScoreFunc score);

bool ArrowTestUse(cEntity* user, cEntity* target, float userYaw, float radius, float* distance, bool updateView);
cEntity* ArrowChooseTarget(cEntity* user, float userYaw, cEntity* excluded);
void ArrowClearTargets();
void ArrowSetModelFiles(const char* missionFile, const char* targetFile);
bool LoadArrowModel(CModeloHandle* handle, const char* file);
// Use arrow handles: taken from the pool of released ones or made anew.
CModeloHandle* ArrowModelTake(const char* file);
void ArrowModelRelease(CModeloHandle* handle);
int ArrowModelPoolCount();
void ArrowModelPoolFree();

// Clears the two choice flags of the indicator of every living entity of the world.
void ClearIndicatorFlags();
