// Node modifiers, their rows and the turn-node tables.
#include "Actions/NodeModifier.h"

#include "Actions/ActClass.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Main/Debug/DebugOutput.h"

#include <strings.h>

#include <cstring>

// Guards array counts coming from scripts, serves the members of modifiers and turn-node entries
// by name, and plays timed modifiers onto a model. A name that a class does not know goes on to
// its base class. Node names become indices at the moment they are written, so the owner or model
// has to be set before a script writes "Node". Apply takes the nodes to bend from a row of the
// action class's table; the modifier it runs on supplies only the clock and the curve.
bool CheckScriptArrayCount(const char* what, int count) {
    // Both limits are themselves accepted: 0 and 4096 pass, -1 and 4097 are refused.
    if (count < 0 || count > kMaxScriptArrayCount) {
        DebugPrintf("ERROR : %s: count %d refused (0 to %d)\n", what, count, kMaxScriptArrayCount);
        return false;
    }
    return true;
}

namespace {
// "n" writes go through the count check; everything else to the array.
template <class Base> bool BoundedCount(Base* self, const char* what, const char* name, int* value, bool set) {
    // A refused count still returns true, so the name counts as handled and the array keeps its
    // old size; the log line is the only sign. Reads of "n" skip the check.
    if (set && name && !std::strcmp(name, "n") && !CheckScriptArrayCount(what, *value))
        return true;
    // The qualified call avoids virtual dispatch. A plain AccessInt would land in the override
    // that called this helper and recurse without end.
    return self->Base::AccessInt(name, value, set);
}
} // namespace

bool cNodeModifierRow::AccessInt(const char* name, int* value, bool set) {
    return BoundedCount<cBaseScriptTypeArray<cNodeModifier>>(this, "node modifier row", name, value, set);
}

bool cNodeModifierTable::AccessInt(const char* name, int* value, bool set) {
    return BoundedCount<cBaseScriptTypeArray<cNodeModifierRow>>(this, "node modifier table", name, value, set);
}

bool cTurnNodeTable::AccessInt(const char* name, int* value, bool set) {
    return BoundedCount<cBaseScriptTypeArray<CNodeAngleModifier>>(this, "turn-node table", name, value, set);
}

// cNodeModifier ------------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cNodeModifier, "cBaseScriptType") {
    (void)scriptClass; // its names are served by its own access operations
}

cNodeModifier::cNodeModifier(const cNodeModifier& other) : cBaseScriptType(other) {
    SetScriptClass(GetScriptClass());
    *this = other;
}

// Copies the modifier's own fields and leaves the base part alone. The copy constructor relies on
// it too, so a field added to the class must be added here or copies will keep its default. The
// owner pointer is shared, which keeps the node index meaningful in the copy.
cNodeModifier& cNodeModifier::operator=(const cNodeModifier& other) {
    time = other.time;
    speed = other.speed;
    centre = other.centre;
    node = other.node;
    axis = other.axis;
    owner = other.owner;
    lastWeight = other.lastWeight;
    return *this;
}

bool cNodeModifier::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    if (name && !std::strcmp(name, "Time"))
        field = &time;
    else if (name && !std::strcmp(name, "Speed"))
        field = &speed;
    else if (name && !std::strcmp(name, "Center"))
        field = &centre;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cNodeModifier::AccessString(const char* name, const char** value, bool set) {
    if (!name || std::strcmp(name, "Node"))
        return cBaseScriptType::AccessString(name, value, set);
    if (set) {
        // Without an owner there is no model to search. The name is not remembered, so setting the
        // owner later does not bind the node; the script has to write "Node" again.
        if (!owner) {
            DebugPrintf("WARNING : node modifier without a class: node '%s' not bound\n", *value ? *value : "");
            node = -1;
            return true;
        }
        node = owner->GetModel().FindNode(*value);
    } else {
        *value = node >= 0 && owner ? owner->GetModel().GetNodeName(node) : "";
    }
    return true;
}

