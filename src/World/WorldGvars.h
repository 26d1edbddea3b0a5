// The configuration variables declared with the world, and the reads of the
// variables that other subsystems declare (found by name; a variable that is
// not declared reads as 0 or "").
//
// | name                  | type     | default           | flags                  |
// |-----------------------|----------|-------------------|------------------------|
// | GridUseTopLimit       | int      | 0                 | -                      |
// | UseCollGrid           | int      | 1                 | -                      |
// | ShowDummy             | text     | ""                | GV_COMMAND             |
// | GridScaleX/Y/Z        | float    | 1000              | -                      |
// | TopLimit              | float    | 9000              | -                      |
// | AtmosphereLimit       | float    | 6726              | -                      |
// | Gravity               | float    | 4900              | -                      |
// | BreakGlasses          | int      | 1                 | -                      |
// | ForceMoveBody         | float    | 0.00005           | GV_PRG_CFG             |
// | PathScriptConfig      | text     | "Scripts/Config/" | -                      |
// | ListenerAllwaysInCam  | int      | 0                 | GV_PRG_CFG, GV_CONSOLE |
// | GameSkill             | int      | 1                 | GV_PRG_CFG, GV_COMMAND |
// | Fraglimit             | int      | 20                | GV_PRG_CFG, GV_COMMAND |
// | ServerMapList         | text     | "[]"              | GV_PRG_CFG, GV_COMMAND |
// | ServerType            | text     | "DeathMatch"      | GV_PRG_CFG, GV_COMMAND |
// | EscapeEvent, MainMissionEvent, ChangeCamEvent, ChatEvent, QChatEvent1..6 | script function | none | - |
// | TimeStayingInPrevious | float    | 15                | -                      |
// | AreaSlotTime          | float    | 0.2               | -                      |
// | ShowHelperTypePath    | int      | 0                 | -                      |
#pragma once

#include <string>

class cPyGvar;

struct WorldGvars {
    int GridUseTopLimit = 0;
    int UseCollGrid = 1;
    std::string ShowDummy;
    float GridScaleX = 1000.0f, GridScaleY = 1000.0f, GridScaleZ = 1000.0f;
    float TopLimit = 9000.0f;
    int ListenerAllwaysInCam = 0;
    cPyGvar* EscapeEvent;
    cPyGvar* MainMissionEvent;
    cPyGvar* ChangeCamEvent;
    cPyGvar* ChatEvent;
    cPyGvar* QChatEvent[6];
};
WorldGvars& GetWorldGvars();

// Clears "OnGeneralDamage" and "QChatEvent1".."QChatEvent6" (world creation).
void ClearWorldEventFunctions();

// Other subsystems' variables, by name.
int ReadIntGvar(const char* name);
float ReadFloatGvar(const char* name);
void AddToFloatGvar(const char* name, float amount);
void WriteIntGvar(const char* name, int value);

class cIGvar;
// "GameSkill", the index source of the per-skill settings.
cIGvar* GameSkillVar();
// The target search's script hooks ("OnSelectionFilter", "OnTargetSelected").
class cPy_Function;
cPy_Function& SelectionFilterFunction();
cPy_Function& TargetSelectedFunction();
