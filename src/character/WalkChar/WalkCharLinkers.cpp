// The walking character's slot work for its traversal line.
#include "character/WalkChar/WalkCharEntity.h"

int8_t cWalkCharEntity::OnLogicSlot(float step) {
    LineLink.UpdateOnLine(this, step);
    return cWithLifeEntity::OnLogicSlot(step);
}
