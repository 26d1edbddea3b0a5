// The dynamic emitter: births and their accumulator, limits, life and
// fades, fixed steps and their bound, particle deaths, placement (own
// matrix, LerpPos, the emitter velocity, a followed node), copies, the
// editing parameters, and the sample fire, smoke and wisps from their files.
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/BSpline.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

using namespace PS;

namespace dynamic_test {

// The user pointer is the fixture's log string. The channel is ignored, so lines of every channel
// land in the same text and a test can search them together.
void Sink(DebugChannel, const char* text, void* user) {
    static_cast<std::string*>(user)->append(text);
}

// Starts the particle runtime afresh for each test, catches its debug output in log and owns the
// emitters from Make.
class DynamicEmitter : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the global settings back to their defaults, so that nothing set by an earlier test
        // carries over.
        GetParticleVars() = ParticleVars();
        SetDebugSink(Sink, &log);
        ASSERT_TRUE(ParticleSystem_Init());
        // A fixed seed makes the random draws the same on each run.
        ParticleRandomSeed(1234);
    }
    void TearDown() override {
        // The emitters are deleted while the runtime is still up, since their particles and list
        // nodes come from its pools. The sink is removed last, so messages of the clean-up still
        // reach log, and before log itself dies.
        for (CParticleEmitter* e : made)
            DeleteParticleEmitter(e);
        ParticleSystem_CleanUp();
        SetDebugSink(nullptr, nullptr);
    }
    // A dynamic emitter from the factory: births at the rate, not advanced
    // after birth unless asked.
    CParticleEmitterDynamic* Make(float rate = 0, bool advance = false) {
        CParticleEmitter* e = CreateParticleEmitter(PARTICLE_EMITTER_DYNAMIC);
        EXPECT_NE(e, nullptr);
        made.push_back(e);
        CParticleEmitterDynamic* d = static_cast<CParticleEmitterDynamic*>(e);
        // The current rate and the base rate start equal; the fades later move BirthRate away from
        // the base.
        d->BirthRate = d->BaseBirthRate = rate;
        d->UpdateAfterBirth = advance;
        return d;
    }
    // The seed is the pattern for births: what a test sets on it is what the next particles start
    // with.
    static CParticleDynamic* Seed(CParticleEmitterDynamic* e) {
        return static_cast<CParticleDynamic*>(e->GetSeedParticle());
    }
    // Births join at the end of the list, so index 0 is the oldest particle still alive.
    static CParticleDynamic* Live(CParticleEmitterDynamic* e, int n) {
        return static_cast<CParticleDynamic*>(e->GetParticles().At(n));
    }
    // A live particle that never dies of age.
    static CParticleDynamic* AddLive(CParticleEmitterDynamic* e) {
        // Made directly rather than by the birth step, so it does not count in BirthCount; the
        // limit tests rely on that.
        CParticle* p = e->NewParticle();
        EXPECT_NE(p, nullptr);
        return static_cast<CParticleDynamic*>(p);
    }
    // n live particles of spread velocities and ages (steps of step).
    static std::vector<CParticleDynamic*> AddSpread(CParticleEmitterDynamic* e, int n, float step) {
        std::vector<CParticleDynamic*> ps;
        for (int i = 0; i < n; ++i) {
            CParticleDynamic* p = AddLive(e);
            // The three remainders have periods 7, 5 and 3, so no velocity repeats within 105
            // particles. Number 8, for example, gets (-8, 3, 1) and an age of eight steps.
            p->Velocity = V3D(float(i % 7) * 4 - 12, float(i % 5), float(i % 3) - 1);
            p->Life = float(i % 15) * step;
            ps.push_back(p);
        }
        return ps;
    }
    int Lines(const std::string& text) const {
        int n = 0;
        // Counts how often the text occurs in the log, going on one character past each find.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    std::string log;
    std::vector<CParticleEmitter*> made;
};

// Reads a system from a data file, relative to the data folder.
struct DataFolder {
    DataFolder() {
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(RENDER_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        // Files are cached across reads; emptying the cache here and again in the destructor keeps
        // an entry from before the change of folder from answering for the same relative name.
        XML::FlushXmlFileCache();
    }
    ~DataFolder() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    char old[4096];
};

// Gives null when there is no batch, no first emitter, or a first emitter that is not dynamic, so
// callers can check one pointer.
CParticleEmitterDynamic* FirstEmitter(CParticleSystem* s) {
    CParticleBatch* b = static_cast<CParticleBatch*>(s->batches.At(0));
    return b ? dynamic_cast<CParticleEmitterDynamic*>(b->GetEmitter(0)) : nullptr;
}

// A motion that moves nothing and only records its calls. The type it reports is chosen by the
// test, which decides where the emitter's walk calls it. The counters are borrowed, and some
// emitters holding such a motion are deleted only in TearDown, after a test's locals are gone, so
// its destructor must not touch them.
struct CountingMotion : CParticleMotion {
    int type;
    int* steps;
    std::vector<std::string>* calls;
    CountingMotion(int t, int* s, std::vector<std::string>* c) : type(t), steps(s), calls(c) {}
    int GetType() const override { return type; }
    void Step(float, CParticleEmitterDynamic*) override { ++*steps; }
    void ApplyToParticle(float, CParticleDynamic* p) override {
        // Tells the two calls of a step apart by the position: with gravity along y and a particle
        // born at 0, y is still 0 before the integration ("b") and no longer 0 after it ("a").
        calls->push_back(std::to_string(type) + (p->Position.y == 0 ? "b" : "a"));
    }
    // The clone reports into the same counters as the original.
    CParticleMotion* Clone() const override { return new CountingMotion(type, steps, calls); }
};

// A particle's moving values, to compare two walks of the same step.
struct MotionState {
    V3D position, velocity, acceleration;
    float life;
    // Compared exactly, without a tolerance: the tests using it demand the same float results from
    // two ways of computing a step.
    bool operator==(const MotionState& o) const {
        return position == o.position && velocity == o.velocity && acceleration == o.acceleration && life == o.life;
    }
    bool operator!=(const MotionState& o) const { return !(*this == o); }
};

std::vector<MotionState> ReadStates(const std::vector<CParticleDynamic*>& ps) {
    std::vector<MotionState> out;
    for (CParticleDynamic* p : ps)
        out.push_back({p->Position, p->Velocity, p->Acceleration, p->Life});
    return out;
}

// Puts back what ReadStates took, matched by index, so both need the same particles in the same
// order. Only these four values are restored; size, colour and the rest keep what the last step
// made of them.
void PutStates(const std::vector<CParticleDynamic*>& ps, const std::vector<MotionState>& states) {
    for (size_t i = 0; i < ps.size(); ++i) {
        ps[i]->Position = states[i].position;
        ps[i]->Velocity = states[i].velocity;
        ps[i]->Acceleration = states[i].acceleration;
        ps[i]->Life = states[i].life;
    }
}

// The motion tests' values: a push, a chaos of half power turning every
// timeStep (every step at 0), a damp from 20 to 5 over 3 s.
void SetMotionValues(CParticleMotion* m, float chaosTimeStep) {
    // Each cast succeeds only for its own kind, so one function serves any motion, and a motion of
    // another kind is left as it is.
    if (auto* v = dynamic_cast<CParticleMotionVector*>(m))
        v->Vector = V3D(0.1f, 0.2f, -0.3f);
    if (auto* c = dynamic_cast<CParticleMotionChaos*>(m)) {
        c->Power = 0.5f;
        c->TimeStep = chaosTimeStep;
    }
    if (auto* d = dynamic_cast<CParticleMotionSpeedDamp*>(m)) {
        d->MaxValue = 20;
        d->MinValue = 5;
        d->TimeToMinValue = 3;
    }
}

} // namespace dynamic_test

