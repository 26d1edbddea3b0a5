// Action table, set switching, latching, edges and the per-update action steps.
#include "Input/IDevice/InputActions.h"

#include "Global/HashTable2.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/InputInternal.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <strings.h>

namespace {

// A trailing '*' marks an analog action.
const char* const kMenu[] = {"Cancel",      "OpenConsole", "CursorUp",   "CursorDown",    "CursorLeft",
                             "CursorRight", "ItemUp",      "ItemDown",   "ItemLeft",      "ItemRight",
                             "Accept",      "PgUp",        "PgDown",     "Delete",        "BookUp*",
                             "BookDown*",   "BookLeft*",   "BookRight*", "BookRollLeft*", "BookRollRight*"};
const char* const kRacer[] = {"MainMenu",   "OpenConsole", "Up*",        "Down*",         "Left*",       "Right*",
                              "Forward*",   "Backward*",   "TrustUp*",   "Boost*",        "StrafeLeft*", "StrafeRight*",
                              "StrafeUp*",  "StrafeDown*", "NextWeapon", "PrevWeapon",    "Fire",        "CM",
                              "BockStrafe", "TargetNext",  "TargetPrev", "TargetReticle", "CenterView",  "Scorer",
                              "Laser",      "Vulcan",      "Devastator", "Tesla",         "ATPC",        "Swarm",
                              "Inferno",    "SwitchView",  "Chat",       "QMsg1",         "QMsg2",       "QMsg3",
                              "QMsg4",      "QMsg5",       "QMsg6",      "MissionInfo"};
const char* const kInactive[] = {"Abort", "OpenConsole", "NextConsole", "PrevConsole",
                                 "QTEUp", "QTEDown",     "QTELeft",     "QTERight"};
// The position of a name is its action index, used by bindings, kSelectiveEntries and the WALK_
// constants. Inserting or moving a name shifts all that follow; Forward is 6, Grip 81 and
// TakeSpecialPlus 88.
const char* const kWalk[] = {"MainMenu",
                             "OpenConsole",
                             "TurnUp*",
                             "TurnDown*",
                             "TurnLeft*",
                             "TurnRight*",
                             "Forward*",
                             "Backward*",
                             "StrafeLeft*",
                             "StrafeRight*",
                             "StrafeUp*",
                             "StrafeDown*",
                             "StrafeTurnLeft*",
                             "StrafeTurnRight*",
                             "BlockStrafe",
                             "SwitchRunWalk",
                             "Use",
                             "Shot*",
                             "Hit",
                             "Jump",
                             "Special*",
                             "SpecialPlus*",
                             "Link",
                             "Shift",
                             "ShiftUse",
                             "ShiftShot",
                             "ShiftHit",
                             "ShiftJump",
                             "ShiftReload",
                             "ShiftSwitchWeapon",
                             "ShiftSpecial",
                             "ShiftSpecialPlus",
                             "ShiftLink",
                             "SwitchLockEnemy",
                             "LockEnemy",
                             "LockLeft",
                             "LockRight",
                             "NextAction",
                             "PrevAction",
                             "MissionInfo",
                             "ToolsMenu",
                             "SwitchZoom",
                             "SwitchFPS",
                             "SwitchCrouch",
                             "Reload",
                             "SwitchWeapon",
                             "SwitchCharacter",
                             "DigitalUp",
                             "DigitalDown",
                             "DigitalLeft",
                             "DigitalRight",
                             "OrdersMain",
                             "OrdersSide",
                             "Flashlight",
                             "MainShot",
                             "Secondaryshot",
                             "ShiftMainShot",
                             "ShiftSecondaryshot",
                             "Sprint",
                             "AccelPosX",
                             "AccelNegX",
                             "AccelPosY",
                             "AccelNegY",
                             "AccelPosZ",
                             "AccelNegZ",
                             "RotPosZ",
                             "RotNegZ",
                             "PC_Up",
                             "PC_Down",
                             "PC_Left",
                             "PC_Right",
                             "PC_DigitalUp",
                             "PC_DigitalDown",
                             "PC_DigitalLeft",
                             "PC_DigitalRight",
                             "AreaAttack",
                             "DirectionalAttack",
                             "RangedAttack",
                             "ShiftAreaAttack",
                             "ShiftDirectionalAttack",
                             "ShiftRangedAttack",
                             "Grip",
                             "Parry",
                             "ShiftGrip",
                             "ShiftParry",
                             "FreeCamera",
                             "SectorDialog",
                             "TakeSpecial",
                             "TakeSpecialPlus"};
const char* const kEditorIn[] = {"MainMenu",  "OpenConsole", "Click1",        "Click2",     "Click3",       "SpeedUp",
                                 "SpeedDown", "Shift",       "Ctrl",          "Up",         "Down",         "Left",
                                 "Right",     "StrafeUp",    "StrafeDown",    "StrafeLeft", "StrafeRight",  "Cursor",
                                 "Select",    "Translate",   "Rotate",        "Scale",      "Link",         "Delete",
                                 "New",       "Copy",        "SelectOr",      "SelectXor",  "SwitchView",   "LookAt",
                                 "Elevate",   "Descend",     "BringToCamera", "Alt",        "SectorDialog", "F9",
                                 "F10",       "F11",         "PgUp",          "PgDown",     "Undo",         "Redo"};
const char* const kNull[] = {"Menu"};

struct SetDef {
    const char* name;
    const char* const* actions;
    int count;
};
// The position is the set index, so the order has to agree with the ACTIONSET_ constants and with
// the set dimension of each control's bindings.
const SetDef kSets[ACTIONSET_COUNT] = {
    {"Menu", kMenu, 20}, {"Racer", kRacer, 40},       {"Inactive", kInactive, 8},
    {"Walk", kWalk, 89}, {"EditorIn", kEditorIn, 42}, {"Null", kNull, 1},
};
// The counts in kSets are written by hand. One too small would hide the last actions, one too
// large would read past the name table, so a mismatch stops the build.
static_assert(sizeof(kMenu) / sizeof(kMenu[0]) == 20, "Menu");
static_assert(sizeof(kRacer) / sizeof(kRacer[0]) == 40, "Racer");
static_assert(sizeof(kInactive) / sizeof(kInactive[0]) == 8, "Inactive");
static_assert(sizeof(kWalk) / sizeof(kWalk[0]) == 89, "Walk");
static_assert(sizeof(kEditorIn) / sizeof(kEditorIn[0]) == 42, "EditorIn");

// Maps an entry number to a walk-set action index: entry 0 is 6 (Forward), entry 10 is 19 (Jump),
// entry 17 is 81 (Grip). The numbers are plain positions in kWalk and must follow any change
// there.
const int kSelectiveEntries[SELECTIVE_ENTRY_COUNT] = {6,  7,  12, 13, 87, 2,  3, 4,  5,  88, 19, 77,
                                                      76, 75, 20, 82, 21, 81, 0, 85, 47, 48, 49, 50};

// Devices made by other files' static objects bind through the sets before
// this file's statics are made, so the sets are made on first use.
cInputActionSet* Sets() {
    static cInputActionSet sets[ACTIONSET_COUNT];
    return sets;
}
bool g_built = false;
// -1 until a set is chosen; GetActionSet then returns null and SetControlValue routes nothing.
int g_currentSet = -1;
// Set asked for while the devices were being walked, or -1 for none. It holds one request, so the
// last one wins.
int g_pendingSet = -1;
bool g_filterToggle = false;
// Direction the turn counter last stood on, as an index into kQuadrants; -1 while no direction is
// active.
int g_turnQuadrant = -1;

// Keyed by walk action index, not by entry number. The first word of a record is the blocked flag.
CHashTable2& BlockedTable() {
    static CHashTable2 table(457);
    return table;
}

// The chat filter leaves the walk set's first actions (main menu, console)
// alone; of the rest it keeps looking and the motion sensor, slows moving
// and drops the combat actions from the parry on.
constexpr int kWalkFirstFiltered = WALK_TurnUp;

// Both ends are included.
bool InRange(int i, int first, int last) {
    return i >= first && i <= last;
}

// Runs its work once, on first use. Functions that reach into Sets() directly call it first,
// because before that the action arrays do not exist.
void BuildActionTable() {
    if (g_built)
        return;
    g_built = true;
    for (int s = 0; s < ACTIONSET_COUNT; ++s) {
        cInputActionSet& set = Sets()[s];
        set.name = kSets[s].name;
        set.count = kSets[s].count;
        set.actions = new cInputAction[set.count];
        for (int a = 0; a < set.count; ++a) {
            const char* text = kSets[s].actions[a];
            int len = static_cast<int>(std::strlen(text));
            // The star is only a mark and is not kept in the name: "Up*" has length 3 and is
            // stored as "Up" with the analog kind. Lookups therefore use the name without the
            // star.
            bool analog = len > 0 && text[len - 1] == '*';
            set.actions[a].name.Set(text, analog ? len - 1 : len);
            set.actions[a].kind = analog ? ACTION_KIND_ANALOG : ACTION_KIND_BUTTON;
        }
    }
}

// Leaves the previous values alone, so an action that was down in the last frame shows a release
// edge in this one.
void ClearSlots(cInputAction& action) {
    for (int k = 0; k < 4; ++k)
        action.current[k] = 0.0f;
}

// Switches without the checks of SetCurrentActionSet; the caller is not inside an update.
void SwitchActionSet(int index) {
    InputBusyEnter();
    // On the first switch g_currentSet may be -1, which ResetActionStates ignores.
    ResetActionStates(g_currentSet);
    g_currentSet = index;
    // Device values only ever raise a slot, so leftovers in the new set would otherwise be latched
    // as if their controls were held.
    ResetActionStates(index);
    // No Poll and no buffer flip here: the devices are updated from their last polled state. The
    // set index is already changed, so values go through the new set's bindings.
    InputUpdateAllDevices(0.0f);
    cInputActionSet* set = GetActionSet(index);
    for (int a = 0; set && a < set->count; ++a)
        set->actions[a].LatchHeld();
    // The busy state has to end first, or InputUpdate would refuse to run.
    InputBusyLeave();
    InputUpdate(0.1f);
}

} // namespace

