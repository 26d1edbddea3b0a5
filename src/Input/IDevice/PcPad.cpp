// Pad devices: reading, dead zones, control names, binding rules and default bindings.
#include "Input/IDevice/PcPad.h"

#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/IDevice/VirtualKeyboard.h"

#include <cmath>

namespace {

// Reads up to four controllers, turns their state into 52 control values each, and supplies the
// pads' names and default bindings. Poll fills one of two records and tracks connection; Update
// takes the current record, applies the dead zone, drives the on-screen keyboard of the same
// number and then sets the controls. The pads share the active controller number, which decides
// the place each one reads and moves when player 1's controller is gone. RegisterXInputPads has to
// run before the pads are in the device list with their menu bindings.
const char* const kAxisIds[20] = {"XRight",  "XLeft",   "YDown",    "YUp",     "ZPos",    "ZNeg",    "RotXPos",
                                  "RotXNeg", "RotYPos", "RotYNeg",  "RotZPos", "RotZNeg", "Sly0Pos", "Sly0Neg",
                                  "Sly1Pos", "Sly1Neg", "HatRight", "HatLeft", "HatUp",   "HatDown"};

// The names are formatted once and kept, so the pointers handed out stay valid. The longest,
// "But32", needs six of the eight bytes with its terminator.
struct PadIds {
    char buttons[32][8];
    PadIds() {
        for (int i = 0; i < 32; ++i)
            FormatString(buttons[i], sizeof(buttons[i]), "But%d", i + 1);
    }
};

// Returns null for controls without a language text, such as 0 to 3 and 12 to 31; GetControlName
// handles those itself. The sticks run down then up (34, 35), but the direction pad runs up then
// down (50, 51).
const char* DisplayKey(int control) {
    switch (control) {
    case 4:
        return "Menu_Controls_LB";
    case 5:
        return "Menu_Controls_RB";
    case 6:
        return "Menu_Controls_Back";
    case 7:
        return "Menu_Controls_Start";
    case 8:
        return "Menu_Controls_LT_Press";
    case 9:
        return "Menu_Controls_RT_Press";
    case 10:
        return "Menu_Controls_LT";
    case 11:
        return "Menu_Controls_RT";
    case 32:
        return "Menu_Controls_LS_Right";
    case 33:
        return "Menu_Controls_LS_Left";
    case 34:
        return "Menu_Controls_LS_Down";
    case 35:
        return "Menu_Controls_LS_Up";
    case 38:
        return "Menu_Controls_RS_Right";
    case 39:
        return "Menu_Controls_RS_Left";
    case 40:
        return "Menu_Controls_RS_Down";
    case 41:
        return "Menu_Controls_RS_Up";
    case 48:
        return "Menu_Controls_Right";
    case 49:
        return "Menu_Controls_Left";
    case 50:
        return "Menu_Controls_Up";
    case 51:
        return "Menu_Controls_Down";
    default:
        return nullptr;
    }
}

int g_activeController = 0;

} // namespace

// With dz 0.25, a value of 16384 is about 0.5 and becomes (0.5 - 0.25) / 0.75, about 0.33. The
// output thus starts from 0 at the edge instead of jumping to 0.25. dz must stay below 1, because
// 1 - dz is the divisor.
float PadDeadZone(float value, float dz) {
    float v = value / 32767.0f;
    if (std::fabs(v) < dz)
        return 0.0f;
    return v >= 0.0f ? (v - dz) / (1.0f - dz) : (v + dz) / (1.0f - dz);
}

// A swap, so no two pads read the same place. With active controller 2, pad 0 reads place 2, pad 2
// reads place 0, and pads 1 and 3 keep their own.
int PadUserIndex(int pad) {
    if (pad == 0)
        return g_activeController;
    return pad == g_activeController ? 0 : pad;
}

int GetActivePadController() {
    return g_activeController;
}

void SetActivePadController(int user) {
    // A number out of range leaves the active controller as it was, which keeps PadUserIndex
    // within the four places.
    if (user >= 0 && user < PAD_COUNT)
        g_activeController = user;
}

int GetPCPadConnected() {
    return PCPadConnected.GetValue();
}

void SetPCPadConnected(int connected) {
    PCPadConnected.SetValue(connected);
}

