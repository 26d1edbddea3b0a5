// The particle effects through the effect system, as scripts drive them: the
// command table on the sample fire, the periodic births, the flicker cycle,
// the follower's travel, the attractor's centre, the hook fade, the whip line
// and the ring.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectFollower.h"
#include "Fx/Engine/Effects/EffectHookDummy.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "AI/Specific/ArchfiendRing.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

using namespace Effects;

namespace {

// Effect files are named by relative paths such as FX/Fire/Fire.ps.xml, so each test runs with the
// data directory as its working directory. The destructor undoes this in reverse: flush the XML
// cache, unmount the packs, then go back.
struct ParticleData {
    ParticleData() {
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
    }
    ~ParticleData() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    // Must still hold the starting directory when the destructor runs. getcwd returns null if the
    // path and its terminator need more than 4096 bytes.
    char old[4096];
};

// Gathers the debug text of all channels for as long as it is in scope. The sink holds the address
// of this object's string, so the object must stay where it was built until the destructor has
// detached the sink.
struct LogCapture {
    LogCapture() {
        SetDebugSink([](DebugChannel, const char* text, void* user) { *static_cast<std::string*>(user) += text; },
                     &log);
    }
    ~LogCapture() { SetDebugSink(nullptr, nullptr); }
    std::string log;
};

// The literal is split because a hex escape takes in every hex digit that follows it: in one
// piece, the F of "Fire" would become part of \xB7.
const char* const kFire = "EFFECT_PARTICLES\xB7" "Fire";
const char* const kFlicker = "EFFECT_ALPHA_RANDOM\xB7" "Fire";
const char* const kPerUse = "EFFECT_PARTICLESYSTEM";

// Gives each test a fresh effect system over a running particle system. The data member is built
// before SetUp and destroyed after TearDown, so the packs stay mounted for the whole life of both
// systems.
class ParticleEffects : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEffectTypes();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
    }
    void TearDown() override {
        // The effects go before the particle system, because they hold particle systems of their
        // own until they are destroyed.
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        // The rings schedule their steps.
        CSchedFunctorManager::DestroyInstance();
    }
    // Returns null when nothing live bears the name or when the effect is of another class. The
    // pointer is borrowed from the effect system. Some tests read through it after EndEffect, so
    // they rely on ended effects staying allocated. The check is an EXPECT because ASSERT macros
    // need a function returning void.
    template <class T> T* Start(const char* key, const char* name, const char* params = nullptr) {
        EXPECT_TRUE(fx->BeginEffect(key, name, params)) << key;
        return dynamic_cast<T*>(fx->FindByName(name));
    }
    std::string Ask(const char* key, const char* name, const char* query) {
        // The preset text tells a query that wrote nothing from one that answered "0".
        char answer[256] = "unset";
        fx->EffectGet(key, name, query, answer);
        return answer;
    }
    // The caller owns the handle that GetDynamicEmitter returns, hence the unique_ptr. The indices
    // are the same 0,0 pair that the emitter commands in these tests start with.
    static std::unique_ptr<CParticleEmitterHandle> Emitter(IParticleSystem* ps) {
        return std::unique_ptr<CParticleEmitterHandle>(ps->GetDynamicEmitter(0, 0));
    }
    ParticleData data;
    CEffectSystem* fx = nullptr;
};

