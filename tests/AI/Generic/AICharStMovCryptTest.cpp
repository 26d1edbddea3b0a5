// A guard walks a path on the crypt's committed floor graph around a ledge:
// boxes stand for the crypt's halls, and a small stand-in applies the
// state's "Walk" and "HRot" to the character's position and heading.
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AITestUtil.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// An axis-aligned block given by its lowest and highest corner; SegmentBox and BoxHits rely on min
// being no greater than max on each axis.
struct Box {
    V3D min, max;
};

// One list serves every query hook, since the hooks are plain functions with no object to carry
// the geometry. SetUp assigns the whole list anew, so boxes a test pushes on do not reach the next
// test.
std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
}

// Clips the segment from a to b against the box one axis at a time, with the box grown by r on
// every side. That stands in for a moving sphere but keeps the corners square, so near an edge it
// reports a hit slightly sooner than a true sphere would. On a hit t is the entry fraction, 0 when
// a already lies inside; on a miss t is left unset.
bool SegmentBox(const V3D& a, const V3D& b, const Box& box, float r, float* t) {
    float lo = 0.0f, hi = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        const float mn = box.min[axis] - r, mx = box.max[axis] + r;
        // Without movement along this axis the division below would blow up. The segment then
        // either lies within this slab for its whole length or misses the box altogether.
        if (std::fabs(d) < 1e-9f) {
            if (a[axis] < mn || a[axis] > mx)
                return false;
            continue;
        }
        // Fractions at which the segment crosses the two faces: going from x = 0 to 10 past a box
        // from 4 to 6 with r = 1, the faces sit at 3 and 7, giving 0.3 and 0.7. Going backwards
        // along the axis yields them in reverse, hence the swap.
        float t0 = (mn - a[axis]) / d, t1 = (mx - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        // The overlap of the three intervals has become empty. Equality still passes, so merely
        // touching the grown box counts as a hit.
        if (lo > hi)
            return false;
    }
    *t = lo;
    return true;
}

// Finds the box entered earliest along the segment. The point is written only on a hit, so callers
// that need an end point on a miss must preset it; a null pointer asks for the yes or no alone.
bool FirstHit(const V3D& a, const V3D& b, float r, V3D* at) {
    bool hit = false;
    // Any value above 1 works as the start, because SegmentBox reports fractions from 0 to 1 and
    // the first hit must be accepted.
    float best = 2.0f;
    for (const Box& box : Boxes()) {
        float t;
        if (SegmentBox(a, b, box, r, &t) && t < best) {
            best = t;
            hit = true;
        }
    }
    if (hit && at)
        *at = a + (b - a) * best;
    return hit;
}

// Line query for the world hook. The point is preset to b because FirstHit leaves it alone on a
// miss.
bool BoxLine(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    *point = b;
    const bool struck = FirstHit(a, b, 0.0f, point);
    // The plane faces straight up whichever face was struck, so code that reads the slope from it
    // sees level ground even at a wall.
    if (struck && hit)
        hit->plane = V4D(0, 1, 0, 0);
    return struck;
}

// Sphere sweep built on the same test with the boxes grown by the radius. The contact it returns
// is therefore the sphere's centre at the moment of touching, not a point on the box's surface.
bool BoxSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = to;
    return FirstHit(from, to, radius, contact);
}

// Overlap test for a box placed at offset. The comparisons are strict, so a body resting exactly
// on the floor's top at y = 0 does not overlap it, unlike SegmentBox, where touching counts.
bool BoxHits(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned) {
    for (const Box& b : Boxes()) {
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && offset[a] + minimum[a] < b.max[a] && offset[a] + maximum[a] > b.min[a];
        if (overlap)
            return true;
    }
    return false;
}

// Adds no behaviour of its own, so what the tests observe through it comes from cAICharStMov.
class WalkingMov : public cAICharStMov {
public:
    using cAICharStMov::cAICharStMov;
};

