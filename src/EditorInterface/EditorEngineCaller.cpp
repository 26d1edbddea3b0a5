// The engine's calls for the editor host.
#include "EditorInterface/EditorEngineCaller.h"

#include "EditorInterface/EditorClipBoard.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/FXEditorController.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/GrassBuilder.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/EditorSceneTester.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/SectorPresets.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/FileDialog.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// Gives the editor host one object through which it reaches callbacks, configuration variables,
// presets, dialogs, testers and the effect editor. A call checks or converts its arguments where
// needed, hands the work to a manager or free function, and turns the result into a plain bool,
// count or string. The callback walk keeps state in the object between calls: a reset starts it,
// NextCallback advances it, and DeleteCallback repairs it. Preset edits go to the managers, and
// saving them is a separate call. Sector and shader presets are saved by their own code,
// environment presets by a script function.
cPyGvar MainWindowKeyCall("MainWindowKeyCall", "", 0,
                          "Lua function to call when the editor calls the function 'OnMainEditorWindowKeyCall'");

// "Library.Function" through a one-shot handle; false when the text names none.
bool CallNamed(const char* name, const char* argument) {
    // The dot is tested before a handle is made, so a plain word such as "Save" is refused here,
    // while "EnviromentSettings.Save" goes on to the lookup.
    if (!name || !*name || !std::strchr(name, '.'))
        return false;
    cPy_Function function;
    if (!function.SetFunc(name))
        return false;
    // With no argument the list is not begun at all, and the function is called as it stands.
    if (argument) {
        function.BeginArgs();
        function.PushString(argument);
    }
    function.Call(true);
    // True means that the name resolved and the call was made; what the script itself returned is
    // not looked at.
    return true;
}

// The callers use the result directly, so the editor interface must exist before a callback is
// created, looked up, deleted or walked.
CEditorInterface* Interface() {
    return CEditorInterface::GetInstance();
}

// Shared body of the open and save dialogs. A null title becomes empty text, and a folder is
// appended to the working folder, so "Data" gives the working folder followed by "/Data". The path
// pointer may be null when only the yes or no matters.
bool Dialog(bool save, const char* title, std::string* path, const char* folder) {
    FileDialogRequest request;
    request.title = title ? title : "";
    request.folder = GetWorkingFolder();
    if (folder && *folder)
        request.folder += std::string("/") + folder;
    request.save = save;
    std::string chosen;
    // The chosen text is used only on success: the path is then cut to 1023 characters, and after
    // a cancel it is emptied, so a caller's earlier text does not survive.
    const bool ok = save ? ShowSaveFileDialog(request, &chosen) : ShowOpenFileDialog(request, &chosen);
    if (path)
        *path = ok ? chosen.substr(0, 1023) : std::string();
    return ok;
}

// The preset's folder, file and preset names, for the log lines of a failed save or reload.
void LogPresetFailure(const char* what, int type, int preset) {
    // Stays null when the preset has no material to visit. The names are then logged as empty
    // text, as they are for a material without shader data.
    CMaterial* found = nullptr;
    // The visitor has no captures, so the place for its result travels through the user pointer.
    auto first = [](CMaterial* m, int, void* user) {
        *static_cast<CMaterial**>(user) = m;
        return true;
    };
    ForEachPresetMaterial(type, preset, first, &found);
    const CMaterialShader* b = found ? found->shaderData : nullptr;
    DebugPrintf("Material Shader Preset can't be %s. (Path: %s) (File: %s) (Preset: %s)\n", what,
                b ? b->folder.c_str() : "", b ? b->file.c_str() : "", b ? b->preset.c_str() : "");
}

// Nine significant digits are enough for any float to be read back as the same float: 0.1f becomes
// "0.100000001" and 0.5f becomes "0.5".
std::string Real(float f) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(f));
    return text;
}

} // namespace

CEditorEngineCaller::~CEditorEngineCaller() {
    CEditorAnimTester::Release();
    CEditorSceneTester::Release();
}

CEditorHelperCallbackFunction* CEditorEngineCaller::NewCallback(const char* name) {
    return Interface()->NewCallback(name);
}

