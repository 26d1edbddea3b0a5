// The methods level scripts call on either navigation graph to queue
// creation records, start the build and read back the loaded graphs'
// descriptions. A method answers only its exact argument letters.
#include "AI/Generic/NodesWorldSup.h"

#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Compared with strlen, so the terminator is not counted: a length of 255 passes and 256 is
// refused.
const size_t kFunctionNameMax = 255;

// The position of a name here is the case number in CallFunction, so "GetInfo" at index 3 runs
// case 3. Reordering this table without renumbering the cases would run the wrong method.
const char* const kMethods[] = {"CreateAllGraphs", "SetInfoCreate", "PushInfoCreateEnt",
                                "GetInfo",         "GetInfoEnt",    "GetNumInfoEnt"};

// False as soon as one component is NaN or infinite.
bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scripts pass graph numbers and indices as floats, which hold every whole number only up to
// 16777216; 16777217 would already arrive as 16777216.
int GraphNumber(float value) {
    return ScriptNumberToInt(double(value));
}

} // namespace

// The graph log is the AI channel of the debug log; the colour only matters
// to a host that draws it.
void CNodesWorldSup::GraphScriptLog(const char* text, uint32_t colour) {
    (void)colour;
    // The text goes in as an argument to %s, so percent signs inside it are printed and not read
    // as formats. Null text logs nothing.
    if (text)
        DebugPrintfCh(DEBUG_CH_AI, "Graph log: %s", text);
}

// Linear search by the number stored in the record, not by its position. Empty slots are skipped,
// and if two records share a number the lower slot wins.
GraphInfo* CNodesWorldSup::FindInfoById(int number) {
    for (int i = 0; i < m_numGraphs; ++i) {
        GraphInfo* info = GetInfo(i);
        if (info && info->graphNumber == number)
            return info;
    }
    return nullptr;
}

// A record whose number is already loaded is passed on whatever its flag; a new number needs
// buildFlag set. With no graph 7 loaded, number 7 and flag 0 is refused and the script gets -1.
bool CNodesWorldSup::InsertInfo(const GraphInfo& info) {
    if (FindInfoById(info.graphNumber) || info.buildFlag)
        return PushInfoCreate(info);
    GraphLog("GRAFO NO INSERTADO (SetInfoCreate): Grafo NUEVO NO HABILITADO para CREACION. Identificador: %d\n",
             info.graphNumber);
    return false;
}

