// The environment manager's editing operations: the in-game editor changes
// presets while the level runs; scripts write them back.
#include "Entities/Camera/EnviromentManager.h"
#include "Engine3d/Render/DebugFont.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"

#include <strings.h>

#include <cstring>

namespace {

// Changes, copies, lists and removes environment presets by name on behalf of the editor. The
// preset called "default" acts as the master: an edit to it also reaches the presets whose synch
// flag is set for that property, it provides the property list, and new presets are copied from
// it. The manager keeps presets in a map and their order in a separate list of names, so removal
// has to update both and also clear the recent pointers. An unknown preset name leaves the presets
// as they are.
bool IsDefault(const char* name) {
    return name && !std::strcmp(name, "default");
}

} // namespace

// Shared by the colour, float and int edits. An edit to "default" first goes to each preset that
// has the property with its synch flag set, then to "default" itself whatever its own flag says.
// With three other presets of which two are synchronised, those two and "default" change. An edit
// to another preset touches that one alone.
template <class Set>
static void ModifyWithSynch(CEnviromentManager& m, const char* preset, const char* property, Set set) {
    CEnviromentPreset* target = m.FindPreset(preset);
    if (!target || !property)
        return;
    if (IsDefault(preset))
        for (int i = 0; i < m.GetPresetCount(); ++i)
            if (CEnviromentPreset* p = m.GetPresetByIndex(i); p && p->FindProperty(property) && p->GetSynch(property))
                set(p);
    set(target);
}

void CEnviromentManager::ModifyPropertyColor(const char* preset, const char* property, float x, float y, float z,
                                             float w) {
    V4D v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    ModifyWithSynch(*this, preset, property, [&](CEnviromentPreset* p) { p->ModifyProperty(property, v); });
}

void CEnviromentManager::ModifyPropertyFloat(const char* preset, const char* property, float value) {
    ModifyWithSynch(*this, preset, property, [&](CEnviromentPreset* p) { p->ModifyProperty(property, value); });
}

void CEnviromentManager::ModifyPropertyInt(const char* preset, const char* property, int value) {
    ModifyWithSynch(*this, preset, property, [&](CEnviromentPreset* p) { p->ModifyProperty(property, value); });
}

// Does not go through ModifyWithSynch, because that helper sets the named preset unconditionally.
void CEnviromentManager::ModifyPropertyBool(const char* preset, const char* property, bool value) {
    CEnviromentPreset* target = FindPreset(preset);
    if (!target || !property)
        return;
    if (!IsDefault(preset)) {
        target->ModifyProperty(property, value);
        return;
    }
    // "default" itself only when its own flag is set.
    for (int i = 0; i < GetPresetCount(); ++i)
        if (CEnviromentPreset* p = GetPresetByIndex(i); p && p->FindProperty(property) && p->GetSynch(property))
            p->ModifyProperty(property, value);
}

void CEnviromentManager::SetPropertySynch(const char* preset, const char* property, bool on) {
    if (CEnviromentPreset* p = FindPreset(preset))
        p->SetSynch(property, on);
}

int CEnviromentManager::GetPropertyCount(const char* preset) const {
    const CEnviromentPreset* p = FindPreset(preset);
    return p ? p->GetPropertyCount() : 0;
}

// The position counts within the properties of "default"; without that preset the answer is false.
bool CEnviromentManager::GetDefaultPropertyInfo(int position, const char** name, const char** kind) const {
    const CEnviromentPreset* p = FindPreset("default");
    return p && p->GetPropertyInfo(position, name, kind);
}

// notSynch and range may be null when the caller has no use for them. They are written only on
// success, and notSynch is the inverse of the stored flag.
bool CEnviromentManager::GetPropertyValue(const char* preset, const char* property, EnvPropertyValue* value,
                                          bool* notSynch, const Range** range) const {
    const CEnviromentPreset* p = FindPreset(preset);
    if (!p || !property || !p->GetValue(property, value))
        return false;
    if (notSynch)
        *notSynch = !p->GetSynch(property);
    if (range)
        *range = GetRange(property);
    return true;
}

void CEnviromentManager::CopyPreset(const char* target, const char* source) {
    CEnviromentPreset* t = FindPreset(target);
    const CEnviromentPreset* s = FindPreset(source);
    // "default" is never a target, as overwriting it would change the master for later presets,
    // and copying a preset onto itself is skipped.
    if (t && s && t != s && !IsDefault(target))
        t->CopyFrom(*s);
}

void CEnviromentManager::DeletePreset(const char* name) {
    auto it = name ? presets.find(name) : presets.end();
    if (it == presets.end())
        return;
    // Cleared ahead of the erase so that neither slot goes on pointing at the deleted preset.
    recent[0] = recent[1] = nullptr;
    presets.erase(it);
    for (auto n = names.begin(); n != names.end(); ++n)
        if (*n == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            names.erase(n);
            break;
        }
}

