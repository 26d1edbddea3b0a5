// Entity lists (see EntityList.h).
#include "World/EntityList.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/Entity.h"
#include "Global/Script/ScriptHooks.h"
#include "Global/TextHelpers.h"
#include "World/MapElements.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Equals 20000 squared, so a member one floor away at 10 units (about 400000100) still loses to
// one on the same floor at 19000 units (361000000).
const float kFloorPenalty = 400000000.0f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Life of a living entity, or false for any other entity.
bool LifeOf(cEntity* e, float* life) {
    // The life service is a hook that may be unset; then no member counts as living. On false,
    // *life is left as the caller set it.
    float (*entityLife)(cEntity*) = WorldServices().entityLife;
    if (!entityLife || !e->IsTypeHash(EntityType::WithLife))
        return false;
    *life = entityLife(e);
    return true;
}

void CallWithName(cPy_Function& f, const char* first, bool oneShot) {
    if (!f.IsSet())
        return;
    f.PushString(first);
    f.Call(oneShot);
}

} // namespace

cEntityList::cEntityList(const char* name) : m_name(name), m_count(0) {
    // The head closes the ring on itself, which is why the walks below stop at the address of
    // m_members and not at null.
    m_members.InitHead(this);
}

cEntityList::~cEntityList() {
    // Members stay alive; they only leave the list.
    while (m_members.IsLinked()) {
        // The first member is fetched afresh on each pass. The loop ends only because
        // SetEntityList with an empty name takes that member out of the ring.
        cEntity* e = static_cast<cEntity*>(m_members.next->element);
        e->SetEntityList("");
    }
}

const char* cEntityList::GetDescription() const {
    // The buffer is shared by all lists, so the next call overwrites the text. A name too long for
    // it is cut short.
    static char text[128];
    std::snprintf(text, sizeof(text), "Entity list '%s'", GetName());
    return text;
}

cEntity* cEntityList::FindNearest(const V3D& point, const cEntity* excluded, float* distance) const {
    const int floor = GetFloorIndex(point.y);
    // Starts at the largest float, so any ordinary score beats it.
    float best = 3.4028235e38f;
    cEntity* winner = nullptr;
    for (cLinkNode* n = m_members.next; n != &m_members; n = n->next) {
        cEntity* m = static_cast<cEntity*>(n->element);
        // Compared by pointer; a null excluded leaves every member in the running.
        if (m == excluded)
            continue;
        V3D q;
        m->GetPosition(&q);
        const float score = float(std::abs(floor - GetFloorIndex(q.y))) * kFloorPenalty + (q - point).LengthSq();
        // The strict test keeps the first member met on a tie, which is the newer one because the
        // ring runs newest first.
        if (score < best) {
            best = score;
            winner = m;
        }
    }
    // The floor penalty is part of this root: a winner one floor away reports at least 20000. With
    // no winner it is the root of the largest float, about 1.8e19, so test the returned pointer
    // and not the distance.
    if (distance)
        *distance = std::sqrt(best);
    return winner;
}

int cEntityList::GetEntitiesLeft() const {
    int left = 0;
    for (cLinkNode* n = m_members.next; n != &m_members; n = n->next) {
        float life = 0.0f;
        // A life of 0.5 is not counted as left here, yet TestAllDead does not count it as dead
        // either, since that needs 0 or less.
        if (LifeOf(static_cast<cEntity*>(n->element), &life) && life >= 1.0f)
            ++left;
    }
    return left;
}

// Compares the dead with the living-type members only. A list of three creatures and two props
// fires once all three creatures are at life 0 or less.
void cEntityList::TestAllDead() {
    int living = 0, dead = 0;
    for (cLinkNode* n = m_members.next; n != &m_members; n = n->next) {
        float life = 0.0f;
        if (!LifeOf(static_cast<cEntity*>(n->element), &life))
            continue;
        ++living;
        if (life <= 0.0f)
            ++dead;
    }
    // Without the first test, a list holding no living-type members would pass as 0 == 0 and
    // report a death of all.
    if (living > 0 && dead == living)
        CallWithName(m_onAllDeath, GetName(), true);
}

void cEntityList::OnMemberSwitchActive(cEntity* member, bool active) {
    if (!m_onSwitchActive.IsSet())
        return;
    m_onSwitchActive.PushString(member->GetName());
    m_onSwitchActive.PushInt(active ? 1 : 0);
    m_onSwitchActive.Call(false);
}

void cEntityList::OnMemberDamage(cEntity* member, int amount, const char* damager) {
    if (!m_onDamage.IsSet())
        return;
    m_onDamage.PushString(member->GetName());
    // A null damager is sent as an empty string, so the handler always gets three arguments in the
    // same order.
    m_onDamage.PushString(damager ? damager : "");
    m_onDamage.PushInt(amount);
    m_onDamage.Call(false);
}

void cEntityList::OnMemberDeath(cEntity* member, const char* killer) {
    if (m_onDeath.IsSet()) {
        m_onDeath.PushString(member->GetName());
        m_onDeath.PushString(killer ? killer : "");
        m_onDeath.Call(false);
    }
    // Runs even with no OnDeath handler, and after it, so scripts hear of the single death before
    // the death of all. The member's life must already be 0 or less here to be counted.
    TestAllDead();
}

