// Items that follow characters and the player's state: the gauges over
// characters in the 3D view ("EnemyStatus", "Focus", "Head").
#pragma once

#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>

class CSprite2D;
class cWithLifeEntity;
struct V3D;

// Life gauges over the enemies that ask for one and over the player, with
// the player's magic gauges, stamina orbs and block gauge.
class cEnemyStatusScorer : public cScorerItem {
public:
    cEnemyStatusScorer();
    ~cEnemyStatusScorer() override;

    const char* GetTypeName() const override { return "cEnemyStatusScorer"; }
    // "bShowEnemies" and "bShowPlayer" are members of the item's script class.
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    void Render(int layer) override;

    // The gauge at a world point: empty, filled from the left by fraction,
    // then its outline; nothing behind the camera. False when not drawn.
    bool DrawWorldGauge(const V3D& anchor, float angle, float fx, float fy, float fraction, uint32_t colour);
    void DrawStatus(cWithLifeEntity* character);

    CSprite2D* gauge = nullptr;
    CSprite2D* orbs = nullptr;
    uint8_t bShowEnemies = 0;
    uint8_t bShowPlayer = 0;
};

// The life gauge's colour for a life ratio at the layer clock t.
uint32_t EnemyGaugeColour(float ratio, bool poisonedPlayer, float t);
// The block gauge's value for an action at progress p (0..1); below or at 0: none.
float BlockGaugeValue(const char* action, float p);

// The stamina meter under the screen centre ("Focus"): eight pairs of slots
// that fill from the centre with the stamina level, tinted by the mode.
class cFocusScorer : public cScorerItem {
public:
    cFocusScorer();
    ~cFocusScorer() override;

    const char* GetTypeName() const override { return "cFocusScorer"; }
    // "OnActivate" and "OnBroke" are members of the item's script class.
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    void Render(int layer) override;

    // The meter's factors, draws and callbacks at layer clock T and step dt
    // (what a render runs once the meter may be shown).
    void Step(float T, float dt);
    // The tint for the shaped stamina-mode and magic factors.
    static uint32_t Tint(float s, float m);

    CSprite2D* frame = nullptr;
    CSprite2D* glow = nullptr;
    bool initialised = false;
    float S = 0, F = 0, M = 0, V = 0, previous = 0;
    float flash = 0;
    uint32_t lastTint = 0;
    cPy_Function onActivate, onBroke;
};

class CModelCamera;
struct sScorerModel;

// One of its layer's 3D models (a talking head) in a viewport of its own
// ("Head"), seen by the item's own camera swaying slowly in front of it.
class cHeadScorer : public cScorerItem {
public:
    cHeadScorer();
    ~cHeadScorer() override;

    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    // Nothing without a model (the index is then not kept).
    virtual void SetHeadAnimIndex(int index);
    // False (no model shown) for a name the layer does not hold.
    virtual bool SetHeadModel(const char* name);

    float phase = 0;
    sScorerModel* model = nullptr;
    int animIndex = 1;
    CModelCamera* camera = nullptr;
    float VW = 0, VH = 0;
};

// Makes the kinds of this file ("EnemyStatus", "Focus", "Head"), null for others.
cScorerItem* NewStatusItem(const char* kind);
