// A blood spurt at a hit point: two particle systems glued to the body part
// of the character's effect ragdoll nearest the hit, sprayed in a given
// direction, ended once both have shown particles and run empty.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class IParticleSystem;
class CModeloHandle;
class cEntity;
class cFXRagDoll;
class cFXRagDollPart;

namespace Effects {

enum BloodEffectType {
    EFFECT_BLOOD = 39,
};

// The effect ragdoll of a live entity's action class: null when the entity
// is missing or queued for deletion, has no action controller or class.
cFXRagDoll* EntityEffectRagdoll(const char* name, cEntity** entity);
// A point in a part's frame pulled onto its shape at 0.8 of its size.
V3D PullOntoPart(const cFXRagDollPart& part, const V3D& local);

class CEffectBlood : public CEffectBase {
public:
    enum { kNameMax = 127, kCones = 5 };

    ~CEffectBlood() override;
    int GetType() const override { return EFFECT_BLOOD; }
    const char* GetTypeName() const override { return "EFFECT_BLOOD"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetSystemA() const { return a; }
    IParticleSystem* GetSystemB() const { return b; }
    int GetNode() const { return node; }
    V3D GetOffset() const { return offset; }
    V3D GetDirection() const { return direction; }
    float GetStrength() const { return strength; }

private:
    void Forget();

    char entity[kNameMax + 1] = "";
    IParticleSystem* a = nullptr;
    IParticleSystem* b = nullptr;
    CModeloHandle* model = nullptr;
    int node = -1;
    bool started = false;
    float lengthMin[kCones] = {}, lengthMax[kCones] = {};
    int coneCount = 0;
    V3D offset;
    V3D direction;
    float strength = 0;
};

} // namespace Effects
