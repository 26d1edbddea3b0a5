// vector3d: constructors, operators, component access and methods; and a
// script error raised through a native unwinding its C++ frame.
#include "LuaInterface/LuaArgs.h"
#include "LuaTestState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A row pairs a Lua expression with the exact text its result must print as. When expect starts
// with "ERR:", the expression must raise an error instead, and the rest need only appear somewhere
// in the message.
struct VectorCase {
    const char* expr;
    const char* expect;
};

// Several rows fix rules that are easy to break. One scalar fills x, y and z, and V3D(1, 2)
// repeats its last value into z. Dividing by zero gives inf in the first three components but 0 in
// the fourth. Equality counts the fourth component, so V3D(1, 2, 3), whose fourth is 0, differs
// from V4D(1, 2, 3, 1). mod2D skips y: 3*3 + 4*4 = 25, root 5. normAngDeg keeps 180 and never
// gives -180 here: 190 becomes -170 and -540 becomes 180.
const VectorCase kVectorCases[] = {
    {"V3D()", "0.000000, 0.000000, 0.000000, 0.000000"},
    {"V3D(5)", "5.000000, 5.000000, 5.000000, 0.000000"},
    {"V3D(1, 2)", "1.000000, 2.000000, 2.000000, 0.000000"},
    {"V2D(3)", "3.000000, 3.000000, 0.000000, 0.000000"},
    {"Color()", "0.000000, 0.000000, 0.000000, 255.000000"},
    {"Color(10)", "10.000000, 10.000000, 10.000000, 255.000000"},
    {"V4D(1, 2, 3, 4)", "1.000000, 2.000000, 3.000000, 4.000000"},
    {"V4D(1, 2, 3, 4) + V4D(1, 1, 1, 1)", "2.000000, 3.000000, 4.000000, 5.000000"},
    {"V4D(1, 2, 3, 4) - V4D(1, 1, 1, 1)", "0.000000, 1.000000, 2.000000, 3.000000"},
    {"V4D(1, 2, 3, 4) * 2", "2.000000, 4.000000, 6.000000, 8.000000"},
    {"2 * V4D(1, 2, 3, 4)", "2.000000, 4.000000, 6.000000, 8.000000"},
    {"V4D(1, 2, 3, 4) * V4D(2, 2, 2, 2)", "2.000000, 4.000000, 6.000000, 8.000000"},
    {"V4D(1, 2, 3, 4) * 'x'", "0.000000, 0.000000, 0.000000, 0.000000"},
    {"V4D(2, 4, 6, 8) / 2", "1.000000, 2.000000, 3.000000, 4.000000"},
    {"V4D(1, -1, 2, 4) / 0", "inf, -inf, inf, 0.000000"},
    {"V4D(2, 4, 6, 8) / V4D(2, 2, 2, 0)", "1.000000, 2.000000, 3.000000, 0.000000"},
    {"-V4D(1, 2, 3, 4)", "-1.000000, -2.000000, -3.000000, -4.000000"},
    {"V3D(1, 2, 3) == V3D(1, 2, 3)", "true"},
    {"V3D(1, 2, 3) == V4D(1, 2, 3, 1)", "false"},
    {"V3D(1) == {}", "false"},
    {"V4D(1, 2, 3, 4)[0]", "1"},
    {"V4D(1, 2, 3, 4)[3]", "4"},
    {"V4D(1, 2, 3, 4)[4]", "nil"},
    {"V4D(1, 2, 3, 4).a", "4"},
    {"V4D(1, 2, 3, 4).g", "2"},
    {"V4D(1, 2, 3, 4).q", "nil"},
    {"V4D(1, 2, 3, 4)[true]", "nil"},
    {"V4D(1, 2, 3, 4).nomethod", "nil"},
    {"V3D(1, 2, 3):dot(V3D(4, 5, 6))", "32"},
    {"V3D(1, 0, 0):cross(V3D(0, 1, 0))", "0.000000, 0.000000, 1.000000, 0.000000"},
    {"V4D(0, 0, 0, 0):norm()", "0.000000, 1.000000, 0.000000, 0.000000"},
    {"V4D(3, 0, 4, 0):norm()", "0.600000, 0.000000, 0.800000, 0.000000"},
    {"V4D(1, 2, 2, 4):mod_sqr()", "25"},
    {"V4D(3, 9, 4, 0):mod2D()", "5"},
    {"V4D(3, 9, 4, 0):mod_sqr2D()", "25"},
    {"V3D(1, 2, 3):str3()", "(1.0000,2.0000,3.0000)"},
    {"V3D(1, 2, -3):manhattan_distance(V3D(0))", "6"},
    {"V4D(180, 360, 190, -540):normAngDeg()", "180.000000, 0.000000, -170.000000, 180.000000"},
    {"V3D(1, 0, 0):angle(V3D(0, 0, 2))", "90"},
    {"V3D(0, 0, 1):getrot()", "-0.000000, 0.000000, 0.000000, 0.000000"},
    {"V3D(1, 0, 0):getrot()", "-0.000000, 90.000000, 0.000000, 0.000000"},
    {"V3D(1, 2, 3):set(4, 5, 6)", "4.000000, 5.000000, 6.000000, 0.000000"},
    {"V3D(1) + 1", "ERR:vector3d expected, got number"},
    {"V3D(1) + {}", "ERR:vector3d expected, got table"},
    {"1 / V3D(1)", "ERR:vector3d expected, got number"},
    {"V3D(1).dot({}, V3D(1))", "ERR:vector3d expected, got table"},
};

