#include "AI/Generic/AIEntityQueries.h"

#include "Entities/WithLifeEntity.h"

bool IsEntityGone(const cEntity* entity) {
    if (!entity || !entity->IsActive())
        return true;
    return entity->IsTypeHash(EntityType::WithLife) && static_cast<const cWithLifeEntity*>(entity)->GetLife() <= 0;
}

bool AIIsWithinDistanceRange(const cEntity* e1, const cEntity* e2, float min, float max) {
    if (!e1 || !e2)
        return false;
    V3D p1, p2;
    e1->GetPosition(&p1);
    e2->GetPosition(&p2);
    const float d2 = (p2 - p1).LengthSq();
    return min * min <= d2 && d2 <= max * max;
}
