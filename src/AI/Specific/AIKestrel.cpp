/*
 * Keeps the lists of the player's fairies and friends and passes orders from scripts and other AI
 * on to them. A fairy counts as in the pocket while its entity is inactive: StartFairies creates
 * them that way, SwitchFairies activates and launches one, and ForceReturnFairies calls them back.
 * The flag bFairiesOut is shared by these steps and decides whether a recall does anything.
 * CallFunction checks a script call's name and arguments, then runs the matching method.
 */
#include "AI/Specific/AIKestrel.h"

#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActCtrl.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both names go straight to strcmp, so neither may be null.
bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A fairy without an entity is not in the pocket, so it is neither launched nor counted.
bool InPocket(const cAIFairy* fairy) {
    const cEntity* e = fairy ? fairy->GetEntity() : nullptr;
    return e && !e->IsActive();
}

} // namespace

// Null without a player, and also when the player's AI is of another class.
cAIKestrel* PlayerAIRecord() {
    cEntity* player = GetPlayerEntity();
    return player ? dynamic_cast<cAIKestrel*>(player->GetAIChar()) : nullptr;
}

// The record ---------------------------------------------------------------------------------------

cAIKestrel::cAIKestrel(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName) {
    SetEnable(false);
}

cAIKestrel::~cAIKestrel() = default;

V3D cAIKestrel::GetEntityPosition() const {
    V3D at;
    if (const cEntity* e = GetEntity())
        e->GetPosition(&at);
    at.y += 70.0f;
    return at;
}

bool cAIKestrel::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bFairiesOut")) {
        // Only the flag changes here; setting it neither launches nor recalls a fairy.
        if (set)
            bFairiesOut = *value;
        else
            *value = bFairiesOut;
        return true;
    }
    return cAICharSpec::AccessBool(name, value, set);
}

void cAIKestrel::AddFriend(cAIFriend* friendAI) {
    if (!friendAI)
        return;
    // A friend is listed once however often it is added, so each order below reaches it once.
    for (auto* n = m_friends.GetFirst(); n; n = n->next)
        if (n->value == friendAI)
            return;
    m_friends.PushBack(friendAI);
}

void cAIKestrel::RemoveFriend(cAIFriend* friendAI) {
    if (friendAI)
        m_friends.Remove(friendAI);
}

void cAIKestrel::RemoveFairy(cAIFairy* fairy) {
    if (!fairy)
        return;
    m_fairies.Remove(fairy);
    // With the last fairy gone there is nothing left to recall, so the flag must not stay set.
    if (m_fairies.IsEmpty())
        bFairiesOut = false;
}

void cAIKestrel::ClearFriendsTarget(cEntity* entity) {
    // The next node is read after the call, so OnEnemyGone must not take the friend off this list.
    for (auto* n = m_friends.GetFirst(); n; n = n->next)
        n->value->OnEnemyGone(entity);
}

void cAIKestrel::StopFriends() {
    for (auto* n = m_friends.GetFirst(); n; n = n->next) {
        cAIFriend* f = n->value;
        // Each friend is disengaged, even one without a body or action controller; only the forced
        // Relax depends on those.
        f->Disengage();
        auto* w = dynamic_cast<cWithLifeEntity*>(f->GetEntity());
        if (!w || !w->GetActCtrl())
            continue;
        const char* cls = w->GetActClassName();
        // These two action classes are disengaged like the others but keep the animation they are
        // playing.
        if (!Is(cls, "Tarrin") && !Is(cls, "Mirela"))
            w->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    }
}

void cAIKestrel::RestoreFriends() {
    for (auto* n = m_friends.GetFirst(); n; n = n->next)
        n->value->Engage();
}

void cAIKestrel::StartFairies() {
    cWorld* world = GetWorld();
    if (!world)
        return;
    // The variable gives the number to create: 3 makes LilFairy0, LilFairy1 and LilFairy2. Without
    // a world nothing is created. New fairies are added to whatever the list already holds.
    const int count = AIGvarInt("ScorerWeapon0", 0);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "LilFairy%i", i);
        cEntity* e = world->CreateEntity(name, 0.0f, 0.0f, 0.0f, EntityType::WalkChar);
        // A failed creation is skipped but its number is used up, so a later fairy's index can be
        // higher than its place in the list.
        if (!e)
            continue;
        if (auto* w = dynamic_cast<cWithLifeEntity*>(e))
            w->SetActClass("Fairy");
        auto* fairy = new cAIFairy(e, nullptr, "Fairy");
        e->SetAIChar(fairy);
        // Inactive is what InPocket looks for, so the fairy is ready for SwitchFairies.
        e->SetActive(false);
        fairy->index = i;
        fairy->SetOwner(GetPlayerEntity());
        m_fairies.PushBack(fairy);
    }
}

void cAIKestrel::OnFairyCreated(cAIFairy* fairy) {
    if (!fairy)
        return;
    m_fairies.PushBack(fairy);
    fairy->index = int(m_fairies.GetCount());
    // The new count goes back into the variable StartFairies reads, so a later start creates as
    // many fairies as are listed now.
    if (auto* v = dynamic_cast<cIGvar*>(FindGvar("ScorerWeapon0")))
        v->SetValue(int(m_fairies.GetCount()));
}

