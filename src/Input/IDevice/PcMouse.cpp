// Mouse device: names, reserved controls and default bindings.
#include "Input/IDevice/PcMouse.h"

#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "platform/input/PlatformJoystick.h"

#include <algorithm>

namespace {

// Turns the system mouse into ten numbered controls and gives them their default actions.
// InitMouseDevice creates the system device, adds the menu bindings and puts the mouse at the
// front of the device list. Poll replaces the button and wheel state but adds motion to a store,
// and Update spends that store as axis values, so Update sees new input only after a Poll. Bind
// refuses forced changes to reserved controls, while the defaults go straight to the base class.
const char* const kIds[MOUSE_CONTROL_COUNT] = {"But1", "But2", "But3", "But4",    "Right",
                                               "Left", "Down", "Up",   "WheelUp", "WheelDown"};
// Language keys in the same order as kIds: the index is the control number in both tables, so they
// must change together.
const char* const kDisplay[MOUSE_CONTROL_COUNT] = {
    "PC_Mouse_Button1", "PC_Mouse_Button2", "PC_Mouse_Button3", "PC_Mouse_Button4", "PC_Mouse_Right",
    "PC_Mouse_Left",    "PC_Mouse_Down",    "PC_Mouse_Up",      "PC_Mouse_WheelUp", "PC_Mouse_WheelDown"};

// The qualified call skips cPcMouse::Bind and goes to slot 0 unforced, so defaults can be set on
// reserved controls too.
void BindDefault(cPcMouse& mouse, int control, int set, int action) {
    mouse.cAbstractIDevice::Bind(control, set, 0, action, false);
}

} // namespace

// Only the game bindings are set here. The menu bindings wait for InitMouseDevice, so a mouse that
// is never registered has none from this file.
cPcMouse::cPcMouse() {
    InitControls(MOUSE_CONTROL_COUNT);
    CreateBindingVariable();
    SetDefaultGameBindings();
}

void cPcMouse::SetDefaultMenuBindings() {
    BindDefault(*this, 7, ACTIONSET_MENU, 2);
    BindDefault(*this, 6, ACTIONSET_MENU, 3);
    BindDefault(*this, 5, ACTIONSET_MENU, 4);
    BindDefault(*this, 4, ACTIONSET_MENU, 5);
    BindDefault(*this, 8, ACTIONSET_MENU, MENU_PgUp);
    BindDefault(*this, 9, ACTIONSET_MENU, MENU_PgDown);
    BindDefault(*this, 0, ACTIONSET_MENU, MENU_Accept);
    BindDefault(*this, 1, ACTIONSET_MENU, MENU_Cancel);
}

void cPcMouse::SetDefaultGameBindings() {
    static const int kRacer[][2] = {{7, 2}, {6, 3}, {5, 4}, {4, 5}, {0, 16}, {1, 9}, {2, 17}, {8, 14}, {9, 15}};
    for (const auto& r : kRacer)
        BindDefault(*this, r[0], ACTIONSET_RACER, r[1]);
    static const int kWalkMove[][2] = {{7, 2}, {6, 3}, {5, 4}, {4, 5}};
    for (const auto& r : kWalkMove)
        BindDefault(*this, r[0], ACTIONSET_WALK, r[1]);
    // Tool mode 1 swaps the walk actions of the three buttons and the wheel. The movement
    // directions bound above are the same in both modes.
    if (InputToolMode() == 1) {
        static const int kTool[][2] = {
            {0, WALK_Shot}, {1, WALK_Jump}, {2, WALK_Use}, {8, WALK_NextAction}, {9, WALK_PrevAction}};
        for (const auto& r : kTool)
            BindDefault(*this, r[0], ACTIONSET_WALK, r[1]);
    } else {
        static const int kGame[][2] = {{0, WALK_AreaAttack},
                                       {1, WALK_DirectionalAttack},
                                       {2, WALK_RangedAttack},
                                       {8, WALK_Special},
                                       {9, WALK_SpecialPlus}};
        for (const auto& r : kGame)
            BindDefault(*this, r[0], ACTIONSET_WALK, r[1]);
    }
    static const int kEditor[][2] = {{0, 2}, {1, 17}, {2, 4}, {8, 5}, {9, 6}, {7, 9}, {6, 10}, {5, 11}, {4, 12}};
    for (const auto& r : kEditor)
        BindDefault(*this, r[0], ACTIONSET_EDITORIN, r[1]);
}

