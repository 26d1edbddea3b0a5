// Bezier modifiers and their manager (see BezierModifier.h).
#include "World/BezierModifier.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "Entities/Entity.h"
#include "Global/Math/Geometry.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Carries entities along quadratic curves. The manager owns the modifiers and steps each active
// one; a modifier places its entity at the current progress, and at the end it disables itself,
// runs the callback and may queue itself for deletion. Deletion waits until the manager has walked
// its list, so no node disappears under the loop. Scripts reach the same state by name through the
// Access and Call methods.
bool Is(const char* name, const char* member) {
    return name && std::strcmp(name, member) == 0;
}

// Finer pieces than this would make the obstacle test walk for ever.
const float kMinCurveStep = 0.001f;

CBezierModifierManager* g_manager = nullptr;

} // namespace

// With a speed of 1 the path takes one second unless SetDuration is called.
CBezierModifier::CBezierModifier()
    : m_deleteAtEnd(true), m_bEnabled(true), m_t(0.0f), m_speed(1.0f), m_endCallback(nullptr), m_manager(nullptr) {}

CBezierModifier::~CBezierModifier() {
    delete m_endCallback;
}

void CBezierModifier::OnEnd() {
    if (m_entity.Get() && m_endCallback)
        m_endCallback->Call(this);
}

// Walks the list from the front; past the last point it returns false and leaves out untouched.
bool CBezierModifier::Point(int index, V3D* out) const {
    const CRntDList<V3D>::Node* node = m_points.GetFirst();
    for (int k = 0; node && k < index; ++k)
        node = node->next;
    if (!node)
        return false;
    *out = node->value;
    return true;
}

V3D CBezierModifier::Evaluate(float t) const {
    V3D p0, p1, p2;
    if (!Point(0, &p0) || !Point(1, &p1) || !Point(2, &p2))
        return m_points.GetLast() ? m_points.GetLast()->value : V3D();
    V3D out;
    V3DBezierQuadratic(&out, p0, p1, p2, t);
    return out;
}

// The position uses the progress from before the step. With a duration of 2 and steps of 0.5 the
// speed is 0.5, so four updates place the entity at 0, 0.25, 0.5 and 0.75; the fifth finds m_t at
// 1 and takes the end branch.
void CBezierModifier::Update(float dt) {
    OnUpdate();
    if (!m_bEnabled)
        return;
    bool place = true;
    if (m_t < 1.0f) {
        // Without a whole curve the entity stays where it is.
        if (m_points.GetCount() >= 3)
            m_current = Evaluate(m_t);
        else
            place = false;
        m_t += m_speed * dt;
    } else {
        if (m_points.GetLast())
            m_current = m_points.GetLast()->value;
        else
            place = false;
        // Cleared before OnEnd, so a modifier that is kept (m_deleteAtEnd false) does not report
        // its arrival again on the next update.
        m_bEnabled = false;
        OnEnd();
        if (m_deleteAtEnd && m_manager)
            m_manager->QueueForDeletion(this);
    }
    // The entity is looked up after the callback, so one that the callback detached is not moved.
    // The callback itself therefore still sees the entity at its previous position.
    if (cEntity* e = GetEntity(); e && place)
        e->SetPosition(m_current);
}

void CBezierModifier::AddControlPoint(const V3D& point) {
    m_points.PushBack(point);
}

void CBezierModifier::SetEntity(cEntity* entity) {
    m_entity.Reset();
    if (entity)
        m_entity = entity;
}

cEntity* CBezierModifier::GetEntity() const {
    // The downcast holds because SetEntity is the only place that fills m_entity, and it takes a
    // cEntity.
    return static_cast<cEntity*>(m_entity.Get());
}

void CBezierModifier::SetDuration(float seconds) {
    // Negated so that a NaN duration also lands here.
    if (!(seconds > 0.0f)) {
        // 1 / 0 would make the progress infinite or, times a zero step, not a number.
        m_speed = 0.0f;
        m_t = 1.0f;
        return;
    }
    // Only the speed changes and the progress stays: at 0.5, a new duration of 4 leaves 2 seconds
    // to go.
    m_speed = 1.0f / seconds;
}

void CBezierModifier::SetEndCallback(IParamFunctor<CBezierModifier*>* callback) {
    // Setting the same callback again must not delete it.
    if (callback == m_endCallback)
        return;
    delete m_endCallback;
    m_endCallback = callback;
}