// Builds the same crypt for each test: box geometry behind the world queries, a fresh world, the
// "Kestrel" class and the graph loaded from a scratch folder. These are process-wide settings, so
// TearDown has to undo them for the next test.
class AICharStMovCryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the walls back 0.2 beyond the level's bounds, so a point right on the bound, such
        // as z = 1000, does not yet touch the wall at 1000.2.
        const float g = 0.2f;
        // In order: the floor, the four outer walls, the low tomb in the middle (x 2350 to 2650,
        // 90 high) and two ledges of 230 height at x 3300 to 3700, jutting 200 units into the hall
        // from either side wall.
        Boxes() = {{V3D(-1400, -400, -1400), V3D(5400, 0, 1400)},     {V3D(-1400, 0, 1000 + g), V3D(5400, 400, 1400)},
                   {V3D(-1400, 0, -1400), V3D(5400, 400, -1000 - g)}, {V3D(-1400, 0, -1400), V3D(-1000 - g, 400, 1400)},
                   {V3D(5000 + g, 0, -1400), V3D(5400, 400, 1400)},   {V3D(2350, 0, -80), V3D(2650, 90, 80)},
                   {V3D(3300, 0, 800), V3D(3700, 230, 1000)},         {V3D(3300, 0, -1000), V3D(3700, 230, -800)}};
        // The tests walk among the boxes only because these hooks answer the world's line, sphere
        // and box queries from Boxes().
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        hooks.boxTest = &BoxHits;
        SetWorldShapeQueryHooks(hooks);
        SetLevelBoundingBox(V3D(-1000, 0, -1000), V3D(5000, 400, 1000));
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Kestrel");
        c->Radius = 60.0f;
        c->SRadius = 10.0f;
        c->ForcedFloorDist = 128.0f;
        c->DefAction = c->CreateAction("Relax");
        c->CreateAction("Walk");
        namespace fs = std::filesystem;
        // An array rather than a literal pointer, because mkdtemp writes the generated name over
        // the trailing X characters.
        char folder[] = "/tmp/duskmire-stmov-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        // Remembered before the chdir below; TearDown takes an empty cwd to mean that setup
        // stopped before this point.
        cwd = here;
        std::error_code ec;
        fs::create_directories(root + "/Levels/Crypt", ec);
        fs::copy(ENGINE_TEST_SOURCE_DIR "/../../../data/Levels/Crypt/AI", root + "/Levels/Crypt/AI",
                 fs::copy_options::recursive, ec);
        // The copy sets ec afresh, yet this check covers the folder creation too, since copying
        // into a missing parent folder fails.
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(chdir(folder), 0);
        MountGamePacks("", "");
        // The graph is named by a relative path, which is why the working directory must already
        // be the scratch folder holding the copied data.
        CNodesWorld2D* graph = CNodesWorld2D::Create(-1, "Levels/Crypt", V3D(), 1);
        ASSERT_TRUE(graph && graph->IsLoaded());
    }
    // Runs even when an assertion ended SetUp early, so each step has to cope with members that
    // were never filled in. The state is deleted before the world that holds its character.
    void TearDown() override {
        delete mov;
        CAStar2D::Destroy();
        CNodesWorld2D::Destroy();
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        // Goes back to the old directory before the scratch folder, which was the working
        // directory, is removed.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            ADD_FAILURE() << "cwd";
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    cWorld* world = nullptr;
    // Tests that create this state give it no parent, and the fixture deletes it. It stays null in
    // tests that hang their state under a local parent component.
    WalkingMov* mov = nullptr;
    std::string root, cwd;
};