using namespace dynamic_test;

TEST_F(DynamicEmitter, BirthsFillAndDrainTheAccumulatorAndEarlierBirthsAreOlder) {
    CParticleEmitterDynamic* e = Make(10);
    // At 10 births a second a period is 0.1: 0.25 holds two and leaves 0.05. The next 0.08 brings
    // that to 0.13, one more birth and 0.03 over.
    e->Update(0.25f, false, true);
    EXPECT_EQ(e->GetLiveCount(), 2);
    EXPECT_NEAR(e->BirthTimeAccum, 0.05f, 1e-5f);
    e->Update(0.08f, false, true);
    EXPECT_EQ(e->GetLiveCount(), 3);
    EXPECT_EQ(e->BirthCount, 3);
    EXPECT_NEAR(e->BirthTimeAccum, 0.03f, 1e-5f);

    CParticleEmitterDynamic* advanced = Make(10, true);
    // Two periods end within this update, at 0.1 and 0.2. With advancing on, the first particle
    // has already lived the remaining 0.1, and the second starts at 0.
    advanced->Update(0.2f, false, true);
    ASSERT_EQ(advanced->GetLiveCount(), 2);
    EXPECT_NEAR(Live(advanced, 0)->Life, 0.1f, 1e-6f);
    EXPECT_NEAR(Live(advanced, 1)->Life, 0.0f, 1e-6f);
}

TEST_F(DynamicEmitter, LimitsTakeEveryDuePeriodButBirthOnlyWhatFits) {
    // The fields are the limit, the limit while hidden, whether the emitter is seen, the particles
    // alive beforehand and the births expected. A limit of 0 means none. In the first row four are
    // alive under a limit of 5, so one of the three due is born.
    struct Case {
        int limit, onHide;
        bool visible;
        int live, born;
    } cases[] = {
        {5, 0, true, 4, 1},  // three due, room for one
        {3, 0, true, 4, 0},  // over the limit already
        {0, 2, false, 1, 1}, // hidden: the hide limit
        {0, 2, true, 1, 3},  // seen: no limit
        {6, 2, true, 4, 2},  // seen: the limit, not the hide limit
        {0, 0, true, 4, 3},
    };
    for (const Case& c : cases) {
        CParticleEmitterDynamic* e = Make(4); // a period of 0.25: three due in 0.75
        e->ParticleLimit = c.limit;
        e->ParticleLimitOnHide = c.onHide;
        for (int i = 0; i < c.live; ++i)
            AddLive(e);
        e->Update(0.75f, false, c.visible);
        EXPECT_EQ(e->GetLiveCount(), c.live + c.born) << c.limit << "/" << c.onHide;
        EXPECT_EQ(e->BirthCount, c.born);
        // The time of refused births is spent all the same, 0.75 less three periods of 0.25, so
        // they are not made up for once there is room again.
        EXPECT_NEAR(e->BirthTimeAccum, 0, 1e-6f);
    }

    CParticleEmitterDynamic* e = Make(4);
    e->BirthMax = 10;
    e->BirthCount = 8;
    // BirthMax bounds the total of births, not the number alive: with 8 already counted, only two
    // of the five due are born.
    e->Update(1.25f, false, true); // five due
    EXPECT_EQ(e->GetLiveCount(), 2);
    EXPECT_EQ(e->BirthCount, 10);
    const float accum = e->BirthTimeAccum;
    e->Update(1.0f, false, true);
    EXPECT_EQ(e->GetLiveCount(), 2);
    EXPECT_EQ(e->BirthTimeAccum, accum) << "no birth step runs after BirthMax";
}

TEST_F(DynamicEmitter, LifeTimeBirthFadesAndLifeDelay) {
    CParticleEmitterDynamic* e = Make(10);
    e->LifeTime = 2;
    e->BirthFadeOut = 1;
    for (int i = 0; i < 12; ++i) // Life 1.5 after these; the last fade ran at 1.375
        e->Update(0.125f, false, true);
    // The fade reads Life as it stands at the start of a step. In the twelfth step that is 1.375,
    // so 0.625 of the last second is left and the rate is 6.25.
    EXPECT_NEAR(e->BirthRate, 10 * (2 - 1.375f), 1e-4f) << "falling linearly over the last second";
    for (int i = 0; i < 4; ++i)
        e->Update(0.125f, false, true);
    // A step of 0.125 is exact in binary, so sixteen of them add up to 2 without rounding and the
    // exact comparison holds.
    EXPECT_EQ(e->Life, 2.0f);
    const int count = e->BirthCount;
    e->Update(0.125f, false, true);
    EXPECT_EQ(e->BirthCount, count) << "births stop once Life reaches LifeTime";

    CParticleEmitterDynamic* in = Make(10);
    in->BirthFadeIn = 1;
    in->Update(0.25f, false, true);
    // Life is still 0 when the first step works out its rate; the second starts at 0.25 of a
    // one-second fade and gets a quarter of 10.
    EXPECT_NEAR(in->BirthRate, 0, 1e-6f);
    in->Update(0.25f, false, true);
    EXPECT_NEAR(in->BirthRate, 2.5f, 1e-5f);

    CParticleEmitterDynamic* late = Make(8);
    late->LifeDelay = 0.5f;
    for (int i = 0; i < 3; ++i)
        late->Update(0.125f, false, true);
    EXPECT_EQ(late->BirthCount, 0);
    late->Update(0.125f, false, true);
    // Just one birth, although four periods of 0.125 have gone by: the time spent waiting for the
    // delay does not fill the accumulator.
    EXPECT_EQ(late->BirthCount, 1) << "the first births come in the step after which Life reaches the delay";

    CParticleEmitterDynamic* skip = Make(8);
    // A cleared UpdateNext skips a single update and sets itself again, so the same call works
    // normally the second time.
    skip->UpdateNext = false;
    skip->Update(0.5f, false, true);
    EXPECT_EQ(skip->Life, 0);
    EXPECT_TRUE(skip->UpdateNext);
    skip->Update(0.5f, false, true);
    EXPECT_EQ(skip->Life, 0.5f);
}