cInputActionSet* GetActionSets() {
    BuildActionTable();
    return Sets();
}

// Null for an index out of range, including the -1 of no current set; several callers pass
// g_currentSet unchecked and rely on this.
cInputActionSet* GetActionSet(int index) {
    if (index < 0 || index >= ACTIONSET_COUNT)
        return nullptr;
    BuildActionTable();
    return &Sets()[index];
}

int FindActionSet(const char* name) {
    if (!name)
        return -1;
    BuildActionTable();
    for (int s = 0; s < ACTIONSET_COUNT; ++s) {
        if (strcasecmp(Sets()[s].name.c_str(), name) == 0)
            return s;
    }
    return -1;
}

// Ignores case and returns -1 for an unknown set, a null name or an unknown action. GetAction
// accepts that -1 and returns null, so the two can be chained, as FindAction does.
int FindActionIndex(int set, const char* name) {
    cInputActionSet* s = GetActionSet(set);
    if (!s || !name)
        return -1;
    for (int a = 0; a < s->count; ++a) {
        if (strcasecmp(s->actions[a].name.c_str(), name) == 0)
            return a;
    }
    return -1;
}

cInputAction* GetAction(int set, int action) {
    cInputActionSet* s = GetActionSet(set);
    if (!s || action < 0 || action >= s->count)
        return nullptr;
    return &s->actions[action];
}

