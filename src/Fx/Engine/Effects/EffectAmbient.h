// Particles kept around the viewer. The ambient grid lays one system out as
// 11 x 11 placement instances over square cells that follow the camera: the
// rows and columns left behind move to the front, so the particles of the
// cells that stay keep their place; instances that cannot see the camera
// can be switched off; "FXAmbientBirthRate" scales every emitter. The
// ground fog drops puffs on the floor around the camera from the emitter
// its floor surface is mapped to. Neither ends by itself.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;

namespace Effects {

enum AmbientEffectType {
    EFFECT_FOG = 8,
    EFFECT_AMBIENT = 10,
};

// "FXAmbientBirthRate".
float& AmbientBirthRate();

class CEffectAmbient : public CEffectBase {
public:
    enum { kSide = 11, kCells = kSide * kSide };

    ~CEffectAmbient() override;
    int GetType() const override { return EFFECT_AMBIENT; }
    const char* GetTypeName() const override { return "EFFECT_AMBIENT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    // "ResetPosition": clear and pre-simulate again four updates later.
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetSystem() const { return system; }
    CParticleInstanceHandle* GetCell(int row, int column) const { return grid[row * kSide + column].handle; }
    int GetResetCountdown() const { return resetCountdown; }
    V3D GetLastCell() const { return lastCell; }
    float GetEmitterHeight() const { return emitterHeight; }
    float GetCurrentMultiplier() const { return multiplier; }
    float GetBaseBirthRate() const { return baseBirthRate; }
    // The instance index of the grid place (row, column).
    int GetCellInstance(int row, int column) const { return grid[row * kSide + column].index; }

private:
    struct Cell {
        CParticleInstanceHandle* handle = nullptr;
        int index = -1;
        // What the frames last gave the instance, so that a cell that stays
        // where it is costs no writes: its place (x, z and its own height,
        // once read) and whether it is on (-1 before the first frame).
        bool placed = false;
        float x = 0, y = 0, z = 0;
        int8_t enabled = -1;
    };
    static void Shift(const Cell* from, Cell* to, int d, bool columns);

    IParticleSystem* system = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    float cellSize = 0;
    float heightOffset = 0;
    V3D lastCell;
    Cell grid[kCells];
    Cell scratch[kCells];
    float emitterHeight = 0;
    bool visibilityTest = false;
    int resetCountdown = 0;
    float multiplier = 1;
    float baseBirthRate = 0;
};

class CEffectFOG : public CEffectBase {
public:
    enum { kSurfaces = 16, kMaxSamples = 100 };

    ~CEffectFOG() override;
    int GetType() const override { return EFFECT_FOG; }
    const char* GetTypeName() const override { return "EFFECT_FOG"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    // "SurfaceEmitter m,e": floor surface m (0..15) puffs from emitter e.
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetSystem() const { return system; }
    int GetEmitterCount() const { return int(emitters.size()); }
    CParticleEmitterHandle* GetEmitter(int i) const {
        return i >= 0 && i < int(emitters.size()) ? emitters[size_t(i)] : nullptr;
    }
    int GetSurfaceEmitter(int surface) const { return surfaceMap[surface & 15]; }
    // Puffs emitted by the last update.
    int GetLastPuffs() const { return lastPuffs; }

private:
    IParticleSystem* system = nullptr;
    std::vector<CParticleEmitterHandle*> emitters; // null where not dynamic
    int surfaceMap[kSurfaces] = {};
    float halfSize = 0;
    float rate = 0;
    int puffs = 1;
    int lastPuffs = 0;
};

} // namespace Effects