TEST_F(DynamicEmitter, FixedStepsCarryTheRestAndAreBoundedPerUpdate) {
    CParticleEmitterDynamic* e = Make();
    e->UpdateSlot = 0.1f;
    e->Update(0.25f, false, true);
    // 0.25 holds two slots of 0.1 and Life moves only by whole slots; the 0.05 left joins the next
    // 0.07 to make one more slot and a rest of 0.02.
    EXPECT_NEAR(e->Life, 0.2f, 1e-6f);
    EXPECT_NEAR(e->UpdateSlotRemainder, 0.05f, 1e-6f);
    e->Update(0.07f, false, true);
    EXPECT_NEAR(e->Life, 0.3f, 1e-6f);
    EXPECT_NEAR(e->UpdateSlotRemainder, 0.02f, 1e-6f);
    CParticleEmitterDynamic* short_ = Make();
    short_->UpdateSlot = 0.1f;
    short_->Update(0.03f, false, true);
    // A frame shorter than the slot runs no step at all but is remembered in the remainder.
    EXPECT_EQ(short_->Life, 0);
    EXPECT_NEAR(short_->UpdateSlotRemainder, 0.03f, 1e-6f);

    // A tiny slot from a file: at most 128 steps an update, one line per emitter.
    CParticleEmitterDynamic* tiny = Make();
    tiny->UpdateSlot = 1e-6f;
    tiny->Update(1.0f, false, true);
    tiny->Update(1.0f, false, true);
    // Two updates of 128 steps at 1e-6 each. The time beyond the bound is dropped, not carried
    // over, or the remainder would grow with each frame and the emitter would never catch up.
    EXPECT_NEAR(tiny->Life, 256e-6f, 1e-7f);
    EXPECT_EQ(tiny->UpdateSlotRemainder, 0);
    EXPECT_EQ(Lines("runs 128 steps at most per update"), 1) << log;
}

TEST_F(DynamicEmitter, ParticlesDieOfAgeAndOfNegativeSize) {
    CParticleEmitterDynamic* e = Make();
    CParticleDynamic* endless = AddLive(e);
    CParticleDynamic* aged = AddLive(e);
    aged->LifeTime = 1;
    CParticleDynamic* shrinking = AddLive(e);
    shrinking->Size = 0.5f;
    shrinking->SizeSpeed = -1;
    // UpdateParticle answers false for a particle that has to go. Here the size would reach 0.5 -
    // 0.75 = -0.25; it is held at 0 and the particle ends.
    EXPECT_FALSE(e->UpdateParticle(shrinking, 0.75f));
    EXPECT_EQ(shrinking->Size, 0);
    // Alive at an age of 0.6 with a LifeTime of 1, over at 1.2.
    EXPECT_TRUE(e->UpdateParticle(aged, 0.6f));
    EXPECT_FALSE(e->UpdateParticle(aged, 0.6f));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(e->UpdateParticle(endless, 1000.0f));

    // Gravity and the particle's acceleration both integrate.
    CParticleDynamic* falling = AddLive(e);
    falling->Velocity = V3D(1, 0, 0);
    falling->Acceleration = V3D(0, 0, 2);
    e->Gravity = V3D(0, -10, 0);
    EXPECT_TRUE(e->UpdateParticle(falling, 0.5f));
    // The position takes the old velocity times the step plus half the acceleration times its
    // square: y is -10 * 0.25 / 2 = -1.25 and z is 2 * 0.25 / 2 = 0.25. Adding the new velocity
    // times the step would give -2.5 for y.
    EXPECT_EQ(falling->Position, V3D(0.5f, -1.25f, 0.25f));
    EXPECT_EQ(falling->Velocity, V3D(1, -5, 1));
}

// The walk passes a particle with no ramp, speed or sprite range by one
// test: each of them alone still takes effect (and a -0 speed changes nothing).
TEST_F(DynamicEmitter, EachSpeedAndSpriteRangeAloneStillActs) {
    // Each row sets one value on a fresh particle and checks it after one step of 0.5. For the
    // sprite range, a quarter of the two-second life moves 1 a quarter of the way to 5, giving 2;
    // with two loops the same age is halfway through, giving 3.
    struct Case {
        const char* what;
        void (*set)(CParticleDynamic*);
        bool (*check)(const CParticleDynamic*);
    };
    const Case cases[] = {
        {"size speed", [](CParticleDynamic* p) { p->SizeSpeed = 2; },
         [](const CParticleDynamic* p) { return p->Size == 1; }},
        {"scale speed y", [](CParticleDynamic* p) { p->ScaleSpeed.y = 2; },
         [](const CParticleDynamic* p) { return p->Scale.x == 1 && p->Scale.y == 2; }},
        {"rotation speed", [](CParticleDynamic* p) { p->RotationSpeed = -2; },
         [](const CParticleDynamic* p) { return p->Rotation == -1; }},
        {"sprite range", [](CParticleDynamic* p) { p->SpriteIndexMin = 1, p->SpriteIndexMax = 5, p->LifeTime = 2; },
         [](const CParticleDynamic* p) { return p->SpriteIndex == 2; }},
        {"looped sprite range",
         [](CParticleDynamic* p) { p->SpriteIndexMin = 1, p->SpriteIndexMax = 5, p->LifeTime = 2, p->LoopCounter = 2; },
         [](const CParticleDynamic* p) { return p->SpriteIndex == 3; }},
        {"-0 size speed", [](CParticleDynamic* p) { p->Size = 1, p->SizeSpeed = -0.0f; },
         [](const CParticleDynamic* p) { return p->Size == 1 && p->Rotation == 0; }},
    };
    for (const Case& c : cases) {
        CParticleEmitterDynamic* e = Make();
        // An untouched neighbour in the same list, walked before the particle under test, shows
        // that one particle's speeds do not reach another.
        CParticleDynamic* plain = AddLive(e);
        CParticleDynamic* p = AddLive(e);
        c.set(p);
        e->Update(0.5f, false, true);
        EXPECT_TRUE(c.check(p)) << c.what;
        EXPECT_EQ(plain->Size, 0) << c.what;
        EXPECT_EQ(plain->Rotation, 0) << c.what;
        EXPECT_EQ(plain->Life, 0.5f) << c.what;
    }
}

// Past the pools' slots (8192 particles, 16384 list nodes) particles come
// from chunks of the heap and behave as the rest.
TEST_F(DynamicEmitter, ParticlesPastThePoolsUpdateDieAndGoBack) {
    VMemPool& particles = ParticlePoolAt(PSPOOL_Dynamic);
    VMemPool& nodes = ParticlePoolAt(PSPOOL_VoidPtr);
    // Other objects may hold list nodes already, so the end of the test compares with this count
    // rather than with 0.
    const int32_t nodesBefore = nodes.InUse();
    CParticleEmitterDynamic* e = Make();
    e->Gravity = V3D(0, -10, 0);
    // More than either pool's slots, so both particles and nodes spill over to the heap.
    constexpr int kCount = 20000;
    // Odd particles live 0.25 and end in the step of 0.5; even ones have no end. Both kinds occur
    // in the pool and past it.
    for (int i = 0; i < kCount; ++i)
        AddLive(e)->LifeTime = i % 2 ? 0.25f : 0;
    ASSERT_EQ(e->GetLiveCount(), kCount);
    EXPECT_GT(particles.Extra(), 0);
    EXPECT_GT(nodes.Extra(), 0);
    e->Update(0.5f, false, true);
    EXPECT_EQ(e->GetLiveCount(), kCount / 2) << "the short lives ended, in the pool and past it";
    // The first survivor sits in the pool, the last came from the heap; equal positions show that
    // both were stepped alike.
    EXPECT_EQ(Live(e, 0)->Position, Live(e, kCount / 2 - 1)->Position);
    EXPECT_EQ(Live(e, kCount / 2 - 1)->Velocity, V3D(0, -5, 0));
    e->Reset();
    EXPECT_EQ(particles.InUse(), 0);
    // The heap chunks must be given back as well, not only the slots counted by InUse.
    EXPECT_EQ(particles.Extra(), 0);
    EXPECT_EQ(nodes.InUse(), nodesBefore);
    EXPECT_EQ(nodes.Extra(), 0);
}

