// Argument letters, results, the boolean check, the userdata test, the
// replaced print and math.random, and the chunk runners.
#include "LuaInterface/LuaArgs.h"
#include "LuaTestState.h"

#include "Global/Math/Random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads its arguments by one letter string and returns them by another, so a single Lua call shows
// both conversions. Letters after the bar may be left out, and the C++ value then stays:
// F_sddb('a') gives a,7,8,true. An explicit nil does not count as left out and raises an error.
int F_sddb(lua_State* L) {
    const char* s = "";
    double a = 7, b = 8;
    bool c = true;
    LuaReadArgs(L, "s|ddb", &s, &a, &b, &c);
    return LuaPushResults(L, "sddb", s, a, b, int(c));
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and a number too large for an
// int ends at 2147483647.
int F_i(lua_State* L) {
    int i = 0;
    LuaReadArgs(L, "i", &i);
    return LuaPushResults(L, "i", i);
}

// Follows Lua truth, where 0 and 'x' are true, but nil and a missing argument are errors instead
// of false.
int F_b(lua_State* L) {
    bool b = false;
    LuaReadArgs(L, "b", &b);
    return LuaPushResults(L, "b", int(b));
}

// An empty letter string means exactly no arguments, so even one extra raises an error.
int F_none(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "");
}

// The v letter yields a pointer to the vector's own storage, not a copy. Among the result letters,
// v takes such a pointer and V takes four separate numbers.
int F_f_v(lua_State* L) {
    float f = 0;
    float* v = nullptr;
    LuaReadArgs(L, "fv", &f, &v);
    v[0] = f; // writes reach the script's own vector
    return LuaPushResults(L, "vV", v, 1.0, 2.0, 3.0, 4.0);
}

// A null string pointer is returned as nil and still fills its place, so the 3 stays the second
// result.
int F_nullstring(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "si", static_cast<const char*>(nullptr), 3);
}

// V is known as a result letter only; reading with it raises an error, and the return is not
// reached.
int F_badletter(lua_State* L) {
    int x = 0;
    LuaReadArgs(L, "V", &x);
    return 0;
}

struct Case {
    const char* expr;
    const char* expect; // result of J(...), or a substring of the error after "ERR:"
};

const Case kCases[] = {
    {"J(F_sddb('a'))", "a,7,8,true"},
    {"J(F_sddb('a', 1))", "a,1,8,true"},
    {"J(F_sddb('a', 1, 2, false))", "a,1,2,false"},
    {"J(F_sddb(12))", "12,7,8,true"}, // numbers convert to text
    {"J(F_sddb('a', 1, 2, true, 5))", "ERR:4 parameters need, 5 parameters found"},
    {"J(F_sddb('a', nil))", "ERR:bad argument #2 to 'F_sddb' (number expected, got nil)"},
    {"J(F_sddb())", "ERR:bad argument #1 to 'F_sddb' (string expected, got no value)"},
    {"J(F_sddb('a', 'x'))", "ERR:number expected, got string"},
    {"J(F_i(2.9))", "2"},
    {"J(F_i(-2.9))", "-2"},
    {"J(F_i('7'))", "7"},
    {"J(F_i(1e300))", "2147483647"},
    {"J(F_b(0))", "true"},
    {"J(F_b(false))", "false"},
    {"J(F_b('x'))", "true"},
    {"J(F_b(nil))", "ERR:boolean expected, got nil"},
    {"J(F_b())", "ERR:boolean expected, got no value"},
    {"J(F_none())", ""},
    {"J(F_none(1))", "ERR:0 parameters need, 1 parameters found"},
    {"J(F_nullstring())", "nil,3"},
    {"J(F_badletter())", "ERR:invalid format in function call 'V'"},
    {"J(F_f_v(5, {}))", "ERR:vector3d expected, got table"},
    {"J(F_f_v(5, 3))", "ERR:vector3d expected, got number"},
};

// GoogleTest builds a new fixture for each test, so every test has its own Lua state, and globals
// set or replaced by one script do not reach the next test.
class ArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua_register(s.L, "F_sddb", F_sddb);
        lua_register(s.L, "F_i", F_i);
        lua_register(s.L, "F_b", F_b);
        lua_register(s.L, "F_none", F_none);
        lua_register(s.L, "F_f_v", F_f_v);
        lua_register(s.L, "F_nullstring", F_nullstring);
        lua_register(s.L, "F_badletter", F_badletter);
        // J joins its arguments as text with commas. select('#', ...) counts nils too, so a nil
        // result shows as "nil", and the extra parentheses cut select(i, ...) down to one value.
        ASSERT_EQ("", s.Run("function J(...) local t = {} for i = 1, select('#', ...) do "
                            "t[#t + 1] = tostring((select(i, ...))) end return table.concat(t, ',') end"));
    }
    LuaTestState s;
};

TEST_F(ArgsTest, LetterTable) {
    for (const Case& c : kCases) {
        const std::string got = s.Eval(c.expr);
        if (std::strncmp(c.expect, "ERR:", 4) == 0) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            ASSERT_EQ(0u, got.rfind("ERR:", 0)) << c.expr << " gave " << got;
            // Skips the four characters of "ERR:"; the rest may stand anywhere in the message, so
            // a row can leave out the argument position and the function name.
            EXPECT_NE(std::string::npos, got.find(c.expect + 4)) << c.expr << " gave " << got;
        } else {
            EXPECT_EQ(c.expect, got) << c.expr;
        }
    }
}