bool cNodeModifier::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!name || std::strcmp(name, "Axis"))
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    // The axis is stored without normalising. Its length matters, because Apply multiplies it by
    // the weight to get the rotation.
    if (set)
        axis = V3D(float(*x), float(*y), float(*z));
    else {
        *x = axis.x;
        *y = axis.y;
        *z = axis.z;
    }
    return true;
}

void cNodeModifier::Apply(int row, CModeloHandle* model, cActClass* actClass, float dt) {
    // A time of -1 or less means stopped. Writing a "Time" above 0 starts the modifier again.
    if (time <= -1.0f)
        return;
    // Without a class or a row the clock and lastWeight still advance; only the writes to the
    // model are skipped.
    cNodeModifierRow* mods = actClass ? actClass->GetWeapMod().GetItem(row) : nullptr;
    // A positive speed counts down towards 0 and ends there. A negative speed counts up.
    time -= speed * dt;
    if (time <= 0.0f) {
        // The finishing step overwrites the row's node rotations once more, since later calls
        // return early and would leave the last bend in place.
        time = -1.0f;
        lastWeight = 0.0f;
        for (int i = 0; mods && model && i < mods->GetCount() && mods->GetItem(i)->node >= 0; ++i)
            model->SetNodeRotation(mods->GetItem(i)->node, 1, V3D());
        return;
    }
    // When counting up, reaching 1 wraps to 0, so the curve repeats until the speed or time is
    // changed.
    if (time >= 1.0f)
        time = 0.0f;
    const float k = centre;
    // The tent rises from 0 to 1 at the centre and falls back to 0 at time 1. With a centre of
    // 0.75, time 0.375 gives 0.5 and time 0.875 gives 0.125 / 0.25 = 0.5. Time is below 1 here, so
    // a centre of 1 takes the first branch and a centre of 0 the second, and neither divides by
    // zero.
    const float f = k > time ? time / k : (1.0f - time) / (1.0f - k);
    float w = f;
    // Rows 0 and 1 ease the tent twice, which flattens its start and keeps 0 and 1 fixed: f = 0.5
    // gives g = 0.375 and w of about 0.229. Other rows stay linear.
    if (row == 0 || row == 1) {
        const float g = f * f * (2.0f - f);
        w = g * g * (2.0f - g);
    }
    lastWeight = w;
    for (int i = 0; mods && model && i < mods->GetCount() && mods->GetItem(i)->node >= 0; ++i) {
        const cNodeModifier* m = mods->GetItem(i);
        model->SetNodeRotation(m->node, 1, m->axis * w);
    }
}

// CNodeAngleModifier -------------------------------------------------------------------

void CNodeAngleModifier::SetNode(const char* name) {
    // The reserved name needs no model and gets its own negative value, so a node below 0 is not
    // always an unbound one.
    if (name && !std::strcmp(name, "_Move_The_Model_")) {
        node = WHOLE_MODEL;
        return;
    }
    // A missing model ends like an unknown name, with -1 and the log line.
    node = model ? model->FindNode(name) : -1;
    if (node < 0)
        DebugPrintf("CNodeAngleModifier::SetNode : %s do not exist!!!\n", name ? name : "");
}

const char* CNodeAngleModifier::GetNode() const {
    if (node == WHOLE_MODEL)
        return "_Move_The_Model_";
    return node >= 0 && model ? model->GetNodeName(node) : "";
}

bool CNodeAngleModifier::AccessString(const char* name, const char** value, bool set) {
    if (!name || std::strcmp(name, "Node"))
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        SetNode(*value);
    else
        *value = GetNode();
    return true;
}

bool CNodeAngleModifier::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // Accepts exactly "1" to "8"; the second character is looked at only once the first is a digit
    // in range. "3" reaches pairs[2].
    if (!name || name[0] < '1' || name[0] > '8' || name[1] != 0)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    float* pair = pairs[name[0] - '1'];
    // A pair has two values, so the third component is ignored on a write and reads as 0.
    if (set) {
        pair[0] = float(*x);
        pair[1] = float(*y);
    } else {
        *x = pair[0];
        *y = pair[1];
        *z = 0.0;
    }
    return true;
}