TEST_F(ParticleEffects, TheCommandTableSetsWhatItsWordsNameAndOnlyThat) {
    fx->InitEffect(kFire, 1, "FX/Fire/Fire.ps.xml");
    auto* e = Start<CEffectParticles>(kFire, "fire");
    ASSERT_NE(e, nullptr);
    IParticleSystem* ps = e->GetParticles();
    auto em = Emitter(ps);
    ASSERT_NE(em, nullptr);
    // A negative expected value means that the command must leave that property as it was.
    struct Case {
        const char* command;
        float life, lifeTime;
    } cases[] = {
        {"Life 0,0,2.5", 2.5f, -1},       {"EmitterLife 0,0,3.5", 3.5f, -1}, {"LifeTime 0,0,4.5", -1, 4.5f},
        {"EmitterLifeTime 0,0,5.5", -1, 5.5f}, {"Li 0,0,6.5", 6.5f, -1}, // a short word acts as the first name
        {"Life 0,7,9", -1, -1},           {"Life", -1, -1},                   // no such emitter; no argument
    };
    for (const Case& c : cases) {
        // Read anew for each row, since the rows share one emitter and build on each other:
        // "LifeTime 0,0,4.5" must leave the life at the 3.5 set by the row before it.
        const float life = em->GetLife(), lifeTime = em->GetLifeTime();
        // EffectSet answers true even for the rows that change nothing, so only the getters below
        // show whether a command took effect.
        EXPECT_TRUE(fx->EffectSet(kFire, "fire", c.command)) << c.command;
        EXPECT_FLOAT_EQ(em->GetLife(), c.life < 0 ? life : c.life) << c.command;
        EXPECT_FLOAT_EQ(em->GetLifeTime(), c.lifeTime < 0 ? lifeTime : c.lifeTime) << c.command;
    }

    fx->EffectSet(kFire, "fire", "MatrixTranslation (1,2,3)");
    EXPECT_EQ(Ask(kFire, "fire", "MatrixTranslation"), "(1.000000,2.000000,3.000000)");
    // The direction replaces the whole matrix, which is why the translation set just before reads
    // back as zero. For (0,0,1) the expected rotation is a quarter turn, 1.5707964, in the first
    // Euler angle.
    fx->EffectSet(kFire, "fire", "MatrixVector (0,0,1)");
    EXPECT_EQ(Ask(kFire, "fire", "MatrixTranslation"), "(0.000000,0.000000,0.000000)") << "a pure rotation";
    std::unique_ptr<CParticleInstanceHandle> i0(ps->GetInstance(0));
    M4D expected;
    M4DFromEuler(&expected, V3D(1.5707964f, 0, 0));
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(i0->GetMatrix().m[k], expected.m[k], 1e-5f) << k;

    // The flames' batch and the floor light's.
    EXPECT_EQ(Ask(kFire, "fire", "EmittersCount -1"), "2");
    // Index -1 counts over all batches, while 0 asks for the first batch alone, which holds one of
    // the two emitters.
    EXPECT_EQ(Ask(kFire, "fire", "EmittersCount 0"), "1");
    // An index out of range or a missing argument must still write an answer, "0", and not leave
    // the buffer untouched.
    for (const char* q : {"EmittersCount 5", "EmittersCount", "EmitterParticlesCount 3,0", "EmitterParticlesCount"})
        EXPECT_EQ(Ask(kFire, "fire", q), "0") << q;

    // Tried while the link is still off, so that a match on the leading part of the word would
    // show. This differs from "Li" above, which is accepted as a short form.
    fx->EffectSet(kFire, "fire", "LinkToCameraNow");
    EXPECT_FALSE(e->IsCameraLinked()) << "compared whole";
    fx->EffectSet(kFire, "fire", "LinkToCamera");
    EXPECT_TRUE(e->IsCameraLinked());
    fx->EffectSet(kFire, "fire", "DisableDistance 500");
    EXPECT_FLOAT_EQ(e->GetDisableDistance(), 500);

    const std::string longName(300, 'x');
    fx->EffectSet(kFire, "fire", ("LinkToEntity " + longName).c_str());
    EXPECT_EQ(std::string(e->GetWatchedEntity()), longName.substr(0, 129)) << "cut, never written past";
    // The link commands go straight to the effect's SetParam, whose result reports a link that
    // could not be made.
    EXPECT_FALSE(e->SetParam("LinkToNode Nobody#Bip01")) << "no such entity";
    EXPECT_FALSE(e->SetParam("EmitterLinkToNode 0,0Nobody#Bip01")) << "no blank";
    EXPECT_FALSE(e->SetParam("EmitterLinkToNode 0,0 Nobody#Bip01"));
    EXPECT_EQ(e->GetEmitterLinkCount(), 0) << "a failed link counts nothing";
    EXPECT_TRUE(fx->EffectSet(kFire, "fire", "NoSuchCommand 1"));
}

TEST_F(ParticleEffects, ARemovedWatchedEntityEndsTheEffectWithItsLine) {
    fx->InitEffect(kFire, 1, "FX/Fire/Fire.ps.xml");
    Start<CEffectParticles>(kFire, "fire");
    // LinkToEntity takes a name that no entity bears. The lookup that ends the effect comes with
    // the next update.
    fx->EffectSet(kFire, "fire", "LinkToEntity Gone");
    LogCapture cap;
    fx->UpdateAll(0.1f);
    EXPECT_FALSE(fx->IsEffectLive("fire"));
    // The logged line shows the key with a colon in place of its \xB7 byte.
    EXPECT_NE(cap.log.find("Object linked to FX System has been removed. Ending FX : EFFECT_PARTICLES:Fire\n"),
              std::string::npos)
        << cap.log;
}

