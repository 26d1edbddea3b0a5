// The mandrake: when it sinks (the target's facing and distance, the timer),
// where it surfaces (distances, the "Equilibrium" set, web surfaces), its
// joker, its unset respawn point, what it refuses while under ground, its
// light hits, the way it faces when it comes up and its debug sphere.
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIFactory.h"
#include "Engine3d/Render/DebugDraw.h"
#include "SinkArena.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// The debug lines drawn in the respawn sphere's colour, and their farthest point from the respawn point.
int g_sphereLines = 0;
V3D g_sphereCentre;
float g_sphereReach = 0.0f;
void SphereSink(const V3D* points, int count, uint32_t colour) {
    if ((colour & 0xFFFFFF) != 0xFF00FF)
        return;
    ++g_sphereLines;
    for (int i = 0; i < count; ++i)
        g_sphereReach = std::max(g_sphereReach, (points[i] - g_sphereCentre).Length());
}

class AIMandrakeTest : public SinkArena {
protected:
    void SetUp() override {
        SinkArena::SetUp();
        crew::FloorY() = -10.0f;
        mandrake = Mandrake("Mandrake1", 0, 1000);
        Steps(1);
    }
    // Chasing the player, with its teleport check due.
    void ChasingAndDue() {
        Engaging(mandrake);
        ASSERT_TRUE(mandrake->StartChase());
        mandrake->teleportTimer = mandrake->teleportInterval;
    }
    V3D RespawnRead() {
        double x = 0, y = 0, z = 0;
        EXPECT_TRUE(mandrake->AccessVector3("NewPosRespawn", &x, &y, &z, false));
        return V3D(float(x), float(y), float(z));
    }
    cAIMandrake* mandrake = nullptr;
};

