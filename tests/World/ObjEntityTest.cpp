// The object entity: logic slots and their timing, interpolation and
// extrapolation, placement, models and lights, the selection display, static
// map collision, and its script members and methods.
#include "WorldTestUtil.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetGame.h"
#include "PhysX/StaticActor.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kObjPi = 3.14159265f;

// Records the time each AI step receives.
class RecordingAI : public cAIObject {
public:
    // The base step runs first, then the time is noted, so the vector holds one entry per slot in
    // the order they ran.
    void StepAndUpdate(float time) override {
        cAIObject::StepAndUpdate(time);
        steps.push_back(time);
    }
    // Only counts the calls; the base version is not run.
    void SetStep(float) override { ++slotUpdates; }
    std::vector<float> steps;
    int slotUpdates = 0;
};

// An AI whose state runs the entity's own per-step update itself.
class SteppingAI : public cAIObject {
public:
    // entityStepped tells the object whether its own update for this step has been done already.
    // It is set after the base call so that nothing there can overwrite it.
    void StepAndUpdate(float time) override {
        cAIObject::StepAndUpdate(time);
        entityStepped = holds;
    }
    bool holds = true;
};

// An object whose logic slot can move it and whose frame end is counted.
class SlotObj : public cObjEntity {
public:
    explicit SlotObj(const char* name, float x = 0, float y = 0, float z = 0) : cObjEntity(name, x, y, z) {}
    // The move comes before the base call, so the base slot work already sees the new position.
    // With slotMove left at zero the object stays where it is.
    int8_t OnLogicSlot(float step) override {
        slotLengths.push_back(step);
        MoveTo(GetLogicPosition() + slotMove);
        return cObjEntity::OnLogicSlot(step);
    }
    void OnUpdateEnd() override {
        ++frameEnds;
        cObjEntity::OnUpdateEnd();
    }
    V3D slotMove;
    std::vector<float> slotLengths;
    int frameEnds = 0;
};

// Script natives are registered as plain functions that cannot carry a test object, so the names
// are collected in a global. A test has to clear it before counting.
std::vector<std::string> g_endedMoves;
// The argument arrives as a 4-byte length followed by the characters. Going through c_str cuts the
// name at the first zero byte, so a terminator counted in the length does not spoil the
// comparison.
void RecordEndMove(cAbstractFile* args) {
    uint32_t n = 0;
    args->Read(&n, 4);
    std::string name(n, '\0');
    args->Read(&name[0], int(n));
    g_endedMoves.push_back(name.c_str());
}

// Registers the native from a static constructor, before any test runs. The entry is handed over
// by address, so it sits in an object that lives as long as the program.
struct ObjNatives {
    NativeScriptFuncEntry endMove;
    ObjNatives() { RegisterNativeScriptFunc(&endMove, "TestEndMove", &RecordEndMove); }
} g_objNatives;

class ObjEntityTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The configuration is global and some tests change its extrapolation switch or colours,
        // so each test starts again from the defaults.
        ObjEntityConfig() = sObjEntityConfig();
        M4D root, camera;
        root.SetTranslation(V3D(0, 10, 0));
        camera.SetTranslation(V3D(0, 60, -40));
        // The order of the nodes matters: Shade is third, and a later test expects its index to be
        // 2. The camera node minus the root node gives the offset (0, 50, -40).
        RegisterMemoryModel("Models/Lamp.m3d", {{"DC_Root", root}, {"DC_Camera", camera}, {"Shade", M4D()}});
        sRegisteredModelExtras extras;
        // Makes Light00 to Light03 with ranges 100, 200, 300 and 400, so a range read back shows
        // which light answered.
        for (int i = 0; i < 4; ++i) {
            sModelLight light;
            light.node = "Light0" + std::to_string(i);
            light.range = 100.0f * float(i + 1);
            extras.lights.push_back(light);
        }
        extras.materials = {"Glow", "GlowFX"};
        extras.effects = {CModeloHandle::FX_SELECTION, CModeloHandle::FX_FOCUS};
        extras.boxMin = V3D(-10, 0, -20);
        extras.boxMax = V3D(10, 40, 20);
        RegisterMemoryModelExtras("Models/Lamp.m3d", extras);
    }
    void TearDown() override {
        ClearMemoryModels();
        WorldTest::TearDown();
    }
    // One world tick of dt, then the object's update.
    void Step(cObjEntity* o, float dt) {
        // The timer has to move first: the object advances its clock once per world tick, so an
        // update without a new tick would add no time.
        world->GetTimer().Update(dt);
        o->Update();
    }
    cObjEntity* MakeObj(const char* name, const char* model = nullptr) {
        cEntity* e = world->CreateEntity(name, 0, 0, 0, EntityType::Obj);
        cObjEntity* o = static_cast<cObjEntity*>(e);
        if (model)
            o->LoadModel(model, 1, 1, 1, 1, 0);
        return o;
    }
};

