#include "AI/Specific/AIGrenadeController.h"

#include "AI/AIManagers.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"

#include <cmath>
#include <iterator>

namespace {
cAIGrenadeController* g_grenades = nullptr;
}

cAIGrenadeController* cAIGrenadeController::GetInstance() {
    if (!g_grenades)
        g_grenades = new cAIGrenadeController();
    return g_grenades;
}

cAIGrenadeController* cAIGrenadeController::Peek() {
    return g_grenades;
}

cAIGrenadeController::~cAIGrenadeController() {
    m_grenades.clear();
    if (g_grenades == this)
        g_grenades = nullptr;
}

void cAIGrenadeController::DropEmptyNodes() {
    if (m_walking > 0)
        return;
    for (auto it = m_grenades.begin(); it != m_grenades.end();)
        it = it->Get() ? std::next(it) : m_grenades.erase(it);
}

void cAIGrenadeController::AddGrenade(cEntity* grenade) {
    if (!grenade)
        return;
    DropEmptyNodes();
    for (const auto& ref : m_grenades)
        if (ref.Get() == grenade)
            return;
    m_grenades.emplace_front();
    grenade->AttachRef(&m_grenades.front());
}

void cAIGrenadeController::RemoveGrenade(cEntity* grenade) {
    if (!grenade)
        return;
    for (auto it = m_grenades.begin(); it != m_grenades.end(); ++it) {
        if (it->Get() != grenade)
            continue;
        // Inside a walk the node only empties; the walk's end drops it.
        if (m_walking > 0)
            it->Reset();
        else
            m_grenades.erase(it);
        return;
    }
}

void cAIGrenadeController::HideGrenades() {
    ++m_walking;
    // Nodes added by a hook go to the front, before the walk: they are not visited.
    for (auto it = m_grenades.begin(); it != m_grenades.end();) {
        auto next = std::next(it);
        cEntity* e = it->Get();
        it = next;
        if (!e)
            continue;
        e->SetActive(false);
        CSmartObjectManager* objects = CSmartObjectManager::Existing();
        const cObjEntity* obj = dynamic_cast<const cObjEntity*>(e);
        if (objects && obj && *obj->GetSmartObjectName())
            if (CSmartObject* so = objects->FindSmartObject(obj->GetSmartObjectName()))
                objects->RemoveSmartObject(so);
        cPy_Function hook;
        if (hook.SetFunc("Goblin.HideGrenadeFX")) {
            hook.PushObject(e);
            hook.Call(true);
        }
    }
    --m_walking;
    DropEmptyNodes();

    // Grenades never listed go too; deletion is queued, so the walk's nodes stay.
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstEntity() : nullptr; e;) {
        cEntity* next = e->GetNextEntity();
        if (e->IsActive() && e->IsTypeHash(EntityType::GoblinGrenade))
            e->Delete();
        e = next;
    }
}

// The distance is V3D::Length's (a double root rounded to float). Its square
// is compared first: one not below the best square cannot give a smaller
// distance, so the root is taken only for a possible new nearest, and the
// first of equal distances still wins.
cEntity* cAIGrenadeController::FindNearestGrenade(const V3D& point) const {
    cEntity* best = nullptr;
    float bestDist = 0.0f;
    double bestSquare = 0.0;
    for (const auto& ref : m_grenades) {
        cEntity* e = ref.Get();
        if (!e || !e->IsActive())
            continue;
        V3D p;
        e->GetPosition(&p);
        const V3D v = p - point;
        const double square = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
        if (best && !(square < bestSquare))
            continue;
        const float d = static_cast<float>(std::sqrt(square));
        if (!best || d < bestDist) {
            best = e;
            bestDist = d;
            bestSquare = square;
        }
    }
    return best;
}

int cAIGrenadeController::GetCount() const {
    int n = 0;
    for (const auto& ref : m_grenades)
        n += ref.Get() ? 1 : 0;
    return n;
}

void ReleaseGrenadeController() {
    delete g_grenades;
}