TEST(VectorTest, OperatorsAndMethods) {
    LuaTestState s;
    for (const VectorCase& c : kVectorCases) {
        const std::string got = s.Eval(c.expr);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (std::string(c.expect).rfind("ERR:", 0) == 0) {
            // The assert ends the whole test at the first expression that fails to raise, so later
            // rows are not run.
            ASSERT_EQ(0u, got.rfind("ERR:", 0)) << c.expr << " gave " << got;
            // Adding 4 steps over "ERR:", so the search is for "vector3d expected, got number" and
            // tolerates a script position in front of it.
            EXPECT_NE(std::string::npos, got.find(c.expect + 4)) << c.expr << " gave " << got;
        } else {
            EXPECT_EQ(c.expect, got) << c.expr;
        }
    }
}

TEST(VectorTest, WritesAndRotation) {
    LuaTestState s;
    // The string '3' is accepted as a number, and writes to the unknown keys q and 7 raise
    // nothing. Run returns an empty string when the script succeeds.
    ASSERT_EQ("", s.Run("v = V3D() v.x = '3' v[1] = 4 v.b = 5 v.q = 1 v[7] = 2 w = v:set(1, 1, 1, 9)"));
    EXPECT_EQ("1.000000, 1.000000, 1.000000, 9.000000", s.Eval("v"));
    // set changes the vector in place and returns that same object, which is what lets calls be
    // chained.
    EXPECT_EQ("true", s.Eval("rawequal(v, w)"));
    EXPECT_NE(std::string::npos, s.Run("v.x = {}").find("number expected"));
    // 90 degrees about Y takes +Z to +X; about X takes +Y to +Z; about Z takes +X to +Y
    EXPECT_NEAR(1.0, s.Number("V3D(0, 0, 1):rot(V3D(0, 90, 0)).x"), 1e-6);
    EXPECT_NEAR(1.0, s.Number("V3D(0, 1, 0):rot(V3D(90, 0, 0)).z"), 1e-6);
    EXPECT_NEAR(1.0, s.Number("V3D(1, 0, 0):rot(V3D(0, 0, 90)).y"), 1e-6);
    // The lower end of the range maps to the upper one, as -540 degrees gives 180 in the table
    // above.
    EXPECT_NEAR(3.1415927, s.Number("V4D(-3.1415927, 0, 0, 0):normAngRad().x"), 1e-5);
    EXPECT_NEAR(0.017453292, s.Number("V3D(1):torad().y"), 1e-9);
    EXPECT_NEAR(57.295776, s.Number("V3D(1):todeg().z"), 1e-4);
}

// Its destructor leaves a mark that outlives the frame, which tells whether the stack was really
// unwound. A plain longjmp out of the frame would not be relied on to run it.
struct Sentinel {
    bool* flag;
    ~Sentinel() { *flag = true; }
};

bool g_destroyed = false;

// The guard has to be built before the arguments are read, because LuaReadArgs is the call that
// raises when "i" meets a string.
int RaiseThroughFrame(lua_State* L) {
    Sentinel guard{&g_destroyed};
    int i = 0;
    LuaReadArgs(L, "i", &i);
    return 0;
}

TEST(VectorTest, ScriptErrorUnwindsNativeFrames) {
    LuaTestState s;
    lua_register(s.L, "Raise", RaiseThroughFrame);
    g_destroyed = false;
    // A non-empty result means Run caught the error and returned its message, so the flag can be
    // checked afterwards.
    EXPECT_NE("", s.Run("Raise('x')"));
    EXPECT_TRUE(g_destroyed);
}

} // namespace
