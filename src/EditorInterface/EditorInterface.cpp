// The editor interface object.
#include "EditorInterface/EditorInterface.h"

#include "AI/AIMapValidator.h"
#include "EditorInterface/EditorEngineCalls.h"
#include "EditorInterface/EditorSingletons.h"
#include "EditorInterface/FXEditorController.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "EditorInterface/GrassBuilder.h"
#include "EditorInterface/PropertiesDialog.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Entities/Camera/CameraEntities.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerItem.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// The editor's settings, read and set by name from scripts and the console.
cIGvar EditShowEnem("EditShowEnem", 0, 0, "Shows the enemies in the editorViewport");
cIGvar EditShowEnti("EditShowEnti", 0, 0, "Shows the entities in the editorViewport");
cIGvar EditShowEnemTrigg("EditShowEnemTrigg", 0, 0, "Shows the enemy triggers in the editorViewport");
cIGvar EditShowAreaTrigg("EditShowAreaTrigg", 0, 0, "Shows the area triggers in the editorViewport");
cIGvar EditShowSoundTrigg("EditShowSoundTrigg", 0, 0, "Shows the sound triggers in the editorViewport");
cSGvar LevelScriptsPrePath("LevelScriptsPrePath", "", 0,
                           "Extra string to add before the path of the level scripts. Used to save and load them "
                           "to/from different folders.");
cSGvar LevelScriptsPostPath("LevelScriptsPostPath", "", 0,
                            "Extra string to add after the path of the level scripts. Used to save and load them "
                            "to/from different folders.");
cIGvar ShowEditorModels("ShowEditorModels", 0, GV_PRG_CFG, "0 = Standard game objects 1 = Editor game objects");
cFGvar AutoSaveTime("AutoSaveTime", 0.0f, GV_PRG_CFG, "Time between autosaves");

// The one editor interface. GetInstance makes it on first use and ReleaseEditorInterface deletes
// it; a later GetInstance would then make a new one, with no callbacks, no dialogs and an empty
// sector array.
CEditorInterface* g_instance = nullptr;

// Size of the buffers for names and labels. The 255-character cuts in OnPopupMenuCommand match it:
// 255 characters and the closing zero.
constexpr int kText = 256;

// A script number as a whole number: truncated toward zero, held in range.
int Whole(float f) {
    // Only NaN differs from itself. It has to be caught here, because both range tests below are
    // false for it and converting it to int is undefined in C++.
    if (!(f == f))
        return 0;
    // 2147483520 is the largest float below 2 to the power 31; the next float up no longer fits an
    // int. So 3e9 gives INT_MAX, and so does 2147483520 itself.
    if (f >= 2147483520.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return int(f);
}

// True when the arguments have just these types, one letter each, in this order: "ss" takes two
// strings and refuses a third argument. An empty signature means no arguments at all.
bool Exact(const cScriptArgs& in, const char* sig) {
    return !std::strcmp(in.GetLetters(), sig);
}

// Like Exact, but further arguments may follow and are left unread. "sf" accepts a string and a
// number as well as a string, a number and anything more.
bool Prefix(const cScriptArgs& in, const char* sig) {
    return !std::strncmp(in.GetLetters(), sig, std::strlen(sig));
}

// Wraps a host control in a new script object and returns the number of results pushed. A zero
// control pushes nothing, so the script gets no value instead of an object around an empty
// control.
int PushControl(lua_State* state, EditorControl control) {
    if (!control)
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(new cEditorScriptObjectInterface(control)));
}

// The tables from here to kOwnMethods serve KnownMethod, while the branches in CallPopup, CallHost
// and CallOwn do the work. A new method needs both: without its table entry it still runs when
// called, but CallFunction denies knowing it when asked with null arguments.
const char* const kPopupMethods[] = {"CreatePopUpMenu",
                                     "AddPopUpMenuItem_String",
                                     "AddPopUpMenuItem_Separator",
                                     "AddPopUpMenuItem_SubMenu",
                                     "AddPopUpMenuItem_SubMenuItem_String",
                                     "AddPopUpMenuItem_SubMenuItem_Separator",
                                     "ShowPopUpMenu"};

// Host questions without arguments that give a whole number.
const char* const kGeometryQuestions[] = {"GetXGameWindow",        "GetYGameWindow",       "GetXSectorPresetWindow",
                                          "GetYSectorPresetWindow", "GetAnchoGameWindow",   "GetAltoGameWindow",
                                          "GetXEditorWindow",       "GetYEditorWindow",     "GetAnchoEditorWindow",
                                          "GetAltoEditorWindow",    "GetTabSize",           "GetConsoleSize"};

