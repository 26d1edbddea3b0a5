// Map sector presets, their sectors and layers, and the manager that applies
// them to the scene graph's layer flags.
#include "Entities/Camera/SectorPresets.h"

#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <lua.hpp>

namespace {

// The single manager, made by the first GetSectorPresetManager call and freed by
// DeleteSectorPresetManager, which resets this to null so that a later call can build a fresh one.
CSectorPresetManager* g_manager = nullptr;
// One buffer shared by the layer, sector and preset GetDescription methods. Each call overwrites
// the previous text, so a caller that needs two descriptions at once must copy the first.
char g_description[300];

// The target must hold at least 256 bytes, as the name members here do. Longer text is cut to 255
// characters plus the terminator, and null becomes an empty string.
void CopyText(char* out, const char* text) {
    std::snprintf(out, 256, "%s", text ? text : "");
}

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Compares without regard to case; a null b matches nothing.
bool SameBlind(const std::string& a, const char* b) {
    return b && !strcasecmp(a.c_str(), b);
}

const char* Describe(const char* format, const char* name) {
    std::snprintf(g_description, sizeof(g_description), format, name);
    return g_description;
}

// A missing variable, or one that isn't a bool, counts as off. The type test has to come before
// the cast to cBGvar.
bool EyefinityOn() {
    cGvar* g = FindGvar("IsEyefinity");
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

// True when the letters array contains a terminating zero, so it can be read as a C string. The
// CallFunction methods test this before they match argument patterns.
bool NameArgs(const sArgCollection* args) {
    return std::memchr(args->letters, 0, sizeof(args->letters)) != nullptr;
}

// Moves the value in the direction set asks for. It returns true so that an Access method can pass
// the result straight back as "member handled".
bool BoolField(bool* field, bool* v, bool set) {
    if (set)
        *field = *v;
    else
        *v = *field;
    return true;
}

} // namespace

// Layers ------------------------------------------------------------------------------------

CPresetSectorLayer::CPresetSectorLayer(const char* n, bool visible, bool shadow, int sector, int layer)
    : bVisible(visible), bShadow(shadow), sectorIndex(sector), layerIndex(layer) {
    CopyText(name, n);
}

const char* CPresetSectorLayer::GetDescription() const {
    return Describe("%s layer", name);
}

// Names not matched here go to the base class, whose answer is returned. The other Access methods
// in this file follow the same pattern.
bool CPresetSectorLayer::AccessBool(const char* member, bool* v, bool set) {
    if (Is(member, "bVisible"))
        return BoolField(&bVisible, v, set);
    if (Is(member, "bShadow"))
        return BoolField(&bShadow, v, set);
    return cBaseScriptType::AccessBool(member, v, set);
}

bool CPresetSectorLayer::AccessString(const char* member, const char** v, bool set) {
    if (Is(member, "name")) {
        // Reading hands out a pointer to the member's own buffer, so the text changes with the
        // next write and is gone once the layer is destroyed.
        if (set)
            CopyText(name, *v);
        else
            *v = name;
        return true;
    }
    return cBaseScriptType::AccessString(member, v, set);
}

// Sectors -----------------------------------------------------------------------------------

CPresetSector::CPresetSector(const char* n) {
    CopyText(name, n);
}

const char* CPresetSector::GetDescription() const {
    return Describe("%s sector", name);
}

bool CPresetSector::AccessString(const char* member, const char** v, bool set) {
    if (Is(member, "name")) {
        if (set)
            CopyText(name, *v);
        else
            *v = name;
        return true;
    }
    return cBaseScriptType::AccessString(member, v, set);
}

// Handles GetLayer with exactly one string argument; a different function name or argument pattern
// is left to the base class.
int CPresetSector::CallFunction(const char* fn, const sArgCollection* args, lua_State* state) {
    if (!Is(fn, "GetLayer"))
        return cBaseScriptType::CallFunction(fn, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    char layer[256] = "";
    if (!NameArgs(args) || !in.Match("s") || !in.ReadString(layer, sizeof(layer)))
        return cBaseScriptType::CallFunction(fn, args, state);
    // GetLayer gives null for an unknown name, and that null is what gets pushed for the script.
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetLayer(layer)));
}