// Start and goal both lie at z = 900 on opposite sides of the ledge that fills z 800 to 1000, so
// the straight line is blocked and the guard must dip below z = 800 to get past.
TEST_F(AICharStMovCryptTest, AGuardWalksAroundTheLedgeToItsFarSide) {
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 3000, 128, 900, EntityType::WalkChar));
    w->SetActClass("Kestrel");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    mov = new WalkingMov(w, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    // The guard's body is the one the graph's walk test for its class describes.
    PathQueryParams classTest;
    ASSERT_TRUE(CNodesWorld2D::GetInstance()->FindTestWalkOfEntity("Kestrel", &classTest));
    EXPECT_EQ(mov->DescribeBody().rootHeight, classTest.rootHeight);
    EXPECT_EQ(mov->DescribeBody().sphereHeight, classTest.sphereHeight);
    mov->m_moveSpeed = 1.0f;
    const V3D objective(4000, 128, 900);
    ASSERT_TRUE(mov->CreatePath(objective));
    ASSERT_GE(mov->GetPath().size(), 3u) << "the ledge needs a way round";
    EXPECT_TRUE(mov->CheckNextPoint());
    EXPECT_FALSE(mov->m_direct);

    // Which way the heading angle turns the forward direction.
    V3D probe;
    V3DRotateEuler(&probe, V3D(0, 0, -1), V3D(0, 0.5f, 0));
    // Measures the sign convention instead of assuming it: the forward direction -z is turned by a
    // positive angle, and the sign of x tells which way that went. Yaw is then handed times a
    // quarter turn for a heading along +x.
    const float handed = probe.x < 0.0f ? -1.0f : 1.0f;
    float yaw = std::atan2(handed, 0.0f); // facing +x, towards the objective
    sWalkCharControl& ctrl = w->GetControl();
    const float dt = 0.05f, speed = 300.0f, turnRate = 3.0f;
    V3D pos(3000, 128, 900);
    float lowestZ = pos.z;
    bool arrived = false;
    // At most 1200 steps of 0.05 s, or 60 s of walking. With "Walk" at 1 a step covers 300 * 0.05
    // = 15 units, well under the 40-unit arrival radius, so a waypoint is not jumped over.
    for (int step = 0; step < 1200 && !arrived; ++step) {
        // Heading and position are handed to the entity before the state runs, because MoveStep
        // and GetFacingDirection work from the character and not from these locals.
        w->AIWantedAngles = V3D(0, yaw, 0);
        w->SetPosition(pos);
        ai->SetStep(dt);
        mov->MoveStep();
        V3D toNext = mov->GetNextPoint() - pos;
        toNext.y = 0.0f;
        if (toNext.Length() < 40.0f) {
            if (mov->GetNextPoint() == mov->GetObjective()) {
                arrived = true;
                break;
            }
            mov->AdvanceAlongPath();
            // If the new waypoint is also within reach, the state gets one chance to recover a
            // usable one. Failing that, the loop ends with arrived still false and the test
            // reports where the guard stopped.
            if ((mov->GetNextPoint() - pos).Length() < 40.0f && !mov->RecoverNextPoint())
                break;
            continue;
        }
        mov->TurnTowards(toNext, 2.0f);
        mov->SetWalkControl();
        mov->ApplyControlLimits();
        // The stand-in motion: turn by "HRot" (negative turns left), walk along the heading.
        V3D f = ai->GetFacingDirection();
        f.y = 0.0f;
        f = f.Normalized();
        const V3D right(f.z, 0.0f, -f.x);
        // A full "HRot" of 1 turns 1 * 0.05 * 3 = 0.15 radians in a step, about 8.6 degrees, from
        // f towards right.
        const float theta = ctrl.HRot * dt * turnRate;
        const V3D turned = f * std::cos(theta) + right * std::sin(theta);
        // Inverse of the heading convention probed above: facing -z gives atan2(0, 1) = 0, and
        // facing +x gives handed times a quarter turn.
        yaw = std::atan2(handed * turned.x, -turned.z);
        const float cosine = V3DDot(turned, toNext.Normalized());
        // Steps only when the heading is within roughly 45 degrees of the waypoint. At a sharp
        // corner the guard thus turns on the spot instead of swinging wide into the ledge.
        if (cosine > 0.7f)
            pos = pos + turned * (ctrl.Walk * speed * dt);
        lowestZ = std::min(lowestZ, pos.z);
        // Sweeps an upright column through the body: at y = 128 it runs from 68 to 188 with 30
        // around it. The floor, grown to y = 30, stays out of reach, while the tomb and the ledges
        // are tall enough to be hit.
        ASSERT_FALSE(FirstHit(pos - V3D(0, 60, 0), pos + V3D(0, 60, 0), 30.0f, nullptr))
            << "walked into the ledge at " << pos.x << "," << pos.z;
    }
    EXPECT_TRUE(arrived) << "stopped at " << pos.x << "," << pos.z;
    EXPECT_LT(lowestZ, 800.0f) << "went round the ledge";
    EXPECT_GT(pos.x, 3700.0f);
}

} // namespace