TEST_F(ObjEntityTest, FactoryMakesObjWithItsDefaults) {
    cObjEntity* o = MakeObj("Prop");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsTypeHash(0x29CFDB1A));
    EXPECT_TRUE(o->IsTypeHash(EntityType::Entity));
    EXPECT_STREQ(o->GetEntityTypeName(), "Obj");
    EXPECT_EQ(o->GetCollisionGroup(), 10);
    EXPECT_EQ(o->GetSelectionKind(), -1);
    EXPECT_EQ(o->GetCameraOffset(), V3D(0, 50, -50));
    EXPECT_EQ(o->GetNetController(), nullptr);
    // The countdown to the first slot may start anywhere within one period, so only its range is
    // checked. Tests that need exact slot times set it themselves.
    const float countdown = o->GetSlotController().GetCountdown();
    EXPECT_GT(countdown, 0.0f);
    EXPECT_LE(countdown, 0.04f);
}

TEST_F(ObjEntityTest, TenthOfASecondRunsTwoOrThreeSlotsAndTheAIGetsTheAccumulatedTime) {
    struct Case {
        float countdown;
        std::vector<float> aiTimes;
    } cases[] = {{0.04f, {0.04f, 0.08f}}, {0.015f, {0.04f, 0.08f, 0.12f}}};
    // With a countdown of 0.04 the slots fall at 0.04 and 0.08 of the 0.1 s step. With 0.015 they
    // fall at 0.015, 0.055 and 0.095, so there are three. The AI is given slots run so far times
    // 0.04, which can pass the step itself: 0.12 after 0.1 s.
    for (const Case& c : cases) {
        SlotObj* o = new SlotObj("Slots");
        RecordingAI* ai = new RecordingAI;
        o->SetAIChar(ai);
        o->GetSlotController().SetCountdown(c.countdown);
        Step(o, 0.1f);
        ASSERT_EQ(ai->steps.size(), c.aiTimes.size());
        for (size_t i = 0; i < c.aiTimes.size(); ++i) {
            EXPECT_NEAR(ai->steps[i], c.aiTimes[i], 1e-5f);
            EXPECT_FLOAT_EQ(o->slotLengths[i], 0.04f);
        }
        EXPECT_EQ(ai->slotUpdates, int(c.aiTimes.size()));
        // The frame end comes once per update, however many slots ran in it.
        EXPECT_EQ(o->frameEnds, 1);
        delete o;
    }
}

TEST_F(ObjEntityTest, AStepOfAMicrosecondRunsNothing) {
    SlotObj* o = new SlotObj("Tiny");
    // The countdown is shorter than the step, so a slot would be due; it is the tiny step itself
    // that makes the update do nothing, frame end included.
    o->GetSlotController().SetCountdown(0.0000005f);
    Step(o, 0.000001f);
    EXPECT_TRUE(o->slotLengths.empty());
    EXPECT_EQ(o->frameEnds, 0);
    delete o;
}

TEST_F(ObjEntityTest, DrawPositionFollowsTheSlotFraction) {
    SlotObj* o = new SlotObj("Mover");
    o->slotMove = V3D(10, 0, 0);
    o->GetSlotController().SetCountdown(0.04f);
    // The slot falls exactly at the end of the step, so a whole period is left again and the
    // fraction is 0.04 / 0.04 = 1.
    Step(o, 0.04f); // a slot moves it from 0 to 10
    EXPECT_FLOAT_EQ(o->GetLogicPosition().x, 10.0f);
    EXPECT_NEAR(o->GetDrawPosition().x, 0.0f, 1e-4f); // fraction 1: the previous position
    // 0.001 s remains of 0.04, a fraction of 0.025, so the draw position is 10 - 0.025 * 10 =
    // 9.75.
    Step(o, 0.039f);
    EXPECT_NEAR(o->GetDrawPosition().x, 9.75f, 1e-3f); // fraction 0.025: nearly the current one
    delete o;
}

TEST_F(ObjEntityTest, ExtrapolationDrawsOneSlotOfVelocityAhead) {
    float draws[2];
    // Both runs are the same but for the switch, so the interpolated part cancels in the
    // difference and only the lead is left: 0.04 s at 250 is 10 units.
    for (int ex = 0; ex < 2; ++ex) {
        ObjEntityConfig().ActiveExtrapolation = ex;
        SlotObj* o = new SlotObj("Runner");
        o->slotMove = V3D(10, 0, 0);
        o->SetVelocity(V3D(250, 0, 0));
        o->GetSlotController().SetCountdown(0.04f);
        Step(o, 0.04f);
        Step(o, 0.02f);
        draws[ex] = o->GetDrawPosition().x;
        delete o;
    }
    EXPECT_NEAR(draws[1] - draws[0], 0.04f * 250.0f, 1e-3f);
}

TEST_F(ObjEntityTest, AJumpOverThreeThousandUnitsIsDrawnAtOnce) {
    SlotObj* o = new SlotObj("Jumper");
    o->slotMove = V3D(3001, 0, 0);
    o->GetSlotController().SetCountdown(0.04f);
    Step(o, 0.04f);
    EXPECT_FLOAT_EQ(o->GetDrawPosition().x, 3001.0f);
    // The logic position goes on to 6000, but a move of 2999 is below the limit and is
    // interpolated as usual, starting from 3001.
    o->slotMove = V3D(2999, 0, 0);
    Step(o, 0.04f);
    EXPECT_FLOAT_EQ(o->GetDrawPosition().x, 3001.0f); // still at the previous slot's place
    delete o;
}