void cPcMouse::Poll() {
    PlatformMouseState state;
    if (!PlatformMouseRead(&state)) {
        // A failed read drops everything, including stored motion, so no button stays held and the
        // view does not go on turning.
        buttons = wheel = 0;
        pendingX = pendingY = 0.0f;
        return;
    }
    buttons = state.buttons;
    wheel = state.wheel;
    // At most a second's worth waits, so a long fling does not turn on and on.
    const float most = kMouseFullPixelsPerSecond;
    pendingX = std::max(-most, std::min(pendingX + float(state.dx), most));
    pendingY = std::max(-most, std::min(pendingY + float(state.dy), most));
}

void cPcMouse::Update(float dt) {
    for (int b = 0; b < PLATFORM_MOUSE_BUTTONS; ++b)
        SetControlValue(b, (buttons >> b) & 1 ? 1.0f : 0.0f);
    // The pixels one frame spends at the full value; the rest waits.
    const float full = dt > 0.0f ? kMouseFullPixelsPerSecond * dt : 0.0f;
    // Spends up to one frame's share of the stored pixels and returns it as -1..1. With dt 0.02
    // the share is 12 pixels, so 30 stored pixels give 1, 1 and 0.5 over three frames.
    auto spend = [full](float* pending) {
        if (*pending == 0.0f)
            return 0.0f;
        // With no frame time there is no share to divide by, so the direction is reported at full
        // value and the store is left as it is.
        if (full <= 0.0f)
            return *pending > 0.0f ? 1.0f : -1.0f;
        const float used = std::max(-full, std::min(*pending, full));
        *pending -= used;
        return used / full;
    };
    const float x = spend(&pendingX), y = spend(&pendingY);
    // One signed value serves a pair of opposite controls: 4 and 5 for right and left, 6 and 7 for
    // down and up.
    SetAxisValue(4, x);
    SetAxisValue(6, y);
    SetControlValue(8, wheel > 0 ? 1.0f : 0.0f);
    SetControlValue(9, wheel < 0 ? 1.0f : 0.0f);
}

CName cPcMouse::GetControlName(int control) const {
    if (control < 0 || control >= MOUSE_CONTROL_COUNT)
        return CName("Unknow");
    return CName(InputLanguageText(kDisplay[control]));
}

const char* cPcMouse::GetControlShortName(int control) const {
    if (control < 0 || control >= MOUSE_CONTROL_COUNT)
        return "Unknow";
    return kIds[control];
}

// The four movement directions are always reserved; the first two buttons only while
// UsrMouseButtonConfig is set.
bool cPcMouse::IsReservedControl(int control) const {
    if (control >= 4 && control <= 7)
        return true;
    return (control == 0 || control == 1) && InputGvars().UsrMouseButtonConfig != 0;
}

bool cPcMouse::Bind(int control, int set, int slot, int action, bool force) {
    // Only forced binds are checked. An unforced bind of a reserved control passes on to the base
    // class.
    if (force && IsReservedControl(control))
        return false;
    return cAbstractIDevice::Bind(control, set, slot, action, force);
}

cPcMouse& GetMouseDevice() {
    static cPcMouse mouse;
    return mouse;
}

// Succeeds at once when the device exists, so repeated calls are harmless. Creation needs the
// joystick system to be open first; otherwise the result is the generic Windows failure code,
// E_FAIL.
int CreateDIMouse() {
    if (PlatformMouseExists())
        return 0;
    if (!PlatformJoystickSystemIsOpen() || !PlatformMouseCreate())
        return static_cast<int>(0x80004005u);
    return 0;
}

void AcquireDIMouse(bool acquire) {
    PlatformMouseAcquire(acquire);
}

void ReleaseDIMouse() {
    PlatformMouseAcquire(false);
    PlatformMouseRelease();
}

bool InitMouseDevice() {
    if (CreateDIMouse() != 0)
        return false;
    cPcMouse& mouse = GetMouseDevice();
    mouse.SetDefaultMenuBindings();
    // Removing first keeps a second call from listing the mouse twice.
    InputDeviceList::Remove(&mouse);
    InputDeviceList::PushFront(&mouse);
    return true;
}

namespace {
// Built before main: its binding block is read and saved even while unregistered.
const bool g_mouseBuilt = (GetMouseDevice(), true);
} // namespace
