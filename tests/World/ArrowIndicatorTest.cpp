// Arrow indicators: options, use tests, the target choice, the fade and the use arrow pool.
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Matrix.h"
#include "WorldTestUtil.h"

#include <cmath>

namespace {

// Read by BlockingLine on each call. SetUp clears it, so a test that ends with the line blocked
// does not affect the next one.
bool g_blocked = false;
// Replaces the world line test. It reports a hit only for the mask 0x40A, so the blocked case in
// the use test also checks that the code asks with exactly that mask. The hit point and hit record
// stay unwritten.
bool BlockingLine(const V3D&, const V3D&, V3D*, sWorldLineHit*, unsigned mask) {
    return g_blocked && mask == 0x40A;
}

class ArrowTest : public WorldTest {
protected:
    // The base set-up comes first because Living creates its entities in the world. ArrowVars is
    // shared by all tests, so it is put back to its defaults before each one.
    void SetUp() override {
        WorldTest::SetUp();
        ArrowVars() = sArrowVars();
        g_blocked = false;
        SetWorldLine3DTestHook(&BlockingLine);
        user = Living("User");
    }
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        // The entities give their arrows back to the pool as the world goes.
        WorldTest::TearDown();
        // Must follow the world's teardown. Freed earlier, the pool would fill again with the
        // arrows the entities hand back, and the next test would start with a pool that is not
        // empty.
        ArrowModelPoolFree();
        ArrowVars() = sArrowVars();
    }
    // Usable is on by default, for the user as well. A refusal in the tests therefore comes from
    // the condition being tested, unless the flag is cleared on purpose.
    cWithLifeEntity* Living(const char* name, float x = 0, float y = 0, float z = 0, bool usable = true) {
        auto* w = static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, y, z, EntityType::WithLife));
        w->SetActive(true);
        w->GetArrowIndicator().bArrowCanUse = usable;
        return w;
    }
    // The user's yaw facing a point.
    static float YawTo(float x, float z) {
        // The engine's yaw turns +z toward the facing.
        V3D f;
        // Probes the sign of the engine's yaw by turning +z through one radian. If x comes out
        // positive, yaw grows toward +x, as atan2(x, z) does; otherwise the angle is negated.
        // YawTo(0, 1) is zero either way.
        V3DRotateEuler(&f, V3D(0, 0, 1), V3D(0, 1.0f, 0));
        const float a = std::atan2(x, z);
        return f.x > 0 ? a : -a;
    }
    // The last argument of the Access calls selects the direction: true writes the member, false
    // reads it.
    bool SetText(cEntity* e, const char* member, const char* text) { return e->AccessString(member, &text, true); }
    const char* Text(cEntity* e, const char* member) {
        const char* v = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. A null text becomes an empty one, so the comparison still gets a string.
        EXPECT_TRUE(e->AccessString(member, &v, false)) << member;
        return v ? v : "";
    }
    cWithLifeEntity* user = nullptr;
};

TEST_F(ArrowTest, OptionsAppendRefuseAndStep) {
    cWithLifeEntity* g = Living("Guard", 0, 0, 100);
    // An option is "key:text". The first part names it and ArrDes reads back the part after the
    // colon. The refused "nocolon" takes no slot, so the count is two when ArrOpt2 is written.
    EXPECT_TRUE(SetText(g, "AddArrOpt", "talk:Talk"));
    EXPECT_TRUE(SetText(g, "AddArrOpt", "trade:Trade"));
    EXPECT_FALSE(SetText(g, "AddArrOpt", "nocolon"));
    EXPECT_TRUE(SetText(g, "ArrOpt2", "give:Give")) << "the index of the count appends";
    EXPECT_STREQ(Text(g, "ArrDes1"), "Trade");
    EXPECT_TRUE(SetText(g, "ArrOpt3", "fight:Fight"));
    EXPECT_FALSE(SetText(g, "ArrOpt4", "more:More")) << "a fifth option";
    // Index 7 is far past the count, so it is neither an overwrite nor an append.
    EXPECT_FALSE(SetText(g, "ArrOpt7", "x:y"));
    int n = 0;
    ASSERT_TRUE(g->AccessInt("ArrnOpt", &n, false));
    EXPECT_EQ(n, 4);
    // With four options the valid indices are 0 to 3, so 4 is refused and the current option stays
    // 0. That is why the step back wraps to 3 and the step forward returns to 0.
    int i = 4;
    EXPECT_FALSE(g->AccessInt("ArriOpt", &i, true));
    cArrowIndicator& a = g->GetArrowIndicator();
    a.PreviousOption();
    EXPECT_EQ(a.GetCurrentOption(), 3);
    a.NextOption();
    EXPECT_EQ(a.GetCurrentOption(), 0);
    // Writing the count can only clear the list here: 1 is refused although four options exist,
    // and 0 is accepted and empties it.
    n = 1;
    EXPECT_FALSE(g->AccessInt("ArrnOpt", &n, true));
    n = 0;
    EXPECT_TRUE(g->AccessInt("ArrnOpt", &n, true));
    EXPECT_EQ(a.GetOptionCount(), 0);
}

