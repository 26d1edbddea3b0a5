// Script-function handles: names, calls with arguments and results, errors
// into the last-error text, one-shot calls, re-entry, natives and the reset.
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Global/Script/BaseScriptType.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// Each test gets its own Lua machine, started in SetUp and closed in TearDown, with a Menu table
// whose functions record what reached them. Tests drive a handle from C++ and then read the Lua
// side back through Global.
class PyFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaStart();
        L = GetLuaState();
        ASSERT_NE(nullptr, L);
        // Menu.ret is left undefined, so OnDashboard returns nil until a test assigns it.
        // Menu.calls must start at 0 because the function adds to it.
        ASSERT_EQ(0, luaL_dostring(L, R"(
            Menu = { calls = 0 }
            function Menu.OnDashboard(a, b, c, d) Menu.calls = Menu.calls + 1
                Menu.args = tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) .. ',' .. tostring(d)
                return Menu.ret end
            function Menu.Fail() error('bad thing') end
            function Menu.FailWithTable() error({}) end
            function Menu.Again(n) Menu.depth = (Menu.depth or 0) + 1
                if n == 1 then Menu.inner = Menu.Handle() end return 4 end
        )"));
    }
    void TearDown() override { LuaClose(); }
    // The expression is wrapped in Lua's tostring so that nil and booleans also come back as text;
    // lua_tostring alone would give a null pointer for them. The text is copied before the pop,
    // after which Lua may collect the string.
    std::string Global(const char* expr) {
        std::string code = std::string("return tostring(") + expr + ")";
        luaL_dostring(L, code.c_str());
        std::string r = lua_tostring(L, -1);
        lua_pop(L, 1);
        return r;
    }
    lua_State* L = nullptr;
};

TEST_F(PyFunctionTest, SetFuncForms) {
    cPy_Function f;
    EXPECT_TRUE(f.SetFunc("Menu.OnDashboard"));
    EXPECT_STREQ("Menu.OnDashboard", f.GetName());
    // A refused name also drops the one set before, so the handle ends up empty rather than still
    // pointing at Menu.OnDashboard.
    EXPECT_FALSE(f.SetFunc("NoDot"));
    EXPECT_FALSE(f.IsSet());
    EXPECT_TRUE(f.SetFunc(""));
    EXPECT_FALSE(f.IsSet());
    // A name starting with '!' is checked against the registered natives when it is set, while a
    // dotted name is accepted even if nothing by that name exists yet.
    EXPECT_FALSE(f.SetFunc("!NotRegistered"));
    EXPECT_FALSE(f.IsSet());
    EXPECT_EQ(0, f.Call(false));
}

TEST_F(PyFunctionTest, CallsWithArgumentsAndResults) {
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("Menu.OnDashboard"));
    f.PushInt(3);
    f.PushFloat(1.5f);
    f.PushString("txt");
    f.PushObject(nullptr);
    EXPECT_STREQ("ifso", f.GetLetters());
    EXPECT_EQ(0, f.Call(false));
    EXPECT_EQ("3,1.5,txt,nil", Global("Menu.args"));
    EXPECT_EQ(0, f.Call(false));
    EXPECT_EQ("2", Global("Menu.calls"));
    EXPECT_EQ("nil,nil,nil,nil", Global("Menu.args")); // arguments were spent
    // Numbers are cut toward zero, so -7.5 gives -7 where rounding down would give -8. Booleans,
    // strings and nil count as 0.
    struct Result {
        const char* value;
        int expect;
    } results[] = {{"2.9", 2}, {"true", 0}, {"'x'", 0}, {"nil", 0}, {"-7.5", -7}};
    for (const Result& r : results) {
        luaL_dostring(L, (std::string("Menu.ret = ") + r.value).c_str());
        EXPECT_EQ(r.expect, f.Call(false)) << r.value;
    }
    // Menu.ret still holds -7.5 from the last row.
    EXPECT_EQ(-7, f.Call(true)); // one-shot: runs, then the handle is empty
    EXPECT_FALSE(f.IsSet());
    EXPECT_EQ(0, f.Call(true));
    // Two calls before the loop, five in it and one one-shot make 8; the call on the emptied
    // handle never reached the script.
    EXPECT_EQ("8", Global("Menu.calls"));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(PyFunctionTest, ObjectsTravelAsWeakReferences) {
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("Menu.OnDashboard"));
    cBaseScriptType* object = new cBaseScriptType;
    f.PushObject(object);
    f.Call(false);
    // The recorded text starts with the first argument, so a match at position 1 means the object
    // itself arrived there.
    EXPECT_EQ("true", Global("Menu.args:find('Game BaseType') == 1"));
    f.PushObject(object);
    delete object; // dies before the call: the script gets nil
    f.Call(false);
    EXPECT_EQ("nil,nil,nil,nil", Global("Menu.args"));
}

