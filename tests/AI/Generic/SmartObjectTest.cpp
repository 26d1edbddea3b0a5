// Smart data and smart objects: script members and methods, picking and
// carrying with the collider tests and their handler gates, the choice of a
// data for an enemy, moves that follow the object, type and ownership.
#include "SmartObjectTestUtil.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Its constructor runs during static initialisation, so the native handlers are registered before
// any test starts. The carry tests refer to them by name in the handler fields of the object.
SmartObjectHandlers g_handlers;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class SmartObjectTest : public SmartWorldTest {};

TEST_F(SmartObjectTest, ScriptMembersConvertAnglesAndRefuseWrongKinds) {
    CSmartObject* o = Object("Crate");
    CSmartData* d = o->CreateSmartData();
    EXPECT_EQ(d->oSmartObject, o);
    EXPECT_STREQ(d->PivotNode.c_str(), "DC_Root");

    double x = 0, y = 90, z = 180;
    // The last argument picks the direction: true writes the member, false reads it. "Ang" is
    // given in degrees and stored in radians, so 90 becomes 1.5708 and reads back as 90, within
    // the rounding of a float.
    ASSERT_TRUE(d->AccessVector3("Ang", &x, &y, &z, true));
    EXPECT_NEAR(d->Ang.y, 3.14159265f / 2, 1e-5f);
    // Cleared so that the read has to fill them; the old 90 and 180 would pass the checks by
    // themselves.
    x = y = z = 0;
    ASSERT_TRUE(d->AccessVector3("Ang", &x, &y, &z, false));
    EXPECT_NEAR(y, 90.0, 1e-3);
    EXPECT_NEAR(z, 180.0, 1e-3);
    x = 1, y = 2, z = 3;
    ASSERT_TRUE(d->AccessVector3("RotationOffset", &x, &y, &z, true));
    EXPECT_FLOAT_EQ(d->RotationOffset.z, 3.0f); // as stored, no conversion
    // y and z still hold the valid 2 and 3, so the NaN in x alone makes the write fail. Pos.x
    // stays at 0.
    double nan = kNaN;
    EXPECT_FALSE(d->AccessVector3("Pos", &nan, &y, &z, true));
    EXPECT_FLOAT_EQ(d->Pos.x, 0.0f);

    // Read-only and unknown members, values of the wrong kind.
    cBaseScriptType* value = o;
    EXPECT_FALSE(d->AccessObject("oSmartObject", &value, true));
    ASSERT_TRUE(d->AccessObject("oSmartObject", &value, false));
    EXPECT_EQ(value, o);
    int n = 5;
    EXPECT_FALSE(o->AccessInt("NumSmartData", &n, true));
    ASSERT_TRUE(o->AccessInt("NumSmartData", &n, false));
    EXPECT_EQ(n, 1);
    const char* none = nullptr;
    EXPECT_FALSE(o->AccessString("Name", &none, true));
    EXPECT_EQ(o->Name, "Crate");
    // Infinity is refused as a value to write. The read after it fails for another reason: the
    // member name is unknown, whatever f holds.
    double f = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(o->AccessFloat("fCollisionRadius", &f, true));
    EXPECT_FALSE(o->AccessFloat("NoSuchMember", &f, false));
    bool b = true;
    ASSERT_TRUE(o->AccessBool("bActivated", &b, true));
    EXPECT_TRUE(M().GetActive().empty()) << "the flag alone, not the active list";

    // "oOwner" and "oObj" take entities only; null frees.
    cObjEntity* guard = Obj("Guard");
    // A smart data is a script object too, so this shows that the check is on the entity type and
    // not just on null.
    value = d;
    EXPECT_FALSE(o->AccessObject("oOwner", &value, true));
    value = guard;
    ASSERT_TRUE(o->AccessObject("oOwner", &value, true));
    // The field holds the entity's name, while the script member "oOwner" takes and gives the
    // entity itself.
    EXPECT_EQ(o->oOwner, "Guard");
    value = nullptr;
    ASSERT_TRUE(o->AccessObject("oOwner", &value, false));
    EXPECT_EQ(value, guard);
    value = nullptr;
    // Writing null leaves an empty name. The name getter must still return a valid pointer, since
    // EXPECT_STREQ fails when it compares null with "".
    ASSERT_TRUE(o->AccessObject("oObj", &value, true));
    EXPECT_STREQ(o->GetObjectEntityName(), "");
}