// Marks the slots that are down at the moment of a set switch. Analog actions are skipped, so a
// stick held through the switch keeps working at once.
void cInputAction::LatchHeld() {
    if (kind != ACTION_KIND_BUTTON)
        return;
    for (int k = 0; k < 4; ++k)
        latch[k] = current[k] > 0.5f ? 1 : 0;
}

// A latched slot is hidden until its value is 0.5 or less, which ends the latch; the next press
// counts normally. Previous is zeroed with current, so neither a press nor a release edge appears
// while the control stays held.
void cInputAction::SuppressLatched() {
    for (int k = 0; k < 4; ++k) {
        if (latch[k] && current[k] > 0.5f) {
            current[k] = 0.0f;
            previous[k] = 0.0f;
        } else {
            latch[k] = 0;
        }
    }
}

// An edge needs values on both sides of 0.5, and exactly 0.5 belongs to neither: 0.2 to 0.9 is a
// press, 0.5 to 0.9 is not. Presses call the slot's script with the slot number; releases only
// record their time.
void cInputAction::FireEdgeCallbacks() {
    for (int k = 0; k < 4; ++k) {
        if (previous[k] < 0.5f && current[k] > 0.5f) {
            // Stored before the callback so that a script asking for the press time gets the new
            // one.
            pressTime[k] = InputWorldTime();
            if (slotCallback[k].IsSet()) {
                slotCallback[k].PushInt(k);
                slotCallback[k].Call(false);
            }
        } else if (previous[k] > 0.5f && current[k] < 0.5f) {
            releaseTime[k] = InputWorldTime();
        }
    }
}