namespace {

// Kept static so that the sink, a plain function, can reach it. Lines outlive a test, so a user
// must clear the list first.
std::vector<std::string>& Logged() {
    static std::vector<std::string> lines;
    return lines;
}

void Record(DebugChannel, const char* text, void*) {
    Logged().push_back(text);
}

// Plans the same path twice over the crypt's graph for a class it was not made for. With the graph
// check off the path is still made; with it on, CreatePath refuses.
TEST_F(AICharStMovCryptTest, APathOverAGraphMadeForAnotherClassIsLoggedOrRefused) {
    cActClass* c = RegisterActClass("Ogre");
    c->Radius = 60.0f;
    c->DefAction = c->CreateAction("Relax");
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Brute", 3000, 128, 900, EntityType::WalkChar));
    w->SetActClass("Ogre");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    mov = new WalkingMov(w, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    Logged().clear();
    SetDebugSink(&Record, nullptr);
    const bool logged = mov->CreatePath(V3D(4000, 128, 900));
    EnableCheckGraphAIValue() = 1;
    const bool refused = mov->CreatePath(V3D(4000, 128, 900));
    // The setting and the sink are global, so both are put back before the expectations.
    EnableCheckGraphAIValue() = 0;
    SetDebugSink(nullptr, nullptr);
    EXPECT_TRUE(logged);
    EXPECT_FALSE(refused);
    int lines = 0;
    for (const std::string& l : Logged())
        lines += l.find("ERROR CreatePath: GRAFO UTILIZADO NO CALCULADO para ENTIDAD: Brute TIPO: Ogre") == 0;
    // The sink was active during both calls, so this holds the pair to one such message in total.
    EXPECT_EQ(lines, 1);
}

} // namespace

namespace {

// The flyer hovers at y = 200, first under open space and then under a slab starting at y = 240.
// The open case must come first, since the slab stays in the list once added.
TEST_F(AICharStMovCryptTest, AWaitingFlyerRisesUnlessBlockedAbove) {
    cActClass* c = RegisterActClass("Bat");
    c->Radius = 30.0f;
    c->CanFly = 1;
    c->DefAction = c->CreateAction("Relax");
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Bat", 0, 200, 0, EntityType::WalkChar));
    w->SetActClass("Bat");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    mov = new WalkingMov(w, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    ASSERT_TRUE(ai->CanFly());
    mov->m_moveSpeed = 0.8f;
    sWalkCharControl& ctrl = w->GetControl();
    for (bool roof : {false, true}) {
        SCOPED_TRACE(roof ? "roof" : "open");
        if (roof)
            Boxes().push_back({V3D(-200, 240, -200), V3D(200, 300, 200)});
        mov->m_waiting = true;
        mov->m_strafeSide = 0;
        mov->m_replanAccum = -0.1f; // the timer fires, the re-plan is not yet due
        // Differs from both expected outcomes, 0.8 when rising and 0 when blocked, so a step that
        // left the control alone would fail either way.
        ctrl.Up = 0.5f;
        ai->SetStep(0.3f);
        const bool blocked = mov->MoveStep();
        EXPECT_EQ(blocked, roof);
        EXPECT_FLOAT_EQ(ctrl.Up, roof ? 0.0f : 0.8f);
    }
}

} // namespace

namespace {

// The other character stands on the guard's straight line to its objective. The first judgement
// finds it not strafing and picks a side; the second, with only the other's side changed, must
// drop that side and wait.
TEST_F(AICharStMovCryptTest, ABlockerThatIsItselfStrafingAsideMakesTheCharacterWait) {
    auto walker = [&](const char* name, float z) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 1000, 128, z, EntityType::WalkChar));
        w->SetActClass("Kestrel");
        cAIChar* ai = new cAIChar(w, nullptr, "");
        w->SetAIChar(ai);
        return w;
    };
    cWalkCharEntity* guard = walker("Guard", 300);
    mov = new WalkingMov(guard, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(1000, 128, -700));
    mov->SetNextPoint(V3D(1000, 128, -700));
    cWalkCharEntity* other = walker("Other", 150);
    cAIComponent* otherAI = dynamic_cast<cAIComponent*>(other->GetAIChar());
    ASSERT_NE(otherAI, nullptr);
    WalkingMov* otherMov = new WalkingMov(other, otherAI);
    // Hung under the other's AI so that the guard's judgement can find it there, unlike mov, which
    // has no parent.
    ASSERT_TRUE(otherAI->AddLastSubComp(otherMov));
    otherMov->SetStatus(1);
    bool blocking = false, wait = false;
    // Free to pass: a side is chosen, no waiting.
    EXPECT_TRUE(mov->IsBlockingCandidate(other, &blocking, nullptr, &wait));
    EXPECT_TRUE(blocking);
    EXPECT_FALSE(wait);
    EXPECT_NE(mov->m_strafeSide, 0);
    otherMov->m_strafeSide = 2;
    EXPECT_TRUE(mov->IsBlockingCandidate(other, &blocking, nullptr, &wait));
    EXPECT_TRUE(blocking);
    EXPECT_TRUE(wait);
    EXPECT_TRUE(mov->m_waiting);
    EXPECT_EQ(mov->m_strafeSide, 0);
}

} // namespace

