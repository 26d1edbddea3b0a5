/*
 * Keeps one list of grenade references for the level, created on first use. The list does not own
 * the grenades, so its readers skip entries whose entity is gone. HideGrenades switches off the
 * listed grenades first and then sweeps the world for active ones that were never listed. Deleting
 * the controller clears the global pointer, so the next GetInstance starts with an empty list.
 */
#include "AI/Specific/AIGrenadeController.h"

#include "AI/AIManagers.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "Entities/ObjEntity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"

#include <vector>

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

void cAIGrenadeController::AddGrenade(cEntity* grenade) {
    if (!grenade)
        return;
    for (const auto& ref : m_grenades)
        if (ref->Get() == grenade)
            return;
    // Each reference gets its own allocation because AttachRef receives its address, which has to
    // stay put when the pointer moves into the list.
    auto ref = std::make_unique<EntityRef>();
    grenade->AttachRef(ref.get());
    m_grenades.push_front(std::move(ref));
}

void cAIGrenadeController::RemoveGrenade(cEntity* grenade) {
    if (!grenade)
        return;
    for (auto it = m_grenades.begin(); it != m_grenades.end(); ++it) {
        if ((*it)->Get() == grenade) {
            m_grenades.erase(it);
            return;
        }
    }
}

void cAIGrenadeController::HideGrenades() {
    // The hook may add or remove grenades: walk a copy, each looked up again.
    std::vector<EntityRef> listed(m_grenades.size());
    // The vector has its full size from the start, so it never reallocates under the attached
    // references; n counts the live ones.
    size_t n = 0;
    for (const auto& ref : m_grenades)
        if (cEntity* e = ref->Get())
            e->AttachRef(&listed[n++]);
    for (size_t i = 0; i < n; ++i) {
        cEntity* e = listed[i].Get();
        if (!e)
            continue;
        // Going inactive also spares the listed grenades from the sweep below, which takes only
        // active ones.
        e->SetActive(false);
        auto* obj = dynamic_cast<cObjEntity*>(e);
        CSmartObjectManager* manager = CSmartObjectManager::Existing();
        if (auto* object = manager && obj ? dynamic_cast<CSmartObject*>(obj->GetSmartObject()) : nullptr)
            manager->RemoveSmartObject(object);
        cPy_Function fx;
        if (fx.SetFunc("Goblin.HideGrenadeFX")) {
            fx.PushObject(e);
            fx.Call(true);
        }
    }
    // Grenades that never were listed go too.
    if (cWorld* world = GetWorld())
        for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
            if (e->IsTypeHash(EntityType::GoblinGrenade) && e->IsActive())
                e->Delete();
}

cEntity* cAIGrenadeController::FindNearestGrenade(const V3D& point) const {
    cEntity* best = nullptr;
    float bestDist = 0.0f;
    for (const auto& ref : m_grenades) {
        cEntity* e = ref->Get();
        if (!e || !e->IsActive())
            continue;
        V3D p;
        e->GetPosition(&p);
        const float d = (p - point).Length();
        // The first active grenade is accepted at any distance. New entries go to the front, so a
        // tie goes to the one added later.
        if (!best || d < bestDist) {
            best = e;
            bestDist = d;
        }
    }
    return best;
}

int cAIGrenadeController::GetCount() const {
    int n = 0;
    for (const auto& ref : m_grenades)
        n += ref->Get() ? 1 : 0;
    return n;
}

void ReleaseGrenadeController() {
    // Deleting null does nothing, and the destructor resets g_grenades itself.
    delete g_grenades;
}