TEST_F(PyFunctionTest, ErrorsGoToTheLastErrorText) {
    cPy_Function f;
    // Setting the name succeeds although Nope does not exist; the lookup happens at the call and
    // fails there.
    ASSERT_TRUE(f.SetFunc("Nope.Fn"));
    EXPECT_EQ(0, f.Call(false));
    EXPECT_STREQ("LUA ERROR: Nope.Fn : Cannot be called.\n", LuaGetLastError());
    ASSERT_TRUE(f.SetFunc("Menu.Missing"));
    f.PushInt(1);
    EXPECT_EQ(0, f.Call(false));
    EXPECT_STREQ("LUA ERROR: Menu.Missing : Cannot be called.\n", LuaGetLastError());
    ASSERT_TRUE(f.SetFunc("Menu.Fail"));
    EXPECT_EQ(0, f.Call(false));
    // Lua puts the chunk position before the message, so only the prefix and the error's own words
    // are compared.
    EXPECT_EQ(0u, std::string(LuaGetLastError()).find("LUA ERROR: "));
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("bad thing"));
    EXPECT_EQ(0, lua_gettop(L));
    ASSERT_TRUE(f.SetFunc("Menu.FailWithTable"));
    EXPECT_EQ(0, f.Call(false));
    EXPECT_STREQ("LUA ERROR: (error object is a table value)\n", LuaGetLastError());
    LuaClose();
    EXPECT_EQ(0, f.Call(false)); // no machine
    // The machine is started again so that TearDown has one to close, and L is fetched anew
    // because the old state is gone.
    LuaStart();
    L = GetLuaState();
}

cPy_Function* g_handle = nullptr;
int HandleFn(lua_State* L) {
    lua_pushnumber(L, g_handle->Call(false));
    return 1;
}

// The outer call passes n = 1, raises depth to 1 and calls the same handle again. Its arguments
// are already spent, so the inner run sees n = nil, raises depth to 2 and returns 4 without going
// deeper. Had the 1 been passed again, each run would start another.
TEST_F(PyFunctionTest, ReentrantCallDoesNotRepeatTheOuterArguments) {
    cPy_Function f;
    g_handle = &f;
    lua_register(L, "HandleCall", HandleFn);
    luaL_dostring(L, "Menu.Handle = HandleCall");
    ASSERT_TRUE(f.SetFunc("Menu.Again"));
    f.PushInt(1);
    EXPECT_EQ(4, f.Call(false));
    EXPECT_EQ("2", Global("Menu.depth"));
    EXPECT_EQ("4", Global("Menu.inner"));
    EXPECT_FALSE(f.IsBusy());
}

int g_nativeInt = 0;
std::string g_nativeText;
// Arguments must be read in the order and with the types they were pushed, here an int and then a
// string.
void NativeFn(cAbstractFile* args) {
    int32_t i = 0;
    char text[64] = {0};
    args->ReadInt32(&i);
    args->ReadString(text, sizeof(text));
    g_nativeInt = i;
    g_nativeText = text;
}

