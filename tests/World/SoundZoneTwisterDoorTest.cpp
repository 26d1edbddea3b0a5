// Sound zones of triggers (fades in unscaled time, oscillators, reverb),
// the twister's pull on bodies, and the named door and physics callbacks.
#include "Entities/ObjEntity.h"
#include "Entities/TriggerEntity.h"
#include "Entities/TriggerSound.h"
#include "Entities/TriggerSlots.h"
#include "Entities/Twister.h"
#include "LevelMachineryTestUtil.h"
#include "PhysX/PhysicsScene.h"
#include "Sound/SoundEmitter.h"
#include "Sound/SoundSystem.h"

#include <cmath>

namespace {

// Drives trigger sounds, a twister and door callbacks through small world steps and checks the
// state they leave behind. Three fixtures share the world and helpers of MachineryTest. The sound
// tests move a listener in and out of one zone and read its fade, volume and the global reverb.
// The twister tests place bodies around one twister and read the velocities it gives them. The
// door tests call native callbacks by name and read which action the door's controller plays.
// Positions and flags have to be set before the step or call that is meant to see them.
class SoundZoneTest : public MachineryTest {
protected:
    void SetUp() override {
        MachineryTest::SetUp();
        SoundSystemInit();
        // These defaults differ from the 5 and 0.75 that the reverb test gives the zone, so the
        // test can tell which of the two is in force.
        DefaultReverbType() = 3;
        DefaultReverbLevel() = 0.25f;
        zone = Create<cTriggerEntity>("Zone", EntityType::Trigger);
        ASSERT_TRUE(zone->SetBoxesString("0,0,0#0,0,0#100,100,100"));
        // Naming a sample is what gives the trigger its sound object; the Snd_ members are set
        // after this.
        SetText(zone, "Snd", "wind.wav");
        ASSERT_NE(zone->GetSound(), nullptr);
    }
    void TearDown() override {
        // The reverb defaults are globals that outlast the sound system, so they are reset by
        // hand.
        DefaultReverbType() = 0;
        DefaultReverbLevel() = 0.0f;
        SoundSystemShutdown();
        MachineryTest::TearDown();
    }
    // The zone lies around the origin: x = 0 is inside it, and the tests use x = 900 as outside.
    void Listener(float x) { GetSoundSys()->SetListener(0, V3D(x, 0, 0), V3D(0, 0, 1), V3D()); }
    cTriggerEntity* zone = nullptr;
};

TEST_F(SoundZoneTest, FadesRunInUnscaledTime) {
    struct Case {
        double fadeIn;
        float speed;
        int stepsToFull; // of 0.1 s scaled
    };
    // The fade is full when the dt values handed to Steps add up to the fade time: 20 * 0.1 = 2 at
    // speed 1 and 40 * 0.05 = 2 at half speed. A fade time of 0 is full after one step.
    const Case cases[] = {{0.0, 1.0f, 1}, {2.0, 1.0f, 20}, {2.0, 0.5f, 40}};
    for (const Case& c : cases) {
        // The case before left the fade at 1. Clearing and renaming the sample starts it over,
        // without which the check one step before the end would fail.
        SetText(zone, "Snd", "");
        SetText(zone, "Snd", "wind.wav");
        SetNumber(zone, "Snd_FadeIn", c.fadeIn);
        world->GetTimer().SetSpeed(c.speed);
        Listener(0);
        const float dt = 0.1f * c.speed;
        Steps(c.stepsToFull - 1, dt);
        // A fade of one step has no earlier step to look at.
        if (c.stepsToFull > 1) {
            EXPECT_LT(zone->GetSound()->GetFadeFactor(), 1.0f) << c.fadeIn << " " << c.speed;
        }
        const int before = GetSoundSys()->GetPlayRequests();
        // The first step completes the fade, the second leaves room for rounding in the summed
        // steps.
        Steps(2, dt);
        // the zone asks for its sample by key (none is loaded here, so no channel plays)
        EXPECT_GT(GetSoundSys()->GetPlayRequests(), before);
        // The key is the sample name without its extension.
        EXPECT_STREQ(GetSoundSys()->GetLastPlayKey(), "wind");
        EXPECT_FLOAT_EQ(zone->GetSound()->GetFadeFactor(), 1.0f) << c.fadeIn << " " << c.speed;
    }
    // Reading gives the time back; 0 stores the fastest rate.
    EXPECT_NEAR(Number(zone, "Snd_FadeIn"), 2.0, 1e-6);
}

TEST_F(SoundZoneTest, FadeOutStopsTheSoundAndPauseHoldsIt) {
    SetNumber(zone, "Snd_FadeIn", 0.0);
    SetNumber(zone, "Snd_FadeOut", 1.0);
    Listener(0);
    Steps(2, 0.1f);
    Listener(900);
    // Outside the zone, three steps of 0.1 take 0.3 off a fade-out of one second, which leaves
    // 0.7.
    Steps(3, 0.1f);
    const float mid = zone->GetSound()->GetFadeFactor();
    EXPECT_NEAR(mid, 0.7f, 0.02f);
    world->GetTimer().Pause();
    // Half a second passes here; without the pause it would take the fade down to 0.2.
    Steps(5, 0.1f);
    EXPECT_FLOAT_EQ(zone->GetSound()->GetFadeFactor(), mid);
    world->GetTimer().Resume();
    // Ten steps would take off 1.0, more than the 0.7 left, so the factor has to stop at exactly
    // 0, and the emitter's channel is gone with it.
    Steps(10, 0.1f);
    EXPECT_EQ(zone->GetSound()->GetFadeFactor(), 0.0f);
    EXPECT_EQ(zone->GetSound()->GetEmitter().channel, nullptr);
    const int requests = GetSoundSys()->GetPlayRequests();
    Steps(3, 0.1f);
    EXPECT_EQ(GetSoundSys()->GetPlayRequests(), requests); // silent zones ask for nothing
}

TEST_F(SoundZoneTest, VolumeOscillatesOnlyWithASpeed) {
    SetNumber(zone, "Snd_FadeIn", 0.0);
    SetNumber(zone, "Snd_MaxVol", 0.8);
    SetNumber(zone, "Snd_MinVol", 0.2);
    Listener(0);
    // A range from 0.2 to 0.8 is set but no speed, so the volume must stay at the maximum.
    for (int i = 0; i < 10; ++i) {
        Steps(1, 0.1f);
        EXPECT_FLOAT_EQ(zone->GetSound()->GetVolume(), 0.8f);
    }
    SetNumber(zone, "Snd_VarVol", 3.0);
    // The two start at the opposite ends of the range so that the first sample replaces both. The
    // volume must then be seen on either side of 0.5, the middle of 0.2 and 0.8.
    float lo = 1, hi = 0;
    for (int i = 0; i < 30; ++i) {
        Steps(1, 0.1f);
        lo = std::fmin(lo, zone->GetSound()->GetVolume());
        hi = std::fmax(hi, zone->GetSound()->GetVolume());
    }
    EXPECT_LT(lo, 0.5f);
    EXPECT_GT(hi, 0.5f);
    // The volume's speed must not set the pitch moving as well.
    EXPECT_FLOAT_EQ(zone->GetSound()->GetEmitter().params.pitch, 1.0f);
}

TEST_F(SoundZoneTest, ReverbAppliesInsideAndDefaultsReturn) {
    int type = 0;
    ASSERT_TRUE(zone->AccessInt("Snd_ReverbType", &type, false));
    // With -1 the zone has no reverb of its own, so the default 3 stays in force even while the
    // listener is inside.
    EXPECT_EQ(type, -1);
    Listener(0);
    Steps(2, 0.1f);
    EXPECT_EQ(SoundReverbType(), 3);
    type = 5;
    ASSERT_TRUE(zone->AccessInt("Snd_ReverbType", &type, true));
    SetNumber(zone, "Snd_ReverbLevel", 0.75);
    Steps(1, 0.1f);
    EXPECT_EQ(SoundReverbType(), 5);
    EXPECT_FLOAT_EQ(SoundReverbLevel(), 0.75f);
    // Leaving must restore both type and level within one step.
    Listener(900);
    Steps(1, 0.1f);
    EXPECT_EQ(SoundReverbType(), 3);
    EXPECT_FLOAT_EQ(SoundReverbLevel(), 0.25f);
}

// A physics body for the twister and the wave: a living entity answering the body type.
class SpunBody : public cWithLifeEntity {
public:
    SpunBody(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
        // Mask and radius are set in the constructor, so a test can create a body and step the
        // world at once.
        SetCollisionMask(8 | 0x100);
        double r = 50;
        AccessFloat("VRadius", &r, true);
    }
    // Motion records are looked up by the body's address. Dropping the record keeps a later body
    // at the same address from starting with old motion.
    ~SpunBody() override { ForgetBodyMotion(this); }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBodyPhysics || cWithLifeEntity::IsTypeHash(hash);
    }
};

