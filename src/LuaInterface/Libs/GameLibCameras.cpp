// The Game library's cameras, portals, sectors and material shader presets.
//
// Scripts give the four views their camera entities, switch the level's
// portals, sectors and sector layers, and read and edit the presets of the
// material shaders as the preset files write their values: booleans
// "true"/"false", integers or their named value, floats "%f" separated by
// spaces, texture paths relative to the preset or "$" + the rest below
// "bmp/mtl/". A value text that does not parse changes nothing and logs a
// line; a type, preset or parameter out of range gives nothing.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/SceneController.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

// Size in bytes of the name and raw value buffers, terminator included. The preset setter uses it
// as a limit too: a text of 255 characters can pass, one of 256 is refused.
const int kText = 256;

// Widens a V3D to the four floats handed over for a "v" result; the fourth is 0.
struct Out4 {
    float v[4];
    explicit Out4(const V3D& p) : v{p.x, p.y, p.z, 0.0f} {}
};

// Leaves one new table on the Lua stack, so callers return 1. Lua places start at 1: names[0]
// lands at place 1. An empty list still gives a table, not nil.
void PushNameTable(lua_State* L, const std::vector<std::string>& names) {
    lua_newtable(L);
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushstring(L, names[i].c_str());
        // lua_rawseti pops the string it stores, so the table is on top again for the next turn.
        lua_rawseti(L, -2, int(i + 1));
    }
}

// Cameras --------------------------------------------------------------------------------

int SetCam(lua_State* L) {
    int view = 0;
    const char* name = "";
    LuaReadArgs(L, "is", &view, &name);
    cWorld* world = GetWorld();
    // Without a world the script still gets a number, 2.
    return LuaPushResults(L, "i", world ? world->SetCamera(view, name) : 2);
}

int GetCam(lua_State* L) {
    int view = 0;
    LuaReadArgs(L, "i", &view);
    cWorld* world = GetWorld();
    return LuaPushResults(L, "s", world ? world->GetCameraName(view) : "");
}

