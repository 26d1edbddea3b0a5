// The hit record of living entities: defaults, target and attacker rules,
// the script members and the read-only body piece.
#include "WorldTestUtil.h"

#include "Entities/WeaponHitting.h"
#include "Entities/WithLifeEntity.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

class WeaponHittingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
    }
    cWithLifeEntity* Living(const char* name, float x = 0, float y = 0, float z = 0) {
        return static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, y, z, EntityType::WithLife));
    }
    cWalkCharEntity* Player(const char* name, int index) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::WalkChar));
        w->SetPlayerIndex(index);
        return w;
    }
    static std::string Text(cBaseScriptType* o, const char* member) {
        const char* v = nullptr;
        EXPECT_TRUE(o->AccessString(member, &v, false)) << member;
        return v ? v : "(null)";
    }
    static bool SetText(cBaseScriptType* o, const char* member, const char* v) {
        return o->AccessString(member, &v, true);
    }
};

TEST_F(WeaponHittingTest, DefaultsAndMembersThroughTheEntity) {
    cWithLifeEntity* e = Living("Guard");
    cBaseScriptType* hit = nullptr;
    ASSERT_TRUE(e->AccessObject("oWeapHit", &hit, false));
    ASSERT_EQ(hit, &e->GetHitRecord());
    EXPECT_EQ(e->GetHitRecord().Owner, e);
    const std::pair<const char*, int> ints[] = {
        {"Reaction", 1},     {"ForceOrientation", 0}, {"Unblockable", 0}, {"Dodgeable", 0},     {"Jumpable", 0},
        {"BreakObjects", 1}, {"GiveMagic", 1},        {"GiveMagicOnHit", 1}, {"RemoveNow", 0},
    };
    for (const auto& c : ints) {
        int v = -7;
        ASSERT_TRUE(hit->AccessInt(c.first, &v, false)) << c.first;
        EXPECT_EQ(v, c.second) << c.first;
        v = 5;
        ASSERT_TRUE(hit->AccessInt(c.first, &v, true));
    }
    EXPECT_EQ(e->GetHitRecord().RemoveNow, 5);
    for (const char* s : {"ReactionAnim", "Type", "Target", "Attacker", "BodyPiece"})
        EXPECT_EQ(Text(hit, s), "") << s;
    ASSERT_TRUE(SetText(hit, "ReactionAnim", "HitMed"));
    EXPECT_EQ(Text(hit, "ReactionAnim"), "HitMed");
    double x = 1, y = 2, z = 3;
    ASSERT_TRUE(hit->AccessVector3("Direction", &x, &y, &z, true));
    EXPECT_EQ(e->GetHitRecord().Direction, V3D(1, 2, 3));
    x = std::nan("");
    EXPECT_FALSE(hit->AccessVector3("Pos", &x, &y, &z, true));

    // The body piece reads as an object but cannot be written that way.
    cBaseScriptType* piece = e;
    EXPECT_TRUE(hit->AccessObject("oBodyPiece", &piece, false));
    EXPECT_EQ(piece, nullptr);
    piece = e;
    EXPECT_FALSE(hit->AccessObject("oBodyPiece", &piece, true));
    EXPECT_EQ(e->GetHitRecord().BodyPiece.Get(), nullptr);
}

TEST_F(WeaponHittingTest, TargetRules) {
    cWithLifeEntity* guard = Living("Guard");
    cWithLifeEntity* enemy = Living("Enemy", 10, 20, 30);
    world->CreateEntity("Crate", 5, 6, 7, EntityType::Obj);
    sWeaponHitting& hit = guard->GetHitRecord();

    ASSERT_TRUE(SetText(&hit, "Target", "Enemy"));
    EXPECT_EQ(hit.Target.Get(), enemy);
    EXPECT_EQ(hit.Pos, V3D(10, 20, 30));
    EXPECT_STREQ(enemy->GetHitRecord().GetAttackerName(), "Guard");

    // An unknown name and an empty one change nothing.
    SetText(&hit, "Target", "Nobody");
    SetText(&hit, "Target", "");
    EXPECT_EQ(hit.Target.Get(), enemy);

    // An entity that cannot be hit is only a point to aim at.
    SetText(&hit, "Target", "Crate");
    EXPECT_EQ(hit.Target.Get(), nullptr);
    EXPECT_EQ(hit.Pos, V3D(5, 6, 7));

    // Aiming at a point drops the target; a dying target empties the reference.
    SetText(&hit, "Target", "Enemy");
    double x = 1, y = 1, z = 1;
    ASSERT_TRUE(hit.AccessVector3("Pos", &x, &y, &z, true));
    EXPECT_EQ(hit.Target.Get(), nullptr);
    SetText(&hit, "Target", "Enemy");
    delete enemy;
    EXPECT_EQ(hit.Target.Get(), nullptr);
}

TEST_F(WeaponHittingTest, AttackerRules) {
    cWithLifeEntity* enemy = Living("Enemy");
    Player("P1", 0);
    Player("P2", 1);
    Living("Wolf");
    Living("Bear");
    sWeaponHitting& hit = enemy->GetHitRecord();

    // Two players in one instant: the first keeps the slot.
    EXPECT_TRUE(hit.SetAttacker("P1"));
    EXPECT_FALSE(hit.SetAttacker("P2"));
    EXPECT_FALSE(SetText(&hit, "Attacker", "Wolf"));
    EXPECT_EQ(Text(&hit, "Attacker"), "P1");
    EXPECT_TRUE(hit.SetAttacker("P1")) << "the same player again";

    // A non-player in one instant does not block the next one.
    hit.Attacker.Reset();
    EXPECT_TRUE(hit.SetAttacker("Wolf"));
    EXPECT_TRUE(hit.SetAttacker("Bear"));
    EXPECT_EQ(Text(&hit, "Attacker"), "Bear");

    // Later in time the player no longer holds it.
    EXPECT_TRUE(hit.SetAttacker("P1"));
    enemy->GetClock().Update(0.1f);
    EXPECT_TRUE(hit.SetAttacker("P2"));
    EXPECT_NEAR(hit.AttackerTime, enemy->GetClock().GetTime(), 1e-6f);

    // Never its own attacker; the body piece goes with each new attacker.
    enemy->GetClock().Update(0.1f);
    LinkEntityRefByName(&hit.BodyPiece, "Wolf");
    EXPECT_TRUE(hit.SetAttacker("Enemy"));
    EXPECT_EQ(hit.Attacker.Get(), nullptr);
    EXPECT_EQ(hit.BodyPiece.Get(), nullptr);

    // With no weapon line hit there is no body piece, but the attacker is kept.
    hit.SetLastBodyPiece(world->FindEntity("Bear"));
    EXPECT_EQ(Text(&hit, "Attacker"), "Bear");
    EXPECT_EQ(hit.BodyPiece.Get(), nullptr);
}

} // namespace
