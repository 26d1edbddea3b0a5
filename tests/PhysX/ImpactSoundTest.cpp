// Impact sounds of rigid bodies: which body sounds, the volume from the
// impact speed and its caps, silence below the threshold and after a
// dissolve's end, variants numbered from 1, and the one death-collision
// sound of a ragdoll against the level.
#include "PhysicsLevelKit.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"

#include <cstring>
#include <string>

namespace {

// A box whose velocity and dissolve end a test sets.
class SoundBox : public cPxBodyBox {
public:
    SoundBox(const char* name, float mass) : cPxBodyBox(name, 0, 0, 0, mass) {}
    // Replaces the simulated velocity, so a test picks the impact speed directly and needs no
    // simulation step.
    V3D GetVelocity() const override { return velocity; }
    // The end is a point in world time, not a duration; the tests move the world's timer around
    // it.
    void Dissolve(float end) { m_dissolveSoundEnd = end; }
    V3D velocity;
};

// Gives each test a new world and sound system, so play requests count from zero and can be
// compared as totals.
class ImpactSound : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        world = new cWorld;
        SetWorld(world);
        SoundSystemInit();
        sound = GetSoundSys();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(sound, nullptr);
    }
    void TearDown() override {
        SoundSystemShutdown();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    // Sets the body's own sound through the property accessors, where true means write. The float
    // accessor works on a double, so the cap is widened first.
    static void OwnSound(SoundBox* b, const char* name, int count, float cap) {
        const char* text = name;
        b->AccessString("SurfaceHitSound", &text, true);
        b->AccessInt("SurfaceHitNumberSounds", &count, true);
        double v = cap;
        b->AccessFloat("SurfaceHitVolume", &v, true);
    }
    // Reads the number behind the base name, so "stone2" with base "stone" gives 2. A key without
    // digits there makes stoi throw and fails the test.
    static int VariantOf(const std::string& played, const char* base) {
        EXPECT_EQ(played.compare(0, std::strlen(base), base), 0) << played;
        return std::stoi(played.substr(std::strlen(base)));
    }
    cWorld* world = nullptr;
    CSoundSys* sound = nullptr;
};

TEST_F(ImpactSound, TheHeavierBodySoundsWithTheRawVolumeUnderItsCap) {
    SoundBox light("Light", 10), heavy("Heavy", 20);
    light.velocity = V3D(100, 0, 0);
    OwnSound(&light, "light", 1, 1.0f);
    OwnSound(&heavy, "heavy", 1, 1.0f);
    // The heavy body sounds although only the light one was given a speed. The raw volume is speed
    // / 400, here 100 / 400 = 0.25.
    PlayImpactSound(&light, &heavy, V3D(1, 2, 3));
    ASSERT_EQ(sound->GetPlayRequests(), 1);
    EXPECT_EQ(std::string(sound->GetLastPlayKey()), "heavy1");
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.25f);
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().pitch, 1.0f);
    EXPECT_EQ(sound->GetLastPlayParams().position, V3D(1, 2, 3));

    // the cap of the sounding body, equal masses choose the second
    SoundBox twin("Twin", 10);
    OwnSound(&twin, "twin", 1, 0.1f);
    // The body's volume scales as well as caps: 0.25 * 0.1 = 0.025.
    PlayImpactSound(&light, &twin, V3D());
    EXPECT_EQ(std::string(sound->GetLastPlayKey()), "twin1");
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.025f);
    // Raw volume is now 10000 / 400 = 25, which is held at 1 before the factor 0.1 applies.
    light.velocity = V3D(10000, 0, 0);
    PlayImpactSound(&light, &twin, V3D());
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.1f);
}

TEST_F(ImpactSound, SlowImpactsNoCountAndEndedDissolvesAreSilent) {
    SoundBox body("Body", 10);
    OwnSound(&body, "thud", 2, 1.0f);
    body.velocity = V3D(0, -3, 0); // raw 0.0075
    PlayImpactSound(&body, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 0);

    // Raw volume 1, well above the threshold, so from here on only the dissolve or the count can
    // silence the body.
    body.velocity = V3D(0, -400, 0);
    body.Dissolve(5.0f);
    world->GetTimer().SetTime(4.0f);
    PlayImpactSound(&body, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 1);
    // The end itself is already silent: time 4 plays, time 5 does not, and the total stays at 1.
    world->GetTimer().SetTime(5.0f);
    PlayImpactSound(&body, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 1);

    // A sound name alone is not enough; with a count of 0 there is no variant to choose, even at
    // full volume.
    SoundBox none("NoCount", 10);
    OwnSound(&none, "thud", 0, 1.0f);
    none.velocity = V3D(0, -400, 0);
    PlayImpactSound(&none, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 1);
}