// Removes the presets of the active kind: those marked bScenePreset while a scene controller is
// active, the unmarked ones otherwise. "default" survives both ways.
void CEnviromentManager::PurgeModePresets() {
    const bool sceneMode = GetActiveSceneController() != nullptr;
    recent[0] = recent[1] = nullptr;
    for (auto it = presets.begin(); it != presets.end();) {
        if (it->first != "default" && it->second->bScenePreset == sceneMode)
            it = presets.erase(it);
        else
            ++it;
    }
    // Rebuilt from the old list to keep the order of the names that still have a preset.
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (presets.count(n))
            kept.push_back(n);
    names = kept;
}

// Uses the same test as PurgeModePresets, so it lists what a purge would remove, with "default"
// added.
std::vector<std::string> CEnviromentManager::AnnouncePresets() const {
    const bool sceneMode = GetActiveSceneController() != nullptr;
    std::vector<std::string> out;
    for (const std::string& n : names) {
        const CEnviromentPreset* p = FindPreset(n.c_str());
        if (p && (n == "default" || p->bScenePreset == sceneMode))
            out.push_back(n);
    }
    return out;
}

bool CEnviromentManager::Save() {
    cPy_Function save;
    if (!save.SetFunc("EnviromentSettings.Save"))
        return false;
    // The result says that the script function was found and called, not that the script managed
    // to write anything.
    save.Call(true);
    return true;
}

CEnviromentPreset* CEnviromentManager::CreatePresetFromDefault(const char* name) {
    // Nothing without a camera of the current view.
    if (!ActiveCamera())
        return nullptr;
    std::string wanted = name ? name : "";
    // A current fixed camera overrides the requested name, so the preset is named after that
    // camera.
    if (cEntity* fixed = CurrentFixedCamera())
        wanted = fixed->GetName();
    if (wanted.empty())
        wanted = "ModifyThisNameInLua";
    // An existing preset is returned as it is, without copying "default" over its edits.
    if (CEnviromentPreset* existing = FindPreset(wanted.c_str()))
        return existing;
    CEnviromentPreset* made = CreatePreset(wanted.c_str(), false);
    if (!made)
        return nullptr;
    made->bScenePreset = false;
    // Without a "default" preset the new one keeps the values CreatePreset gave it.
    if (const CEnviromentPreset* master = FindPreset("default"))
        made->CopyFrom(*master);
    return made;
}

void CEnviromentManager::DrawDebugInfo() {
    if (!debugDisplay)
        return;
    const unsigned white = 0xFFFFFFFFu;
    // An empty name and "NONE" in any letter case both mean that nothing is forced.
    const bool forced = forcedName[0] && strcasecmp(forcedName, "NONE") != 0;
    // The two weights add up to 1: a fraction of 0.25 shows the source at 0.75 and the other
    // preset at 0.25. The last branch applies whenever forcedBlend is set, even if no name is
    // forced.
    if (forced && !forcedBlend)
        DebugFontPrint(100, 100, white, "No interpolation: (%s)", forcedName);
    else if (!forced && !forcedBlend)
        DebugFontPrint(100, 100, white, "Enviroment interpolation: (%s-> %.02f, %s-> %.02f", sourceName,
                       double(1.0f - fraction), currentName, double(fraction));
    else
        DebugFontPrint(100, 100, white, "Enviroment interpolation(Forced): (%s-> %.02f, %s-> %.02f", sourceName,
                       double(1.0f - fraction), forcedName, double(fraction));
    cWorld* world = GetWorld();
    if (!chain.empty()) {
        cEntity* last = world ? world->FindEntity(chain.back().c_str()) : nullptr;
        // Shows 0 when the chain's last entity no longer exists or is not a fixed camera; the type
        // test guards the cast.
        const float progress = last && last->IsTypeHash(EntityType::FixCam)
                                   ? static_cast<cFixedViewCameraEntity*>(last)->GetPathProgress()
                                   : 0.0f;
        DebugFontPrint(100, 120, white, "Path Percentage: %.02f", double(progress));
    }
    // Optional lines push y down by 20 each, so the chain starts right under the last one printed.
    float y = 140.0f;
    if (returnBlend) {
        DebugFontPrint(100, 140, white, "Backwards time interpolation value: %.02f", double(returnShown));
        y = 160.0f;
    }
    cEntity* cam = ActiveCamera();
    if (cam && cam->IsTypeHash(EntityType::FCam)) {
        DebugFontPrint(100, y, white, "StateInterpol: %.02f",
                       double(static_cast<cFollowCamEntity*>(cam)->GetBlendFactor()));
        y += 20.0f;
    }
    float x = 100.0f;
    for (const std::string& name : chain) {
        DebugFontPrint(x, y, white, "%s ->", name.c_str());
        x += 150.0f;
        // Three names fit on a row, at 100, 250 and 400; the next x would be 550, so the row
        // wraps.
        if (x > 400.0f) {
            x = 100.0f;
            y += 20.0f;
        }
    }
}

void DrawEnvironmentDebugInfo() {
    // Draws nothing when there is no manager.
    if (CEnviromentManager* m = PeekEnvironmentPresetManager())
        m->DrawDebugInfo();
}