bool IsAnyPadSkipPressed() {
    PlatformPadsRefresh();
    bool pressed = false;
    // Place k is read straight into pad k's current record, overwriting what was there. The loop
    // goes on after a hit, so all four places are read on every call.
    for (int k = 0; k < PAD_COUNT; ++k) {
        PlatformPadState& record = GetPadDevice(k).GetStateRecord(InputCurrentBuffer());
        if (PlatformGetPadState(k, &record) && (record.buttons & (PLATFORM_PAD_START | PLATFORM_PAD_A)))
            pressed = true;
    }
    return pressed;
}

const char* GetPadControlShortName(int control) {
    static const PadIds ids;
    if (control >= 0 && control < 32)
        return ids.buttons[control];
    // Controls 32 to 51 map to entries 0 to 19, so 48 gives "HatRight".
    if (control >= 32 && control < PAD_CONTROL_COUNT)
        return kAxisIds[control - 32];
    return "Unknow";
}

// The index must be set before the bindings, which use it as their slot. No binding variable is
// created, in contrast to the mouse.
cPcPad::cPcPad(int index) : m_index(index) {
    InitControls(PAD_CONTROL_COUNT);
    SetDefaultGameBindings();
}

void cPcPad::ClearStateRecords() {
    m_state[0] = PlatformPadState();
    m_state[1] = PlatformPadState();
}

void cPcPad::Poll() {
    const int user = PadUserIndex(m_index);
    PlatformPadState& record = m_state[InputPollBuffer() & 1];
    bool connected = PlatformGetPadState(user, &record);
    // Acts only on a change of connection, so the script hook runs once per plug or unplug. Only
    // pad 0 reports it, and the new value is stored before the hook is called.
    if (connected != (m_connected != 0)) {
        m_connected = connected ? 1 : 0;
        if (m_index == 0) {
            SetPCPadConnected(connected ? 1 : 0);
            InputGvars().InputChanged.Call(false);
        }
    }
    // Player 1 lost its controller: the next one that answers takes over.
    if (connected && !GetPadDevice(0).IsConnected())
        g_activeController = user;
}