TEST_F(ImpactSound, TheSurfaceSoundsWhenTheBodyHasNoSoundOfItsOwn) {
    SoundBox body("Body", 10);
    body.SetSurfaceType(3);
    tSurfaceData* surface = GetSurfaceData(3);
    ASSERT_NE(surface, nullptr);
    surface->sound = "stone";
    surface->soundCount = 3;
    surface->volume = 0.5f;
    body.velocity = V3D(0, -1000, 0);
    // Indexed by variant number, so slot 0 stays unused. The fatal range checks in the loop keep
    // the index inside the array.
    bool seen[4] = {};
    // The variant is picked anew for each impact. If the three are equally likely, 60 tries miss
    // one of them with a chance of about 1 in 10 billion.
    for (int i = 0; i < 60; ++i) {
        PlayImpactSound(&body, nullptr, V3D());
        const int v = VariantOf(std::string(sound->GetLastPlayKey()), "stone");
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    // Raw 1000 / 400 = 2.5 is held at 1, then scaled by the surface's 0.5.
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.5f);
    surface->sound = "";
    const int before = sound->GetPlayRequests();
    PlayImpactSound(&body, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), before);
}

TEST_F(ImpactSound, ARagdollSoundsItsDeathCollisionOnceAgainstTheLevel) {
    cActClass cls("Walker");
    cls.RagDollDeathColSound = "bodyfall";
    cls.NumRagDollDeathColSounds = 3;
    cActCtrl owner(nullptr, &cls);
    cPxRagdollContainer ragdoll("RagDoll", 0, 0, 0);
    ragdoll.SetOwner(&owner, nullptr);
    SoundBox part("Part", 10);
    part.SetRagdoll(&ragdoll);
    // The part has no sound of its own; the name and count come from the class of the ragdoll's
    // owner.
    part.velocity = V3D(0, -2000, 0); // raw 5: no cap on this source
    PlayImpactSound(&part, nullptr, V3D());
    ASSERT_EQ(sound->GetPlayRequests(), 1);
    const int v = VariantOf(std::string(sound->GetLastPlayKey()), "bodyfall");
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 5.0f);
    // The ragdoll remembers that its death sound was played, so an equally hard second hit adds no
    // request.
    PlayImpactSound(&part, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 1);

    // a class without a count is logged and silent, and still uses up the hit
    cActClass broken("Broken");
    broken.RagDollDeathColSound = "bodyfall";
    broken.NumRagDollDeathColSounds = 0;
    cActCtrl brokenOwner(nullptr, &broken);
    cPxRagdollContainer other("RagDoll2", 0, 0, 0);
    other.SetOwner(&brokenOwner, nullptr);
    part.SetRagdoll(&other);
    PlayImpactSound(&part, nullptr, V3D());
    EXPECT_EQ(sound->GetPlayRequests(), 1);
    // The flag is set even though nothing was played, so a later hit would not try again.
    EXPECT_TRUE(other.deathSoundPlayed);
    // Locals die in reverse order, so the second ragdoll goes before the part; unhooking it leaves
    // the part no dangling pointer.
    part.SetRagdoll(nullptr);
}

TEST_F(ImpactSound, ContactsOfBodiesReachTheSoundThroughTheCollisionOperation) {
    SoundBox body("Body", 10);
    OwnSound(&body, "clank", 1, 1.0f);
    body.velocity = V3D(0, -200, 0);
    const V3D at(4, 5, 6);
    // Enters one step earlier than the other tests: the collision handler itself has to pass the
    // contact point on to the sound. A null other body stands for the level.
    body.OnCollision(nullptr, &at);
    ASSERT_EQ(sound->GetPlayRequests(), 1);
    EXPECT_EQ(std::string(sound->GetLastPlayKey()), "clank1");
    EXPECT_EQ(sound->GetLastPlayParams().position, V3D(4, 5, 6));
}

} // namespace
