// AI hearing (see AIHearing.h).
#include "AI/Generic/AIHearing.h"

#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AITeam.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <vector>

namespace {

// Null until the first GetInstance call and again after Destroy, so a manager made later starts
// with the last times of all groups at zero.
cAIHearingManager* g_hearing = nullptr;

// Indexed by group and measured in the unit of the game clock, so the list must keep one entry per
// group.
const float kGroupInterval[cAIHearingManager::NUM_GROUPS] = {0.5f, 0.5f, 0.3f};
const float kImpactInterval = 0.5f;

// With no world the clock reads 0. A fresh manager then refuses unforced notices, since 0 - 0 is
// not greater than an interval.
float GameClock() {
    const cWorld* world = GetWorld();
    return world ? world->GetTotalTime() : 0.0f;
}

} // namespace

cAIHearingManager* cAIHearingManager::GetInstance() {
    if (!g_hearing)
        g_hearing = new cAIHearingManager;
    return g_hearing;
}

bool cAIHearingManager::Exists() {
    return g_hearing != nullptr;
}

void cAIHearingManager::Destroy() {
    delete g_hearing;
    g_hearing = nullptr;
}

bool cAIHearingManager::CanNotify(int group, bool force) {
    return CanNotifyAt(group, force, GameClock());
}

bool cAIHearingManager::CanNotifyAt(int group, bool force, float now) {
    // Must come before the array accesses below; a forced call with a bad group is refused too.
    if (group < 0 || group >= NUM_GROUPS) {
        DebugPrintfCh(DEBUG_CH_AI, "Sound notification ignored: group id: %i; max group id: %i\n", group,
                      NUM_GROUPS - 1);
        return false;
    }
    // Force skips the wait but still restarts it for the unforced calls that follow.
    if (!force && !(now - m_lastTime[group] > kGroupInterval[group]))
        return false;
    m_lastTime[group] = now;
    return true;
}

void cAIHearingManager::NotifySound(const V3D& point, float extraRadius, int group, bool force, const char* metaTeam) {
    NotifySoundAt(point, extraRadius, group, force, metaTeam, GameClock());
}

void cAIHearingManager::NotifySoundAt(const V3D& point, float extraRadius, int group, bool force,
                                      const char* metaTeam, float now) {
    if (CanNotifyAt(group, force, now))
        TellHearingMembers(point, extraRadius, metaTeam);
}

void cAIHearingManager::NotifyImpact(const V3D& point, float extraRadius, const V3D& source, bool force,
                                     const char* metaTeam) {
    NotifyImpactAt(point, extraRadius, source, force, metaTeam, GameClock());
}

void cAIHearingManager::NotifyImpactAt(const V3D& point, float extraRadius, const V3D& source, bool force,
                                       const char* metaTeam, float now) {
    (void)source;
    // Impacts keep their time in slot 0, which they share with the sounds of group 0: either one
    // holds back the other.
    if (!force && !(now - m_lastTime[0] > kImpactInterval))
        return;
    m_lastTime[0] = now;
    TellHearingMembers(point, extraRadius, metaTeam);
}

void cAIHearingManager::TellHearingMembers(const V3D& point, float extraRadius, const char* metaTeam) {
    if (!cAITeamList::Exists())
        return;
    // An AI's reaction may change teams or delete AIs: the members are taken
    // first (in the order of the meta-team walk) as references that empty
    // when their AI goes, and each AI is asked again right before it is told.
    cAITeamList* teams = cAITeamList::GetInstance();
    std::vector<cAIInfoMemberTeam*> walk;
    teams->GetMetaTeamMembers(metaTeam, &walk);
    std::vector<cWeakRef> members;
    members.reserve(walk.size()); // no reallocation: each reference stays in its ring
    // Members whose entity has no AI drop out here.
    for (cAIInfoMemberTeam* member : walk)
        if (cAI* ai = AIOfEntity(member->GetEntity()))
            members.emplace_back(static_cast<cAIComponent*>(ai));
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    for (const cWeakRef& ref : members) {
        // Each reference was made from an AI base and empties when it dies.
        cAI* ai = ref.Get() ? static_cast<cAI*>(static_cast<cAIComponent*>(ref.Get())) : nullptr;
        // Checked at the moment of telling, because an earlier AI's reaction in this same loop may
        // have deleted or disabled this one.
        cEntity* entity = ai ? ai->GetEntity() : nullptr;
        if (!entity || !ai->IsEnabled())
            continue;
        // A radius of zero or less makes the AI deaf, and the extra radius cannot make up for it.
        const float radius = params->GetFloat(AIBehaviourName(ai), "HearingDetectionRadius");
        if (radius <= 0.0f)
            continue;
        V3D p;
        entity->GetPosition(&p);
        const V3D d = p - point;
        // Squares are compared to spare a square root. Radius 10 with extra 5 reaches 15, so a
        // squared distance of 225 is still heard and 226 is not.
        const float reach = radius + extraRadius;
        if (reach * reach >= d.x * d.x + d.y * d.y + d.z * d.z)
            ai->OnChildEvent(EVENT_SOUND, nullptr);
    }
}
