// The node effects' two kinds: the wheel, which turns its node as the node
// travels, and the spring, which lets a node lag, swing and settle around its
// animated place relative to its parent (six tunings: "Spring", "Cloth",
// "Hair", "Bust", "Cartel", "Tentacle").
//
// An effect is described in its scene node's properties, section
// "NodeEffect": "Type" names the kind, further keys tune it. The scene graph
// makes one per node that asks (CreateNodeFX), gives every model instance a
// copy (CloneNodeFX) and applies that copy while building the instance's node
// matrices. The rolling angles reach the node through the instance's rotation
// record (node modifier of kind 1, first block); everything else changes the
// matrix handed in. Effects keep all their state in themselves and save
// nothing. Main thread: the effects of one model instance run on one thread.
#pragma once

#include "Fx/Engine/NodeFX.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CNodoR;

enum : uint32_t {
    NODEFX_ENABLED = 1u << 0,
    NODEFX_SYSTEM_TIMER = 1u << 1,
    NODEFX_MENU_TIMER = 1u << 2,
};

// The clock the flags choose, in ms: the menu clock (wins when both timer
// bits are set), the application's real time, or the game clock.
uint32_t GetEffectTimeMs(uint32_t flags);
// The front end's running clock in seconds; unset it reads 0.
void SetNodeFXMenuClock(float (*seconds)());

class CNodeFX_Wheel : public INodeFX {
public:
    // kind 0 "Wheel" (rolls by the distance moved), 1 "Roll" (a steady spin).
    CNodeFX_Wheel(int kind, CNodo3D* node);
    CNodeFX_Wheel(const CNodeFX_Wheel& other);

    uint8_t GetType() const override { return TYPE_WHEEL; }
    int Apply(M4D* matrix, CNodo3D* node, CNodoR* instance) override;
    void DebugDraw(CNodoR* instance) override;
    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return (Flags & NODEFX_ENABLED) != 0; }
    // The jitter's phase starts again, up to 20 s into its cycle.
    void ResetNoise();

    uint32_t Flags = NODEFX_ENABLED;
    float Radius = 1;
    V3D Rotation{1, 1, 1};
    V3D Translation{1, 1, 1};
    V3D Roll{0, 0, 0};
    V3D NoiseVel{0, 0, 0};
    V3D NoiseAmt{0, 0, 0};
    V3D LastAngles{0, 0, 0};
    uint32_t NoiseStart = 0;
};

class CNodeFX_Spring : public INodeFX {
public:
    // kind 0..5: "Spring", "Cloth", "Hair", "Bust", "Cartel", "Tentacle".
    CNodeFX_Spring(int kind, CNodo3D* node);
    // The parameters; the simulation state starts cleared.
    CNodeFX_Spring(const CNodeFX_Spring& other);

    uint8_t GetType() const override { return TYPE_SPRING; }
    int Apply(M4D* matrix, CNodo3D* node, CNodoR* instance) override;
    void DebugDraw(CNodoR* instance) override;
    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return (Flags & NODEFX_ENABLED) != 0; }
    void ClearState();

    // Keeps the offset from the anchor inside the box, in W's own axes.
    void ConstrainToBox(V3D* x, const V3D& anchor, const M4D& W, bool bounce);
    // Keeps the distance to the parent within DistMin..DistMax of the animated one.
    void ConstrainDistance(V3D* x, const V3D& target, const V3D& parent) const;
    void AddWind(V3D* impulse, const V3D& position, float wind) const;
    // The push reaches a spring parent at its next step; any other parent ignores it.
    static void TransferToParent(CNodoR* parent, const V3D& push);

    // state
    V3D PrevPosition{0, 0, 0};
    V3D CurPosition{0, 0, 0};
    uint32_t PeriodStart = 0;
    uint32_t PeriodEnd = 0; // 0: not started
    int32_t LastFrame = 0;
    V3D Velocity{0, 0, 0};
    V3D Impulse{0, 0, 0};
    // parameters
    uint32_t Flags = NODEFX_ENABLED;
    float Damping = 0;
    float Spring = 0;
    float Torsion = 0.5f;
    float Pivot = 0.5f;
    float Damp2 = 1;
    float Gravity = 0;
    float Wind = 0;
    float DistMin = 1, DistMax = 1;
    float Bounce = 0;
    float Transfer = 0;
    V3D MovDamp{1, 1, 1};
    V3D CBoxMin, CBoxMax;
};

// The factory the game's wiring installs (SetNodeFXFactory): the kind by name
// (any case; the node's "NodeEffect" "Type", at most 31 characters, when the
// name is null), none for any other name; a copy of a wheel or a spring.
INodeFX* CreateNodeFXKind(const char* typeName, CNodo3D* node);
INodeFX* CloneNodeFXKind(const INodeFX* effect);
void InstallNodeFXFactory();

// The spring's settings ("NodeFXSpring…"), read at every Apply.
struct NodeFXSpringVars {
    float Bounce = 0, Gravity = 0;
    float Wind = 1.5f, Transfer = 1;
    float Damp2 = 0.6f, Damp1 = 0, Sprng = 0.6f;
    float Rot = 0.5f, Piv = 0.5f, RotX = 0;
    int MSec = 50;
    int Debug = 0;
};
NodeFXSpringVars& GetNodeFXSpringVars();
