// Living entities: the life check and its damage and death chains, burning,
// collision damage, sight selection, action classes, body pieces, the
// ragdoll hand-over and the living list.
#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetGame.h"
#include "World/EntityList.h"
#include "WorldTestUtil.h"

#include "Engine3d/Render/DebugDraw.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The log shared by the native handlers and the tests: handlers append a line per call, and tests
// compare the whole list, so both the order and the absence of calls are checked.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Reads a handler's arguments in the order the caller wrote them, one letter each, and joins them
// with commas. The letters must match the real argument types, since each read moves the position
// in the stream for the next.
std::string Read(cAbstractFile* a, const char* letters) {
    std::string out;
    for (const char* c = letters; *c; ++c) {
        // An empty argument after the first still gets its comma: damage without an attacker reads
        // "Guard,,30".
        if (!out.empty())
            out += ",";
        if (*c == 's') {
            char text[256];
            a->ReadString(text, sizeof(text));
            out += text;
        } else if (*c == 'i' || *c == 'o') {
            int32_t v = 0;
            a->ReadInt32(&v);
            // An object arrives as an id that differs from run to run. It is still read, to keep
            // the stream in step, but logged as the fixed word "obj".
            out += *c == 'i' ? std::to_string(v) : "obj";
        } else if (*c == 'f') {
            float v = 0;
            a->ReadFloat(&v);
            char text[32];
            // %g drops trailing zeros, so expected texts read "5" and "0.04".
            std::snprintf(text, sizeof(text), "%g", v);
            out += text;
        }
    }
    return out;
}

// "Hurt5" takes 5 more life from the entity it is told about.
void Hurt5(cAbstractFile* a) {
    char name[128];
    a->ReadString(name, sizeof(name));
    // Logged before the life is changed, so the log shows that the handler ran even if the change
    // had no effect.
    Calls().push_back("Damage:" + std::string(name));
    cEntity* e = GetWorld()->FindEntity(name);
    auto* w = static_cast<cWithLifeEntity*>(e);
    // Changes the life from inside the damage handler, while CheckLife is still at work on the
    // same entity.
    w->SetLife(w->GetLife() - 5);
}

struct WithLifeNatives {
    // One entry for each add call below, eleven in all. A further handler needs a larger array, or
    // i++ runs past its end.
    NativeScriptFuncEntry entries[11];
    WithLifeNatives() {
        int i = 0;
        // Each registration is given the address of its own entry, so no entry may be reused or
        // moved afterwards.
        auto add = [&](const char* name, PyNativeFunc f) { RegisterNativeScriptFunc(&entries[i++], name, f); };
        add("LDamage", [](cAbstractFile* a) { Calls().push_back("Damage:" + Read(a, "ssi")); });
        add("LDeath", [](cAbstractFile* a) { Calls().push_back("Death:" + Read(a, "ss")); });
        add("LGeneral", [](cAbstractFile* a) { Calls().push_back("General:" + Read(a, "ssi")); });
        add("LFireOn", [](cAbstractFile* a) { Calls().push_back("FireOn:" + Read(a, "of")); });
        add("LFireOff", [](cAbstractFile*) { Calls().push_back("FireOff"); });
        add("LSight", [](cAbstractFile* a) { Calls().push_back("Sight:" + Read(a, "oi")); });
        add("LHurt5", &Hurt5);
        add("LPush", [](cAbstractFile* a) { Calls().push_back("Push:" + Read(a, "sfffs")); });
        add("LAll", [](cAbstractFile* a) { Calls().push_back("All:" + Read(a, "s")); });
        add("LListDamage", [](cAbstractFile* a) { Calls().push_back("ListDamage:" + Read(a, "ssi")); });
        add("LObjSlot", [](cAbstractFile* a) { Calls().push_back("ObjSlot:" + Read(a, "offf")); });
    }
} g_withLifeNatives;

class WithLifeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        // Both configurations are global, so a change made by one test, such as AIActivated = 0,
        // is undone here before the next one starts.
        WithLifeConfig() = sWithLifeConfig();
        ObjEntityConfig() = sObjEntityConfig();
        Calls().clear();
    }
    // Undoes the global settings tests make: network flags, the general damage handler, action
    // classes and memory models. The base call comes last, as the counterpart of SetUp.
    void TearDown() override {
        SetTestNetFlags(0);
        WithLifeConfig().OnGeneralDamage->Clear();
        UnregisterActClasses();
        ClearMemoryModels();
        WorldTest::TearDown();
    }
    cWithLifeEntity* Living(const char* name, float x = 0, float y = 0, float z = 0) {
        return static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, y, z, EntityType::WithLife));
    }
    void SetText(cEntity* e, const char* member, const char* text) {
        ASSERT_TRUE(e->AccessString(member, &text, true));
    }
    int Int(cEntity* e, const char* member) {
        // A value no member here holds, so a read that writes nothing cannot pass for a real
        // result.
        int v = -999;
        EXPECT_TRUE(e->AccessInt(member, &v, false));
        return v;
    }
    void SetInt(cEntity* e, const char* member, int v) { EXPECT_TRUE(e->AccessInt(member, &v, true)); }
    void SetFloat(cEntity* e, const char* member, double v) { EXPECT_TRUE(e->AccessFloat(member, &v, true)); }
    void SetBool(cEntity* e, const char* member, bool v) { EXPECT_TRUE(e->AccessBool(member, &v, true)); }
    // Logic slots of 0.04 s: the timers, as the object entity runs them per slot.
    void Slots(cWithLifeEntity* e, int n) {
        for (int i = 0; i < n; ++i)
            e->UpdateTimers(0.04f);
    }
};