TEST_F(SmartObjectTest, MethodsAnswerExistenceAndIndicesAreTruncated) {
    CSmartObject* o = Object("Crate", "crate");
    // Null arguments only ask whether a method exists, and the answer 1 must come without running
    // it. If "CreateSmartData" ran here, index 0 below would no longer be d0.
    for (const char* m : {"CreateSmartData", "GetSmartDataAt", "SetModelPivotPos", "GetSOType", "SetRotation",
                          "SetOnFloor"})
        EXPECT_EQ(o->CallFunction(m, nullptr, nullptr), 1) << m;
    CSmartData* d0 = Data(o, V3D());
    for (const char* m : {"OnPickedByOwner", "SetModelPivotPos", "IsOwnerFarEnough"})
        EXPECT_EQ(d0->CallFunction(m, nullptr, nullptr), 1) << m;
    EXPECT_EQ(o->CallFunction("NoSuchMethod", nullptr, nullptr), 0);
    CSmartData* d1 = Data(o, V3D());

    struct Case {
        float index;
        CSmartData* expected;
    };
    // The index arrives as a float and is cut towards zero, so 1.9 picks d1. With two data, 2 is
    // one past the end. NaN and 1e30 have to be caught before the conversion, because turning them
    // into an int is undefined in C++.
    for (const Case& c : {Case{0, d0}, Case{1, d1}, Case{1.9f, d1}, Case{2, nullptr}, Case{-1, nullptr},
                          Case{kNaN, nullptr}, Case{1e30f, nullptr}}) {
        // Emptied for each case, so a result left from the case before can't pass for this one.
        // Pushing nothing and pushing null both count as null below.
        Pushed() = PushedResults();
        Call(o, "GetSmartDataAt", [&](cScriptArgsWriter& w) { w.WriteFloat(c.index); });
        CSmartData* got = Pushed().objects.empty() ? nullptr : static_cast<CSmartData*>(Pushed().objects[0]);
        EXPECT_EQ(got, c.expected) << c.index;
    }
    EXPECT_EQ(o->GetSmartDataAt(2), nullptr);
    // Wrong letters change nothing.
    EXPECT_EQ(Call(o, "GetSmartDataAt", [](cScriptArgsWriter& w) { w.WriteString("1"); }), 0);
    Pushed() = PushedResults();
    // The data made by the script call lands at index 2, which gave null just above.
    Call(o, "CreateSmartData", [](cScriptArgsWriter&) {});
    ASSERT_EQ(Pushed().objects.size(), 1u);
    EXPECT_EQ(Pushed().objects[0], o->GetSmartDataAt(2));
    Call(o, "GetSOType", [](cScriptArgsWriter&) {});
    ASSERT_EQ(Pushed().texts.size(), 1u);
    EXPECT_EQ(Pushed().texts[0], "crate");
}