class TwisterTest : public MachineryTest {
protected:
    void SetUp() override {
        MachineryTest::SetUp();
        // The twister acts on bodies during world steps once it is in the physics scene's list, so
        // it is added right after its creation.
        twister = new cTwister("Tw", 0, 0, 0, 1000, 700, 200);
        WorldServices().physicsAddTwister(world->GetPhysicsScene(), twister);
    }
    cTwister* twister = nullptr;
};

TEST_F(TwisterTest, BodiesRiseToThreeQuartersThenSink) {
    struct Case {
        float y, vy, expected;
    };
    // The height is 1000. A rising body turns down above 750 (760 does, 740 does not) and a
    // sinking one turns up below 250 (240 does). In between, the sign of its own vertical speed
    // decides, and 0 counts as rising.
    const Case cases[] = {{500, 10, 100},   {760, 10, -100}, {740, 10, 100},
                          {500, -10, -100}, {240, -10, 100}, {500, 0, 100}};
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "B" + std::to_string(i++);
        auto* b = new SpunBody(name.c_str(), 100, c.y, 0);
        BodyMotion(b).velocity = V3D(0, c.vy, 0);
        twister->MoveBody(b);
        EXPECT_FLOAT_EQ(BodyMotion(b).velocity.y, c.expected) << c.y << " " << c.vy;
    }
}