TEST_F(WithLifeTest, CreationAndTheFirstCheck) {
    cWithLifeEntity* e = Living("Guard");
    EXPECT_EQ(e->GetLife(), 100);
    // The previous life starts at 0 while the life is 100. The first check therefore sees a rise,
    // which must pass without any call. Other tests make this first check on purpose, to bring
    // both values level before they take life away.
    EXPECT_EQ(e->GetPrevLife(), 0);
    EXPECT_EQ(e->GetCollisionMask(), 8u);
    EXPECT_TRUE(e->IsTypeName("WithLife") && e->IsTypeName("Obj"));
    SetText(e, "OnDamage", "!LDamage");
    SetText(e, "OnDeath", "!LDeath");
    e->CheckLife();
    EXPECT_EQ(e->GetPrevLife(), 100);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(WithLifeTest, SetLifeAndInvulnerability) {
    cWithLifeEntity* e = Living("Guard");
    // Life is floored at 0 and never goes negative.
    e->SetLife(-5);
    EXPECT_EQ(e->GetLife(), 0);
    e->SetLife(80);
    SetInt(e, "Invulnerable", 7);
    // Any nonzero value is stored as 1.
    EXPECT_EQ(Int(e, "Invulnerable"), 1);
    struct {
        int set, expect;
    } cases[] = {{50, 80}, {80, 80}, {90, 90}};
    // An invulnerable entity refuses a loss but accepts a gain: 50 leaves the 80 alone, 90 is
    // taken.
    for (auto c : cases) {
        SetInt(e, "Life", c.set);
        EXPECT_EQ(e->GetLife(), c.expect) << c.set;
    }
    // The write is accepted as a known member yet changes nothing; the value is still the 0 from
    // creation because no check has run.
    SetInt(e, "PrevLife", 33);
    EXPECT_EQ(e->GetPrevLife(), 0);
}

TEST_F(WithLifeTest, DamageThenDeathOnceThenSilentRevival) {
    cWithLifeEntity* e = Living("Guard");
    SetText(e, "OnDamage", "!LDamage");
    SetText(e, "OnDeath", "!LDeath");
    ASSERT_TRUE(WithLifeConfig().OnGeneralDamage->SetFunc("!LGeneral"));
    e->CheckLife();
    e->SetLife(70);
    e->CheckLife();
    // The general handler runs before the entity's own. The empty middle field is the attacker, as
    // none is set yet, and 30 is the loss since the last check.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"General:Guard,,30", "Damage:Guard,,30"}));
    Calls().clear();
    Living("Kestrel");
    e->GetHitRecord().SetAttacker("Kestrel");
    e->SetLife(0);
    e->CheckLife();
    // The second check finds no further loss, so neither the damage nor the death is reported
    // again.
    e->CheckLife();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"General:Guard,Kestrel,70", "Damage:Guard,Kestrel,70", "Death:Guard,Kestrel"}));
    Calls().clear();
    e->SetLife(50);
    // Going from 0 to 50 is a gain and stays silent, but it arms the entity again: the next loss
    // of 5 is reported, still with the attacker that was set earlier.
    e->CheckLife();
    EXPECT_TRUE(Calls().empty());
    e->SetLife(45);
    e->CheckLife();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"General:Guard,Kestrel,5", "Damage:Guard,Kestrel,5"}));
}

// CheckLife sees a loss of 10 and calls the entity's handler, which takes 5 more. The total is
// worked out after that handler returns, so the list and the AI are told 15. The handler is not
// called a second time for its own 5.
TEST_F(WithLifeTest, LifeTakenByAHandlerIsPassedOnAsDamage) {
    cWithLifeEntity* e = Living("Guard");
    cEntityList* list = world->CreateEntityList("Guards");
    const char* f = "!LListDamage";
    ASSERT_TRUE(list->AccessString("OnDamage", &f, true));
    e->SetEntityList("Guards");
    auto* ai = new cAIObject;
    e->SetAIChar(ai);
    SetText(e, "OnDamage", "!LHurt5");
    e->CheckLife();
    e->SetLife(90);
    e->CheckLife();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Damage:Guard", "ListDamage:Guard,,15"}));
    EXPECT_EQ(ai->lastDamage, 15);
    EXPECT_EQ(ai->preDamageNotices, 1);
}

TEST_F(WithLifeTest, AINoticesFollowAIActivatedAndRemoveNow) {
    cWithLifeEntity* e = Living("Guard");
    auto* ai = new cAIObject;
    e->SetAIChar(ai);
    // Levels the previous life first, so that the notices counted below come from the losses made
    // in this test.
    e->CheckLife();
    ObjEntityConfig().AIActivated = 0;
    e->SetLife(0);
    e->CheckLife();
    // The counters are added up, so one comparison shows that no notice of any kind got through
    // while the AI was switched off.
    EXPECT_EQ(ai->damageNotices + ai->deathNotices + ai->preDamageNotices, 0);
    ObjEntityConfig().AIActivated = 1;
    e->SetLife(10);
    e->CheckLife();
    // With RemoveNow set, the loss of the last 10 points brings no damage notice, while the death
    // notice still arrives.
    e->GetHitRecord().RemoveNow = 1;
    e->SetLife(0);
    e->CheckLife();
    EXPECT_EQ(ai->damageNotices, 0);
    EXPECT_EQ(ai->deathNotices, 1);
}