TEST_F(AIMandrakeTest, DescriptionsMembersAndFactory) {
    for (const char* d : {"MANDRAKE CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(mandrake->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(mandrake->GetShirkMargin(), 100.0f);
    EXPECT_FALSE(mandrake->TrySpecialAttack());
    EXPECT_GE(mandrake->teleportInterval, 1.0f);
    EXPECT_LE(mandrake->teleportInterval, 4.0f);
    EXPECT_LE(mandrake->teleportTimer, mandrake->teleportInterval);
    // The respawn point reads as three largest floats and cannot be written.
    const V3D unset = RespawnRead();
    EXPECT_EQ(unset.x, FLT_MAX);
    EXPECT_EQ(unset.y, FLT_MAX);
    EXPECT_EQ(unset.z, FLT_MAX);
    double x = 1, y = 2, z = 3;
    EXPECT_FALSE(mandrake->AccessVector3("NewPosRespawn", &x, &y, &z, true));
    bool on = true;
    EXPECT_TRUE(mandrake->AccessBool("bDisappearing", &on, true));
    EXPECT_TRUE(mandrake->bDisappearing);
    // Its do-action state.
    stDoActionParams p;
    const char* desc = "DO ACTION ENT ENEMY";
    cAIComponent* s = mandrake->CreateState(&desc, &p, mandrake);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntMandrake*>(s), nullptr);
    const char* own = "DO ACTION ENT MANDRAKE";
    EXPECT_TRUE(s->IsThisYourDesc(&own));
    delete s;
    // The script methods answer that they exist; other signatures go to the base.
    for (const char* m : {"AfterAppear", "AfterDisappear", "OnEntityDeactivated", "ForceDisappearing"})
        EXPECT_EQ(mandrake->CallFunction(m, nullptr, nullptr), 1) << m;
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Mandrake";
    cWalkCharEntity* w = Walker("Mandrake9", "Mandrake", 300, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIMandrake*>(w->GetAIChar()), nullptr);
}

// A target 1000 away facing the mandrake is within its limit (2000); turned
// away the limit is 700 and the mandrake sinks with a joker where it will rise.
TEST_F(AIMandrakeTest, TeleportsOnlyWhenTheTargetTurnsAway) {
    ChasingAndDue();
    player->SetAngles(V3D(0, kPi, 0));
    EXPECT_EQ(mandrake->ChaseLimit(player), 2000.0f);
    mandrake->TeleportStep(0.0f);
    EXPECT_FALSE(mandrake->bDisappearing);
    EXPECT_EQ(mandrake->teleportInterval, 0.25f);
    EXPECT_EQ(mandrake->GetJoker(), nullptr);
    EXPECT_FALSE(mandrake->HasRespawnPoint());

    player->SetAngles(V3D(0, 0, 0));
    EXPECT_EQ(mandrake->ChaseLimit(player), 700.0f);
    mandrake->TeleportStep(0.0f);
    EXPECT_TRUE(mandrake->bDisappearing);
    EXPECT_EQ(Action(mandrake), "Disappear");
    EXPECT_EQ(mandrake->teleportTimer, 0.0f);
    EXPECT_GE(mandrake->teleportInterval, 1.0f);
    cEntity* joker = mandrake->GetJoker();
    ASSERT_NE(joker, nullptr);
    EXPECT_STREQ(joker->GetName(), "Joker");
    auto* living = dynamic_cast<cWithLifeEntity*>(joker);
    ASSERT_NE(living, nullptr);
    EXPECT_TRUE(living->IsInvulnerable());
    EXPECT_STREQ(living->GetActClassName(), "Mandrake");
    EXPECT_EQ(Calls(), "Mandrake.MandrakeJokerCreated(Joker);");
    // The point lies in front of the player (facing -z), the joker on it.
    const V3D at = RespawnRead();
    EXPECT_LT(at.z, -250.0f);
    V3D j;
    joker->GetPosition(&j);
    EXPECT_NEAR(j.x, at.x, 1.0f);
    EXPECT_NEAR(j.z, at.z, 1.0f);
    // Under ground: no engaging, no attack, no second teleport even when due.
    EXPECT_FALSE(mandrake->CanEngage());
    EXPECT_FALSE(mandrake->CanAttackNow());
    mandrake->teleportTimer = 100.0f;
    mandrake->TeleportStep(1.0f);
    EXPECT_EQ(mandrake->teleportTimer, 100.0f);
    EXPECT_EQ(mandrake->GetJoker(), joker);
    // The end of the sinking: the joker goes once, the mandrake rises there.
    EXPECT_EQ(Call(mandrake, "AfterDisappear"), 0);
    EXPECT_EQ(mandrake->GetJoker(), nullptr);
    EXPECT_EQ(Action(mandrake), "Appear");
    EXPECT_TRUE(mandrake->bDisappearing);
    EXPECT_EQ(Call(mandrake, "AfterAppear"), 0);
    EXPECT_FALSE(mandrake->bDisappearing);
    Steps(1);
    EXPECT_EQ(world->FindEntity("Joker"), nullptr);
}

// The check keeps the chase state it found; a chase that goes, or a new one, is seen.
TEST_F(AIMandrakeTest, TheTeleportCheckFollowsItsChaseState) {
    ChasingAndDue();
    player->SetAngles(V3D(0, kPi, 0));
    mandrake->TeleportStep(0.0f);
    EXPECT_EQ(mandrake->teleportInterval, 0.25f) << "checked and refused";
    mandrake->teleportInterval = 5.0f;
    mandrake->teleportTimer = 5.0f;
    ASSERT_TRUE(mandrake->EnterRequestedState("STATIC STATE", nullptr));
    ASSERT_EQ(mandrake->FindSubComponent("CHASE CHAR STATE", false, 15), nullptr);
    mandrake->TeleportStep(0.0f);
    EXPECT_EQ(mandrake->teleportInterval, 5.0f) << "no chase, no check";
    ASSERT_TRUE(mandrake->StartChase());
    player->SetAngles(V3D(0, 0, 0));
    mandrake->TeleportStep(0.0f);
    EXPECT_TRUE(mandrake->bDisappearing);
}

TEST_F(AIMandrakeTest, SurfacingDistancesFollowTheTargetsInput) {
    for (int i = 0; i < 50; ++i) {
        const float still = mandrake->SurfacingDistance(player);
        EXPECT_GE(still, 300.0f);
        EXPECT_LE(still, 800.0f);
    }
    player->GetControl().Walk = 1.0f;
    player->GetControl().Str = 1.0f; // beyond full input counts as full
    for (int i = 0; i < 50; ++i) {
        const float running = mandrake->SurfacingDistance(player);
        EXPECT_GE(running, 1500.0f);
        EXPECT_LE(running, 2000.0f);
    }
}

// No point while the player balances or where the floor is a web; and the
// attack during the balance becomes a new chase instead of damage.
TEST_F(AIMandrakeTest, NoPointInEquilibriumOrOnAWeb) {
    ChasingAndDue();
    auto* chase = dynamic_cast<cAICharStChase*>(mandrake->FindSubComponent("CHASE CHAR STATE", false, 15));
    ASSERT_NE(chase, nullptr);
    V3D out;
    EXPECT_TRUE(mandrake->FindRespawnPoint(chase, &out));
    sink::WebSurface() = "WEB_EQ";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(mandrake->FindRespawnPoint(chase, &out));
    sink::WebSurface() = "WOOD";
    EXPECT_TRUE(mandrake->FindRespawnPoint(chase, &out));
    sink::WebSurface().clear();
    player->SetActionSet("Equilibrium");
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(mandrake->FindRespawnPoint(chase, &out));
    EXPECT_FALSE(mandrake->FindRespawnPoint(nullptr, &out));
    // Turned away and due, still nothing: the check repeats every 0.25 s.
    mandrake->TeleportStep(0.0f);
    EXPECT_FALSE(mandrake->bDisappearing);
    EXPECT_EQ(mandrake->teleportInterval, 0.25f);
    // Its attack: no damage while the player balances.
    Put(mandrake, "Attack");
    mandrake->DamageStep();
    EXPECT_EQ(Calls(), "");
    player->SetActionSet("");
    mandrake->DamageStep();
    EXPECT_EQ(Calls().rfind("Mandrake.DoDamage(Mandrake1,", 0), 0u);
}

TEST_F(AIMandrakeTest, LightHitsPlayAsHardAndCrazyPlaysHitCrazy) {
    EXPECT_TRUE(mandrake->PlayHitReaction(0, 1));
    EXPECT_EQ(Action(mandrake), "HitHardFront");
    Put(mandrake, "Relax");
    EXPECT_TRUE(mandrake->PlayHitReaction(0, 2));
    EXPECT_EQ(Action(mandrake), "HitHardFront");
    mandrake->bIsCrazy = true;
    EXPECT_TRUE(mandrake->PlayHitReaction(0, 3));
    EXPECT_EQ(Action(mandrake), "HitCrazy");
    mandrake->bIsCrazy = false;
}

// Rising 1000 along +z from its target, the direction to the target is -z:
// yaw pi, so its facing (0, 0, -1) turned by pi points +z, away from it.
TEST_F(AIMandrakeTest, ResurfacesFacingAwayFromItsTarget) {
    mandrake->respawnPoint = V3D(0, 0, 1000);
    mandrake->Resurface();
    const V3D angles = mandrake->GetWalkChar()->GetAngles();
    EXPECT_NEAR(std::fabs(angles.y), kPi, 1e-4f);
    V3D p;
    mandrake->GetEntity()->GetPosition(&p);
    EXPECT_NEAR(p.z, 1000.0f, 1.0f);
    EXPECT_EQ(Action(mandrake), "Appear");
    EXPECT_FALSE(mandrake->bIgnoredByFairy);
}

// With "ShowMandrakeAI" 1 the respawn sphere is drawn, at the respawn point,
// only once a teleport has set it.
TEST_F(AIMandrakeTest, RespawnSphereOnlyAfterTheFirstTeleport) {
    ShowMandrakeAIValue() = 1;
    SetDebugPrimitiveSink(&SphereSink);
    g_sphereLines = 0;
    mandrake->DebugDraw();
    EXPECT_EQ(g_sphereLines, 0);
    ChasingAndDue();
    mandrake->TeleportStep(0.0f);
    ASSERT_TRUE(mandrake->HasRespawnPoint());
    g_sphereCentre = mandrake->respawnPoint;
    g_sphereReach = 0.0f;
    mandrake->DebugDraw();
    EXPECT_GT(g_sphereLines, 0);
    EXPECT_LE(g_sphereReach, AIEntitySize(mandrake->GetEntity()) + 1.0f);
    ShowMandrakeAIValue() = 0;
    g_sphereLines = 0;
    mandrake->DebugDraw();
    EXPECT_EQ(g_sphereLines, 0);
    SetDebugPrimitiveSink(nullptr);
}

// The joker goes with its mandrake, and a joker deleted before stays deleted once.
TEST_F(AIMandrakeTest, TheJokerIsDeletedWithItsMandrakeOnce) {
    ChasingAndDue();
    mandrake->TeleportStep(0.0f);
    ASSERT_NE(mandrake->GetJoker(), nullptr);
    EXPECT_EQ(Call(mandrake, "OnEntityDeactivated"), 0);
    EXPECT_EQ(mandrake->GetJoker(), nullptr);
    EXPECT_EQ(Call(mandrake, "OnEntityDeactivated"), 0);
    Steps(1);
    EXPECT_EQ(world->FindEntity("Joker"), nullptr);
    // A second sinking, then the mandrake itself goes.
    EXPECT_EQ(Call(mandrake, "AfterAppear"), 0);
    Put(mandrake, "Relax");
    mandrake->teleportTimer = mandrake->teleportInterval;
    mandrake->TeleportStep(0.0f);
    ASSERT_NE(mandrake->GetJoker(), nullptr);
    mandrake->GetWalkChar()->Delete();
    mandrake = nullptr;
    Steps(2);
    EXPECT_EQ(world->FindEntity("Mandrake1"), nullptr);
    EXPECT_EQ(world->FindEntity("Joker"), nullptr);
}

} // namespace