TEST_F(ObjEntityTest, SetPositionPlacesAtOnceWhileMoveToSlides) {
    cObjEntity* o = MakeObj("Crate", "Models/Lamp.m3d");
    o->GetSlotController().SetCountdown(0.04f);
    // SetPosition changes the previous and the current position together, so there is nothing to
    // slide between. MoveTo changes only the current one, which leaves 50 as the start of the
    // slide.
    o->SetPosition(V3D(50, 0, 0));
    EXPECT_EQ(o->GetModel().GetPosition(), V3D(50, 0, 0));
    EXPECT_EQ(o->GetDrawPosition(), V3D(50, 0, 0));
    o->MoveTo(V3D(100, 0, 0));
    Step(o, 0.02f); // no slot: halfway between the last slot's place and the new one
    EXPECT_NEAR(o->GetModel().GetPosition().x, 75.0f, 1e-3f);
    Step(o, 0.02f); // the slot: previous becomes current
    EXPECT_NEAR(o->GetModel().GetPosition().x, 100.0f, 1e-3f);
}

TEST_F(ObjEntityTest, LoadModelSwitchesOffForEmptyAndShowsThePlaceholderForMissing) {
    cObjEntity* o = MakeObj("Statue", "Models/Lamp.m3d");
    // The offset is now the camera node minus the root node, (0, 60, -40) - (0, 10, 0), in place
    // of the default that an object without a model has.
    EXPECT_EQ(o->GetCameraOffset(), V3D(0, 50, -40));
    EXPECT_STREQ(o->GetModel().GetPivotNode(), "DC_Root");
    EXPECT_EQ(o->GetModel().GetOwner(), o);
    // An empty name unloads the model and also makes the object inactive, whereas a missing file,
    // below, puts the placeholder in and logs one line.
    o->LoadModel("", 0, 0, 0, 0, 0);
    EXPECT_FALSE(o->IsActive());
    EXPECT_FALSE(o->GetModel().IsLoaded());
    EXPECT_STREQ(o->GetModelName(), "");

    cObjEntity* p = MakeObj("Ghost", "Models/NoSuch.m3d");
    EXPECT_STREQ(p->GetModelName(), kUnknownModelName);
    // Asking the placeholder for a light by index must simply answer false.
    EXPECT_FALSE(p->GetModel().IsLightEnabled(0));
    EXPECT_EQ(CountLines("MISSING : Models/NoSuch.m3d"), 1);
}

TEST_F(ObjEntityTest, SelectionBlinksFadesInAQuarterSecondAndStops) {
    cObjEntity* o = MakeObj("Lever", "Models/Lamp.m3d");
    const float off[4] = {0, 0, 0, 1}, on[4] = {200, 200, 200, 255};
    std::memcpy(ObjEntityConfig().SelectedSightColorOff, off, sizeof(off));
    std::memcpy(ObjEntityConfig().SelectedSightColorOn, on, sizeof(on));
    int kind = 1;
    o->AccessInt("Selected", &kind, true);
    std::vector<uint32_t> colours;
    // Ten steps cover half a second, enough for the colour to change and for the phase to reach 2.
    // The top byte stays 0xFF throughout, although the off colour has 1 as its fourth value.
    for (int i = 0; i < 10; ++i) {
        Step(o, 0.05f);
        ASSERT_TRUE(o->GetModel().GetSelectionFX().enabled);
        colours.push_back(o->GetModel().GetSelectionFX().color);
        EXPECT_EQ(colours.back() >> 24, 0xFFu);
    }
    EXPECT_NE(*std::min_element(colours.begin(), colours.end()), *std::max_element(colours.begin(), colours.end()));
    EXPECT_GE(o->GetSelectionPhase(), 2.0f);

    kind = 0;
    o->AccessInt("Selected", &kind, true);
    // The first step after deselecting only brings the phase down to 1. From the next one it falls
    // by 4 a second: 0.1 s takes it to 0.6, another to 0.2 and 0.05 s more to 0.
    Step(o, 0.1f); // a blinking phase is at least 2: the fade starts from 1
    EXPECT_TRUE(o->GetModel().GetSelectionFX().enabled);
    EXPECT_FLOAT_EQ(o->GetSelectionPhase(), 1.0f);
    Step(o, 0.1f);
    EXPECT_NEAR(o->GetSelectionPhase(), 0.6f, 1e-4f);
    Step(o, 0.1f);
    Step(o, 0.05f); // 0.25 s into the fade
    EXPECT_NEAR(o->GetSelectionPhase(), 0.0f, 1e-4f);
    // The fade ends in two steps: this one leaves the phase at exactly 0, and the one after
    // switches the display off and sets the kind to -1.
    Step(o, 0.01f);
    EXPECT_EQ(o->GetSelectionPhase(), 0.0f);
    Step(o, 0.01f);
    EXPECT_FALSE(o->GetModel().GetSelectionFX().enabled);
    EXPECT_EQ(o->GetSelectionKind(), -1);

    // With an own colour the steady display follows, kind staying 0.
    double own[4] = {10, 20, 30, 40};
    ASSERT_TRUE(o->AccessVector4("FXSelectedColor", &own[0], &own[1], &own[2], &own[3], true));
    kind = 0;
    o->AccessInt("Selected", &kind, true);
    Step(o, 0.05f);
    EXPECT_TRUE(o->GetModel().GetSelectionFX().enabled);
    // The fourth value goes into the top byte, then red, green and blue: 40, 10, 20, 30 is 0x28,
    // 0x0A, 0x14, 0x1E.
    EXPECT_EQ(o->GetModel().GetSelectionFX().color, 0x280A141Eu);
    EXPECT_EQ(o->GetSelectionKind(), 0);
}