// The lookup is exact, including case. The layer stays owned by the sector, so the pointer is
// valid as long as the sector keeps it.
CPresetSectorLayer* CPresetSector::GetLayer(const char* layer) const {
    auto it = layer ? layers.find(layer) : layers.end();
    return it == layers.end() ? nullptr : it->second.get();
}

bool CPresetSector::AddLayer(std::unique_ptr<CPresetSectorLayer> layer) {
    // A repeated name counts as success: the first layer stays, and the one passed in is freed on
    // return.
    if (layers.count(layer->name))
        return true;
    if (layerNames.size() >= size_t(kMaxLayers)) {
        DebugPrintf("WARNING : SectorPreset: sector '%s' keeps %d layers, '%s' left out\n", name, int(kMaxLayers), layer->name);
        return false;
    }
    // layerNames keeps the order of insertion, which the map would lose by sorting its keys. Both
    // must gain the entry together, because GetLayerByIndex takes a name from the list and looks
    // it up in the map.
    layerNames.emplace_back(layer->name);
    // The key is copied out first, since layer is empty once it has been moved into the map.
    std::string key = layer->name;
    layers[key] = std::move(layer);
    return true;
}

// Changes a layer that already exists; an unknown name is ignored and adds nothing.
void CPresetSector::SetLayer(const char* layer, bool visible, bool shadow) {
    if (CPresetSectorLayer* l = GetLayer(layer)) {
        l->bVisible = visible;
        l->bShadow = shadow;
    }
}

void CPresetSector::Apply() const {
    for (const std::string& n : layerNames) {
        const CPresetSectorLayer* l = GetLayer(n.c_str());
        // Layers with a negative sector or layer index have no counterpart in the scene graph, so
        // they are passed over.
        if (l && l->sectorIndex >= 0 && l->layerIndex >= 0)
            SetSectorLayerFlags(l->sectorIndex, l->layerIndex, l->bVisible, l->bShadow);
    }
}

// Presets -----------------------------------------------------------------------------------

CSectorPreset::CSectorPreset(const char* n, bool scenePreset) : bScenePreset(scenePreset) {
    CopyText(name, n);
}

const char* CSectorPreset::GetDescription() const {
    return Describe("%s preset", name);
}

bool CSectorPreset::AccessBool(const char* member, bool* v, bool set) {
    if (Is(member, "ScenePreset"))
        return BoolField(&bScenePreset, v, set);
    return cBaseScriptType::AccessBool(member, v, set);
}

bool CSectorPreset::AccessString(const char* member, const char** v, bool set) {
    if (Is(member, "name")) {
        if (set)
            CopyText(name, *v);
        else
            *v = name;
        return true;
    }
    return cBaseScriptType::AccessString(member, v, set);
}

int CSectorPreset::CallFunction(const char* fn, const sArgCollection* args, lua_State* state) {
    // The three names are tested up front so that an unknown function reaches the base class
    // before the arguments are looked at.
    const bool get = Is(fn, "GetSector"), set = Is(fn, "SetLayerProperties"), list = Is(fn, "GetSectorNames");
    if (!get && !set && !list)
        return cBaseScriptType::CallFunction(fn, args, state);
    if (!args)
        return 1;
    if (!NameArgs(args))
        return 0;
    cScriptArgs in(args);
    char sector[256] = "", layer[256] = "";
    if (get && in.Match("s") && in.ReadString(sector, sizeof(sector)))
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetSector(sector)));
    // Flags given as integers: zero is off and any other value is on. If one of the reads fails,
    // the preset is left as it was.
    if (set && in.Match("ssii")) {
        int visible = 0, shadow = 0;
        if (in.ReadString(sector, sizeof(sector)) && in.ReadString(layer, sizeof(layer)) && in.ReadInt(&visible) &&
            in.ReadInt(&shadow))
            SetLayerProperties(sector, layer, visible != 0, shadow != 0);
        return 0;
    }
    if (set && in.Match("ssff")) {
        // Script numbers arrive as floats.
        float visible = 0, shadow = 0;
        // The floats go through ScriptNumberToInt first, so it is the converted integer that is
        // compared with zero.
        if (in.ReadString(sector, sizeof(sector)) && in.ReadString(layer, sizeof(layer)) &&
            in.ReadFloat(&visible) && in.ReadFloat(&shadow))
            SetLayerProperties(sector, layer, ScriptNumberToInt(visible) != 0, ScriptNumberToInt(shadow) != 0);
        return 0;
    }
    if (list && in.Match("")) {
        if (!state)
            return 0;
        // Builds a Lua array, which counts from 1: sectorNames[0] lands at index 1. The table sits
        // at -2 because the string just pushed is on top, and lua_rawseti pops that string again.
        lua_newtable(state);
        for (size_t i = 0; i < sectorNames.size(); ++i) {
            lua_pushstring(state, sectorNames[i].c_str());
            lua_rawseti(state, -2, int(i + 1));
        }
        return 1;
    }
    return cBaseScriptType::CallFunction(fn, args, state);
}

