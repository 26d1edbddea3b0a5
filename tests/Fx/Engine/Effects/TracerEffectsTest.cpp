// The lines rebuilt every frame: the tracer's flight, streak and end, and
// the shaped guide's dots, colour and step.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectTracer.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Effects;

namespace {

// Starts a bullet tracer or a shaped guide by key and counts the particles it lays down for chosen
// moments. The tracer tests set an instance's age and call UpdateFrame themselves rather than
// update the whole system, so a frame can fall just before or after an event in the flight. Both
// pools are set up for one copy, and the sample files are found relative to the folder SetUp
// enters, which TearDown leaves last. Particle handles are owned by the caller and are read into
// plain vectors, sorted where the order of particles should not matter.
class TracerEffects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        ASSERT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        RegisterEffectTypes();
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        fx->InitEffect("EFFECT_BULLETTRACER", 1, "FX/Crypt/Tracer.ps.xml");
        fx->InitEffect("EFFECT_SHAPEDGUIDE", 1, "FX/Crypt/Guide.ps.xml");
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    // Null covers both a refused begin and an instance of another type, so the tests for bad
    // parameters can simply compare with it.
    CEffectBulletTracer* Shot(const char* params) {
        if (!fx->BeginEffect("EFFECT_BULLETTRACER", "Shot", params))
            return nullptr;
        return dynamic_cast<CEffectBulletTracer*>(fx->FindByName("Shot"));
    }
    // A frame at the given age after the first (so no start delay is drawn).
    static bool FrameAt(CEffectBase* e, float age) {
        // The age is set outright, not added to, so each call is independent of the time since the
        // last; the result is false once the effect is over.
        e->FrameTime = age;
        return e->UpdateFrame(0.01f);
    }
    static std::vector<uint32_t> Colours(CParticleEmitterHandle* h) {
        std::vector<uint32_t> out;
        for (int i = 0; i < h->GetParticleCount(); ++i) {
            // GetParticle hands out a new handle for each call, which the unique_ptr frees at the
            // end of the pass.
            std::unique_ptr<CParticleHandle> p(h->GetParticle(i));
            out.push_back(p->GetColor());
        }
        return out;
    }
    CEffectSystem* fx = nullptr;
    char old[4096];
};

} // namespace

TEST_F(TracerEffects, ShotFliesForDistanceOverSpeedAndEndsAfterArrival) {
    // The head needs 1000 / 1000 = 1 second to arrive, and the tail, 200 units behind, 1.2
    // seconds.
    CEffectBulletTracer* t = Shot("(0,0,0),(1000,0,0),1000,200");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->GetGlow() && t->GetStreak());
    // The life is far longer than the flight; it is UpdateFrame returning false that ends the
    // shot.
    EXPECT_FLOAT_EQ(t->LifeTime, 10.0f);
    // Half-way: the glow runs from the start to the tail, the streak from tail to head.
    ASSERT_TRUE(FrameAt(t, 0.5f));
    EXPECT_EQ(t->GetGlow()->GetParticleCount(), 4);
    EXPECT_EQ(t->GetStreak()->GetParticleCount(), 4);
    EXPECT_TRUE(FrameAt(t, 1.1f)); // the head is there, the tail not yet
    // Past 1.2 seconds the tail has arrived too, so the streak has no length left and is empty,
    // while the glow still covers the whole path.
    EXPECT_TRUE(FrameAt(t, 1.3f));
    EXPECT_EQ(t->GetStreak()->GetParticleCount(), 0);
    EXPECT_EQ(t->GetGlow()->GetParticleCount(), 4);
    EXPECT_TRUE(FrameAt(t, 1.34f));
    // The glow lingers a little after the tail's arrival; the two ages place the end between 1.34
    // and 1.36 seconds.
    EXPECT_FALSE(FrameAt(t, 1.36f));
}

TEST_F(TracerEffects, StreakShorterThanThirtyUnitsHasThreePoints) {
    CEffectBulletTracer* t = Shot("(0,0,0),(1000,0,0),1000,20");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(FrameAt(t, 0.5f));
    // One fewer than the four points of the 200-unit streak in the flight test.
    EXPECT_EQ(t->GetStreak()->GetParticleCount(), 3);
}

