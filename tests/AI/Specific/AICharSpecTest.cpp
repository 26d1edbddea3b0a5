// The specialised character base: sectors, wedges, free sides, hit-reaction
// sides, random action variants, smart-data use and its time limits, the
// tired reaction, script members and the hit action names.
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AICharSpec.h"
#include "EnemyArena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <map>
#include <set>

namespace {

// Smart object whose state is plain fields, so a test can read what the AI did to it through the
// hooks. Drops and returns are counters, not flags, so a test can tell one drop from two.
struct FakeObject : cBaseScriptType {
    cEntity* owner = nullptr;
    bool picked = false;
    int drops = 0, returns = 0;
};
// The object pointer starts null, and a test must set it before the use point counts as usable;
// the smart-data test leaves one unset to show that nothing changes.
struct FakeData : cBaseScriptType {
    FakeObject* object = nullptr;
    V3D position{300.0f, 0.0f, 0.0f};
    const char* action = "UseLever";
};

// The hook table holds plain function pointers for the whole process, so the lambdas capture
// nothing and reach their state through the pointer they are given. While the table is installed,
// smart data must be FakeData and smart objects FakeObject, because the casts check nothing.
void InstallFakeSmartData() {
    sAISmartDataHooks& h = AISmartDataHooks();
    h.objectOf = [](cBaseScriptType* d) -> cBaseScriptType* { return static_cast<FakeData*>(d)->object; };
    // Reports the stored position with zero angles and always succeeds, so a test moves the use
    // point simply by writing the position field.
    h.place = [](cBaseScriptType* d, V3D* p, V3D* a) {
        *p = static_cast<FakeData*>(d)->position;
        *a = V3D();
        return true;
    };
    h.actionName = [](cBaseScriptType* d) { return static_cast<FakeData*>(d)->action; };
    h.setOwner = [](cBaseScriptType* o, cEntity* e) { static_cast<FakeObject*>(o)->owner = e; };
    h.isPicked = [](cBaseScriptType* o) { return static_cast<FakeObject*>(o)->picked; };
    h.unpick = [](cBaseScriptType* o) { static_cast<FakeObject*>(o)->picked = false; };
    h.pickObject = [](cBaseScriptType* d) { static_cast<FakeData*>(d)->object->picked = true; };
    h.dropObject = [](cBaseScriptType* o) { ++static_cast<FakeObject*>(o)->drops; };
    h.returnObject = [](cBaseScriptType* o) { ++static_cast<FakeObject*>(o)->returns; };
}

// Directions the world's entity test finds blocked, by sign of x and z.
std::set<std::pair<int, int>>& Blocked() {
    // Shared by all tests of the process, since the trace hook is a free function without a
    // fixture to ask. SetUp empties it so that one test's walls don't reach the next.
    static std::set<std::pair<int, int>> blocked;
    return blocked;
}
// The half-unit dead band absorbs rounding: a sideways probe of 100 units whose z differs by
// 0.00001 still maps to (1, 0), not to a diagonal.
int Sign(float v) { return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0); }
// Answers from the direction of the segment alone; its length, height and flags don't count. A
// diagonal probe maps to (1, 1) and is free unless that exact pair is listed. The output pointers
// stay unwritten.
bool BlockingTrace(bool, bool, cEntity*, uint32_t, const V3D& a, const V3D& b, V3D*, cEntity**, bool, V3D*, int) {
    return Blocked().count({Sign(b.x - a.x), Sign(b.z - a.z)}) != 0;
}

