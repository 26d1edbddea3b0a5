// The minimal weapon controller (see WeaponCtrl.h).
#include "character/WalkChar/WeaponCtrl.h"

#include "Actions/ActClass.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

cWeaponCtrl::cWeaponCtrl(cWalkCharEntity* owner) : m_owner(owner), m_slots(1) {}

bool cWeaponCtrl::AccessInt(const char* name, int* value, bool set) {
    if (!std::strcmp(name, "ZoomLevel")) {
        if (set)
            return false;
        *value = ZoomLevel;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cWeaponCtrl::AccessFloat(const char* name, double* value, bool set) {
    if (!std::strcmp(name, "RechargeTime")) {
        if (set) {
            if (!std::isfinite(*value))
                return false;
            RechargeTime = float(*value);
        } else {
            *value = RechargeTime;
        }
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

void cWeaponCtrl::Update(float dt) {
    if (RechargeTime > 0.0f)
        RechargeTime = std::fmax(0.0f, RechargeTime - dt);
}

void cWeaponCtrl::SetNumSlots(int count) {
    m_slots.assign(size_t(count > 0 ? count : 0), sWeaponSlot());
    m_current = 0;
}

sWeaponSlot* cWeaponCtrl::GetSlot(int index) {
    if (index < 0 || index >= GetNumSlots()) {
        DebugPrintf("cWeaponCtrl::GetSlot(%i) in entity '%s'\n", index, m_owner ? m_owner->GetName() : "");
        return nullptr;
    }
    return &m_slots[size_t(index)];
}

void cWeaponCtrl::SelectNextSlot() {
    if (!m_slots.empty())
        m_current = (m_current + 1) % GetNumSlots();
}

cWeaponType* cWeaponCtrl::GetCurrentType() {
    return m_current >= 0 && m_current < GetNumSlots() ? m_slots[size_t(m_current)].type : nullptr;
}

const char* cWeaponCtrl::GetActionPrefix() {
    return "";
}

void cWeaponCtrl::GetAimPoint(V3D* out, int cornerView, bool crouched) const {
    (void)cornerView;
    (void)crouched;
    if (!m_owner) {
        *out = V3D();
        return;
    }
    m_owner->GetPosition(out);
    if (const cActClass* c = m_owner->GetActClass())
        out->y += c->CenterAim.y;
}

void cWeaponCtrl::CycleZoom() {
    // Only a weapon type has zoom levels; without one the view stays unzoomed.
    if (!GetCurrentType())
        ZoomLevel = 0;
}