namespace {

// Two walls leave a corridor from x = 900 to 1100 with both characters in its middle, so neither
// side is free. Whether the guard waits then depends on the gap alone, and 15 and 25 lie on either
// side of the limit of 20.
TEST_F(AICharStMovCryptTest, WithBothSidesWalledTheCharacterWaitsOnlyRightBehindTheBlocker) {
    Boxes().push_back({V3D(1100, 0, -900), V3D(1120, 400, 900)});
    Boxes().push_back({V3D(880, 0, -900), V3D(900, 400, 900)});
    auto walker = [&](const char* name, float z) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 1000, 128, z, EntityType::WalkChar));
        w->SetActClass("Kestrel");
        return w;
    };
    cWalkCharEntity* guard = walker("Guard", 300);
    guard->SetAIChar(new cAIChar(guard, nullptr, ""));
    mov = new WalkingMov(guard, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(1000, 128, -700));
    cWalkCharEntity* other = walker("Other", 0);
    for (float gap : {15.0f, 25.0f}) {
        SCOPED_TRACE(gap);
        // The gap is between the bodies' edges, so both radii are added to get the distance
        // between centres; the check two lines down confirms that AIBodyDistance measures it the
        // same way.
        const float d = gap + AIBodyOf(guard).radius + AIBodyOf(other).radius;
        other->SetPosition(V3D(1000, 128, 300 - d));
        ASSERT_NEAR(AIBodyDistance(guard, other), gap, 0.5f);
        mov->SetNextPoint(V3D(1000, 128, -700));
        // The first pass leaves this set, which would spoil the second pass, where it must stay
        // false.
        mov->m_waiting = false;
        bool blocking = false, wait = false;
        const bool judged = mov->IsBlockingCandidate(other, &blocking, nullptr, &wait);
        EXPECT_TRUE(blocking);
        EXPECT_EQ(mov->m_strafeSide, 0);
        // At the wider gap the other still counts as blocking, yet the judgement itself comes back
        // false.
        EXPECT_EQ(judged, gap < 20.0f);
        EXPECT_EQ(wait, gap < 20.0f);
        EXPECT_EQ(mov->m_waiting, gap < 20.0f);
    }
}

} // namespace

namespace {

// Stands in for the owner of a state and keeps its events in the order they arrive. Tests compare
// the whole list, so a repeated or misplaced event fails as well as a missing one.
class GoToParent : public cAIComponent {
public:
    using cAIComponent::cAIComponent;
    bool OnChildEvent(int event, cAIComponent* child) override {
        (void)child;
        events.push_back(event);
        return true;
    }
    std::vector<int> events;
};

// The go-to state plans over the crypt's graph and walks there with a
// motion that plays only its "Walk" and "HRot" controls.
TEST_F(AICharStMovCryptTest, AGoToStateWalksItsPathAndArrives) {
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 200, 128, 500, EntityType::WalkChar));
    w->SetActClass("Kestrel");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    // Local to the test, so it is destroyed before TearDown deletes the world and the characters
    // in it.
    auto parent = std::make_unique<GoToParent>(w, nullptr);
    stGoToParams params;
    params.Set(V3D(1800, 128, -500), 1.0f, false, false, -1.0f);
    auto* go = new cAICharStGoTo(w, parent.get(), params);
    ASSERT_TRUE(parent->AddLastSubComp(go));
    ASSERT_TRUE(go->OnActivate());
    ASSERT_GE(go->GetPath().size(), 2u);

    V3D probe;
    V3DRotateEuler(&probe, V3D(0, 0, -1), V3D(0, 0.5f, 0));
    const float handed = probe.x < 0.0f ? -1.0f : 1.0f;
    float yaw = std::atan2(handed, 0.0f);
    sWalkCharControl& ctrl = w->GetControl();
    const float dt = 0.05f, speed = 300.0f, turnRate = 3.0f;
    V3D pos(200, 128, 500);
    for (int step = 0; step < 1500 && go->GetStatus() != AI_STATUS_TERMINATE; ++step) {
        w->AIWantedAngles = V3D(0, yaw, 0);
        w->SetPosition(pos);
        ai->SetStep(dt);
        ASSERT_TRUE(go->PeriodicTick());
        // The controls are read only after both the tick and its follow-up have run, the same
        // order in every step.
        go->PostUpdate();
        V3D f = ai->GetFacingDirection();
        f.y = 0.0f;
        f = f.Normalized();
        const V3D right(f.z, 0.0f, -f.x);
        const float theta = ctrl.HRot * dt * turnRate;
        const V3D turned = f * std::cos(theta) + right * std::sin(theta);
        yaw = std::atan2(handed * turned.x, -turned.z);
        // As the walk animation would: steps only roughly toward the waypoint.
        V3D toNext = go->GetNextPoint() - pos;
        toNext.y = 0.0f;
        // This loop has no arrival radius of its own, so the guard may stand exactly on the
        // waypoint; the length check avoids normalizing a zero vector.
        if (toNext.Length() > 0.0f && V3DDot(turned, toNext.Normalized()) > 0.7f)
            pos = pos + turned * (ctrl.Walk * speed * dt);
        ASSERT_FALSE(FirstHit(pos - V3D(0, 60, 0), pos + V3D(0, 60, 0), 30.0f, nullptr))
            << "walked into a wall at " << pos.x << "," << pos.z;
    }
    EXPECT_EQ(parent->events, std::vector<int>({EVENT_OBJECTIVE_REACHED, EVENT_COMPLETED}))
        << "stopped at " << pos.x << "," << pos.z;
    EXPECT_LT((pos - V3D(1800, 128, -500)).Length(), 100.0f);
}

