// Fuzzes the Game library's entity, list, debris, map and traversal-line
// functions, the traversal-line methods and moves, and the native
// "MapElementsActivate" with arbitrary argument values and streams. Every
// input runs in a fresh world with a few dummies, entities and a list; it
// must end without a crash, a hang or an out-of-bounds access.
//
// Input: records of [op][payload]. Op < kCalls calls function op of the
// table below with [count] values, each [kind][bytes] (nil, number as a
// double, text with a length byte, vector of three floats, the list, the line
// manager, an entity, a segment); kOpNative feeds [length byte][bytes] to the
// native; kOpMove runs a line move from [segment byte][t][distance][margin];
// kOpStep steps the world by [byte] / 255 × 0.2 s. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds of valid calls.
#include "Engine3d/Engine/LevelWorld.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/EntityList.h"
#include "World/LineHelper.h"
#include "World/World.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Game functions, then methods of objects ("object:method" on the given object kind).
const char* const kCalls[] = {
    "GetEntity", "GetFirst", "GetFirstWithLifeEntity", "GetFirstWalkCharEntity", "GetFirstInactive", "UsrEntity",
    "CreateEntity", "SetOnFloor", "DoCharTurnOnEntity", "CreateRagdoll", "GetRagdollPart", "GetRagdollPartOwner",
    "GetWeapon", "NumWeapons", "GetArea", "GetAreaManager", "SetTriggeredEntity", "GetTriggeredEntity",
    "GetLineHelperManager", "CreateEntityList", "GetEntityList", "EntityListGet", "EntityListSet", "SetDebrisSys",
    "DropDebris", "SetDebrisValue", "CreateElements", "CallElements", "StartDummySearch", "NextDummySearch",
    "NextDummySearch3D", "SetGrid", "GetFloor", "Preload3DObject", "PreloadAnm", "GetEditorInterface",
    "GetEditorHelperManager",
    // Methods and members (first argument is the object).
    ":LinkLines", ":GetFPos", ":GetEntitiesLeft", ":CallOnAllDeath", ":CallOnGenerate", ":CallOnMount", ".set", ".get"};
// The index in kCalls is the op byte, so inserting or reordering names changes what stored inputs
// mean. The 45 names take ops 0 to 44.
const int kCalls_n = int(sizeof(kCalls) / sizeof(kCalls[0]));
// These must stay above the range of kCalls, because Run compares them with the same op byte.
const uint8_t kOpNative = 0xF0, kOpMove = 0xF1, kOpStep = 0xF2;
// The values are part of the input format. PushValue takes the kind byte modulo K_KINDS, which is
// 13, so a byte of 15 also means K_TEXT; a new kind shifts that mapping for larger bytes.
enum Kind : uint8_t {
    K_NIL,
    K_NUMBER,
    K_TEXT,
    K_VECTOR,
    K_LIST,
    K_LINES,
    K_ENTITY,
    K_SEGMENT,
    K_SEGMENTS,
    K_GROUPS,
    K_GROUP,
    K_NODE0,
    K_NODE1,
    K_KINDS
};