CEditorHelperCallbackFunction* CEditorEngineCaller::GetCallback(const char* name) {
    return Interface()->GetCallback(name);
}

bool CEditorEngineCaller::DeleteCallback(const char* name) {
    // A cursor on the deleted callback would dangle: the iteration resumes after it.
    CEditorHelperCallbackFunction* doomed = Interface()->GetCallback(name);
    // Both pointers can refer to the doomed record: the cursor when it was the last one handed
    // out, the resume pointer when an earlier deletion already moved the walk on to it. The
    // successor must be read before the record is deleted.
    if (doomed && (m_cursor == doomed || m_resume == doomed)) {
        m_resume = doomed->next;
        // With the cursor cleared, a null successor leaves both pointers null, and the walk ends
        // instead of starting over.
        m_cursor = nullptr;
    }
    return Interface()->DeleteCallback(name);
}

// With C, B and A from newest to oldest, the calls give C, B, A and then null. If B is deleted
// through DeleteCallback after it was handed out, the next call gives A from the resume pointer.
// After the end each further call gives null until ResetCallbackIterator.
CEditorHelperCallbackFunction* CEditorEngineCaller::NextCallback() {
    // A walk not yet begun and a finished one both have a null cursor; this flag alone tells them
    // apart.
    if (!m_started) {
        m_started = true;
        m_cursor = Interface()->GetFirstCallback();
    } else if (m_resume) {
        m_cursor = m_resume;
        m_resume = nullptr;
    } else if (m_cursor) {
        // Deleted by the scripts meanwhile: the walk ends rather than read a freed record.
        CEditorHelperCallbackFunction* f = Interface()->GetFirstCallback();
        // Only the address is compared. The old cursor is not read until it has been found in the
        // live list.
        while (f && f != m_cursor)
            f = f->next;
        m_cursor = f ? f->next : nullptr;
    }
    return m_cursor;
}

// A missing variable and one of another type both give false and leave the value alone. The value
// pointer may be null to ask only whether such a variable exists.
bool CEditorEngineCaller::GetIntVariable(const char* name, int* value) {
    cGvar* gvar = name ? FindGvar(name) : nullptr;
    if (!gvar || gvar->GetType() != GVAR_TYPE_INT)
        return false;
    if (value)
        *value = static_cast<cIGvar*>(gvar)->GetValue();
    return true;
}

bool CEditorEngineCaller::SetIntVariable(const char* name, int value) {
    cGvar* gvar = name ? FindGvar(name) : nullptr;
    // The type must be tested before the cast, which is valid only for an integer variable.
    if (!gvar || gvar->GetType() != GVAR_TYPE_INT)
        return false;
    // After the two checks the answer is SetValue's own, so false can also come from the variable
    // itself.
    return static_cast<cIGvar*>(gvar)->SetValue(value);
}

void CEditorEngineCaller::CallMainWindowKeyCall(const char* text) {
    cPy_Function& function = MainWindowKeyCall.GetFunction();
    // With no function configured the key text is dropped silently.
    if (!function.IsSet())
        return;
    function.BeginArgs();
    // Null is sent as empty text, so the script function gets one string argument in either case.
    function.PushString(text ? text : "");
    function.Call(false);
}

bool CEditorEngineCaller::SelectHelper(const char* name) {
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    CEditorHelper* helper = name ? manager->GetHelperByName(name) : nullptr;
    if (!helper)
        return false;
    manager->SetHelperSelected(helper);
    // The manager may decline the selection, so the result is read back from it instead of
    // assumed.
    return manager->GetSelectedHelper() == helper;
}

bool CEditorEngineCaller::RunScriptFunction(const char* name) {
    return CallNamed(name, nullptr);
}

bool CEditorEngineCaller::SetSectorLayerState(const char* preset, const char* sector, const char* layer, bool visible,
                                              bool shadow) {
    if (!preset || !sector || !layer)
        return false;
    // The bool returned below says only that all three names were given; it does not tell whether
    // the preset, sector or layer was found.
    GetSectorPresetManager()->SetWorldAndPresetLayer(preset, sector, layer, visible, shadow);
    return true;
}

