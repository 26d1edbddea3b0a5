// User control actions and action sets.
//
// An action is a named value with four slots, one per player; actions are
// grouped into six sets by context and exactly one set is current. Game code
// reads sets and actions by index (the indices are a contract), scripts by
// name, case-insensitively. A button action held while the set changes is
// latched: it reads 0 in the new set until released once. This file also
// holds the dialogue ("stop chat") filter, the selective entries, the
// inactivity timer and the stick-turn counter.
#pragma once

#include "Global/Name.h"
#include "Input/IDevice/InputScriptHook.h"

enum {
    ACTIONSET_MENU = 0,
    ACTIONSET_RACER = 1,
    ACTIONSET_INACTIVE = 2,
    ACTIONSET_WALK = 3,
    ACTIONSET_EDITORIN = 4,
    ACTIONSET_NULL = 5,
    ACTIONSET_COUNT = 6,
};

// Indices the engine uses by number.
enum {
    MENU_Cancel = 0,
    MENU_OpenConsole = 1,
    MENU_ItemUp = 6,
    MENU_ItemDown = 7,
    MENU_ItemLeft = 8,
    MENU_ItemRight = 9,
    MENU_Accept = 10,
    MENU_PgUp = 11,
    MENU_PgDown = 12,
    MENU_Delete = 13,
    INACTIVE_Abort = 0,
    INACTIVE_QTEUp = 4,
    INACTIVE_QTEDown = 5,
    INACTIVE_QTELeft = 6,
    INACTIVE_QTERight = 7,
    WALK_MainMenu = 0,
    WALK_OpenConsole = 1,
    WALK_TurnUp = 2,
    WALK_TurnDown = 3,
    WALK_TurnLeft = 4,
    WALK_TurnRight = 5,
    WALK_Forward = 6,
    WALK_Backward = 7,
    WALK_StrafeTurnLeft = 12,
    WALK_StrafeTurnRight = 13,
    WALK_BlockStrafe = 14,
    WALK_Use = 16,
    WALK_Shot = 17,
    WALK_Jump = 19,
    WALK_Special = 20,
    WALK_SpecialPlus = 21,
    WALK_SwitchCrouch = 43,
    WALK_Reload = 44,
    WALK_DigitalUp = 47,
    WALK_DigitalDown = 48,
    WALK_DigitalLeft = 49,
    WALK_DigitalRight = 50,
    WALK_Flashlight = 53,
    WALK_AccelPosX = 59,
    WALK_RotNegZ = 66,
    WALK_PC_Up = 67,
    WALK_PC_Right = 70,
    WALK_MissionInfo = 39,
    WALK_NextAction = 37,
    WALK_PrevAction = 38,
    WALK_AreaAttack = 75,
    WALK_DirectionalAttack = 76,
    WALK_RangedAttack = 77,
    WALK_Grip = 81,
    WALK_Parry = 82,
    WALK_FreeCamera = 85,
    WALK_TakeSpecial = 87,
    WALK_TakeSpecialPlus = 88,
};

// An action is a button (pressed or not, edges latched) or an analog value;
// the action tables mark analog ones with a trailing '*'.
enum InputActionKind { ACTION_KIND_ANALOG = 0, ACTION_KIND_BUTTON = 1 };

class cInputAction {
public:
    unsigned char latch[4] = {0, 0, 0, 0};
    CName name;
    float previous[4] = {0, 0, 0, 0};
    float current[4] = {0, 0, 0, 0};
    cInputScriptHandle slotCallback[4];
    unsigned char kind = ACTION_KIND_BUTTON;
    float pressTime[4] = {0, 0, 0, 0};
    float releaseTime[4] = {0, 0, 0, 0};

    void LatchHeld();
    void SuppressLatched();
    void FireEdgeCallbacks();
    void ClearValues();
};

struct cInputActionSet {
    CName name;
    int count = 0;
    cInputAction* actions = nullptr;
};

// The six sets (built on first use).
cInputActionSet* GetActionSets();
cInputActionSet* GetActionSet(int index);
// Index of the set of that name (case-insensitive), -1 when none.
int FindActionSet(const char* name);
// Index of the action inside the set, -1 when none.
int FindActionIndex(int set, const char* name);
cInputAction* GetAction(int set, int action);

int GetCurrentActionSet();
// Refused (false, logged) for an index that names no set. Called from a
// script during an input update, the switch happens when the update ends.
bool SetCurrentActionSet(int index);
cInputAction* FindAction(const char* setName, const char* actionName);
bool GetActionValue(const char* setName, const char* actionName, int slot, float* value);
bool ActionJustPressed(const cInputAction* action, int slot);
bool ActionJustReleased(const cInputAction* action, int slot);
void ResetActionStates(int set);
void ActionsClearAll();
void ActionsBeginFrame();
void ActionsConsumeEdges();

// Selective entries.
const int SELECTIVE_ENTRY_COUNT = 24;
int GetSelectiveEntryAction(int entry);
void InitSelectiveEntries();
void SelectiveEntryBlock(int entry, bool blocked);
bool IsSelectiveEntryBlocked(int actionIndex);

void InstallStopChatFilter();
void StopChatInputFilter(float dt);
void UpdateInactivity(float dt);
void UpdateTurnCounter(float dt);
void ResetInactivity();

// Used by the device layer: steps of one input update on the current set, and
// the set switch that a script asked for during an update.
void ActionsAfterDevices(float dt);
void ApplyPendingActionSet();
// Makes Menu current (the index is -1 before the first reset).
void ActionsResetCurrentSet();
