// The editor helper manager.
#include "EditorInterface/EditorHelperManager.h"

#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "EditorInterface/Host/EditorHost.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/SceneController.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Null until the first GetInstance and again once DeleteInstance has begun. HasInstance tests it
// without creating a manager.
CEditorHelperManager* g_manager = nullptr;

constexpr int kText = 256;

// A null a matches nothing, so callers can pass a name unchecked. b must not be null.
bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// CallFunction answers to these names and hands others to the base class. A new method needs an
// entry here as well as a branch there, because the code after the last branch treats what is left
// as one of the two counters.
const char* const kMethods[] = {"CreateHelper",    "GetHelperByName",       "SetHelperSelected",
                                "SetVisible",      "AddSubPhysType",        "ProcessHelpers",
                                "ProcessHelpersTwoPass", "NumHelpers",      "NumHelpersSelected"};

// The fixed camera entity of a helper's name, when the world holds one.
cFixedCameraEntity* CameraOf(const CEditorHelper* helper) {
    cWorld* world = GetWorld();
    cEntity* entity = world ? world->FindEntity(helper->GetName()) : nullptr;
    // No world, no entity of that name and an entity of another class all end as null, since the
    // cast passes null through.
    return dynamic_cast<cFixedCameraEntity*>(entity);
}

} // namespace

CEditorHelperManager::CEditorHelperManager() : m_all(this), m_selection(this), m_visible(this) {}

CEditorHelperManager::~CEditorHelperManager() {
    // Runs while the three rings still exist: members are destroyed only after this body, and the
    // helpers' nodes point into those rings.
    DeleteAllHelpers();
}

CEditorHelperManager* CEditorHelperManager::GetInstance() {
    if (!g_manager)
        g_manager = new CEditorHelperManager;
    return g_manager;
}

bool CEditorHelperManager::HasInstance() {
    return g_manager != nullptr;
}

void CEditorHelperManager::DeleteInstance() {
    CEditorHelperManager* manager = g_manager;
    // Cleared before the delete, so code that runs while the helpers are being destroyed finds
    // HasInstance false instead of reaching a half-destroyed manager.
    g_manager = nullptr;
    delete manager;
}

CEditorHelper* CEditorHelperManager::CreateHelper(const char* name, const char* type, const float position[3],
                                                  const float angles[3]) {
    CEditorHelper* helper = new CEditorHelper(this, name, type, position, angles);
    helper->Shared().SetObject(helper);
    // Joining at the back keeps the ring in creation order. Names are not checked for duplicates,
    // so of two helpers with one name GetHelperByName returns the older.
    m_all.PushBack(&helper->m_nodeAll);
    return helper;
}

CEditorHelper* CEditorHelperManager::GetHelperByName(const char* name) const {
    FOR_EACH_EDITOR_HELPER(m_all, helper) {
        // A null name is compared as the empty string.
        if (!std::strcmp(helper->GetName(), name ? name : ""))
            return helper;
    }
    return nullptr;
}

void CEditorHelperManager::SetHelperSelected(CEditorHelper* helper) {
    // The scene controller can veto the change, and that covers deselecting with null too. Callers
    // can't assume that m_selected is the helper they passed.
    if (CSceneController* scene = GetActiveSceneController())
        if (!scene->canSelectOtherHelpers)
            return;
    // Selecting the current helper again does nothing: no callbacks run, and it is not put back
    // into the multiple selection.
    if (helper == m_selected)
        return;
    IEditorHost* host = GetEditorHost();
    if (helper && host && Is(helper->GetHelperType(), "Camera")) {
        if (cFixedCameraEntity* camera = CameraOf(helper)) {
            host->SetCameraItem(helper->GetName());
            host->SetCameraName(camera->GetSectorPreset());
        }
    }
    FOR_EACH_EDITOR_HELPER(m_all, each) {
        each->SetHighlighted(false);
    }
    // The old helper's deselect call runs while m_selected still names it, so a script reading
    // oHelperSelected there gets the helper being left.
    if (m_selected)
        m_selected->Shared().CallOnDeselect();
    m_selected = helper;
    if (!helper)
        return;
    // Emptied before the select call below, so whatever that call puts there stays. Selecting null
    // has already returned and leaves the host's properties alone.
    if (host)
        host->ClearProperties();
    helper->SetHighlighted(true);
    helper->Shared().duplicateLatch = false;
    helper->Shared().CallOnSelect();
    // The single selection also joins the multiple selection, and earlier members stay in it.
    // Selecting A and then B leaves both in the ring with B as m_selected.
    helper->SetInMultipleSelection(true);
}

void CEditorHelperManager::SetHelperSubType(CEditorHelper* helper, const char* text) {
    if (helper)
        std::snprintf(helper->Shared().SubType, CEditorHelper::TEXT, "%s", text ? text : "");
}

void CEditorHelperManager::ProcessHelpers(const char* function) {
    cPy_Function call;
    call.SetFunc(function);
    FOR_EACH_EDITOR_HELPER(m_all, helper) {
        // The call object is reused for all helpers, so without this the second call would receive
        // two arguments, the first helper and its own.
        call.ClearArgs();
        call.PushObject(helper);
        call.Call(false);
    }
    call.ClearArgs();
}