void cPcPad::Update(float dt) {
    const PlatformPadState& s = m_state[InputCurrentBuffer() & 1];
    InputVars& vars = InputGvars();
    const float dz = vars.PCPadDeadZone;
    const float lx = PadDeadZone(s.thumbLX, dz);
    // Negated because the vertical pairs begin with the down control (34 and 40), so a positive
    // value has to mean down.
    const float ly = -PadDeadZone(s.thumbLY, dz);
    const float rx = PadDeadZone(s.thumbRX, dz);
    const float ry = -PadDeadZone(s.thumbRY, dz);
    const uint16_t b = s.buttons;

    cVirtualKeyboard& keyboard = GetVirtualKeyboard(m_index);
    if (lx != 0.0f || ly != 0.0f)
        keyboard.SetMoved(true);
    // A keyboard takes only the first PressKey between two BeginFrame calls. When several of these
    // buttons are held, A therefore wins over X, and X over Y.
    if (b & PLATFORM_PAD_A)
        keyboard.PressKey(m_index);
    if (b & PLATFORM_PAD_X) {
        // X types a backspace wherever the cursor is: it moves to that key, presses it and goes
        // back to the character selected before.
        char previous = keyboard.GetSelectedChar();
        keyboard.SelectChar(8);
        keyboard.PressKey(m_index);
        keyboard.SelectChar(previous);
    }
    if (b & PLATFORM_PAD_Y) {
        // Character 10 is the accept key. Unlike X, Y leaves the cursor there.
        keyboard.SelectChar(10);
        keyboard.PressKey(m_index);
    }
    keyboard.MoveCursor(4.0f * dt * lx, 4.0f * dt * ly);
    keyboard.MoveCursor(4.0f * dt * lx, 4.0f * dt * ly);

    SetAxisValue(32, lx);
    SetAxisValue(34, ly);
    // Controls 36, 37 and 42 to 47 have no source on this pad and are held at 0, as are buttons 12
    // to 31 below.
    SetAxisValue(36, 0.0f);
    SetAxisValue(38, rx);
    SetAxisValue(40, ry);
    SetAxisValue(42, 0.0f);
    SetAxisValue(44, 0.0f);
    SetAxisValue(46, 0.0f);

    // The position in this table is the control number, so its order must match DisplayKey and the
    // default bindings.
    static const uint16_t kButtons[10] = {PLATFORM_PAD_A,
                                          PLATFORM_PAD_B,
                                          PLATFORM_PAD_X,
                                          PLATFORM_PAD_Y,
                                          PLATFORM_PAD_LEFT_SHOULDER,
                                          PLATFORM_PAD_RIGHT_SHOULDER,
                                          PLATFORM_PAD_BACK,
                                          PLATFORM_PAD_START,
                                          PLATFORM_PAD_LEFT_THUMB,
                                          PLATFORM_PAD_RIGHT_THUMB};
    for (int c = 0; c < 10; ++c)
        SetControlValue(c, (b & kButtons[c]) ? 1.0f : 0.0f);
    // A trigger's 0..255 becomes 0..1 with no dead zone.
    SetControlValue(10, s.leftTrigger / 255.0f);
    SetControlValue(11, s.rightTrigger / 255.0f);
    SetControlValue(48, (b & PLATFORM_PAD_DPAD_RIGHT) ? 1.0f : 0.0f);
    SetControlValue(49, (b & PLATFORM_PAD_DPAD_LEFT) ? 1.0f : 0.0f);
    SetControlValue(50, (b & PLATFORM_PAD_DPAD_UP) ? 1.0f : 0.0f);
    SetControlValue(51, (b & PLATFORM_PAD_DPAD_DOWN) ? 1.0f : 0.0f);
    for (int c = 12; c < 32; ++c)
        SetControlValue(c, 0.0f);

    // The sticks count only outside the dead zone, so a resting stick does not switch to pad use;
    // a trigger counts at any value above 0. The flag is only raised here, never lowered.
    if (vars.PCUsingPad == 0 &&
        (b != 0 || s.leftTrigger != 0 || s.rightTrigger != 0 || lx != 0.0f || ly != 0.0f || rx != 0.0f || ry != 0.0f))
        vars.PCUsingPad = 1;
    if (b & PLATFORM_PAD_A)
        keyboard.SetMoved(true);
}

const char* cPcPad::GetShortName() const {
    static const char* const kNames[PAD_COUNT] = {"Joy1", "Joy2", "Joy3", "Joy4"};
    return m_index >= 0 && m_index < PAD_COUNT ? kNames[m_index] : "ERROR";
}

CName cPcPad::GetControlName(int control) const {
    if (control >= 0 && control <= 3) {
        // Controls 0 to 3 are named by one character, codes 22 to 25, rather than by a language
        // text.
        char text[2] = {static_cast<char>(control + 22), 0};
        return CName(text);
    }
    const char* key = DisplayKey(control);
    if (key)
        return CName(InputLanguageText(key));
    // Controls without a language key fall back to their identifier, so 12 reads "But13" and 36
    // reads "ZPos".
    return CName(GetPadControlShortName(control));
}

const char* cPcPad::GetControlShortName(int control) const {
    return GetPadControlShortName(control);
}

bool cPcPad::Bind(int control, int set, int slot, int action, bool force) {
    // AvoidPadConfig blocks forced changes only. The default bindings call the base class directly
    // and meet neither this check nor the slot check.
    if (force && InputGvars().AvoidPadConfig != 0)
        return false;
    // A pad binds in its own slot. Slot -1 is let through to the base class, and another pad's
    // slot is refused.
    if (slot != -1 && slot != m_index)
        return false;
    return cAbstractIDevice::Bind(control, set, slot, action, force);
}

