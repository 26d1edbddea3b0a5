// Other game controllers: reading, dead zone, hat directions and the scan.
#include "Input/IDevice/DIPcPad.h"

#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/PcPad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>

namespace {

// Feeds controllers read through the platform joystick calls into the binding controls and the
// virtual keyboard. EnumerateDirectInputPads opens what it finds and gives it to four fixed pad
// objects; Update then reads a pad and passes its values on. This counter ties the parts together:
// during a scan it is the index of the next free pad, and afterwards pads 0 to g_found - 1 are the
// ones that release and acquire walk. The joystick system must be open before a scan, and the pads
// are closed before the system is.
int g_found = 0;
// A read gives up after this many lost-input answers in a row.
const int kMaxReadTries = 4;

// Raw values are thousandths. What lies outside the dead zone is stretched so that the output
// starts at 0 at its edge instead of jumping: with dz 0.25, raw 200 gives 0, raw 625 gives 0.375 /
// 0.75 = 0.5 and raw -1000 gives -1. It needs dz below 1, or the divisor reaches zero.
float AxisValue(int32_t raw, float dz) {
    float v = static_cast<float>(raw) * 0.001f;
    if (std::fabs(v) < dz)
        return 0.0f;
    return v >= 0.0f ? (v - dz) / (1.0f - dz) : (v + dz) / (1.0f - dz);
}

} // namespace

// m_index is set before the body runs, so GetShortName() already answers with this pad's own name
// there.
cDIPcPad::cDIPcPad(int index) : m_index(index) {
    InitControls(PAD_CONTROL_COUNT);
    CreateBindingVariable();
}

const char* cDIPcPad::GetShortName() const {
    // String literals, so the name outlives the binding variable that is named after it.
    static const char* const kNames[DI_PAD_COUNT] = {"DiJoy1", "DiJoy2", "DiJoy3", "DiJoy4"};
    return m_index >= 0 && m_index < DI_PAD_COUNT ? kNames[m_index] : "ERROR";
}

CName cDIPcPad::GetControlName(int control) const {
    return CName(GetPadControlShortName(control));
}

const char* cDIPcPad::GetControlShortName(int control) const {
    return GetPadControlShortName(control);
}

// A pad serves only the slot equal to its index: pad 1 takes slot 1 and refuses 0, 2 and 3, even
// with force. Slot -1 passes because it clears a binding.
bool cDIPcPad::Bind(int control, int set, int slot, int action, bool force) {
    if (slot != -1 && slot != m_index)
        return false;
    return cAbstractIDevice::Bind(control, set, slot, action, force);
}

// Runs before a read, so that without a device, or after a read that fills nothing in, the hat
// counts as centred.
void cDIPcPad::Preset() {
    m_state.axis[0] = 0;
    m_state.pov[0] = PLATFORM_POV_CENTRED;
}

int cDIPcPad::ReadState() {
    // No controller behind this pad is not an error; the preset state simply stands.
    if (m_device == 0)
        return PLATFORM_JOY_OK;
    int r = PLATFORM_JOY_OK;
    for (int tries = 0; tries < kMaxReadTries; ++tries) {
        r = PlatformJoystickPoll(m_device);
        if (r == PLATFORM_JOY_LOST || r == PLATFORM_JOY_NOT_ACQUIRED) {
            r = PlatformJoystickAcquire(m_device, true);
            // If the controller cannot be acquired, more tries are pointless and the caller gets
            // the reason.
            if (r != PLATFORM_JOY_OK)
                return r;
        }
        r = PlatformJoystickGetState(m_device, &m_state);
        if (r == PLATFORM_JOY_LOST || r == PLATFORM_JOY_NOT_ACQUIRED) {
            int a = PlatformJoystickAcquire(m_device, true);
            if (a != PLATFORM_JOY_OK)
                return a;
        }
        // A lost controller has just been acquired again and is read once more, up to
        // kMaxReadTries times.
        if (r != PLATFORM_JOY_LOST)
            break;
    }
    return r;
}

// Refreshes the state only; the controls and the virtual keyboard change in Update.
void cDIPcPad::Poll() {
    Preset();
    ReadState();
}

