// Keyboard device: state buffers, update, key names and default bindings.
#include "Input/IDevice/PcKeyboard.h"

#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "platform/input/PlatformInput.h"

#include <cstdint>
#include <cstring>

namespace {

// Turns snapshots of key state into control values, and holds the keyboard's names and default
// bindings. Poll writes one of two 256-byte buffers, indexed by virtual-key code, and Update
// compares the current buffer with the other to find new presses. Controls are numbered by the
// same codes, so the buffers, the name table and the bindings all share one index. Defaults come
// in two parts: the constructor makes the game bindings and InitKeyboardDevice adds the menu ones.
uint8_t g_state[2][256];
// Rebuilt by each Update, so it describes that update's presses and does not accumulate.
bool g_anyNewKey = false;

struct KeyName {
    int code;
    const char* id;
    const char* display;
};

// The id is the short name, the display text a language key. Ids are not unique: 8 and 166 both
// give BACK, so an id alone cannot be turned back into a code.
const KeyName kKeyNames[] = {
    {1, "CLICK", "Keyboard_LBUTTON"},
    {2, "RCLCK", "Keyboard_RBUTTON"},
    {3, "CANCEL", "Keyboard_CANCEL"},
    {4, "MCLCK", "Keyboard_MBUTTON"},
    {5, "X1", "Keyboard_XBUTTON1"},
    {6, "X2", "Keyboard_XBUTTON2"},
    {8, "BACK", "Keyboard_BACK"},
    {9, "TAB", "Keyboard_TAB"},
    {12, "CLEAR", "Keyboard_CLEAR"},
    {13, "ENTER", "Keyboard_RETURN"},
    {16, "SHFT", "Keyboard_SHIFT"},
    {17, "CTRL", "Keyboard_CONTROL"},
    {18, "ALT", "Keyboard_MENU"},
    {19, "PAUSE", "Keyboard_PAUSE"},
    {20, "CAPS", "Keyboard_CAPITAL"},
    {21, "KANA", "Keyboard_KANA"},
    {23, "JUNJA", "Keyboard_JUNJA"},
    {24, "FINAL", "Keyboard_FINAL"},
    {25, "KANJI", "Keyboard_KANJI"},
    {27, "ESC", "Keyboard_ESCAPE"},
    {28, "CONV", "Keyboard_CONVERT"},
    {29, "NCONV", "Keyboard_NONCONVERT"},
    {30, "ACCEPT", "Keyboard_ACCEPT"},
    {31, "MODE", "Keyboard_MODECHANGE"},
    {32, "SPACE", "Keyboard_SPACE"},
    {33, "PgUp", "Keyboard_PRIOR"},
    {34, "PgDn", "Keyboard_NEXT"},
    {35, "END", "Keyboard_END"},
    {36, "HOME", "Keyboard_HOME"},
    {37, "LEFT", "Keyboard_LEFT"},
    {38, "UP", "Keyboard_UP"},
    {39, "RIGHT", "Keyboard_RIGHT"},
    {40, "DOWN", "Keyboard_DOWN"},
    {41, "SELECT", "Keyboard_SELECT"},
    {42, "PRINT", "Keyboard_PRINT"},
    {43, "EXE", "Keyboard_EXECUTE"},
    {44, "PRTSCR", "Keyboard_SNAPSHOT"},
    {45, "INS", "Keyboard_INSERT"},
    {46, "DEL", "Keyboard_DELETE"},
    {47, "HELP", "Keyboard_HELP"},
    {91, "WIN", "Keyboard_LWIN"},
    {92, "WIN", "Keyboard_RWIN"},
    {93, "WIN", "Keyboard_APPS"},
    {95, "SLEEP", "Keyboard_SLEEP"},
    {144, "NLOCK", "Keyboard_NUMLOCK"},
    {145, "SLOCK", "Keyboard_SCROLL"},
    {160, "LSHFT", "Keyboard_LSHIFT"},
    {161, "RSHFT", "Keyboard_RSHIFT"},
    {162, "LCTRL", "Keyboard_LCONTROL"},
    {163, "RCTRL", "Keyboard_RCONTROL"},
    {164, "ALT", "Keyboard_LMENU"},
    {165, "ALTGR", "Keyboard_RMENU"},
    {166, "BACK", "Keyboard_BROWSER_BACK"},
    {167, "FORWARD", "Keyboard_BROWSER_FORWARD"},
    {168, "REFRESH", "Keyboard_BROWSER_REFRESH"},
    {169, "STOP", "Keyboard_BROWSER_STOP"},
    {170, "SEARCH", "Keyboard_BROWSER_SEARCH"},
    {171, "FAV", "Keyboard_BROWSER_FAVORITES"},
    {172, "HOME", "Keyboard_BROWSER_HOME"},
    {173, "MUTE", "Keyboard_VOLUME_MUTE"},
    {174, "VOL-", "Keyboard_VOLUME_DOWN"},
    {175, "VOL+", "Keyboard_VOLUME_UP"},
    {176, "NEXT", "Keyboard_MEDIA_NEXT_TRACK"},
    {177, "PREV", "Keyboard_MEDIA_PREV_TRACK"},
    {178, "STOP", "Keyboard_MEDIA_STOP"},
    {179, "PAUSE", "Keyboard_MEDIA_PLAY_PAUSE"},
    {180, "MAIL", "Keyboard_LAUNCH_MAIL"},
    {181, "SEL", "Keyboard_LAUNCH_MEDIA_SELECT"},
    {182, "APP1", "Keyboard_LAUNCH_APP1"},
    {183, "APP2", "Keyboard_LAUNCH_APP2"},
    {229, "PROC", "Keyboard_PROCESSKEY"},
    {246, "ATTN", "Keyboard_ATTN"},
    {247, "CRSEL", "Keyboard_CRSEL"},
    {248, "EXSEL", "Keyboard_EXSEL"},
    {249, "EREOF", "Keyboard_EREOF"},
    {250, "PLAY", "Keyboard_PLAY"},
    {251, "ZOOM", "Keyboard_ZOOM"},
    {253, "PA1", "Keyboard_PA1"},
    {254, "CLEAR", "Keyboard_OEM_CLEAR"},
};

// Null means the code has no row, and callers then build a name from the code itself.
const KeyName* FindKeyName(int code) {
    for (const KeyName& k : kKeyNames) {
        if (k.code == code)
            return &k;
    }
    return nullptr;
}

// Identifiers are made once and kept for the whole run, so a name handed
// out earlier is never rewritten by a later call.
struct IdTable {
    char ids[256][16];
    IdTable() {
        // The table is asked first, so its names win over the generated ones. Code 112 has no row
        // and becomes F1 (112 - 111), and 135 becomes F24.
        for (int code = 0; code < 256; ++code) {
            char* out = ids[code];
            const KeyName* named = FindKeyName(code);
            if (named) {
                StrCopyN(out, named->id, 16);
            } else if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
                FormatString(out, 16, "%c", code);
            } else if (code >= 96 && code <= 111) {
                FormatString(out, 16, "NUM%c", PlatformVirtualKeyToChar(code));
            } else if (code >= 112 && code <= 135) {
                FormatString(out, 16, "F%d", code - 111);
            } else {
                int ch = PlatformVirtualKeyToChar(code);
                if (ch != 0)
                    FormatString(out, 16, "%c", ch);
                else
                    FormatString(out, 16, "#%X", code);
            }
        }
    }
};