// Gives no result when there is no world or when a coordinate is NaN or infinite, so a script must
// be ready for nil.
int GetMinCamDist(lua_State* L) {
    float x = 0, y = 0, z = 0;
    LuaReadArgs(L, "fff", &x, &y, &z);
    cWorld* world = GetWorld();
    if (!world || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 0;
    // The world answers with a squared distance, so the root is taken here: 25 becomes 5.
    return LuaPushResults(L, "d", double(std::sqrt(world->DistSqToNearestView(V3D(x, y, z)))));
}

int GetActiveCamPos(lua_State* L) {
    LuaReadArgs(L, "");
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    Out4 p(world->GetCurrentViewPosition());
    return LuaPushResults(L, "v", p.v);
}

// Goes from the current view to its camera name, from the name to the entity, and from there to
// the engine camera. A break in that chain gives no result.
int GetActiveCamDir(lua_State* L) {
    LuaReadArgs(L, "");
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(world->GetCameraName(world->GetCurrentView())) : nullptr;
    // This test has to come before the static_cast below, which checks nothing at run time; a name
    // that belongs to another entity type stops here.
    if (!e || !e->IsTypeHash(EntityType::Cam))
        return 0;
    CCamara* camera = static_cast<cCamControl*>(e)->GetCamera()->GetCamera();
    // Brings the axes up to date before forward is read, since that vector is one of them.
    camera->UpdateAxes();
    Out4 d(camera->forward);
    return LuaPushResults(L, "v", d.v);
}

// Returns two results, the ray's origin first and its direction second.
int PickRayFromScreenPoint(lua_State* L) {
    int x = 0, y = 0;
    LuaReadArgs(L, "ii", &x, &y);
    V3D origin, direction;
    ScreenToWorldRay(float(x), float(y), &origin, &direction);
    Out4 o(origin), d(direction);
    return LuaPushResults(L, "vv", o.v, d.v);
}

// Portals and sectors --------------------------------------------------------------------

int GetPortalList(lua_State* L) {
    LuaReadArgs(L, "");
    std::vector<std::string> names;
    for (int i = 0, n = GetPortalCount(); i < n; ++i) {
        char name[kText];
        // A portal without a readable name is left out and later ones move up: if portal 1 of 0, 1
        // and 2 has none, portal 2 stands at place 2. The place is therefore no portal index, and
        // SetPortal looks portals up by name.
        if (GetPortalName(i, name, kText))
            names.push_back(name);
    }
    PushNameTable(L, names);
    return 1;
}

int SetPortal(lua_State* L) {
    const char* name = "";
    bool open = false;
    LuaReadArgs(L, "sb", &name, &open);
    // A negative index means the name is unknown; the call then does nothing and logs nothing.
    const int portal = GetWorldPortalIndex(name);
    if (portal >= 0)
        SetPortalOpen(portal, open);
    return 0;
}

// No sector is skipped here, so sector i is at place i + 1.
int GetSectorList(lua_State* L) {
    LuaReadArgs(L, "");
    std::vector<std::string> names;
    for (int i = 0, n = GetSectorCount(); i < n; ++i)
        names.push_back(GetSectorName(i));
    PushNameTable(L, names);
    return 1;
}

int SetSector(lua_State* L) {
    const char* name = "";
    bool on = false;
    LuaReadArgs(L, "sb", &name, &on);
    const int sector = FindSectorByName(name);
    if (sector >= 0)
        SetSectorEnabled(sector, on);
    return 0;
}

// Takes the sector's index, not its name as SetSector does.
int IsSectorVisibleFn(lua_State* L) {
    int sector = 0;
    LuaReadArgs(L, "i", &sector);
    return LuaPushResults(L, "b", int(IsSectorVisible(sector)));
}

// Drops layers whose name cannot be copied, so a place in this list may differ from the layer
// number. GetSectorLayersList keeps an entry for such layers.
std::vector<std::string> LayerNames(int sector) {
    std::vector<std::string> names;
    for (int j = 0, n = GetSectorLayerCount(sector); j < n; ++j) {
        char name[kText] = "";
        if (CopySectorLayerName(sector, j, name, kText))
            names.push_back(name);
    }
    return names;
}

int GetSectorLayersListNames(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    const int sector = FindSectorByName(name);
    // An unknown sector gives an empty table, just like a sector without layers.
    PushNameTable(L, sector >= 0 ? LayerNames(sector) : std::vector<std::string>());
    return 1;
}

// Builds one entry per sector: its name, then a table of layers, each holding a name and two
// flags. A sector "Hall" with one layer "Fog", flags true and false, becomes {"Hall", {{"Fog", 1,
// 0}}}.
int GetSectorLayersList(lua_State* L) {
    LuaReadArgs(L, "");
    lua_newtable(L);
    for (int i = 0, n = GetSectorCount(); i < n; ++i) {
        lua_newtable(L);
        lua_pushstring(L, GetSectorName(i));
        lua_rawseti(L, -2, 1);
        const int layers = GetSectorLayerCount(i);
        // A sector without layers gets no second element, so a script reads nil there, not an
        // empty table.
        if (layers > 0) {
            lua_newtable(L);
            for (int j = 0; j < layers; ++j) {
                char layer[kText] = "";
                // If the copy gives nothing, the name stays empty but the entry is still added,
                // which keeps layer j at place j + 1.
                CopySectorLayerName(i, j, layer, kText);
                bool first = false, second = false;
                GetSectorLayerFlags(i, j, &first, &second);
                lua_newtable(L);
                lua_pushstring(L, layer);
                lua_rawseti(L, -2, 1);
                // The flags go out as numbers. Lua counts 0 as true in a condition, so scripts
                // must compare with 1.
                lua_pushnumber(L, first ? 1 : 0);
                lua_rawseti(L, -2, 2);
                lua_pushnumber(L, second ? 1 : 0);
                lua_rawseti(L, -2, 3);
                // The finished layer entry is on top and the sector's layer table just below it;
                // storing it pops the entry.
                lua_rawseti(L, -2, j + 1);
            }
            lua_rawseti(L, -2, 2);
        }
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// The sector is resolved first because a layer is looked up within its sector. Either miss logs a
// line and changes nothing.
int SetSectorLayerEnable(lua_State* L) {
    const char *sectorName = "", *layerName = "";
    bool first = false, second = false;
    LuaReadArgs(L, "ssbb", &sectorName, &layerName, &first, &second);
    const int sector = FindSectorByName(sectorName);
    if (sector < 0) {
        DebugPrintf("SetSectorLayerEnable: sector not found: %s\n", sectorName);
        return 0;
    }
    const int layer = FindSectorLayer(sector, layerName);
    if (layer < 0) {
        DebugPrintf("SetSectorLayerEnable: layer not found: %s [%s]\n", layerName, sectorName);
        return 0;
    }
    // Both flags are written together, so a script that wants to change one must also pass the
    // current value of the other.
    SetSectorLayerFlags(sector, layer, first, second);
    return 0;
}

// Material shader presets ----------------------------------------------------------------

bool TypeInRange(int type) {
    return type >= 0 && type < GetMaterialShaderTypeCount();
}

// The order of the tests matters: CountPresets is asked only about a type already known to be in
// range. ParamInRange builds on this in the same way.
bool PresetInRange(int type, int preset) {
    return TypeInRange(type) && preset >= 0 && preset < CountPresets(type);
}

bool ParamInRange(int type, int preset, int param) {
    return PresetInRange(type, preset) && param >= 0 && param < GetPresetParamCount(type, preset);
}

// The kind text decides how the raw bytes of a value are read and written. It stays empty if the
// engine fills in nothing, and an empty kind matches no branch in the getter or setter.
std::string KindOfParam(int type, int preset, int param) {
    char name[kText] = "", kind[kText] = "";
    GetPresetParamInfo(type, preset, param, name, kText, kind, kText);
    return kind;
}

// Gives how many 4-byte floats a kind holds, so V3D is 3 floats or 12 bytes. 0 means it is not a
// float kind, which lets callers use the count as their condition.
int FloatCount(const std::string& kind) {
    if (kind == "FLOAT")
        return 1;
    if (kind == "V2D")
        return 2;
    if (kind == "V3D")
        return 3;
    if (kind == "FLOAT4" || kind == "COLOR")
        return 4;
    return 0;
}

// Type t is at place t + 1, while the other preset functions take the type counted from 0; scripts
// subtract one.
int GetMatShaderList(lua_State* L) {
    LuaReadArgs(L, "");
    std::vector<std::string> names;
    for (int t = 0, n = GetMaterialShaderTypeCount(); t < n; ++t) {
        char name[kText] = "";
        CopyMaterialShaderTypeName(t, name, kText);
        names.push_back(name);
    }
    PushNameTable(L, names);
    return 1;
}

int GetMatShaderPresetList(lua_State* L) {
    int type = 0;
    LuaReadArgs(L, "i", &type);
    std::vector<std::string> names;
    // An out-of-range type makes the count 0, so the script gets an empty table.
    for (int p = 0, n = TypeInRange(type) ? CountPresets(type) : 0; p < n; ++p) {
        char name[kText] = "";
        GetPresetName(type, p, name, kText);
        names.push_back(name);
    }
    PushNameTable(L, names);
    return 1;
}

int GetMatShaderPresetParamList(lua_State* L) {
    int type = 0, preset = 0;
    LuaReadArgs(L, "ii", &type, &preset);
    std::vector<std::string> texts;
    for (int i = 0, n = PresetInRange(type, preset) ? GetPresetParamCount(type, preset) : 0; i < n; ++i) {
        char name[kText] = "", kind[kText] = "";
        GetPresetParamInfo(type, preset, i, name, kText, kind, kText);
        // Name and kind share one string split by "#", for example "Gloss#FLOAT".
        texts.push_back(std::string(name) + "#" + kind);
    }
    PushNameTable(L, texts);
    return 1;
}

// Unlike the other lists, this one gives no result when the parameter has no choices. Choice v is
// at place v + 1, and v is the value an INT parameter stores for it.
int GetMatShaderPresetParamComboList(lua_State* L) {
    int type = 0, preset = 0, param = 0;
    LuaReadArgs(L, "iii", &type, &preset, &param);
    const int n = ParamInRange(type, preset, param) ? GetPresetParamChoiceCount(type, preset, param) : 0;
    if (n <= 0)
        return 0;
    std::vector<std::string> texts;
    for (int v = 0; v < n; ++v) {
        char text[kText] = "";
        GetPresetParamChoiceText(type, preset, param, v, text, kText);
        texts.push_back(text);
    }
    PushNameTable(L, texts);
    return 1;
}

} // namespace

// The preset value as its file writes it; false when there is none.
bool MatShaderPresetParamText(int type, int preset, int param, char* out, int size) {
    if (!out || size <= 0 || !ParamInRange(type, preset, param))
        return false;
    // Failures after this point leave an empty string in out; a failed range check above leaves
    // out untouched.
    out[0] = 0;
    const std::string kind = KindOfParam(type, preset, param);
    // Zeroed first, so bytes that the value does not fill read as 0.
    unsigned char raw[kText] = {};
    if (!GetPresetParamValue(type, preset, param, raw, kText, nullptr, nullptr))
        return false;
    if (kind == "BOOL") {
        std::snprintf(out, size_t(size), "%s", raw[0] ? "true" : "false");
    } else if (kind == "INT") {
        int32_t v = 0;
        // Copied rather than read through a cast pointer, because a byte buffer need not be
        // aligned for an int32_t.
        std::memcpy(&v, raw, 4);
        char name[kText] = "";
        if (GetPresetParamChoiceCount(type, preset, param) > 0)
            GetPresetParamChoiceText(type, preset, param, v, name, kText);
        // A value with no choice text is written as its number, so 2 becomes "2".
        if (name[0])
            std::snprintf(out, size_t(size), "%s", name);
        else
            std::snprintf(out, size_t(size), "%d", v);
    } else if (const int n = FloatCount(kind)) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            float f = 0;
            std::memcpy(&f, raw + 4 * i, 4);
            char one[64];
            // Only the first number lacks the leading space: 1, 0.5 and 0 give "1.000000 0.500000
            // 0.000000". The longest finite float takes 48 characters with space and sign, which
            // fits the buffer.
            std::snprintf(one, sizeof(one), i ? " %f" : "%f", double(f));
            text += one;
        }
        std::snprintf(out, size_t(size), "%s", text.c_str());
    } else if (kind == "STRING" || kind == "MAPAMAT") {
        // Ends the bytes within the buffer, so printing stops there even if the value fills it
        // completely.
        raw[kText - 1] = 0;
        std::snprintf(out, size_t(size), "%s", reinterpret_cast<const char*>(raw));
    } else {
        return false;
    }
    return true;
}