TEST_F(DynamicEmitter, AlphaFadesOfParticlesAndOfTheEmitter) {
    CParticleEmitterDynamic* e = Make();
    e->AlphaFade = 0.8f;
    e->AlphaFadeInTime = 0.2f;
    e->AlphaFadeOutTime = 0.5f;
    // The peak is 0.8 for a life of 1. At 0.1 half the fade-in has passed, giving 0.4; at 0.3
    // neither fade acts; at 0.7 the remaining 0.3 is 0.6 of the fade-out, giving 0.48.
    const struct { float life, alpha; } cases[] = {{0.1f, 0.4f}, {0.3f, 0.8f}, {0.7f, 0.48f}};
    for (const auto& c : cases) {
        CParticleDynamic* p = AddLive(e);
        p->LifeTime = 1;
        p->Color = V4D(0.2f, 0.3f, 0.4f, 1);
        ASSERT_TRUE(e->UpdateParticle(p, c.life));
        EXPECT_NEAR(p->Color.w, c.alpha, 1e-5f) << c.life;
        EXPECT_EQ(p->Color.x, 0.2f);
    }

    CParticleEmitterDynamic* fading = Make();
    fading->AlphaFade = 1;
    CParticleDynamic* p = AddLive(fading);
    fading->AlphaFadeOutEmitterSpeed = 0.5f;
    // Four steps of 0.5 at a speed of 0.5 take the emitter's factor from 1 to 0. One more update
    // is run so that the particle is surely stepped with the factor at 0.
    for (int i = 0; i < 4; ++i)
        fading->Update(0.5f, false, true);
    EXPECT_EQ(fading->AlphaFadeEmitter, 0);
    fading->Update(0.5f, false, true);
    EXPECT_EQ(p->Color.w, 0);

    CParticleEmitterDynamic* in = Make();
    in->AlphaFadeInEmitter = 2;
    in->Update(0.5f, false, true);
    in->Update(0.5f, false, true);
    // A quarter after two updates, not a half: like the fade of births, the factor is taken from
    // Life at the start of the step, 0.5 of 2 seconds.
    EXPECT_NEAR(in->AlphaFadeEmitter, 0.25f, 1e-6f);
}

TEST_F(DynamicEmitter, DistributionDirectionAndTheSeed) {
    CParticleEmitterDynamic* bare = Make(4);
    Seed(bare)->Position = V3D(1, 2, 3);
    Seed(bare)->Velocity = V3D(0, 1, 0);
    auto* cone = static_cast<CParticleDirectionCone*>(bare->SetDirection(PARTICLE_DIRECTION_CONE));
    // Points along x, where the seed has no speed, so a use of the cone would show in the check.
    cone->Vector = V3D(5, 0, 0);
    cone->LengthMin = cone->LengthMax = 1;
    bare->Update(0.25f, false, true);
    ASSERT_EQ(bare->GetLiveCount(), 1);
    EXPECT_EQ(Live(bare, 0)->Position, V3D(1, 2, 3)) << "no distribution: the seed's position";
    EXPECT_EQ(Live(bare, 0)->Velocity, V3D(0, 1, 0)) << "and its velocity; the direction is not used";

    CParticleEmitterDynamic* e = Make(4);
    e->SetTranslation(V3D(10, 0, 0));
    // This turn carries +z to +x: the offset (0,0,1) becomes (1,0,0), which with the translation
    // of 10 gives x = 11, and the velocity (0,0,2) becomes (2,0,0).
    e->SetRotation(V3D(0, 1.5707964f, 0)); // a quarter turn of yaw
    auto* point = e->SetDistribution(PARTICLE_DISTRIBUTION_POINT);
    point->Offset = V3D(0, 0, 1);
    auto* vec = static_cast<CParticleDirectionVector*>(e->SetDirection(PARTICLE_DIRECTION_VECTOR));
    vec->VelocityMin = vec->VelocityMax = V3D(0, 0, 2);
    e->Update(0.25f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 1);
    EXPECT_NEAR(Live(e, 0)->Position.x, 11, 1e-5f);
    EXPECT_NEAR(Live(e, 0)->Position.z, 0, 1e-5f);
    EXPECT_NEAR(Live(e, 0)->Velocity.x, 2, 1e-5f) << "the velocity turns with the placement";
    EXPECT_NEAR(Live(e, 0)->Velocity.z, 0, 1e-5f);
    V3D euler = e->GetRotation();
    EXPECT_NEAR(euler.y, 1.5707964f, 1e-5f);
    EXPECT_EQ(e->GetTranslation(), V3D(10, 0, 0));

    // Reset drops the placement, the particles and the birth count but keeps the distribution, as
    // the birth below at the bare offset shows.
    e->Reset();
    EXPECT_EQ(e->GetMatrix(), nullptr) << "Reset frees the own placement";
    EXPECT_EQ(e->GetLiveCount(), 0);
    EXPECT_EQ(e->BirthCount, 0);
    e->Update(0.25f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 1);
    EXPECT_EQ(Live(e, 0)->Position, V3D(0, 0, 1)) << "a birth after Reset uses no placement";
}

TEST_F(DynamicEmitter, LerpPosSpreadsBirthsAlongTheMoveAndTheEmitterVelocityFollowsIt) {
    CParticleEmitterDynamic* e = Make(4);
    e->LerpPos = true;
    e->SetDistribution(PARTICLE_DISTRIBUTION_POINT);
    e->SetTranslation(V3D(0, 0, 0));
    e->Update(0.25f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 1);
    // A velocity needs an earlier position to compare with, and the first update has none.
    EXPECT_EQ(e->EmitterVelocity, V3D(0, 0, 0)) << "the first births have no velocity";
    e->SetTranslation(V3D(4, 0, 0));
    // The emitter moves 4 in one second, in which four births fall due at intervals of 0.25; each
    // is placed where the emitter would have been at its moment, at x = 1, 2, 3 and 4.
    e->Update(1.0f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 5);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(Live(e, i)->Position.x, float(i), 1e-5f) << i;
    EXPECT_EQ(e->GetTranslation(), V3D(4, 0, 0)) << "the placement is put back";
    EXPECT_EQ(e->EmitterVelocity, V3D(4, 0, 0));

    CParticleEmitterDynamic* plain = Make(4);
    plain->SetDistribution(PARTICLE_DISTRIBUTION_POINT);
    plain->SetTranslation(V3D(0, 0, 0));
    plain->Update(0.25f, false, true);
    plain->SetTranslation(V3D(2, 0, 0));
    plain->Update(0.5f, false, true);
    EXPECT_EQ(Live(plain, 1)->Position, V3D(2, 0, 0)) << "without LerpPos every birth is where the emitter is";
    // The velocity is the move over the time of the update, 2 / 0.5 = 4, and is worked out whether
    // LerpPos is on or not.
    EXPECT_EQ(plain->EmitterVelocity, V3D(4, 0, 0));
}