TEST_F(ParticleEffects, LifeTimeRemainAndEndWhenEmpty) {
    // Three instances, because "endless", "timed" and "empty" are all begun from this one key.
    fx->InitEffect(kFire, 3, "FX/Fire/Fire.ps.xml,0,1");
    Start<CEffectParticles>(kFire, "endless");
    fx->EffectSet(kFire, "endless", "LifeTimeRemain 3");
    // A negative time cancels the three seconds just set. The effect must then outlive all the
    // updates below, which is checked on the last line.
    fx->EffectSet(kFire, "endless", "LifeTimeRemain -1");
    auto* timed = Start<CEffectParticles>(kFire, "timed");
    // One second passes before the command, so the two ways of counting differ. After the next 2.5
    // s the effect is 3.5 s old and must still live; it ends at 4 s, three seconds after the
    // command.
    fx->UpdateAll(1);
    fx->EffectSet(kFire, "timed", "LifeTimeRemain 3");
    fx->UpdateAll(2.5f);
    EXPECT_TRUE(fx->IsEffectLive("timed"));
    fx->UpdateAll(0.5f);
    EXPECT_FALSE(fx->IsEffectLive("timed")) << "three seconds after the command";
    EXPECT_NE(timed, nullptr);

    // Never before a first particle; at the first step after the last one died.
    auto* empty = Start<CEffectParticles>(kFire, "empty");
    fx->EffectSet(kFire, "empty", "BirthEnabledAll 0");
    fx->EffectSet(kFire, "empty", "AutoUpdate 0"); // the effect steps its system itself
    fx->UpdateAll(0.1f);
    EXPECT_TRUE(fx->IsEffectLive("empty")) << "never shown a particle";
    // With births switched off, this single burst is the only source of particles, so the effect
    // is sure to run empty later.
    fx->EffectSet(kFire, "empty", "EmitterInstantBirth 0,0");
    fx->UpdateAll(0.01f); // the system counts the new particle as it updates
    fx->UpdateAll(0.01f);
    EXPECT_TRUE(empty->IsStarted());
    // The limit of 200 steps, ten seconds in all, makes an effect that never ends fail the test
    // and not hang it.
    for (int i = 0; i < 200 && fx->IsEffectLive("empty"); ++i)
        fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("empty"));
    EXPECT_TRUE(fx->IsEffectLive("endless"));
}

TEST_F(ParticleEffects, PeriodicTwoOnThreeOffStartsWithBirths) {
    fx->InitEffect(kFire, 1, "FX/Fire/Fire.ps.xml,0,1");
    auto* e = Start<CEffectParticles>(kFire, "dust");
    fx->EffectSet(kFire, "dust", "Periodic 2,0,3,0");
    // Sent after Periodic, so the leading '+' can only come from the cycle switching the births on
    // itself.
    fx->EffectSet(kFire, "dust", "BirthEnabledAll 0");
    auto em = Emitter(e->GetParticles());
    std::string pattern;
    // Twenty steps of 0.5 s cover two full cycles of 5 s: four '+' for the two seconds on, then
    // six '-' for the three seconds off.
    for (int i = 0; i < 20; ++i) {
        fx->UpdateAll(0.5f);
        pattern += em->IsBirthEnabled() ? '+' : '-';
    }
    EXPECT_EQ(pattern, "++++------++++------") << "2 s on, 3 s off";
    EXPECT_TRUE(fx->IsEffectLive("dust")) << "a running cycle keeps an empty effect";
}