TEST_F(WithLifeTest, BurningCostsAPointPerDelay) {
    // Slots of 1/16 s keep the sums exact.
    const float slot = 0.0625f;
    struct Case {
        float factor;
        const char* fireOn;
        int slotsToEnd;
        int lost;
    } cases[] = {{0.0f, "FireOn:obj,4.9375", 80, 5}, {1.0f, "FireOn:obj,4.875", 40, 2}};
    for (const Case& c : cases) {
        Calls().clear();
        cWithLifeEntity* e = Living(c.factor == 0.0f ? "Barrel" : "Barrel2");
        SetText(e, "FireOn", "!LFireOn");
        SetText(e, "FireOff", "!LFireOff");
        SetFloat(e, "FireRemainTime", 5);
        SetFloat(e, "FireDelayTime", 1);
        SetFloat(e, "FireAtenuationFactor", c.factor);
        e->UpdateTimers(slot);
        EXPECT_EQ(Calls(), (std::vector<std::string>{c.fireOn}));
        // The first point is due in the first slot, not after one full delay.
        EXPECT_EQ(e->GetLife(), 99);
        // Together with the step above this makes slotsToEnd - 1 steps, 79 in the first case, so
        // the single step after the loop is the one that must put the fire out.
        for (int i = 1; i < c.slotsToEnd - 1; ++i)
            e->UpdateTimers(slot);
        EXPECT_EQ(Calls().size(), 1u) << c.factor;
        e->UpdateTimers(slot);
        EXPECT_EQ(Calls().back(), "FireOff") << c.factor;
        EXPECT_EQ(e->GetFireRemainTime(), 0.0f);
        EXPECT_EQ(e->GetLife(), 100 - c.lost) << c.factor;
        // A further step after the end must not report FireOff again.
        e->UpdateTimers(slot);
        EXPECT_EQ(Calls().size(), 2u);
    }
}

// A prober that records what the world's queries tell it it touched.
class TouchProbe : public cEntity {
public:
    TouchProbe() : cEntity("Probe", 0, 0, 0) {}
    void OnTouch(cEntity* other, const V3D& contact, const V3D& push) override {
        touched.push_back(other);
        lastContact = contact;
        lastPush = push;
    }
    std::vector<cEntity*> touched;
    V3D lastContact, lastPush;
};

TEST_F(WithLifeTest, TheCapsuleTellsTheProberOfANotifyingQuery) {
    cWithLifeEntity* body = Living("Body", 0, 0, 0);
    SetFloat(body, "VRadius", 30);
    // Replaces the default mask of 8, so that the queries below, which ask for 0x10, find the
    // body.
    body->SetCollisionMask(0x10);
    // Radius and mask were changed after creation, so the body's entry in the collision grid is
    // renewed before the world is queried.
    body->UpdateInCollisionGrid();
    TouchProbe probe;
    const V3D half(10, 10, 10);
    // The box reaches from x = 25 to 45 and the capsule's surface lies at 30, so they overlap by
    // 5. The contact is expected on that surface and the push along +x, away from the body.
    ASSERT_TRUE(world->FindEntitiesInBox(&probe, 0x10, V3D(35, 0, 0), half, nullptr, false, nullptr, 0, 0, nullptr));
    ASSERT_EQ(probe.touched, std::vector<cEntity*>{body});
    EXPECT_NEAR(probe.lastPush.x, 1.0f, 1e-5f);
    EXPECT_NEAR(probe.lastContact.x, 30.0f, 1e-4f);
    // A query that stops at its first hit only tests.
    ASSERT_TRUE(world->FindEntitiesInBox(&probe, 0x10, V3D(35, 0, 0), half, nullptr, true, nullptr, 0, 0, nullptr));
    // The list still holds the one touch from the first query.
    EXPECT_EQ(probe.touched.size(), 1u);
}

TEST_F(WithLifeTest, BurningStampsNoFXDamageWithTheWorldTimer) {
    // The timer runs apart from the world's play time (a slowed or set clock).
    world->GetTimer().SetTime(42.5f);
    // Guards the test itself: with equal clocks the last check could not tell which one was used.
    ASSERT_NE(world->GetTotalTime(), 42.5f);
    cWithLifeEntity* e = Living("Barrel");
    SetFloat(e, "FireRemainTime", 5);
    SetFloat(e, "FireDelayTime", 1);
    WithLifeConfig().NoFXDamage = 0.0f;
    // One slot is enough, since the first point of burning damage falls due in it.
    e->UpdateTimers(0.0625f);
    EXPECT_EQ(WithLifeConfig().NoFXDamage, 42.5f);
}