void CEditorEngineCaller::SetPresetSectorLayer(const char* preset, const char* sector, const char* layer, bool visible,
                                               bool shadow) {
    if (preset && sector && layer)
        GetSectorPresetManager()->SetLayerProperties(preset, sector, layer, visible, shadow);
}

void CEditorEngineCaller::DeleteSectorPreset(const char* name) {
    if (name)
        GetSectorPresetManager()->DeletePreset(name);
}

bool CEditorEngineCaller::SaveSectorPresets() {
    return GetSectorPresetManager()->Save();
}

// Turns on all layers of each preset and then saves them. The presets in memory are changed before
// the save, and the result tells of the save alone.
bool CEditorEngineCaller::ResetSectorPresets() {
    CSectorPresetManager* m = GetSectorPresetManager();
    for (int i = 0; i < m->GetPresetCount(); ++i)
        if (CSectorPreset* p = m->GetPresetByIndex(i))
            p->SetAllLayers(true);
    return m->Save();
}

void CEditorEngineCaller::PruneSectorPresets() {
    GetSectorPresetManager()->PurgeModePresets();
}

int CEditorEngineCaller::QuerySectorPresetHelpers() const {
    // Without a helper manager there are no helpers to count, so the answer is 0.
    if (!CEditorHelperManager::HasInstance())
        return 0;
    int count = 0;
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->All(), helper) {
        // A helper counts when it carries a data entry of this name; what the entry holds does not
        // matter.
        if (helper->GetData("Sector Preset"))
            ++count;
    }
    return count;
}

void CEditorEngineCaller::ListShaderTypes() {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    for (int t = 0; t < 16; ++t) {
        // The buffer starts empty, and a name is sent for each of the 16 indices, so a type
        // without a name still takes its place and the host's positions match the type indices.
        char name[256] = "";
        CopyMaterialShaderTypeName(t, name, int(sizeof(name)));
        host->AddShaderTypeName(name);
    }
}

void CEditorEngineCaller::ListMaterials(int shaderType) {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    // The name handed over belongs to a temporary string that is gone after the statement, so the
    // host may use the pointer only during the call.
    for (int p = 0; p < CountPresets(shaderType); ++p)
        host->AddMaterialName(GetShaderPresetName(shaderType, p).c_str());
}

float CEditorEngineCaller::GetSectorLayerValue(const char* sector, const char* layer) {
    return sector && layer ? GetSectorPresetManager()->GetDefaultLayerCoverage(sector, layer) : 0.0f;
}

void CEditorEngineCaller::SetWorldQueryPass(bool on) {
    // The pass is switched through its configuration variable. The result is dropped, so nothing
    // happens if there is no integer variable of that name.
    SetIntVariable("RP_WorldQuery", on ? 1 : 0);
}

void CEditorEngineCaller::ApplyCurrentSectorPreset() {
    CSectorPresetManager* m = GetSectorPresetManager();
    // The applied preset may have been deleted since it was applied. If "Night" was applied and is
    // gone, "default" is applied in its place.
    m->ApplyPreset(m->FindPreset(m->appliedName) ? m->appliedName : "default");
}

bool CEditorEngineCaller::OpenFileDialog(const char* title, std::string* path, const char* folder) {
    return Dialog(false, title, path, folder);
}

bool CEditorEngineCaller::SaveFileDialog(const char* title, std::string* path, const char* folder) {
    return Dialog(true, title, path, folder);
}

int CEditorEngineCaller::GetShaderPresetParamCount(int type, int preset) {
    return GetPresetParamCount(type, preset);
}

std::string CEditorEngineCaller::GetShaderPresetParamName(int type, int preset, int param) {
    // Both buffers start empty, so a parameter that yields no name gives an empty string. The kind
    // is asked for together with the name and then dropped.
    char name[256] = "", kind[64] = "";
    GetPresetParamInfo(type, preset, param, name, int(sizeof(name)), kind, int(sizeof(kind)));
    return name;
}