void cDIPcPad::Update(float dt) {
    Preset();
    ReadState();
    const float dz = InputGvars().DIPcPadDeadZone;
    const float x = AxisValue(m_state.axis[0], dz);
    const float y = AxisValue(m_state.axis[1], dz);

    cVirtualKeyboard& keyboard = GetVirtualKeyboard(m_index);
    if (x != 0.0f || y != 0.0f)
        keyboard.SetMoved(true);
    if (m_state.buttons[0] & 0x80)
        keyboard.PressKey(m_index);
    if (m_state.buttons[2] & 0x80) {
        // Pressing acts on the selected character, so the selection is borrowed for one press and
        // then put back, leaving the user's place on the keyboard unchanged.
        char previous = keyboard.GetSelectedChar();
        keyboard.SelectChar(8);
        keyboard.PressKey(m_index);
        keyboard.SelectChar(previous);
    }
    if (m_state.buttons[3] & 0x80) {
        keyboard.SelectChar(10);
        keyboard.PressKey(m_index);
    }
    keyboard.MoveCursor(4.0f * dt * x, 4.0f * dt * y);
    keyboard.MoveCursor(4.0f * dt * x, 4.0f * dt * y);

    SetAxisValue(32, x);
    SetAxisValue(34, y);
    // Axes take even control numbers from 32: axis 2 lands on 36 and axis 7 on 46. Numbers 48 and
    // 50 belong to the hat, so a ninth axis would collide with it.
    for (int a = 2; a < PLATFORM_JOYSTICK_AXES; ++a)
        SetAxisValue(32 + 2 * a, AxisValue(m_state.axis[a], dz));
    // Buttons fill controls 0 to 31, directly below the axes; bit 0x80 means held.
    for (int c = 0; c < 32; ++c)
        SetControlValue(c, (m_state.buttons[c] & 0x80) ? 1.0f : 0.0f);

    if (m_state.pov[0] == PLATFORM_POV_CENTRED) {
        SetAxisValue(48, 0.0f);
        SetAxisValue(50, 0.0f);
        // Forgetting the held directions makes the next push count as new.
        for (unsigned char& h : m_hat)
            h = 0;
        return;
    }
    // The hat reports hundredths of a degree, and the factor is pi / 18000: 9000 becomes about
    // 1.571, with sine 1 and cosine 0.
    const float angle = static_cast<float>(m_state.pov[0]) * 0.00017453294f;
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    // The 0.5 limit lets a diagonal set two flags: at 4500 sine and cosine are both about 0.707,
    // giving {0, 1, 0, 1}. The order must match kStep, which here asks for the steps (0, -1) and
    // (1, 0).
    const unsigned char now[4] = {cosine<-0.5f, cosine> 0.5f, sine<-0.5f, sine> 0.5f};
    keyboard.SetMoved(true);
    // Puts the cursor at the same spot inside its cell, so a step of 1 means one cell: column 3.4
    // becomes 3.99, and a step right asks for 4.99.
    keyboard.SetCursor(std::trunc(keyboard.GetColumn()) + 0.99f, std::trunc(keyboard.GetRow()) + 0.99f);
    static const float kStep[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (int h = 0; h < 4; ++h) {
        // Only a direction that was not held at the last Update moves the cursor, so holding the
        // hat does not repeat.
        if (now[h] && !m_hat[h])
            keyboard.MoveCursor(kStep[h][0], kStep[h][1]);
        m_hat[h] = now[h];
    }
    SetAxisValue(48, sine);
    SetAxisValue(50, cosine);
}

// The first call builds all four pads, whichever index it asks for. An index out of range gets pad
// 0.
cDIPcPad& GetDIPadDevice(int index) {
    static cDIPcPad pad0(0), pad1(1), pad2(2), pad3(3);
    static cDIPcPad* const pads[DI_PAD_COUNT] = {&pad0, &pad1, &pad2, &pad3};
    if (index < 0 || index >= DI_PAD_COUNT)
        index = 0;
    return *pads[index];
}

int GetDIPadFoundCount() {
    return g_found;
}

void CreateDirectInput() {
    // An open system is left as it is. A failed opening only warns, and a later scan then answers
    // DI_RESULT_NOT_INITIALIZED.
    if (!PlatformJoystickSystemIsOpen() && !PlatformJoystickSystemOpen())
        DebugPrintf("WARNING : CreateDirectInput: no controller system; only the keyboard and pads answer\n");
}

void ReleaseDirectInput() {
    // Controllers must be closed while the system that owns them is still open.
    ReleaseDirectInputPads();
    PlatformJoystickSystemClose();
}

bool IsXInputDevice(const PlatformJoystickInfo& info) {
    return info.servedAsPad;
}

namespace {

// One controller of the scan; false stops the scan.
bool OnDirectInputPad(const PlatformJoystickInfo& info) {
    // Skipped controllers answer true so that the scan goes on. One that fails to open does not
    // use up a pad index either.
    if (IsXInputDevice(info))
        return true;
    cDIPcPad& pad = GetDIPadDevice(g_found);
    if (!PlatformJoystickOpen(info.id))
        return true;
    pad.SetDevice(info.id);
    SetDIDevName(g_found, info.name);
    ++g_found;
    return g_found < DI_PAD_COUNT;
}

} // namespace

int EnumerateDirectInputPads() {
    // A second scan starts from scratch: no controller stays open twice and
    // no pad is listed twice.
    ReleaseDirectInputPads();
    for (int i = 0; i < DI_PAD_COUNT; ++i)
        InputDeviceList::Remove(&GetDIPadDevice(i));
    // Reset only after the release above, which needs the old count to find the open controllers.
    g_found = 0;
    if (!PlatformJoystickSystemIsOpen())
        return DI_RESULT_NOT_INITIALIZED;
    PlatformJoystickInfo list[16];
    int n = PlatformEnumerateJoysticks(list, 16);
    for (int i = 0; i < n; ++i)
        if (!OnDirectInputPad(list[i]))
            break;
    for (int i = 0; i < g_found; ++i) {
        cDIPcPad& pad = GetDIPadDevice(i);
        pad.ClearJoystickState();
        pad.SetPadIndex(i);
        InputDeviceList::PushFront(&pad);
        DebugPrintf("Input device: %s initialized.\n", pad.GetShortName());
    }
    return g_found > 0 ? DI_RESULT_OK : DI_RESULT_FAIL;
}

void ReleaseDirectInputPads() {
    for (int i = 0; i < g_found; ++i) {
        cDIPcPad& pad = GetDIPadDevice(i);
        if (pad.GetDevice() == 0)
            continue;
        PlatformJoystickAcquire(pad.GetDevice(), false);
        PlatformJoystickClose(pad.GetDevice());
        // Zero marks the pad as closed: ReadState stops asking the platform, and a second release
        // skips it.
        pad.SetDevice(0);
    }
}

void AcquireDirectInputPads(bool acquire) {
    for (int i = 0; i < g_found; ++i) {
        cDIPcPad& pad = GetDIPadDevice(i);
        if (pad.GetDevice() != 0)
            PlatformJoystickAcquire(pad.GetDevice(), acquire);
    }
}

namespace {
// Built before main: their binding blocks are read and saved while unregistered.
const bool g_diPadsBuilt = (GetDIPadDevice(0), true);
} // namespace