TEST_F(SmartObjectTest, SetRotationTurnsFromTheRememberedAnglesEachTime) {
    cObjEntity* crate = Obj("CrateEnt", V3D(100, 0, 0));
    CSmartObject* o = Object("Crate");
    // Attaching the entity makes its position (100, 0, 0) the centre of the later turns. The data
    // at x = 200 therefore starts 100 units from the centre.
    o->SetObjectEntity(crate);
    CSmartData* d = Data(o, V3D(200, 0, 0));
    auto turn = [&](float x, float y, float z) {
        Call(o, "SetRotation", [&](cScriptArgsWriter& w) {
            w.WriteFloat(x);
            w.WriteFloat(y);
            w.WriteFloat(z);
        });
    };
    turn(kNaN, 90, 0);
    EXPECT_FLOAT_EQ(d->Pos.x, 200.0f) << "non-finite angles change nothing";
    // The turns add up: the offset (100, 0, 0) becomes (-100, 0, 0) after two quarter turns, so x
    // goes from 200 to 0 while Ang.y grows from 0 to pi.
    turn(0, 90, 0);
    turn(0, 90, 0);
    // 180 degrees in all around the remembered position (100, 0, 0).
    EXPECT_NEAR(d->Pos.x, 0.0f, 0.01f);
    EXPECT_NEAR(d->Pos.z, 0.0f, 0.01f);
    EXPECT_NEAR(d->Ang.y, 3.14159265f, 1e-4f);

    // The argument is the object's new position, not a distance. From the remembered (100, 0, 0)
    // to (150, 0, 10) the shift is (50, 0, 10), which takes the data from x = 0 to 50 and from z =
    // 0 to 10.
    o->MoveSmartData(V3D(150, 0, 10));
    EXPECT_NEAR(d->Pos.x, 50.0f, 0.01f);
    EXPECT_NEAR(d->Pos.z, 10.0f, 0.01f);
    crate->SetPosition(V3D(7, 0, 9));
    // A height unlike the entity's 0, to show that the snap takes over x and z but leaves y alone.
    d->Pos.y = 33;
    o->SnapSmartDataToObject();
    EXPECT_FLOAT_EQ(d->Pos.x, 7.0f);
    EXPECT_FLOAT_EQ(d->Pos.y, 33.0f);
    EXPECT_FLOAT_EQ(d->Pos.z, 9.0f);
}

TEST_F(SmartObjectTest, EditorFollowingOnlyInToolModeWithTheSmartObjectView) {
    cObjEntity* crate = Obj("CrateEnt", V3D(0, 0, 0));
    CSmartObject* o = Object("Crate");
    o->SetObjectEntity(crate);
    CSmartData* d = Data(o, V3D(10, 0, 0));
    // Owns the variables made here, so they stay alive through all the cases and are freed when
    // the test ends.
    std::vector<std::unique_ptr<cIGvar>> made;
    auto SetIntGvar = [&](const char* name, int value) {
        // The cast gives null for a missing variable and for one of another kind; a new integer
        // variable is made in both cases.
        cIGvar* g = dynamic_cast<cIGvar*>(FindGvar(name));
        if (!g) {
            made.emplace_back(new cIGvar(name, 0, 0, ""));
            g = made.back().get();
        }
        g->SetValue(value);
    };
    struct Case {
        int tool, cshow;
        bool follows;
    };
    for (const Case& c : {Case{0, 17, false}, Case{1, 0, false}, Case{1, 17, true}, Case{1, 19, true}}) {
        SetIntGvar("ToolMode", c.tool);
        SetIntGvar("CShow", c.cshow);
        // Each case starts again from the remembered position, because a case that follows moves
        // it. The data is placed 10 ahead and the entity 5 ahead. Following shifts the data by 5
        // as well, so from 0 it ends at 15, which equals 5 + 10; without following it stays at 10.
        d->Pos = V3D(10, 0, 0) + o->GetRememberedPosition();
        crate->SetPosition(o->GetRememberedPosition() + V3D(5, 0, 0));
        o->Update(0.1f);
        V3D at;
        crate->GetPosition(&at);
        EXPECT_EQ(d->Pos.x == at.x + 10.0f, c.follows) << c.tool << " " << c.cshow;
    }
}