void CEditorHelperManager::DeleteHelper(CEditorHelper* helper) {
    helper->SetHighlighted(false);
    // Must come before the delete, or m_selected would dangle. The deselect call is not made on
    // this path.
    if (m_selected == helper)
        m_selected = nullptr;
    delete helper;
}

void CEditorHelperManager::DeleteFlaggedHelpers() {
    bool deleted = false;
    // The second walk runs only when the first saw a helper-only flag or ran
    // scripts that may have set one: the editor view calls this every frame.
    bool onlyHelpers = false;
    FOR_EACH_EDITOR_HELPER(m_all, helper) {
        // Noted before the continue, because a helper carrying only this flag is skipped by the
        // rest of the loop body.
        onlyHelpers = onlyHelpers || helper->Shared().bToBeDeleteOnlyHelper;
        if (!helper->Shared().bToBeDelete)
            continue;
        helper->OnDelete.ClearArgs();
        helper->OnDelete.PushObject(helper);
        helper->OnDelete.Call(false);
        // The callback belongs to the helper and has it as an argument, so the list is emptied
        // while the helper still exists.
        helper->OnDelete.ClearArgs();
        DeleteHelper(helper);
        deleted = true;
    }
    if (deleted) {
        // Runs once per pass, after the flagged helpers are gone: three flagged helpers give three
        // calls of their own OnDelete and one of this. Helpers removed by the second walk trigger
        // neither.
        OnDelete.ClearArgs();
        OnDelete.Call(false);
    }
    if (!onlyHelpers && !deleted)
        return;
    FOR_EACH_EDITOR_HELPER(m_all, helper) {
        if (helper->Shared().bToBeDeleteOnlyHelper)
            DeleteHelper(helper);
    }
}

int CEditorHelperManager::SelectLastOfMultipleSelection() {
    // Taken before selecting, which can itself change the ring. The result derives from this
    // number: 3 members return 2, 1 returns 0, and an empty ring returns -1 after deselecting.
    const int count = m_selection.Count();
    if (count == 0) {
        SetHelperSelected(nullptr);
        return -1;
    }
    CEditorHelper* last = m_selection.Last();
    SetHelperSelected(last);
    // Selecting may have linked the helper, so it is taken out afterwards. It can thus remain
    // m_selected without being in the multiple selection.
    if (count == 1)
        last->SetInMultipleSelection(false);
    return count - 1;
}

void CEditorHelperManager::DeleteAllHelpers() {
    // Fetches the first helper anew each round instead of walking the ring. The loop ends only
    // because deleting a helper takes it out of m_all. No OnDelete script is called here.
    while (CEditorHelper* first = m_all.First())
        DeleteHelper(first);
    m_selected = nullptr;
}

// The preset lives in two places, the world's camera entity and the helper's own property, and
// each is updated even if the other is absent. The text must not be null.
void CEditorHelperManager::SetCameraSectorPreset(CEditorHelper* helper, const char* text) {
    if (cFixedCameraEntity* camera = CameraOf(helper)) {
        char preset[kText];
        std::snprintf(preset, sizeof(preset), "%s", text);
        camera->SetSectorPreset(preset);
    }
    for (int i = 0; i < CEditorHelper::MAX_DATA; ++i) {
        CEditorSharedData* p = helper->GetProperty(i);
        // The type test is what makes the cast below valid. Only the first matching slot is
        // written.
        if (p && p->GetType() == ESD_STRING && Is(p->GetName(), "Sector Preset")) {
            static_cast<CEditorSharedString*>(p)->SetData(text);
            break;
        }
    }
}

void CEditorHelperManager::SetSelectedCameraSectorPreset(const char* text) {
    const char* preset = text ? text : "";
    if (m_selected && Is(m_selected->GetHelperType(), "Camera")) {
        SetCameraSectorPreset(m_selected, preset);
        if (IEditorHost* host = GetEditorHost())
            host->ClearProperties();
    }
    // Unlike the selected helper above, ring members are not filtered by type. One with neither a
    // camera entity nor such a property is left unchanged.
    FOR_EACH_EDITOR_HELPER(m_selection, helper) {
        SetCameraSectorPreset(helper, preset);
    }
}

