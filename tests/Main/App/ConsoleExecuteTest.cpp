// Console lines to the exact script texts, and values that try to escape.
#include "AppTestUtil.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Main/App/ConsoleExecute.h"

#include <gtest/gtest.h>

namespace {

// The runners are lambdas without captures, so what they receive goes into these globals: g_line
// for ordinary script text and g_quick for lines that start with a slash.
std::vector<std::string> g_line, g_quick;

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        g_line.clear();
        g_quick.clear();
        // Console lines are dropped while the loading screen is active, so a flag left set by
        // another test would make the recorders stay empty.
        LoadingScreenActive() = false;
        SetConsoleRunners([](const char* t) { g_line.push_back(t); }, [](const char* t) { g_quick.push_back(t); });
    }
    // Both runners are replaced after each test, including the one that sets them to null, so no
    // recorder stays installed.
    void TearDown() override { SetConsoleRunners(ConsoleExecuteError, ConsoleExecuteError); }
};

// The first character chooses the route: "/" calls a QuickConsole function, ":" sets a variable or
// shows it when no value follows, "?" lists variables, and other text runs unchanged. Spaces
// matter: "/Hello  one two " loses its outer ones, while "?Video " and " 1+1" keep theirs.
TEST_F(Console, ScriptTexts) {
    struct Case {
        const char* line;
        // Exactly one of quick and script is set in a row, and the loop requires the other runner
        // to stay silent.
        const char* quick;
        const char* script;
    } cases[] = {
        {"/Hello  one two ", "QuickConsole.Hello(one two)", nullptr},
        {"/Reload", "QuickConsole.Reload()", nullptr},
        {": WorldTimerSpeed  0.5 ", nullptr,
         "if Game.Set(\"WorldTimerSpeed\",0.5) then print(\"WorldTimerSpeed = 0.5\") end"},
        {":iMap Levels/Forest", nullptr,
         "if Game.Set(\"iMap\",\"Levels/Forest\") then print(\"'iMap = Levels/Forest\") end"},
        {":iMap", nullptr, "Game.ShowGVars(\"iMap\")"},
        {"?Video ", nullptr, "Game.ShowGVars(\"Video \")"},
        {" 1+1", nullptr, " 1+1"},
        {"Game.Quit()", nullptr, "Game.Quit()"},
    };
    for (const Case& c : cases) {
        g_line.clear();
        g_quick.clear();
        ExecuteConsoleLine(c.line);
        if (c.quick) {
            // The size is asserted first because the next check indexes element 0.
            ASSERT_EQ(g_quick.size(), 1u) << c.line;
            EXPECT_EQ(g_quick[0], c.quick);
            EXPECT_TRUE(g_line.empty());
        } else {
            ASSERT_EQ(g_line.size(), 1u) << c.line;
            EXPECT_EQ(g_line[0], c.script);
            EXPECT_TRUE(g_quick.empty());
        }
    }
}

TEST_F(Console, ValuesCannotEndTheString) {
    struct Case {
        const char* line;
        const char* script;
    } cases[] = {
        {":iMap x\") os.exit() --",
         "if Game.Set(\"iMap\",\"x\\\") os.exit() --\") then print(\"'iMap = x\\\") os.exit() "
         "--\") end"},
        // A non-number for a number variable goes in quoted, never as code.
        {":WorldTimerSpeed 1) os.exit(",
         "if Game.Set(\"WorldTimerSpeed\",\"1) os.exit(\") then print(\"'WorldTimerSpeed "
         "= 1) os.exit(\") end"},
        {"?a\"..b\\", "Game.ShowGVars(\"a\\\"..b\\\\\")"},
    };
    for (const Case& c : cases) {
        g_line.clear();
        ExecuteConsoleLine(c.line);
        ASSERT_EQ(g_line.size(), 1u) << c.line;
        EXPECT_EQ(g_line[0], c.script);
    }
}

// Components left out of a line are filled from these numbers, so "(0.5, -2)" becomes
// V4D(0.5,-2,30,255).
cVGvar g_testColour("ConsoleTestColour", 10, 20, 30, 255, 0, "console test colour");
cBGvar g_testSwitch("ConsoleTestSwitch", false, 0, "console test switch");