TEST_F(SmartObjectTest, FindSmartDataForEnemyTakesTheNearestUsableFirstOnTies) {
    cAI* guard = Enemy("Guard", V3D(0, 0, 0));
    // Its behaviour differs from "Guards" only in case, and it is in no team.
    cAI* lower = Enemy("Lower", V3D(0, 0, 0), "guards", false);
    CSmartObject* o = Object("Crate");
    // Nearer to the guard than the expected data, but usable by another behaviour, so distance
    // alone must not decide.
    Data(o, V3D(0, 0, 50), "Scouts");
    // This data and the next are both 100 away from the guard; the one created first has to win.
    CSmartData* first = Data(o, V3D(100, 0, 0));
    Data(o, V3D(-100, 0, 0));
    // At distance 10 this is the nearest of all. The guard still gets the data at 100, so
    // behaviour names are compared with their case.
    CSmartData* caseDiffers = Data(o, V3D(10, 0, 0), "GUARDS");
    EXPECT_EQ(o->FindSmartDataForEnemy(guard), first);
    EXPECT_EQ(o->FindSmartDataForEnemy(nullptr), nullptr);
    EXPECT_NE(o->FindSmartDataForEnemy(lower), caseDiffers);
}

TEST_F(SmartObjectTest, TypeIsTheLoweredModelNameCachedOnce) {
    RegisterMemoryModel("Models/GraphSupport.m3d", {{"DC_Root", M4D()}});
    RegisterMemoryModel("Models/Other.m3d", {{"DC_Root", M4D()}});
    CSmartObject* o = Object("Crate", "rawtype");
    EXPECT_STREQ(o->GetModelName(), "rawtype") << "no entity: the raw type, not cached";
    cObjEntity* a = Obj("A");
    a->GetModel().Load("Models/GraphSupport.m3d");
    cObjEntity* b = Obj("B");
    b->GetModel().Load("Models/Other.m3d");
    // The first entity with a model settles the type: its path in lower case, without the
    // extension. The later change to the entity with the other model no longer alters it.
    o->SetObjectEntity(a);
    EXPECT_STREQ(o->GetModelName(), "models/graphsupport");
    o->SetObjectEntity(b);
    EXPECT_STREQ(o->GetModelName(), "models/graphsupport");
}

// Records what the stand-ins are told.
std::vector<std::string>& Told() {
    // It outlives a single test, so it is cleared before use. Being reachable through a function
    // lets the hook lambdas write to it without captures.
    static std::vector<std::string> told;
    return told;
}

TEST_F(SmartObjectTest, OwnerIsToldOnlyWhenSpecialisedAndNotDropped) {
    cAI* guard = Enemy("Guard", V3D());
    Told().clear();
    // Replaces the hooks installed by SetUp, so that every AI that isn't null counts as
    // specialised. TearDown resets them.
    SmartObjectHooks().isCharSpec = [](cAIObject* ai) { return ai != nullptr; };
    SmartObjectHooks().cancelSmartData = [](cAIObject* ai) {
        Told().push_back(dynamic_cast<cAI*>(ai)->GetEntity()->GetName());
    };
    CSmartObject* o = Object("Crate");
    o->SetOwner(guard->GetEntity());
    EXPECT_TRUE(Told().empty()) << "no owner before";
    o->SetOwner(guard->GetEntity());
    EXPECT_EQ(Told(), std::vector<std::string>{"Guard"}) << "told also when the same entity takes it again";
    // The guard is still the owner but no longer counts as specialised, so freeing the object
    // empties the owner without a second message.
    SmartObjectHooks().isCharSpec = [](cAIObject*) { return false; };
    o->SetOwner(nullptr);
    EXPECT_EQ(Told().size(), 1u) << "another AI is left alone";
    EXPECT_EQ(o->oOwner, "");

    SmartObjectHooks().isCharSpec = [](cAIObject* ai) { return ai != nullptr; };
    o->SetOwner(guard->GetEntity());
    Told().clear();
    M().DropSmartObject(o);
    EXPECT_EQ(Told(), std::vector<std::string>{"Guard"}) << "the drop frees the owner";
    // The name is put back by hand to give the dropped object an owner again. The test still uses
    // o here, so a drop has to leave the object allocated for the moment.
    o->oOwner = "Guard";
    o->SetOwner(nullptr);
    EXPECT_EQ(Told().size(), 1u) << "a dropped object only empties its owner";
    EXPECT_EQ(o->oOwner, "");
}