TEST_F(ObjEntityTest, SelectedMinusOneWithoutOwnColourStopsWhereItIs) {
    cObjEntity* o = MakeObj("Door", "Models/Lamp.m3d");
    int kind = 2;
    o->AccessInt("Selected", &kind, true);
    Step(o, 0.05f);
    const sSelectionFXState before = o->GetModel().GetSelectionFX();
    // Unlike 0, which starts the fade, -1 freezes the display: it stays on in the colour it had at
    // the last step.
    kind = -1;
    o->AccessInt("Selected", &kind, true);
    Step(o, 0.05f);
    EXPECT_TRUE(o->GetModel().GetSelectionFX().enabled);
    EXPECT_EQ(o->GetModel().GetSelectionFX().color, before.color);
    kind = 9;
    o->AccessInt("Selected", &kind, true); // not a kind: refused
    EXPECT_EQ(o->GetSelectionKind(), -1);
}

TEST_F(ObjEntityTest, StaticMapCollisionBuildsGroupsAndDisablesShapes) {
    cObjEntity* bare = MakeObj("Bare");
    // Without a model there is nothing to build shapes from, so the request leaves no actor and
    // logs one line.
    bare->SetStaticMapCollision(true);
    EXPECT_EQ(bare->GetStaticActor(), nullptr);
    EXPECT_EQ(CountLines("SetStaticMapCollision(1) Entity 'Bare' has no model"), 1);

    cObjEntity* o = MakeObj("Wall", "Models/Lamp.m3d");
    // The second argument is the flag read back as bMapCollisionUseVisible and adds a second
    // shape, in group 2, to the one in group 10. Further down, false leaves a single shape.
    o->ResetStaticMapCollision(true, true, false);
    cStaticActor* actor = o->GetStaticActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->shapes.size(), 2u);
    EXPECT_EQ(actor->shapes[0].group, 10);
    EXPECT_EQ(actor->shapes[1].group, 2);
    EXPECT_EQ(actor->name, "Wall");
    bool flag = false;
    o->AccessBool("bMapCollisionUseVisible", &flag, false);
    EXPECT_TRUE(flag);

    // Disabling keeps the actor and its shapes: each goes to group 0 and gets the 0x4000 flag,
    // which enabling takes off again. That is why the actor pointer stays usable here.
    o->SetStaticMapCollision(false);
    for (const sStaticShape& s : actor->shapes) {
        EXPECT_EQ(s.group, 0);
        EXPECT_EQ(s.flags & 0x4000u, 0x4000u);
    }
    o->SetStaticMapCollision(true);
    EXPECT_EQ(o->GetStaticActor(), actor); // enabling again keeps the actor
    EXPECT_EQ(actor->shapes[0].flags & 0x4000u, 0u);

    // Physics debug only for groups 1..13 that a shape has.
    for (int group : {0, 14, 5}) {
        // 0 and 14 lie outside the range, and 5 is inside it but neither shape has that group, so
        // no debug flag may appear.
        o->ShowPhysicsDebug(group, true);
        EXPECT_EQ(actor->shapes[0].flags & 0x08u, 0u) << group;
        EXPECT_EQ(actor->shapes[1].flags & 0x08u, 0u) << group;
    }
    o->ShowPhysicsDebug(10, true);
    EXPECT_EQ(actor->shapes[0].flags & 0x08u, 0x08u);

    // UseAnim rebuilds on the next enable and warns.
    o->ResetStaticMapCollision(true, false, true);
    EXPECT_EQ(CountLines("ResetStaticMapCollision WARNING"), 1);
    // The actor is fetched again because the reset rebuilds it; the earlier pointer must not be
    // used from here on.
    ASSERT_NE(o->GetStaticActor(), nullptr);
    EXPECT_EQ(o->GetStaticActor()->shapes.size(), 1u);
    int anim = 0;
    bool banim = false;
    // The same setting can be read as an integer and as a boolean, under two member names.
    o->AccessInt("MapCollisionUseAnim", &anim, false);
    o->AccessBool("bMapCollisionUseAnim", &banim, false);
    EXPECT_EQ(anim, 1);
    EXPECT_TRUE(banim);
    const int before = StaticActorCount();
    // The object owns its static actor, so deleting the object lowers the global count by exactly
    // one.
    delete o;
    EXPECT_EQ(StaticActorCount(), before - 1);
}

