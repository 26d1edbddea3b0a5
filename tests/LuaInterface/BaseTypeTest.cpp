// Engine objects in a running machine: weak references, uData tables,
// member reads and writes, the kind cache, the "o" letter and collections.
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <string>

namespace {

// An engine object with two ways to reach its members: Life, Speed, Label and Add are registered
// by name, while Flag is answered by the overridden access method. The two counters show which
// access methods a script read went through.
class cTestThing : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cTestThing);

public:
    cTestThing() { SetScriptClass(GetScriptClass()); }
    const char* GetTypeName() const override { return "TestThing"; }
    const char* GetDescription() const override { return "thing"; }
    // Answers for Flag alone and leaves every other name to the base class. The set argument picks
    // the direction: true copies the caller's value in, false copies the member out.
    bool AccessBool(const char* name, bool* value, bool set) override {
        if (std::strcmp(name, "Flag") != 0)
            return cBaseScriptType::AccessBool(name, value, set);
        ++flagCalls;
        if (set)
            flag = *value;
        else
            *value = flag;
        return true;
    }
    // Counts attempts to reach Flag as a string, then lets the base class answer, so a rise shows
    // that the kind of Flag was still being searched for.
    bool AccessString(const char* name, const char** value, bool set) override {
        if (std::strcmp(name, "Flag") == 0)
            ++otherCalls;
        return cBaseScriptType::AccessString(name, value, set);
    }
    // The floats are read in argument order. Fewer than two end the call with no results,
    // otherwise one sum is pushed, so t:Add(1, 2) gives 3. A null collection returns 1 before
    // anything is read.
    int ScriptAdd(const sArgCollection* args, lua_State* state) {
        if (!args)
            return 1;
        cScriptArgs a(args);
        float x = 0, y = 0;
        if (!a.ReadFloat(&x) || !a.ReadFloat(&y))
            return 0;
        return ScriptPushResults(state, "f", double(x + y));
    }
    int life = 10;
    float speed = 1.5f;
    CName label = "L";
    bool flag = true;
    int flagCalls = 0;
    int otherCalls = 0;
};

SCRIPT_CLASS_DEFINE(cTestThing, "cBaseScriptType") {
    SCRIPT_FIELD("Life", SCRIPT_KIND_INT, life);
    SCRIPT_FIELD("Speed", SCRIPT_KIND_FLOAT, speed);
    SCRIPT_FIELD("Label", SCRIPT_KIND_NAME, label);
    SCRIPT_METHOD("Add", &cTestThing::ScriptAdd);
}

std::string g_log;
// Gathers the text of all channels in one string, so a test empties g_log just before the step
// whose lines it looks for.
void Sink(DebugChannel, const char* text, void*) {
    g_log += text;
}

class BaseTypeTest : public ::testing::Test {
protected:
    // The sink is set after LuaStart(), which keeps the report about the start module out of
    // g_log.
    void SetUp() override {
        LuaStart(); // no start module on disk: reported, machine still runs
        L = GetLuaState();
        ASSERT_NE(nullptr, L);
        g_log.clear();
        SetDebugSink(Sink, nullptr);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        LuaClose();
    }
    // Makes the object a Lua global. The script holds only a weak reference, so the C++ side still
    // owns the object and decides when it dies.
    void Push(const char* global, cBaseScriptType* o) {
        PushBaseType(L, o);
        lua_setglobal(L, global);
    }
    // Returns the value as text, or the error message behind "ERR:". Both paths pop what they
    // pushed, so the stack keeps its height between calls.
    std::string Eval(const std::string& expr) {
        const std::string code = "return tostring(" + expr + ")";
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            std::string e = "ERR:" + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
            return e;
        }
        std::string r = lua_tostring(L, -1);
        lua_pop(L, 1);
        return r;
    }
    // On failure the comma expression pops the error message and then yields false, which keeps
    // the stack level.
    bool Run(const char* code) { return luaL_dostring(L, code) == 0 || (lua_pop(L, 1), false); }
    lua_State* L = nullptr;
};