// A lost path next to the graph completes at its first check, while its
// go-to child is still walking.
TEST_F(AICharStMovCryptTest, ALostPathNextToTheGraphCompletesAtOnce) {
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 3000, 128, 900, EntityType::WalkChar));
    w->SetActClass("Kestrel");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    auto parent = std::make_unique<GoToParent>(w, nullptr);
    stLostPathParams params;
    params.Set(V3D(2000, 128, 500), 1.0f);
    auto* lost = new cAICharStLostPath(w, parent.get(), params);
    ASSERT_TRUE(parent->AddLastSubComp(lost));
    ASSERT_TRUE(lost->OnActivate());
    ASSERT_NE(lost->FindSubComponent("GO TO CHAR STATE", true, 15), nullptr);
    ai->SetStep(0.25f);
    EXPECT_TRUE(lost->PeriodicTick());
    EXPECT_EQ(parent->events, std::vector<int>({EVENT_COMPLETED}));
    EXPECT_EQ(lost->GetStatus(), AI_STATUS_TERMINATE);
}

} // namespace

namespace {

// Behind the wall the orient-entity state stands still; once the target
// steps into view the next sight check turns the character again.
bool BoxPhysicsLine(const V3D& a, const V3D& b, V3D* point, sPhysicsLineHit*, bool, unsigned) {
    *point = b;
    return FirstHit(a, b, 0.0f, point);
}

TEST_F(AICharStMovCryptTest, AnOrientEntityStateStandsStillWhileItsTargetIsHidden) {
    SetWorldLine3DPhysicsTestHook(&BoxPhysicsLine);
    // TearDown does not clear this hook. A destructor does it even when a failed assertion leaves
    // the test early.
    struct Unhook {
        ~Unhook() { SetWorldLine3DPhysicsTestHook(nullptr); }
    } unhook;
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 4900, 128, 0, EntityType::WalkChar));
    w->SetActClass("Kestrel");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    // At x = 6000 the target stands beyond the end wall, which fills x 5000.2 to 5400, so the line
    // from the guard at 4900 is cut.
    auto* target = static_cast<cWalkCharEntity*>(world->CreateEntity("Target", 6000, 128, 0, EntityType::WalkChar));
    target->SetActClass("Kestrel");
    auto parent = std::make_unique<GoToParent>(w, nullptr);
    stOrientEntParams params;
    params.Set(target, 2.0f);
    auto* orient = new cAICharStOrientEnt(w, parent.get(), params);
    ASSERT_TRUE(parent->AddLastSubComp(orient));
    ASSERT_TRUE(orient->OnActivate());
    EXPECT_FALSE(orient->IsInSight());
    sWalkCharControl& ctrl = w->GetControl();
    // Non-zero beforehand, so the zeros expected below prove that the tick cleared the controls.
    ctrl.HRot = ctrl.Walk = 0.5f;
    ai->SetStep(0.05f);
    EXPECT_TRUE(orient->PeriodicTick());
    EXPECT_EQ(ctrl.HRot, 0.0f);
    EXPECT_EQ(ctrl.Walk, 0.0f);
    // In view behind the character: the sight check within 0.2 s finds it.
    target->SetPosition(V3D(4900, 128, 600));
    bool seen = false;
    // Five ticks of 0.05 s make 0.25 s, enough to include one sight check. The loop stops on the
    // tick that sees the target, so the turn must show up in that same tick.
    for (int i = 0; i < 5 && !seen; ++i) {
        EXPECT_TRUE(orient->PeriodicTick());
        seen = orient->IsInSight();
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(ctrl.HRot, 0.0f);
    EXPECT_TRUE(parent->events.empty());
}