bool CBezierModifier::IsCurveBlocked(float step, float radius, cEntity* entity, bool testStartPoints) const {
    // A curve that cannot be tested counts as blocked; the negated comparison sends a NaN step
    // here too.
    if (!(step >= kMinCurveStep) || m_points.GetCount() < 3) {
        DebugPrintfCh(DEBUG_CH_AI,
                      "WARNING : CBezierModifier::IsCurveBlocked: step %f over %d points cannot be tested\n",
                      double(step), GetControlPointCount());
        return true;
    }
    const float end = 1.0f - step;
    if (end < 0.0f)
        return false;
    AIObstacleFilter filter;
    if (entity && entity->IsTypeHash(EntityType::WalkChar))
        AIWalkCharObstacleFilter(&filter, entity, entity->GetName(), radius);
    else
        AIDefaultObstacleFilter(&filter, radius);
    // k × step, with a tolerance so that rounding never drops the piece that starts at end.
    for (int k = 0; float(k) * step <= end + step * 0.001f; ++k) {
        // A step of 0.25 tests four pieces, starting at 0, 0.25, 0.5 and 0.75. Multiplying by k
        // keeps rounding errors from adding up.
        const float t = float(k) * step;
        const V3D a = Evaluate(t);
        const V3D b = Evaluate(t + step);
        // A line from a to a has no length, so this tests the start of the piece on its own.
        if (testStartPoints && AILineCheckBothWays(a, a, radius, filter.mask, true, nullptr))
            return true;
        if (!AIGraphArePointsVisible(a, b, filter))
            return true;
    }
    return false;
}

bool CBezierModifier::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bEnabled"))
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        m_bEnabled = *value;
    else
        *value = m_bEnabled;
    return true;
}

bool CBezierModifier::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oParent"))
        return cBaseScriptType::AccessObject(name, value, set);
    if (!set) {
        *value = m_entity.Get();
        return true;
    }
    // Null detaches the entity and counts as success; an object of another type returns false and
    // leaves the present entity attached.
    if (!*value) {
        SetEntity(nullptr);
        return true;
    }
    cEntity* entity = std::strcmp((*value)->GetTypeName(), "Entity") == 0 ? dynamic_cast<cEntity*>(*value) : nullptr;
    if (!entity)
        return false;
    SetEntity(entity);
    return true;
}

int CBezierModifier::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool add = Is(name, "AddControlPoint");
    const bool time = Is(name, "SetTotalTime");
    if (!add && !time)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (add) {
        V3D p;
        if (!in.Match("fff") || !in.ReadFloat(&p.x) || !in.ReadFloat(&p.y) || !in.ReadFloat(&p.z))
            return 0;
        // One NaN or infinite coordinate would spread into the positions computed from the curve,
        // so the point is dropped and the curve stays as it was.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            DebugPrintf("WARNING : CBezierModifier AddControlPoint: not a finite point\n");
            return 0;
        }
        AddControlPoint(p);
        return 0;
    }
    float seconds = 0.0f;
    if (in.Match("f") && in.ReadFloat(&seconds))
        SetDuration(seconds);
    return 0;
}

// ---- manager ----

CBezierModifier* CBezierModifierManager::CreateModifier() {
    CBezierModifier* m = new CBezierModifier;
    // The back pointer lets the modifier queue itself on arrival; ownership stays with m_active.
    m->m_manager = this;
    m_active.PushBack(m);
    return m;
}

void CBezierModifierManager::QueueForDeletion(CBezierModifier* modifier) {
    if (modifier)
        m_deleted.PushBack(modifier);
}

void CBezierModifierManager::Update(float dt) {
    // A callback may create modifiers (appended, so they run in this pass too).
    for (auto* node = m_active.GetFirst(); node; node = node->next)
        node->value->Update(dt);
    while (auto* node = m_deleted.GetFirst()) {
        CBezierModifier* m = node->value;
        m_deleted.PopFront();
        bool found = false;
        // The queued pointer is only compared here, not followed, so a second entry for a modifier
        // already deleted finds no match and is dropped.
        for (auto* a = m_active.GetFirst(); a; a = a->next) {
            if (a->value == m) {
                found = true;
                break;
            }
        }
        // Only a modifier of this manager, and only once.
        if (found) {
            m_active.Remove(m);
            delete m;
        }
    }
}

void CBezierModifierManager::RemoveAll() {
    while (auto* node = m_active.GetFirst()) {
        CBezierModifier* m = node->value;
        m_active.PopFront();
        delete m;
    }
    // These entries are only dropped, since m_active is the list that owns the modifiers.
    while (m_deleted.GetFirst())
        m_deleted.PopFront();
}

CBezierModifierManager* GetBezierModifierManager() {
    if (!g_manager)
        g_manager = new CBezierModifierManager;
    return g_manager;
}

CBezierModifierManager* FindBezierModifierManager() {
    return g_manager;
}

void DestroyBezierModifierManager() {
    CBezierModifierManager* m = g_manager;
    // Cleared before the delete, so a lookup made during destruction finds no manager instead of
    // one half destroyed.
    g_manager = nullptr;
    delete m;
}
