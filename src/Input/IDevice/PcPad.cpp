// Pad devices: control names, binding rules and default bindings.
#include "Input/IDevice/PcPad.h"

#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"

namespace {

const char* const kAxisIds[20] = {"XRight",  "XLeft",   "YDown",    "YUp",     "ZPos",    "ZNeg",    "RotXPos",
                                  "RotXNeg", "RotYPos", "RotYNeg",  "RotZPos", "RotZNeg", "Sly0Pos", "Sly0Neg",
                                  "Sly1Pos", "Sly1Neg", "HatRight", "HatLeft", "HatUp",   "HatDown"};

struct PadIds {
    char buttons[32][8];
    PadIds() {
        for (int i = 0; i < 32; ++i)
            FormatString(buttons[i], sizeof(buttons[i]), "But%d", i + 1);
    }
};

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

} // namespace

const char* GetPadControlShortName(int control) {
    static const PadIds ids;
    if (control >= 0 && control < 32)
        return ids.buttons[control];
    if (control >= 32 && control < PAD_CONTROL_COUNT)
        return kAxisIds[control - 32];
    return "Unknow";
}

cPcPad::cPcPad(int index) : m_index(index) {
    InitControls(PAD_CONTROL_COUNT);
    SetDefaultGameBindings();
}

const char* cPcPad::GetShortName() const {
    static const char* const kNames[PAD_COUNT] = {"Joy1", "Joy2", "Joy3", "Joy4"};
    return m_index >= 0 && m_index < PAD_COUNT ? kNames[m_index] : "ERROR";
}

CName cPcPad::GetControlName(int control) const {
    if (control >= 0 && control <= 3) {
        char text[2] = {static_cast<char>(control + 22), 0};
        return CName(text);
    }
    const char* key = DisplayKey(control);
    if (key)
        return CName(InputLanguageText(key));
    return CName(GetPadControlShortName(control));
}

const char* cPcPad::GetControlShortName(int control) const {
    return GetPadControlShortName(control);
}

bool cPcPad::Bind(int control, int set, int slot, int action, bool force) {
    if (force && InputGvars().AvoidPadConfig != 0)
        return false;
    if (slot != -1 && slot != m_index)
        return false;
    return cAbstractIDevice::Bind(control, set, slot, action, force);
}

void cPcPad::SetDefaultMenuBindings() {
    const int k = m_index;
    struct Row {
        int control, set, action;
    };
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
    static const int kP[24] = {35, 34, 33, 32, 8, 41, 40, 39, 38, 9, 0, 1, 2, 3, 4, 10, 5, 11, 7, 6, 50, 51, 49, 48};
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
    if (index < 0 || index >= PAD_COUNT)
        index = 0;
    return *pads[index];
}

void RegisterXInputPads() {
    for (int k = PAD_COUNT - 1; k >= 0; --k) {
        cPcPad& pad = GetPadDevice(k);
        pad.SetPadIndex(k);
        InputDeviceList::PushFront(&pad);
        pad.SetDefaultMenuBindings();
    }
}

void InitPadDevices() {
    RegisterXInputPads();
}

namespace {
const bool g_padsBuilt = (GetPadDevice(0), true);
} // namespace