void CEditorHelperManager::DuplicateSelection() {
    CEditorHelper* selected = m_selected;
    if (!selected)
        return;
    auto duplicate = [this] {
        OnCreateDuplicatedHelper.ClearArgs();
        OnCreateDuplicatedHelper.Call(false);
        // The copy is taken to be whatever is selected once the script returns, so the script has
        // to select the helper it makes.
        if (CEditorHelper* made = m_selected) {
            RecentreVolumeBox(made);
            // Set last, because SetHelperSelected clears the latch of the helper it selects.
            made->Shared().duplicateLatch = true;
        }
    };
    // A count of 0 belongs here too, since a helper can be selected without being in the ring.
    if (m_selection.Count() <= 1) {
        // The original goes back to where the drag began; the copy takes the move.
        for (int i = 0; i < 3; ++i)
            selected->Shared().position[i] = selected->OldPos[i];
        duplicate();
        return;
    }
    // The helpers of the selection as they stand now: the duplication selects others.
    std::vector<cWeakRef> helpers;
    FOR_EACH_EDITOR_HELPER(m_selection, helper) {
        helpers.emplace_back(helper);
    }
    for (cWeakRef& ref : helpers) {
        // Null once a script run for an earlier helper has deleted this one. The static cast holds
        // because only helpers were stored.
        auto* helper = static_cast<CEditorHelper*>(ref.Get());
        if (!helper)
            continue;
        float saved[3];
        for (int i = 0; i < 3; ++i)
            saved[i] = helper->Shared().position[i];
        // Makes this helper the current one, so the duplication script finds it as
        // oHelperSelected.
        SetHelperSelected(helper);
        duplicate();
        // The script may have deleted the original, so the reference is asked again before the
        // pointer is used.
        if (!ref.Get())
            continue;
        // The original leaves the multiple selection while a copy the script selected has joined
        // it, so duplicating A, B and C leaves their copies selected.
        helper->SetInMultipleSelection(false);
        // Restores what the scripts may have moved, and sets OldPos to the same point so both
        // agree.
        for (int i = 0; i < 3; ++i)
            helper->OldPos[i] = helper->Shared().position[i] = saved[i];
        helper->Shared().duplicateLatch = true;
    }
}

// Script members and methods ---------------------------------------------------------------------

bool CEditorHelperManager::AccessString(const char* name, const char** value, bool set) {
    cPy_Function* function = Is(name, "OnDelete")                   ? &OnDelete
                             : Is(name, "OnCreateDuplicatedHelper") ? &OnCreateDuplicatedHelper
                                                                    : nullptr;
    if (!function)
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        function->SetFunc(*value);
    else
        *value = function->GetName();
    return true;
}

bool CEditorHelperManager::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Read-only for scripts: a write goes to the base class.
    if (!Is(name, "oHelperSelected") || set)
        return cBaseScriptType::AccessObject(name, value, set);
    *value = m_selected;
    return true;
}

int CEditorHelperManager::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    bool known = false;
    for (const char* m : kMethods)
        known = known || Is(name, m);
    // Without arguments nothing is run: a known name just answers 1.
    if (!known || !args)
        return known ? 1 : cBaseScriptType::CallFunction(name, args, state);
    cScriptArgs in(args);
    const std::string letters = in.GetLetters();
    char a[kText], b[kText];
    if (Is(name, "CreateHelper")) {
        // The letters give the argument types in order and must match exactly, so a missing or
        // extra argument ends the call with no results.
        if (letters != "ss" || !in.ReadString(a, kText) || !in.ReadString(b, kText))
            return 0;
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(CreateHelper(a, b)));
    }
    if (Is(name, "GetHelperByName")) {
        if (letters != "s" || !in.ReadString(a, kText))
            return 0;
        CEditorHelper* helper = GetHelperByName(a);
        return helper ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(helper)) : 0;
    }
    if (Is(name, "SetHelperSelected")) {
        cBaseScriptType* object = nullptr;
        if (letters != "o" || !in.ReadObject(&object))
            return 0;
        auto* helper = dynamic_cast<CEditorHelper*>(object);
        // A null object passes and deselects, while an object of another class is refused.
        if (object && !helper)
            return 0;
        SetHelperSelected(helper);
        // Returns the object passed in, even when the scene controller refused the change.
        return ScriptPushResults(state, "o", object);
    }
    if (Is(name, "SetVisible")) {
        int flag = 0;
        float number = 0;
        // The body is empty because ReadInt has already filled flag in the condition.
        if (letters == "i" && in.ReadInt(&flag)) {
        } else if (letters == "f" && in.ReadFloat(&number)) {
            flag = ScriptNumberToInt(number);
        } else {
            return 0;
        }
        FOR_EACH_EDITOR_HELPER(m_all, helper) {
            helper->SetVisible(flag != 0);
        }
        return 0;
    }
    if (Is(name, "AddSubPhysType")) {
        cBaseScriptType* object = nullptr;
        if (letters != "os" || !in.ReadObject(&object) || !in.ReadString(a, kText))
            return 0;
        // An object that is not a helper becomes null here, which SetHelperSubType ignores.
        SetHelperSubType(dynamic_cast<CEditorHelper*>(object), a);
        return 0;
    }
    if (Is(name, "ProcessHelpers")) {
        if (letters == "s" && in.ReadString(a, kText))
            ProcessHelpers(a);
        return 0;
    }
    if (Is(name, "ProcessHelpersTwoPass")) {
        // The first function visits all helpers before the second starts: for A and B the order is
        // a(A), a(B), b(A), b(B).
        if (letters == "ss" && in.ReadString(a, kText) && in.ReadString(b, kText)) {
            ProcessHelpers(a);
            ProcessHelpers(b);
        }
        return 0;
    }
    // Only NumHelpers and NumHelpersSelected get this far, and neither takes arguments.
    if (!letters.empty())
        return 0;
    return ScriptPushResults(state, "i", Is(name, "NumHelpers") ? NumHelpers() : NumHelpersSelected());
}
