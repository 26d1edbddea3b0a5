// The walking character's linkers: the platform it stands on (carried point,
// fix flags, speed limit) and the traversal line it moves along (ends, jump
// lines, the attach blend, one-shot calls, members and bad indices).
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/LineHelper.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

const float kLinkersPi = 3.14159265f;

// Shared by the whole test program, so SetUp has to set it back to zero for each test.
int& LinkerCalls() {
    static int n = 0;
    return n;
}
// Ignores the arguments; the tests ask only how often the linkers made the call.
void CountCall(cAbstractFile*) {
    ++LinkerCalls();
}
// The entry is registered by address and is therefore kept in a static object, which also
// registers it before the tests start.
struct LinkersNatives {
    NativeScriptFuncEntry entry;
    LinkersNatives() { RegisterNativeScriptFunc(&entry, "TestLinkerCall", &CountCall); }
} g_linkersNatives;

void ExpectLinkersNear(const V3D& a, const V3D& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class LinkersTest : public WorldTest {
protected:
    void SetUp() override {
        // The base comes first because it creates the world that the walker and the line manager
        // are taken from.
        WorldTest::SetUp();
        InstallWalkCharClass();
        LinkerCalls() = 0;
        walker = static_cast<cWalkCharEntity*>(world->CreateEntity("W", 0, 0, 0, EntityType::WalkChar));
        lines = world->GetLineHelperManager();
    }
    cObjEntity* Obj(const char* name, const V3D& p) {
        return static_cast<cObjEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::Obj));
    }
    // Nodes at the points; segment i joins node i to node i + 1.
    void Chain(const std::vector<V3D>& points) {
        // Puts all points in one group and sizes it before any node is fetched. N points give N -
        // 1 segments, so at least two are needed for a line. A second call in the same test
        // replaces the nodes of the first.
        lines->Groups().Resize(1);
        cLineHelperNodeGroup* g = lines->Groups().GetItem(0);
        g->Resize(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            g->GetItem(int(i))->position = points[i];
        lines->Segments().Resize(int(points.size()) - 1);
        for (int i = 0; i + 1 < int(points.size()); ++i)
            lines->Segments().GetItem(i)->SetNodes(g->GetItem(i), g->GetItem(i + 1));
    }
    cLineHelperSegment* Seg(int i) { return lines->Segments().GetItem(i); }
    // Puts the character on a line with no blend left.
    void OnLine(int index, float pos) {
        cLineLinker& l = walker->LineLink;
        // Both indices get the same value, so the next move does not take this placement for a
        // change of line.
        l.LineIdx = l.PrevLineIdx = index;
        l.LinePos = pos;
        l.AddFactor = 0.0f;
    }
    cWalkCharEntity* walker = nullptr;
    // Hides the list of log lines in WorldTest, which has the same name. CountLines belongs to the
    // base and still reads the log.
    cLineHelperManager* lines = nullptr;
};