TEST_F(ParticleEffects, TheFlickerCyclesItsAlphaOrItsBirthsAndRefusesAFourthSound) {
    fx->InitEffect(kFlicker, 2, "FX/Fire/Fire.ps.xml");
    auto* a = Start<CEffectAlphaRandom>(kFlicker, "alpha");
    ASSERT_NE(a, nullptr);
    fx->EffectSet(kFlicker, "alpha", "RandomAlphaEmitter 0.4,0.6,0.5,1,1");
    auto em = Emitter(a->GetParticles());
    em->SetAlphaFade(7);
    std::string states;
    for (int i = 0; i < 16; ++i) {
        fx->UpdateAll(0.3f);
        // One digit per step, so a position in the string gives the time: "0001" means waiting at
        // 0.3, 0.6 and 0.9 s and state 1 at 1.2 s.
        states += char('0' + a->GetState());
        if (a->GetState() == 1 && i > 4) {
            EXPECT_GE(em->GetAlphaFade(), 0.0f) << "a blended alpha, not the one set before";
        }
    }
    EXPECT_EQ(states.substr(0, 4), "0001") << states;
    EXPECT_NE(states.find('3'), std::string::npos) << states;
    EXPECT_NE(states.find("30"), std::string::npos) << "back to waiting: " << states;

    auto* b = Start<CEffectAlphaRandom>(kFlicker, "births");
    fx->EffectSet(kFlicker, "births", "RandomAlphaEmitter 0.4,0.6,0.5,1,1");
    fx->EffectSet(kFlicker, "births", "RandomBirthEnable");
    auto eb = Emitter(b->GetParticles());
    // A marker value: in births mode the cycle must not write the fade, so it has to read 0.25
    // after every step.
    eb->SetAlphaFade(0.25f);
    fx->EffectSet(kFlicker, "births", "BirthEnabledAll 0");
    std::string births;
    for (int i = 0; i < 16; ++i) {
        fx->UpdateAll(0.3f);
        births += eb->IsBirthEnabled() ? '+' : '-';
        EXPECT_FLOAT_EQ(eb->GetAlphaFade(), 0.25f) << "the fade is left alone";
    }
    // The same timing as in alpha mode: three steps of waiting, then births on at 1.2 s.
    EXPECT_EQ(births.substr(0, 4), "---+") << births;
    EXPECT_NE(births.find("+-"), std::string::npos) << "off again at the cycle's end: " << births;

    // Each cycle's sound plays at a volume near its own and a third of a
    // semitone off its pitch at most, as a frequency ratio.
    fx->EffectSet(kFlicker, "births", "Sound drip,0.5");
    fx->EffectSet(kFlicker, "births", "SoundActive 1");
    ASSERT_NE(b->GetSound(0), nullptr);
    std::set<float> pitches;
    for (int i = 0; i < 80; ++i) {
        // The state before the update is kept to catch the one step that leaves state 0. Only then
        // have the sound's parameters just been drawn for the new cycle.
        const int before = b->GetState();
        fx->UpdateAll(0.3f);
        if (before != 0 || b->GetState() == 0)
            continue; // the sound plays as the wait ends
        const sSoundParams& p = b->GetSound(0)->params;
        // In equal temperament 0.3 semitones is a ratio of about 1.0175 upwards and 0.983
        // downwards. The volume may stray by a tenth of its 0.5 either way.
        EXPECT_GE(p.pitch, SemitonesToRatio(-0.3f));
        EXPECT_LE(p.pitch, SemitonesToRatio(0.3f));
        EXPECT_GE(p.volume, 0.45f);
        EXPECT_LE(p.volume, 0.55f);
        pitches.insert(p.pitch);
    }
    EXPECT_GE(pitches.size(), 3u) << "a new pitch each cycle";
    fx->EffectSet(kFlicker, "births", "SoundActive 0");
    LogCapture cap;
    for (const char* s : {"Sound a,1", "Sound b,1", "Sound c,1"})
        fx->EffectSet(kFlicker, "births", s);
    // "drip" already holds one place, so a and b fill the other two and c is turned away with the
    // log line.
    EXPECT_EQ(b->GetSoundCount(), 3);
    EXPECT_NE(cap.log.find("no room for another sound"), std::string::npos) << cap.log;
    EXPECT_TRUE(fx->EndEffect(kFlicker, "births"));
    EXPECT_EQ(b->GetSoundCount(), 0);
}

