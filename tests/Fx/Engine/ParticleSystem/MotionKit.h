// Helpers of the motion, randomizer and emitter-kind tests: a fixture that
// starts the runtime and captures the log, live particles with their
// records, and a world of one floor (the plane y = 0) that answers the ray
// casts and remembers them.
#pragma once

#include "DistributionKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptest {

struct Ray {
    uint32_t groups;
    V3D from, to;
};

inline std::vector<Ray>& Rays() {
    static std::vector<Ray> rays;
    return rays;
}

// The floor y = 0, seen from either side, facing up.
inline bool FloorRaycast(uint32_t groups, const V3D& from, const V3D& to, V3D* point, V3D* normal) {
    Rays().push_back({groups, from, to});
    if ((from.y >= 0) == (to.y >= 0))
        return false;
    const float t = from.y / (from.y - to.y);
    *point = from + t * (to - from);
    point->y = 0;
    *normal = V3D(0, 1, 0);
    return true;
}

inline void CaptureLog(DebugChannel, const char* text, void* user) {
    static_cast<std::string*>(user)->append(text);
}

class MotionFixture : public ::testing::Test {
public:
    void SetUp() override {
        GetParticleVars() = ParticleVars();
        SetDebugSink(CaptureLog, &log);
        ASSERT_TRUE(ParticleSystem_Init());
        ParticleRandomSeed(1234);
        Rays().clear();
        PS::GetParticleWorldHooks().raycast = FloorRaycast;
    }
    void TearDown() override {
        for (PS::CParticleMotion* m : motions)
            PS::DeleteParticleMotion(m);
        for (PS::CParticleRandomize* r : randomizers)
            PS::DeleteParticleRandomize(r);
        for (PS::CParticleEmitter* e : emitters)
            PS::DeleteParticleEmitter(e);
        PS::GetParticleWorldHooks() = PS::ParticleWorldHooks();
        PS::GetParticleBodyHooks() = PS::ParticleBodyHooks();
        ParticleSystem_CleanUp();
        SetDebugSink(nullptr, nullptr);
    }
    template <class T> T* Motion(int type) {
        PS::CParticleMotion* m = PS::CreateParticleMotion(type);
        EXPECT_NE(m, nullptr) << type;
        motions.push_back(m);
        return static_cast<T*>(m);
    }
    template <class T> T* Randomizer(int type) {
        PS::CParticleRandomize* r = PS::CreateParticleRandomize(type);
        EXPECT_NE(r, nullptr) << type;
        randomizers.push_back(r);
        return static_cast<T*>(r);
    }
    template <class T = PS::CParticleEmitterDynamic> T* Emitter(int type = PS::PARTICLE_EMITTER_DYNAMIC) {
        PS::CParticleEmitter* e = PS::CreateParticleEmitter(type);
        EXPECT_NE(e, nullptr) << type;
        emitters.push_back(e);
        return static_cast<T*>(e);
    }
    // A live particle of a dynamic emitter (made on first use).
    PS::CParticleDynamic* Particle() {
        if (!owner) {
            owner = Emitter();
            owner->UpdateAfterBirth = false;
        }
        return static_cast<PS::CParticleDynamic*>(owner->NewParticle());
    }
    std::string log;
    std::vector<PS::CParticleMotion*> motions;
    std::vector<PS::CParticleRandomize*> randomizers;
    std::vector<PS::CParticleEmitter*> emitters;
    PS::CParticleEmitterDynamic* owner = nullptr;
};

} // namespace ptest