TEST_F(ArrowTest, TeamsConesAndTheirErrorLines) {
    cWithLifeEntity* g = Living("Guard");
    const struct {
        const char* text;
        uint32_t colour;
    } teams[] = {{"red", 0xFFC4C4}, {"Blue", 0xC4C4FF}, {"GREEN", 0xC4FFC4}, {"killer", 0xFFA4A4}, {"none", 0xFFFFFF}};
    for (const auto& t : teams) {
        EXPECT_TRUE(SetText(g, "TgType", t.text));
        EXPECT_EQ(g->GetArrowIndicator().GetTeamColour(), t.colour) << t.text;
    }
    SetText(g, "TgType", "purple");
    EXPECT_EQ(CountLines("ERROR : 'purple' invalid value for Guard.TgType \n"), 1);
    EXPECT_STREQ(Text(g, "TgType"), "none");
    // The value is stored as a state and not as the given text, so it reads back in lower case.
    SetText(g, "ConeStatus", "ALERT");
    EXPECT_STREQ(Text(g, "ConeStatus"), "alert");
    SetText(g, "ConeStatus", "sleepy");
    EXPECT_EQ(CountLines("ERROR : 'sleepy' invalid value for Guard.ConeStatus \n"), 1);
    // Sets the field directly, since a write by name cannot leave an invalid number behind. This
    // reaches the text returned for an unknown type.
    g->GetArrowIndicator().TgType = 9;
    EXPECT_STREQ(Text(g, "TgType"), "<unknow>");
}

TEST_F(ArrowTest, UseTestDistanceAnglesAndMap) {
    // The use distance leaves out both radii: 290 - 50 - 50 = 190. It passes a reach of 200 and
    // fails one of 150.
    cWithLifeEntity* t = Living("Target", 0, 0, 290);
    user->GetArrowIndicator().ArrRadius = 50;
    t->GetArrowIndicator().ArrRadius = 50;
    const float facing = YawTo(0, 1);
    float d = 0;
    EXPECT_TRUE(ArrowTestUse(user, t, facing, 200, &d, false));
    EXPECT_NEAR(d, 190, 1e-3);
    EXPECT_FALSE(ArrowTestUse(user, t, facing, 150, nullptr, false));
    EXPECT_FALSE(ArrowTestUse(user, user, facing, 200, nullptr, false));
    // 60 degrees off a 45 degree use angle.
    EXPECT_FALSE(ArrowTestUse(user, t, facing + 1.0471976f, 200, nullptr, false));
    // 0.5 radians is about 29 degrees, inside the 45 degree use angle.
    EXPECT_TRUE(ArrowTestUse(user, t, facing + 0.5f, 200, nullptr, false));
    // The absolute test wants the user in front of or behind the target.
    t->GetArrowIndicator().bUseAbsAngSel = true;
    t->SetLogicAngles(V3D(0, facing + 3.14159265f, 0));
    EXPECT_TRUE(ArrowTestUse(user, t, facing, 200, nullptr, false));
    t->SetLogicAngles(V3D(0, facing + 1.5707963f, 0));
    EXPECT_FALSE(ArrowTestUse(user, t, facing, 200, nullptr, false));
    // Turned off again, so that from here on only the line test and the usable flag can refuse the
    // target.
    t->GetArrowIndicator().bUseAbsAngSel = false;
    g_blocked = true;
    EXPECT_FALSE(ArrowTestUse(user, t, facing, 200, nullptr, false));
    // The line is still blocked, so success now shows that the target's own flag skips the line
    // test.
    t->GetArrowIndicator().bUseMapCheck = false;
    EXPECT_TRUE(ArrowTestUse(user, t, facing, 200, nullptr, false));
    t->GetArrowIndicator().bArrowCanUse = false;
    EXPECT_FALSE(ArrowTestUse(user, t, facing, 200, nullptr, false));
}