// Sets the preset value from its text; false (logged, nothing changed) when it does not parse.
bool SetMatShaderPresetParamText(int type, int preset, int param, const char* text) {
    if (!text || !ParamInRange(type, preset, param))
        return false;
    if (std::strlen(text) >= size_t(kText)) {
        DebugPrintf("WARNING : SetMatShaderPresetParam: value longer than %d bytes\n", kText - 1);
        return false;
    }
    const std::string kind = KindOfParam(type, preset, param);
    // Logs the text and returns false. It is called before any SetPresetParamValue, which is why a
    // refused text leaves the preset as it was.
    auto refuse = [&]() {
        DebugPrintf("WARNING : SetMatShaderPresetParam: '%s' is no %s value\n", text, kind.c_str());
        return false;
    };
    if (kind == "BOOL") {
        uint8_t v = 0;
        // The match is exact, so "True" and "1" are refused.
        if (!std::strcmp(text, "true"))
            v = 1;
        else if (std::strcmp(text, "false"))
            return refuse();
        return SetPresetParamValue(type, preset, param, &v, 1) >= 0;
    }
    if (kind == "INT") {
        char* end = nullptr;
        long v = std::strtol(text, &end, 10);
        // The number must take up the whole text: "12" passes, while "12x" goes on to the name
        // search. The empty text needs its own test, since strtol stops at its end and would yield
        // 0.
        if (!*text || *end || v < INT32_MIN || v > INT32_MAX) {
            bool named = false;
            // Looks for a choice with exactly this text and stores its index; the first match
            // wins.
            for (int c = 0, n = GetPresetParamChoiceCount(type, preset, param); c < n && !named; ++c) {
                char name[kText] = "";
                GetPresetParamChoiceText(type, preset, param, c, name, kText);
                if (name[0] && !std::strcmp(name, text)) {
                    v = c;
                    named = true;
                }
            }
            if (!named)
                return refuse();
        }
        const int32_t value = int32_t(v);
        return SetPresetParamValue(type, preset, param, &value, 4) >= 0;
    }
    if (const int n = FloatCount(kind)) {
        // The numbers are gathered here and handed over in one call, so a bad third number cannot
        // leave the first two changed.
        float values[4] = {};
        const char* p = text;
        for (int i = 0; i < n; ++i) {
            char* end = nullptr;
            values[i] = std::strtof(p, &end);
            // strtof skips leading spaces, so "1 2 3" needs no splitting. "1 2" for a V3D fails on
            // the third turn because nothing is read, and "nan", "inf" or an overflowing "1e50"
            // fail as not finite.
            if (end == p || !std::isfinite(values[i]))
                return refuse();
            p = end;
        }
        while (*p == ' ')
            ++p;
        // After trailing spaces nothing may follow, so a fourth number for a V3D is refused.
        if (*p)
            return refuse();
        return SetPresetParamValue(type, preset, param, values, 4 * n) >= 0;
    }
    // The terminator is stored too: "abc" is 4 bytes.
    if (kind == "STRING")
        return SetPresetParamValue(type, preset, param, text, int(std::strlen(text)) + 1) >= 0;
    if (kind == "MAPAMAT") {
        // The whole 128-byte block is written whatever the path's length. The zero fill supplies
        // the terminator, as only the characters are copied, so a path may have at most 127.
        char path[128] = {};
        if (std::strlen(text) >= sizeof(path))
            return refuse();
        std::memcpy(path, text, std::strlen(text));
        return SetPresetParamValue(type, preset, param, path, int(sizeof(path))) >= 0;
    }
    return refuse();
}

