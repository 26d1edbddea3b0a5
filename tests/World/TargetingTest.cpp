// Target selection: the team rule, relation modes with the script filter,
// the cone and distance tests of the search, line of sight with and without
// the selection hook, AI-driven searchers, ties, aim angles and the record's
// script members.
#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/Targeting.h"
#include "WorldTestUtil.h"
#include "character/WeaponType/WeaponType.h"

#include <cmath>

namespace {

const float kPi = 3.14159265358979323846f;

// A function-local static is constructed on first use, so it does not depend on the order in which
// globals are initialised.
std::vector<uint32_t>& Seen() {
    static std::vector<uint32_t> ids;
    return ids;
}
// 0 is used as "reject nobody", which relies on no candidate having the id 0.
uint32_t g_rejected = 0;

// OnSelectionFilter: every candidate but the one named by g_rejected passes.
void Filter(cAbstractFile* a) {
    // The arguments come from a stream, so mode and searcher must be read in this order to reach
    // the candidate, though their values are not used.
    int32_t mode = 0, searcher = 0, candidate = 0;
    a->ReadInt32(&mode);
    a->ReadInt32(&searcher);
    a->ReadInt32(&candidate);
    SetNativeScriptResult(uint32_t(candidate) == g_rejected ? 0 : 1);
}

// OnTargetSelected: records the candidates it is told about.
void Selected(cAbstractFile* a) {
    int32_t searcher = 0, candidate = 0;
    a->ReadInt32(&searcher);
    a->ReadInt32(&candidate);
    Seen().push_back(uint32_t(candidate));
}

// Registration takes the address of the entries, so they live in an object of static storage
// duration.
struct TargetingNatives {
    NativeScriptFuncEntry entries[2];
    TargetingNatives() {
        RegisterNativeScriptFunc(&entries[0], "TgtFilter", &Filter);
        RegisterNativeScriptFunc(&entries[1], "TgtSelected", &Selected);
    }
} g_targetingNatives;

// Every segment crossing x = 500 is blocked.
bool WallAt500(const V3D& from, const V3D& to, bool) {
    // The product is negative when the two ends lie on opposite sides of the wall. From x = 0 to
    // 1000 it is -500 * 500, blocked; from 0 to -400 it is -500 * -900, open. An end exactly at
    // 500 is not blocked.
    return (from.x - 500) * (to.x - 500) < 0;
}

// A searcher at the origin looking along +z, with team and AI of its own.
class Searcher : public TestEntity {
public:
    Searcher() : TestEntity("searcher") {}
    // The viewpoint is fixed at the origin, so tests steer the search through viewAngles and not
    // by moving the searcher.
    void GetPositionAndVelocity(V3D* position, V3D* angles) const override {
        *position = V3D(0, 0, 0);
        *angles = viewAngles;
    }
    int GetTeam() const override { return team; }
    V3D viewAngles{0, 0, 0};
    int team = 1;
};

class ChaseState : public cAIStateView {
public:
    const char* GetStateName() const override { return "CHASE DO ACTION ENT CHAR STATE"; }
    cEntity* GetTargetEntity() const override { return target; }
    cEntity* target = nullptr;
};

void SetHook(const char* name, const char* value) {
    // The variable is used without a null check, so the name has to be one that FindGvar knows.
    FindGvar(name)->AccessString("Value", &value, true);
}

class TargetingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        searcher = new Searcher;
        record.mode = 1;
        record.MinorDistance = 0;
        record.NearDist = 200;
        record.nearAngle = 10 * kPi / 180;
        record.FarDist = 5000;
        record.farAngle = 10 * kPi / 180;
        // With both weights at zero, distance does not affect the choice between candidates; tests
        // that need it set a weight themselves.
        record.aimingPress = record.aimingRelease = 0;
        Seen().clear();
        g_rejected = 0;
    }
    void TearDown() override {
        // The two hooks and the sight test live outside the fixture, so a value left behind by one
        // test would reach the next.
        SetHook("OnSelectionFilter", "");
        SetHook("OnTargetSelected", "");
        SetTargetSightTest(nullptr);
        WorldTest::TearDown();
    }
    // The defaults make a living entity of team 2, which is hostile to the searcher's team 1 and
    // therefore a valid target in mode 1.
    cWithLifeEntity* Living(const char* name, float x, float z, int team = 2, int life = 100) {
        auto* e = static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, 0, z, EntityType::WithLife));
        e->GetArrowIndicator().TgType = team;
        e->SetLife(life);
        return e;
    }
    cEntity* Find(float* cosine = nullptr, float* distance = nullptr) {
        return FindTargetEntity(searcher, record, cosine, distance);
    }

    Searcher* searcher = nullptr;
    sTgtData record;
};