void cAIKestrel::SwitchFairies() {
    // One call sends out at most one fairy, the first in list order that is in the pocket. The
    // flag ends true only if this call launched one.
    bFairiesOut = false;
    for (auto* n = m_fairies.GetFirst(); n; n = n->next) {
        cAIFairy* fairy = n->value;
        if (!InPocket(fairy))
            continue;
        fairy->GetEntity()->SetActive(true);
        fairy->Launch();
        // Light power is consumed only when the variable is exactly 1; a missing one reads as 0.
        fairy->ConsumeLightPower(AIGvarInt("ScorerLightPowerUse", 0) == 1);
        bFairiesOut = true;
        return;
    }
}

void cAIKestrel::ForceReturnFairies() {
    if (!bFairiesOut)
        return;
    // Each listed fairy gets the call, including those still in the pocket. The flag is cleared
    // before the call, and an empty list leaves it as it was.
    for (auto* n = m_fairies.GetFirst(); n; n = n->next) {
        bFairiesOut = false;
        n->value->ForceReturn();
    }
}

int cAIKestrel::GetNumFairiesInPocket() const {
    int count = 0;
    for (auto* n = m_fairies.GetFirst(); n; n = n->next)
        count += InPocket(n->value) ? 1 : 0;
    return count;
}

cAIFairy* cAIKestrel::GetFairyAt(float position) const {
    // A number outside the list's range (or not a number) names no fairy.
    if (!std::isfinite(position) || position <= -1.0f || position >= float(m_fairies.GetCount()))
        return nullptr;
    // The cast cuts toward zero: 2.7 finds the third fairy, and -0.5 finds the first, which is why
    // the lower limit is -1.
    int index = int(position);
    for (auto* n = m_fairies.GetFirst(); n; n = n->next, --index)
        if (index == 0)
            return n->value;
    return nullptr;
}

cAIFairy* cAIKestrel::GetFairyByName(const char* name) const {
    if (!name || std::strlen(name) > MAX_FAIRY_NAME)
        return nullptr;
    for (auto* n = m_fairies.GetFirst(); n; n = n->next) {
        const cEntity* e = n->value->GetEntity();
        if (e && Is(e->GetName(), name))
            return n->value;
    }
    return nullptr;
}

void cAIKestrel::DeleteFairy(const char* name) {
    // The list is not changed here; taking a fairy off it is RemoveFairy's work.
    if (cAIFairy* fairy = GetFairyByName(name))
        fairy->DestroyFairy();
}

int cAIKestrel::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const methods[] = {"StartFairies", "OnFairyCreated", "SwitchFairies",  "NumFairies",
                                          "ForceReturnFairies", "GetFairyAt",  "GetFairyByName", "DeleteFairy",
                                          "OnMagicChanged", "GetNumFairiesInPocket"};
    bool known = false;
    for (const char* m : methods)
        known = known || Is(name, m);
    // Without an argument collection a known name gives 1 and runs nothing; an unknown name goes
    // on to the base class.
    if (known && !args)
        return 1;
    if (known) {
        // Each name is tested together with its argument letters, so a known name with the wrong
        // arguments falls through to the base call at the end.
        cScriptArgs in(args);
        if (Is(name, "StartFairies") && in.Match("")) {
            StartFairies();
            return 0;
        }
        if (Is(name, "OnFairyCreated") && in.Match("o")) {
            cBaseScriptType* object = nullptr;
            // An object that is not a fairy becomes null in the cast, and OnFairyCreated ignores
            // null.
            if (in.ReadObject(&object))
                OnFairyCreated(dynamic_cast<cAIFairy*>(object));
            return 0;
        }
        if (Is(name, "SwitchFairies") && in.Match("")) {
            SwitchFairies();
            return 0;
        }
        if (Is(name, "NumFairies") && in.Match(""))
            return ScriptPushResults(state, "i", NumFairies());
        if (Is(name, "ForceReturnFairies") && in.Match("")) {
            ForceReturnFairies();
            return 0;
        }
        if (Is(name, "GetFairyAt") && in.Match("f")) {
            float at = 0.0f;
            cAIFairy* fairy = in.ReadFloat(&at) ? GetFairyAt(at) : nullptr;
            // When no fairy is found nothing is pushed and the result count is 0.
            return fairy ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(fairy)) : 0;
        }
        if ((Is(name, "GetFairyByName") || Is(name, "DeleteFairy")) && in.Match("s")) {
            // One more than the longest name, so a longer one is seen and refused rather than cut.
            char text[MAX_FAIRY_NAME + 2];
            if (!in.ReadString(text, sizeof(text)))
                return 0;
            if (Is(name, "DeleteFairy")) {
                DeleteFairy(text);
                return 0;
            }
            cAIFairy* fairy = GetFairyByName(text);
            return fairy ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(fairy)) : 0;
        }
        // Accepted without effect, so the call does not reach the base class.
        if (Is(name, "OnMagicChanged") && in.Match(""))
            return 0;
        if (Is(name, "GetNumFairiesInPocket") && in.Match(""))
            return ScriptPushResults(state, "i", GetNumFairiesInPocket());
    }
    return cAICharSpec::CallFunction(name, args, state);
}