const char* const kHostMethods[] = {
    "AddButtonToolBar", "AddComboBox", "AddComboBoxElement", "AddSplitButtonToolBar", "AddElementToSplit",
    "AddToolStrip", "AddMenu", "AddSubMenuItem", "AddSubSubMenuItem", "GetMenuItem", "AddSubMenuSeparator",
    "AddSubSubMenuSeparator", "AddTemplateControl", "AddPresetFunc", "AddPresetFuncParam", "SetPresetFuncParamLabel",
    "SetVisibleTemplateMembers", "GetVisibleTemplateMembers", "UpdateCallbackControls", "ClearCallbackControls",
    "ClearProperties", "InitSectorPanels", "UpdateProperties", "SetPosGameWindow", "SetPosSectorPresetWindow",
    "SetSizeGameWindow", "SetPosEditorWindow", "SetSizeEditorWindow", "SetCustomColor", "SetTabSize", "SetConsoleSize",
    "GetCustomColor", "AddSectorToList"};

const char* const kOwnMethods[] = {"NewCallback",         "GetCallback",   "DeleteCallback",     "ShowTree",
                                   "LookAtCalled",        "BringToCameraCalled", "SelectModeCalled", "GetMaxSectors",
                                   "GetSectorFromArray",  "SetSectorFromArray",  "ClearSectorArray"};

// Tells whether any of the four tables holds the name. The set is built once, on the first call,
// and kept for the rest of the run; the comparison is exact, including upper and lower case.
bool KnownMethod(const char* name) {
    static const std::unordered_set<std::string> known = [] {
        std::unordered_set<std::string> s;
        for (const char* n : kPopupMethods)
            s.insert(n);
        for (const char* n : kGeometryQuestions)
            s.insert(n);
        for (const char* n : kHostMethods)
            s.insert(n);
        for (const char* n : kOwnMethods)
            s.insert(n);
        return s;
    }();
    return known.count(name) != 0;
}

// A helper as the layers beneath read it (EditorHooks.h).
sEditorHelper DescribeHelper(CEditorHelper* helper, bool selected) {
    // Copies what the lower layers need into a plain record, so they can read a helper without
    // knowing its class.
    sEditorHelper h;
    h.typeName = helper->GetHelperType();
    h.category = helper->Shared().SubType;
    h.name = helper->GetName();
    // The logic kind counts only when the helper has that data and it reads as a whole number.
    // Otherwise hasLogic stays unset by this function, which lets a reader tell a kind of 0 from
    // no kind.
    if (CEditorHelperDataInterface* kind = helper->GetData("LogicKind")) {
        int value = 0;
        if (kind->AccessInt("Data", &value, false)) {
            h.hasLogic = true;
            h.logicKind = value;
        }
    }
    // Read independently of the kind above, so a helper can carry a logic name without hasLogic
    // being set. A null text leaves the name as the record was made.
    if (CEditorHelperDataInterface* logic = helper->GetData("LogicName")) {
        const char* text = nullptr;
        if (logic->AccessString("Data", &text, false) && text)
            h.logicName = text;
    }
    for (int i = 0; i < 3; ++i)
        h.position[i] = helper->Pos()[i];
    h.selected = selected;
    return h;
}

} // namespace

// -1 marks a sector entry as empty, since 0 could be a real value; ClearSectorArray restores the
// same state.
CEditorInterface::CEditorInterface() {
    for (int& s : m_sectors)
        s = -1;
}

// Frees what the interface owns: the popup with its scripts, the callbacks, the host records and
// the dialogs. The dialog callbacks are cleared after the dialogs are gone, the same order as in
// CloseAll.
CEditorInterface::~CEditorInterface() {
    DestroyPopup();
    DeleteAllCallbacks();
    m_hostRecords.clear();
    for (CPropertiesDialog* d : m_dialogs)
        delete d;
    m_dialogs.clear();
    ClearDialogCallbacks();
}

CEditorInterface* CEditorInterface::GetInstance() {
    if (!g_instance)
        g_instance = new CEditorInterface;
    return g_instance;
}

bool CEditorInterface::HasInstance() {
    return g_instance != nullptr;
}

// The pointer is cleared only after the delete, so HasInstance still answers true while the
// destructor runs. Calling this without an instance does nothing, as deleting null is allowed.
void ReleaseEditorInterface() {
    delete g_instance;
    g_instance = nullptr;
}

