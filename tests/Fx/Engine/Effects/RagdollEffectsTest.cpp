// The ragdoll effect on a body's part set: a slot per usable part, the
// distribution and birth rate per part kind, and the per-node switches.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Entities/ObjEntity.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectRagdoll.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/FXRagDoll.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace Effects;

namespace {

// Begins a ragdoll effect on a body whose class carries a box, a sphere and a capsule, then reads
// back its slots and emitters. SetUp builds the particle system, world, effect pool, class, body
// and controller in that order, and the tests start the effect through Begin, under the one name
// "Rise". The pool is set up for a single copy, so a running effect is ended before the next Begin
// that should succeed. The literal is split because the E would otherwise be read as part of the
// hex escape.
const char* const kEmbers = "EFFECT_RAGDOLL\xB7" "Embers";

class RagdollEffects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        ASSERT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        RegisterEffectTypes();
        ASSERT_TRUE(ParticleSystem_Init());
        world = new cWorld;
        SetWorld(world);
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        fx->InitEffect(kEmbers, 1, "FX/Embers/Embers.ps.xml");
        cls = RegisterActClass("Body");
        body = new cObjEntity("Body", 0, 0, 0); // the world deletes it
        ctrl = new cActCtrl(nullptr, cls);
        SetEntityActCtrl(body, ctrl);
        cFXRagDoll& parts = cls->GetEffectRagdoll();
        // Slots follow the order in which parts are added, so the box lands in slot 0, the sphere
        // in 1 and the capsule in 2, whatever their ids.
        parts.AddPart(new cFXRagDollPartBox(1, M4D(), V3D(2, 3, 4)));
        parts.AddPart(new cFXRagDollPartSphere(2, M4D(), 10));
        parts.AddPart(new cFXRagDollPartCapsule(3, M4D(), 2, 6));
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        // The body lives until the world is deleted, so it must let go of the controller before
        // the fixture deletes that.
        SetEntityActCtrl(body, nullptr);
        delete ctrl;
        SetWorld(nullptr);
        delete world;
        UnregisterActClasses();
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    // Null means either a refused begin or an instance of another type under that name.
    CEffectRagdoll* Begin(const char* params) {
        if (!fx->BeginEffect(kEmbers, "Rise", params))
            return nullptr;
        return dynamic_cast<CEffectRagdoll*>(fx->FindByName("Rise"));
    }
    cWorld* world = nullptr;
    CEffectSystem* fx = nullptr;
    cActClass* cls = nullptr;
    cObjEntity* body = nullptr;
    cActCtrl* ctrl = nullptr;
    char old[4096];
};

} // namespace

TEST_F(RagdollEffects, EachPartKindGetsItsVolumeAndItsBirthRateFromTheDensity) {
    CEffectRagdoll* e = Begin("Body,0.5");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->GetSlotCount(), 3);
    // Box: 0.5 x 24 = 12. Sphere: 0.5 x 10 cubed x 2.3562 = 1178.1. Capsule: 0.5 x 6 x 2 squared x
    // 3.1416 = 37.7, with nothing added for round ends.
    const float rates[] = {0.5f * 2 * 3 * 4, 0.5f * 1000 * 2.3562f, 0.5f * 6 * 4 * 3.1416f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(e->IsSlotActive(i));
        EXPECT_EQ(e->GetSlotPart(i), i);
        EXPECT_NEAR(e->GetEmitter(i)->GetBirthRate(), rates[i], 1e-3f) << i;
    }
    // Density 0 leaves the file's birth rate, also on a pooled copy the last body's density changed.
    std::unique_ptr<CParticleEmitterHandle> file(e->GetSystem(5)->GetDynamicEmitter(0, 0));
    // Only slots 0 to 2 carry parts, so slot 5 still has the rate the file gave it.
    const float fileRate = file->GetBirthRate();
    // Puts the only copy back, so the next Begin gets the one whose rates were just changed.
    fx->EndEffect(kEmbers, "Rise");
    e = Begin("Body");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->GetDensity(), 0);
    EXPECT_FLOAT_EQ(e->GetEmitter(1)->GetBirthRate(), fileRate);
}

TEST_F(RagdollEffects, SwitchesByNodeAndBodiesThatCannotCarryIt) {
    CEffectRagdoll* e = Begin("Body,0.002");
    ASSERT_NE(e, nullptr);
    // No model node answers on this bare body, so node switches find no slot; the root (0) never does.
    EXPECT_TRUE(e->SetParam("DeActiveEmitter Root"));
    EXPECT_TRUE(e->IsSlotActive(0));
    EXPECT_TRUE(e->SetParam("DeActiveAll"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(e->IsSlotActive(i));
        EXPECT_FALSE(e->GetEmitter(i)->IsBirthEnabled());
    }
    EXPECT_TRUE(e->SetParam("BirthEnabled 1"));
    EXPECT_TRUE(e->GetEmitter(2)->IsBirthEnabled());
    EXPECT_TRUE(e->SetParam("LinkToEmitter"));
    // The remaining time counts from the current age: 2 + 3 gives a life of 5.
    e->FrameTime = 2;
    EXPECT_TRUE(e->SetParam("LifeTimeRemain 3"));
    EXPECT_FLOAT_EQ(e->LifeTime, 5);
    // Without this the begins below could fail for want of a free copy rather than for their
    // parameters.
    fx->EndEffect(kEmbers, "Rise");
    // An entity that exists but gets no controller, and so leads to no class and no parts;
    // "Nobody" names no entity at all.
    new cObjEntity("Statue", 0, 0, 0);
    for (const char* params : {"Nobody,0.1", "Statue,0.1", ""})
        EXPECT_EQ(Begin(params), nullptr) << params;
}

// More usable parts than slots: the first twenty are used.
TEST_F(RagdollEffects, APartSetBeyondTwentyUsesTheFirstTwenty) {
    // With the fixture's three this makes 33 parts; slot 19 holds the sphere added at i = 16.
    for (int i = 0; i < 30; ++i)
        cls->GetEffectRagdoll().AddPart(new cFXRagDollPartSphere(10 + i, M4D(), 1));
    CEffectRagdoll* e = Begin("Body");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSlotCount(), CEffectRagdoll::kSlots);
    EXPECT_EQ(e->GetSlotPart(19), 19);
}