TEST_F(ParticleEffects, ThePerUseSystemLoadsAtBeginAndFreesAtEnd) {
    // No file is given here: this type takes its particle file from the parameters of BeginEffect,
    // so each use may name another.
    fx->InitEffect(kPerUse, 1, nullptr);
    auto* e = Start<CEffectParticleSystem>(kPerUse, "once", "FX/Fire/Fire.ps.xml");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetParticles(), nullptr);
    fx->EffectSet(kPerUse, "once", "MatrixTranslation (4,5,6)");
    EXPECT_EQ(Ask(kPerUse, "once", "MatrixTranslation"), "(4.000000,5.000000,6.000000)");
    fx->EffectSet(kPerUse, "once", "Preload 2 0.1");
    // No UpdateAll has run since the effect began, so any particles counted here come from Preload
    // alone.
    EXPECT_NE(Ask(kPerUse, "once", "EmitterParticlesCount 0,0"), "0") << "two seconds simulated";
    EXPECT_TRUE(fx->EndEffect(kPerUse, "once"));
    EXPECT_EQ(e->GetParticles(), nullptr);
}

TEST_F(ParticleEffects, TheFollowerTravelsAndArrives) {
    const char* key = "EFFECT_FOLLOWER\xB7" "Wisp";
    fx->InitEffect(key, 1, "FX/Wisp/Wisp.ps.xml");
    auto* f = Start<CEffectFollower>(key, "wisp", "Kestrel");
    ASSERT_NE(f, nullptr);
    fx->EffectSet(key, "wisp", "MatrixTranslation (0,0,0)");
    fx->EffectSet(key, "wisp", "DestPosition (100,0,0)");
    // As the steps below show, 50 is the radius of influence, 10 the arrive radius and 2 the
    // distance covered per step.
    fx->EffectSet(key, "wisp", "Setup (50,10,2,0)");
    // Move returns true while the follower is still under way and false once it has arrived. At
    // distance 100 it stays put but has not arrived.
    EXPECT_TRUE(f->Move(V3D(100, 0, 0), 0.1f));
    EXPECT_FLOAT_EQ(f->position.x, 0) << "outside the influence radius";

    f->position = V3D(60, 0, 0);
    // Velocity carries over between calls, so it is cleared whenever a case must start from rest.
    f->velocity = V3D();
    EXPECT_TRUE(f->Move(V3D(100, 0, 0), 0.5f));
    EXPECT_FLOAT_EQ(f->position.x, 62) << "2 a step whatever dt";
    EXPECT_TRUE(f->Move(V3D(100, 0, 0), 0.01f));
    EXPECT_FLOAT_EQ(f->position.x, 64);
    // The distance is 11.5, still outside the arrive radius, but a step of 2 would leave 9.5, so
    // Move already reports arrival.
    f->position = V3D(88.5f, 0, 0);
    EXPECT_FALSE(f->Move(V3D(100, 0, 0), 0.1f)) << "arrives before entering the sphere";
    f->position = V3D(95, 0, 0);
    EXPECT_FALSE(f->Move(V3D(100, 0, 0), 0.1f)) << "inside the arrive sphere";
    EXPECT_FLOAT_EQ(f->position.x, 95);

    fx->EffectSet(key, "wisp", "SetMode Sucker");
    EXPECT_EQ(f->mode, CEffectFollower::MODE_SUCKER);
    fx->EffectSet(key, "wisp", "SetMode Suck");
    EXPECT_EQ(f->mode, CEffectFollower::MODE_SUCKER) << "compared whole";
    f->position = V3D(20, 0, 0);
    f->velocity = V3D();
    f->Move(V3D(100, 0, 0), 0.1f);
    EXPECT_FLOAT_EQ(f->position.x, 20) << "no speed: still";
    // A zero velocity has no direction, and dividing it by its own length would give NaN, which
    // would then spread into the position.
    EXPECT_FALSE(std::isnan(f->velocity.x));
}

TEST_F(ParticleEffects, TheAttractorKeepsAFixedCentreWithoutADestination) {
    const char* key = "EFFECT_ATTRACTOR\xB7" "Sparks";
    fx->InitEffect(key, 1, "FX/Crypt/AltarSparks.ps.xml");
    auto* a = Start<CEffectAttractor>(key, "sparks");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetAttractorMotion(), nullptr);
    fx->EffectSet(key, "sparks", "DstMatrixTranslation (10,20,30)");
    // The fixed destination reaches the motion's "Center" through the effect's update, so one step
    // must run before it is read.
    fx->UpdateAll(0.1f);
    V3D centre;
    a->GetAttractorMotion()->GetParameter("Center", &centre);
    EXPECT_FLOAT_EQ(centre.x, 10);
    EXPECT_FLOAT_EQ(centre.z, 30);
    EXPECT_FALSE(a->SetParam("DstLinkToNode Nobody#DC_Whip1"));
    // A failed link must leave the node at -1, so that the effect keeps to its fixed centre.
    EXPECT_EQ(a->GetDestinationNode(), -1);
}