namespace {

int GetMatShaderPresetParam(lua_State* L) {
    int type = 0, preset = 0, param = 0;
    LuaReadArgs(L, "iii", &type, &preset, &param);
    char text[kText];
    // A bad index or an unsupported kind gives the script no result rather than an empty text.
    if (!MatShaderPresetParamText(type, preset, param, text, kText))
        return 0;
    return LuaPushResults(L, "s", text);
}

int SetMatShaderPresetParam(lua_State* L) {
    int type = 0, preset = 0, param = 0;
    const char* text = "";
    LuaReadArgs(L, "iiis", &type, &preset, &param, &text);
    // The outcome is not returned; a text that does not parse shows only in the log.
    SetMatShaderPresetParamText(type, preset, param, text);
    return 0;
}

int ResetAllShaderPresets(lua_State* L) {
    LuaReadArgs(L, "");
    ReprepareAllPresets();
    return 0;
}

// Scene controller --------------------------------------------------------------------------

int CreateSceneControllerFn(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    CSceneController* c = CreateSceneController(name);
    if (!c)
        return 0;
    // Cast to the base here so the address handed over is that of the cBaseScriptType part, which
    // can differ from the object's own when a class has several bases.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(c));
}

int DeleteSceneControllerFn(lua_State* L) {
    LuaReadArgs(L, "");
    DeleteSceneController();
    return 0;
}

// Scripts give degrees and the controller keeps radians: 90 is stored as about 1.5708. Without an
// active controller the value is dropped, not kept for a later one.
int SetFovForScene(lua_State* L) {
    float degrees = 0;
    LuaReadArgs(L, "f", &degrees);
    if (CSceneController* c = GetActiveSceneController())
        c->sceneFov = degrees / 57.29578f;
    return 0;
}

// Replaces the earlier offset rather than adding to it, and is likewise dropped without an active
// controller.
int SetPosOffsetForScene(lua_State* L) {
    float x = 0, y = 0, z = 0;
    LuaReadArgs(L, "fff", &x, &y, &z);
    if (CSceneController* c = GetActiveSceneController())
        c->posOffset = V3D(x, y, z);
    return 0;
}

// Converts each angle from degrees to radians, so (180, 0, 0) is stored as about (3.1416, 0, 0).
int SetRotOffsetForScene(lua_State* L) {
    float x = 0, y = 0, z = 0;
    LuaReadArgs(L, "fff", &x, &y, &z);
    if (CSceneController* c = GetActiveSceneController())
        c->rotOffset = V3D(x / 57.29578f, y / 57.29578f, z / 57.29578f);
    return 0;
}

// The null pair marks the end of the list for whoever walks it, so new functions go before it.
const luaL_Reg kFunctions[] = {{"SetCam", SetCam},
                               {"GetCam", GetCam},
                               {"GetMinCamDist", GetMinCamDist},
                               {"GetActiveCamPos", GetActiveCamPos},
                               {"GetActiveCamDir", GetActiveCamDir},
                               {"PickRayFromScreenPoint", PickRayFromScreenPoint},
                               {"GetPortalList", GetPortalList},
                               {"SetPortal", SetPortal},
                               {"GetSectorList", GetSectorList},
                               {"SetSector", SetSector},
                               {"IsSectorVisible", IsSectorVisibleFn},
                               {"GetSectorLayersListNames", GetSectorLayersListNames},
                               {"GetSectorLayersList", GetSectorLayersList},
                               {"SetSectorLayerEnable", SetSectorLayerEnable},
                               {"GetMatShaderList", GetMatShaderList},
                               {"GetMatShaderPresetList", GetMatShaderPresetList},
                               {"GetMatShaderPresetParamList", GetMatShaderPresetParamList},
                               {"GetMatShaderPresetParamComboList", GetMatShaderPresetParamComboList},
                               {"GetMatShaderPresetParam", GetMatShaderPresetParam},
                               {"SetMatShaderPresetParam", SetMatShaderPresetParam},
                               {"ResetAllShaderPresets", ResetAllShaderPresets},
                               {"CreateSceneController", CreateSceneControllerFn},
                               {"DeleteSceneController", DeleteSceneControllerFn},
                               {"SetFovForScene", SetFovForScene},
                               {"SetPosOffsetForScene", SetPosOffsetForScene},
                               {"SetRotOffsetForScene", SetRotOffsetForScene},
                               {nullptr, nullptr}};

} // namespace

// The table is static, so the pointer stays valid while the program runs and the caller must not
// free it.
const luaL_Reg* GameLibCameraFunctions() {
    return kFunctions;
}
