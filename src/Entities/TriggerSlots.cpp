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
    if (slot < 0 || slot >= 2 || !object || std::strcmp(object->GetTypeName(), "Entity"))
        return false;
    cEntity* e = static_cast<cEntity*>(object);
    if (!e->IsHittable())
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