// A carrier at the origin whose "Hand" node sits at the given point.
struct Carrier {
    // All three pointers are borrowed: the entities come from the world and the object from the
    // manager, and this struct deletes nothing.
    cObjEntity* owner;
    CSmartObject* object;
    CSmartData* data;
};

class CarryTest : public SmartObjectTest {
protected:
    // Builds a picked object ready to update. The order matters: the hand's model is registered
    // before the owner loads it, and the owner is set before PickObject, which fails without one.
    // Entities are looked up by name, so a second call in the same test reuses "Owner" and "Thing"
    // but makes a new object.
    Carrier Carry(const char* type, const V3D& hand) {
        MoveHand(hand);
        cObjEntity* owner = static_cast<cObjEntity*>(world->FindEntity("Owner"));
        if (!owner)
            owner = Obj("Owner");
        owner->GetModel().Load("Models/Carrier.m3d");
        cObjEntity* thing = static_cast<cObjEntity*>(world->FindEntity("Thing"));
        if (!thing)
            thing = Obj("Thing");
        CSmartObject* o = Object("Club");
        o->SetObjectEntity(thing);
        CSmartData* d = Data(o, V3D());
        d->PickNode = "Hand";
        o->bEnableCollisions = true;
        o->sColliderType = type;
        o->fCollisionRadius = 10;
        o->fCollisionLength = 100;
        // The text after the "!" is the name under which SmartObjectHandlers registers the
        // recorder.
        o->OnCollisionWithScenario = "!SOScenario";
        o->OnCollisionWithEntity = "!SOEntity";
        o->SetOwner(owner);
        // EXPECT and not ASSERT, since the fatal form returns without a value and can't be used in
        // a function that returns a Carrier.
        EXPECT_TRUE(d->PickObject());
        return Carrier{owner, o, d};
    }
    void MoveHand(const V3D& hand) {
        M4D m;
        m.SetTranslation(hand);
        RegisterMemoryModel("Models/Carrier.m3d", {{"DC_Root", M4D()}, {"Hand", m}});
    }
    // Moves the world clock alone. The handler gates measure this clock, so a test advances it
    // first and then updates the object.
    void Advance(float seconds) { world->GetTimer().Update(seconds); }
};

TEST_F(CarryTest, ColliderEndsPerTypeAndTheFirstSweptTriangle) {
    struct Case {
        const char* type;
        bool movesEnd;
    };
    for (const Case& c : {Case{"Capsule", true}, Case{"line", true}, Case{"Sphere", false}, Case{"Box", false}}) {
        SCOPED_TRACE(c.type);
        Carrier k = Carry(c.type, V3D(0, 50, 0));
        // A marker value: y staying at 2 proves that the update left the end alone. For the types
        // that move it, the end is the hand's 50 plus the length 100.
        k.data->previousColliderEnd = V3D(1, 2, 3);
        k.object->Update(0.1f);
        V3D thing;
        world->FindEntity("Thing")->GetPosition(&thing);
        EXPECT_NEAR(thing.y, 50.0f, 0.01f) << "the object rides on the hand";
        if (c.movesEnd)
            EXPECT_NEAR(k.data->previousColliderEnd.y, 150.0f, 0.01f);
        else
            EXPECT_FLOAT_EQ(k.data->previousColliderEnd.y, 2.0f);
        k.object->bEnableCollisions = false;
        k.object->Update(0.1f);
        EXPECT_NEAR(k.data->previousColliderEnd.y, 50.0f, 0.01f) << "without collisions: the start";
        // The object is dropped and the manager updated before the next case makes another "Club"
        // on the same two entities.
        M().DropSmartObject(k.object);
        M().Update(0);
    }
}

// At file level so that hook lambdas without captures can read it. It outlasts a test, so each
// test that sets it clears it at its end.
bool g_wall = false;