TEST_F(DynamicEmitter, ANodeFollowingEmitterTakesTheNodesPlacementOnTheMainThread) {
    CNodoR entry;
    M4DRotationY(&entry.world, 1.5707964f);
    entry.world.SetTranslation(V3D(10, 0, 0));
    CParticleEmitterDynamic* e = Make(4);
    e->SetDistribution(PARTICLE_DISTRIBUTION_POINT)->Offset = V3D(1, 0, 0);
    e->SetAttachment(&entry);
    ASSERT_NE(e->GetNodeMatrix(), nullptr);
    e->PositionOnly = true;
    // PreUpdate copies the node's matrix into the emitter; Update reads that copy and never the
    // node. A change of the node or of PositionOnly therefore shows only after the next PreUpdate.
    e->PreUpdate();
    EXPECT_EQ(e->GetNodeMatrix()->m[0], 1.0f) << "position only: no rotation";
    e->Update(0.25f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 1);
    // The node's 10 plus the offset of 1 along an unturned x axis.
    EXPECT_NEAR(Live(e, 0)->Position.x, 11, 1e-5f);

    e->PositionOnly = false;
    entry.world.SetTranslation(V3D(20, 0, 0));
    e->Update(0.25f, false, true);
    EXPECT_NEAR(Live(e, 1)->Position.x, 11, 1e-5f) << "the worker reads the cached copy only";
    e->PreUpdate();
    e->Update(0.25f, false, true);
    EXPECT_NEAR(Live(e, 2)->Position.x, 20, 1e-5f);
    // Now the node's quarter turn applies too and carries the offset (1,0,0) to (0,0,-1), so x is
    // just the node's 20.
    EXPECT_NEAR(Live(e, 2)->Position.z, -1, 1e-5f) << "turned with the node";
    e->SetAttachment(nullptr);
    EXPECT_EQ(e->GetNodeMatrix(), nullptr);
}

TEST_F(DynamicEmitter, AClonedAttachedEmitterHoldsItsOwnNodeReference) {
    CNodo3D* node = new CNodo3D;
    CNodoR entry;
    entry.node = node;
    node->AddRef(); // the attaching caller's reference
    CParticleEmitterDynamic* e = Make();
    // SetAttachment takes over the reference added above instead of adding one of its own, which
    // is why the count is 2, not 3, once the clone holds its own.
    e->SetAttachment(&entry);
    CParticleEmitter* clone = e->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(node->refCount, 2);
    DeleteParticleEmitter(clone);
    EXPECT_EQ(node->refCount, 1) << "the clone gives its own reference back";
    node->AddRef(); // keep the node past the original
    // The emitter is deleted by hand here, so it must leave the list or TearDown would delete it a
    // second time. It is the last entry, since the clone was never put in.
    made.pop_back();
    DeleteParticleEmitter(e);
    EXPECT_EQ(node->refCount, 1) << "the original gives its reference back once";
    // Keeps entry from going out of scope with a pointer to a deleted node.
    entry.node = nullptr;
    delete node;
}

// CopyFrom takes over the running state such as Life and the slot but leaves out the birth count,
// LerpPos, the placement and the motions. Clone does the reverse: Life and the slot start at 0 and
// those others come along. Neither copies live particles, and both copy the seed's values.
TEST_F(DynamicEmitter, CopyFromAndCloneCopyDifferentThings) {
    CParticleEmitterDynamic* src = Make(7, true);
    src->SetDistribution(PARTICLE_DISTRIBUTION_SPHERE);
    src->SetDirection(PARTICLE_DIRECTION_RANDOM);
    src->Gravity = V3D(0, -9, 0);
    src->Life = 3;
    src->UpdateSlot = 0.1f;
    src->BirthCount = 5;
    src->ParticleLimitOnHide = 4;
    src->LerpPos = true;
    src->StickyBirth = true;
    src->SetTranslation(V3D(1, 2, 3));
    Seed(src)->LifeTime = 2.5f;
    AddLive(src);
    int steps = 0;
    std::vector<std::string> calls;
    src->AppendMotion(new CountingMotion(3, &steps, &calls));

    CParticleEmitterDynamic* copy = Make();
    copy->CopyFrom(*src);
    EXPECT_EQ(copy->Life, 3);
    EXPECT_EQ(copy->UpdateSlot, 0.1f);
    EXPECT_EQ(copy->BirthRate, 7);
    EXPECT_EQ(copy->BaseBirthRate, 7);
    EXPECT_EQ(copy->BirthCount, 0);
    EXPECT_EQ(copy->ParticleLimitOnHide, 0);
    EXPECT_FALSE(copy->LerpPos);
    EXPECT_TRUE(copy->StickyBirth);
    EXPECT_EQ(copy->GetMatrix(), nullptr);
    EXPECT_EQ(copy->GetMotionCount(), 0);
    EXPECT_EQ(copy->GetLiveCount(), 0);
    ASSERT_NE(copy->GetDistribution(), nullptr);
    // The copy has a distribution of its own; sharing the pointer would tie it to the source's
    // lifetime.
    EXPECT_NE(copy->GetDistribution(), src->GetDistribution());
    EXPECT_EQ(copy->GetDirection()->GetType(), PARTICLE_DIRECTION_RANDOM);
    EXPECT_EQ(Seed(copy)->LifeTime, 2.5f);

    CParticleEmitter* made2 = src->Clone();
    ASSERT_NE(made2, nullptr);
    made.push_back(made2);
    CParticleEmitterDynamic* clone = static_cast<CParticleEmitterDynamic*>(made2);
    EXPECT_EQ(clone->Life, 0);
    EXPECT_EQ(clone->UpdateSlot, 0);
    EXPECT_EQ(clone->BirthCount, 5);
    EXPECT_EQ(clone->ParticleLimitOnHide, 4);
    EXPECT_TRUE(clone->LerpPos);
    EXPECT_EQ(clone->GetTranslation(), V3D(1, 2, 3));
    EXPECT_EQ(clone->GetMotionCount(), 1);
    // The clone owns a separate motion, made by the motion's Clone.
    EXPECT_NE(clone->GetMotion(0), src->GetMotion(0));
    EXPECT_EQ(clone->GetLiveCount(), 0);
    EXPECT_EQ(Seed(clone)->LifeTime, 2.5f);
    EXPECT_EQ(clone->GetDistribution()->GetType(), PARTICLE_DISTRIBUTION_SPHERE);
}

