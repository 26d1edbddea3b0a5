// The action controller on a character whose model file loads: the drawn
// model keeps the channels' clocks, so an action's speed, its events and its
// end follow the animation the player sees.
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Paths are relative to the current folder, where SetUp writes the sample files before anything
// loads them.
const char* const kWalker = "Models/Chars/Walker/Walker.M3D";
const char* const kIdle = "Models/Chars/Walker/Idle.M3D";
const char* const kWalk = "Models/Chars/Walker/Walk.M3D";

// One entry per firing: the time channel 0 showed at that moment. A value of -1 means the event
// ran while no controller was watched.
std::vector<float> g_firedAt;
const cActCtrl* g_watched = nullptr;
// The native receives no controller, so it reads the one in g_watched. That time is the channel's
// after the step, which can be later than the time the event was set at.
void ClockEvent(cAbstractFile*) {
    g_firedAt.push_back(g_watched ? g_watched->GetChannel(0)->time : -1.0f);
}
NativeScriptFuncEntry g_entry;

// World time stays at 10 s, well past the first fifth of a second in which actions start without a
// blend.
struct ModelOwner : cActCtrlOwner {
    std::unique_ptr<CModeloHandle> model;
    const char* GetActOwnerName() const override { return "Walker"; }
    CModeloHandle* GetActModel() override { return model.get(); }
    float GetActWorldTime() const override { return 10.0f; }
    float GetActClockTime() const override { return 10.0f; }
};

// Empties the managed model list before the final release. The first model is fetched again on
// each pass because the removal changes the list.
struct ReleaseModels {
    ~ReleaseModels() {
        while (CModelo* m = FirstManagedModel()) {
            CModelo::SetVisible(m, false);
            RemoveFromModelList(m);
        }
        ReleaseAllModels(true);
    }
};

class ActCtrlModelClockTest : public ::testing::Test {
protected:
    LooseDataFolder folder;
    // Members are destroyed in reverse order, so this runs after owner has gone and before folder
    // does.
    ReleaseModels release;
    ModelOwner owner;
    cActClass* c = nullptr;
    cActCtrl* ctrl = nullptr;

    void SetUp() override {
        m3dw::WriteSampleData(".");
        // The registration outlives a single test, so a later SetUp in the same process finds the
        // name and skips it.
        if (!FindNativeScriptFunc("ClockEvent"))
            RegisterNativeScriptFunc(&g_entry, "ClockEvent", ClockEvent);
        g_firedAt.clear();
        // A class list left by an earlier test would mix its classes with these, so it is closed
        // first.
        if (HasActClassList())
            DoneActClassList();
        InitActClassList();
        c = GetActClassList()->CreateClass("Walker");
        // Set before the first action gets its file, because animations are measured on the
        // class's model.
        c->SetModelFilePath(kWalker);
        cActionMove* relax = Act("Relax", kIdle, true);
        c->DefAction = relax;
        owner.model = std::make_unique<CModeloHandle>(kWalker);
        ASSERT_TRUE(owner.model->GetModel());
    }
    // The controller goes first, while the owner, model and class it was built on still exist. The
    // class list goes last.
    void TearDown() override {
        delete ctrl;
        g_watched = nullptr;
        owner.model.reset();
        DoneActClassList();
    }
    cActionMove* Act(const char* name, const char* file, bool loop) {
        cActionMove* a = c->CreateAction(name);
        a->SetAnimFile(file);
        a->isLoop = loop;
        a->InterpTime = 0.1f;
        return a;
    }
    // One segment needs two keys: 0 and 100 span the whole action, and the segment's text is the
    // speed factor.
    static void Speed(cActionMove* a, const char* text) {
        cActionTrack* t = a->GetTracks().AddTrack("AnimSpeed");
        t->Resize(1);
        t->SetKey(0, 0);
        t->SetKey(1, 100);
        t->GetItem(0)->Info = text;
    }
    void Make() {
        ctrl = new cActCtrl(&owner, c);
        g_watched = ctrl;
    }
    // Returns -1 if the model leaves the value untouched, which no expected time here matches.
    float ModelTime(int channel) const {
        float t = -1.0f;
        owner.model->GetChannelTime(channel, &t);
        return t;
    }
};

} // namespace