// Zeroes both frames so that no edge can be seen afterwards. Latches, times and callbacks are
// kept.
void cInputAction::ClearValues() {
    for (int k = 0; k < 4; ++k) {
        previous[k] = 0.0f;
        current[k] = 0.0f;
    }
}

int GetCurrentActionSet() {
    return g_currentSet;
}

// Also drops a waiting switch, which would otherwise replace set 0 after the next update.
void ActionsResetCurrentSet() {
    BuildActionTable();
    g_currentSet = 0;
    g_pendingSet = -1;
}

// True means the request was accepted, not that the switch is done: during an update it is carried
// out afterwards. Asking for the set already in use still runs the full switch and latches held
// buttons again.
bool SetCurrentActionSet(int index) {
    if (index < 0 || index >= ACTIONSET_COUNT) {
        DebugPrintf("WARNING : SetCurrentActionSet: no action set %d\n", index);
        return false;
    }
    if (IsInputUpdateRunning()) {
        // Switching under a running walk would route half of the devices into
        // one set and half into the other; the switch waits for the walk.
        g_pendingSet = index;
        return true;
    }
    SwitchActionSet(index);
    ApplyPendingActionSet();
    return true;
}

void ApplyPendingActionSet() {
    // A script run by the switch's own update may ask again; a few rounds settle it.
    for (int round = 0; round < 4 && g_pendingSet >= 0 && !IsInputUpdateRunning(); ++round) {
        int index = g_pendingSet;
        // Cleared before the switch, so that a request made by a script during it is kept as a new
        // one and not wiped afterwards.
        g_pendingSet = -1;
        SwitchActionSet(index);
    }
    if (g_pendingSet >= 0 && !IsInputUpdateRunning()) {
        DebugPrintf("WARNING : SetCurrentActionSet: scripts keep switching the action set; %d dropped\n", g_pendingSet);
        g_pendingSet = -1;
    }
}

cInputAction* FindAction(const char* setName, const char* actionName) {
    int set = FindActionSet(setName);
    if (set < 0)
        return nullptr;
    return GetAction(set, FindActionIndex(set, actionName));
}

// On failure the output is left untouched. A null value pointer is allowed and just tests whether
// the action and slot exist.
bool GetActionValue(const char* setName, const char* actionName, int slot, float* value) {
    cInputAction* action = FindAction(setName, actionName);
    if (!action || slot < 0 || slot > 3)
        return false;
    if (value)
        *value = action->current[slot];
    return true;
}

// Compares the last two frames, so it holds for one update per press. It uses the same 0.5 limits
// as FireEdgeCallbacks.
bool ActionJustPressed(const cInputAction* action, int slot) {
    if (!action || slot < 0 || slot > 3)
        return false;
    return action->previous[slot] < 0.5f && action->current[slot] > 0.5f;
}

bool ActionJustReleased(const cInputAction* action, int slot) {
    if (!action || slot < 0 || slot > 3)
        return false;
    return action->previous[slot] > 0.5f && action->current[slot] < 0.5f;
}

void ResetActionStates(int set) {
    cInputActionSet* s = GetActionSet(set);
    for (int a = 0; s && a < s->count; ++a)
        s->actions[a].ClearValues();
}

void ActionsClearAll() {
    for (int s = 0; s < ACTIONSET_COUNT; ++s)
        ResetActionStates(s);
}