TEST_F(TwisterTest, CarriesInsideAndPullsInOutside) {
    // At 100 from the axis a body is carried round it; at 400 it is also pulled inwards. The third
    // body is far above the twister's top and must keep its velocity.
    auto* inner = new SpunBody("Inner", 100, 500, 0);
    auto* outer = new SpunBody("Outer", 400, 500, 0);
    auto* above = new SpunBody("Above", 100, 3000, 0);
    BodyMotion(above).velocity = V3D(1, 2, 3);
    Steps(1, 0.04f);
    const V3D vi = BodyMotion(inner).velocity;
    EXPECT_NEAR(vi.x, 0.0f, 1e-3);
    // The absolute value leaves the sense of rotation open and tests the speed alone.
    EXPECT_NEAR(std::fabs(vi.z), 400.0f, 1e-3);
    const V3D vo = BodyMotion(outer).velocity;
    EXPECT_NEAR(vo.x, -400.0f, 1e-3);
    EXPECT_NEAR(std::fabs(vo.z), 400.0f, 1e-3);
    EXPECT_EQ(BodyMotion(above).velocity, V3D(1, 2, 3));
    EXPECT_GT(BodyMotion(inner).wakes, 0);
    EXPECT_EQ(inner->GetVelocity(), V3D(vi.x, 400.0f, vi.z));

    // With Freeze set, the next step puts the body to sleep instead of carrying it on.
    int freeze = 1;
    ASSERT_TRUE(twister->AccessInt("Freeze", &freeze, true));
    Steps(1, 0.04f);
    EXPECT_TRUE(BodyMotion(inner).asleep);
    EXPECT_FALSE(twister->IsTypeName("Trigger"));
    EXPECT_TRUE(twister->IsTypeName("Twister"));
    EXPECT_STREQ(twister->GetEntityTypeName(), "Entity");
    EXPECT_FALSE(twister->GetCollAble());
    // A deleted twister leaves the scene's list.
    twister->Delete();
    Steps(1, 0.04f);
    EXPECT_TRUE(world->GetPhysicsScene()->GetTwisters().empty());
}