TEST_F(ObjEntityTest, LightMembersNeedExactlyTwoDigitsNamingALight) {
    cObjEntity* o = MakeObj("Lamp", "Models/Lamp.m3d");
    double range = 0;
    // The digits are a zero-based index: 03 is the fourth light, with range 400.
    ASSERT_TRUE(o->AccessFloat("LightRange03", &range, false));
    EXPECT_DOUBLE_EQ(range, 400.0);
    EXPECT_EQ(o->GetLights()->GetCount(), 4);
    // One digit, three digits and a letter break the form. 04 and 99 have the right form but name
    // no light, as the model has only 00 to 03.
    for (const char* name : {"LightRange3", "LightRange003", "LightRange04", "LightRange99", "LightRangeX1"})
        EXPECT_FALSE(o->AccessFloat(name, &range, false)) << name;
    range = 250;
    ASSERT_TRUE(o->AccessFloat("LightRange01", &range, true));
    float start, r;
    o->GetModel().GetLightRange(1, &start, &r);
    EXPECT_FLOAT_EQ(r, 250.0f);
    bool enabled = false;
    ASSERT_TRUE(o->AccessBool("bLightEnable00", &enabled, true));
    EXPECT_FALSE(o->GetModel().IsLightEnabled(0));
    // Position reads from the light; writing it is accepted without effect.
    double x = 1, y = 2, z = 3;
    EXPECT_TRUE(o->AccessVector3("LightPos02", &x, &y, &z, true));
    EXPECT_TRUE(o->AccessVector3("LightPos02", &x, &y, &z, false));
    // The write above passed 1, 2, 3. Reading 0 back shows that it was accepted but changed
    // nothing, and that the read filled x in.
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_EQ(o->GetModel().GetLight(0)->owner, "Lamp");
}

TEST_F(ObjEntityTest, ScriptMembersConvertAndRefuseBadValues) {
    cObjEntity* o = MakeObj("Chest");
    double c[4] = {255, 0, 0, 128};
    ASSERT_TRUE(o->AccessVector4("FXSelectedColor", &c[0], &c[1], &c[2], &c[3], true));
    EXPECT_EQ(o->GetOwnSelectionColor(), 0x80FF0000u);
    // Each channel is limited to 0..255 before packing: 300 and 256 become 255 and -5 becomes 0.
    // Without that limit the extra bit of 300 would run into the channel above.
    double spill[4] = {300, -5, 256, 128};
    ASSERT_TRUE(o->AccessVector4("FXSelectedColor", &spill[0], &spill[1], &spill[2], &spill[3], true));
    EXPECT_EQ(o->GetOwnSelectionColor(), 0x80FF00FFu);

    double deg = 90;
    ASSERT_TRUE(o->AccessFloat("SelectedAng", &deg, true));
    // Scripts work in degrees while the object keeps radians.
    EXPECT_NEAR(o->GetSelectionAngle(), kObjPi / 2, 1e-6f);

    const char* text = nullptr;
    EXPECT_FALSE(o->AccessString("ModelName", &text, false));
    double nan = std::nan("");
    // A value that is not a number is refused, since it would spread through all the time sums of
    // the object.
    EXPECT_FALSE(o->AccessFloat("TimeSpeed", &nan, true));

    // Never-visible slots: 1..32 are bits, anything else is false and changes nothing.
    o->LoadModel("Models/Lamp.m3d", 1, 1, 1, 1, 0);
    bool on = true;
    // Slot numbers start at 1, so slot 3 is bit 2 and the mask becomes 0x4.
    ASSERT_TRUE(o->AccessBool("bAltNeverVisSlot_3", &on, true));
    for (const char* slot : {"bAltNeverVisSlot_40", "bAltNeverVisSlot_99999999999", "bAltNeverVisSlot_-3"}) {
        // Set to true before each slot, so that the false checked below must come from the read
        // and is not left over from the last round.
        on = true;
        EXPECT_TRUE(o->AccessBool(slot, &on, true));
        EXPECT_TRUE(o->AccessBool(slot, &on, false));
        EXPECT_FALSE(on) << slot;
    }
    // The writes to slots outside the range returned true, yet the mask still holds only slot 3.
    // The overlong number must not wrap round to a valid slot.
    EXPECT_EQ(o->GetModel().GetNeverVisibleMask(), 0x4u);
    EXPECT_TRUE(o->AccessBool("bAltNeverVisSlot_0", &on, false));
    EXPECT_FALSE(on);

    // Nodes: missing ones answer their documented values.
    EXPECT_FALSE(o->IsNodeFXEnabled("Nope"));
    EXPECT_TRUE(o->IsExtNodeDisabled("Nope"));
    EXPECT_EQ(o->SetNodeVisibleByName("Nope", false), -1);
    o->SetExtNodeDisabled("Shade", true);
    EXPECT_TRUE(o->GetModel().IsNodeExtDisabled(o->GetModel().FindNode("Shade")));
    int index = 0;
    ASSERT_TRUE(o->AccessInt("nodeIndex_Shade", &index, false));
    EXPECT_EQ(index, 2);

    // Materials: an unknown name leaves the reference cleared and is not handled.
    const char* glow = "Glow";
    EXPECT_TRUE(o->AccessString("Selected_Material", &glow, true));
    const char* none = "Nope";
    EXPECT_FALSE(o->AccessString("Selected_Material", &none, true));
}

