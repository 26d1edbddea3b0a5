// Rain around the viewer: drops in a disc around the camera (or an entity)
// from one emitter, splashes from the floor's own surface emitter where the
// drop's column meets a mapped floor, the first-person rain steered through
// the live effect "FP_Rain", the rain and background loops louder the nearer
// the drops, thunder with a flash of the sky and the vertex lighting, and
// storm sounds. It never ends by itself.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Global/Math/Vector.h"

#include <string>
#include <vector>

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;
struct sSoundEmitter;

namespace Effects {

enum RainEffectType {
    EFFECT_RAIN = 7,
};

// The rain, thunder and storm settings ("RainThunders", "RainSound", ...).
struct RainVars {
    int RainThunders = 0;
    std::string RainSound = "Rain";
    float RainSoundVol = 1.0f;
    std::string BackRainSound = "BackRain";
    float BackRainSoundVol = 1.0f;
    float RainSoundAtt = 1.0f;
    std::string ThunderSound1 = "Thunder1";
    std::string ThunderSound2 = "Thunder2";
    std::string ThunderSound3 = "Thunder3";
    float ThunderSoundVol = 1.0f;
    std::string StormSound1 = "Storm1";
    std::string StormSound2 = "Storm1";
    float StormSoundVol = 1.0f;
    float StormMinTime = 12.0f;
    float StormMaxTime = 25.0f;
    float RainOscileSpeed = 1.0f;
    float RainOscilePower = 150.0f;
    float RainHairWind = 1.0f; // declared for scripts; nothing reads it
};
RainVars& GetRainVars();

// "SurfaceEmitter m,e" for the weather effects: false (logged) for a
// surface number outside 0..15, whose map has sixteen entries.
bool SetSurfaceEmitter(int* map, const char* type, const char* arg);

class CEffectRain : public CEffectBase {
public:
    enum { kSurfaces = 16, kSounds = 7, kEntityNameMax = 127, kMaxDrops = 100 };
    enum Sound { RAIN_LOOP, BACK_LOOP, THUNDER1, THUNDER2, THUNDER3, STORM1, STORM2 };

    ~CEffectRain() override;
    int GetType() const override { return EFFECT_RAIN; }
    const char* GetTypeName() const override { return "EFFECT_RAIN"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    // "SplashParticlesCount e": the live splashes of splash emitter e.
    bool GetParam(const char* query, char* answer) override;
    void Release() override;

    IParticleSystem* GetDropSystem() const { return dropSystem; }
    IParticleSystem* GetSplashSystem() const { return splashSystem; }
    CParticleEmitterHandle* GetDropEmitter() const { return dropEmitter; }
    CParticleEmitterHandle* GetSplashEmitter(int i) const {
        return i >= 0 && i < int(splashEmitters.size()) ? splashEmitters[size_t(i)] : nullptr;
    }
    int GetSplashEmitterCount() const { return int(splashEmitters.size()); }
    int GetSurfaceEmitter(int surface) const { return surfaceMap[surface & 15]; }
    sSoundEmitter* GetSound(int i) const { return i >= 0 && i < kSounds ? sounds[i] : nullptr; }
    const char* GetEntityName() const { return entity; }
    float GetFlashLevel() const { return flash; }
    float GetThunderTimer() const { return thunderTimer; }
    int GetBurstCount() const { return burst; }
    float GetRainLevel() const { return rainLevel; }
    int GetLastThunder() const { return lastThunder; }
    float GetStormTimer() const { return stormTimer; }
    bool IsOscillating() const { return oscillate; }
    bool IsOmni() const { return omni; }
    // What the last update did: drops made, whether a roof covered the centre.
    int GetLastDropCount() const { return lastDrops; }
    bool WasCovered() const { return lastCovered; }

private:
    void FreeSystems();
    void FreeSounds();
    void Thunder(float dt, int drops);

    char entity[kEntityNameMax + 1] = "";
    IParticleSystem* dropSystem = nullptr;
    CParticleEmitterHandle* dropEmitter = nullptr;
    CParticleHandle* dropSeed = nullptr;
    IParticleSystem* splashSystem = nullptr;
    std::vector<CParticleEmitterHandle*> splashEmitters; // null where not dynamic
    std::vector<CParticleHandle*> splashSeeds;
    int surfaceMap[kSurfaces] = {};
    float flash = 0;
    float thunderTimer = 0;
    int burst = 0;
    sSoundEmitter* sounds[kSounds] = {};
    float rainLevel = 0;
    int lastThunder = -1;
    float stormTimer = 0;
    bool oscillate = true;
    V3D emitterPoint;
    float emitterRadius = 0;
    float discRadius = 0;
    float dropRate = 0;
    bool omni = false;
    int lastDrops = 0;
    bool lastCovered = false;
};

} // namespace Effects