// The curved streak brightens from its tail towards the head, clear at both ends.
TEST_F(TracerEffects, CurvedStreakStepsItsAlphaTowardsTheHead) {
    CEffectBulletTracer* t = Shot("I(0,0,0),(500,300,0),(1000,0,0),1000,400");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(FrameAt(t, 0.7f));
    // On the curved path only the streak is drawn at this age.
    EXPECT_EQ(t->GetGlow()->GetParticleCount(), 0);
    const std::vector<uint32_t> c = Colours(t->GetStreak());
    ASSERT_GE(c.size(), 6u);
    std::vector<uint32_t> alphas;
    for (uint32_t argb : c) {
        EXPECT_EQ(argb & 0xFFFFFF, 0xFFFFFFu);
        alphas.push_back(argb >> 24);
    }
    // After sorting, the clear ends come first and the brightest points last, whatever order the
    // emitter keeps them in.
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas.front(), 0u);
    EXPECT_GT(alphas.back(), 128u);
    // tail, tail + s, the steps, head − s (the last step's alpha) and the head
    EXPECT_EQ(alphas[alphas.size() - 1], alphas[alphas.size() - 2]);
}

TEST_F(TracerEffects, ShotsWithoutLengthOrSpeedOrNumbersDoNotBegin) {
    // In turn: start equal to end, zero speed, negative speed, speed and length left out, the
    // curved form with only two points, and nothing at all.
    for (const char* params : {"(5,5,5),(5,5,5),1000,200", "(0,0,0),(100,0,0),0,200", "(0,0,0),(100,0,0),-5,20",
                               "(0,0,0),(100,0,0)", "I(0,0,0),(1,1,1),1000,20", ""})
        EXPECT_EQ(Shot(params), nullptr) << params;
}

TEST_F(TracerEffects, GuideDrawsGrowingDotsOnceItHasAStep) {
    ASSERT_TRUE(fx->BeginEffect("EFFECT_SHAPEDGUIDE", "Guide"));
    auto* g = dynamic_cast<CEffectShapedGuide*>(fx->FindByName("Guide"));
    ASSERT_TRUE(g && g->GetEmitter());
    EXPECT_EQ(g->GetColor(), 0u);
    fx->EffectSet("EFFECT_SHAPEDGUIDE", "Guide", "Curve (0,0,0),(50,100,0),(100,0,0)");
    fx->EffectSet("EFFECT_SHAPEDGUIDE", "Guide", "StepSize0.25"); // no blank: ignored
    g->UpdateFrame(0.02f);
    // The curve alone draws nothing, since the malformed command left the step unset.
    EXPECT_EQ(g->GetEmitter()->GetParticleCount(), 0);
    fx->EffectSet("EFFECT_SHAPEDGUIDE", "Guide", "StepSize 0.25");
    g->UpdateFrame(0.02f);
    // A step of 0.25 puts dots at 0, 0.25, 0.5, 0.75 and 1 along the curve, both ends included.
    ASSERT_EQ(g->GetEmitter()->GetParticleCount(), 5);
    std::vector<float> sizes;
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<CParticleHandle> p(g->GetEmitter()->GetParticle(i));
        sizes.push_back(p->GetSize());
    }
    std::sort(sizes.begin(), sizes.end());
    // Size grows evenly from 8 to 24, 4 more per quarter; these values are exact in a float, so
    // comparing for equality is sound.
    EXPECT_EQ(sizes, (std::vector<float>{8, 12, 16, 20, 24}));
    const struct {
        const char* command;
        // Channels are neither clamped nor masked: a green of 256 shifted up by 8 bits is 0x10000,
        // which shows up as a red of 1. The last row is no known command and keeps the colour
        // before it, so the order of the rows matters.
        uint32_t argb;
    } colours[] = {{"Color (255,0,0)", 0xFFFF0000u}, {"Color (0,256,0)", 0xFF010000u}, {"Colour", 0xFF010000u}};
    for (const auto& c : colours) {
        fx->EffectSet("EFFECT_SHAPEDGUIDE", "Guide", c.command);
        EXPECT_EQ(g->GetColor(), c.argb) << c.command;
    }
}