TEST_F(ObjEntityTest, SmartObjectLinkRefusesOtherObjects) {
    cObjEntity* o = MakeObj("User");
    cObjEntity* other = MakeObj("Chair");
    o->SetSmartObject(other);
    cBaseScriptType* v = MakeObj("Table");
    // Once linked, the member takes no other object and the link to the chair stays. Writing null
    // is accepted and clears it.
    EXPECT_FALSE(o->AccessObject("oSmartObject", &v, true));
    EXPECT_STREQ(o->GetSmartObjectName(), "Chair");
    v = nullptr;
    EXPECT_TRUE(o->AccessObject("oSmartObject", &v, true));
    EXPECT_STREQ(o->GetSmartObjectName(), "");
    o->SetSmartObject(other);
    // Static, so that the lambda below can use it without a capture; it is emptied here because it
    // outlives a single run of the test.
    static std::vector<std::string> drops;
    drops.clear();
    WorldServices().dropSmartObjectByName = [](const char* name) { drops.push_back(name); };
    // Deleting the user has to release its link by passing the linked name to the service, exactly
    // once.
    o->Delete();
    // The service table is global, so the hook is taken out before another test can call it.
    WorldServices().dropSmartObjectByName = nullptr;
    EXPECT_EQ(drops, std::vector<std::string>{"Chair"});
}

TEST_F(ObjEntityTest, PrecalcMethodsPushOneBooleanAndLightArraysRefuseHugeSizes) {
    cObjEntity* o = MakeObj("Baker", "Models/Lamp.m3d");
    for (const char* m : {"BuildPrecalc_Begin", "BuildPrecalc_End"}) {
        // Call returns how many results the method reports, and PushedResults holds what was
        // really pushed. The two must agree, or a script would read the wrong stack entries.
        EXPECT_EQ(Call(o, m, ""), 1) << m;
        EXPECT_EQ(PushedResults().size(), 1u) << m;
    }
    EXPECT_EQ(Call(o, "LightSetPrecalcSlot", "fs", {"2", "Sun"}), 1);
    EXPECT_EQ(PushedResults().size(), 1u);
    EXPECT_EQ(PushedResults()[0], "0");
    EXPECT_EQ(Call(o, "BuildPrecalc_AmbientOcclusion", ""), 0); // failure pushes nothing

    cBaseScriptType* lights = nullptr;
    ASSERT_TRUE(o->AccessObject("oLight", &lights, false));
    int n = 0x7FFFFFFF;
    // The write counts as handled, but a size this large is not applied: the array keeps its 4
    // lights and one error is logged.
    EXPECT_TRUE(lights->AccessInt("n", &n, true));
    EXPECT_EQ(o->GetLights()->GetCount(), 4);
    EXPECT_EQ(CountLines("ERROR : script array"), 1);
}

TEST_F(ObjEntityTest, MoveMePosReachesTheTargetAndEndsOnce) {
    cObjEntity* o = MakeObj("Platform");
    // The second number is the duration and the last three are the target: 0.2 s to (100, 0, 0).
    EXPECT_EQ(Call(o, "MoveMePos", "fffff", {"0", "0.2", "100", "0", "0"}), 0);
    bool active = false;
    o->AccessBool("bMoveActive", &active, false);
    EXPECT_TRUE(active);
    const char* end = "!TestEndMove";
    ASSERT_TRUE(o->AccessString("OnEndMove", &end, true));
    g_endedMoves.clear();
    o->GetSlotController().SetCountdown(0.04f);
    // Ten slots make 0.4 s, twice the length of the move, so an end handler called again after
    // arrival would be counted more than once.
    for (int i = 0; i < 10; ++i)
        Step(o, 0.04f);
    EXPECT_FLOAT_EQ(o->GetLogicPosition().x, 100.0f);
    EXPECT_EQ(o->GetVelocity(), V3D());
    ASSERT_EQ(g_endedMoves.size(), 1u);
    EXPECT_EQ(g_endedMoves[0], "Platform");

    // The built-in end stops the move.
    Call(o, "MoveMePos", "fffff", {"3", "0.08", "0", "0", "0"});
    // Three slots make 0.12 s, which is past the 0.08 s this move takes.
    for (int i = 0; i < 3; ++i)
        Step(o, 0.04f);
    o->AccessBool("bMoveActive", &active, false);
    EXPECT_FALSE(active);
    EXPECT_FLOAT_EQ(o->GetLogicPosition().x, 0.0f);
}