// Each test gets a guard at the origin with yaw 0, run by a bare cAICharSpec, with the smart-data
// hooks and the world trace under the test's control.
class AICharSpecTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* g = RegisterActClass("Guard");
        g->DefAction = g->CreateAction("Relax");
        // HitUp has two numbered variants and Walk has none, which the variant test needs.
        // UseLever is the default action name of FakeData, and the two AttackFail actions are the
        // outcomes of the attack-fail reaction.
        for (const char* a : {"HitUp", "HitUp0", "HitUp1", "Walk", "UseLever", "AttackFail", "AttackFailSoft"})
            g->CreateAction(a);
        guard = Walker("Guard", "Guard", 0, 0, 0);
        ai = new cAICharSpec(guard, nullptr, "");
        // The guard holds the AI from here on; the fixture keeps a plain pointer and never deletes
        // it.
        guard->SetAIChar(ai);
        InstallFakeSmartData();
        Blocked().clear();
        SetAIWorldTraceHook(&BlockingTrace);
    }
    // Both hooks are global, so they go back to their defaults before the arena is taken down;
    // otherwise later tests would call into these fakes.
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        AISmartDataHooks() = sAISmartDataHooks();
        EnemyArena::TearDown();
    }
    cAIStateController* Controller() { return ai->GetStateController(); }

    cWalkCharEntity* guard = nullptr;
    cAICharSpec* ai = nullptr;
};