TEST_F(DynamicEmitter, MotionsStepOnceAndActBeforeOrAfterTheIntegration) {
    CParticleEmitterDynamic* e = Make();
    // Gravity along y is what lets CountingMotion tell a call before the integration from one
    // after it.
    e->Gravity = V3D(0, 10, 0);
    int steps = 0;
    std::vector<std::string> calls;
    // The order is deliberate: 3 stands behind 15, so the walk before the integration stops before
    // reaching it, and the walk after it passes over a type below 14. It gets its Step but no
    // particle call, while 14 is called both times.
    for (int type : {2, 14, 15, 3})
        e->AppendMotion(new CountingMotion(type, &steps, &calls));
    AddLive(e);
    e->Update(0.5f, false, true);
    EXPECT_EQ(steps, 4);
    // Before: up to the first type above 14; after: every type of 14 or more.
    EXPECT_EQ(calls, (std::vector<std::string>{"2b", "14b", "14a", "15a"}));
    e->DeleteMotion(e->GetMotion(0));
    EXPECT_EQ(e->GetMotionCount(), 3);
    while (e->GetMotionCount() > 0)
        e->DeleteMotion(e->GetMotion(0));
    EXPECT_EQ(e->Motions, nullptr) << "the list goes with its last motion";
    EXPECT_FALSE(e->AddMotion(12345)) << "a type no factory makes adds nothing";
}

// The walk calls the Vector, Chaos and SpeedDamp motions with their step's
// values worked out once; each particle must come out of it exactly as the
// motions' own calls leave it, step after step, in either order of the list.
TEST_F(DynamicEmitter, TheWalkMovesParticlesAsTheMotionsOwnCallsDo) {
    struct Setup {
        int order[3];
        float step, chaosTimeStep, chaosSpeed;
    };
    const Setup setups[] = {
        {{PARTICLE_MOTION_VECTOR, PARTICLE_MOTION_CHAOS, PARTICLE_MOTION_SPEEDDAMP}, 1.0f / 60, 0.25f, 1},
        // Sub-steps of the damp, and a chaos that turns every step by its clock.
        {{PARTICLE_MOTION_SPEEDDAMP, PARTICLE_MOTION_VECTOR, PARTICLE_MOTION_CHAOS}, 0.12f, 0, 0.5f},
    };
    const auto set = [](CParticleMotion* m, const Setup& s) {
        SetMotionValues(m, s.chaosTimeStep);
        if (auto* c = dynamic_cast<CParticleMotionChaos*>(m))
            c->Speed = s.chaosSpeed;
    };
    for (const Setup& s : setups) {
        CParticleEmitterDynamic* e = Make();
        e->Gravity = V3D(0, -9.8f, 0);
        // A second set of the same motions with the same values, belonging to the test. They need
        // their own state, because a Step moves a motion's clock and the emitter has already
        // stepped the first set.
        std::vector<CParticleMotion*> own;
        for (int type : s.order) {
            CParticleMotion* m = CreateParticleMotion(type);
            set(m, s);
            e->AppendMotion(m);
            own.push_back(CreateParticleMotion(type));
            set(own.back(), s);
        }
        const std::vector<CParticleDynamic*> ps = AddSpread(e, 40, s.step);
        int differ = 0;
        for (int step = 0; step < 60; ++step) {
            // Remembered so that the replay starts from the state the emitter's walk started from.
            const std::vector<MotionState> before = ReadStates(ps);
            e->Update(s.step, false, true);
            const std::vector<MotionState> walked = ReadStates(ps);
            // The same step again through each motion's own call.
            for (CParticleMotion* m : own)
                m->Step(s.step, e);
            // Back to the start of the step. Every motion has then been stepped once, before any
            // particle is touched, as in the emitter's update.
            PutStates(ps, before);
            for (CParticleDynamic* p : ps) {
                // The age moves before the motions are called, as in the walk. Nothing else
                // integrates here: with a damp in the list the motions themselves move the
                // particle.
                p->Life += s.step;
                for (CParticleMotion* m : own)
                    m->ApplyToParticle(s.step, p);
            }
            const std::vector<MotionState> called = ReadStates(ps);
            for (size_t i = 0; i < ps.size(); ++i)
                differ += walked[i] != called[i];
        }
        EXPECT_EQ(differ, 0) << "order " << s.order[0] << " " << s.order[1] << " " << s.order[2];
        // Guards against an empty success: two walks that did nothing would agree as well.
        EXPECT_NE(ps[3]->Acceleration, V3D(0, 0, 0)) << "the chaos turned";
        // These were never given to an emitter, so the test frees them.
        for (CParticleMotion* m : own)
            DeleteParticleMotion(m);
    }
}

// A list of a Vector, a Chaos and a one-sub-step SpeedDamp in this order
// is walked by its fixed places; the same step with a still motion at the
// list's end takes the general walk. Both must leave every particle alike,
// with the integration (no damp) or without it.
TEST_F(DynamicEmitter, FixedPlacesMoveParticlesAsTheGeneralWalk) {
    struct Setup {
        std::vector<int> list;
        float chaosTimeStep;
    };
    const Setup setups[] = {
        {{PARTICLE_MOTION_VECTOR}, 0},
        {{PARTICLE_MOTION_VECTOR, PARTICLE_MOTION_CHAOS}, 0},
        {{PARTICLE_MOTION_CHAOS, PARTICLE_MOTION_SPEEDDAMP}, 0.25f},
        {{PARTICLE_MOTION_VECTOR, PARTICLE_MOTION_CHAOS, PARTICLE_MOTION_SPEEDDAMP}, 0.25f},
    };
    constexpr float kStep = 1.0f / 60;
    int steps = 0;
    std::vector<std::string> calls;
    for (const Setup& s : setups) {
        CParticleEmitterDynamic* e = Make();
        e->Gravity = V3D(0, -9.8f, 0);
        CParticleMotionChaos* chaos = nullptr;
        for (int type : s.list) {
            CParticleMotion* m = CreateParticleMotion(type);
            SetMotionValues(m, s.chaosTimeStep);
            // Kept because a chaos carries a clock that has to be turned back before the step is
            // run again.
            if (auto* c = dynamic_cast<CParticleMotionChaos*>(m))
                chaos = c;
            e->AppendMotion(m);
        }
        const std::vector<CParticleDynamic*> ps = AddSpread(e, 30, kStep);
        int differ = 0;
        for (int step = 0; step < 60; ++step) {
            const std::vector<MotionState> before = ReadStates(ps);
            // Update changes these beside the particles. Without putting them back, the second run
            // would be a different step and the comparison would mean nothing.
            const float clock = chaos ? chaos->Clock : 0, life = e->Life;
            e->Update(kStep, false, true);
            const std::vector<MotionState> fixed = ReadStates(ps);
            PutStates(ps, before);
            if (chaos)
                chaos->Clock = clock;
            e->Life = life;
            // It changes no particle; its mere presence in the list is what sends the emitter
            // through the general walk.
            auto* still = new CountingMotion(3, &steps, &calls);
            e->AppendMotion(still);
            e->Update(kStep, false, true);
            // Taken out again each round, so that the next step starts on the fixed places.
            e->DeleteMotion(still);
            // Compares all particles at once, so differ counts steps here, not particles.
            differ += ReadStates(ps) != fixed;
        }
        EXPECT_EQ(differ, 0) << "a list of " << s.list.size();
        EXPECT_NE(ps[3]->Position, V3D(0, 0, 0)) << "the particles moved";
        if (chaos) {
            EXPECT_NE(ps[3]->Acceleration, V3D(0, 0, 0)) << "the chaos turned";
        }
    }
}