TEST_F(LinkersTest, SpeedLimit) {
    cPlatformLinker& p = walker->PlatformLink;
    p.SpeedLimit = 300.0f;
    struct Case {
        const char* what;
        V3D d;
        float dt;
        bool cut;
        V3D expected;
    };
    // At 300 units per second a step of 0.1 s allows 30 units. The move (30, -40) is 50 long and
    // is scaled by 0.6 to (18, -24). When rising, only the horizontal part is measured and cut: 40
    // across becomes 30, while the 90 upwards stays. A step of zero has no speed to measure and
    // cuts nothing.
    const Case cases[] = {
        {"falling at 400", V3D(0, -40, 0), 0.1f, true, V3D(0, -30, 0)},
        {"down and across at 500", V3D(30, -40, 0), 0.1f, true, V3D(18, -24, 0)},
        {"rising fast, slow across", V3D(5, 90, 0), 0.1f, false, V3D(5, 90, 0)},
        {"rising, fast across", V3D(40, 90, 0), 0.1f, true, V3D(30, 90, 0)},
        {"under the limit", V3D(0, -20, 10), 0.1f, false, V3D(0, -20, 10)},
        {"paused clock", V3D(0, -40, 0), 0.0f, false, V3D(0, -40, 0)},
        {"no movement", V3D(), 0.1f, false, V3D()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, because a cut clears both flags and would spoil the check of
        // the next one.
        p.bFixPlatform = p.bFixPos = true;
        V3D d = c.d;
        EXPECT_EQ(p.ApplySpeedLimit(c.dt, &d), c.cut);
        ExpectLinkersNear(d, c.expected);
        EXPECT_EQ(p.bFixPlatform, !c.cut);
        EXPECT_EQ(p.bFixPos, !c.cut);
    }
    // No limit: nothing is measured.
    p.SpeedLimit = 0.0f;
    V3D d(0, -1000, 0);
    EXPECT_FALSE(p.ApplySpeedLimit(0.1f, &d));

    // The call comes once per binding, with the character.
    p.SpeedLimit = 300.0f;
    const char* f = "!TestLinkerCall";
    ASSERT_TRUE(p.AccessString("onLimit", &f, true));
    // Both steps are cut, but the binding is used up by the first, so the count stays at 1.
    for (int i = 0; i < 2; ++i) {
        d = V3D(0, -40, 0);
        EXPECT_TRUE(p.ApplySpeedLimit(0.1f, &d));
    }
    EXPECT_EQ(LinkerCalls(), 1);
    cBaseScriptType* parent = nullptr;
    ASSERT_TRUE(p.AccessObject("oParent", &parent, false));
    EXPECT_EQ(parent, walker);
    // The parent can be read but not replaced from script.
    EXPECT_FALSE(p.AccessObject("oParent", &parent, true));
}

TEST_F(LinkersTest, PlatformCarriesTheLinkPoint) {
    cPlatformLinker& p = walker->PlatformLink;
    cObjEntity* lift = Obj("Lift", V3D(100, 0, 0));
    p.SetPlatform(lift);
    // The point is kept relative to the platform: (110, 50) with the platform at (100, 0) is an
    // offset of (10, 50). Raising the lift by 30 therefore gives a displacement of 30.
    p.SetLinkPos(V3D(110, 50, 0));
    ExpectLinkersNear(p.GetPlatformDisplacement(), V3D());
    lift->MoveTo(V3D(100, 30, 0));
    ExpectLinkersNear(p.GetPlatformDisplacement(), V3D(0, 30, 0));
    ExpectLinkersNear(p.GetPlatformDisplacementActor(), V3D(0, 30, 0));
    // A turn carries the point around the platform's origin.
    lift->SetLogicAngles(V3D(0, kLinkersPi, 0));
    // Half a turn makes the offset (10, 50) into (-10, 50), and the platform at (100, 30) puts the
    // point at (90, 80).
    ExpectLinkersNear(p.GetLinkPos(), V3D(90, 80, 0));

    // Both fix flags: the offset stays, so the displacement brings the character back.
    lift->SetLogicAngles(V3D());
    p.SetLinkPos(V3D(110, 80, 0));
    p.bFixPlatform = p.bFixPos = true;
    // With both flags set the stored offset stays at (10, 50), which still means x = 110. The
    // character reported at 150 is thus 40 too far, and the displacement is -40.
    p.SetLinkPos(V3D(150, 80, 0));
    ExpectLinkersNear(p.GetPlatformDisplacement(), V3D(-40, 0, 0));

    // A fixed platform survives the floor test but not the script.
    p.SetPlatform(nullptr);
    EXPECT_EQ(p.Platform.Get(), lift);
    cObjEntity* other = Obj("Other", V3D());
    cBaseScriptType* value = other;
    // A script write goes past the fixed flag when it names another object entity.
    ASSERT_TRUE(p.AccessObject("oPlatform", &value, true));
    EXPECT_EQ(p.Platform.Get(), other);
    value = &p; // a script object that is no entity
    EXPECT_FALSE(p.AccessObject("oPlatform", &value, true));
    EXPECT_EQ(p.Platform.Get(), other);
    value = nullptr;
    // Clearing is different: the write is accepted, but the platform stays until bFixPlatform is
    // off.
    ASSERT_TRUE(p.AccessObject("oPlatform", &value, true));
    EXPECT_EQ(p.Platform.Get(), other);
    p.bFixPlatform = false;
    ASSERT_TRUE(p.AccessObject("oPlatform", &value, true));
    EXPECT_EQ(p.Platform.Get(), nullptr);
    ExpectLinkersNear(p.GetPlatformDisplacement(), V3D());

    // Only object entities are platforms; a non-finite link point is refused.
    p.SetPlatform(Make("T"));
    EXPECT_EQ(p.Platform.Get(), nullptr);
    double x = std::nan(""), y = 0, z = 0;
    EXPECT_FALSE(p.AccessVector3("LinkPos", &x, &y, &z, true));

    cBaseScriptType* linker = nullptr;
    ASSERT_TRUE(walker->AccessObject("oPlatformLinker", &linker, false));
    EXPECT_EQ(linker, &p);
    ASSERT_TRUE(walker->AccessObject("oLineLinker", &linker, false));
    EXPECT_EQ(linker, &walker->LineLink);
}

TEST_F(LinkersTest, LineEndsAndJumpLines) {
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(200, 0, 0), V3D(300, 0, 0)});
    cLineLinker& l = walker->LineLink;
    struct Case {
        const char* what;
        float radius;
        bool nextActive;
        int jumpable;
        int seg1Type;
        int endSegment;
        float endPos;
        int endJumpable;
    };
    const Case cases[] = {
        {"dead end", 0, false, 0, 0, 0, 1.0f, 0},
        {"dead end, radius 20", 20, false, 0, 0, 0, 0.8f, 0},
        {"open next line", 0, true, 0, 0, 1, 0.5f, 0},
        {"jump line, not allowed", 20, true, 0, 2, 0, 0.8f, 0},
        {"jump line, allowed", 20, true, 2, 2, 1, 0.5f, 1},
        {"jump line, radius 0 closes it", 0, true, 2, 2, 0, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seg(1)->active = c.nextActive;
        Seg(1)->type = c.seg1Type;
        // Each case sets every input anew, since the move before it changed the line, the position
        // and JumpAble.
        OnLine(0, 0.5f);
        l.Radius = c.radius;
        l.JumpAble = c.jumpable;
        // The movement is given along z although the chain runs along x: z is forward on the line,
        // not in the world.
        l.MoveOnLine(walker, V3D(0, 0, 100), 1.0f);
        EXPECT_EQ(l.LineIdx, c.endSegment);
        EXPECT_NEAR(l.LinePos, c.endPos, 1e-4f);
        EXPECT_EQ(l.JumpAble, c.endJumpable);
    }
    // Leaving the jump line for a normal one ends the jump.
    Seg(1)->active = true;
    Seg(1)->type = 2;
    OnLine(1, 0.5f);
    l.Radius = 1;
    l.JumpAble = 1;
    l.MoveOnLine(walker, V3D(0, 0, 100), 1.0f);
    EXPECT_EQ(l.LineIdx, 2);
    EXPECT_EQ(l.JumpAble, 0);
}