// Goes through every set, not just the current one, so values left in another set do not linger.
void ActionsBeginFrame() {
    for (int k = 0; k < VIRTUAL_KEYBOARD_COUNT; ++k)
        GetVirtualKeyboard(k).BeginFrame();
    BuildActionTable();
    for (int s = 0; s < ACTIONSET_COUNT; ++s) {
        for (int a = 0; a < Sets()[s].count; ++a) {
            cInputAction& action = Sets()[s].actions[a];
            for (int k = 0; k < 4; ++k) {
                // With a button held, previous becomes 1 and current 0, then the device writes 1
                // again and no edge results. If no control writes the slot, current stays 0 and
                // the frame shows a release.
                action.previous[k] = action.current[k];
                action.current[k] = 0.0f;
            }
        }
    }
    UpdateRumblePads();
}

// Makes previous equal to current in all sets, so further edge tests in this frame find nothing
// while the held values stay readable.
void ActionsConsumeEdges() {
    BuildActionTable();
    for (int s = 0; s < ACTIONSET_COUNT; ++s) {
        for (int a = 0; a < Sets()[s].count; ++a) {
            cInputAction& action = Sets()[s].actions[a];
            for (int k = 0; k < 4; ++k)
                action.previous[k] = action.current[k];
        }
    }
}

void ActionsAfterDevices(float dt) {
    cInputActionSet* set = GetActionSet(g_currentSet);
    if (set) {
        // All actions are suppressed before any callback fires; a script that reads another action
        // then cannot see a value that is still latched.
        for (int a = 0; a < set->count; ++a)
            set->actions[a].SuppressLatched();
        for (int a = 0; a < set->count; ++a)
            set->actions[a].FireEdgeCallbacks();
    }
    // Both read the values left after filter and latching, so a button still held from before a
    // set switch does not count as activity.
    UpdateInactivity(dt);
    UpdateTurnCounter(dt);
}

int GetSelectiveEntryAction(int entry) {
    if (entry < 0 || entry >= SELECTIVE_ENTRY_COUNT)
        return -1;
    // These four entries stand for the turn actions 2 to 5 in the table. They are not reported
    // here, though SelectiveEntryBlock still accepts them.
    if (entry >= 5 && entry <= 8)
        return -1;
    // Entry 19 normally gives 85 (FreeCamera); with BackBtnMissionInfo at 1 it gives the mission
    // info action instead.
    if (entry == 19 && InputGvars().BackBtnMissionInfo == 1)
        return WALK_MissionInfo;
    return kSelectiveEntries[entry];
}

void InitSelectiveEntries() {
    CHashTable2& table = BlockedTable();
    for (int e = 0; e < SELECTIVE_ENTRY_COUNT; ++e) {
        const uintptr_t words[3] = {0, 0, 0};
        table.InsertUnique(static_cast<uint32_t>(kSelectiveEntries[e]), words, false);
    }
}

// Entry -1 applies the flag to all entries. Other numbers outside the table are reported and
// ignored.
void SelectiveEntryBlock(int entry, bool blocked) {
    CHashTable2& table = BlockedTable();
    auto set = [&](int action) {
        CHashTable2::Entry* found = nullptr;
        // An existing record is changed in place and a missing one is added, so the flag is stored
        // even if InitSelectiveEntries has not run.
        if (table.FindEntry(static_cast<uint32_t>(action), &found) && found) {
            found->words[0] = blocked ? 1 : 0;
        } else {
            const uintptr_t words[3] = {static_cast<uintptr_t>(blocked ? 1 : 0), 0, 0};
            table.InsertUnique(static_cast<uint32_t>(action), words, false);
        }
    };
    if (entry == -1) {
        for (int e = 0; e < SELECTIVE_ENTRY_COUNT; ++e)
            set(kSelectiveEntries[e]);
        return;
    }
    if (entry < 0 || entry >= SELECTIVE_ENTRY_COUNT) {
        DebugPrintf("WARNING : SelectiveEntryBlock: no entry %d\n", entry);
        return;
    }
    set(kSelectiveEntries[entry]);
}