TEST_F(CarryTest, CapsuleAcrossAWallCallsTheHandlersThroughTheirGates) {
    g_wall = true;
    WorldShapeQueryHooks hooks;
    // Stands for the scenario: it answers only queries with mask 6 and puts the contact 20 above
    // the start of the sweep. With the hand at y = 50 the handler therefore reports 70.
    hooks.sphereTest = [](const V3D& from, const V3D&, float, V3D* contact, unsigned mask, sSphereBoxCache*) {
        if (!g_wall || mask != 6)
            return false;
        *contact = from + V3D(0, 20, 0);
        return true;
    };
    SetWorldShapeQueryHooks(hooks);
    Carrier k = Carry("Capsule", V3D(0, 50, 0));
    // A character on the recording device: its body box takes the sweep.
    cActClass* cls = RegisterActClass("Brute");
    cls->bodyExtents = V3D(30, 90, 30);
    InstallWalkCharClass();
    auto* brute = static_cast<cWalkCharEntity*>(world->CreateEntity("Brute", 0, 100, 20, EntityType::WalkChar));
    brute->SetActClass("Brute");
    // The grid has to be set up before the character is entered in it. Its bounds contain the
    // whole swing of the hand.
    world->GetCollisionGrid().Setup(V3D(-1000, -1000, -1000), V3D(1000, 1000, 1000), V3D(250, 250, 250));
    brute->UpdateInCollisionGrid();

    std::vector<float> scenarioTimes, entityTimes;
    for (int frame = 0; frame < 40; ++frame) {
        // The hand swings across the wall and the character, back and forth.
        M4D hand;
        // x runs from -100 to 75 in steps of 25 and then jumps back. Frame 3, at 0.2 s, gives the
        // -25 of the first recorded call; the last frame, 39, leaves the hand at 75.
        hand.SetTranslation(V3D(float(frame % 8) * 25.0f - 100.0f, 50, 0));
        SetMemoryModelNode("Models/Carrier.m3d", "Hand", hand);
        Advance(0.05f);
        // Recorded lines carry no time, so those added by this update are found by their index and
        // stamped with the current clock.
        const size_t s = HandlerCalls().size();
        k.object->Update(0.05f);
        for (size_t i = s; i < HandlerCalls().size(); ++i)
            (HandlerCalls()[i].rfind("scenario", 0) == 0 ? scenarioTimes : entityTimes)
                .push_back(world->GetTimer().GetTime());
    }
    // With fewer than two calls the loop below would check nothing and pass.
    ASSERT_GE(scenarioTimes.size(), 2u);
    for (size_t i = 1; i < scenarioTimes.size(); ++i)
        EXPECT_GT(scenarioTimes[i] - scenarioTimes[i - 1], 0.15f - 1e-4f);
    ASSERT_GE(entityTimes.size(), 2u);
    for (size_t i = 1; i < entityTimes.size(); ++i)
        EXPECT_GT(entityTimes[i] - entityTimes[i - 1], 0.3f - 1e-4f);
    // The owner and the hit point twice: seven arguments. The first call waits
    // until more than 0.15 s of world time have passed (the fourth frame).
    EXPECT_EQ(HandlerCalls()[0], "scenario Owner -25 70 0 -25 70 0 #6");
    // The entity handler has its own, longer gate, so its line may be anywhere in the list. Its
    // three numbers are the character's position.
    bool sawEntity = false;
    for (const std::string& l : HandlerCalls())
        sawEntity |= l == "entity Owner Brute 0 100 20 #3";
    EXPECT_TRUE(sawEntity);
    // Three lines each update: the segment and the two sides of the swept triangle.
    DebugLinesBuffer* lines = GetDebugLinesBuffer();
    lines->Init(60);
    const int before = lines->WritePosition();
    // Back at the origin, the collider runs from y = 0 to 100, while the previous end is still at
    // x = 75 from the last frame of the swing.
    SetMemoryModelNode("Models/Carrier.m3d", "Hand", M4D());
    k.object->Update(0.05f);
    ASSERT_EQ(lines->WritePosition(), before + 3);
    // The write position is that of the last record written, so the three new lines start one past
    // it.
    const DebugLineRecord* r = lines->Records() + before + 1;
    EXPECT_NEAR(r[0].from.y, 0.0f, 0.01f);
    EXPECT_NEAR(r[0].to.y, 100.0f, 0.01f);
    EXPECT_NEAR(r[1].to.x, 75.0f, 0.01f) << "to the previous end";
    EXPECT_EQ(r[2].colour, 0x800000u);
    g_wall = false;
    DestroyDebugLinesBuffer();
}