CPresetSector* CSectorPreset::GetSector(const char* sector) const {
    auto it = sector ? sectors.find(sector) : sectors.end();
    return it == sectors.end() ? nullptr : it->second.get();
}

bool CSectorPreset::AddSector(std::unique_ptr<CPresetSector> sector) {
    // Same rule as AddLayer: the first sector of a name wins, and a duplicate is dropped but
    // reported as success.
    if (sectors.count(sector->name))
        return true;
    if (sectorNames.size() >= size_t(kMaxSectors)) {
        DebugPrintf("WARNING : SectorPreset: preset '%s' keeps %d sectors, '%s' left out\n", name, int(kMaxSectors),
                    sector->name);
        return false;
    }
    sectorNames.emplace_back(sector->name);
    std::string key = sector->name;
    sectors[key] = std::move(sector);
    return true;
}

// Both names must already exist in the preset. An unknown sector is ignored here, an unknown layer
// in SetLayer.
void CSectorPreset::SetLayerProperties(const char* sector, const char* layer, bool visible, bool shadow) {
    if (CPresetSector* s = GetSector(sector))
        s->SetLayer(layer, visible, shadow);
}

void CSectorPreset::SetAllLayers(bool on) {
    for (auto& s : sectors)
        for (int i = 0; i < s.second->GetLayerCount(); ++i) {
            CPresetSectorLayer* l = s.second->GetLayerByIndex(i);
            l->bVisible = l->bShadow = on;
        }
}

// Takes both flags from what the scene graph reports now: a coverage of 0.2 turns visible and
// shadow on, 0 turns both off. Layers with a negative index keep their flags.
void CSectorPreset::CaptureFromWorld() {
    for (auto& s : sectors)
        for (int i = 0; i < s.second->GetLayerCount(); ++i) {
            CPresetSectorLayer* l = s.second->GetLayerByIndex(i);
            if (l->sectorIndex >= 0 && l->layerIndex >= 0)
                l->bVisible = l->bShadow = GetSectorLayerCoverage(l->sectorIndex, l->layerIndex) > 0;
        }
}

void CSectorPreset::Apply() const {
    for (const std::string& n : sectorNames)
        if (const CPresetSector* s = GetSector(n.c_str()))
            s->Apply();
}