// Vectors, colours and booleans are read by the variable's type and go to
// the setter as values; what does not read as that type stays quoted.
TEST_F(Console, ValuesAreParsedByTheVariablesType) {
    // The index is built before any line is run so that the lookup by name can find the two
    // variables above.
    BuildGvarIndex();
    // Numbers may be split by spaces or commas and wrapped in parentheses. A fifth number or
    // trailing text makes the whole value a quoted string. For the switch, "1" reads as true and
    // "OFF" as false, while "maybe" stays quoted.
    struct Case {
        const char* line;
        const char* script;
    } cases[] = {
        {":ConsoleTestColour 1 2 3",
         "if Game.Set(\"ConsoleTestColour\",V4D(1,2,3,255)) then print(\"ConsoleTestColour = 1 2 3\") end"},
        {":ConsoleTestColour 1,2,3,4",
         "if Game.Set(\"ConsoleTestColour\",V4D(1,2,3,4)) then print(\"ConsoleTestColour = 1,2,3,4\") end"},
        {":ConsoleTestColour (0.5, -2)",
         "if Game.Set(\"ConsoleTestColour\",V4D(0.5,-2,30,255)) then print(\"ConsoleTestColour = (0.5, -2)\") end"},
        {":ConsoleTestColour 1 2 os.exit()",
         "if Game.Set(\"ConsoleTestColour\",\"1 2 os.exit()\") then print(\"'ConsoleTestColour = 1 2 os.exit()\") end"},
        {":ConsoleTestColour 1 2 3 4 5",
         "if Game.Set(\"ConsoleTestColour\",\"1 2 3 4 5\") then print(\"'ConsoleTestColour = 1 2 3 4 5\") end"},
        {":ConsoleTestSwitch 1", "if Game.Set(\"ConsoleTestSwitch\",true) then print(\"ConsoleTestSwitch = 1\") end"},
        {":ConsoleTestSwitch OFF",
         "if Game.Set(\"ConsoleTestSwitch\",false) then print(\"ConsoleTestSwitch = OFF\") end"},
        {":ConsoleTestSwitch maybe",
         "if Game.Set(\"ConsoleTestSwitch\",\"maybe\") then print(\"'ConsoleTestSwitch = maybe\") end"},
    };
    for (const Case& c : cases) {
        g_line.clear();
        ExecuteConsoleLine(c.line);
        ASSERT_EQ(g_line.size(), 1u) << c.line;
        EXPECT_EQ(g_line[0], c.script);
    }
}

TEST_F(Console, UnknownVariableRunsNothing) {
    // The recorder takes over the debug output when it is built, so it must exist before the line
    // that logs the error.
    CallRecorder rec;
    ExecuteConsoleLine(":NoSuchVariable 3");
    EXPECT_TRUE(g_line.empty());
    EXPECT_TRUE(rec.Has("CONSOLE ERROR:\n   NoSuchVariable Can't be set to 3 because don't exist.\n"));
}

TEST_F(Console, LinesAreIgnoredWhileLoadingAndReportedWithoutAMachine) {
    LoadingScreenActive() = true;
    ExecuteConsoleLine("print(1)");
    EXPECT_TRUE(g_line.empty());
    LoadingScreenActive() = false;
    CallRecorder rec;
    // With no runner to call, the line is logged as not executable instead of being lost silently.
    SetConsoleRunners(nullptr, nullptr);
    ExecuteConsoleLine("print(1)");
    EXPECT_TRUE(rec.Has("Can't execute:\n   print(1)\n"));
}

// A value that passes goes into the script bare, so the test is narrower than a number parser:
// "0x10" and "inf" are refused, and "1 --" would comment out the rest of the script line.
TEST(ConsoleLiteral, OnlyPlainLiteralsStandUnquoted) {
    for (const char* ok : {"0.5", "-3", "1e5", "true", "false", "nil"})
        EXPECT_TRUE(IsScriptLiteral(ok)) << ok;
    for (const char* bad : {"", "1)", "0x10", "os.exit()", "1 --", "inf"})
        EXPECT_FALSE(IsScriptLiteral(bad)) << bad;
}

} // namespace