TEST_F(BaseTypeTest, DeadReferences) {
    // Made with new so that they can be deleted while Lua still holds references to them.
    cTestThing* a = new cTestThing;
    cTestThing* b = new cTestThing;
    Push("a", a);
    Push("b", b);
    ASSERT_TRUE(Run("a2 = a"));
    EXPECT_EQ("Game BaseType: thing", Eval("a"));
    EXPECT_EQ("true", Eval("a.bValidBaseType"));
    EXPECT_EQ("false", Eval("a == b"));
    delete a;
    delete b;
    // A reference to a deleted object stays usable: reads give nil, writes are dropped without an
    // error, and tostring gives a fixed text. Two dead references compare equal, although a and b
    // differed while alive.
    EXPECT_EQ("false", Eval("a.bValidBaseType"));
    EXPECT_EQ("nil", Eval("a.Life"));
    EXPECT_TRUE(Run("a.Life = 5 a.uDataX = 1"));
    EXPECT_EQ("Error in game BaseType", Eval("a"));
    EXPECT_EQ("true", Eval("a == b"));
    EXPECT_EQ("nil", Eval("#a"));
    // Calling the metamethod directly gets past the normal lookup, so it must check for itself
    // that it was given an engine object.
    EXPECT_NE(std::string::npos, Eval("getmetatable(a).__index(V3D(1), 'x')").find("BaseType expected"));
}

TEST_F(BaseTypeTest, UDataRoundTrip) {
    cTestThing t;
    Push("t", &t);
    EXPECT_EQ("true", Eval("rawequal(t.uData, t.uData)"));
    // uDataX is a short form of uData.X: the prefix is cut off and the rest is the key in the
    // object's own table.
    ASSERT_TRUE(Run("t.uDataX = 5"));
    EXPECT_EQ("5", Eval("t.uData.X"));
    EXPECT_EQ("5", Eval("t.uDataX"));
    double n = 0;
    // The last argument chooses between writing (true) and reading (false).
    EXPECT_TRUE(ScriptTableNumber(&t, "X", &n, false));
    EXPECT_EQ(5, n);
    const char* s = "hi";
    EXPECT_TRUE(ScriptTableString(&t, "S", &s, true));
    EXPECT_EQ("hi", Eval("t.uData.S"));
    bool b = false;
    EXPECT_FALSE(ScriptTableBool(&t, "S", &b, false)); // type mismatch
    double x = 1, y = 2, z = 3, w = 4;
    EXPECT_TRUE(ScriptTableVector(&t, "V", &x, &y, &z, &w, true));
    EXPECT_EQ("1.000000, 2.000000, 3.000000, 4.000000", Eval("t.uDataV"));
    cBaseScriptType* o = &t;
    EXPECT_FALSE(ScriptTableObject(&t, "Me", &o, true)); // stored, reported false
    o = nullptr;
    EXPECT_TRUE(ScriptTableObject(&t, "Me", &o, false));
    EXPECT_EQ(&t, o);
    // The registered member path reaches the same table through reflection.
    EXPECT_TRUE(ScriptAccessNumber(&t, "uDataX", &n, false));
    EXPECT_EQ(5, n);
}

TEST_F(BaseTypeTest, TableOfAClosedMachineIsNotReused) {
    cTestThing t;
    Push("t", &t);
    ASSERT_TRUE(Run("t.uDataX = 5"));
    // The C++ object outlives the machine, but its script table belonged to the closed one. L has
    // to be fetched again and t pushed again, because the old state and its globals are gone.
    LuaClose();
    LuaStart();
    L = GetLuaState();
    Push("t", &t);
    EXPECT_EQ("nil", Eval("t.uDataX"));
    ASSERT_TRUE(Run("t.uDataX = 6"));
    EXPECT_EQ("6", Eval("t.uDataX"));
}