TEST_F(LinkersTest, BlendAfterATurnAndTheOneShotCall) {
    const float small = 0.03f, large = 1.0f;
    for (float turn : {large, small}) {
        SCOPED_TRACE(turn);
        // The third node lies 100 units from the second, turned from the first segment's direction
        // by the angle under test, so the heading changes by just that angle at the joint.
        Chain({V3D(0, 0, 0), V3D(0, 0, 100), V3D(100 * std::sin(turn), 0, 100 + 100 * std::cos(turn))});
        cLineLinker& l = walker->LineLink;
        OnLine(0, 0.5f);
        l.Radius = 0;
        l.MoveOnLine(walker, V3D(), 0.1f); // settles the character on the line
        l.MoveOnLine(walker, V3D(0, 0, 100), 1.0f);
        ASSERT_EQ(l.LineIdx, 1);
        EXPECT_NEAR(std::fabs(l.DeltaAngleAdd), turn, 1e-3f);
        EXPECT_NEAR(l.AddTime, turn == large ? 0.5f : 0.2f, 1e-4f);
        // The factor starts at 1 and drops by the step divided by AddTime. For the step of 1 s
        // that gives 1 - 1 / 0.5 = -1 for the large turn and 1 - 1 / 0.2 = -4 for the small one.
        EXPECT_NEAR(l.AddFactor, 1.0f - 1.0f / l.AddTime, 1e-4f);
    }

    // The call once the blend is over, then forgotten.
    cLineLinker& l = walker->LineLink;
    const char* f = "!TestLinkerCall";
    ASSERT_TRUE(l.AccessString("onFactorZero", &f, true));
    // The first step of 0.1 s takes the factor from 0.05 to below zero and makes the call. The
    // three steps after it must not repeat it.
    l.AddFactor = 0.05f;
    l.AddTime = 1.0f;
    for (int i = 0; i < 4; ++i)
        l.MoveOnLine(walker, V3D(), 0.1f);
    EXPECT_EQ(LinkerCalls(), 1);
}