TEST_F(DynamicEmitter, EditingParametersAndTheFamilies) {
    CParticleEmitterDynamic* e = Make();
    // The indices run from 0 to 27, so the first one asked for below is the last parameter.
    ASSERT_EQ(e->GetParameterCount(), 28);
    char name[64] = "", type[64] = "";
    e->GetParameterInfo(27, name, type);
    EXPECT_STREQ(name, "UpdateMotion");
    EXPECT_STREQ(type, "bool");
    e->GetParameterInfo(1, name, type);
    EXPECT_STREQ(name, "Gravity");
    EXPECT_STREQ(type, "V3D");
    // SetParameter gets an untyped pointer, so the variable must have the parameter's own type: a
    // float for a rate, one byte for a bool, 32 bits for an integer, three floats for a V3D.
    const float rate = 12;
    e->SetParameter("BirthRate", &rate);
    EXPECT_EQ(e->BaseBirthRate, 12);
    const uint8_t off = 0;
    e->SetParameter("BirthEnable", &off);
    EXPECT_FALSE(e->BirthEnable);
    const int32_t most = 9;
    e->SetParameter("BirthMax", &most);
    EXPECT_EQ(e->BirthMax, 9);
    float gravity[3] = {1, 2, 3};
    e->SetParameter("Gravity", gravity);
    // Here, unlike in the editor's EditValue, the name must match in case. The call finds nothing,
    // and the vector read back below still ends in 3.
    e->SetParameter("gravity", &rate);
    float back[3] = {};
    e->GetParameter("Gravity", back);
    EXPECT_EQ(back[2], 3);
    // Starts at neither 0 nor 1, so the check proves that GetParameter wrote to it.
    uint8_t flag = 7;
    e->GetParameter("UpdateAfterBirth", &flag);
    EXPECT_EQ(flag, 0);

    CParticleDistribution* d = e->SetDistribution(PARTICLE_DISTRIBUTION_BOX);
    EXPECT_EQ(e->SetDistribution(0), nullptr);
    EXPECT_EQ(e->GetDistribution(), d) << "a type the factory does not make replaces nothing";
    // The old pointer is not used after this; only the one returned counts.
    CParticleDistribution* r = e->ReplaceDistribution(d, PARTICLE_DISTRIBUTION_LINE);
    EXPECT_EQ(e->GetDistribution(), r);
    EXPECT_EQ(r->GetType(), PARTICLE_DISTRIBUTION_LINE);
    e->RemoveDistribution();
    EXPECT_EQ(e->GetDistribution(), nullptr);
    CParticleDirection* dir = e->SetDirection(PARTICLE_DIRECTION_CONE);
    // For a type the factory does not make, Replace hands back the direction already there, where
    // Set returns null.
    EXPECT_EQ(e->ReplaceDirection(dir, 0), dir);
    e->RemoveDirection();
    EXPECT_EQ(e->GetDirection(), nullptr);
    EXPECT_EQ(e->GetNewParticleType(), 3);
    EXPECT_TRUE(e->IsType(3));
    EXPECT_FALSE(e->IsType(0));
}

TEST_F(DynamicEmitter, EmitGivesOneBirthOutsideTheLimits) {
    CParticleEmitterDynamic* e = Make(0, true);
    // Everything that would stop a regular birth is in place: births are off and the limit of 1 is
    // already filled by the next line but one.
    e->BirthEnable = false;
    e->ParticleLimit = 1;
    AddLive(e);
    Seed(e)->Velocity = V3D(2, 0, 0);
    e->Emit(0.5f);
    ASSERT_EQ(e->GetLiveCount(), 2);
    // The seed's speed of 2 over the given 0.5 makes 1. The emitter was made to advance its
    // births; otherwise the particle would stay at the start.
    EXPECT_EQ(Live(e, 1)->Position, V3D(1, 0, 0)) << "advanced by the given time";
    EXPECT_EQ(e->BirthCount, 0);
}

// A birth from a seed without records takes its slot and node inline and
// steps without the motion walk; a seed with a record, an emitter with a
// motion, or a pool out of slots takes the long way. Each way must give the
// same particle, in a slot a dead particle left as in a fresh one.
TEST_F(DynamicEmitter, EmittedParticlesAgreeWhicheverWayTheyAreMade) {
    VMemPool& particles = ParticlePoolAt(PSPOOL_Dynamic);
    VMemPool& nodes = ParticlePoolAt(PSPOOL_VoidPtr);
    VMemPool& sticky = ParticlePoolAt(PSPOOL_DynamicSticky);
    const int32_t nodesBefore = nodes.InUse();
    int steps = 0;
    std::vector<std::string> calls;
    CParticleEmitterDynamic* plain = Make(0, true);
    CParticleEmitterDynamic* walked = Make(0, true);
    // Type 20 is called only after the integration, so each step of a particle adds one entry to
    // calls. The motion changes nothing, but it keeps this emitter off the short way.
    walked->AppendMotion(new CountingMotion(20, &steps, &calls));
    for (CParticleEmitterDynamic* e : {plain, walked}) {
        e->Gravity = V3D(0, -100, 10);
        e->AlphaFade = 0.8f;
        e->AlphaFadeInTime = 0.2f;
        e->AlphaFadeOutTime = 0.15f;
        CParticleDynamic* s = Seed(e);
        s->Color = V4D(0.7f, 0.75f, 0.85f, 0.1f);
        s->Size = 4;
        s->Scale = V2D{0.5f, 1.25f};
        s->LifeTime = 0.3f;
        s->SpriteIndex = 2;
    }
    // Exact comparison on purpose, as the ways must agree to the last bit. For the record it asks
    // only whether both have one or both have none.
    const auto same = [](const CParticleDynamic* a, const CParticleDynamic* b, const char* what) {
        EXPECT_EQ(a->Position, b->Position) << what;
        EXPECT_EQ(a->Velocity, b->Velocity) << what;
        EXPECT_EQ(a->Color.w, b->Color.w) << what;
        EXPECT_EQ(a->Color.x, b->Color.x) << what;
        EXPECT_EQ(a->Life, b->Life) << what;
        EXPECT_EQ(a->LifeTime, b->LifeTime) << what;
        EXPECT_EQ(a->Size, b->Size) << what;
        EXPECT_EQ(a->Scale.y, b->Scale.y) << what;
        EXPECT_EQ(a->SpriteIndex, b->SpriteIndex) << what;
        EXPECT_EQ(a->StickyInfo == nullptr, b->StickyInfo == nullptr) << what;
    };
    for (CParticleEmitterDynamic* e : {plain, walked}) {
        Seed(e)->Position = V3D(5, 200, -3);
        Seed(e)->Velocity = V3D(20, -950, 4);
        e->Emit(0.05f);
    }
    ASSERT_EQ(plain->GetLiveCount(), 1);
    ASSERT_EQ(walked->GetLiveCount(), 1);
    EXPECT_EQ(calls.size(), 1u) << "the motion's emitter took the walk";
    same(Live(plain, 0), Live(walked, 0), "fresh slots");
    // The identity is the slot's index in the pool, which is what allows the reuse of a slot to be
    // recognised further down.
    EXPECT_EQ(particles.BlockAt(Live(plain, 0)->GetIdentity()), Live(plain, 0)) << "its identity is its slot";

    // A seed with a record: the copy carries its own record, made the long way.
    Seed(plain)->SetStickyInfo(true);
    Seed(walked)->SetStickyInfo(true);
    plain->Emit(0.1f);
    walked->Emit(0.1f);
    ASSERT_EQ(plain->GetLiveCount(), 2);
    EXPECT_NE(Live(plain, 1)->StickyInfo, nullptr);
    // A shared record would be freed or changed along with the seed's.
    EXPECT_NE(Live(plain, 1)->StickyInfo, Seed(plain)->StickyInfo);
    same(Live(plain, 1), Live(walked, 1), "a seed with a record");
    // Without records the next births can take the short way again.
    Seed(plain)->SetStickyInfo(false);
    Seed(walked)->SetStickyInfo(false);

    // Past the ring's slots the births come from the overflow and match too.
    const int kPast = int(particles.BlockCount()) + 10;
    for (int i = 0; i < kPast; ++i)
        plain->Emit(0.01f);
    EXPECT_GT(particles.Extra(), 0);
    walked->Emit(0.01f);
    same(Live(plain, plain->GetLiveCount() - 1), Live(walked, walked->GetLiveCount() - 1), "past the slots");

    // With the ring empty, the reset's first slot back is the next one taken:
    // the particle born there starts as the new seed, nothing of the old one.
    const uint32_t slot = Live(plain, 0)->GetIdentity();
    ASSERT_LT(slot, particles.BlockCount());
    // The order matters: plain gives its slots back first and, in the loop below, is also the
    // first to emit, so its new particle lands in the slot remembered above.
    plain->Reset();
    walked->Reset();
    EXPECT_EQ(sticky.InUse(), 0) << "the record went with its particle";
    for (CParticleEmitterDynamic* e : {plain, walked}) {
        Seed(e)->Position = V3D(-7, 90, 11);
        Seed(e)->Velocity = V3D(0, -20, 0);
        // Colour and size are changed on the seeds too, so a value left over from the dead
        // particle would show.
        Seed(e)->Color.x = 0.25f;
        Seed(e)->Size = 6;
        e->Emit(0.1f);
    }
    ASSERT_EQ(plain->GetLiveCount(), 1);
    EXPECT_EQ(Live(plain, 0)->GetIdentity(), slot);
    EXPECT_EQ(particles.BlockAt(slot), Live(plain, 0));
    same(Live(plain, 0), Live(walked, 0), "a dead particle's slot");

    plain->Reset();
    walked->Reset();
    EXPECT_EQ(particles.InUse(), 0);
    EXPECT_EQ(particles.Extra(), 0);
    EXPECT_EQ(nodes.InUse(), nodesBefore);
    EXPECT_EQ(nodes.Extra(), 0);
}

