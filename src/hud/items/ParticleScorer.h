// The 2D particle item: scripts register named sprites on it, then launch
// particles that move from a start state to an end state over their
// lifetime (shaped by a curve), or are driven by a script function each
// frame, and may call a script function when their step ends. Each particle
// is a textured, coloured, rotated quad; the item owns particles and sprites.
#pragma once

#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CSprite2D;

// One key state of a particle.
class cParticleScorerItemStep : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cParticleScorerItemStep);

public:
    cParticleScorerItemStep();
    // Pivot, Pos, Size, UVMin, UVMax, Rot and Color (never Time).
    void CopyStateFrom(const cParticleScorerItemStep& other);

    float Pivot[2] = {0.5f, 0.5f};
    float Pos[2] = {0, 0};
    float Size[2] = {10, 10}; // half width and half height
    float UVMin[2] = {0, 0};
    float UVMax[2] = {1, 1};
    float Rot = 0; // radians
    uint32_t Color = 0xFFFFFFFFu;
    float Time = 1.0f;
};

// One particle: its current state (the step's members) and its two steps.
class cParticleScorerItem : public cParticleScorerItemStep {
    SCRIPT_CLASS_DECLARE(cParticleScorerItem);

public:
    explicit cParticleScorerItem(CSprite2D* sprite);

    int ScriptSetIdx(const sArgCollection* args, lua_State* state);
    int ScriptCopyFrom(const sArgCollection* args, lua_State* state);
    int ScriptCopyTo(const sArgCollection* args, lua_State* state);
    bool AccessFunc(const char** value, bool set);
    void SetFunc(const char* text);
    // Frame n of the sheet: texture rectangle and half its pixel size, into
    // the current state and both steps (nothing without a sprite).
    void SetIdx(int n);

    // One frame: OnRender or the step animation (s: the frame step).
    void Animate(float s);
    // The quad: four corners about Pos, texture corners and colour (a strip
    // order: UVMax corner first).
    void Corners(float out[8], float uv[8]) const;

    CSprite2D* sprite;
    cParticleScorerItem* next = nullptr;
    char Func[32] = "";
    cPy_Function OnRender;
    cPy_Function OnEndStep;
    cParticleScorerItemStep oFrom;
    cParticleScorerItemStep oTo;
};

class cParticleScorer : public cScorerItem {
public:
    cParticleScorer();
    ~cParticleScorer() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Render(int layer) override;

    // Null when the name is taken (reported, the new sprite discarded).
    CSprite2D* AddSprite(const char* name, const char* file, const char* blend, int i1, int i2);
    CSprite2D* FindSprite(const char* name) const;
    cParticleScorerItem* AddParticle(const char* name, float time, bool append);
    // Animates and draws every particle, then removes the expired ones.
    void Step(float s, bool draw);
    int Count() const;

    cParticleScorerItem* head = nullptr;
    std::vector<std::pair<std::string, CSprite2D*>> sprites;
};

// The blend mode of a name ("None" 0 … "PreMul" 6, any letter case), -1 for
// another name.
int ParticleBlendMode(const char* name);