TEST_F(CarryTest, HandlerThatDropsAndCreatesObjectsWhileTheManagerWalks) {
    g_wall = true;
    WorldShapeQueryHooks hooks;
    hooks.sphereTest = [](const V3D& from, const V3D&, float, V3D* contact, unsigned, sSphereBoxCache*) {
        *contact = from;
        return g_wall;
    };
    SetWorldShapeQueryHooks(hooks);
    Carrier k = Carry("Capsule", V3D(0, 50, 0));
    // A second object for the handler to drop during the walk, besides the one being updated.
    Object("Later");
    // Runs inside the update of "Club" itself. It drops the object whose collision called it, then
    // another, and adds enough new ones to make a growing list move its storage, so the walk can't
    // rely on old pointers or iterators into the list.
    HandlerAction() = [](cAbstractFile*) {
        CSmartObjectManager* m = CSmartObjectManager::GetInstance();
        m->DropSmartObjectByName("Club");
        m->DropSmartObjectByName("Later");
        for (int i = 0; i < 50; ++i)
            m->CreateSmartObject();
    };
    // One second is past the 0.15 s gate, so the very first update calls the handler.
    Advance(1.0f);
    M().Update(0.1f);
    EXPECT_EQ(HandlerCalls().size(), 1u);
    EXPECT_EQ(M().FindSmartObject("Club"), nullptr);
    EXPECT_EQ(M().FindSmartObject("Later"), nullptr);
    EXPECT_EQ(M().GetAll().size(), 50u);
    (void)k;
    g_wall = false;
}

TEST_F(SmartObjectTest, PickingNeedsTheOwnerAndSwitchesItsActionSet) {
    CSmartObject* o = Object("Club");
    CSmartData* d = Data(o, V3D());
    // Without an owner the pick fails and must leave the flag clear.
    EXPECT_FALSE(d->PickObject());
    EXPECT_FALSE(d->bPicked);
    o->SetOwner(Obj("Owner"));
    EXPECT_TRUE(d->PickObject());
    EXPECT_TRUE(d->bPicked);
    EXPECT_TRUE(o->IsPicked());
    // Releasing through the object also clears the flag of its data.
    o->SetPicked(false);
    EXPECT_FALSE(d->bPicked);
}

TEST_F(SmartObjectTest, SphereTouchesTriangleByFaceAndByEdge) {
    // A right triangle in the plane y = 0, with legs of 100 along x and z.
    const V3D t[3] = {V3D(0, 0, 0), V3D(100, 0, 0), V3D(0, 0, 100)};
    struct Case {
        V3D centre;
        float radius;
        bool touches;
    };
    // Exact contact counts: a centre 5 above the face touches with radius 5, one 6 above does not.
    // Beyond the long edge x + z = 100 the distance is (x + z - 100) / 1.414, so (53, 0, 53) is
    // 4.2 away and touches, while (80, 0, 80) is 42 away and misses.
    for (const Case& c : {Case{V3D(20, 5, 20), 5, true}, Case{V3D(20, 6, 20), 5, false},
                          Case{V3D(-4, 0, 50), 5, true}, Case{V3D(-6, 0, 50), 5, false},
                          Case{V3D(80, 0, 80), 10, false}, Case{V3D(53, 0, 53), 5, true}})
        EXPECT_EQ(SphereTouchesTriangle(c.centre, c.radius, t), c.touches)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;
}

} // namespace