TEST_F(ObjEntityTest, AnAIThatSteppedTheEntityHoldsItsOwnUpdate) {
    cObjEntity* o = MakeObj("Platform");
    SteppingAI* ai = new SteppingAI;
    o->SetAIChar(ai);
    Call(o, "MoveMePos", "fffff", {"0", "0.2", "100", "0", "0"});
    o->GetSlotController().SetCountdown(0.04f);
    // The move is active and three slots run, but the AI reports the entity as stepped each time,
    // so the position stays at 0.
    for (int i = 0; i < 3; ++i)
        Step(o, 0.04f);
    EXPECT_FLOAT_EQ(o->GetLogicPosition().x, 0.0f);
    // Once the AI stops reporting it, the same move starts to advance the object, so the update
    // was only held back and not cancelled.
    ai->holds = false;
    for (int i = 0; i < 3; ++i)
        Step(o, 0.04f);
    EXPECT_GT(o->GetLogicPosition().x, 0.0f);
}

TEST_F(ObjEntityTest, ClockFollowsTimeSpeedAndTicksOncePerWorldTick) {
    cObjEntity* o = MakeObj("Slow");
    double speed = 0.5;
    ASSERT_TRUE(o->AccessFloat("TimeSpeed", &speed, true));
    // 0.1 s at speed 0.5 adds 0.05 to the object's clock.
    Step(o, 0.1f);
    o->Update(); // same world tick: no second advance
    double t = 0;
    o->AccessFloat("Time", &t, false);
    EXPECT_NEAR(t, 0.05, 1e-6);
    int real = 1;
    o->AccessInt("UseRealTime", &real, true);
    // With real time on, the world speed of 0.25 is left out: the step adds 0.1 * 0.5 = 0.05 and
    // the clock reads 0.1. With the world speed it would add only 0.0125.
    world->GetTimer().SetSpeed(0.25f);
    Step(o, 0.1f); // the unscaled step, times the object's own speed
    o->AccessFloat("Time", &t, false);
    EXPECT_NEAR(t, 0.1, 1e-6);
}

// A time speed so large that a slot period no longer changes the countdown
// used to run slots for ever; the backlog is dropped and the next step is normal.
TEST_F(ObjEntityTest, HugeTimeSpeedRunsABoundedNumberOfSlots) {
    cObjEntity* o = MakeObj("Racer");
    double speed = 3e28;
    ASSERT_TRUE(o->AccessFloat("TimeSpeed", &speed, true));
    // The step comes to about 3e27 s of object time. At that size, adding 0.04 to a float changes
    // nothing, so a loop waiting for the countdown to turn positive would never end.
    Step(o, 0.1f);
    speed = 1.0;
    ASSERT_TRUE(o->AccessFloat("TimeSpeed", &speed, true));
    Step(o, 0.1f);
    // Had the backlog been kept, the countdown would still be hugely negative after this ordinary
    // step.
    EXPECT_GT(o->GetSlotController().GetCountdown(), -1.0f);
}

// Objects sub-stepped at the sub-step rate on an unscaled clock share the
// first one's slot phase; a scaled clock or another period keeps its own.
TEST_F(ObjEntityTest, IntensiveSixtiethSlotsTakeTheFirstObjectsPhase) {
    const float sixtieth = 1.0f / 60.0f;
    struct Case {
        const char* name;
        float period, countdown, speed;
        bool aligned;
    } cases[] = {{"First", sixtieth, 0.010f, 1.0f, true},
                 {"Second", sixtieth, 0.003f, 1.0f, true},
                 {"Scaled", sixtieth, 0.006f, 0.5f, false},
                 {"Slower", 0.04f, 0.030f, 1.0f, false}};
    std::vector<cObjEntity*> objs;
    for (const Case& c : cases) {
        cObjEntity* o = MakeObj(c.name);
        o->GetSlotController().Reset(c.period);
        o->GetSlotController().SetCountdown(c.countdown);
        double speed = c.speed;
        ASSERT_TRUE(o->AccessFloat("TimeSpeed", &speed, true));
        o->SetIntensiveProcess(true);
        objs.push_back(o);
    }
    // On its own, a 5 ms step would leave the four countdowns clearly apart, at about 0.005,
    // 0.0147, 0.0035 and 0.025, so two equal values can only come from sharing the phase.
    world->Update(0.005f);
    const float first = objs[0]->GetSlotController().GetCountdown();
    for (size_t i = 1; i < objs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Compared exactly on purpose: a shared phase is a copy of the first object's countdown,
        // not a value that merely comes close.
        EXPECT_EQ(objs[i]->GetSlotController().GetCountdown() == first, cases[i].aligned);
    }
}

TEST_F(ObjEntityTest, ModelOfEntityIsAnObjectsModelOnly) {
    cObjEntity* o = MakeObj("Lamp", "Models/Lamp.m3d");
    Make("Plain");
    // The address is compared, so the world must hand out the object's own model and not a copy. A
    // plain entity, an unknown name and an empty name give null.
    EXPECT_EQ(world->GetModelOfEntity("Lamp"), &o->GetModel());
    EXPECT_EQ(world->GetModelOfEntity("Plain"), nullptr);
    EXPECT_EQ(world->GetModelOfEntity("Nobody"), nullptr);
    EXPECT_EQ(world->GetModelOfEntity(""), nullptr);
}

