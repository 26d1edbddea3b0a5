// Tracked-entity slots of the trigger volumes (see TriggerSlots.h).
#include "Entities/TriggerSlots.h"

#include "Entities/Entity.h"

#include <cstring>

namespace {
EntityRef& Slot(int slot) {
    static EntityRef slots[2];
    return slots[slot];
}
} // namespace

bool SetTriggeredEntitySlot(int slot, cBaseScriptType* object) {
    // Any entity class will do (objects and living entities name their own script types).
    cEntity* e = slot >= 0 && slot < 2 && object ? dynamic_cast<cEntity*>(object) : nullptr;
    if (!e || !e->IsHittable())
        return false;
    e->AttachRef(&Slot(slot));
    return true;
}

cEntity* GetTriggeredEntitySlot(int slot) {
    return slot >= 0 && slot < 2 ? Slot(slot).Get() : nullptr;
}

const char* GetTriggeredEntitySlotName(int slot) {
    cEntity* e = GetTriggeredEntitySlot(slot);
    return e ? e->GetName() : "";
}