// The fire sound is the first "sdl" item: while burning its time is held
// negative and it fades in to full; once the fire is out the time runs and
// the last fade-out seconds of its length take it down to silence.
TEST_F(WithLifeTest, TheFireLoopFadesInWhileBurningAndOutAfter) {
    const float slot = 0.0625f;
    cWithLifeEntity* e = Living("Torch");
    SetText(e, "sdl00_name", "Fire");
    SetFloat(e, "sdl00_vol0", 1.0);   // full volume
    SetFloat(e, "sdl00_time0", 0.5);  // fade in
    SetFloat(e, "sdl00_time1", 0.25); // fade out
    SetFloat(e, "sdl00_time2", 1.0);  // length
    SetFloat(e, "FireRemainTime", 2);
    // Longer than the whole test, so the damage interval plays no part in the volume.
    SetFloat(e, "FireDelayTime", 10);
    // Reads the volume through the script member, starting from -1 so that a failed read is not
    // taken for silence.
    auto vol = [&] {
        double v = -1;
        EXPECT_TRUE(e->AccessFloat("sdl00_vol", &v, false));
        return v;
    };
    std::vector<double> rising;
    // Ten slots are 0.625 s, well inside the 2 s of fire. Each adds 0.0625 / 0.5 = 0.125 to the
    // volume, so it is full after eight and has to stay there for the last two.
    for (int i = 0; i < 10; ++i) {
        e->UpdateTimers(slot);
        rising.push_back(vol());
    }
    EXPECT_DOUBLE_EQ(rising[0], 0.125);
    EXPECT_DOUBLE_EQ(rising[3], 0.5);
    EXPECT_DOUBLE_EQ(rising[9], 1.0); // held at full
    int loop = 0;
    ASSERT_TRUE(e->AccessInt("sdl00_loop", &loop, false));
    EXPECT_EQ(loop, 1);
    // Put out: the item's time counts up from 0 and the countdown from the length.
    SetFloat(e, "FireRemainTime", 0);
    std::vector<double> falling;
    for (int i = 0; i < 20; ++i) {
        e->UpdateTimers(slot);
        falling.push_back(vol());
    }
    // Full until a quarter second of the length is left, then down over that quarter second.
    EXPECT_DOUBLE_EQ(falling[10], 1.0);
    // Entry i stands at i + 2 slots of the item's time. Entry 10 is at 0.75 s with 0.25 s left,
    // still full. Entry 11 is at 0.8125 s with 0.1875 s left, and 0.1875 / 0.25 = 0.75. Entry 14
    // reaches the length of 1 s and silence.
    EXPECT_DOUBLE_EQ(falling[11], 0.75);
    EXPECT_DOUBLE_EQ(falling[14], 0.0);
    EXPECT_DOUBLE_EQ(falling.back(), 0.0);
}

TEST_F(WithLifeTest, NoBurningWithoutCanBurnOrDelayOrInNetworkMode) {
    cWithLifeEntity* a = Living("A");
    SetBool(a, "bCanBurn", false);
    cWithLifeEntity* b = Living("B");
    SetText(b, "FireOn", "!LFireOn");
    cWithLifeEntity* c = Living("C");
    SetText(c, "FireOn", "!LFireOn");
    for (cWithLifeEntity* e : {a, b, c})
        SetFloat(e, "FireRemainTime", 5);
    SetFloat(a, "FireDelayTime", 1);
    SetFloat(c, "FireDelayTime", 1);
    // The flag is global and therefore holds for all three entities, not just C. TearDown clears
    // it again.
    SetTestNetFlags(NET_FLAG_GAME);
    Slots(a, 10);
    Slots(b, 10);
    Slots(c, 10);
    for (cWithLifeEntity* e : {a, b, c}) {
        // Ten slots of 0.04 s have passed, yet neither the countdown nor the life may have moved.
        EXPECT_EQ(e->GetFireRemainTime(), 5.0f) << e->GetName();
        EXPECT_EQ(e->GetLife(), 100) << e->GetName();
    }
    // B (no delay) still reports the start; C is in network mode.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FireOn:obj,5"}));
}

TEST_F(WithLifeTest, ATinyFireDelayCatchesUpInOneStep) {
    cWithLifeEntity* e = Living("Barrel");
    SetFloat(e, "FireRemainTime", 5);
    // One slot of 0.04 s covers about 4e28 such delays. Taking the points one at a time would
    // never finish, and the count does not fit an int; the step must still return, with the life
    // at 0.
    SetFloat(e, "FireDelayTime", 1e-30);
    Slots(e, 1);
    EXPECT_EQ(e->GetLife(), 0);
    SetInt(e, "Life", 100);
    SetFloat(e, "FireDelayTime", 0.01);
    Slots(e, 1); // 0.04 s: the countdown stands where the last step left it, then 4 points
    // A range rather than one number, because what the previous step left on the countdown and the
    // rounding of 0.04 / 0.01 can shift the result by a point.
    EXPECT_GE(e->GetLife(), 95);
    EXPECT_LE(e->GetLife(), 97);
}