bool CEditorInterface::AccessInt(const char* name, int* value, bool set) {
    if (name && !std::strcmp(name, "KinematicMoveMode")) {
        if (set)
            kinematicMoveMode = *value;
        else
            *value = kinematicMoveMode;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

// The stored view position can be read by scripts but not written: a set returns false and changes
// nothing. Other names go on to the base class.
bool CEditorInterface::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (name && !std::strcmp(name, "OriginalPositionUserView")) {
        if (set)
            return false;
        *x = originalPositionUserView[0];
        *y = originalPositionUserView[1];
        *z = originalPositionUserView[2];
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Gives scripts the head of the callback list, again for reading only. With no callbacks the
// access still succeeds and the value is null, so success alone does not mean there is an object.
bool CEditorInterface::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (name && !std::strcmp(name, "oFirstCallback")) {
        if (set)
            return false;
        *value = m_firstCallback;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

CEditorHelperCallbackFunction* CEditorInterface::GetCallback(const char* name) const {
    if (!name || !*name)
        return nullptr;
    auto it = m_callbacks.find(name);
    return it == m_callbacks.end() ? nullptr : it->second;
}

// Each callback lives in two places that must change together: the linked list, which owns it, and
// the map, which finds it by name. A null name or one already in the map gives null and leaves the
// existing callback alone. New ones go to the front, so making A and then B gives the list B, A.
CEditorHelperCallbackFunction* CEditorInterface::NewCallback(const char* name) {
    if (!name || m_callbacks.count(name))
        return nullptr;
    CEditorHelperCallbackFunction* callback = new CEditorHelperCallbackFunction;
    callback->Record().SetName(name);
    callback->next = m_firstCallback;
    m_firstCallback = callback;
    m_callbacks[name] = callback;
    return callback;
}

bool CEditorInterface::DeleteCallback(const char* name) {
    if (!name)
        return false;
    // The loop holds the address of the pointer that leads to the current callback, not the
    // callback itself. Unlinking is then the same single assignment for the first entry and for
    // one in the middle.
    for (CEditorHelperCallbackFunction** link = &m_firstCallback; *link; link = &(*link)->next) {
        CEditorHelperCallbackFunction* callback = *link;
        if (std::strcmp(callback->Record().GetName(), name) != 0)
            continue;
        *link = callback->next;
        // The map entry goes only if it leads to this very callback, as the list is searched by
        // the name in the record and the map by its own key. It is done before the delete, so the
        // name is still readable even if the caller passed the callback's own text.
        auto it = m_callbacks.find(name);
        if (it != m_callbacks.end() && it->second == callback)
            m_callbacks.erase(it);
        delete callback;
        // Leaving at once matters: the loop's next step would read the link inside the callback
        // just deleted.
        return true;
    }
    return false;
}

// Empties the list from the front. The next pointer is saved before each delete because it lives
// inside the callback being freed; the map is cleared last, as its pointers are all stale by then.
void CEditorInterface::DeleteAllCallbacks() {
    while (m_firstCallback) {
        CEditorHelperCallbackFunction* next = m_firstCallback->next;
        delete m_firstCallback;
        m_firstCallback = next;
    }
    m_callbacks.clear();
}

// Shuts the editor's windows and tools while the interface itself lives on. Callbacks are deleted,
// but dialogs are only closed: their pointers stay in the list until the destructor deletes them.
// The host is told last, when everything is down.
void CEditorInterface::CloseAll() {
    DeleteAllCallbacks();
    for (CPropertiesDialog* d : m_dialogs)
        d->Close();
    ClearDialogCallbacks();
    CTrackTimingManager::DestroyInstance();
    DestroyGrassBuilder();
    if (IEditorHost* host = GetEditorHost())
        host->DialogsClosed();
}

void CEditorInterface::SaveEditorConfig() {
    // A fixed function of the editor's own script module: no text is built.
    cPy_Function save;
    // The script runs only if the function was found. The host gets its notice in either case, so
    // ConfigSaved means that saving was asked for, not that the script succeeded.
    if (save.SetFunc("EditorConfig.SaveConfig"))
        save.Call(true);
    if (IEditorHost* host = GetEditorHost())
        host->ConfigSaved();
}

int CEditorInterface::ClearSectorArray() {
    for (int& s : m_sectors)
        s = -1;
    return -1;
}

// The result tells whether the index is in range, not whether the entry is filled: an empty entry
// returns true with -1. On a bad index the caller's variable is left as it was.
bool CEditorInterface::GetSectorEntry(int entry, int* sector) const {
    if (entry < 0 || entry >= MAX_SECTORS)
        return false;
    *sector = m_sectors[entry];
    return true;
}

// Only the index is checked, and a refused one is logged. The sector value is stored as given, so
// passing -1 empties a single entry.
bool CEditorInterface::SetSectorEntry(int entry, int sector) {
    if (entry < 0 || entry >= MAX_SECTORS) {
        DebugPrintf("EditorInterface: sector entry %d refused (0..%d)\n", entry, MAX_SECTORS - 1);
        return false;
    }
    m_sectors[entry] = sector;
    return true;
}

// Groups are numbered from 1 and the array from 0, so group 1 reads slot 0 and group
// COLLISION_GROUPS the last slot. A number outside that range, 0 included, counts as not visible;
// the range tests come first so that the array is not read out of bounds.
bool CEditorInterface::IsCollisionGroupVisible(int group) const {
    return group >= 1 && group <= COLLISION_GROUPS && m_groups[group - 1] != 0;
}

bool CEditorInterface::SetCollisionGroupVisible(int group, bool visible) {
    if (group < 1 || group > COLLISION_GROUPS) {
        DebugPrintf("EditorInterface: collision group %d refused (1..%d)\n", group, COLLISION_GROUPS);
        return false;
    }
    m_groups[group - 1] = visible ? 1 : 0;
    return true;
}

// Moves the editor camera to the map warning selected in the host. It gives up quietly without a
// host, a selection, a world or the camera entity; only an index outside the warning list is
// logged.
void CEditorInterface::GoToSelectedMapWarning() {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    const int index = host->GetSelectedMapWarning();
    // -1 is the ordinary case of nothing selected, so it leaves before the range check and does
    // not reach the log.
    if (index == -1)
        return;
    const auto& warnings = cAIMapValidator::GetInstance()->GetWarnings();
    if (index < 0 || index >= int(warnings.size())) {
        DebugPrintf("EditorInterface: map warning %d does not exist\n", index);
        return;
    }
    // Taken as a copy, so the position does not depend on the warning list staying unchanged
    // during the world calls below.
    const V3D at = warnings[size_t(index)].position;
    cWorld* world = GetWorld();
    if (!world)
        return;
    world->SetCamera(0, "EditorCamera");
    cEntity* entity = world->FindEntity("EditorCamera");
    // The type is checked before the cast below. A static_cast tests nothing by itself, so an
    // entity of another type under this name would be used as a camera.
    if (!entity || !entity->IsTypeHash(EntityType::Cam))
        return;
    cCamControl* camera = static_cast<cCamControl*>(entity);
    camera->GetCamera()->angles = V3D(0.0f, 0.0f, 0.0f);
    // With the angles at zero the camera is set back 200 units along z only. A warning at (10, 5,
    // 300) puts it at (10, 5, 100).
    camera->SetPosition(V3D(at.x, at.y, at.z - 200.0f));
}

// The interface keeps the dialog and deletes it in its destructor, so callers must not delete what
// they get. Names are not compared: a second call with the same name makes a second dialog.
CPropertiesDialog* CEditorInterface::CreatePropertiesDialog(const char* name, int x, int y) {
    CPropertiesDialog* dialog = new CPropertiesDialog(name);
    dialog->SetLocation(x, y);
    m_dialogs.push_back(dialog);
    return dialog;
}

// Drops the menu together with its label-to-script map, as one is of no use without the other.
// Both are reset, so it can be called again or with no menu made.
void CEditorInterface::DestroyPopup() {
    if (m_popup)
        DestroyPopupMenu(m_popup);
    m_popup = 0;
    delete m_popupItems;
    m_popupItems = nullptr;
}

// The returned text belongs to the map and is good only until DestroyPopup, which also runs when a
// script makes a new popup. Null means that no script is stored under the key.
const char* CEditorInterface::PopupScript(const std::string& key) const {
    if (!m_popupItems)
        return nullptr;
    auto it = m_popupItems->find(key);
    return it == m_popupItems->end() ? nullptr : it->second.c_str();
}

// Turns a chosen item back into its stored script. The key is rebuilt from the labels: an item of
// the main menu uses its own label, and one in a sub menu uses the parent's label, a slash and its
// own, so Delete under Edit becomes "Edit/Delete". AddPopUpMenuItem_SubMenuItem_String must store
// its keys in the same form.
void CEditorInterface::OnPopupMenuCommand(PopupMenu menu, int position) {
    if (!m_popup || !menu)
        return;
    std::string key;
    if (menu == m_popup) {
        key = PopupItemLabel(menu, position).substr(0, 511);
    } else {
        // A sub menu does not come with its parent's position, so the main menu's items are
        // searched for the one that opens it. Only one level is searched; a menu nested deeper is
        // ignored.
        const int count = PopupItemCount(m_popup);
        int parent = -1;
        for (int i = 0; i < count && parent < 0; ++i)
            if (PopupItemSubMenu(m_popup, i) == menu)
                parent = i;
        if (parent < 0)
            return;
        key = PopupItemLabel(m_popup, parent).substr(0, 255) + "/" + PopupItemLabel(menu, position).substr(0, 255);
    }
    const char* script = PopupScript(key);
    IEditorHost* host = GetEditorHost();
    if (!script || !host)
        return;
    // The text goes to the host as a request; nothing here runs it.
    host->Requests().popupCommand = true;
    host->Requests().popupText = script;
}

int CEditorInterface::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name)
        return 0;
    // Null arguments make this a question, not a call: 1 if the method exists, 0 if not, and
    // nothing is run.
    if (!args)
        return KnownMethod(name) ? 1 : 0;
    const std::string method = name;
    bool known = false;
    // The three groups are tried in turn until one claims the name. The separate flag is needed
    // because 0 results is also a normal answer from a method that did its work or refused its
    // arguments; without it, such a call would be passed on to the next group.
    int results = CallPopup(method, args, state, &known);
    if (!known)
        results = CallHost(method, args, state, &known);
    if (!known)
        results = CallOwn(method, args, state, &known);
    return known ? results : 0;
}

int CEditorInterface::CallPopup(const std::string& name, const sArgCollection* args, lua_State* state, bool* known) {
    *known = true;
    cScriptArgs in(args);
    char label[kText], script[512];
    if (name == "CreatePopUpMenu") {
        if (!Exact(in, ""))
            return 0;
        // One popup exists at a time. The old menu and its scripts go first, so labels from the
        // last menu cannot answer for the new one.
        DestroyPopup();
        m_popup = CreatePopupMenu();
        m_popupItems = new std::unordered_map<std::string, std::string>;
        const bool ok = m_popup && SetPopupMenuInfo(m_popup, {28, 0x80000010u, 0x08000000u});
        return ScriptPushResults(state, "i", ok ? 1 : 0);
    }
    if (name == "AddPopUpMenuItem_String") {
        if (!Exact(in, "ss") || !in.ReadString(label, kText) || !in.ReadString(script, sizeof(script)))
            return 0;
        int position = -1;
        if (m_popup) {
            // The count before appending is the zero-based place of the new item, and that is what
            // the script gets back. The id handed to the menu is one higher: the third item has
            // position 2 and id 3. Without a menu the result is -1.
            position = PopupItemCount(m_popup);
            AppendPopupItem(m_popup, label, unsigned(position + 1));
            // Scripts are found by label, and emplace keeps an entry that is already there. Labels
            // within one menu should therefore differ: a second item with the same label would get
            // the first one's script.
            m_popupItems->emplace(label, script);
        }
        return ScriptPushResults(state, "i", position);
    }
    if (name == "AddPopUpMenuItem_Separator") {
        if (!Exact(in, ""))
            return 0;
        int position = -1;
        if (m_popup) {
            position = PopupItemCount(m_popup);
            AppendPopupSeparator(m_popup, unsigned(position + 1));
        }
        return ScriptPushResults(state, "i", position);
    }
    if (name == "AddPopUpMenuItem_SubMenu") {
        if (!Exact(in, "s") || !in.ReadString(label, kText))
            return 0;
        int position = -1;
        if (m_popup) {
            position = PopupItemCount(m_popup);
            // The new sub menu starts empty and has no script of its own. As the last item, it is
            // where the SubMenuItem methods add until another main item follows.
            AppendPopupSubMenu(m_popup, CreatePopupMenu(), label);
        }
        return ScriptPushResults(state, "i", position);
    }
    if (name == "AddPopUpMenuItem_SubMenuItem_String" || name == "AddPopUpMenuItem_SubMenuItem_Separator") {
        const bool text = name == "AddPopUpMenuItem_SubMenuItem_String";
        if (text ? (!Exact(in, "ss") || !in.ReadString(label, kText) || !in.ReadString(script, sizeof(script)))
                 : !Exact(in, ""))
            return 0;
        // Sub items always go into the last item of the main menu, so a script must fill one sub
        // menu before it adds the next main item. If the last item opens no sub menu, or there is
        // no menu, the script gets -1.
        const int count = m_popup ? PopupItemCount(m_popup) : 0;
        const PopupMenu sub = count > 0 ? PopupItemSubMenu(m_popup, count - 1) : 0;
        if (!sub)
            return ScriptPushResults(state, "i", -1);
        const int position = PopupItemCount(sub);
        if (text) {
            AppendPopupItem(sub, label, unsigned(position + 1));
            // The parent's label is read back from the menu, as OnPopupMenuCommand does, so both
            // build the same key.
            m_popupItems->emplace(PopupItemLabel(m_popup, count - 1) + "/" + label, script);
        } else {
            AppendPopupSeparator(sub, unsigned(position + 1));
        }
        return ScriptPushResults(state, "i", position);
    }
    if (name == "ShowPopUpMenu") {
        if (!Exact(in, ""))
            return 0;
        cScorer* layer = GetScorerLayer(0);
        cScorerItem* cursor = layer ? layer->cursorItem : nullptr;
        if (!cursor || !m_popup)
            return ScriptPushResults(state, "i", 0);
        int left = 0, top = 0, width = 640, height = 480;
        GetMainWindowClientRect(&left, &top, &width, &height);
        // The cursor is kept in a 640 by 480 layout and is scaled to the real client area. With
        // the left edge at 100 and a width of 1280, a cursor x of 320 gives 100 + 320 * 1280 / 640
        // = 740. Multiplying before dividing keeps the whole-number division from losing the
        // scale.
        const int x = left + Whole(cursor->x) * width / 640;
        const int y = top + Whole(cursor->y) * height / 480;
        PopupChoice choice;
        const bool shown = TrackPopupMenu(m_popup, x, y, &choice);
        // A menu that was shown but from which nothing was chosen has no menu in the choice. No
        // command is sent then, yet the script still gets 1.
        if (shown && choice.menu)
            OnPopupMenuCommand(choice.menu, choice.position);
        return ScriptPushResults(state, "i", shown ? 1 : 0);
    }
    *known = false;
    return 0;
}

int CEditorInterface::CallHost(const std::string& name, const sArgCollection* args, lua_State* state, bool* known) {
    *known = true;
    cScriptArgs in(args);
    IEditorHost* host = GetEditorHost();
    char a[kText], b[512];
    float n = 0, m = 0, k = 0;
    // The method name itself is the question passed to the host, so a new one needs only a line in
    // the table, plus a host that answers it. Without a host the answer is 0.
    for (const char* question : kGeometryQuestions) {
        if (name == question) {
            if (!Exact(in, ""))
                return 0;
            return ScriptPushResults(state, "i", host ? host->GetGeometry(question) : 0);
        }
    }
    // Methods that give a control.
    if (name == "AddButtonToolBar" || name == "AddSplitButtonToolBar" || name == "AddMenu" ||
        name == "AddSubMenuItem") {
        if (!Prefix(in, "ssf") || !in.ReadString(a, kText) || !in.ReadString(b, kText) || !in.ReadFloat(&n))
            return 0;
        if (!host)
            return 0;
        // The number reaches the two tool bar methods as it is, but the two menu methods as a
        // whole number: 3.7 stays 3.7 for a button and becomes 3 for a menu.
        EditorControl c = name == "AddButtonToolBar"        ? host->AddButtonToolBar(a, b, n)
                          : name == "AddSplitButtonToolBar" ? host->AddSplitButtonToolBar(a, b, n)
                          : name == "AddMenu"               ? host->AddMenu(a, b, Whole(n))
                                                            : host->AddSubMenuItem(a, b, Whole(n));
        return PushControl(state, c);
    }
    if (name == "AddComboBox") {
        if (!Prefix(in, "sf") || !in.ReadString(a, kText) || !in.ReadFloat(&n))
            return 0;
        return host ? PushControl(state, host->AddComboBox(a, n)) : 0;
    }
    if (name == "AddComboBoxElement") {
        if (!Prefix(in, "ssff") || !in.ReadString(a, kText) || !in.ReadString(b, kText) || !in.ReadFloat(&n) ||
            !in.ReadFloat(&m))
            return 0;
        return host ? PushControl(state, host->AddComboBoxElement(a, b, Whole(n), Whole(m))) : 0;
    }
    if (name == "AddElementToSplit") {
        if (!Prefix(in, "ssfff") || !in.ReadString(a, kText) || !in.ReadString(b, kText) || !in.ReadFloat(&n) ||
            !in.ReadFloat(&m) || !in.ReadFloat(&k))
            return 0;
        // The first number is a flag and is sent as exactly 1 or 0, so 2.5 arrives as 1; the other
        // two pass unchanged.
        return host ? PushControl(state, host->AddElementToSplit(a, b, n != 0.0f ? 1.0f : 0.0f, m, k)) : 0;
    }
    if (name == "AddToolStrip") {
        if (!Prefix(in, "f") || !in.ReadFloat(&n))
            return 0;
        return host ? PushControl(state, host->AddToolStrip(Whole(n))) : 0;
    }
    if (name == "AddSubSubMenuItem" || name == "GetMenuItem") {
        const bool sub = name == "AddSubSubMenuItem";
        // The two methods share a body but not their strictness: AddSubSubMenuItem allows extra
        // arguments after the two strings, GetMenuItem does not.
        if (!(sub ? Prefix(in, "ss") : Exact(in, "ss")) || !in.ReadString(a, kText) || !in.ReadString(b, kText))
            return 0;
        if (!host)
            return 0;
        return PushControl(state, sub ? host->AddSubSubMenuItem(a, b) : host->GetMenuItem(a, b));
    }
    // Separators take any arguments.
    if (name == "AddSubMenuSeparator" || name == "AddSubSubMenuSeparator") {
        if (host) {
            if (name == "AddSubMenuSeparator")
                host->AddSubMenuSeparator();
            else
                host->AddSubSubMenuSeparator();
        }
        return 0;
    }
    if (name == "AddTemplateControl" || name == "SetVisibleTemplateMembers") {
        if (!Exact(in, "fs") || !in.ReadFloat(&n) || !in.ReadString(a, kText))
            return 0;
        if (host) {
            if (name == "AddTemplateControl")
                host->AddTemplateControl(n != 0.0f, a);
            else
                host->SetVisibleTemplateMembers(n != 0.0f, a);
        }
        return 0;
    }
    if (name == "AddPresetFunc") {
        if (!Exact(in, "ss") || !in.ReadString(a, kText) || !in.ReadString(b, sizeof(b)))
            return 0;
        if (host)
            host->AddPresetFunc(a, b);
        return 0;
    }
    if (name == "AddPresetFuncParam" || name == "SetPresetFuncParamLabel" || name == "AddSectorToList") {
        if (!Exact(in, "sf") || !in.ReadString(a, kText) || !in.ReadFloat(&n))
            return 0;
        if (host) {
            if (name == "AddPresetFuncParam")
                host->AddPresetFuncParam(a, Whole(n));
            else if (name == "SetPresetFuncParamLabel")
                host->SetPresetFuncParamLabel(a, Whole(n));
            else
                host->AddSectorToList(a, n != 0.0f);
        }
        return 0;
    }
    if (name == "GetVisibleTemplateMembers") {
        if (!Exact(in, "s") || !in.ReadString(a, kText))
            return 0;
        return ScriptPushResults(state, "b", host ? host->GetVisibleTemplateMembers(a) : false);
    }
    if (name == "UpdateCallbackControls" || name == "ClearCallbackControls" || name == "ClearProperties" ||
        name == "InitSectorPanels") {
        if (!Exact(in, ""))
            return 0;
        if (host) {
            if (name == "UpdateCallbackControls")
                host->UpdateCallbackControls();
            else if (name == "ClearCallbackControls")
                host->ClearCallbackControls();
            else if (name == "ClearProperties")
                host->ClearProperties();
            else
                host->InitSectorPanels();
        }
        return 0;
    }
    if (name == "UpdateProperties") {
        cBaseScriptType* helper = nullptr;
        if (!Exact(in, "o") || !in.ReadObject(&helper))
            return 0;
        // The host finds the helper by its name.
        const char* helperName = "";
        // An object that is not an editor helper leaves the name empty, and the host is still
        // called with it. The cast also copes with a null object.
        if (auto* h = dynamic_cast<CEditorHelper*>(helper))
            helperName = h->GetName();
        if (host)
            host->UpdateProperties(helperName ? helperName : "");
        return 0;
    }
    static const char* const kPairs[] = {"SetPosGameWindow",   "SetPosSectorPresetWindow", "SetSizeGameWindow",
                                         "SetPosEditorWindow", "SetSizeEditorWindow",      "SetCustomColor"};
    // Each of these sends its own name and two whole numbers to the host, so they differ only in
    // the table entry. Whole here limits the script numbers first; IEditorHost::Whole then wraps
    // them for sending.
    for (const char* pair : kPairs) {
        if (name != pair)
            continue;
        if (!Exact(in, "ff") || !in.ReadFloat(&n) || !in.ReadFloat(&m))
            return 0;
        if (host)
            host->Send(pair, {IEditorHost::Whole(Whole(n)), IEditorHost::Whole(Whole(m))});
        return 0;
    }
    if (name == "SetTabSize" || name == "SetConsoleSize" || name == "GetCustomColor") {
        if (!Exact(in, "f") || !in.ReadFloat(&n))
            return 0;
        if (name == "GetCustomColor")
            return ScriptPushResults(state, "i", host ? host->GetCustomColor(Whole(n)) : 0);
        if (host) {
            if (name == "SetTabSize")
                host->SetTabSize(Whole(n));
            else
                host->SetConsoleSize(Whole(n));
        }
        return 0;
    }
    *known = false;
    return 0;
}

int CEditorInterface::CallOwn(const std::string& name, const sArgCollection* args, lua_State* state, bool* known) {
    *known = true;
    cScriptArgs in(args);
    char text[kText];
    float n = 0, m = 0;
    if (name == "NewCallback" || name == "GetCallback" || name == "DeleteCallback") {
        if (!Prefix(in, "s") || !in.ReadString(text, kText))
            return 0;
        if (name == "DeleteCallback")
            return ScriptPushResults(state, "b", DeleteCallback(text));
        // Asking for a new callback under a name in use gives the script no result, not the
        // existing callback; GetCallback fetches that one. The callback stays owned by the
        // interface's list, so DeleteCallback also ends the object a script may still hold.
        CEditorHelperCallbackFunction* callback = name == "NewCallback" ? NewCallback(text) : GetCallback(text);
        return callback ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(callback)) : 0;
    }
    if (name == "ShowTree" || name == "LookAtCalled" || name == "BringToCameraCalled" || name == "SelectModeCalled") {
        if (!Exact(in, ""))
            return 0;
        if (IEditorHost* host = GetEditorHost()) {
            // The nested choice yields the flag itself, not a copy of it, so the assignment at its
            // end sets the chosen request to true. The method does no more than that: the action
            // is left to whoever reads the requests.
            EditorHostRequests& r = host->Requests();
            (name == "ShowTree"       ? r.showTree
             : name == "LookAtCalled" ? r.lookAtKey
             : name == "BringToCameraCalled" ? r.bringToCameraKey
                                             : r.selectKey) = true;
        }
        return 0;
    }
    if (name == "GetMaxSectors") {
        return Exact(in, "") ? ScriptPushResults(state, "i", int(MAX_SECTORS)) : 0;
    }
    if (name == "GetSectorFromArray") {
        int sector = -1;
        // The index is truncated, so 2.9 reads entry 2. A bad index gives no result at all, while
        // an empty entry gives -1, so a script can tell the two apart.
        if (!Exact(in, "f") || !in.ReadFloat(&n) || !GetSectorEntry(Whole(n), &sector))
            return 0;
        return ScriptPushResults(state, "i", sector);
    }
    if (name == "SetSectorFromArray") {
        // The script gets no result whether the entry was stored or refused; a refused index shows
        // only in the debug output.
        if (Exact(in, "ff") && in.ReadFloat(&n) && in.ReadFloat(&m))
            SetSectorEntry(Whole(n), Whole(m));
        return 0;
    }
    if (name == "ClearSectorArray") {
        if (Exact(in, ""))
            ClearSectorArray();
        return 0;
    }
    *known = false;
    return 0;
}

// Builds the Windows message box style from the constants' names. Unknown or missing buttons give
// 0, a single OK button. The button value sits in the lowest hex digit and the icon in the next,
// so they combine without touching: MB_YESNO with MB_ICONQUESTION is 0x4 | 0x20 = 0x24.
unsigned EditorMessageBoxStyle(const char* buttons, const char* icon) {
    const std::string b = buttons ? buttons : "", i = icon ? icon : "";
    unsigned style = b == "MB_OKCANCEL"            ? 0x1u
                     : b == "MB_ABORTRETRYIGNORE"  ? 0x2u
                     : b == "MB_YESNOCANCEL"       ? 0x3u
                     : b == "MB_YESNO"             ? 0x4u
                     : b == "MB_RETRYCANCEL"       ? 0x5u
                     : b == "MB_CANCELTRYCONTINUE" ? 0x6u
                                                   : 0x0u;
    if (i.empty())
        return style;
    if (i == "MB_ICONEXCLAMATION" || i == "MB_ICONWARNING")
        return style | 0x30u;
    if (i == "MB_ICONQUESTION")
        return style | 0x20u;
    if (i == "MB_ICONSTOP" || i == "MB_ICONERROR" || i == "MB_ICONHAND")
        return style | 0x10u;
    // Any other icon name that is not empty ends up as the information icon; only an empty or null
    // one gives a box without an icon.
    return style | 0x40u;
}

int EditorMessageBox(const char* text, const char* buttons, const char* icon) {
    return MessageBox(text ? text : "", "Editor", EditorMessageBoxStyle(buttons, icon));
}

// Makes the property types global numbers in Lua, counted from 1 in table order: ESD_BOOLEAN is 1
// and ESD_EMPTYLINE is 14. The order is therefore the value, and a name put in the middle would
// shift all that follow. The loop bound must match the table's length.
void RegisterPropertyTypeConstants(lua_State* state) {
    if (!state)
        return;
    static const char* const kNames[] = {"ESD_BOOLEAN",   "ESD_INTEGER",      "ESD_FLOAT",       "ESD_STRING",
                                         "ESD_VECTOR4D",  "ESD_ENUM_LIST",    "ESD_TEXT_LIST",   "ESD_COLOR",
                                         "ESD_EDIT_LIST", "ESD_SLIDE",        "ESD_CALLBACK_LIST", "ESD_DOUBLE_LIST",
                                         "ESD_BUTTON",    "ESD_EMPTYLINE"};
    for (int i = 0; i < 14; ++i) {
        lua_pushnumber(state, lua_Number(i + 1));
        // Setting the global also takes the number off the stack, so the stack ends as high as it
        // began.
        lua_setglobal(state, kNames[i]);
    }
}

// Fills the hook table through which lower layers reach the editor without depending on its
// classes. The hooks look up their object on each call instead of holding a pointer, so they keep
// working after the interface is released and made again.
void InstallEditorHooks() {
    EditorHooks& hooks = GetEditorHooks();
    hooks.collisionGroupVisible = [](int group) { return CEditorInterface::GetInstance()->IsCollisionGroupVisible(group); };
    hooks.fxEditorStep = [](float step) { GetFXEditorController()->Update(step); };
    hooks.fxEditorRelease = DestroyFXEditorController;
    hooks.storedCameraPosition = [] { return CEditorInterface::GetInstance()->originalPositionUserView; };
    hooks.viewCentre = [] { return CEditorInterface::GetInstance()->viewCentre; };
    hooks.helpers = [](std::vector<sEditorHelper>* out) {
        // Cleared before the manager is looked for, so a caller's reused vector does not keep old
        // helpers when there is no manager. HasInstance is asked first because GetInstance would
        // create one just to list nothing.
        out->clear();
        if (!CEditorHelperManager::HasInstance())
            return;
        CEditorHelperManager* m = CEditorHelperManager::GetInstance();
        // Walks the ring of all helpers, so the records come out in creation order, and at most
        // one of them is marked as selected.
        FOR_EACH_EDITOR_HELPER(m->All(), helper) {
            out->push_back(DescribeHelper(helper, helper == m->GetSelectedHelper()));
        }
    };
    // Returns false without a manager or a selection and then leaves the caller's three numbers
    // untouched, so the result must be checked before they are used.
    hooks.selectedHelperPosition = [](float out[3]) {
        const CEditorHelper* selected =
            CEditorHelperManager::HasInstance() ? CEditorHelperManager::GetInstance()->GetSelectedHelper() : nullptr;
        if (!selected)
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = selected->Pos()[i];
        return true;
    };
    InstallEditorEngineCalls();
    InstallGrassBuilder();
}