const IdTable& Ids() {
    // Built on the first call, then shared by later ones.
    static const IdTable table;
    return table;
}

// A control of 0 or less is skipped, so a scan code that translates to 0 binds nothing.
void BindDefault(cPcKeyboard& kb, int control, int set, int action) {
    // Defaults go past the keyboard's refusals: Esc's bindings are made here only.
    if (control > 0)
        kb.cAbstractIDevice::Bind(control, set, 0, action, false);
}

} // namespace

cPcKeyboard::cPcKeyboard() {
    InitControls(KEYBOARD_CONTROL_COUNT);
    CreateBindingVariable();
    SetDefaultGameBindings();
}

// One key can serve several action sets: Esc (27) aborts in Inactive, opens the main menu in Walk
// and deletes in Menu. Its Walk binding is made here, so SetDefaultGameBindings alone does not
// create it.
void cPcKeyboard::SetDefaultMenuBindings() {
    BindDefault(*this, 38, ACTIONSET_MENU, MENU_ItemUp);
    BindDefault(*this, 40, ACTIONSET_MENU, MENU_ItemDown);
    BindDefault(*this, 37, ACTIONSET_MENU, MENU_ItemLeft);
    BindDefault(*this, 39, ACTIONSET_MENU, MENU_ItemRight);
    BindDefault(*this, 33, ACTIONSET_MENU, MENU_PgDown);
    BindDefault(*this, 109, ACTIONSET_MENU, MENU_PgDown);
    BindDefault(*this, 34, ACTIONSET_MENU, MENU_PgUp);
    BindDefault(*this, 107, ACTIONSET_MENU, MENU_PgUp);
    BindDefault(*this, 13, ACTIONSET_MENU, MENU_Accept);
    BindDefault(*this, 32, ACTIONSET_MENU, MENU_Accept);
    BindDefault(*this, 13, ACTIONSET_INACTIVE, INACTIVE_Abort);
    BindDefault(*this, 27, ACTIONSET_INACTIVE, INACTIVE_Abort);
    BindDefault(*this, 8, ACTIONSET_MENU, MENU_Cancel);
    BindDefault(*this, 27, ACTIONSET_WALK, WALK_MainMenu);
    BindDefault(*this, 27, ACTIONSET_MENU, MENU_Delete);
}