TEST_F(ParticleEffects, HookFadeWhipLineAndRing) {
    // The arguments are the distance, r and R. Nearer than r the result goes above 1 and is not
    // clamped.
    EXPECT_GT(CEffectHookDummy::Fade(100 - 100, 100, 4500), 1.0f) << "at r - 100";
    // With R equal to r the width of the fade is zero, so this case must not end in a division by
    // it.
    EXPECT_FLOAT_EQ(CEffectHookDummy::Fade(100, 100, 100), 1.0f) << "R equal to r";
    EXPECT_FLOAT_EQ(CEffectHookDummy::Fade(9000, 100, 4500), 0.0f);

    const char* ring = "EFFECT_ARCHFIEND_RING\xB7" "BLUE";
    fx->InitEffect(ring, 1, "FX/Fire/Fire.ps.xml");
    auto* r = Start<CEffectArchfiendRing>(ring, "ring");
    ASSERT_NE(r, nullptr);
    // The ring lives on the stack and is bound by hand. EndEffect below has to drop the effect's
    // pointer to it before it goes out of scope.
    CArchfiendRing owner(nullptr, V3D(5, 6, 7), 40, false, 0, V3D(), false);
    EXPECT_TRUE(Effects::BindArchfiendRingToEffect("ring", &owner));
    EXPECT_EQ(r->GetRing(), &owner);
    fx->EffectSet(ring, "ring", "LinkToEntity Gone");
    fx->UpdateAll(0.1f);
    EXPECT_TRUE(fx->IsEffectLive("ring")) << "no watched-entity check in the ring's frame";
    // Nobody set a translation on the effect: the answer is the bound ring's own position, taken
    // over in the update.
    EXPECT_EQ(Ask(ring, "ring", "MatrixTranslation"), "(5.000000,6.000000,7.000000)");
    EXPECT_TRUE(fx->EffectSet(ring, "ring", "ActivateRing"));
    EXPECT_TRUE(fx->EffectSet(ring, "ring", ""));
    EXPECT_TRUE(fx->EndEffect(ring, "ring"));
    EXPECT_EQ(r->GetRing(), nullptr);
}

// A ring begins its effect from the pool under its number, sizes it, and
// takes the effect's link with it when it goes; without a waiting effect it
// runs without one.
TEST_F(ParticleEffects, ArchfiendRingBeginsBindsAndEndsItsEffect) {
    // The ring reaches the effect system only through these three functions, so they must be in
    // place before the first ring is built.
    sArchfiendRingEffectHooks hooks;
    hooks.begin = Effects::BeginArchfiendRingEffect;
    hooks.bind = Effects::BindArchfiendRingToEffect;
    hooks.end = Effects::EndArchfiendRingEffect;
    SetArchfiendRingEffectHooks(hooks);
    const char* red = "EFFECT_ARCHFIEND_RING\xB7RED";
    fx->InitEffect(red, 1, "FX/Fire/Fire.ps.xml");
    auto* first = new CArchfiendRing(nullptr, V3D(1, 2, 3), 500, true, 0, V3D(), false);
    // The ring makes this name from its number, and the blank before the digit is part of it.
    auto* effect = dynamic_cast<CEffectArchfiendRing*>(fx->FindByName("ArchfiendRing_ 0"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetRing(), first);
    // The first ring still holds the pool's only instance, so this one gets no effect and must
    // live and die without it.
    auto* second = new CArchfiendRing(nullptr, V3D(), 800, true, 0, V3D(), false);
    EXPECT_FALSE(fx->IsEffectLive("ArchfiendRing_ 1")) << "the pool had one";
    delete first;
    EXPECT_EQ(effect->GetRing(), nullptr);
    EXPECT_FALSE(fx->IsEffectLive("ArchfiendRing_ 0"));
    // An update after the delete shows that nothing in the effect system still reaches for the
    // ring that is gone.
    fx->UpdateAll(0.1f);
    delete second;
    // Reset only after both rings are deleted, since a ring ends its effect through the hooks.
    // Left in place, they would also act on rings built by later tests.
    SetArchfiendRingEffectHooks(sArchfiendRingEffectHooks());
}

} // namespace