// Reports the member together with the target of its own AI; a member without an AI or a target
// raises nothing. It shares its handler and the one-shot flag with OnTeamUnderAttack.
void cEntityList::OnMemberAttacked(cEntity* member) {
    cAIObject* ai = member->GetAIChar();
    cEntity* target = ai ? ai->GetTarget() : nullptr;
    if (!target || !m_onAttackAI.IsSet())
        return;
    m_onAttackAI.PushString(member->GetName());
    m_onAttackAI.PushString(target->GetName());
    m_onAttackAI.Call(true);
}

void cEntityList::OnTeamUnderAttack(const char* memberName, const char* teamName) {
    if (!m_onAttackAI.IsSet())
        return;
    m_onAttackAI.PushString(memberName ? memberName : "");
    m_onAttackAI.PushString(teamName ? teamName : "");
    m_onAttackAI.Call(true);
}

int cEntityList::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"GetEntitiesLeft", "CallOnAllDeath", "CallOnGenerate", "CallOnMount",
                                           "CallOnUnmount"};
    // Null args asks only whether the method exists: 1 for a name in the table, otherwise the base
    // class answers. A new method needs a row here as well as a branch below.
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cBaseScriptType::CallFunction(name, args, state);
    }
    // The argument letters must end in a zero within their array before they are matched as a
    // string.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    // The signature is part of the condition, so a known name with the wrong arguments falls
    // through to the base class at the end.
    if (Is(name, "GetEntitiesLeft") && in.Match(""))
        return ScriptPushResults(state, "i", GetEntitiesLeft());
    // Passes false for the one-shot flag, unlike TestAllDead, which raises the same handler with
    // true.
    if (Is(name, "CallOnAllDeath") && in.Match("")) {
        CallWithName(m_onAllDeath, GetName(), false);
        return 0;
    }
    if (Is(name, "CallOnGenerate") && in.Match("sf")) {
        char text[256];
        float number = 0.0f;
        // Arguments are read in signature order, and a failed read returns before anything is
        // pushed to the handler.
        if (!in.ReadString(text, sizeof(text)) || !in.ReadFloat(&number))
            return 0;
        if (m_onGenerate.IsSet()) {
            m_onGenerate.PushString(GetName());
            m_onGenerate.PushString(text);
            m_onGenerate.PushFloat(number);
            m_onGenerate.Call(false);
        }
        return 0;
    }
    // Both mount events take the same arguments, so one branch serves them and this flag picks the
    // handler.
    const bool mount = Is(name, "CallOnMount");
    if ((mount || Is(name, "CallOnUnmount")) && in.Match("s")) {
        char text[256];
        if (!in.ReadString(text, sizeof(text)))
            return 0;
        cPy_Function& f = mount ? m_onMount : m_onUnmount;
        if (f.IsSet()) {
            f.PushString(GetName());
            f.PushString(text);
            f.Call(false);
        }
        return 0;
    }
    return cBaseScriptType::CallFunction(name, args, state);
}

// Maps a script member name to its handler through member pointers. Case is ignored here, whereas
// method names in CallFunction must match exactly.
cPy_Function* cEntityList::Handler(const char* member) {
    struct Row {
        const char* name;
        cPy_Function cEntityList::*handle;
    };
    static const Row kRows[] = {
        {"OnAllDeath", &cEntityList::m_onAllDeath},
        {"OnDeath", &cEntityList::m_onDeath},
        {"OnSwitchActive", &cEntityList::m_onSwitchActive},
        {"OnDamage", &cEntityList::m_onDamage},
        {"OnAttackAI", &cEntityList::m_onAttackAI},
        {"OnGenerate", &cEntityList::m_onGenerate},
        {"OnMount", &cEntityList::m_onMount},
        {"OnUnmount", &cEntityList::m_onUnmount},
    };
    for (const Row& r : kRows)
        if (!strcasecmp(member, r.name))
            return &(this->*r.handle);
    return nullptr;
}

// The result tells which output was used: 1 for text, 2 for number, 3 for integer, and 0 when the
// access is not handled.
int cEntityList::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    if (!name)
        return 0;
    // Handlers come first because they are the only members that can be set; a null string sets an
    // empty function name.
    if (cPy_Function* handler = Handler(name)) {
        if (!text)
            return 0;
        if (set)
            handler->SetFunc(*text ? *text : "");
        else
            *text = handler->GetName();
        return 1;
    }
    // Everything below is read-only.
    if (set)
        return 0;
    // The rest of the name is an entity name: "NearGuard1" gives the member nearest to Guard1,
    // leaving out Guard1 itself. An unknown entity or no other member still returns 1, with empty
    // text.
    if (!strncasecmp(name, "Near", 4) && text) {
        // Static so that the returned pointer outlives the call; the next such read overwrites it.
        static char nearest[cEntity::MAX_NAME + 4];
        nearest[0] = 0;
        cWorld* world = GetWorld();
        cEntity* from = world ? world->FindEntity(name + 4) : nullptr;
        if (from) {
            V3D p;
            from->GetPosition(&p);
            if (cEntity* e = FindNearest(p, from, nullptr))
                StrCopyN(nearest, e->GetName(), sizeof(nearest));
        }
        *text = nearest;
        return 1;
    }
    if (!strcasecmp(name, "First") && text) {
        cEntity* first = GetFirst();
        *text = first ? first->GetName() : "";
        return 1;
    }
    if (!strcasecmp(name, "Num")) {
        // The integer output wins when both are offered; with neither, the read ends as not
        // handled.
        if (integer) {
            *integer = m_count;
            return 3;
        }
        if (number) {
            *number = m_count;
            return 2;
        }
    }
    return 0;
}
