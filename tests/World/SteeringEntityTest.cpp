// Steering entities and the steering behaviours, and the mechanically
// steered entities with their global list.
#include "AI/AIMechanicalM.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/SteeringBehaviours.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "Entities/SteeringEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/EntityList.h"
#include "WorldTestUtil.h"

#include <cmath>

namespace {

// Sets a force of (1000, 0, 0) on the entity it is given.
void PushEast(cAbstractFile* a) {
    // The call arguments carry the entity as a script object id, so it is looked up again here. An
    // id that finds no object leaves the force untouched.
    int32_t id = 0;
    a->ReadInt32(&id);
    cBaseScriptType* o = cBaseScriptType::FindScriptObject(uint32_t(id));
    double x = 1000, y = 0, z = 0;
    if (o)
        o->AccessVector3("v3SteeringForce", &x, &y, &z, true);
}

// Registration is handed the address of the entry, so the entry sits in an object with static
// storage: it is registered during static initialisation and stays in place while the tests run.
struct Natives {
    NativeScriptFuncEntry entries[1];
    Natives() { RegisterNativeScriptFunc(&entries[0], "StPushEast", &PushEast); }
} g_natives;

// The monster as its pieces see it: an entity, a group and a script object.
class FakeMonster : public cBaseScriptType, public cAIObject, public cAIMechanicalMOwner {
public:
    const char* GetTypeName() const override { return "AI"; }
    cBaseScriptType* GetScriptObject() override { return this; }
    // owner is inherited. Tests that need a point to steer towards connect a monster with
    // OnAssignToEnt before they call Activate.
    cEntity* GetPieceOwnerEntity() const override { return owner; }
    cBaseScriptType* GetPieceOwnerScriptObject() override { return this; }
};

// The tolerance applies to each component separately, not to the length of the difference.
void ExpectV3(const V3D& actual, const V3D& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SteeringTest : public WorldTest {
protected:
    void TearDown() override {
        // The behaviours are one shared object, made on demand by GetSteeringBehaviours. Dropping
        // it here lets the next test start with a new one.
        DestroySteeringBehaviours();
        WorldTest::TearDown();
    }
    // The cast is unchecked and holds because the entity type asked of CreateEntity matches the
    // class, so the two must be changed together. Mech follows the same rule.
    CSteeringEntity* Steerer(float x, float y, float z) {
        return static_cast<CSteeringEntity*>(world->CreateEntity("Seeker", x, y, z, EntityType::SteeringEntity));
    }
    CSteeringEntMechanicalM* Mech(const char* name, float x, float y, float z) {
        return static_cast<CSteeringEntMechanicalM*>(
            world->CreateEntity(name, x, y, z, EntityType::SteeringEntMechanicalM));
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
};

TEST_F(SteeringTest, CoastsWithoutAFunctionAndClampsStepAndSpeed) {
    CSteeringEntity* s = Steerer(0, 0, 0);
    s->SetSteeringVelocity(V3D(100, 0, 0));
    s->UpdateTimers(0.5f); // integrated as 0.1 s
    ExpectV3(Pos(s), V3D(10, 0, 0));
    ExpectV3(s->GetSteeringVelocity(), V3D(100, 0, 0));
    ExpectV3(s->GetHeading(), V3D(1, 0, 0));
    // The tolerance is tight enough to tell -1.57 from -pi/2 (-1.570796), so the angle for a
    // heading along +x is pinned to the rounded constant.
    EXPECT_NEAR(s->GetLogicAngles().y, -1.57f, 1e-5f);

    // The length is sqrt(1200² + 1600²) = 2000, twice the limit of 1000. The clamp scales the
    // whole vector by one half and so keeps its direction.
    s->SetSteeringVelocity(V3D(0, 1200, 1600));
    s->UpdateTimers(0.04f);
    ExpectV3(s->GetSteeringVelocity(), V3D(0, 600, 800));

    // Standing still keeps the heading and the angles.
    const V3D angles = s->GetLogicAngles();
    // A zero velocity gives no direction to derive a heading from, so the last one, (0, 600, 800)
    // / 1000, has to survive the update.
    s->SetSteeringVelocity(V3D());
    s->UpdateTimers(0.04f);
    ExpectV3(s->GetHeading(), V3D(0, 0.6f, 0.8f));
    ExpectV3(s->GetLogicAngles(), angles);
}

TEST_F(SteeringTest, TheScriptFunctionSetsTheForce) {
    CSteeringEntity* s = Steerer(0, 0, 0);
    const char* f = "!StPushEast";
    ASSERT_TRUE(s->AccessString("SteeringFunction", &f, true));
    double mass = 2;
    ASSERT_TRUE(s->AccessFloat("fSteeringMass", &mass, true));
    // Force 1000 over mass 2 is an acceleration of 500, which adds 50 to the velocity in 0.1 s.
    // The position then advances by the new velocity, 50 * 0.1 = 5; using the old one would leave
    // the entity at 0.
    s->UpdateTimers(0.1f);
    ExpectV3(s->GetSteeringVelocity(), V3D(50, 0, 0));
    ExpectV3(Pos(s), V3D(5, 0, 0));
}

TEST_F(SteeringTest, ScriptMembers) {
    CSteeringEntity* s = Steerer(0, 0, 0);
    s->SetSteeringVelocity(V3D(3, 0, 4));
    double v = 0;
    EXPECT_TRUE(s->AccessFloat("fVelocityModule", &v, false));
    EXPECT_DOUBLE_EQ(v, 5.0);
    // The speed is derived from the velocity, sqrt(3² + 4²) = 5, so it can be read but not
    // written.
    EXPECT_FALSE(s->AccessFloat("fVelocityModule", &v, true));
    double zero = 0;
    // Mass divides the force, so a write of zero is refused.
    EXPECT_FALSE(s->AccessFloat("fSteeringMass", &zero, true));

    cBaseScriptType* parent = Make("Leader");
    ASSERT_TRUE(s->AccessObject("oParent", &parent, true));
    // An entity list is a script object too, but oParent does not take it, and the refused write
    // leaves Leader in place. Null is a valid value and clears the parent.
    cBaseScriptType* list = world->CreateEntityList("List");
    EXPECT_FALSE(s->AccessObject("oParent", &list, true));
    EXPECT_EQ(s->GetParent(), parent);
    cBaseScriptType* none = nullptr;
    EXPECT_TRUE(s->AccessObject("oParent", &none, true));
    EXPECT_EQ(s->GetParent(), nullptr);
    EXPECT_TRUE(s->IsTypeHash(0x68765049) && s->IsTypeName("SteeringEntity") && s->IsTypeName("WithLife"));
}

TEST_F(SteeringTest, BehavioursAgainstATarget) {
    CSteeringEntity* s = Steerer(0, 0, 0);
    s->SetSteeringVelocity(V3D(10, 0, 0));
    const CSteeringBehaviours* b = GetSteeringBehaviours();
    const V3D target(0, 300, 400);
    // Member pointers let one loop cover the whole table. The results are desired velocity minus
    // current velocity. For Seek the target is 500 away in direction (0, 0.6, 0.8); at the speed
    // limit of 1000 that is (0, 600, 800), and subtracting (10, 0, 0) gives (-10, 600, 800). The
    // 2D forms drop the height first, so the direction becomes (0, 0, 1).
    struct Case {
        const char* name;
        V3D* (CSteeringBehaviours::*f)(V3D*, const CSteeringEntity&, const V3D&) const;
        // The dodges turn the seek force a quarter turn about the vertical: right maps (x, y, z)
        // to (-z, y, x), so (-10, 600, 800) becomes (-800, 600, -10), and left maps it to (z, y,
        // -x). Elevate keeps just the y part of Seek.
        V3D expected;
    } cases[] = {{"Seek", &CSteeringBehaviours::Seek, V3D(-10, 600, 800)},
                 {"Seek2D", &CSteeringBehaviours::Seek2D, V3D(-10, 0, 1000)},
                 {"Flee", &CSteeringBehaviours::Flee, V3D(-10, -600, -800)},
                 {"Flee2D", &CSteeringBehaviours::Flee2D, V3D(-10, 0, -1000)},
                 {"DodgeRight", &CSteeringBehaviours::DodgeRight, V3D(-800, 600, -10)},
                 {"DodgeRight2D", &CSteeringBehaviours::DodgeRight2D, V3D(-1000, 0, -10)},
                 {"DodgeLeft", &CSteeringBehaviours::DodgeLeft, V3D(800, 600, 10)},
                 {"DodgeLeft2D", &CSteeringBehaviours::DodgeLeft2D, V3D(1000, 0, 10)},
                 {"Elevate", &CSteeringBehaviours::Elevate, V3D(0, 600, 0)}};
    for (const Case& c : cases) {
        V3D out;
        (b->*c.f)(&out, *s, target);
        SCOPED_TRACE(c.name);
        ExpectV3(out, c.expected, 1e-2f);
    }
    // No exact value is expected from Noise; the check is that its argument bounds the size of the
    // x, y and z parts.
    V3D noise;
    b->Noise(&noise, 5);
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::fabs(noise[k]), 5.0f);
    // Destroyed at a level reset, made again on the next use.
    DestroySteeringBehaviours();
    EXPECT_NE(GetSteeringBehaviours(), nullptr);
}

TEST_F(SteeringTest, MechanicalEntitiesStayStillUntilActivatedWithAnOwner) {
    CSteeringEntMechanicalM* m = Mech("Rock", 0, 0, 0);
    // These defaults differ from the plain steering entity, whose speed is clamped at 1000, and
    // they enter the numbers in the tests below.
    EXPECT_EQ(m->GetMaxSteeringSpeed(), 2000.0f);
    EXPECT_FLOAT_EQ(m->GetSteeringMass(), 0.1f);
    // The velocity is set, yet the update must not integrate it while the entity is not activated.
    m->SetSteeringVelocity(V3D(100, 0, 0));
    m->UpdateTimers(0.04f);
    ExpectV3(Pos(m), V3D());
    // Activation without an owner is refused as a whole: the flag stays false and a single error
    // line is logged.
    m->Activate(true, nullptr, V3D());
    EXPECT_FALSE(m->IsActivated());
    EXPECT_EQ(CountLines("ERROR CSteeringEntMechanicalM Activate: Entidad = Rock Activate = true AIMech = NULL."), 1);
}

TEST_F(SteeringTest, MechanicalSteeringRisesThenSeeksCirclesAndMovesOut) {
    cEntity* monster = Make("Monster", 0, 0, 0);
    FakeMonster ai;
    ai.OnAssignToEnt(monster);
    const CSteeringBehaviours* b = GetSteeringBehaviours();
    // The owner is at the origin, so start is also the offset from it. Once attached, the entity
    // seeks at 800, circles at 400 and circles outwards at 200. The last row is horizontally as
    // close as the CircleOut row but 150 too high, and so seeks.
    struct Case {
        V3D start;
        bool attachedBefore;
        const char* expected; // Elevate, Seek, Circle, CircleOut
    } cases[] = {{V3D(0, -500, 0), false, "Elevate"}, {V3D(0, -50, 900), false, "Seek"},
                 {V3D(0, 0, 400), true, "Circle"},    {V3D(0, 0, 200), true, "CircleOut"},
                 {V3D(0, 0, 800), true, "Seek"},      {V3D(0, 150, 200), true, "Seek"}};
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "Rock" + std::to_string(n++);
        // Rows that need an attached entity start at the owner's height, so that the first force
        // computation attaches them, and are then moved to start. Placed at y = 150 directly, the
        // last row would not have attached yet.
        CSteeringEntMechanicalM* m = Mech(name.c_str(), c.start.x, c.attachedBefore ? 0.0f : c.start.y, c.start.z);
        m->Activate(true, &ai, V3D());
        ASSERT_TRUE(m->IsActivated());
        if (c.attachedBefore) {
            m->ComputeSteeringForce(0.04f); // at the owner's height: attaches for good
            m->SetPosition(c.start);
        }
        // The force is computed without an update, so the entity stays where it is and the
        // expected value can be taken from the same position and velocity afterwards.
        const V3D force = m->ComputeSteeringForce(0.04f);
        V3D expected;
        const std::string kind = c.expected;
        if (kind == "Elevate") {
            b->Elevate(&expected, *m, V3D());
            EXPECT_FALSE(m->IsAttached());
        } else if (kind == "Seek") {
            b->Seek(&expected, *m, V3D());
            EXPECT_TRUE(m->IsAttached());
        } else {
            // Circling is a flat right dodge around the owner. At (0, 0, 200), at rest and with
            // speed limit 2000, the dodge gives (2000, 0, 0) and fleeing adds (0, 0, 2000), so the
            // entity spirals outwards.
            b->DodgeRight2D(&expected, *m, V3D());
            if (kind == "CircleOut") {
                V3D away;
                b->Flee2D(&away, *m, V3D());
                expected.Add(away);
            }
            EXPECT_TRUE(m->IsNear());
        }
        SCOPED_TRACE(name);
        ExpectV3(force, expected, 1e-2f);
    }
    // Rising from 500 below: straight up until within 100 of the height.
    CSteeringEntMechanicalM* riser = Mech("Riser", 0, -500, 0);
    riser->Activate(true, &ai, V3D());
    // The step limit, 200 * 0.04 = 8 s, ends the loop if the entity does not attach; the check
    // after the loop then fails instead of the test hanging.
    for (int i = 0; i < 200 && !riser->IsAttached(); ++i) {
        const float x = Pos(riser).x;
        riser->UpdateTimers(0.04f);
        if (!riser->IsAttached()) {
            EXPECT_EQ(Pos(riser).x, x);
        }
    }
    EXPECT_TRUE(riser->IsAttached());
    // Attaching happens within 100 of the height, and the same update still moves the entity by up
    // to 2000 * 0.04 = 80.
    EXPECT_LE(std::fabs(Pos(riser).y), 100.0f + 80.0f);
}

TEST_F(SteeringTest, SpinFollowsTheSpeed) {
    cEntity* monster = Make("Monster", 0, 0, 0);
    FakeMonster ai;
    ai.OnAssignToEnt(monster);
    CSteeringEntMechanicalM* m = Mech("Rock", 0, 0, 5000);
    m->Activate(true, &ai, V3D(0, 0, 5000)); // at the target: no pull
    m->SetSteeringVelocity(V3D(1000, 0, 0));
    // With so large a mass a leftover force hardly changes the velocity, so the speed is still
    // 1000 when the spin is taken from it: 20 rad/s * 0.01 s = 0.2.
    m->SetSteeringMass(1e9f);
    m->UpdateTimers(0.01f);
    EXPECT_NEAR(m->GetLogicAngles().y, 0.2f, 1e-3f); // 20 rad/s
    // Switching state zeroes the velocity and the flags.
    m->Activate(false, &ai, V3D());
    ExpectV3(m->GetSteeringVelocity(), V3D());
    // Deactivating drops the owner even though the call passes one.
    EXPECT_EQ(m->GetOwner(), nullptr);
}

TEST_F(SteeringTest, AnOwnerAIThatIsGoneNoLongerPulls) {
    cEntity* monster = Make("Monster", 0, 0, 0);
    // Allocated on the heap so that it can be destroyed while the entity is still activated.
    auto* ai = new FakeMonster;
    ai->OnAssignToEnt(monster);
    CSteeringEntMechanicalM* m = Mech("Rock", 0, 0, 2000);
    m->Activate(true, ai, V3D());
    EXPECT_NE(m->ComputeSteeringForce(0.04f).LengthSq(), 0.0f);
    delete ai;
    // The entity notices the deletion by itself; no Activate(false) comes in between. Without an
    // owner the force is zero.
    EXPECT_EQ(m->GetOwner(), nullptr);
    ExpectV3(m->ComputeSteeringForce(0.04f), V3D());
}

TEST_F(SteeringTest, TheGlobalListHoldsEachEntityOnceAndDropsTheDestroyed) {
    // Nodes are compared by pointer and the entity is not dereferenced, so the count can also be
    // asked about one that was just deleted.
    auto count = [](cEntity* e) {
        int n = 0;
        for (auto* node = SteeringEntMechanicalMList().GetFirst(); node; node = node->next)
            n += node->value == e;
        return n;
    };
    CSteeringEntMechanicalM* a = Mech("A", 0, 0, 0);
    CSteeringEntMechanicalM* b = Mech("B", 0, 0, 0);
    // Creation has already put the entity in the list, so this second insertion must not add
    // another node.
    InsertSteeringEntMechanicalM(a);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    // Deleted directly, not through the world, which shows that destruction itself takes the
    // entity off the list.
    delete a;
    EXPECT_EQ(count(a), 0);
    EXPECT_EQ(count(b), 1);
    world->ClearAll();
    EXPECT_TRUE(SteeringEntMechanicalMList().IsEmpty());
}

// A held piece that is destroyed leaves its monster's group: no dangling entry.
TEST_F(SteeringTest, ADestroyedPieceLeavesEveryGroup) {
    FakeMonster first, second;
    CSteeringEntMechanicalM* a = Mech("A", 0, 0, 0);
    CSteeringEntMechanicalM* b = Mech("B", 0, 0, 0);
    first.GetGroup().PushBack(a);
    first.GetGroup().PushBack(b);
    // A piece may be in several groups at once, so its destruction has to remove it from both and
    // leave b, its neighbour in the first, where it is.
    second.GetGroup().PushBack(a);
    delete a;
    EXPECT_EQ(first.GetGroup().GetCount(), 1u);
    EXPECT_EQ(first.GetGroup().GetFirst()->value, b);
    EXPECT_TRUE(second.GetGroup().IsEmpty());
}

TEST_F(SteeringTest, SeparationFleesCloseGroupMembersOnly) {
    cEntity* monster = Make("Monster", 0, 0, 0);
    FakeMonster ai;
    ai.OnAssignToEnt(monster);
    CSteeringEntMechanicalM* a = Mech("A", 0, 0, 0);
    CSteeringEntMechanicalM* near = Mech("Near", 30, 0, 0);
    CSteeringEntMechanicalM* far = Mech("Far", 500, 0, 0);
    for (CSteeringEntMechanicalM* e : {a, near, far}) {
        e->GetCapsule().SetRadius(20);
        ai.GetGroup().PushBack(e);
    }
    V3D out;
    // The group contains a itself, which must not count as a neighbour. Near, 30 away along +x,
    // pushes it along -x at the speed limit of 2000; Far, 500 away, adds nothing.
    GetSteeringBehaviours()->Separate(&out, *a, ai.GetGroup());
    ExpectV3(out, V3D(-2000, 0, 0));
    // out still holds the previous result, so a zero here shows that the method overwrites it when
    // no neighbour is close.
    GetSteeringBehaviours()->Separate2D(&out, *far, ai.GetGroup());
    ExpectV3(out, V3D());
    ai.GetGroup().Remove(a);
    ai.GetGroup().Remove(near);
    ai.GetGroup().Remove(far);
}

} // namespace