bool CEditorEngineCaller::GetShaderPresetParamValue(int type, int preset, int param, void* value, int size) {
    return GetPresetParamValue(type, preset, param, value, size, nullptr, nullptr);
}

int CEditorEngineCaller::SetShaderPresetParamValue(int type, int preset, int param, const void* value, int size) {
    return SetPresetParamValue(type, preset, param, value, size);
}

bool CEditorEngineCaller::SaveShaderPreset(int type, int preset) {
    // Only a failure is logged, with the names the log helper finds for the preset; the caller
    // still gets the plain false.
    if (SavePreset(type, preset))
        return true;
    LogPresetFailure("saved", type, preset);
    return false;
}

bool CEditorEngineCaller::ReloadShaderPreset(int type, int preset) {
    if (ReloadPreset(type, preset))
        return true;
    LogPresetFailure("reloaded", type, preset);
    return false;
}

int CEditorEngineCaller::GetShaderPresetCount(int type) {
    return CountPresets(type);
}

std::string CEditorEngineCaller::GetShaderPresetName(int type, int preset) {
    // Starts as empty text, which is what the caller gets if nothing is written. A name is limited
    // to 511 characters by this buffer.
    char name[512] = "";
    GetPresetName(type, preset, name, int(sizeof(name)));
    return name;
}

int CEditorEngineCaller::GetShaderPresetChoiceCount(int type, int preset, int param) {
    return GetPresetParamChoiceCount(type, preset, param);
}

std::string CEditorEngineCaller::GetShaderPresetChoiceText(int type, int preset, int param, int value) {
    char text[256] = "";
    GetPresetParamChoiceText(type, preset, param, value, text, int(sizeof(text)));
    return text;
}

void CEditorEngineCaller::SetEnvironmentFloat(const char* preset, const char* property, float value) {
    GetEnvironmentPresetManager()->ModifyPropertyFloat(preset, property, value);
}

void CEditorEngineCaller::SetEnvironmentInt(const char* preset, const char* property, int value) {
    GetEnvironmentPresetManager()->ModifyPropertyInt(preset, property, value);
}

void CEditorEngineCaller::SetEnvironmentBool(const char* preset, const char* property, bool value) {
    GetEnvironmentPresetManager()->ModifyPropertyBool(preset, property, value);
}

void CEditorEngineCaller::SetEnvironmentColor(const char* preset, const char* property, float r, float g, float b,
                                              float a) {
    GetEnvironmentPresetManager()->ModifyPropertyColor(preset, property, r, g, b, a);
}

void CEditorEngineCaller::SetEnvironmentSynch(const char* preset, const char* property, bool on) {
    GetEnvironmentPresetManager()->SetPropertySynch(preset, property, on);
}

int CEditorEngineCaller::GetEnvironmentPropertyCount(const char* preset) {
    return GetEnvironmentPresetManager()->GetPropertyCount(preset);
}

// Both strings must be given. They keep their old content when the position is refused, and a null
// text from the manager becomes an empty string, since a std::string cannot be assigned from null.
bool CEditorEngineCaller::GetEnvironmentPropertyInfo(int position, std::string* name, std::string* kind) {
    const char* n = nullptr;
    const char* k = nullptr;
    if (!GetEnvironmentPresetManager()->GetDefaultPropertyInfo(position, &n, &k))
        return false;
    *name = n ? n : "";
    *kind = k ? k : "";
    return true;
}

bool CEditorEngineCaller::GetEnvironmentValue(const char* preset, const char* property, std::string* value,
                                              bool* overridden) {
    EnvPropertyValue v;
    bool notSynch = false;
    // A refused lookup returns before any output is written, so the caller's strings and flag are
    // unchanged on false.
    if (!GetEnvironmentPresetManager()->GetPropertyValue(preset, property, &v, &notSynch, nullptr))
        return false;
    if (overridden)
        *overridden = notSynch;
    // The kind chooses which member of the value is read. What is not a bool, integer or float is
    // written as four numbers with single spaces, so opaque white becomes "1 1 1 1" and an integer
    // 7 becomes "7".
    switch (v.kind) {
    case EP_BOOL:
        *value = v.b ? "1" : "0";
        break;
    case EP_INTEGER:
        *value = std::to_string(v.i);
        break;
    case EP_FLOAT:
        *value = Real(v.f);
        break;
    default:
        *value = Real(v.v.x) + " " + Real(v.v.y) + " " + Real(v.v.z) + " " + Real(v.v.w);
        break;
    }
    return true;
}