// Cursor over the input that keeps m_at at or below m_size, so the subtraction m_size - m_at can't
// wrap.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Takes all n bytes or none: on failure both the position and the output stay as they were,
    // which lets callers preset a default.
    bool Bytes(void* out, size_t n) {
        if (n > m_size - m_at)
            return false;
        std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return true;
    }
    bool Byte(uint8_t* out) { return Bytes(out, 1); }
    // If the length byte promises more than is left, only that byte is consumed and the output is
    // untouched.
    bool Text(std::string* out) {
        uint8_t n = 0;
        if (!Byte(&n) || n > m_size - m_at)
            return false;
        out->assign(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Builds seeds in the layout that Run, RunCall and PushValue read. Numbers are stored as raw
// memory, matching Reader::Bytes on the same kind of machine.
class Writer {
public:
    // A name missing from kCalls adds no byte, and the count that follows would then be read as an
    // op, so names must match the table exactly.
    void Call(const char* name) {
        for (int i = 0; i < kCalls_n; ++i)
            if (!std::strcmp(kCalls[i], name))
                bytes.push_back(uint8_t(i));
    }
    // Must equal the number of values written after it and be at most 8, since RunCall reduces the
    // count modulo 9.
    void Count(int n) { bytes.push_back(uint8_t(n)); }
    void Nil() { bytes.push_back(K_NIL); }
    void Number(double v) {
        bytes.push_back(K_NUMBER);
        Raw(&v, 8);
    }
    // The length takes one byte, so a text may have at most 255 bytes.
    void Text(const std::string& t) {
        bytes.push_back(K_TEXT);
        bytes.push_back(uint8_t(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    void Vector(float x, float y, float z) {
        bytes.push_back(K_VECTOR);
        const float v[3] = {x, y, z};
        Raw(v, sizeof(v));
    }
    // For kinds without a payload: the object itself is looked up in the world at replay.
    void Object(Kind k) { bytes.push_back(k); }
    void Raw(const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }
    std::vector<uint8_t> bytes;
};

void Quiet(DebugChannel, const char*, void*) {}

// Pushes exactly one Lua value whenever a kind byte could be read, and returns false without
// pushing otherwise. A truncated payload doesn't fail: it yields 0, an empty text or a zero
// vector.
bool PushValue(lua_State* L, Reader& in, cWorld* world) {
    uint8_t kind = 0;
    if (!in.Byte(&kind))
        return false;
    switch (kind % K_KINDS) {
    case K_NUMBER: {
        double v = 0;
        in.Bytes(&v, 8);
        lua_pushnumber(L, v);
        break;
    }
    case K_TEXT: {
        std::string t;
        in.Text(&t);
        lua_pushlstring(L, t.data(), t.size());
        break;
    }
    case K_VECTOR: {
        float v[3] = {0, 0, 0};
        in.Bytes(v, sizeof(v));
        LuaPushVector(L, v[0], v[1], v[2], 0.0f);
        break;
    }
    case K_LIST:
        // Run creates this list before the first record.
        PushBaseType(L, world->GetEntityList("Squad"));
        break;
    case K_LINES:
        PushBaseType(L, world->GetLineHelperManager());
        break;
    case K_ENTITY: {
        cEntity* e = world->GetFirstEntity();
        if (e)
            PushBaseType(L, e);
        else
            lua_pushnil(L);
        break;
    }
    case K_SEGMENT: {
        // Looked up afresh for each value, because earlier records may have changed the lists; a
        // missing item is pushed as nil.
        cLineHelperSegment* s = world->GetLineHelperManager()->Segments().GetItem(0);
        if (s)
            PushBaseType(L, s);
        else
            lua_pushnil(L);
        break;
    }
    case K_SEGMENTS:
        PushBaseType(L, &world->GetLineHelperManager()->Segments());
        break;
    case K_GROUPS:
        PushBaseType(L, &world->GetLineHelperManager()->Groups());
        break;
    // All three start from the first group. K_GROUP pushes the group itself, the other two its
    // item 0 or 1, and nil stands in for whatever is absent.
    case K_GROUP:
    case K_NODE0:
    case K_NODE1: {
        cLineHelperNodeGroup* g = world->GetLineHelperManager()->Groups().GetItem(0);
        cBaseScriptType* o = g;
        if (g && kind % K_KINDS != K_GROUP)
            o = g->GetItem(kind % K_KINDS == K_NODE0 ? 0 : 1);
        if (o)
            PushBaseType(L, o);
        else
            lua_pushnil(L);
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
    return true;
}

// Runs one call record; a script error is an ordinary outcome.
bool RunCall(lua_State* L, Reader& in, cWorld* world, int call) {
    uint8_t count = 0;
    if (!in.Byte(&count))
        return false;
    // Limits a call to 0 to 8 values: a byte of 12 gives 3, a byte of 9 gives none.
    count %= 9;
    const char* name = kCalls[call];
    const int top = lua_gettop(L);
    // Methods and members go through the script helper FuzzMethod, which gets the table name,
    // prefix included, as its first argument.
    if (name[0] == ':' || name[0] == '.') {
        // obj:method(...) or obj[key] = value / return obj[key]
        lua_getglobal(L, "FuzzMethod");
        lua_pushstring(L, name);
    } else {
        lua_getglobal(L, "Game");
        lua_getfield(L, -1, name);
        // Removes the Game table from under the function, so that the function lies directly below
        // its arguments as lua_pcall expects.
        lua_remove(L, -2);
    }
    int pushed = 0;
    // When the input runs out, the call is still made with the values pushed so far; the return
    // value then tells Run to stop.
    for (; pushed < count; ++pushed)
        if (!PushValue(L, in, world))
            break;
    // The extra argument is the name pushed for FuzzMethod.
    const int args = (name[0] == ':' || name[0] == '.') ? pushed + 1 : pushed;
    lua_pcall(L, args, LUA_MULTRET, 0);
    // Drops the results or the error message, whichever the call left, so records don't pile up on
    // the stack.
    lua_settop(L, top);
    return pushed == count;
}

// FuzzMethod ignores anything but userdata, since the first value may be of any kind. For a method
// it strips the prefix, ":GetFPos" to "GetFPos", and does nothing if the object has no such
// member. Fuzz.Element is an empty callback that the seeds refer to by name.
const char kHelpers[] = "function FuzzMethod(kind, obj, a, b, c, d)\n"
                        "  if type(obj) ~= 'userdata' then return end\n"
                        "  if kind == '.set' then obj[a] = b return end\n"
                        "  if kind == '.get' then return obj[a] end\n"
                        "  local f = obj[string.sub(kind, 2)]\n"
                        "  if f then return f(obj, a, b, c, d) end\n"
                        "end\n"
                        "Fuzz = {}\n"
                        "function Fuzz.Element(n, x, y, z, p, yaw) end\n";

// Builds the world before Lua starts and closes Lua before the world is deleted, because script
// values refer to objects of that world. Clearing the dummies at the start also covers an earlier
// run that returned early.
void Run(const uint8_t* data, size_t size) {
    ClearMapDummies();
    AddMapDummy("DM_2DMapSwitchUp", V3D(0, 300, 0), V3D(), true);
    AddMapDummy("DM_2DMapLinkUpUp_1", V3D(5, 0, 5), V3D(), true);
    AddMapDummy("DM_Element_001_Torch_02", V3D(10, 0, 0), V3D(), true);
    cWorld* world = new cWorld;
    SetWorld(world);
    LuaStart();
    lua_State* L = GetLuaState();
    if (!L || luaL_dostring(L, kHelpers)) {
        LuaClose();
        delete world;
        SetWorld(nullptr);
        return;
    }
    // The seeds and K_LIST rely on the names "Guard" and "Squad".
    world->CreateEntity("Guard", 0, 0, 0, EntityType::Entity);
    world->CreateEntityList("Squad");
    Reader in(data, size);
    // Caps the work for one input at 64 records.
    for (int ops = 0; ops < 64; ++ops) {
        uint8_t op = 0;
        if (!in.Byte(&op))
            break;
        if (op == kOpNative) {
            std::string stream;
            if (!in.Text(&stream))
                break;
            // An empty stream is passed as a null pointer with length 0, so the native also meets
            // a file with nothing to read.
            cFileMem file(stream.empty() ? nullptr : &stream[0], int(stream.size()), 0);
            file.Open("args", FILE_MODE_READ);
            if (PyNativeFunc f = FindNativeScriptFunc("MapElementsActivate"))
                f(&file);
        } else if (op == kOpMove) {
            uint8_t segment = 0;
            float v[3] = {0, 0, 0};
            if (!in.Byte(&segment) || !in.Bytes(v, sizeof(v)))
                break;
            // Read as signed, so negative indices are tried too: 255 becomes -1 and 128 becomes
            // -128.
            int s = int(int8_t(segment));
            float t = v[0];
            cLineHelperManager* lines = world->GetLineHelperManager();
            lines->MoveAlongLines(&s, &t, v[1], (segment & 1) != 0);
            // The first move got pointers to s and t and may have changed them, so the second
            // starts again from the input's values.
            s = int(int8_t(segment));
            t = v[0];
            lines->MoveAlongLinesWithMargin(&s, &t, v[1], v[2], true);
            int index = 0;
            float fraction = 0;
            // Reuses the same three floats as a position, and the byte modulo 3 as the last
            // argument, 0 to 2.
            lines->FindNearestSegment(V3D(v[0], v[1], v[2]), &index, &fraction, segment % 3);
        } else if (op == kOpStep) {
            uint8_t t = 0;
            if (!in.Byte(&t))
                break;
            // The longest step is 0.2 s, for a byte of 255; a byte of 200 gives about 0.157 s.
            world->Update(float(t) / 255.0f * 0.2f);
        } else if (op < kCalls_n) {
            if (!RunCall(L, in, world, op))
                break;
        }
    }
    LuaClose();
    delete world;
    SetWorld(nullptr);
    ClearMapDummies();
}

void WriteSeed(const char* folder, const char* name, const Writer& w) {
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
        std::fclose(f);
    }
}

// Writes five inputs, each a sequence replayed in one world, so later records can use what earlier
// ones made. Nothing is called here; only bytes are produced.
void WriteSeeds(const char* folder) {
    Writer entities;
    entities.Call("CreateEntity");
    entities.Count(3);
    entities.Text("Crate");
    entities.Text("Entity");
    entities.Vector(1, 2, 3);
    // These take the name of the entity that the record above creates.
    for (const char* f : {"GetEntity", "SetOnFloor", "CreateRagdoll", "GetRagdollPartOwner"}) {
        entities.Call(f);
        entities.Count(1);
        entities.Text("Crate");
    }
    entities.Call("GetRagdollPart");
    entities.Count(2);
    entities.Text("Guard");
    entities.Text("Head");
    entities.Call("DoCharTurnOnEntity");
    entities.Count(3);
    entities.Text("Guard");
    entities.Number(90);
    entities.Text("Turn");
    for (const char* f : {"GetFirst", "GetFirstWithLifeEntity", "GetFirstWalkCharEntity", "GetFirstInactive",
                          "UsrEntity", "GetAreaManager", "GetEditorInterface", "GetEditorHelperManager"}) {
        entities.Call(f);
        entities.Count(0);
    }
    entities.Call("NumWeapons");
    entities.Count(1);
    entities.Number(4);
    entities.Call("GetWeapon");
    entities.Count(1);
    entities.Number(3);
    entities.Call("GetArea");
    entities.Count(1);
    entities.Vector(0, 0, 0);
    entities.Call("SetTriggeredEntity");
    entities.Count(2);
    // The same number, 1, is used again by GetTriggeredEntity below, so the lookup follows a
    // matching store.
    entities.Number(1);
    entities.Object(K_ENTITY);
    entities.Call("GetTriggeredEntity");
    entities.Count(1);
    entities.Number(1);
    WriteSeed(folder, "entities", entities);

    Writer lists;
    // Run has already made a "Squad" list, so this replays creation under an existing name.
    lists.Call("CreateEntityList");
    lists.Count(1);
    lists.Text("Squad");
    lists.Call("EntityListSet");
    lists.Count(3);
    lists.Text("Squad");
    lists.Text("OnDeath");
    lists.Text("Fuzz.Element");
    for (const char* member : {"Num", "First", "NearGuard", "OnDeath"}) {
        lists.Call("EntityListGet");
        lists.Count(2);
        lists.Text("Squad");
        lists.Text(member);
    }
    lists.Call(":CallOnGenerate");
    // The count includes the object, which must be the first value.
    lists.Count(3);
    lists.Object(K_LIST);
    lists.Text("wave");
    lists.Number(2);
    lists.Call(":GetEntitiesLeft");
    lists.Count(1);
    lists.Object(K_LIST);
    // Replayed as obj["EntityList"] = "Squad" on the first entity.
    lists.Call(".set");
    lists.Count(3);
    lists.Object(K_ENTITY);
    lists.Text("EntityList");
    lists.Text("Squad");
    WriteSeed(folder, "lists", lists);

    Writer debris;
    debris.Call("SetDebrisSys");
    // The name and the seven numbers of the loop make 8, the largest count RunCall accepts.
    debris.Count(8);
    debris.Text("Rock");
    for (double v : {6.0, 0.0, 0.5, 1.0, 980.0, 1.0, 0.0})
        debris.Number(v);
    for (int i = 0; i < 4; ++i) {
        debris.Call("SetDebrisValue");
        debris.Count(4);
        debris.Number(i);
        debris.Number(10);
        debris.Number(20);
        debris.Number(30);
    }
    debris.Call("DropDebris");
    debris.Count(2);
    debris.Text("Rock");
    debris.Number(0.5);
    // Steps aren't in kCalls, so the op and its payload byte are appended directly.
    debris.bytes.push_back(kOpStep);
    debris.bytes.push_back(200);
    debris.Call("SetDebrisSys");
    debris.Count(2);
    debris.Text("Rock");
    debris.Number(0);
    WriteSeed(folder, "debris", debris);

    Writer map;
    map.Call("CreateElements");
    map.Count(0);
    map.Call("CallElements");
    map.Count(1);
    map.Text("Fuzz.Element");
    map.Call("StartDummySearch");
    map.Count(2);
    // The dummies that Run adds all have names beginning with "DM_".
    map.Text("DM_*");
    map.Number(1);
    map.Call("NextDummySearch");
    map.Count(0);
    map.Call("NextDummySearch3D");
    map.Count(0);
    map.Call("GetFloor");
    map.Count(1);
    map.Number(400);
    map.Call("SetGrid");
    map.Count(3);
    map.Number(500);
    map.Number(500);
    map.Number(500);
    map.Call("Preload3DObject");
    map.Count(1);
    map.Text("Models/Box.m3d");
    map.Call("PreloadAnm");
    map.Count(2);
    map.Text("Models/Box.m3d");
    map.Text("Models/Box/Anm/Open.m3d");
    {
        // The native's arguments are written with cFileMem itself, so the seed has the encoding
        // that the same class reads back. Tell() then gives the length byte and the number of
        // bytes to copy, which leaves out the unused rest of the buffer.
        char stream[64];
        cFileMem file(stream, sizeof(stream), 0);
        file.Open("args", FILE_MODE_WRITE | FILE_MODE_NEW);
        file.WriteString("Torch");
        for (float v : {10.0f, 0.0f, 0.0f, 1.0f})
            file.WriteFloat(v);
        file.WriteInt32(0);
        map.bytes.push_back(kOpNative);
        map.bytes.push_back(uint8_t(file.Tell()));
        map.Raw(stream, size_t(file.Tell()));
    }
    WriteSeed(folder, "map", map);

    Writer lines;
    lines.Call("GetLineHelperManager");
    lines.Count(0);
    // Emits one .set record; value must write exactly one value to match the count of 3. Objects
    // are resolved at replay and become nil while missing, in which case FuzzMethod does nothing,
    // so the "n" records come before those that address a node or a segment.
    auto set = [&](Kind object, const char* key, auto value) {
        lines.Call(".set");
        lines.Count(3);
        lines.Object(object);
        lines.Text(key);
        value();
    };
    set(K_GROUPS, "n", [&] { lines.Number(1); });
    set(K_GROUP, "n", [&] { lines.Number(2); });
    set(K_SEGMENTS, "n", [&] { lines.Number(1); });
    set(K_NODE1, "Pos", [&] { lines.Vector(100, 0, 0); });
    set(K_NODE0, "NodeEntity", [&] { lines.Text("Guard"); });
    set(K_SEGMENT, "oP1", [&] { lines.Object(K_NODE0); });
    set(K_SEGMENT, "oP2", [&] { lines.Object(K_NODE1); });
    set(K_SEGMENT, "Type", [&] { lines.Number(2); });
    set(K_GROUP, "oEntity", [&] { lines.Object(K_ENTITY); });
    set(K_GROUP, "Node", [&] { lines.Text("DC_Root"); });
    lines.Call(".get");
    lines.Count(2);
    lines.Object(K_SEGMENT);
    lines.Text("oP1");
    lines.Call(":LinkLines");
    lines.Count(4);
    lines.Object(K_LINES);
    lines.Number(1);
    lines.Number(1);
    lines.Number(1);
    lines.Call(":GetFPos");
    lines.Count(2);
    lines.Object(K_SEGMENT);
    lines.Number(0.5);
    // Segment byte 0 is even, so MoveAlongLines gets false as its last argument; the floats are t
    // 0.5, distance 100 and margin 10.
    lines.bytes.push_back(kOpMove);
    lines.bytes.push_back(0);
    const float move[3] = {0.5f, 100.0f, 10.0f};
    lines.Raw(move, sizeof(move));
    lines.bytes.push_back(kOpStep);
    lines.bytes.push_back(100);
    WriteSeed(folder, "lines", lines);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    // Comes before any LuaStart, which Run calls anew for each input.
    LuaInstallGameLibrary();
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 16384 bytes are skipped; the shift binds tighter than the comparison.
    if (size > 1 << 14)
        return 0;
    Run(data, size);
    return 0;
}
