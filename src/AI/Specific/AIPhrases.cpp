/*
 * Works on phrase lists that belong to the speaking AI and are reached through sAIPhraseRefs.
 * SaySomething picks a phrase by the counts and the last phrase that Say records, then speaks it
 * through Say, so each saying shapes the next pick.
 */
#include "AI/Specific/AIPhrases.h"

#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldClock.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The exact match guards against a stored name without text; text itself must not be null, which
// the callers check first.
bool Matches(const sAIPhraseRefs& book, const CName& phrase, const char* text) {
    if (book.match == eAIPhraseMatch::AnyCase)
        return phrase == text;
    return phrase.c_str() && std::strcmp(phrase.c_str(), text) == 0;
}

const char* Text(const CName& name) { return name.c_str() ? name.c_str() : ""; }

} // namespace

namespace AIPhrases {

void Add(const sAIPhraseRefs& book, const char* name) {
    if (!name)
        return;
    for (const sAIPhrase& p : book.phrases)
        if (Matches(book, p.name, name))
            return;
    sAIPhrase p;
    p.name = name;
    book.phrases.push_back(p);
}

void Remove(const sAIPhraseRefs& book, const char* name) {
    if (name)
        book.phrases.remove_if([&book, name](const sAIPhrase& p) { return Matches(book, p.name, name); });
}

void Say(const sAIPhraseRefs& book, const char* name, float interval) {
    if (!name)
        return;
    const float now = GetWorldTime();
    for (sAIPhrase& p : book.phrases) {
        if (!Matches(book, p.name, name) || !(interval == 0.0f || now - p.lastSaid > interval))
            continue;
        // The records are written before the script runs, and also when the script function is
        // missing.
        book.lastTime = now;
        book.lastPhrase = name;
        ++p.timesSaid;
        p.lastSaid = now;
        cPy_Function fn;
        if (fn.SetFunc("AIEnemy.Say")) {
            fn.PushString(name);
            fn.Call(true);
        }
    }
}

void SaySomething(const sAIPhraseRefs& book) {
    const int count = int(book.phrases.size());
    if (count == 0)
        return;
    std::vector<const sAIPhrase*> all;
    for (const sAIPhrase& p : book.phrases)
        all.push_back(&p);
    int index = Rand() % count;
    int fewest = 5000;
    const sAIPhrase* kept = nullptr;
    for (int k = 0; k < count; ++k, index = (index + 1) % count) {
        const sAIPhrase* p = all[size_t(index)];
        // Only a strictly smaller count wins, so among equals the first one visited is kept:
        // counts 2, 1, 1 from index 2 give index 2. The last phrase is compared without regard to
        // case, even in an exact book.
        if (p->timesSaid < fewest && strcasecmp(Text(p->name), Text(book.lastPhrase)) != 0) {
            fewest = p->timesSaid;
            kept = p;
        }
    }
    if (kept) {
        // The list may change while the phrase is said: say a copy of its name.
        const CName name = kept->name;
        Say(book, name.c_str(), 0.0f);
    }
}

} // namespace AIPhrases