// Only the name list is reordered; lookups go through the map and stay case-sensitive. For example
// "attic", "Barn", "cellar" come out in that order, where a plain byte comparison would put "Barn"
// first.
void CSectorPreset::SortNames() {
    std::stable_sort(sectorNames.begin(), sectorNames.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
}

// Manager -----------------------------------------------------------------------------------

CSectorPresetManager::CSectorPresetManager() {
    CopyText(appliedName, "");
    CopyText(forcedName, "");
    Initialize();
}

CSectorPresetManager::~CSectorPresetManager() = default;

// "NONE" marks that no preset is applied or forced; Update tests forcedName against it. Presets
// already created are kept.
void CSectorPresetManager::Initialize() {
    initialised = true;
    CopyText(appliedName, "NONE");
    CopyText(forcedName, "NONE");
    scenePresetsEffective = false;
}

CSectorPreset* CSectorPresetManager::CreatePreset(const char* name, bool scenePreset) {
    if (!name)
        return nullptr;
    // Names differing only in case share one preset: asking for "Night" when "night" exists
    // returns the existing one, with its flags and scene mark unchanged.
    for (const std::string& n : names)
        if (SameBlind(n, name))
            return FindPreset(n.c_str());
    if (names.size() >= size_t(kMaxPresets)) {
        DebugPrintf("WARNING : SectorPreset: %d presets already, '%s' refused\n", int(kMaxPresets), name);
        return nullptr;
    }
    // While a scene controller is active, a new preset is marked as a scene preset whatever the
    // caller asked for. PurgeModePresets relies on this mark.
    if (GetActiveSceneController())
        scenePreset = true;
    auto preset = std::make_unique<CSectorPreset>(name, scenePreset);
    for (int s = 0, count = GetSectorCount(); s < count; ++s) {
        char sectorName[256];
        CopySectorName(s, sectorName, sizeof(sectorName));
        auto sector = std::make_unique<CPresetSector>(sectorName);
        // The index is looked up again by name, and this is what the layers store. When the name
        // isn't found the sector is still added, but without layers.
        const int index = FindSectorByName(sectorName);
        for (int l = 0, layers = index >= 0 ? GetSectorLayerCount(index) : 0; l < layers; ++l) {
            char layerName[256];
            bool visible = false, shadow = false;
            CopySectorLayerName(index, l, layerName, sizeof(layerName));
            GetSectorLayerFlags(index, l, &visible, &shadow);
            sector->AddLayer(std::make_unique<CPresetSectorLayer>(layerName, visible, shadow, index, l));
        }
        preset->AddSector(std::move(sector));
    }
    preset->SortNames();
    // Replaces the flags just read from the scene graph: "default" starts with every layer on, any
    // other preset with every layer off. The loader or the editor then turns on what is needed.
    preset->SetAllLayers(Is(name, "default"));
    CSectorPreset* p = preset.get();
    // The stored name, already cut to 255 characters, is used for both list and map, so the two
    // agree.
    names.emplace_back(p->name);
    presets[p->name] = std::move(preset);
    return p;
}

// Exact match including case, unlike the search in CreatePreset, so "Night" isn't found when the
// preset is stored as "night".
CSectorPreset* CSectorPresetManager::FindPreset(const char* name) const {
    auto it = name ? presets.find(name) : presets.end();
    return it == presets.end() ? nullptr : it->second.get();
}

CSectorPreset* CSectorPresetManager::GetPresetByIndex(int i) const {
    return i >= 0 && i < GetPresetCount() ? FindPreset(names[size_t(i)].c_str()) : nullptr;
}

CPresetSectorLayer* CSectorPresetManager::GetLayer(const char* preset, const char* sector, const char* layer) const {
    CSectorPreset* p = FindPreset(preset);
    CPresetSector* s = p ? p->GetSector(sector) : nullptr;
    return s ? s->GetLayer(layer) : nullptr;
}

void CSectorPresetManager::ApplyPreset(const char* name) {
    CSectorPreset* p = FindPreset(name);
    if (!p)
        return;
    // In this mode a preset named with the prefix "EF_" takes precedence if there is one: "hall"
    // applies "EF_hall", or "hall" itself when no such variant exists. The base preset must exist
    // in either case.
    if (EyefinityOn()) {
        // Room for the 3-character prefix, a name of up to 255 characters and the terminator, 259
        // bytes in all.
        char wide[260];
        std::snprintf(wide, sizeof(wide), "EF_%s", name);
        if (CSectorPreset* w = FindPreset(wide))
            p = w;
    }
    p->Apply();
    // The requested name is recorded, not the "EF_" variant, because Update compares it with the
    // names that cameras and scripts give.
    CopyText(appliedName, name);
}

void CSectorPresetManager::SetForcedPreset(const char* name) {
    CopyText(forcedName, name);
}

void CSectorPresetManager::Update() {
    if (!Is(forcedName, "NONE") && !scenePresetsEffective && !Is(appliedName, forcedName)) {
        ApplyPreset(forcedName);
        // ApplyPreset leaves appliedName alone when the preset doesn't exist. Recording the name
        // here as well keeps an unknown one from being looked up again on every update; the
        // camera's preset below is treated the same way.
        CopyText(appliedName, forcedName);
    }
    cWorld* w = GetWorld();
    cEntity* cam = w ? w->FindEntity(w->GetCameraName(w->GetCurrentView())) : nullptr;
    // The type tests guard the two casts below: the current view's camera must be a follow camera,
    // and the camera it looks through a fixed one. Otherwise the applied preset stays.
    if (!cam || !cam->IsTypeHash(EntityType::FCam))
        return;
    cEntity* fixed = static_cast<cFollowCamEntity*>(cam)->GetFixedCamera();
    if (!fixed || !fixed->IsTypeHash(EntityType::FxCm))
        return;
    const char* preset = static_cast<cFixedCameraEntity*>(fixed)->GetSectorPreset();
    if (!Is(preset, appliedName)) {
        ApplyPreset(preset);
        CopyText(appliedName, preset);
    }
}

// Expected layout per preset: name, scene flag, begin tag, then sector, layer, visible and shadow
// repeated up to the end tag. The exit tag closes the stream. On an error, the presets and flags
// read so far are kept.
bool CSectorPresetManager::LoadPresets(cSingleTable& in, const char* file) {
    const char* where = file && *file ? file : "(stream)";
    while (in.GetTag() != ST_TAG_EXIT) {
        char name[256] = "";
        bool scene = false;
        if (!in.ReadString(name, sizeof(name)) || !in.ReadBool(&scene) || in.GetTag() != ST_TAG_BEGIN) {
            DebugPrintf("Error in %s\n", where);
            return false;
        }
        in.NextTag();
        CSectorPreset* preset = CreatePreset(name, scene);
        while (in.GetTag() != ST_TAG_END) {
            char sector[256] = "", layer[256] = "";
            bool visible = false, shadow = false;
            if (!in.ReadString(sector, sizeof(sector)) || !in.ReadString(layer, sizeof(layer)) ||
                !in.ReadBool(&visible) || !in.ReadBool(&shadow)) {
                DebugPrintf("Error in %s\n", where);
                return false;
            }
            // When the preset couldn't be created, as with a full list, its records are still read
            // so that the stream reaches the next preset. Records for sectors or layers the level
            // lacks are ignored.
            if (preset)
                preset->SetLayerProperties(sector, layer, visible, shadow);
        }
        in.NextTag();
    }
    return true;
}

// Editor ------------------------------------------------------------------------------------

void CSectorPresetManager::DeletePreset(const char* name) {
    auto it = name ? presets.find(name) : presets.end();
    if (it == presets.end())
        return;
    // The list entry goes first: name may point into the preset itself, and erasing the preset
    // would free that text.
    names.erase(std::remove(names.begin(), names.end(), std::string(name)), names.end());
    presets.erase(it);
}

void CSectorPresetManager::SetLayerProperties(const char* preset, const char* sector, const char* layer, bool visible,
                                              bool shadow) {
    CSectorPreset* p = FindPreset(preset);
    // CreatePreset also finds a name that differs only in case, so an edit to "Night" lands in an
    // existing "night".
    if (!p)
        p = CreatePreset(preset, false);
    if (!p)
        return;
    p->SetLayerProperties(sector, layer, visible, shadow);
    // Marks the edited preset as the applied one without pushing its flags to the scene graph.
    CopyText(appliedName, preset);
}

void CSectorPresetManager::SetWorldAndPresetLayer(const char* preset, const char* sector, const char* layer,
                                                  bool visible, bool shadow) {
    const int s = FindSectorByName(sector);
    const int l = FindSectorLayer(s, layer);
    // The scene graph changes only if both names resolve there; the preset is edited either way,
    // so the two can be changed with one call.
    if (s >= 0 && l >= 0)
        SetSectorLayerFlags(s, l, visible, shadow);
    SetLayerProperties(preset, sector, layer, visible, shadow);
}

void CSectorPresetManager::CaptureApplied() {
    // Does nothing while appliedName is "NONE" or names a preset that doesn't exist.
    if (CSectorPreset* p = FindPreset(appliedName))
        p->CaptureFromWorld();
}

float CSectorPresetManager::GetDefaultLayerCoverage(const char* sector, const char* layer) const {
    const int s = FindSectorByName(sector);
    const int l = FindSectorLayer(s, layer);
    return s >= 0 && l >= 0 ? GetSectorLayerCoverage(s, l) : 0.0f;
}

void CSectorPresetManager::PurgeModePresets() {
    // With a scene active, scene presets and "default" are removed and the rest stay. Without one,
    // it is the presets that are neither scene presets nor "default" that go.
    const bool sceneMode = GetActiveSceneController() != nullptr;
    // Names are collected first because DeletePreset changes the list being walked.
    std::vector<std::string> doomed;
    for (const std::string& n : names) {
        CSectorPreset* p = FindPreset(n.c_str());
        const bool isDefault = n == "default";
        if (!p || (sceneMode ? (p->bScenePreset || isDefault) : (!p->bScenePreset && !isDefault)))
            doomed.push_back(n);
    }
    for (const std::string& n : doomed)
        DeletePreset(n.c_str());
    // DeletePreset returns early for a name without a preset, so such leftovers are taken out of
    // the list here.
    names.erase(std::remove_if(names.begin(), names.end(), [this](const std::string& n) { return !FindPreset(n.c_str()); }),
                names.end());
    if (!FindPreset("default"))
        CreatePreset("default", false);
    CopyText(appliedName, "default");
}

bool CSectorPresetManager::Save() {
    // The scripts save what they read from the presets after the flags are
    // cleared; when they cannot run, the flags come back so nothing is lost.
    struct Kept {
        CPresetSectorLayer* layer;
        bool visible, shadow;
    };
    std::vector<Kept> kept;
    for (auto& p : presets)
        for (const std::string& sn : p.second->GetSectorNames()) {
            CPresetSector* s = p.second->GetSector(sn.c_str());
            for (int i = 0; s && i < s->GetLayerCount(); ++i) {
                CPresetSectorLayer* l = s->GetLayerByIndex(i);
                // The flags are stored before they are cleared, since the restore below has no
                // other copy.
                kept.push_back({l, l->bVisible, l->bShadow});
                l->bVisible = l->bShadow = false;
            }
        }
    bool saved = false;
    if (lua_State* L = GetLuaState()) {
        // The stack height is remembered so that lua_settop can drop whatever the call leaves
        // behind, such as the error message printed below.
        const int top = lua_gettop(L);
        const int status = LuaStepPCallNamed(L, "SectorPresets", "Save", 0, 0);
        if (status == LUA_NAMED_NO_LIBRARY)
            DebugPrintf("Error accediendo al objeto lua MapSectorPresets\n");
        else if (status == LUA_NAMED_NOT_A_FUNCTION)
            DebugPrintf("Error obteniendo metodo de actualizacion de SectorPreset\n");
        else if (status != 0)
            DebugPrintf("ERROR : SectorPresets.Save: %s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "error");
        else
            saved = true;
        lua_settop(L, top);
    } else {
        DebugPrintf("Error accediendo al objeto lua MapSectorPresets\n");
    }
    // Having no Lua state counts as a failure too. After a successful save the layers stay
    // switched off in memory.
    if (!saved)
        for (const Kept& k : kept) {
            k.layer->bVisible = k.visible;
            k.layer->bShadow = k.shadow;
        }
    return saved;
}

CSectorPresetManager* GetSectorPresetManager() {
    if (!g_manager)
        g_manager = new CSectorPresetManager;
    return g_manager;
}

// Frees the presets with their sectors and layers, so pointers obtained from the manager must not
// be used afterwards. Calling it when no manager exists is harmless.
void DeleteSectorPresetManager() {
    delete g_manager;
    g_manager = nullptr;
}
