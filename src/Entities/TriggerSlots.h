// The trigger volumes' two tracked-entity slots.
//
// Scripts name an entity for a slot (0 or 1) and the trigger code reads the
// slot back; a slot is an entity reference, so it empties itself when its
// entity dies. Only entities that can be hit are taken.
#pragma once

class cBaseScriptType;
class cEntity;

// True when the slot is 0 or 1 and the object is a hittable entity; the slot then refers to it.
bool SetTriggeredEntitySlot(int slot, cBaseScriptType* object);
cEntity* GetTriggeredEntitySlot(int slot);
// Name of the slot's entity, "" when empty or out of range.
const char* GetTriggeredEntitySlotName(int slot);
