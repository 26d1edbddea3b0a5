// The graph rows of the "AI" library. Level folders are checked before any
// graph is made, so no script name reaches outside the data folder.
#include "LuaInterface/Libs/AIGraphLib.h"

#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorld2D.h"
#include "Actions/ActClass.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <lua.hpp>

namespace {

// Read by the graphs and the cameras: an outdoor level has no floor graph.
int g_mapOutdoor = 0;
// The registered name must match the one IniGraphAI passes to WriteIntGvar.
cIGvar g_mapOutdoorGvar("IsMapOutDoor", &g_mapOutdoor, GV_COMMAND, "Is map outdoor?");

// The fixed answer of rows that have nothing to report. The analysis rows return it even when
// there was no graph to work on.
int One(lua_State* L) {
    return LuaPushResults(L, "i", 1);
}

// Gives 1 only if every graph the level needs was made: both for outdoor 0, just the 3D one
// otherwise. If only the floor graph fails, the result is -1 although the 3D graph was created.
int IniGraphAI(lua_State* L) {
    const char* folder = nullptr;
    int outdoor = 0;
    LuaReadArgs(L, "si", &folder, &outdoor);
    // Tested first, so a rejected folder changes neither the outdoor setting nor the graphs.
    if (!CheckGraphLevelFolder(folder))
        return LuaPushResults(L, "i", -1);
    // Must come before the Create calls, because the graphs read this setting.
    WriteIntGvar("IsMapOutDoor", outdoor);
    CNodesWorld* graph3D = CNodesWorld::Create(-1, folder, V3D(), 1);
    CNodesWorld2D* graph2D = outdoor == 0 ? CNodesWorld2D::Create(-1, folder, V3D(), 1) : nullptr;
    return LuaPushResults(L, "i", graph3D && (outdoor != 0 || graph2D) ? 1 : -1);
}

// One body serves both graph types, so BuildGraph and BuildGraph2D take the same arguments and
// answer alike.
template <class Graph> int Build(lua_State* L) {
    int number = 0, flag = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    LuaReadArgs(L, "ifff|i", &number, &x, &y, &z, &flag);
    const V3D start(x, y, z);
    // Infinities and NaN from a script are turned away before they can become a graph's start
    // point.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return LuaPushResults(L, "i", -1);
    Graph* graph = Graph::Create(number, "", start, flag != 0 ? 1 : 0);
    return LuaPushResults(L, "i", graph ? 1 : -1);
}

// The single number is used for all three axes: 2 becomes (2, 2, 2).
int AnalizeMap(lua_State* L) {
    float r = 0.0f;
    LuaReadArgs(L, "f", &r);
    if (CNodesWorld* graph = CNodesWorld::GetInstance())
        graph->AnalizeMap(V3D(r, r, r));
    return One(L);
}

int AnalizeGraph(lua_State* L) {
    LuaReadArgs(L, "");
    if (CNodesWorld* graph = CNodesWorld::GetInstance())
        graph->CheckGraphVersions();
    return One(L);
}

int AnalizeGraph2D(lua_State* L) {
    LuaReadArgs(L, "");
    if (CNodesWorld2D* graph = CNodesWorld2D::GetInstance())
        graph->CheckGraphVersions();
    return One(L);
}

// Without a graph the script gets no value at all, not the -1 of the building rows.
int GetGraph3D(lua_State* L) {
    CNodesWorld* graph = CNodesWorld::GetInstance();
    return graph ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(graph)) : 0;
}

int GetGraph2D(lua_State* L) {
    CNodesWorld2D* graph = CNodesWorld2D::GetInstance();
    return graph ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(graph)) : 0;
}

// Returns nothing for an unknown class or a missing point, but 0 when the class is known and there
// is no search object or the point is off its graph.
int IsEntAssocNearGraph(lua_State* L) {
    float* point = nullptr;
    const char* name = nullptr;
    LuaReadArgs(L, "vs", &point, &name);
    cActClass* actClass = name ? FindActClass(name) : nullptr;
    if (!point || !actClass)
        return 0;
    const V3D p(point[0], point[1], point[2]);
    // Flying classes are tested on the 3D graph, others on the floor graph. The casts give both
    // branches the one type the conditional needs.
    CAStarSup* search = actClass->CanFly ? static_cast<CAStarSup*>(CAStar::GetInstance())
                                         : static_cast<CAStarSup*>(CAStar2D::GetInstance());
    return LuaPushResults(L, "i", search && search->IsPointOnGraphOfType(p, name) ? 1 : 0);
}