// At yaw 0 the guard looks down -z and +x is its left. The test fixes the four sectors, one shared
// edge and the degenerate point, then repeats two points after a half turn to show that sectors
// follow the facing.
TEST_F(AICharSpecTest, SectorsAtYawZeroAndOnBoundaries) {
    struct Case {
        V3D point;
        int sector;
    } cases[] = {
        {{0, 0, -100}, AI_SECTOR_FRONT},
        {{0, 0, 100}, AI_SECTOR_BACK},
        {{100, 0, 0}, AI_SECTOR_LEFT},
        {{-100, 0, 0}, AI_SECTOR_RIGHT},
        // On the front sector's left edge (0.8 rad from ahead): not front, so left.
        {{100 * std::sin(0.8f), 0, -100 * std::cos(0.8f)}, AI_SECTOR_LEFT},
        {{0, 0, 0}, AI_SECTOR_RIGHT}, // the character's own position falls to the last sector
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai->GetSectorOfPoint(c.point), c.sector) << c.point.x << "," << c.point.z;

    // After the half turn +x lies on the right, where it was on the left before.
    guard->SetAngles(V3D(0.0f, 3.14159265f, 0.0f)); // turned round: ahead is +z
    EXPECT_EQ(ai->GetSectorOfPoint(V3D(0, 0, 100)), AI_SECTOR_FRONT);
    EXPECT_EQ(ai->GetSectorOfPoint(V3D(100, 0, 0)), AI_SECTOR_RIGHT);

    // The facing is still +z here. The first point is about 112 away and inside the range of 200.
    // The second is dead ahead but 300 away, so range alone rejects it. The third is 45 degrees
    // (0.785 rad) off the facing, more than the 0.5 set here.
    ai->SetConeFromFacing(guard, 0.5f);
    EXPECT_TRUE(ai->IsPointInCone(V3D(0, 50, 100), 200.0f));
    EXPECT_FALSE(ai->IsPointInCone(V3D(0, 0, 300), 200.0f));
    EXPECT_FALSE(ai->IsPointInWedge(V3D(100, 0, 100)));
    // The pivot comes first and the point second. The offset (10, 0) in x and z turns to (0, -10),
    // which gives x 10 and z 0, and the height stays the point's own 5.
    const V3D r = cAICharSpec::RotateAroundY(V3D(10, 0, 10), V3D(20, 5, 10), 3.14159265f / 2);
    EXPECT_NEAR(r.x, 10.0f, 1e-4f);
    EXPECT_NEAR(r.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(r.y, 5.0f);
}

// Probes go through the trace hook, so each row names its walls as sign pairs: with yaw 0, left is
// +x, right is -x and back is +z.
TEST_F(AICharSpecTest, FreeDirectionWithBlockedSides) {
    // Checked before the movement state is added, because without one the answer is no side even
    // though nothing is blocked.
    EXPECT_EQ(ai->FindFreeDirection(100.0f, AI_SIDE_LEFT), AI_SIDE_NONE) << "no movement state";
    auto* mov = new cAICharStMov(guard, ai);
    ASSERT_TRUE(ai->AddLastSubComp(mov));
    const std::pair<int, int> left{1, 0}, right{-1, 0}, back{0, 1};
    // A blocked preference falls back to left or right. Up and down are not probed as such and
    // resolve to a side. Back is never a fallback: with both sides blocked and left preferred the
    // answer is none, although back is free.
    struct Case {
        std::set<std::pair<int, int>> blocked;
        int preferred;
        int expected;
    } cases[] = {
        {{}, AI_SIDE_BACK, AI_SIDE_BACK},
        {{back, left}, AI_SIDE_BACK, AI_SIDE_RIGHT},
        {{}, AI_SIDE_LEFT, AI_SIDE_LEFT},
        {{left}, AI_SIDE_LEFT, AI_SIDE_RIGHT},
        {{}, AI_SIDE_RIGHT, AI_SIDE_RIGHT},
        {{}, AI_SIDE_UP, AI_SIDE_RIGHT},
        {{right}, AI_SIDE_DOWN, AI_SIDE_LEFT},
        {{left, right}, AI_SIDE_LEFT, AI_SIDE_NONE},
        {{left, right, back}, AI_SIDE_BACK, AI_SIDE_NONE},
    };
    for (const Case& c : cases) {
        Blocked() = c.blocked;
        EXPECT_EQ(ai->FindFreeDirection(100.0f, c.preferred), c.expected) << c.preferred;
    }
    // Either side first, at random: both answers come up.
    Blocked().clear();
    // With even odds, 40 draws would miss one side about once in 5 * 10^11 runs, so the set
    // comparison is stable without a fixed seed.
    std::set<int> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(ai->FindFreeDirection(100.0f, AI_SIDE_NONE));
    EXPECT_EQ(seen, (std::set<int>{AI_SIDE_RIGHT, AI_SIDE_LEFT}));
}

// Nothing is blocked here, so the result depends on the sector and the value alone.
TEST_F(AICharSpecTest, HitReactionSidesByAttackerSector) {
    ASSERT_TRUE(ai->AddLastSubComp(new cAICharStMov(guard, ai)));
    // The same value means different sides in different sectors: 1 gives back for sectors 2 and 3
    // but left for sector 5. A value of 4 or a sector of 6 gives no side.
    struct Case {
        int sector, value, expected;
    } cases[] = {
        {0, 0, AI_SIDE_BACK}, {2, 0, AI_SIDE_RIGHT}, {2, 1, AI_SIDE_BACK}, {3, 2, AI_SIDE_LEFT},
        {3, 1, AI_SIDE_BACK}, {5, 1, AI_SIDE_LEFT},  {0, 4, AI_SIDE_NONE}, {6, 0, AI_SIDE_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai->MoveForHitReaction(100.0f, c.sector, c.value), c.expected) << c.sector << "/" << c.value;
    // These two pairs have no fixed answer and pick left or right at random, so they are sampled
    // instead of listed in the table.
    std::set<int> front, behind;
    for (int i = 0; i < 40; ++i) {
        front.insert(ai->MoveForHitReaction(100.0f, 0, 1));
        behind.insert(ai->MoveForHitReaction(100.0f, 1, 2));
    }
    EXPECT_EQ(front, (std::set<int>{AI_SIDE_RIGHT, AI_SIDE_LEFT}));
    EXPECT_EQ(behind, (std::set<int>{AI_SIDE_RIGHT, AI_SIDE_LEFT}));
}

TEST_F(AICharSpecTest, RandomActionVariantPlaysRelaxFirstAndEachVariant) {
    std::map<std::string, int> played;
    for (int i = 0; i < 90; ++i) {
        // Starting from Walk makes a round that plays nothing visible: Walk would become a fourth
        // key and break the size check below.
        ai->PlayAction("Walk");
        ASSERT_TRUE(ai->DoRandomActionVariant("HitUp"));
        played[guard->GetActCtrl()->GetChannelActionName(0)]++;
    }
    ASSERT_EQ(played.size(), 3u);
    // An even draw gives about 30 plays each with a spread of about 4.5, so the bound of 15 leaves
    // room for chance but catches a variant that is hardly ever picked.
    for (const auto& p : played)
        EXPECT_GT(p.second, 15) << p.first;
    for (int i = 0; i < 5; ++i) {
        ai->DoRandomActionVariant("Walk");
        EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), "Walk") << "no variant: always the plain name";
    }
}

