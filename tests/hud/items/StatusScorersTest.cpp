// The gauges over characters, the stamina meter and the head: colours by life ratio, the block gauge's
// value by action, the switches, and a gauge's size and visibility through
// a camera.
#include "../HudFixture.h"

#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "hud/items/StatusScorers.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdio>

namespace {

// Places a new enemy gauge item on the layer and fixes the camera matrices, so in these tests a
// gauge's size and visibility depend on the world position passed in.
struct EnemyStatusTest : HudFixture {
    cEnemyStatusScorer* status = nullptr;
    void SetUp() override {
        HudFixture::SetUp();
        status = dynamic_cast<cEnemyStatusScorer*>(layer->NewItem("Gauges", "EnemyStatus", true, true));
        ASSERT_NE(status, nullptr);
        // a camera at the origin looking down +z
        SetVirtualScreenSize(640, 480);
        M4D view, projection;
        MatrixIdentity(&view);
        // 1.5707964 is 90 degrees. With aspect 1 the half width seen at depth z equals z, which
        // keeps the projection free of extra factors.
        MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
        SetCameraMatrices(view, projection);
    }
};

TEST(EnemyGauge, ColourByRatioAndPoison) {
    // A limit belongs to the band below it: 0.8 is green, but exactly 0.75 is already yellow and
    // exactly 0.5 already red. Poison overrides the ratio, so 0.9 and 0.1 both give magenta.
    const struct {
        float ratio;
        bool poisoned;
        uint32_t colour;
    } cases[] = {
        {0.8f, false, 0xFF00FF00u}, {0.75f, false, 0xFFFFFF00u}, {0.5f, false, 0xFFFF0000u},
        {0.25f, false, 0xFFFF0000u}, // t = 0: the blink starts at full red
        {0.9f, true, 0xFFFF00FFu},   {0.1f, true, 0xFFFF00FFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnemyGaugeColour(c.ratio, c.poisoned, 0), c.colour) << c.ratio;
    // the blink reaches black a quarter second in
    EXPECT_EQ(EnemyGaugeColour(0.2f, false, 0.25f), 0xFF000000u);
}

TEST(EnemyGauge, BlockValueByAction) {
    // The JInit rows show a late start: nothing up to 0.36, then a straight rise to 1, so 0.68
    // gives (0.68 - 0.36) / 0.64 = 0.5. DInit passes p through, the loop and the uppercut are full
    // at the p given, and an action that is no block gives 0.
    const struct {
        const char* action;
        float p, v;
    } cases[] = {
        {"WhipBlockComboDInit", 0.4f, 0.4f},      {"WhipFallBlockComboAInit", 1, 1},
        {"WhipBlockComboJInit", 0.36f, 0},        {"WhipBlockComboJInit", 1, 1},
        {"WhipBlockComboJInit", 0.68f, 0.5f},     {"WhipBlockComboALoop", 0, 1},
        {"WhipBlockComboUppercutL", 0.2f, 1},     {"Walk", 0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BlockGaugeValue(c.action, c.p), c.v, 1e-5f) << c.action << " " << c.p;
}

TEST_F(EnemyStatusTest, MembersSwitchAndGaugeShrinksWithDistanceAndHidesBehind) {
    int value = 1;
    // The return value tells the kind of the member: 3 for an int. The second argument true means
    // write.
    EXPECT_EQ(status->AccessAny("bShowEnemies", true, nullptr, nullptr, &value), 3);
    EXPECT_EQ(status->bShowEnemies, 1);
    value = 0;
    status->AccessAny("bShowEnemies", true, nullptr, nullptr, &value);
    EXPECT_EQ(status->bShowEnemies, 0);
    EXPECT_STREQ(status->GetTypeName(), "cEnemyStatusScorer");
    // both off: nothing drawn (the sprite keeps its state)
    status->gauge->colour = 0x12345678u;
    // A drawn gauge ends with the outline's colour in the sprite, so the odd marker colour
    // survives only if no gauge was drawn.
    status->Render(0);
    EXPECT_EQ(status->gauge->colour, 0x12345678u);

    // The scale is 0.25 at depth 3000 and 1 at depth 250. Depth -100 lies behind the camera, where
    // the call draws no gauge and returns false.
    EXPECT_TRUE(status->DrawWorldGauge(V3D(0, 0, 3000), 0, 0.5f, 0, 0.5f, 0xFF00FF00u));
    EXPECT_FLOAT_EQ(status->gauge->scaleX, 0.25f);
    EXPECT_EQ(status->gauge->colour, 0xFFFFFFFFu); // the outline last, in the colour's alpha
    EXPECT_TRUE(status->DrawWorldGauge(V3D(0, 0, 250), 0, 0.5f, 0, 1, 0xFF00FF00u));
    EXPECT_FLOAT_EQ(status->gauge->scaleX, 1);
    EXPECT_FALSE(status->DrawWorldGauge(V3D(0, 0, -100), 0, 0.5f, 0, 1, 0xFF00FF00u));
}

} // namespace

namespace {

// One entry per callback, in the order slot, mirrored, x. It is global because the script callback
// is a plain function without access to the fixture; SetUp empties it.
std::vector<std::vector<float>> g_slots;

// The arguments come as a stream and must be read in this order. y and scale are not recorded, but
// reading them is what leads on to slot and mirrored.
void RecordSlot(cAbstractFile* args) {
    float x = 0, y = 0, scale = 0;
    int32_t slot = 0, mirrored = 0;
    args->ReadFloat(&x);
    args->ReadFloat(&y);
    args->ReadFloat(&scale);
    args->ReadInt32(&slot);
    args->ReadInt32(&mirrored);
    g_slots.push_back({float(slot), float(mirrored), x});
}

// Registers the callback during static initialization, before a test can name it. The entry is
// static, so it remains valid after the constructor returns.
struct SlotNative {
    SlotNative() {
        static NativeScriptFuncEntry e;
        RegisterNativeScriptFunc(&e, "FocusSlot", &RecordSlot);
    }
} g_slotNative;

struct FocusTest : HudFixture {
    cFocusScorer* focus = nullptr;
    // A reference to the shared settings: assigning a fresh TextSettings to it resets the values
    // the meter reads, not a copy.
    TextSettings& ts = GetTextSettings();
    LifeBarSettings& ls = GetLifeBarSettings();
    void SetUp() override {
        HudFixture::SetUp();
        ResetLifeBarSettings();
        ts = TextSettings();
        g_slots.clear();
        focus = dynamic_cast<cFocusScorer*>(layer->NewItem("Meter", "Focus", true, true));
        ASSERT_NE(focus, nullptr);
    }
    void TearDown() override {
        ts = TextSettings();
        ResetLifeBarSettings();
        // The companion test changes this shared name, so it is put back for the tests that
        // follow.
        GetHudVars().PlayerCharName = "Kestrel";
        HudFixture::TearDown();
    }
    float t = 0;
    // Steps the meter while t runs on from the previous call. The 1e-4 slack absorbs float
    // rounding: five steps of 0.05 may add up to just under 0.25 and would otherwise cause a
    // sixth.
    void Run(float seconds, float dt = 0.05f) {
        for (float done = 0; done < seconds - 1e-4f; done += dt) {
            t += dt;
            focus->Step(t, dt);
        }
    }
};

TEST(FocusTint, OrangeWhiteAndGrey) {
    // The first argument goes from orange to white. The second goes to grey and wins at 1,
    // whatever the first is.
    EXPECT_EQ(cFocusScorer::Tint(0, 0), 0xFF8040u);
    EXPECT_EQ(cFocusScorer::Tint(1, 0), 0xFFFFFFu);
    EXPECT_EQ(cFocusScorer::Tint(0, 1), 0x808080u);
    EXPECT_EQ(cFocusScorer::Tint(1, 1), 0x808080u);
}

TEST_F(FocusTest, FillsInHalfASecondAndFadesOutOverFiveSeconds) {
    ts.ScorerStaminaLevel = 0;
    focus->Step(0, 0); // first render: empty
    ts.ScorerStaminaLevel = 50;
    Run(0.25f);
    // Level 50 of 100 stands for V = 4, as a full level gives 8. Halfway through the half second V
    // is at 2.
    EXPECT_NEAR(focus->V, 2, 1e-3f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(focus->V, 4);
    EXPECT_EQ(focus->lastTint, 0xFF8040u);
    // By the end of this run 1.75 s have passed since the level rose: 1.75 * 0.6 = 1.05, so the
    // check also shows that F stops at 1.
    Run(1.2f); // fully shown (F rises at 0.6 per second)
    EXPECT_FLOAT_EQ(focus->F, 1);
    ts.ScorerStaminaLevel = 0;
    Run(4.0f);
    EXPECT_GT(focus->F, 0);
    // This brings the fade to 5.05 s, just past its five seconds, so F must stop at exactly 0 and
    // not go below.
    Run(1.05f);
    EXPECT_EQ(focus->F, 0);
}

TEST_F(FocusTest, OnActivateOncePerSlotCrossedOnBothSidesAndNotForTheCompanion) {
    const char* fn = "!FocusSlot";
    ASSERT_EQ(focus->AccessAny("OnActivate", true, &fn, nullptr, nullptr), 1);
    ts.ScorerStaminaLevel = 25;
    // The first step takes the level as it stands, without a slide or a callback: 25 of 100 puts V
    // at 2, and slots 1 and 2 are not reported.
    focus->Step(0, 0);
    ts.ScorerStaminaLevel = 75;
    Run(1);
    // V goes from 2 to 6 and crosses slots 3, 4, 5 and 6. Two sides for each make 8 calls.
    ASSERT_EQ(g_slots.size(), 8u);
    for (int n = 0; n < 8; ++n) {
        // Calls come in pairs: n = 5 is slot 3 + 5 / 2 = 5 on the mirrored side.
        EXPECT_EQ(g_slots[n][0], 3 + n / 2);
        EXPECT_EQ(g_slots[n][1], n % 2);
    }
    EXPECT_GT(g_slots[0][2], g_slots[1][2]); // the right slot, then its mirror
    g_slots.clear();
    // Under this name the rise to level 100 crosses slots 7 and 8 without a callback.
    GetHudVars().PlayerCharName = "MirelaPlayer";
    const float s = focus->S;
    ts.ScorerStaminaActive = true;
    ts.ScorerStaminaLevel = 100;
    Run(1);
    EXPECT_TRUE(g_slots.empty());
    EXPECT_FLOAT_EQ(focus->V, 8); // V still moves
    EXPECT_EQ(focus->S, s);        // S does not
}

} // namespace

namespace {

struct HeadTest : HudFixture {
    cHeadScorer* head = nullptr;
    // Linked by pointer into the layer's model list, so it has to live until TearDown takes it out
    // again.
    sScorerModel record;
    void SetUp() override {
        HudFixture::SetUp();
        head = dynamic_cast<cHeadScorer*>(layer->NewItem("Face", "Head", true, true));
        ASSERT_NE(head, nullptr);
        std::snprintf(record.name, sizeof(record.name), "Bust");
        record.model = new CModeloHandle;
        // Three animations make 0 to 2 the valid indices.
        record.count = 3;
        record.next = layer->firstModel;
        layer->firstModel = &record;
    }
    void TearDown() override {
        // Unlink first: after the delete the layer must not reach this record or its model.
        layer->firstModel = record.next;
        delete record.model;
        SetActiveCamera(nullptr);
        HudFixture::TearDown();
    }
};

TEST_F(HeadTest, ModelByNameResetsAnInvalidAnimationAndTheViewportGivesTheAspect) {
    const char* none = "Nobody";
    // The write is accepted as a text property (1) even though no model has that name; the model
    // just becomes null.
    EXPECT_EQ(head->SetProperty("HeadModel", true, &none, nullptr, nullptr), 1);
    EXPECT_EQ(head->model, nullptr);
    int index = 5;
    head->SetProperty("HeadAnimIndex", true, nullptr, nullptr, &index); // no model: not kept
    EXPECT_EQ(head->animIndex, 1);

    // Written directly to get past the check in the setter, so that choosing the model is what
    // finds index 5 out of range. The name is matched without regard to case.
    head->animIndex = 5;
    EXPECT_TRUE(head->SetHeadModel("bust"));
    EXPECT_EQ(head->model, &record);
    EXPECT_EQ(head->animIndex, 0);
    EXPECT_TRUE(Logged("Head with invalid animation (5), reseted"));
    log.clear();
    // A bad index falls back to 0 instead of keeping the previous one. 2 is the last index that
    // passes with three animations.
    head->SetHeadAnimIndex(7);
    EXPECT_EQ(head->animIndex, 0);
    EXPECT_TRUE(Logged("Head with invalid animation (7), reseted"));
    head->SetHeadAnimIndex(2);
    EXPECT_EQ(head->animIndex, 2);

    double v = 200;
    EXPECT_EQ(head->SetProperty("VW", true, nullptr, &v, nullptr), 2);
    v = 100;
    head->SetProperty("VH", true, nullptr, &v, nullptr);
    // Static because it is still the active camera when the test body ends; a local one would be
    // gone before TearDown clears the pointer.
    static CModelCamera scene;
    SetActiveCamera(&scene);
    head->Render(0);
    // The aspect comes from the item's own viewport, 200 / 100 = 2, not from the screen. The field
    // of view below is 50 degrees in radians.
    EXPECT_FLOAT_EQ(head->camera->logicalAspect, 2);
    EXPECT_FLOAT_EQ(head->camera->fov, 0.87266463f);
    EXPECT_EQ(GetActiveCamera(), &scene); // the scene's camera is active again
}

} // namespace
