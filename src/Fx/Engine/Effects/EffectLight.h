// Effects that light the scene with the light of a small model file: a
// dynamic light whose range, intensity and colour follow up to three keys
// and may flicker, and a beam shot from an entity's node to the first
// obstacle with a light at its far end and a box light along it.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Global/Math/Vector.h"

#include <limits>
#include <memory>

class CModeloHandle;
class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
class CParticleHandle;
struct sSoundEmitter;

namespace Effects {

enum LightEffectType {
    EFFECT_LIGHT = 1,
    EFFECT_LIGHTBEAM = 40,
};

extern const char* const kLightModelFile;

class CEffectLight : public CEffectBase {
public:
    enum { kMaxKeys = 3 };
    ~CEffectLight() override;
    int GetType() const override { return EFFECT_LIGHT; }
    const char* GetTypeName() const override { return "EFFECT_LIGHT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    CModeloHandle* GetModel() const { return model; }
    int GetKeyCount() const { return keyCount; }
    bool IsFlickering() const { return flicker; }

private:
    // Light 0 is switched on once: nothing but this effect reaches its
    // private model, so the switch is not repeated every frame.
    void SwitchLightOn();
    // Range and colour of light 0, written only when they differ from what
    // the light was last given: a held key costs nothing per frame.
    void ShowLight(float range, const float colour[3], float intensity);
    void ForgetShownLight();
    void ForgetHeldRamp();

    // What every frame reads comes first, next to the base's clock: a frame
    // then touches three cache lines of the effect rather than six.
    int keyCount = 0;
    bool flicker = false;
    bool lightOn = false;
    float shownRange = 0, shownIntensity = 0;
    float shownColour[3] = {};
    // From this frame time on the ramp sits at its last key (t is 1 there and
    // beyond): the values it gives, so a settled light skips the smoothstep.
    float heldFrom = std::numeric_limits<float>::infinity();
    float heldRange = 0, heldIntensity = 0;
    float heldColour[3] = {};
    bool accurateLink = false;
    int node = -1;
    CModeloHandle* model = nullptr;
    float flickerClock = 0, flickerPeriod = 0, flickerRate = 0, flickerFrom = 0, flickerTo = 0;
    float flickerMin = 0, flickerMax = 0;
    float keyTime[kMaxKeys] = {};
    float keyRate[kMaxKeys - 1] = {}; // 1 / the length of each segment
    float keyRange[kMaxKeys] = {}, keyIntensity[kMaxKeys] = {};
    float keyColour[kMaxKeys][3] = {};
    // Per segment, key b less key a: range, intensity, red, green, blue.
    float keySpan[kMaxKeys - 1][5] = {};
    V3D offset;
    float keyUnused[kMaxKeys] = {};
    char entity[128] = "";
};

class CEffectLightBeam : public CEffectBase {
public:
    CEffectLightBeam();
    ~CEffectLightBeam() override;
    int GetType() const override { return EFFECT_LIGHTBEAM; }
    const char* GetTypeName() const override { return "EFFECT_LIGHTBEAM"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateStep(float step) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    float GetLength() const { return length; }
    float GetMaxLength() const { return maxLength; }
    // The strength of the last frame: the fade times the angle factor.
    float GetStrength() const { return strength; }
    CModeloHandle* GetFarLight() const { return farLight; }
    CModeloHandle* GetBoxLight() const { return boxLight; }
    IParticleSystem* GetParticles() const { return particles; }
    // The angle factor of a second angle difference (radians): full within
    // 0.375 pi, falling to its floor at pi / 2.
    static float AngleFactor(float second);

private:
    bool EntityMatrix(M4D* m);
    void LightColours(float e);

    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* beamEmitter = nullptr;
    CParticleEmitterHandle* bodyEmitter = nullptr;
    CParticleEmitterHandle* endEmitter = nullptr;
    CParticleHandle* beamSeed = nullptr;
    CParticleHandle* bodySeed = nullptr;
    CParticleHandle* endSeed = nullptr;
    CParticleInstanceHandle* instance = nullptr;
    char entity[128] = "";
    CModeloHandle* entityModel = nullptr;
    int node = -1;
    bool isEmitter = false;
    V3D inputAngles;
    float length = 0, maxLength = 50000, height = 0;
    float alphaFade[3] = {};
    float fadeIn = 0, fadeOut = 0, fadeRemaining = 0;
    float strength = 1;
    CModeloHandle* farLight = nullptr;
    CModeloHandle* boxLight = nullptr;
    float lightColour[3] = {1, 1, 1};
    float lightIntensity = 1;
    std::unique_ptr<sSoundEmitter> emitSound, hitSound;
};

} // namespace Effects
