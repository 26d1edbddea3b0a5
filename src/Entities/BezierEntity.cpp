// The Bezier entity's path step and script members (see BezierEntity.h).
#include "Entities/BezierEntity.h"

#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}
} // namespace

cEntity* MakeBezierEntity(const char* name, float x, float y, float z) {
    return new CBezierEntity(name, x, y, z);
}

CBezierEntity::CBezierEntity(const char* name, float x, float y, float z)
    : cWithLifeEntity(name, x, y, z), m_progress(0.0f), m_speed(1.0f), m_deleteAtEnd(true), m_enabled(true),
      m_waitLogged(false), m_endFunctor(nullptr) {}

CBezierEntity::~CBezierEntity() {
    delete m_endFunctor;
    m_parent.Reset();
}

bool CBezierEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "BezierEntity")) || cWithLifeEntity::IsTypeName(typeName);
}

// Stores the rate at which progress grows: 4 seconds give 0.25, so a step of 0.1 adds 0.025. Zero
// or less gives an infinite rate, which UpdateTimers detects with isfinite and handles as a
// finished path.
void CBezierEntity::SetTotalTime(float seconds) {
    m_speed = seconds > 0.0f ? 1.0f / seconds : INFINITY;
}

void CBezierEntity::SetParent(cEntity* parent) {
    if (parent)
        parent->AttachRef(&m_parent);
    else
        m_parent.Reset();
}

void CBezierEntity::SetEndFunctor(IParamFunctor<CBezierEntity*>* functor) {
    // The entity owns one functor at a time: the earlier one is deleted here, the last one in the
    // destructor.
    delete m_endFunctor;
    m_endFunctor = functor;
}

void CBezierEntity::OnPathEnd() {
    if (m_parent.Get() && m_endFunctor)
        m_endFunctor->Call(this);
}

// Walks the list from its head. An index past the end gives a default V3D, which UpdateTimers
// avoids by counting the points first.
V3D CBezierEntity::PointAt(unsigned index) const {
    const CRntDList<V3D>::Node* n = m_points.GetFirst();
    for (unsigned i = 0; n && i < index; ++i)
        n = n->next;
    return n ? n->value : V3D();
}

// With a total time of 1 and steps of 0.5, the entity is placed at B(0), then at B(0.5), and the
// third step takes the end branch.
void CBezierEntity::UpdateTimers(float step) {
    if (m_enabled) {
        if (m_points.GetCount() < 3) {
            // Scripts add the points after creation; the curve needs three.
            if (!m_waitLogged) {
                DebugPrintf("WARNING : BezierEntity '%s' waits for three control points (has %u)\n", GetName(),
                            m_points.GetCount());
                m_waitLogged = true;
            }
        } else if (m_progress < 1.0f && std::isfinite(m_speed)) {
            // The three weights sum to 1, so the point stays within the triangle of the control
            // points: t = 0.5 gives 0.25, 0.5 and 0.25.
            const float t = m_progress, u = 1.0f - t;
            const V3D p = PointAt(0) * (u * u) + PointAt(1) * (2.0f * t * u) + PointAt(2) * (t * t);
            SetPosition(p);
            m_progress += m_speed * step;
        } else {
            // With more than three points the entity jumps here from the curve to the last one.
            // The count check above guarantees that GetLast has a node.
            SetPosition(m_points.GetLast()->value);
            m_progress = 1.0f;
            // Cleared before OnPathEnd so that the end is handled once. Progress stays at 1, so
            // setting bEnabled again ends the path anew at the next step.
            m_enabled = false;
            OnPathEnd();
            if (m_deleteAtEnd)
                Delete();
        }
    }
    // Runs also while the entity is disabled or waiting for points, so the parent is held at the
    // entity's place until it is detached.
    if (cEntity* parent = m_parent.Get()) {
        V3D p;
        GetPosition(&p);
        parent->SetPosition(p);
    }
    cWithLifeEntity::UpdateTimers(step);
}

bool CBezierEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bEnabled")) {
        if (set)
            m_enabled = *value;
        else
            *value = m_enabled;
        return true;
    }
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool CBezierEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oParent")) {
        if (!set) {
            *value = m_parent.Get();
            return true;
        }
        if (!*value) {
            m_parent.Reset();
            return true;
        }
        cEntity* e = dynamic_cast<cEntity*>(*value);
        if (!e) {
            DebugPrintf("WARNING : '%s' oParent: not an entity\n", GetName());
            return false;
        }
        SetParent(e);
        return true;
    }
    return cWithLifeEntity::AccessObject(name, value, set);
}

int CBezierEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool add = Is(name, "AddControlPoint");
    const bool total = Is(name, "SetTotalTime");
    if (!add && !total)
        return cWithLifeEntity::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    if (add && in.Match("fff")) {
        float x = 0, y = 0, z = 0;
        if (in.ReadFloat(&x) && in.ReadFloat(&y) && in.ReadFloat(&z)) {
            // A single NaN or infinity would spread through the weighted sum into the position of
            // the entity and of its parent.
            if (V3DIsFinite(V3D(x, y, z)))
                AddControlPoint(V3D(x, y, z));
            else
                DebugPrintf("WARNING : '%s' AddControlPoint: bad point\n", GetName());
        }
        return 0;
    }
    if (total && in.Match("f")) {
        float t = 0;
        if (in.ReadFloat(&t)) {
            // Zero and negative times are finite and pass on purpose: they finish the path early.
            if (std::isfinite(t))
                SetTotalTime(t);
            else
                DebugPrintf("WARNING : '%s' SetTotalTime: bad time\n", GetName());
        }
        return 0;
    }
    return 0;
}
