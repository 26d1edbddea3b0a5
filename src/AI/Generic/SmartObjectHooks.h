// What smart objects and convex triggers need of the layers above them and
// of the enemy bases: the player, the specialised characters' data protocol,
// the map validator, the application's level state and the physics elements.
// Each hook left null answers "nothing there" (no player, not a specialised
// character, not excluded, not resetting).
#pragma once

#include "Global/Math/Vector.h"

#include <vector>

class cAIObject;
class cEntity;
class CSmartData;

struct sSmartObjectHooks {
    // The player character's entity, or null.
    cEntity* (*playerEntity)();
    // The AI is a specialised character (the only kind told about its data).
    bool (*isCharSpec)(cAIObject* ai);
    // The character loses the data it took.
    void (*cancelSmartData)(cAIObject* ai);
    // The character takes the data, owns its object and walks to it.
    void (*goToSmartData)(cAIObject* ai, CSmartData* data, float speed, int flag);
    // The map validator: excluded names per level and its warnings.
    bool (*isInExclusionList)(const char* level, const char* name);
    void (*addWarning)(int kind, const char* text, const V3D* position);
    // The application is resetting the level; the level loaded now.
    bool (*levelResetting)();
    const char* (*currentLevel)();
    // A physics dynamic element's shape group.
    void (*setDynamicElementGroup)(cEntity* element, int group);
    // A model's triangles for convex triggers: three floats a vertex, three
    // indices a triangle (the model's collision data when unset).
    bool (*modelTriangles)(cEntity* entity, std::vector<float>* points, std::vector<unsigned short>* triangles);
};

sSmartObjectHooks& SmartObjectHooks();
