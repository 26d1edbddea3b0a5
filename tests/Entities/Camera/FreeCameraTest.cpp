// The free camera: its limit blend, height and distance limits, facing
// cone, automatic target choice, passive copying and the sweep out of walls,
// driven through a follow camera that looks through it at a player.
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/FreeCamera.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "World/WorldTestUtil.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The camera treats it as a walking character; the tests' player.
class FreeWalker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 0; }
};

// A hostile walking character on the world's walking list.
class FreeHostile : public cWithLifeEntity {
public:
    FreeHostile(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
        walk.element = this;
        SetLife(100);
        if (cWorld* w = GetWorld())
            w->LinkWalking(&walk);
    }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cWithLifeEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 4; }
    cLinkNode walk;
};

// The player's camera inputs as the walking character would report them.
sWalkCharCameraInputs g_inputs;

// A wall across z = -300: segments that cross it stop there.
bool FreeWall(const V3D& a, const V3D& b, V3D* point, sWorldLineHit*, unsigned) {
    const float da = a.z + 300.0f, db = b.z + 300.0f;
    if (da * db >= 0.0f) {
        if (point)
            *point = b;
        return false;
    }
    if (point)
        *point = a + (b - a) * (da / (da - db));
    return true;
}

class FreeCamTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        saved = CamV();
        g_inputs = sWalkCharCameraInputs();
        WorldServices().playerIndex = [](cEntity* e) { return std::strcmp(e->GetName(), "Hero") ? -1 : 0; };
        WorldServices().walkingLink = [](cEntity* e) { return &static_cast<FreeHostile*>(e)->walk; };
        WorldServices().walkCharCameraInputs = [](cEntity*, sWalkCharCameraInputs* out) {
            *out = g_inputs;
            return true;
        };
        hero = new FreeWalker("Hero", 0, 0, 0);
        follow = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
        follow->SetTarget(hero);
        fc = static_cast<cFreeCameraEntity*>(world->CreateEntity("Free", 0, 0, -800, EntityType::FreeCam));
        world->GetTimer().SetTime(0.05f); // a cut: no switch blend
        follow->SetFixedCamera(fc);
    }
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        CamV() = saved;
        WorldTest::TearDown();
    }
    void Step(float dt) {
        world->GetTimer().Update(dt);
        fc->Update();
    }
    V3D Position(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    // Height limits that never act, so distances and orbits show alone.
    void NoHeightLimits() {
        fc->MaxAngleSin = 1.0f;
        fc->MinAngleSin = -1.0f;
    }
    CameraVars saved;
    FreeWalker* hero = nullptr;
    cFollowCamEntity* follow = nullptr;
    cFreeCameraEntity* fc = nullptr;
};

TEST_F(FreeCamTest, IsMadeByItsTypeAndServesItsMembers) {
    EXPECT_TRUE(fc->IsTypeHash(EntityType::FxCm));
    EXPECT_TRUE(fc->IsTypeName("FreeCam"));
    EXPECT_EQ(fc->CollisionMask, 14u);
    bool dyn = true;
    ASSERT_TRUE(fc->AccessBool("bDynCollide", &dyn, true));
    EXPECT_EQ(fc->CollisionMask, 0x40Eu);
    double bad = NAN;
    EXPECT_FALSE(fc->AccessFloat("NearDistance", &bad, true));
    EXPECT_EQ(fc->NearDistance, 500.0f);
    EXPECT_GE(CountLines("WARNING : 'Free' NearDistance"), 1);
}

TEST_F(FreeCamTest, DoInterpTgtBlendsTheLimitsAlongTheSmoothCurve) {
    // Other letters and bad numbers do nothing; a time of 0 changes nothing.
    EXPECT_EQ(Call(fc, "DoInterpTgt", "ffff", {"2", "700", "1500", "0.9"}), 0);
    EXPECT_EQ(Call(fc, "DoInterpTgt", "fffff", {"2", "nan", "1500", "0.9", "0.4"}), 0);
    EXPECT_EQ(Call(fc, "DoInterpTgt", "fffff", {"0", "700", "1500", "0.9", "0.4"}), 0);
    Step(0.5f);
    EXPECT_EQ(fc->NearDistance, 500.0f);
    EXPECT_EQ(fc->FarDistance, 1000.0f);
    Call(fc, "DoInterpTgt", "fffff", {"2", "700", "1500", "0.9", "0.4"});
    Step(1.0f);
    EXPECT_NEAR(fc->NearDistance, 600.0f, 1e-3);
    EXPECT_NEAR(fc->FarDistance, 1250.0f, 1e-3);
    EXPECT_NEAR(fc->MinAngleSin, (0.8660254f + 0.9f) / 2, 1e-5);
    EXPECT_NEAR(fc->MaxAngleSin, (0.5f + 0.4f) / 2, 1e-5);
    Step(0.5f); // s(0.75) = 0.84375
    EXPECT_NEAR(fc->NearDistance, 500.0f + 200.0f * 0.84375f, 1e-3);
    Step(5.0f);
    EXPECT_NEAR(fc->NearDistance, 700.0f, 1e-4);
}