TEST_F(PyFunctionTest, NativesAndLimits) {
    // Registration takes the entries by address, so they are static and outlive the test body.
    static NativeScriptFuncEntry e1, e2, e3;
    RegisterNativeScriptFunc(&e1, "Middle", NativeFn);
    RegisterNativeScriptFunc(&e2, "Alpha", nullptr);
    RegisterNativeScriptFunc(&e3, "Zed", nullptr);
    EXPECT_EQ(&NativeFn, FindNativeScriptFunc("Middle"));
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!Middle"));
    EXPECT_STREQ("!Middle", f.GetName());
    f.PushInt(42);
    f.PushString("hello");
    EXPECT_EQ(0, f.Call(false));
    EXPECT_EQ(42, g_nativeInt);
    EXPECT_EQ("hello", g_nativeText);

    // 19 letters and 512 bytes at most; the rest is refused, never written past.
    for (int i = 0; i < 25; ++i)
        f.PushInt(i);
    EXPECT_EQ(19u, std::string(f.GetLetters()).size());
    f.ClearArgs();
    // A string of 600 characters exceeds the 512 bytes, so it is refused whole: no letter is added
    // and no shortened text is kept.
    const std::string big(600, 'x');
    f.PushString(big.c_str());
    EXPECT_STREQ("", f.GetLetters());
    f.ClearArgs();
}

TEST_F(PyFunctionTest, ClearAllFunctionsEmptiesEveryHandle) {
    cPy_Function a, b;
    a.SetFunc("Menu.OnDashboard");
    b.SetFunc("Menu.Fail");
    b.PushInt(1);
    ClearAllFunctions();
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(b.IsSet());
    EXPECT_STREQ("", b.GetLetters());
    EXPECT_EQ(0, PyFunctionPooledBuffers());
    EXPECT_EQ(0, a.Call(false));
    // Clearing empties the handles but does not retire them; a new name can be set straight away.
    EXPECT_TRUE(a.SetFunc("Menu.OnDashboard"));
}

} // namespace

// A handle's function is looked up inside its step: a library's __index that
// never returns is stopped at the step's limit (its time set short here), one that
// fails is reported, and neither reaches the machine's panic.
TEST_F(PyFunctionTest, ALibrarysMetamethodsRunInsideTheStep) {
    // The limit is changed through a returned reference and outlasts this scope, so the old value
    // is kept and put back after the loop.
    const int oldTime = LuaStepTimeLimit();
    LuaStepTimeLimit() = 300;
    ASSERT_EQ(0, luaL_dostring(L, R"(
        Lib = setmetatable({}, {__index = function(t, k)
            if k == 'Spin' then while true do end end
            error('no ' .. k)
        end})
        Scalar = 5
    )"));
    // Spin loops inside __index until the limit stops it, and Boom raises its own error there.
    // Indexing the number in Scalar fails in Lua itself, while a missing global is reported as not
    // callable.
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {{"Lib.Spin", "LuaStep"}, {"Lib.Boom", "no Boom"}, {"Scalar.Fn", "attempt to index"},
                 {"Nothing.Fn", "Cannot be called"}};
    for (const Case& c : cases) {
        cPy_Function f;
        ASSERT_TRUE(f.SetFunc(c.name));
        EXPECT_EQ(0, f.Call(false)) << c.name;
        EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find(c.error)) << c.name << LuaGetLastError();
        EXPECT_EQ(0, lua_gettop(L)) << c.name;
    }
    LuaStepTimeLimit() = oldTime;
    cPy_Function ok;
    ASSERT_TRUE(ok.SetFunc("Menu.OnDashboard"));
    luaL_dostring(L, "Menu.ret = 7");
    // A normal call afterwards shows that the same machine still works after the stopped loop and
    // the errors.
    EXPECT_EQ(7, ok.Call(false));
}
