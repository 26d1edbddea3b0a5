// Game library from Lua: configuration variables of every type, the float
// list variable, clocks, numbers, scheduled calls and achievements.
#include "LibTestMachine.h"

#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/Libs/IFGvar.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "platform/steam/SteamServices.h"

#include <cmath>

namespace {

// A text-block variable like the input bindings.
class cTestBlockGvar : public cGvar {
public:
    // The base constructor used here takes no type, so the type is set in the body.
    cTestBlockGvar() : cGvar("TBlock", 0, "test text block") { SetType(GVAR_TYPE_TEXT_BLOCK); }
};

// Scripts reach these variables by the name in quotes. They are file-scope objects that live
// through all tests, so a test that changes one relies on SetUp or on its own last lines to
// restore it.
cSGvar TStr("TStr", "def0", 0, "test text");
cIGvar TInt("TInt", 3, 0, "test int");
cFGvar TFloat("TFloat", 1.5f, 0, "test float");
cBGvar TBool("TBool", false, 0, "test bool");
cVGvar TVec("TVec", 1, 2, 3, 4, 0, "test vector");
cPyGvar TFunc("TFunc", "", 0, "test function");
cTestBlockGvar TBlock;
cIGvar TSkill("TSkill", 1, 0, "test index");
const float kSkillValues[3] = {10.0f, 20.0f, 30.0f};
// The value of TSkill selects the element that a plain Get or Set reaches: with TSkill at 1 that
// is 20.
cIFGvar TPerSkill("TPerSkill", &TSkill, 3, kSkillValues, 0, "test float per skill");
cIGvar TLocked("TLocked", 4, GV_READONLY, "test read-only");
// It takes only the first two of the three values, 10 and 20. GV_PRG_CFG is the flag by which the
// configuration text test picks it out.
cIFGvar TCfgList("TCfgList", &TSkill, 2, kSkillValues, GV_PRG_CFG, "test float list in the configuration file");

class GameLibTest : public ::testing::Test {
protected:
    // The values are put back before each test. TLocked and TCfgList are not among them: the first
    // refuses scripts, and the test that changes the second restores it itself.
    void SetUp() override {
        TStr.SetValue("def0");
        TInt.SetValue(3);
        TFloat.SetValue(1.5f);
        TBool.SetValue(false);
        TVec.SetValue(1, 2, 3, 4);
        TFunc.SetValue("");
        TSkill.SetValue(1);
        for (int i = 0; i < 3; ++i) {
            TPerSkill.SetValue(i, kSkillValues[i]);
            // Scripts can change the defaults of single elements too, so these are restored along
            // with the values.
            TPerSkill.SetDefault(i, kSkillValues[i]);
        }
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    void TearDown() override { m.Stop(); }
    LibTestMachine m;
};

TEST_F(GameLibTest, SetGetDefOnEveryVariableType) {
    struct Case {
        const char* name;
        const char* value; // Lua expression given to Set, null: no Set
        const char* get;
        const char* def;
    };
    // A float given to an integer variable is cut towards zero: -7.9 becomes -7, where rounding
    // down would give -8. TFunc and TBlock answer Def with a fixed text instead of a value.
    const Case cases[] = {
        {"TStr", "'abc'", "abc", "def0"},
        {"TInt", "7.9", "7", "3"},
        {"TInt", "-7.9", "-7", "3"},
        {"TFloat", "2.5", "2.5", "1.5"},
        {"TBool", "true", "true", "false"},
        {"TFunc", "'Lib.Fn'", "Lib.Fn", "<Script function>"},
        {"TBlock", nullptr, "<function>", "<function>"},
        {"TPerSkill", "25", "25", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TBlock has no value to set, so its case only reads.
        if (c.value) {
            EXPECT_EQ("1", m.Eval(std::string("Game.Set('") + c.name + "', " + c.value + ")"));
        }
        EXPECT_EQ(c.get, m.Eval(std::string("Game.Get('") + c.name + "')"));
        EXPECT_EQ(c.def, m.Eval(std::string("Game.Def('") + c.name + "')"));
    }
    // The element the index source selects: skill 1 was set, 0 and 2 kept.
    EXPECT_FLOAT_EQ(10.0f, (TSkill.SetValue(0), float(m.Number("Game.Get('TPerSkill')"))));
    EXPECT_EQ("1", m.Eval("Game.Set('TVec', V4D(5, 6, 7, 8))"));
    // Get hands the script a vector object, so the components are read one by one.
    EXPECT_EQ("5,6,7,8", m.Eval("Game.Get('TVec').x, Game.Get('TVec').y, Game.Get('TVec').z, Game.Get('TVec').w"));
    EXPECT_EQ("1,2,3,4", m.Eval("Game.Def('TVec').x, Game.Def('TVec').y, Game.Def('TVec').z, Game.Def('TVec').w"));
    EXPECT_EQ("test int", m.Eval("Game.Des('TInt')"));
}

TEST_F(GameLibTest, SetRefusesWrongValueTypes) {
    struct Case {
        const char* call;
        const char* logLine;
    };
    const Case cases[] = {
        {"Game.Set('TInt', 'x')", "ERROR: 'TInt' global variable must be string\n"},
        {"Game.Set('TStr', true)", "ERROR: 'TStr' global variable must be boolean\n"},
        {"Game.Set('TBool', 1)", "ERROR: 'TBool' global variable must be integer or float\n"},
        {"Game.Set('TInt', V3D(1, 2, 3))", "ERROR: 'TInt' is not a vector\n"},
        {"Game.Set('TInt', {})", "ERROR: 'TInt' global variable must included a valid value\n"},
        {"Game.Set('Nope', 1)", "ERROR: 'Nope' global variable not defined\n"},
        {"Game.Get('Nope')", "ERROR: 'Nope' global variable not defined\n"},
        {"Game.Set('TLocked', 9)", "ERROR: 'TLocked' write only\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The log is emptied so that the expected line must come from this very call.
        LibTestMachine::Log().clear();
        EXPECT_EQ("", m.Eval(c.call)); // no result at all
        EXPECT_TRUE(m.Logged(c.logLine)) << LibTestMachine::Log();
    }
    // Refused calls leave the variables as they were.
    EXPECT_EQ(3, TInt.GetValue());
    EXPECT_EQ(4, TLocked.GetValue());
    // A wrong number of arguments raises a script error, which Run returns, whereas the refusals
    // above only write to the log and let the script go on.
    EXPECT_NE(std::string::npos, m.Run("Game.Set('TInt')").find("2 parameters need, 1 parameters found"));
    EXPECT_NE(std::string::npos, m.Run("Game.Set('TInt', 1, 2)").find("2 parameters need, 3 parameters found"));
}

TEST_F(GameLibTest, FloatListVariableRefusesBadIndices) {
    // GetValue takes an element number counted from 0, so 2 gives 30, while Value follows TSkill
    // and gives element 1, which is 20.
    EXPECT_EQ("3,30,20", m.Eval("Game.GVar('TPerSkill').Num, Game.GVar('TPerSkill'):GetValue(2), "
                                "Game.GVar('TPerSkill').Value"));
    // Three different targets: the value of element 0, the default of element 2 and, through
    // Value, the element TSkill selects, here 1.
    EXPECT_EQ("", m.Run("local g = Game.GVar('TPerSkill'); g:SetValue(0, 5); g:SetDefValue(2, 33); g.Value = 21"));
    EXPECT_FLOAT_EQ(5.0f, float(m.Number("Game.GVar('TPerSkill'):GetValue(0)")));
    EXPECT_FLOAT_EQ(33.0f, float(m.Number("Game.GVar('TPerSkill'):GetDefValue(2)")));
    EXPECT_FLOAT_EQ(21.0f, float(m.Number("Game.Get('TPerSkill')")));

    // An element number out of range, from a script or the index source.
    LibTestMachine::Log().clear();
    // 3 is the first number past the end. The call gives no result and raises no script error;
    // only the log tells.
    EXPECT_EQ("", m.Eval("Game.GVar('TPerSkill'):GetValue(3)"));
    EXPECT_EQ("", m.Run("Game.GVar('TPerSkill'):SetValue(-1, 9)"));
    EXPECT_TRUE(m.Logged("'TPerSkill' index 3 out of range")) << LibTestMachine::Log();
    EXPECT_TRUE(m.Logged("'TPerSkill' index -1 out of range"));
    // An index source of 7 is out of range as well, so a plain Get gives nothing and Set stores
    // nothing.
    TSkill.SetValue(7);
    EXPECT_EQ("", m.Eval("Game.Get('TPerSkill')"));
    EXPECT_EQ("", m.Eval("Game.Set('TPerSkill', 4)"));
    float v;
    // Neither the 4 nor the 9 from the refused calls may have reached an element, whichever index
    // they came with.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TPerSkill.GetValue(i, &v) && v != 4.0f && v != 9.0f);
}

TEST_F(GameLibTest, FloatListVariableTravelsInTheConfigurationText) {
    std::string text(1 << 16, '\0');
    // The writer gets the start and the end of the buffer and returns the end of the text it
    // wrote, or null on failure.
    char* end = WriteGvarText(&text[0], &text[0] + text.size(), GV_PRG_CFG);
    ASSERT_NE(nullptr, end);
    // The buffer is cut to the text really written, so the zero bytes behind it are dropped.
    text.resize(size_t(end - &text[0]));
    // Elements are written with six decimals and a bare comma between them; reading also accepts a
    // space after the comma, as the next step shows.
    EXPECT_NE(std::string::npos, text.find("10.000000,20.000000")) << text;
    SetGvarFromText(nullptr, nullptr, "TCfgList", "1.5, 2.5", false);
    float a = 0, b = 0;
    EXPECT_TRUE(TCfgList.GetValue(0, &a) && TCfgList.GetValue(1, &b));
    // 1.5 and 2.5 have exact float values, so plain equality is enough.
    EXPECT_EQ(1.5f, a);
    EXPECT_EQ(2.5f, b);
    EXPECT_TRUE(GvarMatchesText("TCfgList", "1.5, 2.5"));
    // SetUp does not restore this variable, so the test does.
    TCfgList.SetValue(0, 10.0f);
    TCfgList.SetValue(1, 20.0f);
}

TEST_F(GameLibTest, FlagsCreationConstantsAndLog) {
    // The flag set from the script works like the one given at construction: Set now gives no
    // result. It has to be cleared again, because TInt is shared by the other tests.
    EXPECT_EQ("", m.Run("Game.SetFlag('TInt', 'READONLY', true)"));
    EXPECT_EQ("", m.Eval("Game.Set('TInt', 5)"));
    EXPECT_EQ("", m.Run("Game.SetFlag('TInt', 'READONLY', false); Game.SetFlag('TInt', 'BOGUS', true)"));
    EXPECT_TRUE(m.Logged("ERROR: 'BOGUS' not a valid Global variable flag\n"));
    EXPECT_FALSE(TInt.IsReadOnly());

    EXPECT_EQ("", m.Run("lua_made = Game.CreateGvar('LuaMadeInt', 'INT')"));
    cGvar* made = FindGvar("LuaMadeInt");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(GVAR_TYPE_INT, made->GetType());
    EXPECT_EQ("Lua Created Global Variable", m.Eval("Game.Des('LuaMadeInt')"));
    // Asking for an existing name gives back the same variable, and the type asked for is not
    // applied: it stays the INT one.
    EXPECT_EQ("true", m.Eval("Game.CreateCfgGvar('LuaMadeInt', 'FLOAT') == lua_made"));

    EXPECT_EQ("0,1,2,1274,1530,3", m.Eval("Game.HARD_SAVE_OK, Game.HARD_SAVE_FILE_NOT_FOUND, "
                                          "Game.HARD_SAVE_FILE_CORRUPT, Game.AI2D_COLLISION_MASK, "
                                          "Game.AI_COLLISION_MASK, Game.SELECTED_HINT"));
    LibTestMachine::Log().clear();
    EXPECT_EQ("", m.Run("Game.Log('hello\\n', 0); Game.ConsoleError('x')"));
    EXPECT_TRUE(m.Logged("hello\n"));
}

TEST_F(GameLibTest, NumbersRoundNormAngSplitRand) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // Round adds 0.5 and cuts towards zero: -1.4 becomes -0.9 and then 0, -2.5 becomes -2. NormAng
    // gives angles above -180 up to and including 180, so -180 turns into 180. EqInterp moves by
    // at most the step and stops at the target: 9 with step 3 ends at 10. Split keeps an empty
    // last part after a trailing separator and treats '::' as one separator.
    const Case cases[] = {
        {"Game.Round(2.5)", "3"},
        {"Game.Round(-1.4)", "0"},
        {"Game.Round(-2.5)", "-2"},
        {"Game.Round(1.49)", "1"},
        {"Game.NormAng(540)", "180"},
        {"Game.NormAng(-190)", "170"},
        {"Game.NormAng(-180)", "180"},
        {"Game.NormAng(0)", "0"},
        {"Game.Rand(5, 5)", "5"},
        {"Game.EqInterp(0, 10, 3)", "3"},
        {"Game.EqInterp(9, 10, 3)", "10"},
        {"unpack(Game.Split('a,b,c', ','))", "a,b,c"},
        {"#Game.Split('abc', ','), Game.Split('abc', ',')[1]", "1,abc"},
        {"#Game.Split('a,', ','), Game.Split('a,', ',')[2] == ''", "2,true"},
        {"unpack(Game.Split('x::y', '::'))", "x,y"},
        {"Game.Split('abc', '')", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    // An empty separator is logged and gives no table instead of raising an error.
    EXPECT_TRUE(m.Logged("empty separator"));

    // Both ends of the range are excluded. The fixed seed makes the 3000 draws repeatable, and a
    // failed assert comes back as the text of Run.
    EXPECT_EQ("", m.Run("Game.SRand(7); for i = 1, 3000 do local r = Game.Rand(0, 1); "
                        "assert(r > 0 and r < 1, r) end"));
    EXPECT_EQ("true", m.Eval("(function() Game.SRand(9) local a = Game.Rand(0, 100) Game.SRand(9) "
                             "return a == Game.Rand(0, 100) end)()"));
    // The distance is 5 and the step 1, so the point moves a fifth of the way to (0.6, 0.8, 0):
    // the step is measured along the line, not per axis.
    const double v = m.Number("Game.EqInterp(V3D(0, 0, 0), V3D(3, 4, 0), 1).x");
    EXPECT_NEAR(0.6, v, 1e-6);
    EXPECT_NEAR(0.8, m.Number("Game.EqInterp(V3D(0, 0, 0), V3D(3, 4, 0), 1).y"), 1e-6);
}

TEST_F(GameLibTest, ParabolaHelpersAndDirections) {
    const double a = 45.0 * M_PI / 180.0;
    // With a gravity of 980, a distance of 10 and a level target, the speed is 10 / cos 45 *
    // sqrt(490 / 10), about 98.99. The 10 before sqrt(4.9) is taken out of sqrt(490).
    EXPECT_NEAR(10.0 * 10.0 * std::sqrt(4.9) / (std::cos(a) * std::sqrt(10.0)), m.Number("Game.ParabIniVel(45, 10, 0)"),
                1e-6);
    // A level shot at a level target has no solution, and -1 stands for that.
    EXPECT_EQ(-1.0, m.Number("Game.ParabIniVel(0, 10, 0)"));
    EXPECT_EQ(-1.0, m.Number("Game.ParabIniVel(45, 10, 20)")); // target above the line of the shot
    EXPECT_EQ(-1.0, m.Number("Game.ParabIniVel(45, 10, 0, -9.8)"));

    // Both angles solve the flight equation; without gravity or range: none.
    EXPECT_EQ("", m.Run("a1, a2, ok = Game.ParabAngles(1000, 500, 0)"));
    EXPECT_EQ(1, m.Number("ok"));
    for (const char* angle : {"a1", "a2"}) {
        // The equation is a quadratic in the tangent of the angle. With these numbers it is t * t
        // + 4.08 * t + 1 = 0, so both angles are negative, about -14.7 and -75.3 degrees.
        const double t = std::tan(m.Number(angle) * M_PI / 180.0);
        const double v = 1000, x = 500, y = 0, g = -980;
        EXPECT_NEAR(0.0, t * t - (2 * v * v / (g * x)) * t + (1 + 2 * v * v * y / (g * x * x)), 1e-9);
    }
    // For a level target the two tangents multiply to 1, so the angles add up to a right angle,
    // here with a negative sign.
    EXPECT_NEAR(-90.0, m.Number("a1 + a2"), 1e-9);
    // A speed of 10 carries about 0.1 units under this gravity, far short of 1000; the third 0 is
    // the flag for no solution.
    EXPECT_EQ("0,0,0", m.Eval("Game.ParabAngles(10, 1000, 0)"));
    EXPECT_EQ("0,0,0", m.Eval("Game.ParabAngles(10, 0, 0)"));

    EXPECT_EQ("0,0,-1", m.Eval("Game.ObtainDirFromAng(0, 0, 0).x, Game.ObtainDirFromAng(0, 0, 0).y, "
                               "Game.ObtainDirFromAng(0, 0, 0).z"));
    // Only the size is checked, so the test leaves open which way along x a yaw of 90 points.
    EXPECT_NEAR(1.0, std::fabs(m.Number("Game.ObtainDirFromAng(0, 90, 0).x")), 1e-6);
    // Mixed angles must still give a direction of length 1.
    EXPECT_NEAR(
        1.0,
        m.Number(
            "(function() local d = Game.ObtainDirFromAng(30, 60, 10) return d.x * d.x + d.y * d.y + d.z * d.z end)()"),
        1e-6);
}

TEST_F(GameLibTest, ClocksFollowTheWorldTimer) {
    cTimer* timer = GetWorldTimer();
    // The world timer is shared with other tests, so pause, speed and time are set to known values
    // first.
    timer->Resume();
    timer->SetSpeed(1.0f);
    timer->SetTime(0.0f);
    EXPECT_EQ("", m.Run("Game.SetTimeSpeed(2)"));
    // Half a second of real time at speed 2 moves the world clock by 1, while the absolute
    // difference stays 0.5.
    timer->Update(0.5f);
    EXPECT_EQ("1,1,0.5,2", m.Eval("Game.GetTime(), Game.GetTimeDiff(), Game.GGetAbsoluteTimeDiff(), "
                                  "Game.GetTimeSpeed()"));
    EXPECT_DOUBLE_EQ(double(timer->GetRealTime()), m.Number("Game.GetAbsoluteTime()"));
    // The fade only sets a target: the speed should reach 0 after 1 second, and no time has passed
    // yet.
    EXPECT_EQ("", m.Run("Game.SetTime(10); Game.SetTimeFade(0, 1)"));
    EXPECT_FLOAT_EQ(10.0f, timer->GetTime());
    EXPECT_FLOAT_EQ(0.0f, timer->GetTargetSpeed());
    EXPECT_FLOAT_EQ(1.0f, timer->GetBlendDuration());
    timer->Pause();
    // A paused timer reports speed 0.
    EXPECT_EQ("0", m.Eval("Game.GetTimeSpeed()"));
    EXPECT_EQ("", m.Run("Game.SetTimeSpeed(3)")); // ignored while paused
    timer->Resume();
    timer->SetSpeed(1.0f);
    EXPECT_EQ("Timer", m.Eval("Game.GetWorldTimer().Speed == 1 and 'Timer'"));
    TimePlaying.SetValue(3.0f);
    FullTimePlaying.SetValue(100.0f);
    // 13 is the stored 3 plus the 10 on the world clock; 103 is the stored 100 plus the same 3.
    EXPECT_EQ("13,103", m.Eval("Game.GetTimePlaying(), Game.GetTotalTimePlaying()"));
    // Both variables are global, so they go back to 0.
    TimePlaying.SetValue(0.0f);
    FullTimePlaying.SetValue(0.0f);
    EXPECT_GE(m.Number("Game.GetSysTime()"), 0.0);
}

TEST_F(GameLibTest, ScheduledCallsRunInDueTimeOrder) {
    cTimer* timer = GetWorldTimer();
    timer->SetTime(100.0f);
    cScheduledFuncStack& stack = GetWorldScheduledFuncs();
    // The clock moves first and the stack then runs at the new time, which is what a world update
    // does when a world exists.
    auto step = [&](float to) {
        timer->SetTime(to);
        stack.Run(GetWorldTime());
    };
    ASSERT_EQ("",
              m.Run("T = {} calls = {} function T.Rec(a, b) calls[#calls + 1] = tostring(a) .. ':' .. tostring(b) end "
                    "function T.Self(tag) Game.DeleteScheduledFuncs(tag) "
                    "calls[#calls + 1] = 'self:' .. tostring(Game.ExistsScheduledFunc(tag)) end"));
    // The calls are added out of order on purpose. 16777217 is 2 to the power of 24 plus 1, which
    // a 32-bit float cannot hold, so it arrives as 16777216.
    ASSERT_EQ("", m.Run("Game.AddScheduledFunc(103, 'c', 'T.Rec', 'c1') "
                        "Game.AddScheduledFunc(101, 'a', 'T.Rec', 'a', true) "
                        "Game.AddScheduledFunc(103, 'c', 'T.Rec', 'c2', 16777217) "
                        "Game.AddScheduledFunc(102, 'b', 'T.Rec', 'b', 2.5) "
                        "Game.AddScheduledFunc(50, 'past', 'T.Rec', 'past') "
                        "Game.AddScheduledFunc(104, 'gone', 'T.Rec', 'gone') "
                        "Game.AddScheduledFunc(102.5, 'self', 'T.Self', 'self')"));
    EXPECT_EQ(7, stack.GetCount());
    EXPECT_EQ("true,false", m.Eval("Game.ExistsScheduledFunc('gone'), Game.ExistsScheduledFunc('none')"));
    EXPECT_EQ("", m.Run("Game.DeleteScheduledFuncs('gone')"));
    EXPECT_EQ("false", m.Eval("Game.ExistsScheduledFunc('gone')"));

    // A time in the past became "now": it runs at the next update, not this one.
    step(100.0f);
    // The entry added for 50 is now due at 100, and an entry runs only when its time is below the
    // current one.
    EXPECT_EQ("", m.Eval("unpack(calls)"));
    step(100.5f);
    EXPECT_EQ("past:nil", m.Eval("unpack(calls)"));
    step(102.9f);
    // true arrives as 1. T.Self deletes its own tag from inside its call and still finds it, so a
    // running entry stays listed until the call is over.
    EXPECT_EQ("past:nil,a:1,b:2.5,self:true", m.Eval("unpack(calls)"));
    step(104.0f);
    // Same due time: order of adding; numbers travel as floats.
    EXPECT_EQ("past:nil,a:1,b:2.5,self:true,c1:nil,c2:16777216", m.Eval("unpack(calls)"));
    // The entry that deleted itself is gone as well.
    EXPECT_EQ(0, stack.GetCount());
}

TEST_F(GameLibTest, ScheduledCallWithObjectWarns) {
    GetWorldTimer()->SetTime(0.0f);
    EXPECT_EQ("", m.Run("Game.AddScheduledFunc(1, 'obj', 'T.Rec', Game.GetWorldTimer())"));
    EXPECT_TRUE(m.Logged("WARNING : Scheduled functions using object parameters must be avoided.\n"));
    EXPECT_TRUE(m.Logged("Game.AddScheduledFunc( 1.00, 'obj', 'T.Rec', ...)\n"));
    // The sixteen values are more than an entry can carry, so the message is logged and nothing is
    // scheduled, as the next check of 'many' shows.
    EXPECT_EQ("", m.Run("Game.AddScheduledFunc(1, 'many', 'T.Rec', 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"));
    EXPECT_TRUE(m.Logged("Too many parameters in lua collection"));
    EXPECT_EQ("false", m.Eval("Game.ExistsScheduledFunc('many')"));
    // The entry for T.Rec must not stay for later tests.
    GetWorldScheduledFuncs().Clear();
}

TEST_F(GameLibTest, ScheduledCallsAddedFromACallWaitForTheNextMovedTime) {
    cWorld* world = new cWorld;
    SetWorld(world);
    world->GetTimer().SetTime(10.0f);
    // T.Chain schedules T.Late for time 1, which is already past, so the new entry becomes due at
    // the time of the running update.
    ASSERT_EQ("", m.Run("calls = {} T = {} "
                        "function T.Chain() calls[#calls + 1] = 'chain' Game.AddScheduledFunc(1, 'late', 'T.Late') end "
                        "function T.Late() calls[#calls + 1] = 'late' end "
                        "Game.AddScheduledFunc(10, 'now', 'T.Late') "
                        "Game.AddScheduledFunc(5, 'chain', 'T.Chain')"));
    world->Update(0.0f); // due 10 at time 10: neither is below now
    EXPECT_EQ("", m.Eval("unpack(calls)"));
    world->Update(0.25f);                             // the stack runs at 10.25 after the step
    EXPECT_EQ("late,chain", m.Eval("unpack(calls)")); // 'now' (10) and 'chain' (5 → 10): order of adding
    world->GetTimer().Pause();
    // A paused clock stays at 10.25, so the entry due at 10.25 is not yet below the current time.
    world->Update(0.25f);
    EXPECT_EQ("late,chain", m.Eval("unpack(calls)")); // the new 'late' became 10.25: waits for the clock
    world->GetTimer().Resume();
    world->Update(0.25f);
    // After the pause the clock reaches 10.5 and the waiting entry runs.
    EXPECT_EQ("late,chain,late", m.Eval("unpack(calls)"));
    delete world;
    SetWorld(nullptr);
}

TEST_F(GameLibTest, ScheduledIdsAndNamesAreCutAndComparedExactly) {
    GetWorldTimer()->SetTime(0.0f);
    cScheduledFuncStack& stack = GetWorldScheduledFuncs();
    // An id keeps 127 characters. The stored one is cut but the one asked for is not, so the full
    // 200 characters no longer match, and capital letters do not match either.
    const std::string longId(200, 'k');
    ASSERT_EQ("", m.Run("Game.AddScheduledFunc(3, '" + longId + "', 'T.F', 'x', 2)"));
    EXPECT_EQ("true,false,false",
              m.Eval("Game.ExistsScheduledFunc('" + longId.substr(0, 127) + "'), Game.ExistsScheduledFunc('" + longId +
                     "'), Game.ExistsScheduledFunc('" + std::string(127, 'K') + "')"));
    stack.Add(4.0f, ("T." + std::string(300, 'f')).c_str(), nullptr, "Tag", 0.0f);
    // 'tag' does not match 'Tag', so nothing is removed and both entries remain.
    stack.RemoveByName("tag");
    EXPECT_EQ(2, stack.GetCount());
    // The listing: the clock, then per entry idle mark, due time, tag, function and letters.
    std::vector<std::string> drawn;
    // The lambda captures nothing and gets the list through the user pointer, so each drawn text
    // can be stored with its position and colour.
    stack.DrawDebug(
        1.5f,
        [](void* user, float x, float y, int colour, const char* text) {
            static_cast<std::vector<std::string>*>(user)->push_back(
                std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(colour) + ":" + text);
        },
        &drawn);
    // One text for the clock and five for each of the two entries make 11; the second entry starts
    // at index 6, one row of 20 lower.
    ASSERT_EQ(11u, drawn.size());
    EXPECT_EQ("20,20,0:1.50", drawn[0]);
    EXPECT_EQ("5,40,0:X", drawn[1]);
    EXPECT_EQ("20,40,0:3.00", drawn[2]);
    EXPECT_EQ("150,40,0:" + longId.substr(0, 127), drawn[3]);
    EXPECT_EQ("300,40,0:T.F", drawn[4]);
    // The letters stand for the stored parameters: s for the text 'x', f for the number 2.
    EXPECT_EQ("450,40,0:sf", drawn[5]);
    // The function name is cut to 127 characters too: 'T.' and 125 of the 300 letters.
    EXPECT_EQ("300,60,0:T." + std::string(125, 'f'), drawn[9]);
    stack.Clear();
}

TEST_F(GameLibTest, ValueModifiersOfTheWorldFromScripts) {
    EXPECT_EQ("", m.Eval("Game.ValueModifier()")); // no level, no modifiers
    // The letters of the factor text apply from left to right: '2i' squares 0.3 to 0.09 and then
    // takes it from 1, giving 0.91, where the other order would give 0.49. An empty text leaves
    // the value alone.
    EXPECT_NEAR(0.125, m.Number("Game.Factorize('s', 0.25)"), 1e-6);
    EXPECT_NEAR(0.91, m.Number("Game.Factorize('2i', 0.3)"), 1e-6);
    EXPECT_NEAR(0.37, m.Number("Game.Factorize('', 0.37)"), 1e-6);
    cWorld* world = new cWorld;
    SetWorld(world);
    // v drives the Speed of the world timer, and w is added after it. OnEnd names a script
    // function that receives the modifier itself.
    ASSERT_EQ("", m.Run("T = {} ended = {} "
                        "function T.End(v) ended[#ended + 1] = v.FactorStack .. ':' .. v.ActualTime end "
                        "local c = Game.ValueModifier() "
                        "v = c:New() v.FinalTime = 0.5 v.OnEnd = 'T.End' v.FactorStack = 'i' "
                        "v.oValues.n = 1 v.oValues[1]:SetValue(Game.GetWorldTimer(), 'Speed') v.oValues[1].Final = 0.5 "
                        "w = c:New() w.TimeType = 5 "
                        "first = c.oFirst"));
    // New modifiers go to the front of the list, so w comes before v.
    EXPECT_EQ("true,true,5", m.Eval("first == w, w.oNext == v, w.TimeType"));
    // SetValue took the current speed of 1 as Inicial.
    EXPECT_EQ("1,0.5", m.Eval("v.oValues[1].Inicial, v:Factorize(0.5)"));
    for (int i = 0; i < 4; ++i)
        world->Update(0.25f);
    // The curve 'i' runs the speed from Final back to Inicial; at the end it is Inicial again.
    EXPECT_EQ("i:0.5", m.Eval("unpack(ended)"));
    EXPECT_FLOAT_EQ(1.0f, world->GetTimer().GetSpeed());
    world->Update(0.25f);
    // c was local to the earlier chunk, so it is nil here. v has left the list after its end, and
    // w is still first with its time at 0.
    EXPECT_EQ("true,0", m.Eval("c == nil, Game.ValueModifier().oFirst.ActualTime"));
    EXPECT_EQ("false", m.Eval("Game.ValueModifier().oFirst == v"));
    delete world;
    SetWorld(nullptr);
}

TEST_F(GameLibTest, AchievementsUnlockOnceAndAreRangeChecked) {
    SetAchievementClearPending(true);
    // The achievement bits outlive a test, so the earlier ones are cleared before anything is
    // counted.
    ClearAllAchievementBits();
    ASSERT_EQ("", m.Run("entries = {} TravelBook = {NewEntry = function(k, n) entries[#entries + 1] = k .. n end}"));
    EXPECT_EQ("0", m.Eval("Game.IsAchievementUnlocked(5)"));
    // The first write unlocks and gives 1; the second finds the bit set, gives 0 and adds no
    // entry.
    EXPECT_EQ("1,0", m.Eval("Game.WriteAchievement(5), Game.WriteAchievement(5)"));
    EXPECT_EQ("Achievements5", m.Eval("unpack(entries)"));
    EXPECT_EQ("1", m.Eval("Game.IsAchievementUnlocked(5)"));
    // An achievement that was never written reads 0, but one whose status was set to 0 reads 2.
    EXPECT_EQ("2", m.Eval("(function() Game.SetAchievementStatus(5, 0) return Game.IsAchievementUnlocked(5) end)()"));
    EXPECT_EQ("1", m.Eval("(function() Game.SetAchievementStatus(5, 1) return Game.IsAchievementUnlocked(5) end)()"));

    cIGvar* show = static_cast<cIGvar*>(FindGvar("ShowAchievements"));
    // The cast above is unchecked, so the pointer and the type are tested before the variable is
    // used.
    ASSERT_TRUE(show && show->GetType() == GVAR_TYPE_INT);
    show->SetValue(0);
    // With ShowAchievements at 0 the unlock still counts, but no entry is made.
    EXPECT_EQ("1", m.Eval("Game.WriteAchievement(6)"));
    EXPECT_EQ("Achievements5", m.Eval("unpack(entries)"));
    // The variable is shared, so showing is switched on again.
    show->SetValue(1);

    LibTestMachine::Log().clear();
    // Numbers out of range give no result and a log message, not a script error.
    EXPECT_EQ("", m.Eval("Game.WriteAchievement(64)"));
    EXPECT_EQ("", m.Eval("Game.WriteAchievement(-1)"));
    EXPECT_EQ("", m.Eval("Game.IsAchievementUnlocked(200)"));
    EXPECT_TRUE(m.Logged("achievement 64 out of range"));
    EXPECT_TRUE(m.Logged("achievement -1 out of range"));

    EXPECT_EQ("50000,0,0", m.Eval("Game.GetFreeBlocks(), Game.DeleteProfile('p'), Game.SetSaveProfile('a', 'b')"));
}

TEST_F(GameLibTest, WrongLettersRaiseScriptErrors) {
    struct Case {
        const char* call;
        const char* error;
    };
    // EqInterp takes numbers or vectors, and its first argument decides: after V3D() the number 1
    // is wrong as the second.
    const Case cases[] = {
        {"Game.Round()", "bad argument #1 to 'Round' (number expected, got no value)"},
        {"Game.Round(1, 2)", "1 parameters need, 2 parameters found"},
        {"Game.Split('a')", "bad argument #2 to 'Split' (string expected, got no value)"},
        {"Game.GVar({})", "bad argument #1 to 'GVar' (string expected, got table)"},
        {"Game.SetFlag('TInt', 'READONLY')", "bad argument #3 to 'SetFlag' (boolean expected, got no value)"},
        {"Game.ParabAngles(1, 2, 3, 4, 5)", "4 parameters need, 5 parameters found"},
        {"Game.EqInterp(V3D(), 1, 1)", "bad argument #2 to 'EqInterp'"},
        {"Game.AddScheduledFunc('x', 'a', 'T.F')", "bad argument #1 to 'AddScheduledFunc'"},
        {"Game.GetFreeBlocks(1)", "0 parameters need, 1 parameters found"},
        {"Game.WriteAchievement('x')", "bad argument #1 to 'WriteAchievement' (number expected, got string)"},
    };
    for (const Case& c : cases)
        EXPECT_NE(std::string::npos, m.Run(c.call).find(c.error)) << c.call << ": " << m.Run(c.call);
}

} // namespace