// An action without a record counts as not blocked. Takes an action index, not an entry number.
bool IsSelectiveEntryBlocked(int actionIndex) {
    if (actionIndex < 0)
        return false;
    uintptr_t words[3] = {0, 0, 0};
    if (!BlockedTable().Lookup(static_cast<uint32_t>(actionIndex), words))
        return false;
    return (words[0] & 0xFF) != 0;
}

// Starts with the filter idle: mode 0, no use callback and every selective entry unblocked,
// whatever an earlier run left in the table.
void InstallStopChatFilter() {
    SetInputActionFilter(StopChatInputFilter);
    InputVars& vars = InputGvars();
    vars.DoingStopChat = 0;
    vars.OnUsePressed.Clear();
    InitSelectiveEntries();
    SelectiveEntryBlock(-1, false);
}

// Changes action values after the devices have written them and before edges fire. A modal warning
// takes over the whole frame; otherwise DoingStopChat picks the mode. Modes 1 to 3 limit the walk
// set as a whole, mode 4 removes just the actions blocked through the selective entries, and 0
// leaves all input alone.
void StopChatInputFilter(float) {
    cInputActionSet* current = GetActionSet(g_currentSet);
    if (!current)
        return;
    const char* warning = InputModalWarning();
    if (warning && *warning) {
        // Only the walk and menu sets have an action that dismisses the warning. In other sets it
        // stays up and the actions from index 2 on are cleared.
        int dismiss = g_currentSet == ACTIONSET_WALK ? WALK_Jump : g_currentSet == ACTIONSET_MENU ? MENU_Accept : -1;
        for (int i = 2; i < current->count; ++i) {
            cInputAction& action = current->actions[i];
            if (i == dismiss && ActionJustPressed(&action, 0)) {
                InputClearModalWarning();
                // Uses up the press that closed the warning: with previous equal to current,
                // FireEdgeCallbacks will not run the jump or accept script for it.
                for (int k = 0; k < 4; ++k)
                    action.previous[k] = action.current[k];
                continue;
            }
            ClearSlots(action);
        }
        return;
    }
    g_filterToggle = !g_filterToggle;
    InputVars& vars = InputGvars();
    int mode = vars.DoingStopChat;
    if (mode == 0)
        return;
    cInputActionSet* walk = GetActionSet(ACTIONSET_WALK);
    // Grip comes after all the scaled movement actions, so they are still judged by its unfiltered
    // value when the loop reaches them.
    cInputAction* grip = &walk->actions[WALK_Grip];
    for (int i = kWalkFirstFiltered; i <= WALK_TakeSpecialPlus; ++i) {
        cInputAction& action = walk->actions[i];
        if (mode == 4) {
            if (IsSelectiveEntryBlocked(i))
                ClearSlots(action);
            if (vars.OnUsePressed.IsSet() &&
                (grip->current[0] > 0 || grip->current[1] > 0 || grip->current[2] > 0 || grip->current[3] > 0))
                vars.OnUsePressed.Call(false);
            continue;
        }
        if (mode < 1 || mode > 3)
            continue;
        if (i >= WALK_Parry) {
            ClearSlots(action);
            continue;
        }
        // Looking, block strafe, mission info, crouch, flashlight and the motion sensor pass
        // unchanged in modes 1 to 3.
        bool keep = InRange(i, WALK_TurnUp, WALK_TurnRight) || i == WALK_BlockStrafe || i == WALK_MissionInfo ||
                    i == WALK_SwitchCrouch || i == WALK_Flashlight || InRange(i, WALK_AccelPosX, WALK_RotNegZ);
        bool scale = InRange(i, WALK_Forward, WALK_StrafeTurnRight) || InRange(i, WALK_PC_Up, WALK_PC_Right);
        if (keep)
            continue;
        if (scale) {
            // Mode 1 turns a full 1.0 into 0.4, which is below the 0.5 press limit. Mode 3 stops
            // movement. Mode 2 leaves it at full value unless the equilibrium value is 1 and grip
            // is held in slot 0, which stops it too.
            float factor = 1.0f;
            if (mode == 1) {
                factor = 0.4f;
            } else if (mode == 3) {
                factor = 0.0f;
            } else if (InputPlayerEquilibrium() == 1 && grip->current[0] > 0) {
                factor = 0.0f;
            }
            for (int k = 0; k < 4; ++k)
                action.current[k] *= factor;
        } else if (i == WALK_Reload) {
            // The toggle flips on each run that has no modal warning, so a held reload gets
            // through on every other run.
            if (g_filterToggle)
                ClearSlots(action);
        } else if (i == WALK_Grip) {
            int player = InputPlayerEquilibrium();
            // Grip survives when the equilibrium value is negative or 1, and is cleared for 0 and
            // for anything above 1.
            if (!(player < 0 || player == 1))
                ClearSlots(action);
        } else {
            ClearSlots(action);
        }
    }
}