TEST_F(WithLifeTest, CollisionDamageBySpeed) {
    cWithLifeEntity* e = Living("Crate");
    SetFloat(e, "DamageSpeed", 500);
    e->CheckLife();
    struct {
        float speed;
        int life;
    } cases[] = {{500.0f, 100}, {1600.0f, 97}, {3.0e38f, 0}};
    // The speed must exceed DamageSpeed, and the loss is their quotient, truncated: 500 costs
    // nothing, and 1600 / 500 = 3.2 costs 3. The last speed is close to the largest float, where a
    // square overflows and the quotient is far beyond an int; it has to end at 0 life, not at a
    // wrapped value.
    for (auto c : cases) {
        e->SetLife(100);
        e->SetVelocity(V3D(c.speed, 0, 0));
        e->OnCollision(nullptr, nullptr);
        EXPECT_EQ(e->GetLife(), c.life) << c.speed;
    }
    // Wounding the other entity by this one's WoundSpeed.
    cWithLifeEntity* other = Living("Guard");
    other->CheckLife();
    e->SetLife(100);
    // Switches off this entity's own damage, so the second part measures only what it does to the
    // other.
    SetFloat(e, "DamageSpeed", 0);
    SetFloat(e, "WoundSpeed", 100);
    e->SetVelocity(V3D(0, 0, 0));
    other->SetVelocity(V3D(0, 450, 0));
    // This entity stands still, so the 450 comes from the other one: 450 / 100 = 4.5, truncated to
    // 4 points.
    e->OnCollision(other, nullptr);
    EXPECT_EQ(other->GetLife(), 96);
    EXPECT_EQ(e->GetLife(), 100);
}

TEST_F(WithLifeTest, SightSelectionHasHysteresis) {
    auto* player = new cWalkCharEntity("Kestrel", 0, 0, 0);
    player->SetPlayerIndex(0);
    // The player slots are filled during an update, and the sight selection needs a first player
    // to measure from.
    world->Update(0.04f);
    ASSERT_EQ(world->GetPlayer(0), player);
    cWithLifeEntity* e = Living("Door", 4600, 0, 0);
    SetBool(e, "bArrowCanUse", true);
    SetText(e, "OnSelectedSight", "!LSight");
    // The limit for gaining the selection is nearer than the one for losing it. 4600 is too far to
    // be selected and 4500 is near enough; once selected, 4700 still holds and 4701 drops it. The
    // gap keeps the selection from flickering at the edge.
    e->UpdateSelectedSight();
    EXPECT_FALSE(e->IsSelectedSight());
    e->SetPosition(V3D(4500, 0, 0));
    e->UpdateSelectedSight();
    e->SetPosition(V3D(4700, 0, 0));
    e->UpdateSelectedSight();
    EXPECT_TRUE(e->IsSelectedSight());
    e->SetPosition(V3D(4701, 0, 0));
    e->UpdateSelectedSight();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Sight:obj,1", "Sight:obj,0"}));
}

TEST_F(WithLifeTest, ActionClassModelTakesItsSize) {
    cActClass* k = RegisterActClass("Giant");
    k->SetModelFilePath("Models/Giant/Giant.M3D");
    k->ModelSize = 1.5f;
    cWithLifeEntity* e = Living("Giant1");
    // Assigning the class is enough to load its model; the entity makes no load call of its own.
    SetText(e, "ActCtrl", "Giant");
    ASSERT_TRUE(e->GetModelHandle()->IsLoaded());
    EXPECT_FLOAT_EQ(e->GetModelHandle()->GetScale().x, 1.5f);
    EXPECT_FLOAT_EQ(e->GetModelHandle()->GetScale().z, 1.5f);
}

TEST_F(WithLifeTest, ActionClassSetsLifeAndCapsule) {
    cActClass* k = RegisterActClass("Orc");
    k->Life = 250;
    k->Radius = 40;
    k->HiCapsule = 90;
    k->LoCapsule = 10;
    RegisterActClass("Troll")->Life = 600;
    cWithLifeEntity* e = Living("Orc1");
    SetText(e, "OnDamage", "!LDamage");
    SetText(e, "ActCtrl", "Orc");
    EXPECT_EQ(e->GetLife(), 250);
    // The class sets the previous life along with the life, so changing class never looks like
    // damage or healing to the next check.
    EXPECT_EQ(e->GetPrevLife(), 250);
    EXPECT_EQ(e->GetRadius(), 40.0f);
    cActCtrl* first = e->GetActCtrl();
    e->SetLife(200);
    // Naming the class the entity already has is a no-op: the same controller stays and the 200 is
    // not refilled to 250.
    SetText(e, "ActCtrl", "Orc");
    EXPECT_EQ(e->GetActCtrl(), first);
    EXPECT_EQ(e->GetLife(), 200);
    SetText(e, "ActCtrl", "Troll");
    EXPECT_EQ(e->GetLife(), 600);
    e->CheckLife();
    EXPECT_TRUE(Calls().empty());
    // An unknown class name does not keep the old class; the entity is left with no controller and
    // an empty class name.
    SetText(e, "ActCtrl", "Nobody");
    EXPECT_EQ(e->GetActCtrl(), nullptr);
    EXPECT_STREQ(e->GetActClassName(), "");
}

TEST_F(WithLifeTest, ActionsAreFoundByNameInTheEntitysClassOnly) {
    cActClass* k = RegisterActClass("Orc");
    cActionMove* walk = k->CreateAction("Walk");
    cWithLifeEntity* e = Living("Orc2");
    EXPECT_EQ(e->FindActionByName("Walk"), nullptr); // no controller yet
    SetText(e, "ActCtrl", "Orc");
    EXPECT_EQ(e->FindActionByName("Walk"), walk);
    EXPECT_EQ(e->FindActionByName("Run"), nullptr);
    // A null name is answered with null, not followed.
    EXPECT_EQ(e->FindActionByName(nullptr), nullptr);
}

