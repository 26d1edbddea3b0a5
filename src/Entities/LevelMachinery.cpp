// Factory rows and named callbacks of the level machinery (see LevelMachinery.h).
#include "Entities/LevelMachinery.h"

#include "Entities/BezierEntity.h"
#include "Entities/CircularWaveEntity.h"
#include "Entities/ItemEntity.h"
#include "Entities/SlotCallbacks.h"
#include "Entities/TriggerEntity.h"
#include "World/World.h"

// Binds four entity type keys to the factory functions that build them, then registers the named
// slot callbacks. Nothing is constructed here; cWorld only receives function addresses, so a
// further class needs its own row beside these.
void RegisterLevelMachineryClasses() {
    cWorld::RegisterEntityClass(EntityType::Trigger, &MakeTriggerEntity);
    cWorld::RegisterEntityClass(EntityType::Item, &MakeItemEntity);
    cWorld::RegisterEntityClass(EntityType::BezierEntity, &MakeBezierEntity);
    cWorld::RegisterEntityClass(EntityType::CircularWave, &MakeCircularWaveEntity);
    RegisterSlotCallbacks();
}
