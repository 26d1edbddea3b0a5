// Actions: animation measurement, event order, the built-in event texts,
// the generic member names and first-person data.
#include "ActionsTestUtil.h"

#include "Actions/ActionFP.h"

#include <cstring>

namespace {

// Follows the list from its first event, so the result shows the stored order, not the order of
// creation.
std::vector<std::string> Texts(cActionMove* a) {
    std::vector<std::string> out;
    for (sActionEvent* e = a->GetFirstEvent(); e; e = e->next)
        out.push_back(e->Name.c_str());
    return out;
}

} // namespace

TEST_F(ActionsTest, AnimationIsMeasuredOnTheClassModel) {
    cActClass* c = NewClass("Walker");
    cActionMove* a = c->CreateAction("Walk");
    ASSERT_TRUE(a->SetAnimFile(kWalk));
    // The clip has 50 frames at 25 a second, so 2 s. A displacement of -200 over that time gives
    // -100 a second and -50 at 0.5 s.
    EXPECT_FLOAT_EQ(a->AnmTotalTime, 2.0f);
    EXPECT_FLOAT_EQ(a->AnmFPS, 25.0f);
    EXPECT_EQ(a->GetLastFrame(), 50);
    EXPECT_STREQ(a->GetAnmName(), "Walk");
    EXPECT_EQ(a->Displacement, V3D(0, 0, -200));
    EXPECT_EQ(a->GetAnmVel(), V3D(0, 0, -100));
    EXPECT_EQ(a->GetDisplacementAt(0.5f), V3D(0, 0, -50));
    EXPECT_FLOAT_EQ(a->TimeOfFrame(25), 1.0f);

    // The first file stays: an action refuses a second one, returns false and logs both paths.
    EXPECT_FALSE(a->SetAnimFile("Models/Test/Run.ANI"));
    EXPECT_TRUE(Logged("WARNING: 'Walk' action already has assigned 'Models/Test/Walk.ANI' as animation.\n "
                       "'Models/Test/Run.ANI' can't be assigned.\n"));
    // A second action on the same file shares the model's animation.
    cActionMove* b = c->CreateAction("Walk2");
    // The folder and the letter case differ from the first path, yet the file name alone is enough
    // to find the animation already loaded.
    b->SetAnimFile("Other/walk.ani");
    EXPECT_EQ(b->animation, a->animation);

    cActionMove* run = c->CreateAction("Run");
    run->SetAnimFile("Models/Test/Run.ANI");
    EXPECT_EQ(run->FirstFrame, 10);
    EXPECT_EQ(run->GetLastFrame(), 30);
    // Times count from the action's first frame: (15 - 10) / 25 = 0.2 s.
    EXPECT_FLOAT_EQ(run->TimeOfFrame(15), 0.2f);
    // Frame 5 lies before the first frame, 10. The answer is negative and the frame is logged.
    EXPECT_LT(run->TimeOfFrame(5), 0.0f);
    EXPECT_TRUE(Logged("The frame 5.000000 doesn´t exist at action (Walker)->Run \n"));
    run->ComputeDesplacementFrames();
    EXPECT_EQ(run->displacementFramesDone, 1);
    EXPECT_GT(run->displacementFrames, 0);
}

TEST_F(ActionsTest, EventsInsertByTimeWithOrWithoutAfterEqual) {
    cActClass* c = NewClass("Walker");
    cActionMove* a = c->CreateAction("Walk");
    a->SetAnimFile(kWalk);
    a->AddEventAtTime(0.9f, false)->Name = "late";
    for (const char* n : {"a", "b", "c"})
        a->AddEventAtTime(0.5f, false)->Name = n;
    a->AddEventAtTime(0.1f, false)->Name = "early";
    // With false a new event goes before those of equal time, so a, b, c come out reversed. With
    // true, below, they keep their order.
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"early", "c", "b", "a", "late"}));

    cActionMove* b = c->CreateAction("Run");
    for (const char* n : {"a", "b", "c"})
        b->AddEventAtTime(0.5f, true)->Name = n;
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"a", "b", "c"}));

    // The last created event is forgotten when it is deleted.
    sActionEvent* last = b->GetLastCreatedEvent();
    EXPECT_EQ(std::string(last->Name.c_str()), "c");
    const char* t = nullptr;
    EXPECT_TRUE(ScriptAccessString(b, "EventName", &t, false));
    EXPECT_STREQ(t, "c");
    EXPECT_TRUE(b->RemoveEvent(last));
    // Forgotten and not replaced by the event before it, so EventName fails until another event is
    // created.
    EXPECT_EQ(b->GetLastCreatedEvent(), nullptr);
    EXPECT_FALSE(ScriptAccessString(b, "EventName", &t, false));
    // An event is removed by the action that owns it; for another action's event the call returns
    // false and leaves it alone.
    EXPECT_FALSE(b->RemoveEvent(a->GetFirstEvent())); // another action's event
}