// A guard chases a target that walks round the tomb in the middle of the
// hall and keeps it within its band once it has caught up.
TEST_F(AICharStMovCryptTest, AChaserFollowsATargetRoundTheTombWithinItsBand) {
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 1200, 128, 0, EntityType::WalkChar));
    w->SetActClass("Kestrel");
    cAIChar* ai = new cAIChar(w, nullptr, "");
    w->SetAIChar(ai);
    auto* target = static_cast<cWalkCharEntity*>(world->CreateEntity("Target", 2000, 128, 400, EntityType::WalkChar));
    target->SetActClass("Kestrel");
    auto parent = std::make_unique<GoToParent>(w, nullptr);
    stChaseParams params;
    params.Set(target, 150.0f, 400.0f, 1.0f, 3.0f, true);
    auto* chase = new cAICharStChase(w, parent.get(), params);
    ASSERT_TRUE(parent->AddLastSubComp(chase));
    ASSERT_TRUE(chase->OnActivate());

    V3D probe;
    V3DRotateEuler(&probe, V3D(0, 0, -1), V3D(0, 0.5f, 0));
    const float handed = probe.x < 0.0f ? -1.0f : 1.0f;
    float yaw = std::atan2(handed, 0.0f);
    sWalkCharControl& ctrl = w->GetControl();
    const float dt = 0.05f, speed = 300.0f, turnRate = 3.0f, targetSpeed = 120.0f;
    const V3D corners[] = {V3D(3000, 128, 400), V3D(3000, 128, -400), V3D(2000, 128, -400), V3D(2000, 128, 400)};
    int corner = 0;
    V3D pos(1200, 128, 0), targetPos(2000, 128, 400);
    float worstGap = 0.0f, nearest = 1e9f;
    for (int step = 0; step < 1200; ++step) {
        // The target walks its round.
        V3D leg = corners[corner] - targetPos;
        // Moves on to the next corner when less than one step of 6 units remains. The target
        // neither overshoots nor ends up normalizing a zero-length leg.
        if (leg.Length() < targetSpeed * dt) {
            corner = (corner + 1) % 4;
            leg = corners[corner] - targetPos;
        }
        targetPos = targetPos + leg.Normalized() * (targetSpeed * dt);
        target->SetPosition(targetPos);

        w->AIWantedAngles = V3D(0, yaw, 0);
        w->SetPosition(pos);
        ai->SetStep(dt);
        ASSERT_TRUE(chase->PeriodicTick());
        chase->PostUpdate();
        // Reaching the target may be reported, but a completion or failure event as the latest one
        // ends the test, since the chase is meant to go on.
        ASSERT_TRUE(parent->events.empty() || parent->events.back() == EVENT_OBJECTIVE_REACHED);
        // The stand-in motion: "HRot" turns, "Walk" moves along the heading
        // (backwards when negative), "Str" sideways.
        V3D f = ai->GetFacingDirection();
        f.y = 0.0f;
        f = f.Normalized();
        const V3D right(f.z, 0.0f, -f.x);
        const float theta = ctrl.HRot * dt * turnRate;
        const V3D turned = f * std::cos(theta) + right * std::sin(theta);
        yaw = std::atan2(handed * turned.x, -turned.z);
        // In direct mode the chaser heads for the target itself, so the heading test must use the
        // target's position in place of the path's waypoint.
        V3D toNext = chase->IsDirectMode() ? targetPos - pos : chase->GetNextPoint() - pos;
        toNext.y = 0.0f;
        const V3D side(turned.z, 0.0f, -turned.x);
        V3D next = pos + side * (ctrl.Str * speed * dt);
        // Backing away skips the heading test, as a backward step does not lead towards the
        // waypoint.
        if (ctrl.Walk < 0.0f || (toNext.Length() > 0.0f && V3DDot(turned, toNext.Normalized()) > 0.7f))
            next = next + turned * (ctrl.Walk * speed * dt);
        // Blocked moves slide along the wall, as the character's motion does.
        const V3D tries[] = {next, V3D(next.x, pos.y, pos.z), V3D(pos.x, pos.y, next.z)};
        for (const V3D& t : tries)
            if (!FirstHit(t - V3D(0, 60, 0), t + V3D(0, 60, 0), 30.0f, nullptr)) {
                pos = t;
                break;
            }
        // Written again after the move so that the gap is measured from where the chaser now
        // stands.
        w->SetPosition(pos);
        const float gap = ai->GetDistanceTo(target);
        // The first 15 s are left out, as the chaser needs them to catch up; the nearest distance
        // counts from the start.
        if (step > 300)
            worstGap = std::max(worstGap, gap);
        nearest = std::min(nearest, gap);
    }
    EXPECT_EQ(chase->GetStatus() & (AI_STATUS_FAILED | AI_STATUS_TERMINATE), 0);
    // The band's outer edge is 400, so 550 is the most the gap may reach once the chaser has
    // caught up.
    EXPECT_LT(worstGap, params.fMaxDist + 150.0f) << "fell behind; at " << pos.x << "," << pos.z;
    EXPECT_GT(nearest, 0.0f) << "ran into the target";
    EXPECT_FALSE(parent->events.empty()) << "reported reaching the target";
}

} // namespace


