// Breakable glass: flat panes kept as glass shards of a particle system. The
// effect builds them (a fixed test layout, or one pane per polygon of a
// model), finds the shard a shot or a blow passes through, cracks it
// radially round the impact or splits it into quads, pushes the broken
// pieces near the impact away and cleans broken pieces up, all on script
// commands. The particle system then moves and retires released pieces.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"
#include "Sound/SoundEmitter.h"

class IParticleSystem;
class CModeloHandle;
class CParticleGlassEmitterHandle;
class CParticleGlassHandle;

namespace Effects {

enum GlassEffectType { EFFECT_GLASS = 9 };

class CEffectGlass : public CEffectBase {
public:
    enum {
        kMaxEmitters = 512,
        kMaxPieceVertices = 256,
        kMaxModelNodes = 512,
        kMaxModelVertices = 2048,
        kBreakSounds = 4,
    };

    ~CEffectGlass() override;
    int GetType() const override { return EFFECT_GLASS; }
    const char* GetTypeName() const override { return "EFFECT_GLASS"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateStep(float) override { return true; }
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    virtual void Build();
    // Node null: every node. The matrix takes the model's vertices to the world.
    virtual bool BuildFromModel(CModeloHandle* model, const char* node, const M4D& matrix);
    // Each answers whether a piece of the emitter was hit.
    virtual bool TryToBreak_Proyectile(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end, float a1,
                                       float a2, float a3, float a4, float a5, float a6);
    virtual bool TryToBreak_Quad(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end, float a1,
                                 float a2, float a3, float a4);
    virtual bool TryToBreak_QuadDown(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end, float a1,
                                     float a2, float a3, float a4);
    virtual void ForwardEmitterValue(float value);

    // The first piece whose outline the segment crosses (a new handle, the
    // caller's), with the crossing point; null on a miss.
    CParticleGlassHandle* FindHitParticle(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end,
                                          V3D* hit);
    // Both replace the piece by its parts and delete it; a piece below their
    // limits stays whole. The piece's handle stays the caller's.
    void SubdivideQuad(CParticleGlassEmitterHandle* emitter, CParticleGlassHandle* piece, float minArea);
    void Shatter(CParticleGlassEmitterHandle* emitter, CParticleGlassHandle* piece, const V3D& impact, float unused,
                 float hole, float minArea);
    // Each answers how many pieces it released or removed.
    int ExplodeProyectile(CParticleGlassEmitterHandle* emitter, const V3D& point, const V3D& direction, float radius,
                          float speed);
    int ExplodeExplosion(CParticleGlassEmitterHandle* emitter, const V3D& point, float radius, float force);
    int ExplodeClean(CParticleGlassEmitterHandle* emitter, const V3D& point, float radius);

    IParticleSystem* GetParticles() const { return particles; }
    int GetEmitterCount() const { return emitterCount; }
    CParticleGlassEmitterHandle* GetEmitter(int index) const {
        return index >= 0 && index < kMaxEmitters ? emitters[index] : nullptr;
    }
    const sSoundEmitter& GetBreakSound(int index) const { return breakSounds[index]; }
    // The sound the last hit played (-1 before any).
    int GetLastBreakSound() const { return lastBreakSound; }

private:
    void DeleteEmitterHandles();
    // A new pane of one piece in the next free entry; false (logged) when full.
    bool AddPane(const V3D* positions, const float* uvs, int count, const V3D& gravity);
    bool BuildFromModelPlaced(CModeloHandle* model, const char* node, const M4D& matrix, bool nodeMatrices);
    void PlayBreakSound(const V3D& at);

    IParticleSystem* particles = nullptr;
    CParticleGlassEmitterHandle* emitters[kMaxEmitters] = {};
    int emitterCount = 0;
    sSoundEmitter breakSounds[kBreakSounds];
    int lastBreakSound = -1;
};

} // namespace Effects