TEST_F(ActionsTest, BuiltInEventCreatorsWriteTheirTexts) {
    cActClass* c = NewClass("Walker");
    cActionMove* a = c->CreateAction("Walk");
    a->SetAnimFile(kWalk);
    struct Case {
        sActionEvent* event;
        const char* function;
        const char* text;
    };
    // Rows that pass true have the first sound value held between 0 and 1: 2.0 is written as
    // 1.000000 and -1.0 as 0.000000. The last row passes false and keeps 2.000000. A condition
    // such as DARK goes in front of the sound name.
    const Case cases[] = {
        {a->CreateStepEvent(10, 3, 0.5f, 1, "FLOOR"), "!AnmStepEvent", "3:0.500000;1!FLOOR"},
        {a->CreateSoundEvent("!AnmSoundEvent", nullptr, 5, "Steps|Steps2", 2.0f, 0, 0, 0, 0, true), "!AnmSoundEvent",
         "Steps|Steps2:1.000000:0.000000:0.000000:0.000000:0.000000"},
        {a->CreateSoundEvent("!AnmSoundEventNoRepeat", nullptr, 5, "S", -1.0f, 1, 2, 3, 4, true),
         "!AnmSoundEventNoRepeat", "S:0.000000:1.000000:2.000000:3.000000:4.000000"},
        {a->CreateSoundEvent("!AnmSoundEventIf", "DARK", 5, "S", 0.5f, 0, 0, 0, 0, true), "!AnmSoundEventIf",
         "DARK:S:0.500000:0.000000:0.000000:0.000000:0.000000"},
        {a->CreateSoundEvent("!AnmSound2DEvent", nullptr, 5, "S", 2.0f, 0, 0, 0, 0, false), "!AnmSound2DEvent",
         "S:2.000000:0.000000:0.000000:0.000000:0.000000"},
    };
    for (const Case& k : cases) {
        // Stops the test here, as the lines below read through the pointer.
        ASSERT_NE(k.event, nullptr) << k.text;
        EXPECT_STREQ(k.event->GetFuncName(), k.function);
        EXPECT_STREQ(k.event->Name.c_str(), k.text);
    }
    // Frame 10 at 25 frames a second is 0.4 s.
    EXPECT_FLOAT_EQ(cases[0].event->Time, 0.4f);
    // A frame before the start of the action creates no event, so callers have to expect null.
    EXPECT_EQ(a->CreateStepEvent(-3, 1, 0, 1, "FLOOR"), nullptr);
}

TEST_F(ActionsTest, GenericNamesReachEventsAndFrames) {
    cActClass* c = NewClass("Walker");
    cActionMove* a = c->CreateAction("Walk");
    a->SetAnimFile(kWalk);
    for (float t : {0.1f, 0.2f, 0.3f})
        a->AddEventAtTime(t, true);
    const char* f = "Lib.First";
    // The number in the name counts events from 0 in time order. Case is ignored, and a dot, an
    // underscore or a colon may stand before the member.
    EXPECT_TRUE(ScriptAccessString(a, "NEvent00.Func", &f, true));
    EXPECT_STREQ(a->GetFirstEvent()->GetFuncName(), "Lib.First");
    f = "Lib.None";
    // There are three events, so number 05 is refused and nothing is written.
    EXPECT_FALSE(ScriptAccessString(a, "nevent05_Func", &f, true));
    double v = 0;
    EXPECT_TRUE(ScriptAccessNumber(a, "NEvent02:Time", &v, false));
    EXPECT_FLOAT_EQ(float(v), 0.3f);

    v = 0.05;
    // Writing this name creates an event at the given time. At 0.05 s it sorts before the other
    // three and becomes number 0.
    EXPECT_TRUE(ScriptAccessNumber(a, "AddEventAtTime", &v, true));
    EXPECT_EQ(a->GetEventCount(), 4);
    EXPECT_FLOAT_EQ(a->GetFirstEvent()->Time, 0.05f);
    // Concerns the event just created, which is discardable without having been set so.
    EXPECT_TRUE(ScriptAccessNumber(a, "EventDiscardable", &v, false));
    EXPECT_EQ(v, 1.0);

    // The argument is part of the name: frame 25 gives 25 / 25 = 1.0 s, and 0.5 s gives frame
    // 12.5, not rounded. A negative time is refused.
    EXPECT_TRUE(ScriptAccessNumber(a, "TimeOfFrame25", &v, false));
    EXPECT_DOUBLE_EQ(v, 1.0);
    EXPECT_TRUE(ScriptAccessNumber(a, "FrameOfTime0.5", &v, false));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_FALSE(ScriptAccessNumber(a, "FrameOfTime-1", &v, false));
}

TEST_F(ActionsTest, FirstPersonDataIsMadeOnceAndJoinsTheCameraFlags) {
    cActClass* c = NewClass("Walker");
    cActionMove* a = c->CreateAction("Aim");
    cBaseScriptType* fp = nullptr;
    // The first read creates the data and later reads return the same object, so a script can ask
    // for it repeatedly without losing what it set.
    ASSERT_TRUE(ScriptAccessObject(a, "oActFP", &fp, false));
    cBaseScriptType* again = nullptr;
    ScriptAccessObject(a, "oActFP", &again, false);
    EXPECT_EQ(fp, again);
    cActionFP* r = static_cast<cActionFP*>(fp);
    bool b = true;
    EXPECT_TRUE(r->AccessBool("bAnmCamAng", &b, true));
    // bAnmCam stands for the position and angle flags together: it reads true with just the angle
    // flag set, and writing false clears both.
    EXPECT_TRUE(r->AccessBool("bAnmCam", &b, false) && b);
    b = false;
    r->AccessBool("bAnmCam", &b, true);
    EXPECT_FALSE(r->bAnmCamPos || r->bAnmCamAng);
    // The name must match with its prefix; without the b it is unknown.
    EXPECT_FALSE(r->AccessBool("AnmCam", &b, false));
    // Both flags are true from the start, as nothing here has written them.
    EXPECT_TRUE(r->bCanShot && r->bSwitchOverride);
    cBaseScriptType* o = nullptr;
    EXPECT_FALSE(r->AccessObject("xNext", &o, false));
}