namespace {

// A character standing on the arc of the side tried first closes that side
// (its room test stops at the point beside it), drawn or not, and the
// avoidance goes round the other side.
TEST_F(AICharStMovCryptTest, ACharacterOnTheFirstSidesArcSendsTheAvoidanceRoundTheOther) {
    auto walker = [&](const char* name, float x, float z) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, 128, z, EntityType::WalkChar));
        w->SetActClass("Kestrel");
        w->SetAIChar(new cAIChar(w, nullptr, ""));
        return w;
    };
    cWalkCharEntity* guard = walker("Guard", 1000, 300);
    mov = new WalkingMov(guard, nullptr);
    ASSERT_TRUE(mov->OnActivate());
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(1000, 128, -700));
    cWalkCharEntity* other = walker("Other", 1000, 150);
    bool blocking = false, wait = false;
    // Clears the chosen side, the waypoint and the recorded points before each judgement, so that
    // one verdict does not carry over into the next.
    auto judge = [&]() {
        mov->SetNextPoint(V3D(1000, 128, -700));
        mov->m_strafeSide = 0;
        mov->m_debugCollisions.clear();
        return mov->IsBlockingCandidate(other, &blocking, nullptr, &wait);
    };
    ASSERT_TRUE(judge());
    // Establishes that side 2 is preferred while the way is free. Without this, ending on side 1
    // later would not show that the bystander caused it.
    ASSERT_EQ(mov->m_strafeSide, 2);
    // Side 2 passes on +x: the bystander stands where its arc crosses x.
    const float clearance = mov->GetPassClearance(other);
    cWalkCharEntity* bystander = walker("Bystander", 1000 + clearance, 150);
    const int savedShow = ShowShirkAIValue();
    // Side 1 must come out with drawing off and on. The pass with drawing on comes last, so the
    // points examined below belong to it.
    for (int show : {0, 1}) {
        SCOPED_TRACE(show);
        ShowShirkAIValue() = show;
        EXPECT_TRUE(judge());
        EXPECT_TRUE(blocking);
        EXPECT_FALSE(wait);
        EXPECT_EQ(mov->m_strafeSide, 1);
    }
    // Drawn: side 2's points (x beyond the start) end at the one beside the bystander.
    const std::vector<V3D>& points = mov->m_debugCollisions;
    size_t last = 0;
    // Follows the unbroken run of points on side 2, allowing half a unit around the start line x =
    // 1000. Index 0 is skipped, and last ends on the run's final point.
    for (size_t i = 1; i < points.size() && points[i].x > 1000.5f; ++i)
        last = i;
    ASSERT_GT(last, 1u);
    const V3D at = PositionOf(bystander);
    auto flat = [&](const V3D& p) { return std::hypot(p.x - at.x, p.z - at.z); };
    // Two bodies touch when their centres are this far apart, so the run's last point must be
    // nearer than that to the bystander.
    const float reach = AIBodyOf(bystander).radius + AIBodyOf(guard).radius;
    EXPECT_LT(flat(points[last]), reach);
    for (size_t i = 0; i < last; ++i)
        EXPECT_GT(flat(points[i]), flat(points[last]));
    // At least two points must follow for the other side: with last = 4 the list needs 7 entries,
    // and those from index 5 on may not stray back to +x.
    EXPECT_GT(points.size(), last + 2);
    for (size_t i = last + 1; i < points.size(); ++i)
        EXPECT_LE(points[i].x, 1000.5f);
    ShowShirkAIValue() = savedShow;
}

} // namespace
