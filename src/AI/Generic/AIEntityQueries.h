// The AI's questions about entities that need nothing but the entities.
#pragma once

class cEntity;

// Missing, inactive, or a living entity with no life left.
bool IsEntityGone(const cEntity* entity);
// min² ≤ squared distance between the two positions ≤ max².
bool AIIsWithinDistanceRange(const cEntity* e1, const cEntity* e2, float min, float max);
