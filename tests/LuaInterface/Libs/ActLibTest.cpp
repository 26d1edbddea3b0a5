// The "Act" library from Lua: every function with good and wrong arguments,
// its log lines without a current class or action, member values as text or
// number, the cursors after a class is deleted, and the class and action
// methods reached through the objects it returns.
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/ActLib.h"

// Runs the Act library over an empty class list and one in-memory animation. The functions of Act
// work on a current class and a current action, which the create and get calls select, while the
// returned objects reach the same data without those cursors. The tests cover the cursors first,
// then their clearing, then the object methods.
class ActLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A list left by an earlier test is dropped, so that each test starts without classes.
        if (HasActClassList())
            DoneActClassList();
        InitActClassList();
        // The 51 frames are numbered 0 to 50 at 25 per second, so the tests below expect a last
        // frame of 50 and a total time of 50 / 25 = 2 seconds.
        RegisterMemoryAnimation("Models/Lib/Walk.ANI", 51, 25.0f, 0, V3D(0, 0, -100));
        LuaInstallActLibrary();
        m.Start();
    }
    void TearDown() override {
        // The machine stops before the list goes, while the classes behind its script handles
        // still exist.
        m.Stop();
        if (HasActClassList())
            DoneActClassList();
    }
    LibTestMachine m;
};