TEST_F(ActCtrlModelClockTest, AFastOneShotRunsOnTheDrawnClockFiresAtHalfTheTimeAndEnds) {
    const int idle = owner.model->AddAnimation(kIdle);
    const int walk = owner.model->AddAnimation(kWalk);
    cActionMove* step = Act("Step", kWalk, false);
    Speed(step, "2");
    step->AddEventAtTime(0.4f, true)->SetFunc("!ClockEvent");
    // The event is seen at 0.5 s of the action, so a clip that is too short would end first and
    // spoil the checks.
    ASSERT_GT(step->AnmTotalTime, 0.8f);
    Make();
    ASSERT_TRUE(ctrl->PlayAction("Step", true, 1.0f));
    EXPECT_EQ(owner.model->GetChannelAnimation(0), walk);

    // Twice as fast: 0.4 s of the action in 0.2 s of world time; an event at
    // exactly the channel's time waits for the next step.
    float world = 0.0f;
    // Four steps of 0.05 s at double speed give 0.4 s. The bound is 0.199 and not 0.2 so that
    // rounding in the sum can't add a fifth step.
    for (; world < 0.199f; world += 0.05f)
        ctrl->Update(0.05f);
    EXPECT_TRUE(g_firedAt.empty());
    EXPECT_NEAR(ModelTime(0), 0.4f, 1e-4f);
    EXPECT_NEAR(ctrl->GetChannel(0)->time, ModelTime(0), 1e-5f) << "the channel reads the model's clock";
    ctrl->Update(0.05f);
    world += 0.05f;
    ASSERT_EQ(g_firedAt.size(), 1u);
    // The fifth step brings the channel to 0.25 * 2 = 0.5 s, and that is what the event reads, not
    // its own 0.4.
    EXPECT_NEAR(g_firedAt[0], 0.5f, 1e-4f);

    // It ends when the model reports its last frame, and the default loop plays on.
    while (world < step->AnmTotalTime && ctrl->GetChannelActionName(0) == std::string("Step")) {
        ctrl->Update(0.05f);
        world += 0.05f;
    }
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    // Half the clip's length at double speed, plus two steps of slack for the step that crosses
    // the end.
    EXPECT_LE(world, step->AnmTotalTime / 2 + 0.1f);
    EXPECT_EQ(owner.model->GetChannelAnimation(0), idle);
    EXPECT_NEAR(ctrl->GetChannel(0)->time, ModelTime(0), 1e-5f);
}

TEST_F(ActCtrlModelClockTest, AOneShotOnTheLoopsClipStartsAtItsFirstFrameAndEnds) {
    // Two actions of one clip: the loop's lap must not carry into the one-shot,
    // and the one-shot must end although the channel played its clip looping.
    owner.model->AddAnimation(kIdle);
    cActionMove* search = Act("Search", kIdle, false);
    Make();
    for (int i = 0; i < 10; ++i)
        ctrl->Update(0.05f);
    // Ten steps of 0.05 s leave the loop's clock well away from zero, so a clock carried over
    // would show below.
    EXPECT_NEAR(ModelTime(0), 0.5f, 1e-4f);
    ASSERT_TRUE(ctrl->PlayAction("Search", true, 1.0f));
    ctrl->Update(0.05f);
    // One step after the start: 0.05 s, where a lap carried over would give 0.55.
    EXPECT_NEAR(ModelTime(0), 0.05f, 1e-4f);
    float world = 0.05f;
    // The extra second is a limit: a one-shot that never ends leaves the loop and fails the name
    // check instead of hanging the test.
    while (world < search->AnmTotalTime + 1.0f && ctrl->GetChannelActionName(0) == std::string("Search")) {
        ctrl->Update(0.05f);
        world += 0.05f;
    }
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    EXPECT_NEAR(world, search->AnmTotalTime, 0.1f);
    ctrl->Update(0.05f);
    EXPECT_LT(ModelTime(0), 0.2f) << "the loop starts again on the model";
}

TEST_F(ActCtrlModelClockTest, AClipTheModelLacksKeepsTheControllersClock) {
    // The idle clip is the one animation added, so the model has no channel clock to offer for the
    // walk.
    owner.model->AddAnimation(kIdle);
    cActionMove* step = Act("Step", kWalk, false);
    Make();
    ASSERT_TRUE(ctrl->PlayAction("Step", true, 1.0f));
    ctrl->Update(0.25f);
    EXPECT_NEAR(ctrl->GetChannel(0)->time, 0.25f, 1e-5f);
    // At most five more steps, 1.5 s in all, by which the one-shot must have ended on the
    // controller's own clock.
    for (int i = 0; i < 5 && ctrl->GetChannelActionName(0) == std::string("Step"); ++i)
        ctrl->Update(0.25f);
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    (void)step;
}