void cPcKeyboard::SetDefaultGameBindings() {
    struct Row {
        // Scan codes name a key's position, not its letter: 0x11 is W on a US layout and Z on a
        // French one, so the movement keys keep their shape.
        int scan;
        int walk;
        // -1 marks a row with no second binding.
        int otherSet;
        int otherAction;
    };
    static const Row kRows[] = {
        {0x11, WALK_Forward, ACTIONSET_MENU, MENU_ItemUp},
        {0x1F, WALK_Backward, ACTIONSET_MENU, MENU_ItemDown},
        {0x1E, WALK_StrafeTurnLeft, ACTIONSET_MENU, MENU_ItemLeft},
        {0x20, WALK_StrafeTurnRight, ACTIONSET_MENU, MENU_ItemRight},
        {0x21, WALK_TakeSpecial, -1, -1},
        {0x23, WALK_TakeSpecialPlus, -1, -1},
        {0x25, WALK_Jump, ACTIONSET_INACTIVE, INACTIVE_QTEDown},
        {0x18, WALK_RangedAttack, ACTIONSET_INACTIVE, INACTIVE_QTERight},
        {0x24, WALK_DirectionalAttack, ACTIONSET_INACTIVE, INACTIVE_QTELeft},
        {0x26, WALK_AreaAttack, ACTIONSET_INACTIVE, INACTIVE_QTEUp},
        {0x10, WALK_Special, -1, -1},
        {0x12, WALK_SpecialPlus, -1, -1},
        {0x17, WALK_Parry, -1, -1},
        {0x16, WALK_Grip, -1, -1},
    };
    for (const Row& r : kRows) {
        // Translated with the layout in force now; the binding keeps the resulting virtual key, so
        // a later layout change does not move it.
        int vk = PlatformScanCodeToVirtualKey(r.scan);
        BindDefault(*this, vk, ACTIONSET_WALK, r.walk);
        if (r.otherSet >= 0)
            BindDefault(*this, vk, r.otherSet, r.otherAction);
    }
    // For digits the virtual-key code equals the character code. These are the top-row keys; the
    // numeric pad has its own codes from 96.
    BindDefault(*this, '1', ACTIONSET_WALK, WALK_DigitalUp);
    BindDefault(*this, '2', ACTIONSET_WALK, WALK_DigitalDown);
    BindDefault(*this, '3', ACTIONSET_WALK, WALK_DigitalLeft);
    BindDefault(*this, '4', ACTIONSET_WALK, WALK_DigitalRight);
    BindDefault(*this, 13, ACTIONSET_WALK, WALK_MainMenu);
    BindDefault(*this, 8, ACTIONSET_WALK, WALK_MissionInfo);
}

// While the window is inactive the buffer keeps its last contents; ClearKeyboardState is what
// zeroes them.
void cPcKeyboard::Poll() {
    if (PlatformIsWindowActive())
        PlatformGetKeyboardState(g_state[InputPollBuffer()]);
}