TEST_F(ActLibTest, NothingWorksWithoutACurrentClass) {
    // A failed lookup leaves no current class, so the calls after it return nothing. They log a
    // caution instead of raising a script error; only the missing argument further down is an
    // error.
    EXPECT_EQ(m.Eval("Act.GetClass('Nobody')"), "");
    EXPECT_EQ(m.Eval("Act.SetCls('Life', 5)"), "");
    EXPECT_EQ(m.Eval("Act.GetCls('Life')"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.GetCls('Life'): AuxActClass not defined.\n"));
    EXPECT_EQ(m.Eval("Act.CreateAction('Walk')"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.CreateAction(): AuxActClass not defined.\n"));
    EXPECT_EQ(m.Eval("Act.GetAction('Walk')"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.GetAction(): AuxActClass not defined.\n"));
    EXPECT_EQ(m.Eval("Act.SetAct('Chanel', 1)"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.SetAct(): AuxActClass not defined.\n"));
    EXPECT_EQ(m.Eval("Act.GetAct('Chanel')"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.GetAct('Chanel'): AuxActClass not defined.\n"));
    EXPECT_NE(m.Run("Act.GetCls()"), "");
    EXPECT_EQ(m.Eval("Act.ROT_CTRL_OFF, Act.ROT_CTRL_TURN, Act.ROT_CTRL_NORM, Act.ROT_CTRL_SINGLE, Act.ROT_CTRL_FIXED"),
              "0,1,2,3,4");
}

TEST_F(ActLibTest, ClassesAndActionsThroughTheCursors) {
    // Creating the class also selects it, so the Act.SetCls and Act.GetCls calls below work on
    // Orc.
    ASSERT_EQ(m.Run("c = Act.CreateClass('Orc')"), "");
    EXPECT_EQ(m.Eval("c.Name, c.ScriptType"), "Orc,ActClass");
    EXPECT_EQ(m.Eval("Act.SetCls('Life', 250), Act.GetCls('Life')"), "true,250");
    // A text sets the member as text: an integer member refuses it.
    EXPECT_EQ(m.Eval("Act.SetCls('Life', '12'), Act.GetCls('Life')"), "false,250");
    EXPECT_EQ(m.Eval("Act.SetCls('ClimbType', 'Six'), Act.GetCls('ClimbType')"), "true,Six");
    EXPECT_EQ(m.Eval("Act.GetCls('Nothing')"), "");
    EXPECT_TRUE(m.Logged("Caution: SAct.GetCls('Nothing'): element not found.\n"));
    ASSERT_EQ(m.Run("Act.SetCls('ModelFilePath', 'Models/Lib/Orc.M3D')"), "");
    // CreateAction selects the new action in the same way, which lets SetAct and GetAct follow it
    // in one expression.
    EXPECT_EQ(m.Eval("Act.CreateAction('Walk'), Act.SetAct('Chanel', 2), Act.GetAct('Chanel')"), "1,true,2");
    // Setting the path is enough to make the animation's length readable: 50 / 25 = 2.
    EXPECT_EQ(m.Eval("Act.SetAct('AnmFilePath', 'Models/Lib/Walk.ANI'), Act.GetAct('AnmTotalTime')"), "true,2");
    EXPECT_EQ(m.Eval("Act.GetAct('AnmFilePath')"), "Models/Lib/Walk.ANI");
    // A failed GetAction clears the action cursor. The result is the 0 alone, because GetAct then
    // returns no value.
    EXPECT_EQ(m.Eval("Act.GetAction('Run'), Act.GetAct('Chanel')"), "0");
    EXPECT_EQ(m.Eval("Act.GetAction('Walk'), Act.GetAct('Chanel')"), "1,2");
    // Names are case-sensitive, and the failed lookup clears the class cursor. The SetCls after it
    // therefore changes nothing, and Orc still has Life 250.
    EXPECT_EQ(m.Eval("Act.GetClass('orc')"), "");
    EXPECT_EQ(m.Eval("Act.SetCls('Life', 5)"), "");
    EXPECT_EQ(m.Eval("Act.GetClass('Orc').Life"), "250");
    EXPECT_EQ(m.Eval("Act.DelClass('Orc'), Act.DelClass('Orc')"), "1,0");
    // The cursors read as empty once their class is gone.
    EXPECT_EQ(m.Eval("Act.GetCls('Life')"), "");
    EXPECT_EQ(m.Eval("Act.GetAct('Chanel')"), "");
    // The script's own handle outlives the class and can still be asked whether it is valid.
    EXPECT_EQ(m.Eval("c.bValidBaseType"), "false");
}

TEST_F(ActLibTest, ReferencedClassIsNotDeletedAndTheListClearsTheCursors) {
    ASSERT_EQ(m.Run("Act.CreateClass('Orc'); Act.CreateAction('Walk')"), "");
    cActClass* c = FindActClass("Orc");
    // The extra reference makes DelClass refuse with 0. It is given back before the whole list is
    // dropped.
    c->AddRef();
    EXPECT_EQ(m.Eval("Act.DelClass('Orc')"), "0");
    c->Release();
    DoneActClassList();
    InitActClassList();
    // The new list is empty, and neither cursor still leads to the old Orc or its action.
    EXPECT_EQ(m.Eval("Act.GetAct('Chanel')"), "");
    EXPECT_EQ(m.Eval("Act.SetCls('Life', 5)"), "");
}

TEST_F(ActLibTest, ClassAndActionMethodsFromScripts) {
    ASSERT_EQ(m.Run("c = Act.CreateClass('Orc'); c.ModelFilePath = 'Models/Lib/Orc.M3D'; a = c:NewAct('Walk'); "
                    "a.AnmFilePath = 'Models/Lib/Walk.ANI'"),
              "");
    // The lookup of 'walk' fails on case. It shows as "nil" because Lua fills in a missing value
    // when more values follow.
    EXPECT_EQ(m.Eval("c:GetAct('Walk').Name, c:GetAct('walk'), c.oFirstAction.Name"), "Walk,nil,Walk");
    EXPECT_EQ(m.Eval("c:NewAct(5)"), "");
    // Each assignment to AddSoundRes appends a sound rather than replacing the last one.
    ASSERT_EQ(m.Run("c.AddSoundRes = 'Sounds/Hit.wav'; c.AddSoundRes = 'Sounds/Roar.wav'"), "");
    // Names come back without folder and extension. With two sounds, index 2 gives the second, 3
    // gives nothing, and 0 still gives the first.
    EXPECT_EQ(m.Eval("c:GetSoundRes(0), c:GetSoundRes(2), c:GetSoundRes(3)"), "Hit,Roar");
    // Frame 25 at 25 frames per second lies at 1 second.
    EXPECT_EQ(m.Eval("a.LastFrame, a:TimeFrame(25)"), "50,1");
    ASSERT_EQ(m.Run("e = a:NewEvent(0.5); e.Name = 'e'; f = a:NewEvent(0.5, true); f.Name = 'f'"), "");
    // Events at the same time keep their order of creation: f follows e. The flag must be a
    // boolean, so the number 1 gives no event and adds no third value.
    EXPECT_EQ(m.Eval("a.oFirstEvent.Name, a.oFirstEvent.oNext.Name, a:NewEvent(0.5, 1)"), "e,f");
    // The event's name packs its arguments, numbers with six decimals; the two left out become 1
    // and FLOOR.
    EXPECT_EQ(m.Eval("a:StepEvent(10, 3, 0.5).Name"), "3:0.500000;1!FLOOR");
    EXPECT_EQ(m.Eval("a:StepEvent(10, 3, 0.5, 2, 'WALL').Name"), "3:0.500000;2!WALL");
    EXPECT_EQ(m.Eval("a:StepEvent(10, 'x', 0.5)"), "");
    // The 2 comes out as 1.000000 here, while ActSound2D below keeps it as 2.000000.
    EXPECT_EQ(m.Eval("a:ActSound(5, 'Step', 2).Name"), "Step:1.000000:0.000000:0.000000:0.000000:0.000000");
    EXPECT_EQ(m.Eval("a:ActSoundIf('DARK', 5, 'Step', 0.5, 1).Name"),
              "DARK:Step:0.500000:1.000000:0.000000:0.000000:0.000000");
    // ActSound2D has no defaults for its last four numbers: without them it returns nothing.
    EXPECT_EQ(m.Eval("a:ActSound2D(5, 'S', 2, 0, 0, 0, 0).Name, a:ActSound2D(5, 'S', 2)"),
              "S:2.000000:0.000000:0.000000:0.000000:0.000000");
    ASSERT_EQ(m.Run("a:DeleteEvent(e)"), "");
    EXPECT_EQ(m.Eval("e.bValidBaseType"), "false");
    // A track name can be added once. The second Add gives nil and the count stays at 1.
    EXPECT_EQ(m.Eval("a.oTracks:Add('Swing').Name, a.oTracks:Add('Swing'), a.oTracks.Num"), "Swing,nil,1");
    ASSERT_EQ(m.Run("t = a.oTracks:Get('Swing'); t.n = 2; t.OnSwitch = 'Lib.Switch'"), "");
    EXPECT_EQ(m.Eval("a.oTracks.NumActive, t.OnSwitch, t.n"), "1,Lib.Switch,2");
    // A negative n is ignored without a script error, and the 2 set before stays.
    ASSERT_EQ(m.Run("t.n = -1"), "");
    EXPECT_EQ(m.Eval("t.n"), "2");
    EXPECT_EQ(m.Eval("a.oActFP.bCanShot, a.TurnStrafeSpeed, a.Group"), "true,1,Default");
    // Deleting through the object also takes the class out of the list, so a lookup by name no
    // longer finds it.
    ASSERT_EQ(m.Run("c:Del()"), "");
    EXPECT_EQ(m.Eval("Act.GetClass('Orc')"), "");
}