// Anything above 0.5 in the current set restarts the count; a stick held at 0.4 does not. With the
// screen saver off the time is held at 0, while an overlay or lost device only pauses it.
void UpdateInactivity(float dt) {
    InputVars& vars = InputGvars();
    cInputActionSet* set = GetActionSet(g_currentSet);
    for (int a = 0; set && a < set->count; ++a) {
        for (int k = 0; k < 4; ++k) {
            if (set->actions[a].current[k] > 0.5f) {
                vars.InactivityTime = 0.0f;
                return;
            }
        }
    }
    if (!IsInputScreenSaverEnabled()) {
        vars.InactivityTime = 0.0f;
        return;
    }
    if (InputOverlayActive() || InputLostDevice())
        return;
    vars.InactivityTime += dt;
    // With a limit of 10, a time of 9.99 and a step of 0.02 reach 10.01 and call the script. A
    // limit of 0 or less never calls it, though the time still grows.
    if (vars.InactivityTime > vars.CheckInactivityTime && vars.CheckInactivityTime > 0.0f &&
        vars.CheckInactivityFunc.IsSet()) {
        vars.CheckInactivityFunc.Call(true);
        // Reset after the call, so the script can still read the elapsed time and the next call
        // needs a full new interval.
        vars.InactivityTime = 0.0f;
    }
}

// Counts circles made with the movement directions, a quarter per step. Right, backward, left,
// forward and right again, one at a time, add 4 x 0.25 = 1; the opposite way subtracts. It reads
// slot 0 of the walk set whichever set is current, after the filter has run.
void UpdateTurnCounter(float) {
    static const int kQuadrants[4] = {WALK_StrafeTurnRight, WALK_Backward, WALK_StrafeTurnLeft, WALK_Forward};
    cInputActionSet* walk = GetActionSet(ACTIONSET_WALK);
    bool active[4];
    bool any = false;
    for (int q = 0; q < 4; ++q) {
        active[q] = walk->actions[kQuadrants[q]].current[0] > 0.4f;
        any = any || active[q];
    }
    // Back at the centre the direction is forgotten but the counter keeps its value, so the next
    // movement starts without a jump.
    if (!any) {
        g_turnQuadrant = -1;
        return;
    }
    // Picks the starting direction, trying forward first. The choice itself does not change the
    // counter.
    if (g_turnQuadrant == -1) {
        for (int q = 3; q >= 0; --q) {
            if (active[q]) {
                g_turnQuadrant = q;
                break;
            }
        }
    }
    InputVars& vars = InputGvars();
    bool advanced = false;
    // Follows the active directions onwards, so a direction passed between two updates is still
    // counted. The limit of four steps ends the loop when all four are active.
    for (int step = 0; step < 4; ++step) {
        int next = (g_turnQuadrant + 1) % 4;
        if (!active[next])
            break;
        vars.InputTurnCounter += 0.25f;
        g_turnQuadrant = next;
        advanced = true;
    }
    if (advanced)
        return;
    // Tried only when no forward step was made, so one update never counts both ways. Adding 3
    // steps back by one without going negative: from 0 it gives 3.
    for (int step = 0; step < 4; ++step) {
        int prev = (g_turnQuadrant + 3) % 4;
        if (!active[prev])
            break;
        vars.InputTurnCounter -= 0.25f;
        g_turnQuadrant = prev;
    }
}

void ResetInactivity() {
    InputGvars().InactivityTime = 0.0f;
}