TEST_F(DynamicEmitter, TheSampleFireLoadsAndKeepsASteadyCount) {
    DataFolder data;
    CParticleSystem* s = new CParticleSystem;
    ASSERT_TRUE(ReadParticleSystemFile("FX/Fire/Fire.ps.xml", s)) << log;
    CParticleEmitterDynamic* fire = FirstEmitter(s);
    ASSERT_NE(fire, nullptr);
    EXPECT_NE(fire->GetMatrix(), nullptr) << "a file's emitter always has its own placement";
    EXPECT_NEAR(fire->UpdateSlot, 1.0f / 30, 1e-6f);
    ASSERT_NE(fire->GetDistribution(), nullptr);
    EXPECT_EQ(fire->GetDistribution()->GetType(), PARTICLE_DISTRIBUTION_CILINDER);
    EXPECT_EQ(fire->GetDirection()->GetType(), PARTICLE_DIRECTION_CONE);
    std::vector<int> counts;
    // Six seconds at 60 frames a second, with the live count noted once a second.
    for (int frame = 1; frame <= 60 * 6; ++frame) {
        s->PreUpdate();
        s->Update(1.0f / 60, true);
        if (frame % 60 == 0)
            counts.push_back(fire->GetLiveCount());
    }
    // Forty births a second living one second each.
    for (size_t i = 2; i < counts.size(); ++i) {
        EXPECT_GE(counts[i], 35) << i;
        EXPECT_LE(counts[i], 45) << i;
    }
    CParticleDynamic* p = Live(fire, 0);
    EXPECT_GT(p->Position.y, 0) << "flames rise";
    EXPECT_GT(p->Size, 0.3f) << "and grow";
    delete s;

    s = new CParticleSystem;
    ASSERT_TRUE(ReadParticleSystemFile("FX/Smoke/Smoke.ps.xml", s)) << log;
    EXPECT_EQ(FirstEmitter(s)->GetDistribution()->GetType(), PARTICLE_DISTRIBUTION_SPHERE);
    delete s;
}

TEST_F(DynamicEmitter, TheWispFindsItsCurveBesideItAndABrokenCurveFailsTheLoad) {
    DataFolder data;
    CParticleSystem* s = new CParticleSystem;
    s->SetName("FX/Wisp/Wisp.ps.xml");
    // Names the system whose file is being read, so that the curve can be looked up beside it by
    // the name set above. It is cleared right after the read, so it does not outlast the system.
    SystemBeingRead() = s;
    ASSERT_TRUE(ReadParticleSystemFile("FX/Wisp/Wisp.ps.xml", s)) << log;
    SystemBeingRead() = nullptr;
    CParticleEmitterDynamic* wisp = FirstEmitter(s);
    ASSERT_NE(wisp, nullptr);
    auto* d = static_cast<CParticleDistributionBSpline*>(wisp->GetDistribution());
    ASSERT_EQ(d->GetType(), PARTICLE_DISTRIBUTION_BSPLINE);
    ASSERT_NE(d->GetCurve(), nullptr) << log;
    EXPECT_EQ(d->GetCurve()->GetSegmentCount(), 4);
    for (int i = 0; i < 50; ++i) {
        V3D v;
        d->GeneratePosition(&v);
        // The curve is a ring of radius 30 at a height of 20. The points are drawn at random along
        // it, and the spline may stray from a true circle by up to 1.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 30.0f, 1.0f);
        EXPECT_NEAR(v.y, 20, 1e-4f);
    }
    delete s;

    // A document whose only fault is a curve file that does not exist, so the failed load can be
    // put down to that.
    const std::string text = "<ParticleSystem><ParticleBatch><ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\">"
                             "<ParticleDistribution Type=\"PARTICLE_DISTRIBUTION_BSPLINE\" Filename=\"FX/None.xml\"/>"
                             "</ParticleEmitter></ParticleBatch></ParticleSystem>";
    XML::MemoryInputStream in(text.data(), text.size());
    s = new CParticleSystem;
    // Drops what the first load wrote, so the searches below see only the messages of this one.
    log.clear();
    EXPECT_FALSE(ReadParticleSystemDocument(in, s, "broken"));
    EXPECT_NE(log.find("ERROR : BSpline: FX/None.xml could not be read"), std::string::npos) << log;
    EXPECT_NE(log.find("PS: broken: "), std::string::npos) << log;
    // A failed read leaves the system with the caller, who still has to delete it.
    delete s;
}