// Gives the translated name for display, where GetControlShortName gives a fixed identifier.
// Generated names also pass through the language lookup, so code 116 asks for the text of "F5".
CName cPcKeyboard::GetControlName(int control) const {
    if (control < 0 || control >= KEYBOARD_CONTROL_COUNT)
        return CName("Unknow");
    const KeyName* named = FindKeyName(control);
    if (named)
        return CName(InputLanguageText(named->display));
    char key[32];
    if (control >= 96 && control <= 111) {
        CName name(InputLanguageText("Keyboard_NUMPAD"));
        char ch = static_cast<char>(PlatformVirtualKeyToChar(control));
        // Without a character, the name is just the translated prefix.
        if (ch)
            name.Append(ch);
        return name;
    }
    if ((control >= '0' && control <= '9') || (control >= 'A' && control <= 'Z')) {
        FormatString(key, sizeof(key), "%c", control);
    } else if (control >= 112 && control <= 135) {
        FormatString(key, sizeof(key), "F%d", control - 111);
    } else {
        // The hex fallback has at least two digits here but not in the short identifiers: a code 7
        // without a character gives "#07" here and "#7" there.
        int ch = PlatformVirtualKeyToChar(control);
        if (ch != 0)
            FormatString(key, sizeof(key), "%c", ch);
        else
            FormatString(key, sizeof(key), "#%02X", control);
    }
    return CName(InputLanguageText(key));
}

const char* cPcKeyboard::GetControlShortName(int control) const {
    if (control < 0 || control >= KEYBOARD_CONTROL_COUNT)
        return "Unknow";
    // The table has 256 rows, so KEYBOARD_CONTROL_COUNT must not exceed that.
    return Ids().ids[control];
}

void cPcKeyboard::Update(float) {
    const uint8_t* current = g_state[InputCurrentBuffer()];
    // Flipping the low bit selects the other buffer: 0 gives 1, and 1 gives 0.
    const uint8_t* previous = g_state[InputCurrentBuffer() ^ 1];
    InputVars& vars = InputGvars();
    g_anyNewKey = false;
    // Runs downwards, so the sided modifiers (160 to 165) get their values before the general ones
    // (16 to 18). Code 255 is not read.
    for (int i = 254; i >= 0; --i) {
        // The top bit means held; the other bits are ignored.
        bool down = (current[i] & 0x80) != 0;
        // With 0x80 now and 0 before, the key is new; with 0x80 in both it is merely held.
        g_anyNewKey = g_anyNewKey || (down && !(previous[i] & 0x80));
        float value = 0.0f;
        if (down) {
            // Codes up to 6 are mouse buttons and Cancel, so a click does not end pad use but a
            // key does.
            if (i > 6 && vars.PCUsingPad != 0)
                vars.PCUsingPad = 0;
            // Tests the held state, not the press, and Call(false) keeps the handle set, so the
            // script runs on each update while the key is down.
            if (i == 'A' && vars.ZelvorCodeA.IsSet())
                vars.ZelvorCodeA.Call(false);
            if (i == 'B' && vars.ZelvorCodeB.IsSet())
                vars.ZelvorCodeB.Call(false);
            value = 1.0f;
        }
        // Released keys are sent as 0 too, which is how a control learns of the release.
        SetControlValue(i, value);
    }
}

bool cPcKeyboard::IsReservedControl(int control) const {
    return control == 27 || control == 91 || control == 92 || control == 93;
}

// Esc is refused whatever force says. The other reserved keys (91 to 93) are refused only with
// force set; without it they reach the base class like ordinary keys.
bool cPcKeyboard::Bind(int control, int set, int slot, int action, bool force) {
    if (control == 27)
        return false;
    if (force && IsReservedControl(control))
        return false;
    return cAbstractIDevice::Bind(control, set, slot, action, force);
}

cPcKeyboard& GetKeyboardDevice() {
    // Built on the first call, so it is ready even for code that runs before main.
    static cPcKeyboard keyboard;
    return keyboard;
}

void InitKeyboardDevice() {
    cPcKeyboard& kb = GetKeyboardDevice();
    kb.SetDefaultMenuBindings();
    // Goes to the front of the list, so it updates ahead of devices already registered there.
    InputDeviceList::PushFront(&kb);
    // Typed characters arrive through this handler, apart from the polled key states.
    PlatformSetCharHandler(TypeCharacter);
}

// Clears both buffers, so a key still held at the next poll counts as a new press again.
void ClearKeyboardState() {
    std::memset(g_state, 0, sizeof(g_state));
}

// Answers for the last Update; a Poll alone does not change it.
bool KeyboardAnyNewKey() {
    return g_anyNewKey;
}

namespace {
// Built before main so that its binding block exists when the configuration is read.
const bool g_keyboardBuilt = (GetKeyboardDevice(), true);
} // namespace