TEST_F(ObjEntityTest, PositionalSoundsBelongToTheirObject) {
    cObjEntity* a = MakeObj("Radio");
    cObjEntity* b = MakeObj("Clock");
    cPositionalSound* s = a->AddPosSound();
    EXPECT_EQ(a->GetFirstPosSound(), s);
    // An object refuses to delete a sound that belongs to another one, and the sound keeps its
    // owner.
    EXPECT_FALSE(b->DelPosSound(s));
    EXPECT_TRUE(s->IsOwned());
    EXPECT_EQ(s->GetOwner(), a);
    EXPECT_TRUE(a->DelPosSound(s));
    EXPECT_EQ(a->GetFirstPosSound(), nullptr);
}

// Updates skip the sounds of an object that never had any: each way a
// sound comes to an object must still reach the update.
TEST_F(ObjEntityTest, SoundItemsAndPositionalSoundsAreSteppedHoweverTheyCame) {
    struct Case {
        const char* how;
        // The functions return void because the ASSERT macros inside them leave by a plain return.
        void (*fill)(cObjEntity* o);
    } cases[] = {
        {"script member",
         [](cObjEntity* o) {
             const char* key = "Bell";
             ASSERT_TRUE(o->AccessString("snd00_name", &key, true));
         }},
        {"sound interface", [](cObjEntity* o) { ASSERT_TRUE(o->GetSoundInterface().ReplaceItem(0, "Bell")); }},
    };
    for (const Case& c : cases) {
        cObjEntity* o = MakeObj("Bellhouse");
        c.fill(o);
        // Both steps have to reach the sound item: 0.02 + 0.03 gives the 0.05 checked below. A
        // step that was skipped would show as a smaller time.
        Step(o, 0.02f);
        Step(o, 0.03f);
        double time = 0.0;
        EXPECT_TRUE(o->AccessFloat("snd00_time", &time, false)) << c.how;
        EXPECT_NEAR(time, 0.05, 1e-6) << c.how;
        delete o;
    }
    cObjEntity* o = MakeObj("Radio");
    o->SetPosition(V3D(5, 6, 7));
    cPositionalSound* sound = o->AddPosSound();
    Step(o, 0.02f);
    // The sound was added without a position, so the value must have been taken from the object
    // during the step.
    EXPECT_EQ(sound->Pos, V3D(5, 6, 7));
}

TEST_F(ObjEntityTest, FollowCameraGetsSlotAndFrameStepsAndLetsGo) {
    cObjEntity* o = MakeObj("Hero");
    cFollowCamEntity* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    // The link works in both directions: the object now knows its camera, and the script member
    // CamName gives the camera's name.
    cam->SetTarget(o);
    EXPECT_EQ(o->GetFollowCamera(), cam);
    const char* name = nullptr;
    o->AccessString("CamName", &name, false);
    EXPECT_STREQ(name, "Eye");
    o->GetSlotController().SetCountdown(0.04f);
    Step(o, 0.04f);
    // The camera took the step and the placement: it looks along the object.
    EXPECT_NEAR(cam->GetOutput().angles.y, 3.14159265f, 1e-5);
    // Turning the object turns the camera's look angles at once, without a step. Only pitch and
    // yaw are passed on; the third angle, 0.3, is not among them.
    o->SetAngles(V3D(0.1f, 0.2f, 0.3f));
    float pitch = 0, yaw = 0;
    cam->GetLookAngles(&pitch, &yaw);
    EXPECT_EQ(V3D(pitch, yaw, 0), V3D(0.1f, 0.2f, 0));
    delete o;
    // The camera outlives its target here, so the object has to clear the link as it goes, or the
    // camera would keep a dangling pointer.
    EXPECT_EQ(cam->GetTarget(), nullptr);
}

} // namespace

namespace {

TEST_F(ObjEntityTest, SlotPhaseCopiesAndNetResourcesResolveByName) {
    cObjEntity* a = MakeObj("Leader");
    cObjEntity* b = MakeObj("Follower");
    a->GetSlotController().SetCountdown(0.013f);
    Call(b, "Sincronize", "s", {"Leader"});
    EXPECT_FLOAT_EQ(b->GetSlotController().GetCountdown(), 0.013f);
    // An unknown name leaves the countdown as it was.
    Call(b, "Sincronize", "s", {"Nobody"});
    EXPECT_FLOAT_EQ(b->GetSlotController().GetCountdown(), 0.013f);

    const char* name = "Barrel";
    // Outside network mode the write is accepted, but the member reads back as Offline whatever
    // name was given.
    ASSERT_TRUE(b->AccessString("NetRes", &name, true));
    ASSERT_TRUE(b->AccessString("NetRes", &name, false));
    EXPECT_STREQ(name, "Offline");
    SetTestNetFlags(NET_FLAG_GAME);
    NetResetNames();
    // Crate takes index 0 of the emptied name table, so Barrel has to resolve to 1. An index of 0
    // could be mistaken for a value never set.
    AddResource("Crate");
    name = "Barrel";
    b->AccessString("NetRes", &name, true);
    EXPECT_EQ(b->GetNetResource(), 1);
    b->AccessString("NetRes", &name, false);
    EXPECT_STREQ(name, "Barrel");
    // The name table and the flags are both global, so they are put back for the tests that
    // follow.
    NetResetNames();
    SetTestNetFlags(0);
}

} // namespace