TEST_F(FreeCamTest, TheLowerHeightLimitIsTestedAfterTheUpperOne) {
    // Direction with a vertical component of 0.7 at distance 800.
    const float h = std::sqrt(1.0f - 0.49f);
    fc->SetPosition(V3D(h * 800.0f, 0.7f * 800.0f, 0));
    Step(0.02f);
    // The upper limit puts it at 0.5·d; the lower one then at 0.866 of the new distance.
    const float horizontal = h * 800.0f;
    const float d1 = std::sqrt(horizontal * horizontal + 400.0f * 400.0f);
    const V3D p = Position(fc);
    EXPECT_NEAR(p.y, 0.8660254f * d1, 0.05f);
    EXPECT_NEAR(p.x, horizontal, 0.05f);
}

TEST_F(FreeCamTest, DistanceIsHeldBetweenNearAndFar) {
    NoHeightLimits();
    struct Case {
        float from, to;
    } cases[] = {{2000, 1000}, {100, 500}, {700, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        fc->SetPosition(V3D(0, 0, -c.from));
        Step(0.02f);
        const V3D p = Position(fc);
        EXPECT_NEAR(p.z, -c.to, 0.01f);
        EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        V3D cam;
        fc->GetCameraPosition(&cam, V3D(1, 2, 3));
        EXPECT_NEAR(cam.z, -c.to, 0.01f) << "no wall: the camera stands there";
    }
}

TEST_F(FreeCamTest, OrbitsOnlyWhenTheTargetLeavesTheFacingCone) {
    NoHeightLimits();
    FreeHostile* guard = new FreeHostile("Guard", 0, 0, 0);
    fc->TargetName = "Guard";
    struct Case {
        V3D guardAt;
        bool orbits;
    } cases[] = {{V3D(50, 0, 800), false}, {V3D(0, 0, 800), false}, {V3D(1500, 0, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guardAt.x);
        guard->SetPosition(c.guardAt);
        guard->Interpolate(false, 0.0f);
        fc->SetPosition(V3D(0, 0, -800));
        Step(0.1f);
        const V3D p = Position(fc);
        if (c.orbits) {
            EXPECT_GT(std::fabs(p.x), 1.0f);
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 800.0f, 0.1f) << "an orbit keeps the distance";
        } else {
            EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        }
    }
    // Without a target the player's turn input orbits it.
    fc->TargetName.clear();
    g_inputs.cameraTurn = 1.0f;
    fc->SetPosition(V3D(0, 0, -800));
    Step(0.1f);
    EXPECT_NEAR(Position(fc).x, -800.0f * std::sin(0.1f), 0.05f);
}

TEST_F(FreeCamTest, AutomaticChoiceWaitsBetweenChoices) {
    NoHeightLimits();
    fc->bAutoChooseTarget = true;
    CamV().ToNextAutoChooseTime = 0.5f;
    FreeHostile* nearGuard = new FreeHostile("Near", 0, 0, 300);
    new FreeHostile("Far", 0, 0, 900);
    Step(0.1f);
    EXPECT_EQ(fc->TargetName, "Near") << "the nearest living hostile";
    nearGuard->SetLife(0);
    // Dead target: the choice waits for the timer of its last choice.
    float waited = 0.0f;
    while (fc->TargetName == "Near" && waited < 2.0f) {
        Step(0.1f);
        waited += 0.1f;
    }
    EXPECT_EQ(fc->TargetName, "Far");
    EXPECT_NEAR(waited, 0.6f, 0.11f);
    // A name that is no walking character is emptied.
    fc->TargetName = "Eye";
    nearGuard->SetLife(100);
    bool flag = true;
    EXPECT_EQ(fc->GetFollowedCharacter(hero, &flag), nullptr);
    EXPECT_EQ(fc->TargetName, "");
    EXPECT_FALSE(flag);
}

TEST_F(FreeCamTest, CopiesTheFollowCameraWhileAnotherCameraIsCurrent) {
    cFixedViewCameraEntity* other =
        static_cast<cFixedViewCameraEntity*>(world->CreateEntity("Other", 0, 0, 0, EntityType::FixCam));
    world->GetTimer().SetTime(0.05f);
    follow->SetFixedCamera(other);
    fc->SetFollowCamera("Eye");
    follow->GetCamera()->position = V3D(11, 22, 33);
    Step(0.1f);
    const V3D p = Position(fc);
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.y, 22.0f);
    EXPECT_EQ(p.z, 33.0f);
}

TEST_F(FreeCamTest, AWallNearerThanNearDistanceLiftsTheCamera) {
    NoHeightLimits();
    SetWorldLine3DTestHook(&FreeWall);
    fc->SetPosition(V3D(0, 0, -800));
    Step(0.02f);
    // The entity keeps the near distance behind the wall; the camera stands at
    // the wall, lifted by (500 - 300) / 500 of the safe height.
    const V3D p = Position(fc);
    EXPECT_NEAR(p.z, -500.0f, 0.01f);
    V3D cam;
    fc->GetCameraPosition(&cam, V3D());
    EXPECT_NEAR(cam.z, -300.0f, 0.01f);
    EXPECT_NEAR(cam.y, 60.0f, 0.01f);
    EXPECT_EQ(fc->GetDispDistance(), 0.0f) << "no target";
    // A wall beyond the near distance: both stand at it.
    fc->NearDistance = 200.0f;
    fc->SetPosition(V3D(0, 0, -800));
    Step(0.02f);
    EXPECT_NEAR(Position(fc).z, -300.0f, 0.01f);
    fc->GetCameraPosition(&cam, V3D());
    EXPECT_NEAR(cam.y, 0.0f, 0.01f);
}

} // namespace