// Both targets lie straight ahead and in reach, so the choice rests on priority 5 against 2.
// Excluding Far lowers it to -1 and Near's 2 wins. Facing the other way leaves no candidate, and
// the result is null.
TEST_F(ArrowTest, TheHigherPriorityWinsEvenFarther) {
    cWithLifeEntity* near = Living("Near", 0, 0, 80);
    cWithLifeEntity* far = Living("Far", 0, 0, 180);
    near->GetArrowIndicator().ArrPriority = 2;
    far->GetArrowIndicator().ArrPriority = 5;
    const float facing = YawTo(0, 1);
    EXPECT_EQ(ArrowChooseTarget(user, facing, nullptr), far);
    EXPECT_TRUE(far->GetArrowIndicator().IsCurrentTarget());
    EXPECT_FALSE(near->GetArrowIndicator().IsCurrentTarget());
    EXPECT_EQ(ArrowChooseTarget(user, facing, far), near) << "the excluded entity drops to -1";
    EXPECT_EQ(ArrowChooseTarget(user, facing + 3.14159265f, nullptr), nullptr);
    ArrowClearTargets();
    EXPECT_FALSE(near->GetArrowIndicator().IsCurrentTarget());
}

TEST_F(ArrowTest, TheArrowFadesInFromAbove) {
    ArrowVars().UseArrowModel = 1;
    cWithLifeEntity* t = Living("Target", 0, 0, 100);
    cArrowIndicator& a = t->GetArrowIndicator();
    // The final true makes the test show the arrow as well. The use tests above pass false and
    // only ask.
    ASSERT_TRUE(ArrowTestUse(user, t, YawTo(0, 1), 200, nullptr, true));
    EXPECT_TRUE(a.IsVisible());
    // The timer and the entity are stepped by hand, without a world update. One step of 0.0625 s
    // out of 0.25 s gives a fade of 0.25, and the three steps below bring it to 1.
    world->GetTimer().Update(0.0625f);
    t->Update();
    EXPECT_NEAR(a.GetFade(), 0.25f, 1e-4);
    const float early = a.GetArrowPosition().y;
    for (int i = 0; i < 3; ++i) {
        world->GetTimer().Update(0.0625f);
        t->Update();
    }
    EXPECT_FLOAT_EQ(a.GetFade(), 1.0f) << "0.25 s to fade in";
    const float rest = a.GetArrowPosition().y;
    // The arrow starts higher and sinks to its resting place. The drop is measured from a quarter
    // of the fade, not from its very start.
    EXPECT_GT(early - rest, 100.0f);
    EXPECT_LE(early - rest, 310.0f);
}

TEST_F(ArrowTest, ThePoolKeepsSixAndAHandleGivenTwiceEntersOnce) {
    std::vector<CModeloHandle*> handles;
    for (int i = 0; i < 7; ++i)
        handles.push_back(ArrowModelTake("Models/Misc/Action/Action"));
    for (CModeloHandle* h : handles)
        ArrowModelRelease(h); // the seventh is freed
    EXPECT_EQ(ArrowModelPoolCount(), 6);
    // Taking two of the six leaves four. Releasing the same handle twice adds it once, which makes
    // five. The path differs from the first one, yet the handles still come out of the pool.
    CModeloHandle* a = ArrowModelTake("x");
    CModeloHandle* b = ArrowModelTake("x");
    ArrowModelRelease(a);
    ArrowModelRelease(a);
    EXPECT_EQ(ArrowModelPoolCount(), 5);
    CModeloHandle* c = ArrowModelTake("x");
    CModeloHandle* d = ArrowModelTake("x");
    EXPECT_NE(c, d) << "two owners never share a handle";
    // The first handle is not listed, since it may be out again as one of the later two. Releasing
    // it here as well could hand back a handle that is already in the pool.
    for (CModeloHandle* h : {b, c, d})
        ArrowModelRelease(h);
    ArrowModelPoolFree();
    EXPECT_EQ(ArrowModelPoolCount(), 0);
}

} // namespace