TEST_F(BaseTypeTest, MembersAndKindCache) {
    cTestThing t;
    Push("t", &t);
    EXPECT_EQ("10", Eval("t.Life"));
    EXPECT_EQ("TestThing", Eval("t.ScriptType"));
    // Life is registered as an int, so 7.9 is stored as 7, while Speed keeps its fraction.
    ASSERT_TRUE(Run("t.Life = 7.9 t.Speed = 2.5 t.Label = 'new'"));
    EXPECT_EQ(7, t.life);
    EXPECT_EQ(2.5f, t.speed);
    EXPECT_STREQ("new", t.label.c_str());
    g_log.clear();
    // A number is not accepted for a name member. The script itself runs on without an error, and
    // only the log tells of the refused write.
    ASSERT_TRUE(Run("t.Label = 3"));
    EXPECT_NE(std::string::npos, g_log.find("BaseType 'thing'-> Label can't write\n"));
    EXPECT_EQ("3", Eval("t:Add(1, 2)"));
    EXPECT_EQ("true", Eval("t.Flag"));
    // The first read tried Flag as a string before the bool access answered; the kind found is
    // then cached under the member's name.
    EXPECT_EQ(1, t.otherCalls);
    EXPECT_EQ(SCRIPT_BASE_BOOL, LuaCachedMemberKind("Flag"));
    EXPECT_EQ("true", Eval("t.Flag"));
    EXPECT_EQ(1, t.otherCalls); // the second read went straight to the bool access
    g_log.clear();
    EXPECT_EQ("nil", Eval("t.Nothing"));
    EXPECT_NE(std::string::npos, g_log.find("BaseType 'thing'-> Nothing can't read\n"));
}

int F_o(lua_State* L) {
    cBaseScriptType* o = nullptr;
    LuaReadArgs(L, "o", &o);
    return LuaPushResults(L, "ob", o, int(o != nullptr));
}

TEST_F(BaseTypeTest, ObjectLetterAndCollection) {
    lua_register(L, "F_o", F_o);
    cTestThing t;
    Push("t", &t);
    EXPECT_EQ("true", Eval("F_o(t) == t"));
    EXPECT_NE(std::string::npos, Eval("F_o(nil)").find("userdata expected"));
    EXPECT_NE(std::string::npos, Eval("F_o(V3D(1))").find("BaseType expected"));

    // ReadArgCollection is told to start at index 1, so the stack must hold nothing but the six
    // values pushed here.
    lua_settop(L, 0);
    lua_pushnil(L);
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 2.5);
    lua_pushstring(L, "ab");
    lua_getglobal(L, "V3D");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    lua_call(L, 3, 1);
    lua_getglobal(L, "t");
    bool hasObject = false;
    sArgCollection* c = ReadArgCollection(L, 1, &hasObject);
    ASSERT_NE(nullptr, c);
    // In order: nil gives o, the boolean i, 2.5 f, "ab" s, the vector one f for each of x, y and
    // z, and the object o. Six values therefore make eight letters.
    EXPECT_STREQ("oifsfffo", c->letters);
    EXPECT_EQ(30 + 4, c->size);
    EXPECT_TRUE(hasObject);
    uint32_t id;
    // The object travels as its id in the last four of the 34 bytes. The values are packed, and
    // offset 30 is no multiple of four, so the id is copied out instead of read through a cast
    // pointer.
    std::memcpy(&id, c->data + 30, 4);
    EXPECT_EQ(t.GetScriptObjectId(), id);
    lua_settop(L, 0);

    // 16 values: refused with a log line; 6 vectors overflow the letters: script error.
    ASSERT_TRUE(Run("function Collect(...) return select('#', ...) end"));
    for (int i = 0; i < 16; ++i)
        lua_pushnumber(L, i);
    EXPECT_EQ(nullptr, ReadArgCollection(L, 1, &hasObject));
    lua_settop(L, 0);
    EXPECT_NE(std::string::npos,
              Eval("t:Add(V3D(1), V3D(1), V3D(1), V3D(1), V3D(1), V3D(1))").find("Too many parameters"));
    // One value can be too much as well: 600 characters break the limit on data size, not the one
    // on letters.
    EXPECT_NE(std::string::npos, Eval("t:Add(string.rep('x', 600))").find("Too many parameters"));
}

TEST_F(BaseTypeTest, BaseScriptLibrary) {
    cTestThing t;
    Push("t", &t);
    // The first 15 characters are exactly "Game BaseType: "; the description after them depends on
    // the object returned.
    EXPECT_EQ("Game BaseType: ", Eval("BaseScript.GetAccess(t)").substr(0, 15));
    EXPECT_EQ("true", Eval("BaseScript.GetFirstAccess() ~= nil"));
}

} // namespace
