// Node modifiers and turn-node tables of an action class.
//
// A node modifier row bends up to ten model nodes about their axes on top of
// the animation; a timed modifier (time, speed, centre) drives one row along
// a tent curve through the model's extra node rotation. The turn-node tables
// hold six nodes with eight angle pairs each, which the action controller
// blends towards while an action runs. A row ends at its first modifier
// without a node. Counts written by scripts are checked: a negative or huge
// "n" is refused with a log line instead of emptying or exhausting memory.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptTypeArray.h"
#include "Global/Script/ScriptMembers.h"

class cActClass;
class CModeloHandle;

class cNodeModifier : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cNodeModifier);

public:
    cNodeModifier() { SetScriptClass(GetScriptClass()); }
    cNodeModifier(const cNodeModifier& other);
    cNodeModifier& operator=(const cNodeModifier& other);
    const char* GetTypeName() const override { return "NodeModifier"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    // One step of a timed modifier on row `row` (0..3) of the class's table.
    void Apply(int row, CModeloHandle* model, cActClass* actClass, float dt);

    float time = 0.0f;
    float speed = 1.0f;
    float centre = 0.75f;
    int node = -1;
    V3D axis = V3D(0.0f, 1.0f, 0.0f);
    cActClass* owner = nullptr;
    // The weight of the last step (for whoever watches the curve).
    float lastWeight = 0.0f;
};

// The largest count a script may give a modifier row or a track.
constexpr int kMaxScriptArrayCount = 4096;

// A row of node modifiers; its count is bounded.
class cNodeModifierRow : public cBaseScriptTypeArray<cNodeModifier> {
public:
    cNodeModifierRow() = default;
    bool AccessInt(const char* name, int* value, bool set) override;
};

class cNodeModifierTable : public cBaseScriptTypeArray<cNodeModifierRow> {
public:
    bool AccessInt(const char* name, int* value, bool set) override;
};

class CNodeAngleModifier : public cBaseScriptType {
public:
    enum { PAIRS = 8, WHOLE_MODEL = -2 };
    CNodeAngleModifier() = default;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int GetArraySize() override { return PAIRS; }

    void SetNode(const char* name);
    const char* GetNode() const;

    int node = -1;
    CModeloHandle* model = nullptr;
    float pairs[PAIRS][2] = {};
};

class cTurnNodeTable : public cBaseScriptTypeArray<CNodeAngleModifier> {
public:
    cTurnNodeTable() : cBaseScriptTypeArray<CNodeAngleModifier>(6) {}
    bool AccessInt(const char* name, int* value, bool set) override;
};

// True when a script may set an array to this count; logs a refusal otherwise.
bool CheckScriptArrayCount(const char* what, int count);