// A null or unknown name leaves method at -1 and falls through to the base class. For a known
// name, 0 means the argument letters did not match and nothing was pushed; failures after that
// point are reported to the script as a pushed value.
int CNodesWorldSup::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    int method = -1;
    for (int i = 0; name && i < int(sizeof(kMethods) / sizeof(kMethods[0])); ++i)
        if (std::strcmp(name, kMethods[i]) == 0)
            method = i;
    if (method < 0)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    switch (method) {
    case 0: {
        if (!in.Match(""))
            return 0;
        return ScriptPushResults(state, "i", RunCreateAllGraphs() ? 0 : -1);
    }
    case 1: {
        // The reads below must follow these letters in order: number, flag, three for start,
        // resolution, function name, then three for each corner.
        if (!in.Match("fiffffsffffff"))
            return 0;
        float number = 0.0f, resolution = 0.0f;
        int flag = 0;
        V3D start, lo, hi;
        char function[sArgCollection::MAX_DATA + 1] = "";
        in.ReadFloat(&number);
        in.ReadInt(&flag);
        in.ReadFloat(&start.x);
        in.ReadFloat(&start.y);
        in.ReadFloat(&start.z);
        in.ReadFloat(&resolution);
        in.ReadString(function, sizeof(function));
        in.ReadFloat(&lo.x);
        in.ReadFloat(&lo.y);
        in.ReadFloat(&lo.z);
        in.ReadFloat(&hi.x);
        in.ReadFloat(&hi.y);
        in.ReadFloat(&hi.z);
        const int id = GraphNumber(number);
        // Tested before the arguments are validated, so when no record can be added this is the
        // error logged even if the arguments are bad too.
        if (!CanAddInfo()) {
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (SetInfoCreate)\n");
            return ScriptPushResults(state, "i", -1);
        }
        if (std::strlen(function) > kFunctionNameMax) {
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (SetInfoCreate): function name longer than %d characters\n",
                     int(kFunctionNameMax));
            return ScriptPushResults(state, "i", -1);
        }
        if (id < 0) {
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (SetInfoCreate): Identificador NEGATIVO: %d\n", id);
            return ScriptPushResults(state, "i", -1);
        }
        // Each axis needs a strictly positive extent: corners (0,0,0) and (10,0,10) are refused
        // because y is equal.
        if (!Finite(lo) || !Finite(hi) || !(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) {
            // The two escapes are the UTF-8 bytes of an accented u; the second ends there because
            // the following n is not a hex digit.
            GraphLog("ERROR INSERCION INFO. CREACION GRAFO (SetInfoCreate): PMinReg >= PMaxReg (en alg\xC3\xBAn comp.): "
                     "PMinReg: %f %f %f PMaxReg: %f %f %f\n",
                     double(lo.x), double(lo.y), double(lo.z), double(hi.x), double(hi.y), double(hi.z));
            return ScriptPushResults(state, "i", -1);
        }
        GraphInfo info;
        info.graphNumber = id;
        // Any non-zero flag, such as 5 or -1, is stored as 1.
        info.buildFlag = flag != 0 ? 1 : 0;
        info.start = start;
        info.cellSize = V3D(resolution, resolution, resolution);
        info.scriptFunction = function;
        // Region and build bounds start out identical, both taken from the one box the script
        // gave.
        info.regionMin = info.buildMin = lo;
        info.regionMax = info.buildMax = hi;
        info.regionRadius = 0;
        return ScriptPushResults(state, "i", InsertInfo(info) ? 0 : -1);
    }
    case 2: {
        if (!in.Match("fs"))
            return 0;
        float number = 0.0f;
        char type[sArgCollection::MAX_DATA + 1] = "";
        in.ReadFloat(&number);
        in.ReadString(type, sizeof(type));
        return ScriptPushResults(state, "i", PushInfoCreateEnt(GraphNumber(number), type) ? 0 : -1);
    }
    case 3: {
        if (!in.Match("f"))
            return 0;
        float index = 0.0f;
        in.ReadFloat(&index);
        // This is a slot position, unlike the graph number that GetInfoEnt and GetNumInfoEnt take.
        // If slot 0 holds graph 7, a script passes 0 here and 7 there.
        const int i = GraphNumber(index);
        const GraphInfo* info = GetInfo(i);
        if (!info) {
            GraphLog("ERROR OBTENCION INFO. CREACION GRAFO (GetInfo): Identificador No Existe Id: %d\n", i);
            return ScriptPushResults(state, "i", -1);
        }
        // Vector results are handed over as four floats, with the fourth set to zero.
        const float start[4] = {info->start.x, info->start.y, info->start.z, 0.0f};
        const float lo[4] = {info->regionMin.x, info->regionMin.y, info->regionMin.z, 0.0f};
        const float hi[4] = {info->regionMax.x, info->regionMax.y, info->regionMax.z, 0.0f};
        // The arguments must stay in step with the letters. One cell size component is returned,
        // which matches SetInfoCreate giving all three the same resolution.
        return ScriptPushResults(state, "ifbvfsvv", info->graphNumber, double(info->version), int(info->buildFlag),
                                 start, double(info->cellSize.x), info->scriptFunction.c_str(), lo, hi);
    }
    case 4: {
        if (!in.Match("ff"))
            return 0;
        float number = 0.0f, index = 0.0f;
        in.ReadFloat(&number);
        in.ReadFloat(&index);
        const int id = GraphNumber(number), i = GraphNumber(index);
        const GraphInfo* info = FindInfoById(id);
        const char* type = nullptr;
        if (!info) {
            GraphLog("ERROR OBTENCION INFO. ENT. CREACION GRAFO (GetInfoEnt): Identificador Grafo No Existe Id: %d\n",
                     id);
        } else if (i < 0 || i >= GetNumInfoEnt(info)) {
            // With three entities the valid indices are 0 to 2, so -1 or 3 ends here before
            // GetInfoEnt is called.
            GraphLog("ERROR OBTENCION INFO. ENT. CREACION GRAFO (GetInfoEnt): Identificador Entidad No Existe Id: %d\n",
                     i);
        } else {
            type = GetInfoEnt(info, i);
            if (!type || !type[0]) {
                GraphLog("ERROR OBTENCION INFO. ENT. CREACION GRAFO (GetInfoEnt): Identificador Grafo No Existe Id: "
                         "%d\n",
                         id);
                type = nullptr;
            }
        }
        // Every failure above leaves type null and pushes an empty string, so the script always
        // gets a string and only the log tells the causes apart.
        return ScriptPushResults(state, "s", type ? type : "");
    }
    // Index 5, GetNumInfoEnt. A name appended to kMethods without its own case would also land
    // here.
    default: {
        if (!in.Match("f"))
            return 0;
        float number = 0.0f;
        in.ReadFloat(&number);
        const int id = GraphNumber(number);
        const GraphInfo* info = FindInfoById(id);
        if (!info) {
            GraphLog("ERROR OBTENCION INFO. CREACION GRAFO (GetNumInfoEnt): Identificador No Existe Id: %d\n", id);
            // The -1 keeps an unknown graph distinct from a known one that has 0 entities.
            return ScriptPushResults(state, "i", -1);
        }
        return ScriptPushResults(state, "i", GetNumInfoEnt(info));
    }
    }
}