bool CEditorEngineCaller::SaveEnvironmentPresets() {
    // The saving is done by this script function. True means that it was found and called, not
    // that it managed to write.
    return CallNamed("EnviromentSettings.Save", nullptr);
}

void CEditorEngineCaller::DeleteEnvironmentPreset(const char* name) {
    GetEnvironmentPresetManager()->DeletePreset(name);
}

// Creates the preset first and then copies the shown one over it. With 4 presets and "Dusk" shown,
// a creation that raises the count to 5 is followed by a copy of "Dusk".
bool CEditorEngineCaller::NewEnvironmentPresetFromCamera(const char* name) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    const int before = env->GetPresetCount();
    // The preset the camera shows now, which the new one starts from.
    const std::string shown = env->currentName;
    CEnviromentPreset* made = env->CreatePresetFromDefault(name);
    if (!made)
        return false;
    // If the count did not grow, the preset returned is not a new one and its values are left
    // alone. The other tests skip an empty shown name, a copy onto itself and a shown preset that
    // no longer exists. In each of these cases the answer is still true.
    if (env->GetPresetCount() > before && !shown.empty() && shown != made->name && env->HasPreset(shown.c_str()))
        env->CopyPreset(made->name, shown.c_str());
    return true;
}

void CEditorEngineCaller::SetEnvironmentInterpolation(bool on) {
    GetEnvironmentPresetManager()->interpolationEnabled = on;
}

void CEditorEngineCaller::SetEnvironmentDebugDisplay(bool on) {
    GetEnvironmentPresetManager()->debugDisplay = on;
}

int CEditorEngineCaller::AnnounceEnvironmentPresets() {
    // The manager is asked for the names even without a host, so the count returned is right in
    // both cases.
    const std::vector<std::string> names = GetEnvironmentPresetManager()->AnnouncePresets();
    if (IEditorHost* host = GetEditorHost())
        for (const std::string& n : names)
            host->AddEnvironmentPreset(n.c_str());
    return int(names.size());
}

void CEditorEngineCaller::CopyEnvironmentPreset(const char* target, const char* source) {
    GetEnvironmentPresetManager()->CopyPreset(target, source);
}

void CEditorEngineCaller::PruneEnvironmentPresets() {
    GetEnvironmentPresetManager()->PurgeModePresets();
}

void CEditorEngineCaller::SwitchEnvironmentPreset(const char* name, float blend) {
    GetEnvironmentPresetManager()->SetPreset(name, blend);
}

bool CEditorEngineCaller::LoadFXFile(const char* path) {
    // The leading "::" picks the free function; without it the member of the same name would be
    // found first.
    return ::GetFXEditorController()->Load(path);
}

CFXEditorController* CEditorEngineCaller::GetFXEditorController() {
    // The "::" is essential here: without it this method would call itself without end. The same
    // holds for the grass builder's getter below.
    return ::GetFXEditorController();
}

CEditorAnimTester* CEditorEngineCaller::GetAnimTester() {
    return CEditorAnimTester::Get();
}

CEditorSceneTester* CEditorEngineCaller::GetSceneTester() {
    return CEditorSceneTester::Get();
}

CTrackTimingManager* CEditorEngineCaller::GetTrackTimingManager() {
    return CTrackTimingManager::GetInstance();
}

void CEditorEngineCaller::AddUndoEntry(int index, CEditorHelper* helper, const float data[3]) {
    // The index is the clip board's kind, 0 for a move and 1 for a turn, and data holds the three
    // components of the delta. Without a clip board the step is not recorded.
    if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
        clipBoard->AddAction(index, helper, V3D(data[0], data[1], data[2]));
}

IGrassBuilder* CEditorEngineCaller::GetGrassBuilder() {
    return ::GetGrassBuilder();
}