// Each logic slot calls the "OnObjSlot" function of the playing action with
// the entity, the step, how far through the action the channel is and the
// action's parameter, unless "bCallOnObjActFunc" is off.
TEST_F(WithLifeTest, EachSlotCallsThePlayingActionsObjSlotFunction) {
    cActClass* k = RegisterActClass("Orc");
    cActionMove* relax = k->CreateAction("Relax");
    // The default action is what channel 0 plays as soon as the entity gets its controller, so no
    // action has to be started by hand.
    k->DefAction = relax;
    relax->OnObjSlot.SetFunc("!LObjSlot");
    relax->OnObjSlotParam = 7.0f;
    cWithLifeEntity* e = Living("Orc2");
    e->OnLogicSlot(0.04f);
    EXPECT_TRUE(Calls().empty()); // no controller, no action
    SetText(e, "ActCtrl", "Orc");
    ASSERT_STREQ(e->GetActCtrl()->GetChannelActionName(0), "Relax");
    e->OnLogicSlot(0.04f);
    ASSERT_EQ(Calls().size(), 1u);
    // The fields are the entity, the 0.04 step, 0 for an action that has just begun, and the
    // parameter 7.
    EXPECT_EQ(Calls()[0], "ObjSlot:obj,0.04,0,7");
    SetBool(e, "bCallOnObjActFunc", false);
    e->OnLogicSlot(0.04f);
    EXPECT_EQ(Calls().size(), 1u);
}

// Static storage, because the drawing sink below is a lambda without captures and has no other way
// to hand its points to the test.
std::vector<std::pair<uint32_t, V3D>>& DrawnLines() {
    static std::vector<std::pair<uint32_t, V3D>> lines;
    return lines;
}

// The debug view: the class's selection box (red) raised by its offset, the
// capsule's outline standing over its span (0x80) and the sphere of its radius.
TEST_F(WithLifeTest, TheDebugViewDrawsTheSelectionBoxTheCapsuleAndTheSphere) {
    cActClass* k = RegisterActClass("Orc");
    k->DefAction = k->CreateAction("Relax");
    k->SelectionBox = V3D(40, 90, 40);
    // The box sizes are half extents, so with the offset the box spans y from 100 - 90 = 10 to 100
    // + 90 = 190.
    k->SelectionYDisp = 100.0f;
    cWithLifeEntity* e = Living("Orc2", 0, 0, 0);
    SetText(e, "ActCtrl", "Orc");
    // Set after the class, because assigning a class writes the capsule sizes too.
    e->GetCapsule().VRadius = 30.0f;
    e->GetCapsule().HiCapsule = 150.0f;
    e->GetCapsule().LoCapsule = 10.0f;
    DrawnLines().clear();
    SetDebugPrimitiveSink([](const V3D* p, int n, uint32_t colour) {
        for (int i = 0; i < n; ++i)
            DrawnLines().push_back({colour, p[i]});
    });
    e->DebugRender();
    // The sink is global, so it is removed before anything else is drawn.
    SetDebugPrimitiveSink(nullptr);
    // (the entity's own marks at its position are red too)
    bool boxLow = false;
    // Start values far outside the scene: if no point of a colour is drawn, the matching check
    // below fails.
    float boxHigh = -1e9f, capLow = 1e9f, capHigh = -1e9f;
    bool sphere = false;
    for (const auto& l : DrawnLines()) {
        if (l.first == 0xFF0000u) {
            // The lower edge is looked for as a point near 10, not as a minimum, since the
            // entity's own red marks lie below it.
            boxLow = boxLow || std::fabs(l.second.y - 10.0f) < 0.01f;
            boxHigh = std::max(boxHigh, l.second.y);
        } else if (l.first == 0x80u) {
            capLow = std::min(capLow, l.second.y);
            capHigh = std::max(capHigh, l.second.y);
        } else if (l.first == 0xFFu) {
            sphere = true;
        }
    }
    EXPECT_TRUE(boxLow);
    EXPECT_NEAR(boxHigh, 190.0f, 0.01f);
    // the span from LoCapsule below to HiCapsule above, rounded off by the radius
    EXPECT_NEAR(capLow, -10.0f - 30.0f, 0.5f);
    EXPECT_NEAR(capHigh, 150.0f + 30.0f, 0.5f);
    EXPECT_TRUE(sphere);
}

TEST_F(WithLifeTest, RagdollIsBuiltAtSwitchOnWhenDeferred) {
    cActClass* k = RegisterActClass("Orc");
    k->hasRagdoll = true;
    k->CreateRagDollParts = true;
    cWithLifeEntity* e = Living("Orc1");
    // Switched off before the class is assigned, so that the ragdoll cannot be built at that
    // moment and has to wait.
    e->SetActive(false);
    SetText(e, "ActCtrl", "Orc");
    EXPECT_EQ(e->GetActCtrl()->ragdollStarts, 0);
    EXPECT_EQ(CountLines("Entity Orc1 of type Orc creating ragdoll..."), 0);
    e->SetActive(true);
    EXPECT_EQ(CountLines("Entity Orc1 of type Orc creating ragdoll..."), 1);
    EXPECT_TRUE(e->GetActCtrl()->ragdollActive);
    e->SetActive(false);
    EXPECT_FALSE(e->GetActCtrl()->ragdollActive);
    e->SetActive(true);
    // Two switch-ons but one start: the second reuses the ragdoll already built, and only its
    // active state goes off and on.
    EXPECT_EQ(e->GetActCtrl()->ragdollStarts, 1);
}