// Follows one use point from assignment through arrival to loss, feeding the child events by hand
// so that no walking is needed.
TEST_F(AICharSpecTest, SmartDataReachedPlaysOnlyOnCompletion) {
    FakeObject object;
    FakeData data;
    data.object = &object;
    // Assigning also claims the object by setting its owner, and the third argument comes back
    // through GetGoToOption.
    ai->GoToSmartData(&data, 1.0f, true);
    EXPECT_EQ(ai->GetAssignedSmartData(), &data);
    EXPECT_EQ(object.owner, guard);
    EXPECT_TRUE(ai->GetGoToOption());

    // Claims the go-to state's description, because the AI tells its children apart by description
    // when an event comes in. The plain component further down lacks it.
    struct GoToProbe : cAIComponent {
        using cAIComponent::cAIComponent;
        const char* GetDesc() const override { return "GO TO ORIENT CHAR STATE"; }
        bool IsThisYourDesc(const char** d) override { return d && AIDescEquals(*d, "GO TO ORIENT CHAR STATE"); }
    } child(guard, nullptr);
    // Reaching the objective is accepted but leaves the default action running; the lever action
    // starts with the completed event.
    EXPECT_TRUE(ai->OnChildEvent(EVENT_OBJECTIVE_REACHED, &child));
    EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), "Relax");
    EXPECT_TRUE(ai->OnChildEvent(EVENT_COMPLETED, &child));
    EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), "UseLever");
    EXPECT_TRUE(ai->IsPlayingSmartDataAction());

    // Any child's objective-not-found drops the use point.
    cAIComponent other(guard, nullptr);
    EXPECT_TRUE(ai->OnChildEvent(EVENT_OBJECTIVE_NOT_FOUND, &other));
    EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(object.drops, 1);
    EXPECT_EQ(object.owner, nullptr);

    // A smart data without a smart object changes nothing.
    FakeData orphan;
    ai->GoToSmartData(&data, 1.0f, false);
    ai->GoToSmartData(&orphan, 1.0f, true);
    EXPECT_EQ(ai->GetAssignedSmartData(), &data);
    // A deleted smart data reads as none.
    {
        // Declared before the data that points to it and still alive after the delete, so the
        // smart data is the one thing that disappears. A raw pointer in the AI would still read as
        // non-null here.
        FakeObject o2;
        auto* gone = new FakeData;
        gone->object = &o2;
        ai->GoToSmartData(gone, 1.0f, false);
        delete gone;
        EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);
    }
}

// The use point's destination drops to the floor below it unless the AI's
// action lock holds (a flying class): then it stays where the point is.
TEST_F(AICharSpecTest, TheUsePointIsTakenToTheFloorUnlessTheActionsAreLocked) {
    // Installs a floor at y = 0 for as long as the local object lives; the destructor removes the
    // hook even when an ASSERT leaves the test early.
    struct Floor {
        Floor() { SetWorldLine3DTestHook(&Hit); }
        ~Floor() { SetWorldLine3DTestHook(nullptr); }
        static bool Hit(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
            // Hits only when the segment starts at or above the floor and ends below it.
            if (start.y < 0.0f || end.y >= 0.0f)
                return false;
            // The fraction is the height above the floor over the total drop: from y 400 to y -100
            // it is 400 / 500 = 0.8, which lands on y 0.
            if (point)
                *point = start + (end - start) * (start.y / (start.y - end.y));
            return true;
        }
    } floor;
    FakeObject object;
    FakeData data;
    data.object = &object;
    data.position = V3D(300, 400, 0);
    // On the floor the destination lies one body height above y 0; for the flying class it keeps
    // the point's own 400.
    struct Case {
        bool flies;
        float y;
    } cases[] = {{false, guard->GetBodyHeight()}, {true, 400.0f}};
    for (const Case& c : cases) {
        // The flag sits on the class, not on the guard, so it is set back after the loop.
        FindActClass("Guard")->CanFly = c.flies;
        ASSERT_EQ(ai->IsEntityActionLocked(), c.flies);
        ai->GoToSmartData(&data, 1.0f, false);
        auto* go = dynamic_cast<cAICharStGoToOrient*>(Controller()->GetState());
        ASSERT_NE(go, nullptr);
        stGoToOrientParams p;
        go->GetParams(&p);
        EXPECT_NEAR(p.vDest.y, c.y, 1e-3f) << "flies " << c.flies;
    }
    FindActClass("Guard")->CanFly = false;
}

