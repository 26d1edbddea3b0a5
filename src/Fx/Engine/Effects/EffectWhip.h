// The whip's effects: a chain of small link models laid along the curve
// through four whip points (a walking character's whip weapon, or four whip
// nodes of any model), the coarser generic chain, and the spark placed at
// the tip of the player's whip. The chain follows its entity through a
// reference that empties when the entity dies, so an idle pooled chain never
// holds a dead pointer; every model is loaded at pool creation and a frame
// only shows, hides and moves them.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Spline.h"
#include "Entities/Entity.h"

class CModeloHandle;
class IParticleSystem;
class CParticleInstanceHandle;
class cWalkCharEntity;
class cActionMove;

namespace Effects {

enum WhipEffectType {
    EFFECT_WHIP = 23,
    EFFECT_WHIP_GENERIC = 24,
    EFFECT_WHIPIMPACT = 38,
};

// The four whip nodes of an entity's model: named by its action class's
// whip-node settings where the class sets them, else the model's
// "DC_WHIP_01" to "DC_WHIP_04". False (nodes -1) when one is missing.
bool FindWhipNodes(cEntity* entity, CModeloHandle* model, int nodes[4]);
// The action on channel 0 of a living entity's controller, or null.
const cActionMove* ChannelZeroAction(cEntity* entity);

struct WhipChainShape {
    float nearLimit, farLimit, step;
};

class CEffectWhip : public CEffectBase {
public:
    enum { kLinks = 250, kSamples = 199 };
    static constexpr WhipChainShape kShape = {14.4f, 17.4f, 15.9f};

    ~CEffectWhip() override;
    int GetType() const override { return EFFECT_WHIP; }
    const char* GetTypeName() const override { return "EFFECT_WHIP"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override;

    // Lays the chain from the start along the built curve: the placed points
    // (at most kSamples + 1) and each link's direction; the count placed.
    static int LayChain(const CSpline& curve, const V3D& start, const WhipChainShape& shape, V3D* placed,
                        V3D* directions);
    // The curve at the chain's 199 parameters, as CSpline::Evaluate gives them.
    static void SampleChainCurve(const CSpline& curve, V3D* out);
    // One frame's layout from four control points: builds the curve, lays the
    // chain and poses the models. The number of links shown.
    int PlaceChain(const V3D points[4]);

    int GetShownLinks() const { return shownLinks; }
    bool IsHeadShown() const;
    CModeloHandle* GetLink(int i) const { return i >= 0 && i < kLinks ? links[i] : nullptr; }
    CModeloHandle* GetHead() const { return head; }
    cEntity* GetFollowed() const { return followed.Get(); }
    const V3D* GetControlPoints() const { return control; }

protected:
    virtual const WhipChainShape& Shape() const { return kShape; }
    // The link and head model files for the pool's init text.
    virtual void ModelNames(const char* initText, char* link, char* headName, size_t size) const;
    virtual bool UsesWeapon() const { return true; }
    void HideAll();
    // Hides the models from index first up to those shown last frame.
    void HideFrom(int first);

    V3D control[4];
    int controlCount = 0;
    cWalkCharEntity* character = nullptr; // valid while followed holds it
    EntityRef followed;
    CModeloHandle* links[kLinks] = {};
    CModeloHandle* head = nullptr;
    CSpline curve;
    int shownLinks = 0;
    bool headShown = false;
    V3D placed[kSamples + 1];
    V3D directions[kSamples + 1];
};

class CEffectWhipGeneric : public CEffectWhip {
public:
    static constexpr WhipChainShape kGenericShape = {100.8f, 123.2f, 112.0f};
    int GetType() const override { return EFFECT_WHIP_GENERIC; }
    const char* GetTypeName() const override { return "EFFECT_WHIP_GENERIC"; }

protected:
    const WhipChainShape& Shape() const override { return kGenericShape; }
    void ModelNames(const char* initText, char* link, char* headName, size_t size) const override;
    bool UsesWeapon() const override { return false; }
};

class CEffectWhipImpact : public CEffectBase {
public:
    ~CEffectWhipImpact() override;
    int GetType() const override { return EFFECT_WHIPIMPACT; }
    const char* GetTypeName() const override { return "EFFECT_WHIPIMPACT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleInstanceHandle* GetInstance() const { return instance; }
    int GetTipNode() const { return tipNode; }
    float GetMaxDistance() const { return maxDistance; }

private:
    IParticleSystem* particles = nullptr;
    CParticleInstanceHandle* instance = nullptr;
    int tipNode = -1;
    bool particlesSeen = false;
    float maxDistance = 0;
};

} // namespace Effects
