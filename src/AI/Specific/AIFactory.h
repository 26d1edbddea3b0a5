// The AI factory: the AI class a level script gives an entity by behaviour
// name, the behaviour names themselves and the script behaviour kind of the
// specialised characters.
#pragma once

#include "AI/Generic/AIBehaviour.h"

class cEntity;

// The specialised characters' script behaviour: a character behaviour of its own kind.
class cAIBehaviourSpec : public cAICharBehaviour {
public:
    explicit cAIBehaviourSpec(const char* name) : cAICharBehaviour(name) {}
};

enum eCreateAIResult {
    CREATE_AI_CREATED = 0,
    CREATE_AI_UNKNOWN_KIND, // the name is no behaviour name
    CREATE_AI_NOT_BUILT,    // a behaviour name whose class does not exist yet
    CREATE_AI_NOT_WALKING,  // no entity, or not a walking character
};

struct sCreateAIRequest {
    const char* behaviour = "";
    int enable = 0;
    // The application's current level path (for the two-class warg).
    const char* levelPath = "";
    bool playingDLC = false;
};

// Makes the entity's AI for the behaviour name (compared without case) and
// enables it only for enable 1 (never the player's record). className, when
// given, receives the class the table names (even when it is not built).
eCreateAIResult CreateAIFor(cEntity* entity, const sCreateAIRequest& request, const char** className = nullptr);

// The behaviour names in the table order of the name getters (70 rows: the
// three team names, then the kinds); getter is the script function's name.
struct sAIKindName {
    const char* getter;
    const char* name;
};
const sAIKindName* AIKindNames(int* count);