// The step of 0.125 is exact in binary, so 80 thinks add up to precisely 10.0. That still keeps
// the use point; the 81st think passes the limit, drops the object and zeroes both clocks.
TEST_F(AICharSpecTest, StandingStillGivesTheUsePointUpAfterTenSeconds) {
    FakeObject object;
    FakeData data;
    data.object = &object;
    ai->GoToSmartData(&data, 1.0f, false);
    ai->cAI::SetStep(0.125f); // the AI's frame time, without running its update
    for (int i = 0; i < 80; ++i)
        ai->OnGoToOrientThink();
    EXPECT_FLOAT_EQ(ai->GetIdleTime(), 10.0f);
    EXPECT_EQ(ai->GetAssignedSmartData(), &data);
    ai->OnGoToOrientThink();
    EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(object.drops, 1);
    EXPECT_FLOAT_EQ(ai->GetIdleTime(), 0.0f);
    EXPECT_FLOAT_EQ(ai->GetApproachTime(), 0.0f);

    // A picked object stops the clocks.
    ai->GoToSmartData(&data, 1.0f, false);
    object.picked = true;
    ai->OnGoToOrientThink();
    EXPECT_FLOAT_EQ(ai->GetApproachTime(), 0.0f);
}

TEST_F(AICharSpecTest, TiredReactionInvulnerabilityAndAttackFail) {
    cGvar* stamina = CreateGvar("IsKestrelUsingStamina", "INT", "", 0);
    cGvar* boss = CreateGvar("ScorerBossName", "STRING", "", 0);
    cGvar* bossInv = CreateGvar("ScorerBossInvulnerable", "INT", "", 0);
    // The variables are created first, then indexed, and only then looked up by the AI.
    BuildGvarIndex();
    ASSERT_TRUE(stamina && boss && bossInv);
    dynamic_cast<cIGvar*>(stamina)->SetValue(0); // made here, an integer starts at 1
    dynamic_cast<cIGvar*>(bossInv)->SetValue(0);
    // The current action's AI settings decide unless the player's state overrides them.
    cAIActionMove* walk = guard->GetActClass()->FindAction("Walk")->GetAI();
    ai->PlayAction("Walk");
    EXPECT_TRUE(ai->TiredReaction());
    walk->bHitable = false;
    EXPECT_FALSE(ai->TiredReaction());
    walk->bHitable = true;
    walk->bForceNonHitable = true;
    EXPECT_FALSE(ai->TiredReaction());
    // Being the attacker is not enough by itself; the override also needs the stamina variable,
    // set just below.
    guard->GetHitRecord().SetAttacker("Kestrel");
    EXPECT_FALSE(ai->TiredReaction());
    dynamic_cast<cIGvar*>(stamina)->SetValue(1);
    EXPECT_TRUE(ai->TiredReaction()) << "the player uses stamina and is the attacker";
    dynamic_cast<cIGvar*>(stamina)->SetValue(0);
    Play(player, "TiredExplode");
    EXPECT_TRUE(ai->TiredReaction()) << "the player's TiredExplode overrides a forbidding action";
    walk->bForceNonHitable = false;

    guard->SetInvulnerable(false);
    EXPECT_FALSE(ai->IsInvulnerable());
    ASSERT_NE(dynamic_cast<cSGvar*>(boss), nullptr);
    // Neither half is enough alone: the name matches but the boss flag is 0, so the guard can
    // still be hurt. Both are cleared afterwards so that the last check rests on the entity's own
    // flag.
    dynamic_cast<cSGvar*>(boss)->SetValue("Guard");
    EXPECT_FALSE(ai->IsInvulnerable());
    dynamic_cast<cIGvar*>(bossInv)->SetValue(1);
    EXPECT_TRUE(ai->IsInvulnerable());
    dynamic_cast<cSGvar*>(boss)->SetValue("");
    dynamic_cast<cIGvar*>(bossInv)->SetValue(0);
    guard->SetInvulnerable(true);
    EXPECT_TRUE(ai->IsInvulnerable());

    EXPECT_EQ(ai->AttackFailReaction(), 2);
    EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), "AttackFail");
    // The block time decides between the two reactions: at 0.5 the soft action plays and the
    // result drops from 2 to 1.
    cAIStatisticsManager::GetInstance()->blockTime = 0.5f;
    EXPECT_EQ(ai->AttackFailReaction(), 1);
    EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), "AttackFailSoft");
}