class DoorTest : public MachineryTest {
protected:
    // Makes a door with its own controller. The ctrl member is overwritten on each call, so checks
    // through it concern the door made last; the list keeps every controller for deletion.
    cWithLifeEntity* Door(const char* name, float radius = 300) {
        auto* d = Create<cWithLifeEntity>(name, EntityType::WithLife);
        SetNumber(d, "VRadius", radius);
        ctrl = new cActCtrl;
        SetEntityActCtrl(d, ctrl);
        controllers.push_back(ctrl);
        return d;
    }
    void TearDown() override {
        // Entities hold plain pointers to the controllers, so they are detached first; otherwise
        // the world's teardown would meet deleted controllers.
        for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
            SetEntityActCtrl(e, nullptr);
        for (cActCtrl* c : controllers)
            delete c;
        MachineryTest::TearDown();
    }
    // Runs a named callback with a door name and a number.
    void Run(const char* native, const char* door, const char* state = nullptr) {
        // The arguments are read back in the order they are pushed: door, optional state, time.
        cPy_Function f;
        ASSERT_TRUE(f.SetFunc((std::string("!") + native).c_str()));
        f.PushString(door);
        if (state)
            f.PushString(state);
        f.PushFloat(0.04f);
        f.Call(false);
    }
    cWalkCharEntity* Character(const char* name, float x, float z, int player = -1, const char* actClass = nullptr) {
        cWalkCharEntity* w = Walker(name, x, 0, z, player);
        // The class sets the capsule, so the radius comes after it.
        if (actClass) {
            RegisterActClass(actClass);
            const char* text = actClass;
            w->AccessString("ActCtrl", &text, true);
        }
        w->SetCollisionMask(1u << 17);
        SetNumber(w, "VRadius", 50);
        // The grid entry is refreshed last, when mask and radius have their final values.
        w->UpdateInCollisionGrid();
        return w;
    }
    cActCtrl* ctrl = nullptr;
    std::vector<cActCtrl*> controllers;
};