TEST_F(WithLifeTest, ForcePushPrefersTheEntityHandler) {
    // The class gets a handler with a different log word, so a call that reached it would show up
    // as "Death:".
    RegisterActClass("Orc")->OnForcePush.SetFunc("!LDeath");
    cWithLifeEntity* e = Living("Orc1");
    SetText(e, "ActCtrl", "Orc");
    SetText(e, "OnForcePush", "!LPush");
    Call(e, "ForcePush", "sfffs", {"a", "1", "2", "3", "b"});
    Call(e, "ForcePush", "sff", {"a", "1", "2"}); // wrong letters: nothing
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Push:a,1,2,3,b"}));
}

TEST_F(WithLifeTest, LivingAndWalkingListsAreNewestFirstAndTheLaterPlayerWins) {
    cWithLifeEntity* a = Living("A");
    // Plain new is enough here: the constructor enters the character in the world's lists, as the
    // checks below show.
    auto* p1 = new cWalkCharEntity("P1", 0, 0, 0);
    auto* p2 = new cWalkCharEntity("P2", 0, 0, 0);
    SetInt(p1, "UsrControl", 1);
    SetInt(p2, "UsrControl", 1);
    EXPECT_EQ(world->GetFirstWithLifeEntity(), p2);
    EXPECT_EQ(p2->GetNextWithLife(), p1);
    EXPECT_EQ(p1->GetNextWithLife(), a);
    EXPECT_EQ(a->GetNextWithLife(), nullptr);
    EXPECT_EQ(world->GetFirstWalkCharEntity(), p2);
    // The slot takes the one the newest-first walk visits later.
    world->Update(0.04f);
    EXPECT_EQ(world->GetPlayer(1), p1);
    EXPECT_EQ(Int(p1, "UsrControl"), 1);
}

// The character the player controls is the first player's, unless control
// was switched to another: the switch outlasts the slot rebuilds and ends
// when that character goes.
TEST_F(WithLifeTest, CurrentPlayerIsTheFirstPlayersUnlessSwitched) {
    auto* kestrel = new cWalkCharEntity("Kestrel", 0, 0, 0);
    auto* gwen = new cWalkCharEntity("Gwen", 0, 0, 0);
    EXPECT_EQ(world->GetCurrentPlayer(), nullptr);
    SetInt(kestrel, "UsrControl", 1);
    // Slot 1 alone does not make a current player; it is slot 0 that counts.
    EXPECT_EQ(world->GetCurrentPlayer(), nullptr);
    SetInt(kestrel, "UsrControl", 0);
    // No update lies between, so the change of UsrControl shows at once.
    EXPECT_EQ(world->GetCurrentPlayer(), kestrel);
    world->SetCurrentPlayer(gwen);
    // An update rebuilds the slots. Kestrel is still in slot 0 afterwards, and the switch to the
    // other character survives beside it.
    world->Update(0.04f);
    EXPECT_EQ(world->GetPlayer(0), kestrel);
    EXPECT_EQ(world->GetCurrentPlayer(), gwen);
    // Null cancels the switch and control falls back to the first player.
    world->SetCurrentPlayer(nullptr);
    EXPECT_EQ(world->GetCurrentPlayer(), kestrel);
    world->SetCurrentPlayer(gwen);
    gwen->Delete();
    // The character is gone after this update, and gwen must not be used any more.
    world->Update(0.04f);
    EXPECT_EQ(world->GetCurrentPlayer(), kestrel);
    SetInt(kestrel, "UsrControl", -1);
    EXPECT_EQ(world->GetCurrentPlayer(), nullptr);
}

TEST_F(WithLifeTest, ListNoticesAndAllDead) {
    cEntityList* list = world->CreateEntityList("Guards");
    const char* f = "!LAll";
    ASSERT_TRUE(list->AccessString("OnAllDeath", &f, true));
    cWithLifeEntity* a = Living("G1");
    cWithLifeEntity* b = Living("G2");
    a->SetEntityList("Guards");
    b->SetEntityList("Guards");
    a->CheckLife();
    b->CheckLife();
    a->SetLife(0);
    a->CheckLife();
    // One of the two is still alive, so the list stays silent.
    EXPECT_TRUE(Calls().empty());
    b->SetLife(0);
    b->CheckLife();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"All:Guards"}));
    // Reviving one member and killing it again makes all of them dead a second time, but the list
    // reports that only once.
    b->SetLife(10);
    b->CheckLife();
    b->SetLife(0);
    b->CheckLife();
    EXPECT_EQ(Calls().size(), 1u);
}