// In the Access calls the last argument chooses the direction: false reads into the variable, true
// writes from it. The result tells whether the name and the value were accepted.
TEST_F(AICharSpecTest, ScriptMembersAndHitNames) {
    bool b = false;
    EXPECT_TRUE(ai->AccessBool("bEnableAnmHit", &b, false));
    EXPECT_TRUE(b);
    b = true;
    EXPECT_TRUE(ai->AccessBool("bInMud", &b, true));
    EXPECT_TRUE(ai->bInMud);
    EXPECT_FALSE(ai->AccessBool("EnableAnmHit", &b, false)) << "bool members begin with b";
    b = false;
    EXPECT_TRUE(ai->AccessBool("bCanBeAttackedByAI", &b, true));
    EXPECT_FALSE(ai->bCanBeAttackedByAI);

    FakeObject object;
    FakeData data;
    data.object = &object;
    cBaseScriptType* value = &data;
    EXPECT_TRUE(ai->AccessObject("oAssignedSmartData", &value, true));
    EXPECT_EQ(ai->GetAssignedSmartData(), &data);
    EXPECT_EQ(object.owner, nullptr) << "writing touches no owner";
    // Writing null is refused and does not clear the member, so the earlier smart data stays
    // assigned.
    value = nullptr;
    EXPECT_FALSE(ai->AccessObject("oAssignedSmartData", &value, true));
    EXPECT_EQ(ai->GetAssignedSmartData(), &data);
    // Reading succeeds with null while nothing is picked up; once the assigned data's object is
    // picked, the same read returns it. The member can't be written, even with a valid object.
    EXPECT_TRUE(ai->AccessObject("oPickedSmartObject", &value, false));
    EXPECT_EQ(value, nullptr);
    object.picked = true;
    EXPECT_TRUE(ai->AccessObject("oPickedSmartObject", &value, false));
    EXPECT_EQ(value, &object);
    EXPECT_FALSE(ai->AccessObject("oPickedSmartObject", &value, true));

    EXPECT_EQ(ai->CallFunction("OnHitted", nullptr, nullptr), 1);
    EXPECT_EQ(ai->CallFunction("IsInvulnerable", nullptr, nullptr), 1);

    EXPECT_TRUE(cAICharSpec::IsHitActionName("HitMedLeft"));
    EXPECT_TRUE(cAICharSpec::IsHitActionName("HitDeathLoop"));
    // The match is case-sensitive, and HitUp is not among the names although the guard has such an
    // action.
    EXPECT_FALSE(cAICharSpec::IsHitActionName("hitmedleft"));
    EXPECT_FALSE(cAICharSpec::IsHitActionName("HitUp"));
    EXPECT_FALSE(cAICharSpec::IsHitActionName(nullptr));
    EXPECT_EQ(cAICharSpec::GetPlayerEntity(), player);
}

} // namespace