TEST_F(ArgsTest, VectorArgumentIsWrittenInPlaceAndResultsAreNewVectors) {
    ASSERT_EQ("", s.Run("v = V3D(1, 2, 3) a, b = F_f_v(9, v)"));
    EXPECT_EQ(9, s.Number("v.x"));
    // The call changed v from (1, 2, 3) to (9, 2, 3). The result a has equal components but is
    // another object, so rawequal is false while == is true.
    EXPECT_EQ("true", s.Eval("rawequal(a, v) == false and a == v"));
    EXPECT_EQ("1.000000, 2.000000, 3.000000, 4.000000", s.Eval("b"));
}

TEST_F(ArgsTest, TestUserdataNeverRaisesAndKeepsTheStack) {
    ASSERT_EQ("", s.Run("v = V3D(1) t = {}"));
    lua_getglobal(s.L, "v");
    lua_getglobal(s.L, "t");
    lua_pushnumber(s.L, 1);
    const int top = lua_gettop(s.L);
    // From the top down the stack holds the number at -1, the table at -2 and the vector at -3.
    // Only the vector with its own type name matches; a wrong type name, another kind of value and
    // the empty index 10 all give null.
    EXPECT_NE(nullptr, LuaTestUserdata(s.L, -3, LUA_VECTOR3D));
    EXPECT_EQ(nullptr, LuaTestUserdata(s.L, -3, "BaseType"));
    EXPECT_EQ(nullptr, LuaTestUserdata(s.L, -2, LUA_VECTOR3D));
    EXPECT_EQ(nullptr, LuaTestUserdata(s.L, -1, LUA_VECTOR3D));
    EXPECT_EQ(nullptr, LuaTestUserdata(s.L, 10, LUA_VECTOR3D));
    EXPECT_EQ(top, lua_gettop(s.L));
    lua_settop(s.L, 0);
}

TEST_F(ArgsTest, PrintWritesPlainTextWithTabs) {
    ASSERT_EQ("", s.Run("print('a%sb', 1, nil, V3D(1))"));
    // The %s comes through unchanged, so the text is not taken as a format string. Values are
    // parted by tabs and the line ends with a line feed.
    EXPECT_EQ("a%sb\t1\tnil\t1.000000, 1.000000, 1.000000, 0.000000\n", CapturedPrint());
    // print goes through the global tostring, and a replacement that returns something other than
    // text makes it raise an error.
    EXPECT_NE("", s.Run("tostring = function() return {} end print(1)"));
}

TEST_F(ArgsTest, MathRandomUsesTheEngineGenerator) {
    SRand(1234);
    const double first = s.Number("math.random()");
    SRand(1234);
    // Seeding again replays the value that math.random drew. The remainder is at most 32766, so
    // the quotient stays below 1.
    EXPECT_EQ(double(Rand() % 32767) / 32767.0, first);
    EXPECT_EQ("true", s.Eval("(function() for i = 1, 2000 do local r = math.random() "
                             "if r < 0 or r >= 1 then return false end end return true end)()"));
    // Both bounds are inclusive: (3, 3) can give only 3, and one argument n gives whole numbers
    // from 1 to n.
    EXPECT_EQ("true", s.Eval("(function() for i = 1, 200 do if math.random(3, 3) ~= 3 then return false end "
                             "local r = math.random(4) if r < 1 or r > 4 or r % 1 ~= 0 then return false end "
                             "end return true end)()"));
    EXPECT_NE(std::string::npos, s.Eval("math.random(0)").find("interval is empty"));
    EXPECT_NE(std::string::npos, s.Eval("math.random(5, 4)").find("bad argument #2"));
    EXPECT_NE(std::string::npos, s.Eval("math.random(1, 2, 3)").find("wrong number of arguments"));
    ASSERT_EQ("", s.Run("math.randomseed(77) a = math.random(1000) math.randomseed(77) b = math.random(1000)"));
    EXPECT_EQ(s.Number("a"), s.Number("b"));
}

TEST_F(ArgsTest, NoIoOsOrPackage) {
    // type(nil) is the text "nil", so an absent library shows up here without raising an error.
    EXPECT_EQ("nil nil nil", s.Eval("type(io)..' '..type(os)..' '..type(package)"));
    EXPECT_EQ("table table table table",
              s.Eval("type(coroutine)..' '..type(debug)..' '..type(string)..' '..type(table)"));
}

TEST_F(ArgsTest, DoStringReportsErrorsOnTheErrorChannel) {
    EXPECT_EQ(0, LuaDoString(s.L, "x = 1"));
    EXPECT_NE(0, LuaDoString(s.L, "error('boom')"));
    EXPECT_NE(std::string::npos, CapturedError().find("boom\n"));
    // Captured error text builds up across calls, so it is emptied before each exact comparison.
    CapturedError().clear();
    // An error value that is not text has no message of its own, so the report names its type
    // instead; error() without arguments passes nil.
    EXPECT_NE(0, LuaDoString(s.L, "error({})"));
    EXPECT_EQ("(error object is a table value)\n", CapturedError());
    CapturedError().clear();
    EXPECT_NE(0, LuaDoString(s.L, "error()"));
    EXPECT_EQ("(error object is a nil value)\n", CapturedError());
    EXPECT_EQ(0, lua_gettop(s.L));
    CapturedError().clear();
    // This chunk fails while it is being parsed, before any of it runs, and is still reported on
    // the same channel with the stack left empty.
    EXPECT_NE(0, LuaDoString(s.L, "x = = 2"));
    EXPECT_NE("", CapturedError());
    EXPECT_EQ(0, lua_gettop(s.L));
}

} // namespace