void cPcPad::SetDefaultMenuBindings() {
    const int k = m_index;
    struct Row {
        int control, set, action;
    };
    // These rows also cover the inactive, racer and walk sets, so control 7 has an action in each
    // set named here.
    static const Row kRows[] = {
        {35, ACTIONSET_MENU, MENU_ItemUp},          {50, ACTIONSET_MENU, MENU_ItemUp},
        {34, ACTIONSET_MENU, MENU_ItemDown},        {51, ACTIONSET_MENU, MENU_ItemDown},
        {33, ACTIONSET_MENU, MENU_ItemLeft},        {49, ACTIONSET_MENU, MENU_ItemLeft},
        {32, ACTIONSET_MENU, MENU_ItemRight},       {48, ACTIONSET_MENU, MENU_ItemRight},
        {0, ACTIONSET_MENU, MENU_Accept},           {7, ACTIONSET_MENU, MENU_Accept},
        {1, ACTIONSET_MENU, MENU_Cancel},           {6, ACTIONSET_MENU, MENU_Cancel},
        {4, ACTIONSET_MENU, MENU_PgDown},           {5, ACTIONSET_MENU, MENU_PgUp},
        {3, ACTIONSET_MENU, MENU_Delete},           {3, ACTIONSET_INACTIVE, INACTIVE_QTEUp},
        {0, ACTIONSET_INACTIVE, INACTIVE_QTEDown},  {2, ACTIONSET_INACTIVE, INACTIVE_QTELeft},
        {1, ACTIONSET_INACTIVE, INACTIVE_QTERight}, {7, ACTIONSET_RACER, 0},
        {7, ACTIONSET_WALK, WALK_MainMenu},         {7, ACTIONSET_INACTIVE, INACTIVE_Abort},
    };
    for (const Row& r : kRows)
        cAbstractIDevice::Bind(r.control, r.set, k, r.action, false);
}

void cPcPad::SetDefaultGameBindings() {
    const int k = m_index;
    static const int kRacer[][2] = {{35, 6}, {34, 7}, {33, 10}, {32, 11}, {5, 17}, {7, 16},
                                    {6, 14}, {4, 9},  {2, 12},  {1, 13},  {0, 19}, {3, 21}};
    for (const auto& r : kRacer)
        cAbstractIDevice::Bind(r[0], ACTIONSET_RACER, k, r[1], false);
    // Entry e of the selective action list goes to control kP[e]. Entries without an action,
    // reported as negative, are skipped.
    static const int kP[24] = {35, 34, 33, 32, 8, 41, 40, 39, 38, 9, 0, 1, 2, 3, 4, 10, 5, 11, 7, 6, 50, 51, 49, 48};
    // Inverting swaps the two sticks with their press buttons for the first ten entries: entry 0
    // moves from 35 to 41, and entry 4 from 8 to 9. Entries from 10 on stay the same.
    static const int kInverted[10] = {41, 40, 39, 38, 9, 35, 34, 33, 32, 8};
    bool invert = InputGvars().PadInitInvertSticks != 0;
    for (int e = 0; e < 24; ++e) {
        int action = GetSelectiveEntryAction(e);
        if (action < 0)
            continue;
        int control = invert && e < 10 ? kInverted[e] : kP[e];
        cAbstractIDevice::Bind(control, ACTIONSET_WALK, k, action, false);
    }
}

cPcPad& GetPadDevice(int index) {
    static cPcPad pad0(0), pad1(1), pad2(2), pad3(3);
    static cPcPad* const pads[PAD_COUNT] = {&pad0, &pad1, &pad2, &pad3};
    // A bad index gives pad 0, so the result is always a valid pad.
    if (index < 0 || index >= PAD_COUNT)
        index = 0;
    return *pads[index];
}

void RegisterXInputPads() {
    // Each pad is pushed to the front, so counting down leaves pad 0 first in the list.
    for (int k = PAD_COUNT - 1; k >= 0; --k) {
        cPcPad& pad = GetPadDevice(k);
        pad.ClearStateRecords();
        // The number must be right before the menu bindings are made, because it is the slot they
        // go to.
        pad.SetPadIndex(k);
        InputDeviceList::PushFront(&pad);
        pad.SetDefaultMenuBindings();
    }
}

void InitPadDevices() {
    RegisterXInputPads();
    // cRumblePad::Reset clears the output, so a rumble reset after this leaves the motors
    // unconnected until the outputs are set again.
    for (int k = 0; k < PAD_COUNT; ++k)
        GetRumblePad(k).SetOutput(XInputApplyRumble);
}

namespace {
// One call builds all four pads, with their game bindings, before main; they are local statics of
// the same function.
const bool g_padsBuilt = (GetPadDevice(0), true);
} // namespace