TEST_F(LinkersTest, LineMembersAndBadInput) {
    Chain({V3D(0, 0, 0), V3D(0, 0, 100)});
    cLineLinker& l = walker->LineLink;
    // An index of -1 means no line, and the position becomes 0.5 whatever was passed, here 0.3.
    l.LinkToLine(walker, -1, 0.3f, 1.0f);
    EXPECT_EQ(l.LineIdx, -1);
    EXPECT_EQ(l.LinePos, 0.5f);

    double deg = 90;
    // Scripts give and get degrees while the field holds radians, so 90 is stored as about 1.5708.
    ASSERT_TRUE(l.AccessFloat("DeltaAngle", &deg, true));
    EXPECT_NEAR(l.DeltaAngle, kLinkersPi / 2, 1e-6f);
    deg = 0;
    ASSERT_TRUE(l.AccessFloat("DeltaAngle", &deg, false));
    EXPECT_NEAR(deg, 90.0, 1e-4);
    double x = 1, y = std::nan(""), z = 0;
    EXPECT_FALSE(l.AccessVector3("DeltaPos", &x, &y, &z, true));
    EXPECT_FALSE(l.AccessVector3("DeltaPosAdd", &x, &y, &z, true));

    // Attaching blends from where the character stands.
    walker->MoveTo(V3D(30, 0, 40));
    // Takes away the quarter turn written above, so that it has no part in the placement below.
    l.DeltaAngle = 0;
    l.LinkToLine(walker, 0, 0.5f, 0.4f);
    EXPECT_EQ(l.AddFactor, 1.0f);
    EXPECT_EQ(l.AddTime, 0.4f);
    V3D point, angles;
    // The line point is (0, 0, 50), but at a factor of 1 the whole offset to the character still
    // applies, so the placement gives the spot where it stood.
    l.ComputeLinePlacement(walker, &point, &angles);
    ExpectLinkersNear(point, V3D(30, 0, 40));

    // SetLineGPos: only five finite numbers start a blend.
    l.AddFactor = 0;
    // Writes every value as a float. The letters only set how many are written, so v must hold at
    // least that many.
    auto call = [&](const char* letters, std::vector<float> v) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        for (size_t i = 0; letters[i]; ++i)
            w.WriteFloat(v[i]);
        return l.CallFunction("SetLineGPos", &args, nullptr);
    };
    call("ffff", {0, 0, 0, 0});
    EXPECT_EQ(l.AddFactor, 0.0f);
    call("fffff", {0, 0, std::nanf(""), 0, 1});
    EXPECT_EQ(l.AddFactor, 0.0f);
    // The factor was 0 before the call, so reading 1 shows that a new blend has started.
    call("fffff", {0, 0, 20, 0, 1});
    EXPECT_EQ(l.AddFactor, 1.0f);

    // A line index the world does not have leaves the line.
    int idx = 99;
    ASSERT_TRUE(l.AccessInt("LineIdx", &idx, true));
    l.UpdateOnLine(walker, 0.1f);
    EXPECT_EQ(l.LineIdx, -1);
    EXPECT_EQ(CountLines("WARNING : LineLinker: line 99"), 1);

    // A paused clock moves nothing.
    OnLine(0, 0.5f);
    // This spot is off the line on purpose: a step of zero must not even pull the character onto
    // it.
    walker->MoveTo(V3D(7, 7, 7));
    l.MoveOnLine(walker, V3D(0, 0, 100), 0.0f);
    EXPECT_EQ(l.LinePos, 0.5f);
    ExpectLinkersNear(walker->GetLogicPosition(), V3D(7, 7, 7));
}

} // namespace