// The floor graph's tests; the graph is made on first use.
CNodesWorld2D* Floor() {
    // An existing graph is reused, so the walk and jump settings of successive script calls gather
    // on the same one.
    if (CNodesWorld2D* graph = CNodesWorld2D::GetInstance())
        return graph;
    return CNodesWorld2D::Create(0, "", V3D(), 0);
}

int IniParamTestWalk(lua_State* L) {
    float slope = 0.0f;
    LuaReadArgs(L, "f", &slope);
    Floor()->IniParamTestWalk(slope);
    return One(L);
}

int ClearListTestWalk(lua_State* L) {
    Floor()->ClearListTestWalk();
    return One(L);
}

int IniParamTestJump(lua_State* L) {
    int enable = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    LuaReadArgs(L, "ifff", &enable, &a, &b, &c);
    Floor()->IniParamTestJump(enable != 0, a, b, c);
    return One(L);
}

int InsertListTestJump(lua_State* L) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    LuaReadArgs(L, "fff", &a, &b, &c);
    Floor()->InsertListTestJump(a, b, c);
    return One(L);
}

int ClearListTestJump(lua_State* L) {
    Floor()->ClearListTestJump();
    return One(L);
}

int LogGraphs(lua_State* L) {
    const char* text = nullptr;
    float r = 255.0f, g = 255.0f, b = 255.0f;
    LuaReadArgs(L, "s|fff", &text, &r, &g, &b);
    // NaN fails both comparisons and is refused as well. The test has to precede the conversions
    // below, since converting a negative or huge float to an unsigned integer is undefined.
    auto inRange = [](float v) { return v >= 0.0f && v <= 255.0f; };
    if (!inRange(r) || !inRange(g) || !inRange(b)) {
        DebugPrintf("ERROR LogGraphs RGB Incorrecto: %f %f %f\n", double(r), double(g), double(b));
        return 0;
    }
    // Packs an opaque colour with red above green above blue: 255, 128, 0 gives 0xFFFF8000.
    // Fractions are dropped.
    CNodesWorldSup::GraphScriptLog(text, 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
    return 0;
}

int LogGraphsError(lua_State* L) {
    const char* text = nullptr;
    LuaReadArgs(L, "s", &text);
    // Same packing as in LogGraphs, fixed to opaque red.
    CNodesWorldSup::GraphScriptLog(text, 0xFFFF0000u);
    return 0;
}

// The names are what scripts call in the "AI" table. The null pair ends the list and must stay
// last.
const luaL_Reg kAIGraphFunctions[] = {
    {"IniGraphAI", IniGraphAI},
    {"BuildGraph", Build<CNodesWorld>},
    {"BuildGraph2D", Build<CNodesWorld2D>},
    {"AnalizeMap", AnalizeMap},
    {"AnalizeGraph", AnalizeGraph},
    {"AnalizeGraph2D", AnalizeGraph2D},
    {"GetGraph3D", GetGraph3D},
    {"GetGraph2D", GetGraph2D},
    {"IsEntAssocNearGraph", IsEntAssocNearGraph},
    {"IniParamTestWalk", IniParamTestWalk},
    {"ClearListTestWalk", ClearListTestWalk},
    {"IniParamTestJump", IniParamTestJump},
    {"InsertListTestJump", InsertListTestJump},
    {"ClearListTestJump", ClearListTestJump},
    {"LogGraphs", LogGraphs},
    {"LogGraphsError", LogGraphsError},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenAIGraphLib(lua_State* state) {
    LuaOpenLibrary(state, "AI", kAIGraphFunctions);
}

// Only stores the opener; the functions reach a Lua state when that opener is run on it.
void LuaInstallAIGraphLibrary() {
    LuaSetLibraryOpener(LUA_LIB_AI, LuaOpenAIGraphLib);
}
