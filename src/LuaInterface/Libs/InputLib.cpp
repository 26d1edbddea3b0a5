// The "Input" script library (see InputLib.h).
//
// Every name and number a script passes (sets, actions, devices, slots,
// keyboards, pads, selective entries) is checked by the input layer or here
// before anything changes: a bad one gives the layer's failure code, or no
// result and a log line where the function has no code to give. Keyboard and
// pad numbers are compared unsigned, so a negative one counts as too large.
#include "LuaInterface/Libs/InputLib.h"

#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

namespace {

// Has to pass before GetVirtualKeyboard is called with a number from a script. For example -1
// converts to 4294967295 and fails the same comparison as a number that is too large.
bool ValidKeyboard(int keyboard) {
    return unsigned(keyboard) < unsigned(VIRTUAL_KEYBOARD_COUNT);
}

int SetActionSet(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    const int set = FindActionSet(name);
    // An unknown name gives a negative set and the switch is not attempted. Here 1 means success,
    // the reverse of the keyboard functions below, where 0 does.
    return LuaPushResults(L, "i", set >= 0 && SetCurrentActionSet(set) ? 1 : 0);
}

int GetActionSetLua(lua_State* L) {
    const cInputActionSet* set = GetActionSet(GetCurrentActionSet());
    // Having no current set and having a set without a name both come back as an empty string, so
    // the script always receives a string.
    return LuaPushResults(L, "s", set && !set->name.IsNull() ? set->name.c_str() : "");
}

int AssingEntry(lua_State* L) {
    const char *device = "", *control = "", *set = "", *action = "";
    int slot = 0;
    LuaReadArgs(L, "ssiss", &device, &control, &slot, &set, &action);
    // The code from the input layer goes to the script unchanged.
    return LuaPushResults(L, "i", AssignControlBinding(device, control, slot, set, action));
}

int GetEntry(lua_State* L) {
    const char *device = "", *control = "", *set = "";
    LuaReadArgs(L, "sss", &device, &control, &set);
    CName action;
    // A failed lookup and a control with no action look the same to the script: both give an empty
    // string, not a code.
    if (GetControlBinding(device, control, set, &action) != 0 || action.IsNull())
        return LuaPushResults(L, "s", "");
    return LuaPushResults(L, "s", action.c_str());
}

int GetEntryStatus(lua_State* L) {
    const char* device = "";
    int control = 0;
    LuaReadArgs(L, "si", &device, &control);
    // Both start at zero, so the script still gets two defined numbers if GetControlState leaves
    // them unwritten.
    float current = 0.0f, previous = 0.0f;
    GetControlState(device, control, &current, &previous);
    return LuaPushResults(L, "ff", double(current), double(previous));
}

int ListenToDefine(lua_State* L) {
    const char *set = "", *action = "", *function = "";
    int slot = 0;
    LuaReadArgs(L, "isss", &slot, &set, &action, &function);
    return LuaPushResults(L, "i", BeginListenToDefine(slot, set, action, function));
}

int AbortListenToDefine(lua_State*) {
    CancelListenToDefine();
    return 0;
}

// Slot, set and action of the binding-list functions: 0, or the code
// 1 bad slot, 2 no set, 3 no action.
int ResolveActionSlot(int slot, const char* setName, const char* actionName, int* set, int* action) {
    // The checks run in the order slot, set, action, and the first failure decides the code. The
    // action lookup needs a valid set index, so *action is left unwritten for codes 1 and 2.
    if (slot < 0 || slot > 3)
        return 1;
    *set = FindActionSet(setName);
    if (*set < 0)
        return 2;
    *action = FindActionIndex(*set, actionName);
    return *action < 0 ? 3 : 0;
}

int GetDefinedList(lua_State* L) {
    const char *setName = "", *actionName = "";
    // These are the values used when the script leaves out the two optional arguments: reserved
    // controls are included and names are short.
    int slot = 0, excludeReserved = 0, shortNames = 1;
    LuaReadArgs(L, "iss|ii", &slot, &setName, &actionName, &excludeReserved, &shortNames);
    int set = -1, action = -1;
    int code = ResolveActionSlot(slot, setName, actionName, &set, &action);
    // Not initialised, because it is read only when the code is 0, after ListBoundControls has
    // been given the buffer and its size.
    char list[2048];
    if (code == 0)
        code = ListBoundControls(slot, set, action, list, sizeof(list), excludeReserved != 0, shortNames != 0);
    // Success gives a string and failure a number, so a script has to check the type of the result
    // before using it as a list.
    return code == 0 ? LuaPushResults(L, "s", list) : LuaPushResults(L, "i", code);
}

int GetDefinedEntry(lua_State* L) {
    const char *set = "", *action = "", *device = "";
    int slot = 0, excludeReserved = 0, shortNames = 1;
    LuaReadArgs(L, "isss|ii", &slot, &set, &action, &device, &excludeReserved, &shortNames);
    CName name = GetActionControlName(slot, set, action, device, excludeReserved != 0, shortNames != 0);
    // A null name is turned into an empty string. Unlike GetDefinedList, this function has no
    // failure code to return.
    return LuaPushResults(L, "s", name.IsNull() ? "" : name.c_str());
}

int ClearDefinedList(lua_State* L) {
    const char *setName = "", *actionName = "";
    // Starts as null and not as an empty string, so ClearBoundControls can tell a device that was
    // left out from one that was passed.
    const char* device = nullptr;
    int slot = 0, excludeReserved = 0;
    LuaReadArgs(L, "iss|is", &slot, &setName, &actionName, &excludeReserved, &device);
    int set = -1, action = -1;
    int code = ResolveActionSlot(slot, setName, actionName, &set, &action);
    // Nothing is cleared unless slot, set and action all resolved. The script gets either the
    // resolver's code or the one from the clearing call.
    if (code == 0)
        code = ClearBoundControls(slot, set, action, excludeReserved != 0, device);
    return LuaPushResults(L, "i", code);
}

int ResetToDefault(lua_State*) {
    ResetAllBindings();
    return 0;
}

int SetString(lua_State* L) {
    int keyboard = 0;
    const char* text = "";
    LuaReadArgs(L, "is", &keyboard, &text);
    if (!ValidKeyboard(keyboard))
        return LuaPushResults(L, "i", 1);
    cVirtualKeyboard& k = GetVirtualKeyboard(keyboard);
    k.SetText(text);
    // The cursor goes back to the first column and row, so a new text does not start from where
    // the previous entry left off.
    k.SetCursor(0.0f, 0.0f);
    return LuaPushResults(L, "i", 0);
}

int GetString(lua_State* L) {
    int keyboard = 0;
    LuaReadArgs(L, "i", &keyboard);
    // The failure is the number 1 while a text is always a string. Even a typed "1" can be told
    // apart, since Lua does not treat 1 and "1" as equal.
    if (!ValidKeyboard(keyboard))
        return LuaPushResults(L, "i", 1);
    return LuaPushResults(L, "s", GetVirtualKeyboard(keyboard).GetText());
}

int GetCursorChar(lua_State* L) {
    int keyboard = 0;
    LuaReadArgs(L, "i", &keyboard);
    if (!ValidKeyboard(keyboard))
        return LuaPushResults(L, "i", 1);
    const cVirtualKeyboard& k = GetVirtualKeyboard(keyboard);
    // The second element ends the string, turning one character into text Lua can take. A selected
    // character of 0 gives an empty string.
    const char selected[2] = {k.GetSelectedChar(), 0};
    // Success returns three values, column, row and character, while a bad keyboard number returns
    // the single number 1.
    return LuaPushResults(L, "ffs", double(k.GetColumn()), double(k.GetRow()), selected);
}

int GetVirtualKeyboardLua(lua_State* L) {
    // The layout comes from static members shared by all keyboards, which is why no keyboard
    // number is read.
    return LuaPushResults(L, "iis", cVirtualKeyboard::GetCharsPerRow(), cVirtualKeyboard::GetRowCount(),
                          cVirtualKeyboard::GetCharSetText());
}

int SetVirtualKeyboard(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    // The character set is also static, so changing it affects every virtual keyboard and not just
    // the one in use.
    return LuaPushResults(L, "i", cVirtualKeyboard::SetCharSet(name) ? 1 : 0);
}

int SetInputFunc(lua_State* L) {
    int keyboard = 0;
    const char* function = "";
    LuaReadArgs(L, "is", &keyboard, &function);
    if (!ValidKeyboard(keyboard))
        return LuaPushResults(L, "i", 1);
    // The callback is given as a function name, not as a Lua function value.
    GetVirtualKeyboard(keyboard).SetCallback(function);
    return LuaPushResults(L, "i", 0);
}

int Bind(lua_State* L) {
    const char *set = "", *action = "", *function = "";
    int slot = 0;
    LuaReadArgs(L, "isss", &slot, &set, &action, &function);
    return LuaPushResults(L, "i", BindActionScriptFunction(slot, set, action, function));
}

int Rumble(lua_State* L) {
    int pad = 0;
    float left = 0.0f, right = 0.0f, time = 0.0f;
    LuaReadArgs(L, "ifff", &pad, &left, &right, &time);
    // Here 0 means a bad pad and 1 means done, the opposite of the keyboard functions.
    if (unsigned(pad) >= unsigned(PAD_COUNT))
        return LuaPushResults(L, "i", 0);
    GetRumblePad(pad).SetRumble(left, right, time);
    return LuaPushResults(L, "i", 1);
}

int GetRumble(lua_State* L) {
    int pad = 0;
    LuaReadArgs(L, "i", &pad);
    if (unsigned(pad) >= unsigned(PAD_COUNT)) {
        DebugPrintf("ERROR : Input.GetRumble: no pad %d\n", pad);
        return 0;
    }
    // The upcast is written out because the format string carries no C++ type: the pointer has to
    // be the base class address before it is passed.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(&GetRumblePad(pad)));
}

int ResetToSplit(lua_State*) {
    return 0;
}

int GetInputState(lua_State* L) {
    const char *set = "", *action = "";
    int slot = 0;
    // Set and action come first and the slot last, unlike Bind and ListenToDefine, which take the
    // slot first.
    LuaReadArgs(L, "ssi", &set, &action, &slot);
    float value = 0.0f;
    // No result, which the script sees as nil, keeps a failed lookup apart from an action whose
    // value is 0.
    if (!GetActionValue(set, action, slot, &value))
        return 0;
    return LuaPushResults(L, "d", double(value));
}

int GetAcceptCancelSwap(lua_State* L) {
    return LuaPushResults(L, "i", 0);
}

int BlockAllEntries(lua_State*) {
    // -1 stands for all entries at once. BlockEntry lets the same number through, so a script can
    // also reach this through SelectiveEntry_BlockEntry(-1).
    SelectiveEntryBlock(-1, true);
    return 0;
}

int UnblockAllEntries(lua_State*) {
    SelectiveEntryBlock(-1, false);
    return 0;
}

int BlockEntry(lua_State* L, bool blocked) {
    int entry = 0;
    LuaReadArgs(L, "i", &entry);
    // Compared signed, unlike the pad and keyboard checks, because -1 is a valid request here and
    // must not wrap to a large number.
    if (entry < -1 || entry >= SELECTIVE_ENTRY_COUNT) {
        DebugPrintf("ERROR : Input selective entry %d out of range (-1..%d)\n", entry, SELECTIVE_ENTRY_COUNT - 1);
        return 0;
    }
    SelectiveEntryBlock(entry, blocked);
    return 0;
}

int SelectiveBlockEntry(lua_State* L) {
    return BlockEntry(L, true);
}
int SelectiveUnblockEntry(lua_State* L) {
    return BlockEntry(L, false);
}

// The strings are the names scripts call, so changing one, including the spelling "AssingEntry",
// breaks the scripts that use it. The null pair ends the list and must stay last.
const luaL_Reg kInputFunctions[] = {
    {"SetActionSet", SetActionSet},
    {"GetActionSet", GetActionSetLua},
    {"AssingEntry", AssingEntry},
    {"GetEntry", GetEntry},
    {"GetEntryStatus", GetEntryStatus},
    {"ListenToDefine", ListenToDefine},
    {"AbortListenToDefine", AbortListenToDefine},
    {"GetDefinedList", GetDefinedList},
    {"GetDefinedEntry", GetDefinedEntry},
    {"ClearDefinedList", ClearDefinedList},
    {"ResetToDefault", ResetToDefault},
    {"SetString", SetString},
    {"GetString", GetString},
    {"GetCursorChar", GetCursorChar},
    {"GetVirtualKeyboard", GetVirtualKeyboardLua},
    {"SetVirtualKeyboard", SetVirtualKeyboard},
    {"SetInputFunc", SetInputFunc},
    {"Bind", Bind},
    {"Rumble", Rumble},
    {"GetRumble", GetRumble},
    {"ResetToSplit", ResetToSplit},
    {"GetInputState", GetInputState},
    {"GetAcceptCancelSwap", GetAcceptCancelSwap},
    {"SelectiveEntry_BlockAllEntries", BlockAllEntries},
    {"SelectiveEntry_UnblockAllEntries", UnblockAllEntries},
    {"SelectiveEntry_BlockEntry", SelectiveBlockEntry},
    {"SelectiveEntry_UnblockEntry", SelectiveUnblockEntry},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenInputLib(lua_State* state) {
    LuaOpenFiniteLibrary(state, "Input", kInputFunctions);
}

void LuaInstallInputLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Input, LuaOpenInputLib);
}
