// Spoken phrases, shared by the enemies and the talking friend: each keeps a
// list of phrase names with how often and when each was said, the last
// phrase said and when. Phrases are spoken through the script function
// "AIEnemy.Say".
#pragma once

#include "Global/Name.h"

#include <cstdint>
#include <list>

struct sAIPhrase {
    CName name;
    uint16_t timesSaid = 0;
    float lastSaid = 0.0f;
};

// How a given text finds its phrases: the enemies match names without
// regard to case, the talking friend exactly.
enum class eAIPhraseMatch { AnyCase, Exact };

// The phrase list with the last phrase said and its time, owned by the AI
// that speaks.
struct sAIPhraseRefs {
    std::list<sAIPhrase>& phrases;
    CName& lastPhrase;
    float& lastTime;
    eAIPhraseMatch match;
};

namespace AIPhrases {

// Appends {name, 0, 0.0} unless a phrase of that name exists.
void Add(const sAIPhraseRefs& book, const char* name);
// Removes every phrase of that name.
void Remove(const sAIPhraseRefs& book, const char* name);
// Says every phrase of that name whose last saying lies more than interval
// seconds back (any time when interval is 0).
void Say(const sAIPhraseRefs& book, const char* name, float interval);
// Says the least said phrase other than the last one, visiting the list
// cyclically from a random start; nothing when every phrase is the last one.
void SaySomething(const sAIPhraseRefs& book);

} // namespace AIPhrases