TEST(TeamRelation, HostilityTable) {
    // Members of the same team are not hostile, except for team 4, which is hostile even to
    // itself. Team 3 is at peace with 1 and 4, and the rows 3,1 and 1,3 check that the order does
    // not matter.
    struct Case {
        int a, b;
        bool hostile;
    } cases[] = {{4, 4, true}, {3, 1, false}, {1, 3, false}, {3, 4, false}, {1, 1, false}, {1, 2, true}, {4, 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(AreHostileTeams(c.a, c.b), c.hostile) << c.a << "," << c.b;
}

TEST_F(TargetingTest, RelationModesAndFilter) {
    // Mode 1 wants a hostile pair. Two members of team 3 pass in mode 2 but not in mode 3, and
    // mode 3 also refuses two of team 4, who are hostile to each other. An unknown mode such as 7
    // refuses even a pair that mode 1 accepts.
    struct Case {
        int mode, mine, theirs;
        bool passes;
    } cases[] = {{0, 1, 1, true}, {0, 1, 3, false}, {1, 1, 2, true},  {1, 1, 1, false}, {2, 3, 3, true},
                 {3, 1, 1, true}, {3, 4, 4, false}, {3, 3, 3, false}, {3, 1, 2, false}, {7, 1, 2, false}};
    cWithLifeEntity* other = Living("other", 0, 100);
    for (const Case& c : cases) {
        searcher->team = c.mine;
        other->GetArrowIndicator().TgType = c.theirs;
        EXPECT_EQ(PassesTargetRelation(c.mode, searcher, other), c.passes)
            << c.mode << ":" << c.mine << "," << c.theirs;
    }
    searcher->team = 1;
    other->GetArrowIndicator().TgType = 2;
    SetHook("OnSelectionFilter", "!TgtFilter");
    EXPECT_TRUE(PassesTargetRelation(1, searcher, other));
    g_rejected = other->GetScriptObjectId();
    EXPECT_FALSE(PassesTargetRelation(1, searcher, other));
    // A candidate the mode already refuses never reaches the script.
    other->GetArrowIndicator().TgType = 1;
    // With nobody rejected the filter would say yes, so the refusal below can come from the mode
    // alone.
    g_rejected = 0;
    EXPECT_FALSE(PassesTargetRelation(1, searcher, other));
}

TEST_F(TargetingTest, ChoosesStraightAheadAndFillsOuts) {
    // The other two each fail one test: this one is 45 degrees off the axis, outside the 10 degree
    // cone, and "friend" is nearer than "ahead" but on the searcher's own team.
    Living("aside", 1000, 1000);
    cEntity* ahead = Living("ahead", 0, 1000);
    Living("friend", 0, 500, 1);
    float cosine = -5, distance = -5;
    EXPECT_EQ(Find(&cosine, &distance), ahead);
    EXPECT_NEAR(cosine, 1.0f, 1e-5f);
    EXPECT_NEAR(distance, 1000.0f, 1e-2f);
}

TEST_F(TargetingTest, NothingFoundLeavesOutsUntouched) {
    Living("behind", 0, -1000);
    // -5 is neither a possible cosine nor a possible distance, so a write to either value would
    // show.
    float cosine = -5, distance = -5;
    EXPECT_EQ(Find(&cosine, &distance), nullptr);
    EXPECT_EQ(cosine, -5);
    EXPECT_EQ(distance, -5);
}

TEST_F(TargetingTest, LifeCountsOnlyOutsideModesTwoAndThree) {
    // Life is 0. With the searcher on team 2 the pair is hostile and mode 1 would accept it, so it
    // is the missing life that rules it out.
    Living("dead", 0, 1000, 1, 0);
    record.mode = 1;
    searcher->team = 2;
    EXPECT_EQ(Find(), nullptr);
    for (int mode : {2, 3}) {
        record.mode = mode;
        // Back on the same team, so that the relation holds in modes 2 and 3 and the dead entity
        // can be found.
        searcher->team = 1;
        EXPECT_NE(Find(), nullptr) << mode;
    }
}

TEST_F(TargetingTest, FarDistIsExclusive) {
    // Exactly at FarDist the entity is refused and one unit closer it is accepted, so the
    // comparison is strict.
    cEntity* e = Living("edge", 0, 5000);
    EXPECT_EQ(Find(), nullptr);
    e->SetPosition(V3D(0, 0, 4999));
    EXPECT_EQ(Find(), e);
    record.FarDist = -6000; // a range that is not positive searches nothing
    EXPECT_EQ(Find(), nullptr);
}

TEST_F(TargetingTest, ConeInsideNearDistTakesFarAngleAndMinorDistanceSkipsIt) {
    record.farAngle = 0;
    // The distance is about 151, below NearDist (200). nearAngle would allow 10 degrees, yet with
    // farAngle at 0 nothing is found, so farAngle sets the cone in this range.
    cEntity* e = Living("near", 20, 150); // ~7.6 degrees off the axis, inside NearDist
    EXPECT_EQ(Find(), nullptr);
    record.farAngle = 10 * kPi / 180;
    EXPECT_EQ(Find(), e);
    // Within MinorDistance any angle passes, even behind.
    e->SetPosition(V3D(0, 0, -100));
    record.farAngle = 0;
    EXPECT_EQ(Find(), nullptr);
    // The entity is 100 behind the searcher, 180 degrees off the axis. Raising MinorDistance to
    // 150 brings it into the range where the angle is not tested.
    record.MinorDistance = 150;
    EXPECT_EQ(Find(), e);
}

TEST_F(TargetingTest, DistanceWeightPrefersTheNearer) {
    // About 4.6 degrees off the axis, so inside the cone. While distance has no weight, the entity
    // straight ahead wins although it is three times as far.
    cEntity* offAxis = Living("offAxis", 80, 1000); // wider angle, nearer
    cEntity* onAxis = Living("onAxis", 0, 3000);
    EXPECT_EQ(Find(), onAxis);
    // pressed selects aimingPress as the distance weight; aimingRelease is still 0, so the changed
    // result comes from aimingPress.
    record.pressed = true;
    record.aimingPress = 1;
    EXPECT_EQ(Find(), offAxis);
}

TEST_F(TargetingTest, TiesKeepTheFirstInWorldOrder) {
    cEntity* first = Living("first", 0, 1000);
    cEntity* second = Living("second", 0, 1000);
    // World order need not be creation order, so the test walks the list to learn which of the two
    // comes first.
    cEntity* expected = GetWorld()->GetFirstEntity();
    while (expected && expected != first && expected != second)
        expected = expected->GetNextEntity();
    EXPECT_EQ(Find(), expected);
}

TEST_F(TargetingTest, WallsBlockUnlessThroughWallsWithOrWithoutTheHook) {
    SetTargetSightTest(&WallAt500);
    cEntity* hidden = Living("hidden", 1000, 1000); // behind the wall, 45 degrees off
    record.nearAngle = record.farAngle = 60 * kPi / 180;
    // About 34 degrees off the axis, inside the widened cone of 60 degrees, and on the searcher's
    // side of the wall.
    cEntity* open = Living("open", -400, 600);
    EXPECT_EQ(Find(), open);
    // Now almost 90 degrees off the axis and outside the cone, which leaves the hidden entity as
    // the sole candidate, and the wall blocks that one.
    open->SetPosition(V3D(-4000, 0, 1));
    EXPECT_EQ(Find(), nullptr);
    record.throughWalls = true;
    EXPECT_EQ(Find(), hidden);

    SetHook("OnTargetSelected", "!TgtSelected");
    open->SetPosition(V3D(0, 0, 3000));
    record.throughWalls = false;
    EXPECT_EQ(Find(), open);
    EXPECT_EQ(Seen(), (std::vector<uint32_t>{open->GetScriptObjectId()})); // the blocked one is not reported
    Seen().clear();
    record.throughWalls = true;
    EXPECT_EQ(Find(), open);
    // Every valid candidate is reported, not only those that improve the best.
    ASSERT_EQ(Seen().size(), 2u);
}

TEST_F(TargetingTest, AiDrivenSearcherOnlyAimsAtItsChaseTarget) {
    Living("free", 0, 1000);
    // Mode 1 would refuse a member of the searcher's own team, so finding it below shows that the
    // chase target bypasses the relation test.
    cEntity* chased = Living("chased", 0, 2000, 1); // same team: the relation is not asked
    cAIObject& ai = *new cAIObject;                     // the entity owns it
    searcher->SetAIChar(&ai);
    // An enabled AI without a current state finds nothing, even with a hostile entity straight
    // ahead.
    EXPECT_EQ(Find(), nullptr);
    ChaseState chase;
    chase.target = chased;
    ai.currentState = &chase;
    EXPECT_EQ(Find(), chased);
    chase.target = Living("behind", 0, -2000);
    EXPECT_EQ(Find(), nullptr); // the cone still applies
    // With the AI disabled the ordinary search applies again and "free" is found.
    ai.enabled = false;
    EXPECT_NE(Find(), nullptr);
    // chase is a local while the AI belongs to the entity and outlives it, so the pointer is
    // cleared before chase goes out of scope.
    ai.currentState = nullptr;
}

TEST_F(TargetingTest, AimAnglesInTheViewFrame) {
    EXPECT_EQ(GetTargetAimAngles(searcher, nullptr), V3D(0, 0, 0));
    cEntity* t = Living("t", 1000, 1000);
    V3D a = GetTargetAimAngles(searcher, t);
    EXPECT_NEAR(a.y, kPi / 4, 1e-4f);
    EXPECT_NEAR(a.x, 0, 1e-4f);
    // Turning the view by the 45 degrees just measured leaves nothing to turn, so the angles are
    // relative to the view, not to the world.
    searcher->viewAngles = V3D(0, kPi / 4, 0);
    a = GetTargetAimAngles(searcher, t);
    EXPECT_NEAR(a.y, 0, 1e-4f);
    EXPECT_EQ(a.z, 0);
    // The search looks along the same view direction.
    EXPECT_EQ(Find(), t);
}

TEST(TgtData, DefaultsFromSettingsAndScriptMembers) {
    // The setting is read when a record is constructed. r keeps 7000 after the value is put back
    // to 5000, while the records inside type, made later, start with 5000.
    double value = 7000;
    FindGvar("CharLockDist")->AccessFloat("Value", &value, true);
    sTgtData r;
    EXPECT_EQ(r.FarDist, 7000.0f);
    value = 5000;
    FindGvar("CharLockDist")->AccessFloat("Value", &value, true);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.NearDist, 200.0f);
    EXPECT_EQ(r.MinorDistance, 0.0f);
    EXPECT_NEAR(r.nearAngle, 10 * kPi / 180, 1e-6f);
    EXPECT_EQ(r.farAngle, 0.0f);
    EXPECT_EQ(r.aimingPress, 0.5f);
    EXPECT_EQ(r.aimingRelease, 0.0f);
    EXPECT_FALSE(r.pressed);
    EXPECT_FALSE(r.throughWalls);

    cWeaponType type;
    // Scripts see angles in degrees and the field holds radians. Zeroing the variable before the
    // read shows that 30 comes from the record.
    double degrees = 30;
    ASSERT_TRUE(type.AccessFloat("TgtData_nearAngle", &degrees, true));
    EXPECT_NEAR(type.TgtData.nearAngle, 30 * kPi / 180, 1e-6f);
    degrees = 0;
    ASSERT_TRUE(type.AccessFloat("TgtData_nearAngle", &degrees, false));
    EXPECT_NEAR(degrees, 30, 1e-4);
    // The prefix picks one of the two records in the weapon type, so writing the melee range
    // leaves TgtData at its default.
    double far = 900;
    ASSERT_TRUE(type.AccessFloat("MeleeTgtData_FarDist", &far, true));
    EXPECT_EQ(type.MeleeTgtData.FarDist, 900.0f);
    EXPECT_EQ(type.TgtData.FarDist, 5000.0f);
    EXPECT_FALSE(type.AccessFloat("TgtData_mode", &far, false));
    // Member names are case-sensitive: the capital A makes this an unknown name.
    EXPECT_FALSE(type.AccessFloat("TgtData_neArAngle", &far, false));
    int mode = 0;
    EXPECT_FALSE(r.AccessInt("mode", &mode, false));
}

} // namespace