TEST_F(DoorTest, FlagsChooseWhoOpens) {
    struct Case {
        const char* callback;
        float z; // the visitor's side: z > 0 is behind a door facing +z
        bool player;
        bool opens;
    };
    const Case cases[] = {
        {"AutoDoorSlot", -100, false, true},     {"AutoDoorSlot", 100, false, true},
        {"FrontDoorSlot", -100, false, true},    {"FrontDoorSlot", 100, false, false},
        {"BackDoorSlot", 100, false, true},      {"BackDoorSlot", -100, false, false},
        {"AutoDoorUsrSlot", -100, false, false}, {"AutoDoorUsrSlot", 100, true, true},
        {"CloseDoorSlot", -100, true, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets names of its own, so a callback that looks up its door by name cannot
        // find the one from an earlier case.
        const std::string door = "Door" + std::to_string(i), who = "Who" + std::to_string(i);
        ++i;
        cWithLifeEntity* d = Door(door.c_str());
        cWalkCharEntity* w = Character(who.c_str(), 0, c.z, c.player ? 0 : -1);
        world->Update(0.0f);
        Steps(1, 0.01f);
        Run(c.callback, door.c_str());
        EXPECT_EQ(ctrl->IsActionPlaying("Open"), c.opens) << c.callback << " " << c.z << " " << c.player;
        w->Delete();
        d->Delete();
        // This step lets the deletions take effect before the next visitor arrives.
        Steps(1, 0.01f);
    }
}

TEST_F(DoorTest, GateKeepersAreNobodyAndEmptyDoorsClose) {
    Door("Gate");
    Character("Keeper", 0, -100, -1, "GateKeeper");
    Steps(1, 0.01f);
    // A keeper in range does not count as a visitor, so the door closes as if nobody were there.
    Run("AutoDoorSlot", "Gate");
    EXPECT_FALSE(ctrl->IsActionPlaying("Open"));
    EXPECT_TRUE(ctrl->IsActionPlaying("Close"));
    EXPECT_EQ(ctrl->defLoop, "Closed");
    // The same class on a player does count: being the player outweighs being a keeper.
    Character("Kestrel", 0, -100, 0, "GateKeeper");
    Steps(1, 0.01f);
    // Drops the recorded Close, so the next check sees what the second call plays.
    ctrl->playing.clear();
    Run("AutoDoorSlot", "Gate");
    EXPECT_TRUE(ctrl->IsActionPlaying("Open"));
    EXPECT_EQ(ctrl->defLoop, "Opened");
}

TEST_F(DoorTest, Usr0DoorClosesOnceAndStops) {
    cWithLifeEntity* d = Door("Hatch", 100);
    SetText(d, "OnObjSlot", "!Usr0AutoDoorSlot");
    cWalkCharEntity* p = Character("Kestrel", 0, 150, 0);
    // The reach is the sum of both radii: 100 + 60 = 160 covers the distance of 150, whereas the
    // default 50 would just touch it.
    SetNumber(p, "VRadius", 60);
    Steps(1, 0.01f);
    Run("Usr0AutoDoorSlot", "Hatch");
    EXPECT_TRUE(ctrl->IsActionPlaying("Open"));
    p->SetPosition(V3D(0, 0, 1000));
    Run("Usr0AutoDoorSlot", "Hatch");
    EXPECT_TRUE(ctrl->IsActionPlaying("Close"));
    // Closing clears the door's own slot, so the callback is not run for it again. A further
    // direct call must play nothing, which the play count shows.
    EXPECT_EQ(Text(d, "OnObjSlot"), "");
    const int plays = ctrl->plays;
    Run("Usr0AutoDoorSlot", "Hatch");
    EXPECT_EQ(ctrl->plays, plays);
}

TEST_F(DoorTest, ChangeDoorStateAndBadStreams) {
    cObjEntity* o = Create<cObjEntity>("Bars", EntityType::Obj);
    o->LoadModel("Models/Doors/Bars.M3D", 0, 0, 0, 0, 0);
    // The state is matched without regard to case, and it switches the model's map collision.
    Run("ChangeDoorState", "Bars", "ON");
    EXPECT_TRUE(o->GetMapCollision());
    Run("ChangeDoorState", "Bars", "Off");
    EXPECT_FALSE(o->GetMapCollision());
    Run("ChangeDoorState", "Bars", "ajar");
    EXPECT_EQ(CountLines("ChangeDoorState('Bars','ajar',0.040000): unknow state.\n"), 1);
    // A name that matches no entity has to be passed over without harm.
    Run("ChangeDoorState", "Nobody", "on");
    // A stream that stops early does nothing.
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!ChangeDoorState"));
    f.PushString("Bars");
    f.PushString("on");
    f.Call(false);
    EXPECT_FALSE(o->GetMapCollision());
    ASSERT_TRUE(f.SetFunc("!AutoDoorSlot"));
    // A number stands where the door's name belongs, and the last call has no arguments at all;
    // both only need to return.
    f.PushInt(7);
    f.Call(false);
    ASSERT_TRUE(f.SetFunc("!PhysicsSlotCall"));
    f.Call(false);
}

} // namespace