// Body pieces, with the launch function in a running script machine.
class BodyPiecesTest : public WithLifeTest {
protected:
    void SetUp() override {
        WithLifeTest::SetUp();
        std::vector<sRegisteredModelNode> nodes;
        for (int i = 0; i < 5; ++i) {
            M4D m;
            // Each node is placed at x equal to its own number, so the launch position tells which
            // piece was launched.
            m.SetTranslation(V3D(float(i), 0, 0));
            nodes.push_back({"XT_Piece_0" + std::to_string(i), m});
        }
        RegisterMemoryModel("Models/Orc.m3d", nodes);
        LuaStart();
        L = GetLuaState();
        ASSERT_NE(L, nullptr);
        // The script function stores each launch in a global table, which the tests read back with
        // Number. It has to exist before any piece is launched.
        ASSERT_EQ(0, luaL_dostring(L, "launched = {} BodyPieces = {} function BodyPieces.OnPieceLaunched(e, p, px, "
                                      "py, pz, rx, ry, rz, dx, dy, dz) launched[#launched + 1] = {e = e, p = p, "
                                      "px = px, dx = dx, dy = dy, dz = dz} end"));
        e = Living("Orc1");
        e->LoadModel("Models/Orc.m3d", 1, 1, 1, 1, 0);
    }
    void TearDown() override {
        // The script machine was started last and is closed first, while the world still exists.
        LuaClose();
        WithLifeTest::TearDown();
    }
    std::string Pieces() {
        std::string out;
        // Cuts the seven characters in front of the number. A shorter name would make substr
        // throw.
        for (const std::string& p : e->GetBodyPieces())
            out += p.substr(7) + " ";
        return out;
    }
    // Evaluates a Lua expression and pops the one value it leaves, so the stack stays level. A
    // failing expression leaves its error message there instead, which reads as 0.
    double Number(const char* expr) {
        luaL_dostring(L, (std::string("return ") + expr).c_str());
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_State* L = nullptr;
    cWithLifeEntity* e = nullptr;
};

TEST_F(BodyPiecesTest, SetupHonoursDisabledNodesAndRanges) {
    e->SetExtNodeDisabled("XT_Piece_02", true);
    e->SetupBodyPieces(false);
    EXPECT_EQ(Pieces(), "00 01 03 04 ");
    // The second call includes disabled nodes. Pieces already listed are not added twice, so 02
    // ends up at the back, out of numeric order.
    e->SetupBodyPieces(true);
    EXPECT_EQ(Pieces(), "00 01 03 04 02 ");
    e->LaunchAllBodyPieces(V3D());
    // The range 3 to 7 is cut down to the nodes that exist, which leaves 3 and 4. Launching
    // everything first emptied the list, so the result comes from this call alone.
    Call(e, "SetupBodyPiecesIndex", "fff", {"1", "3", "7"});
    EXPECT_EQ(Pieces(), "03 04 ");
}

TEST_F(BodyPiecesTest, IndexesBeyondTheIntRangeAreHeldAtItsEnds) {
    // Converting a float beyond the int range to int is undefined in C++, so such arguments have
    // to be limited first. Held at the ends they match no node, and both ends of the range below
    // become the same index.
    Call(e, "AddBodyPiece", "f", {"1e12"});
    Call(e, "LaunchBodyPieceId", "f", {"-1e12"});
    Call(e, "SetupBodyPiecesIndex", "fff", {"1", "3e11", "5e11"});
    EXPECT_EQ(Pieces(), "");
}

TEST_F(BodyPiecesTest, LaunchByIdAndLaunchAll) {
    e->SetupBodyPieces(true);
    Call(e, "LaunchBodyPieceId", "f", {"3"});
    EXPECT_FALSE(e->IsNodeVisibleByName("XT_Piece_03"));
    EXPECT_EQ(Number("#launched"), 1);
    EXPECT_EQ(Number("launched[1].px"), 3);
    // No direction was passed, so this is the default one, straight down.
    EXPECT_EQ(Number("launched[1].dy"), -980);
    EXPECT_EQ(Pieces(), "00 01 02 04 ");
    // The piece left the list with its first launch, so a second request finds nothing and calls
    // nothing.
    Call(e, "LaunchBodyPieceId", "f", {"3"});
    EXPECT_EQ(Number("#launched"), 1);
    Call(e, "LaunchAllBodyPieces", "fff", {"0", "100", "0"});
    EXPECT_EQ(Number("#launched"), 5);
    // Entry 1 belongs to the single launch above; the four remaining pieces follow it. Their speed
    // is random, between 0 and twice the 100 asked for, and a component given as 0 stays 0.
    for (int i = 2; i <= 5; ++i) {
        const std::string at = "launched[" + std::to_string(i) + "]";
        EXPECT_GE(Number((at + ".dy").c_str()), 0);
        EXPECT_LE(Number((at + ".dy").c_str()), 200);
        EXPECT_EQ(Number((at + ".dx").c_str()), 0);
    }
    EXPECT_EQ(Pieces(), "");
}

TEST_F(BodyPiecesTest, ARandomLaunchOfAHiddenPieceOnlyDropsIt) {
    // With a single piece in the list the random choice can only fall on this one, which makes the
    // result certain.
    e->AddBodyPiece(1);
    e->SetNodeVisibleByName("XT_Piece_01", false);
    e->LaunchRandomBodyPiece(V3D(0, -980, 0));
    EXPECT_EQ(Pieces(), "");
    EXPECT_EQ(Number("#launched"), 0);
}

} // namespace
