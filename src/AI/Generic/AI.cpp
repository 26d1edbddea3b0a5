/*
 * Ties an entity to its script behaviour and decides whether its AI tree runs in a step. Events
 * such as creation, damage and death go through CallHandler, which passes the entity's name and
 * the event's values to the behaviour's handler. Two enable flags, one own and one for scripts,
 * are merged by ApplyEnable into the component's single state, which Step and BeginStep test
 * before letting an update go on. The rest answers distance and flight questions, exposes members
 * to scripts by name, and draws the debug view.
 */
#include "AI/Generic/AI.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Render/DebugFont.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

cIGvar ShowAIGvar("ShowAI", 0, GV_COMMAND, "0 = No Show, 1 = Show Inf. AI");
int g_showAnimAI = 0;
cIGvar ShowAnimAIGvar("ShowAnimAI", &g_showAnimAI, GV_COMMAND,
                      "0 = No Show, 1 = Show anim AI File Name, 2 Show anim AI Logic Name");
cSGvar ShowAIFilterGvar("ShowAIFilter", "", GV_COMMAND, "Show AI entity Filter");
cFGvar MinAngleSearchPointCharAIGvar("MinAngleSearchPointCharAI", 0.1309f, GV_COMMAND,
                                     "Angle to search point route.\n");

// Reads the action on channel 0. The type test has to come before the static_cast, which checks
// nothing itself. The result is null when the entity, its controller, the channel or the action is
// absent, so callers test it.
const cActionMove* CurrentAction(const cEntity* entity) {
    if (!entity || !entity->IsTypeHash(EntityType::WithLife))
        return nullptr;
    const cActCtrl* ctrl = static_cast<const cWithLifeEntity*>(entity)->GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

} // namespace

int ShowAIValue() {
    return ShowAIGvar.GetValue();
}

int& ShowAnimAIValue() {
    return g_showAnimAI;
}

const char* ShowAIFilterName() {
    return ShowAIFilterGvar.GetValue();
}

float MinAngleSearchPointCharAIValue() {
    return MinAngleSearchPointCharAIGvar.GetValue();
}

void DrawWorldAIDebug() {
    cWorld* world = GetWorld();
    // ShowAnimAI's labels are drawn inside cAI::DebugDraw, so in this pass they too appear only
    // while ShowAI is non-zero.
    if (!world || ShowAIValue() == 0)
        return;
    for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
        if (cAI* ai = dynamic_cast<cAI*>(e->GetAIChar()))
            ai->DebugDraw();
}

cAI::cAI(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIComponent(entity, creator), m_ownEnable(true), m_scriptEnable(true), m_stepped(false), m_inHelper(false),
      m_team(nullptr) {
    if (!entity)
        DebugPrintf("ERROR: Inicialización AI. Entidad = NULL.n");
    cAIBehaviour* behaviour = cAIBehaviourManager::GetInstance()->GetAIBehav(behaviourName);
    if (behaviour)
        m_behaviour = behaviour;
    else
        DebugPrintf("AI of '%s': no behaviour named '%s'; it runs without handlers\n", EntityName(),
                    behaviourName ? behaviourName : "");
    m_stepped = false;
    m_helper.Reset();
    lastStepTime = 0.0f;
    m_team = nullptr;
    entityStepped = false;
    m_metaTeamEnemies = CName();
    // An action that ignores the AI starts the script flag off. This is settled before the own
    // flag, so OnEntityAssigned below can't enable the component against it.
    if (const cActionMove* action = CurrentAction(entity))
        SetScriptEnable(!action->IgnoreAI);
    if (entity) {
        // During construction a virtual call reaches cAI's own version, so a derived class's
        // override of OnEntityAssigned takes no part here.
        OnEntityAssigned(entity);
    } else {
        // Without an entity the AI stays disabled.
        m_ownEnable = false;
        ApplyEnable();
    }
    CallHandler(cAIBehaviour::ON_CREATE);
    Log("Entidad CREADA\n");
}

cAI::~cAI() {
    if (m_team)
        AITeamLeave(this);
    Log("Entidad DESTRUIDA\n");
}

// Handlers run whatever the enable flags say; only a missing behaviour or an unset handler stops
// the call. Arguments are pushed in the order the script receives them: 30 damage arrives as
// entity name, attacker name, 30.
void cAI::CallHandler(int which, const std::function<void(cPy_Function&)>& fill) {
    cAIBehaviour* behaviour = GetBehaviour();
    if (!behaviour)
        return;
    cPy_Function* f = behaviour->GetHandler(cAIBehaviour::Handler(which));
    if (!f || !f->IsSet())
        return;
    f->PushString(EntityName());
    if (fill)
        fill(*f);
    f->Call(false);
}

// The component is touched only when the merged state differs from its current one. The calls are
// qualified with cAIComponent because cAI::SetEnable itself ends up here and would recurse. Since
// both flags are kept apart, an AI with own on and script off comes back as soon as the script
// flag is set.
void cAI::ApplyEnable() {
    const bool effective = m_ownEnable && m_scriptEnable;
    if (effective != cAIComponent::IsEnabled())
        cAIComponent::SetEnable(effective);
}

// Returns whether the effective state changed, not whether the flag did: with the script flag off,
// SetEnable(true) stores the request but returns false.
bool cAI::SetEnable(bool enable) {
    const bool before = cAIComponent::IsEnabled();
    m_ownEnable = enable;
    ApplyEnable();
    return before != cAIComponent::IsEnabled();
}

bool cAI::SetScriptEnable(bool enable) {
    m_scriptEnable = enable;
    ApplyEnable();
    return true;
}

void cAI::Disable() {
    m_ownEnable = false;
    ApplyEnable();
}

cAIBehaviour* cAI::GetBehaviour() const {
    return AIBehaviourOf(m_behaviour);
}

// Either source is enough: the class flag makes the character a flyer in every action, while the
// action's flag counts only as long as that action is current. Entities other than walking
// characters answer false.
bool cAI::CanFly() const {
    cEntity* entity = GetEntity();
    if (!entity || !entity->IsTypeHash(EntityType::WalkChar))
        return false;
    const cWithLifeEntity* living = static_cast<const cWithLifeEntity*>(entity);
    if (const cActClass* c = living->GetActClass())
        if (c->CanFly)
            return true;
    const cActionMove* action = CurrentAction(entity);
    return action && action->CanFly;
}

void cAI::SetHelper(cEntity* helper) {
    if (helper)
        helper->AttachRef(&m_helper);
    else
        m_helper.Reset();
    // Cleared on every call, even when the same helper is set again, so the flag never carries
    // over from an earlier helper.
    m_inHelper = false;
}

V3D cAI::GetEntityPosition() const {
    V3D p;
    if (cEntity* entity = GetEntity())
        entity->GetPosition(&p);
    return p;
}

void cAI::SetStep(float step) {
    lastStepTime = step;
}

// Unlike Step, this records the time only after the enable test, so a disabled AI keeps its
// previous step time, and it leaves entityStepped alone.
bool cAI::BeginStep(float step) {
    cEntity* entity = GetEntity();
    if (entity && entity->IsTypeHash(EntityType::WithLife) && static_cast<cWithLifeEntity*>(entity)->GetLife() <= 0)
        Disable();
    if (!IsEnabled())
        return false;
    lastStepTime = step;
    m_stepped = true;
    return true;
}

bool cAI::Step(float step) {
    // Stored before any test, so GetStep is current even for an AI that is disabled or whose
    // entity is dead.
    lastStepTime = step;
    entityStepped = false;
    if (!IsEnabled())
        return false;
    cEntity* entity = GetEntity();
    if (entity && entity->IsTypeHash(EntityType::WithLife) && static_cast<cWithLifeEntity*>(entity)->GetLife() <= 0) {
        Disable();
        // Disable is virtual, so the state is asked again rather than assumed: an override that
        // leaves the AI enabled lets the step go on.
        if (!IsEnabled())
            return false;
    }
    m_stepped = true;
    return true;
}

void cAI::StepAndUpdate(float step) {
    // The update count is reset only for an accepted step; a refused one leaves it as it was.
    if (Step(step))
        ResetForStep(step);
}

void cAI::ResetForStep(float step) {
    (void)step;
    ResetUpdateCount();
}

void cAI::OnDamage(int damage, const char* attacker) {
    CallHandler(cAIBehaviour::ON_DAMAGE, [&](cPy_Function& f) {
        f.PushString(attacker ? attacker : "");
        f.PushInt(damage);
    });
}

void cAI::OnDeath(const char* attacker) {
    // The helper is dropped and the team left before the script handler runs, so ON_DEATH works on
    // an AI already detached from them.
    SetHelper(nullptr);
    if (m_team)
        AITeamLeave(this);
    CallHandler(cAIBehaviour::ON_DEATH, [&](cPy_Function& f) { f.PushString(attacker ? attacker : ""); });
}

void cAI::OnCreate() {
    CallHandler(cAIBehaviour::ON_CREATE);
}

void cAI::OnActivateEvent() {
    CallHandler(cAIBehaviour::ON_ACTIVATE);
}

void cAI::OnAssignToEntEvent() {
    CallHandler(cAIBehaviour::ON_ASSIGN_TO_ENT);
}

void cAI::OnAssignToEnt(cEntity* entity) {
    // The owner is replaced before the handler is called, so the script runs with the new entity
    // in place. The enable flags are not touched here; OnEntityAssigned does that.
    owner = entity;
    OnAssignToEntEvent();
}

bool cAI::OnActivate() {
    OnActivateEvent();
    return true;
}

void cAI::OnEntityAssigned(cEntity* entity) {
    m_inHelper = false;
    cWorld* world = GetWorld();
    // The world's player 0 never gets its own flag switched on here, and neither does a null or
    // inactive entity.
    const bool player0 = world && entity && world->GetPlayer(0) == entity;
    SetEnable(entity && entity->IsActive() && !player0);
}

void cAI::GetAIPosition(V3D* out, const cEntity* entity) {
    // With no entity the output is left untouched, so a caller must give it a value beforehand.
    if (!entity)
        return;
    if (const cAI* ai = dynamic_cast<const cAI*>(entity->GetAIChar()))
        *out = ai->GetEntityPosition();
    else
        entity->GetPosition(out);
}

float cAI::GetDistanceTo(const cEntity* other) const {
    return std::max(0.0f, AIBodyDistance(GetEntity(), other));
}

float cAI::GetWalkGapTo(const cEntity* other) const {
    cEntity* entity = GetEntity();
    if (!entity || !other)
        return 0.0f;
    if (CanFly() || !entity->IsTypeHash(EntityType::WalkChar))
        return GetDistanceTo(other);
    V3D p1, p2;
    entity->GetPosition(&p1);
    other->GetPosition(&p2);
    // A floor distance of 300 with radii 40 and 60 gives a gap of 200; a distance of 80 gives -20,
    // returned as 0. Zero therefore means touching or overlapping, and also a missing entity.
    const float gap = AIFloorDistance(entity, p1, p2) - AIBodyOf(entity).radius - AIBodyOf(other).radius;
    return std::max(0.0f, gap);
}

// Script members.

bool cAI::AccessBool(const char* name, bool* value, bool set) {
    // Script names carry their type as first letter, so other names are turned away without a
    // search through the base classes.
    if (!name || name[0] != 'b')
        return false;
    if (Is(name, "bInHelper")) {
        if (set)
            m_inHelper = *value;
        else
            *value = m_inHelper;
        return true;
    }
    if (Is(name, "bCanFly")) {
        if (set)
            return false;
        *value = CanFly();
        return true;
    }
    return cAIComponent::AccessBool(name, value, set);
}

bool cAI::AccessString(const char* name, const char** value, bool set) {
    if (!name)
        return false;
    if (Is(name, "Team") || Is(name, "MetaTeam")) {
        // Both team names can only be read. A write reports success but changes nothing, and an AI
        // without a team reads as an empty string.
        if (!set)
            *value = !m_team ? "" : Is(name, "Team") ? m_team->GetName() : m_team->GetMetaTeamName();
        return true;
    }
    if (Is(name, "MetaTeamEnemies")) {
        if (set)
            m_metaTeamEnemies = CName(*value ? *value : "");
        else
            *value = m_metaTeamEnemies.c_str() ? m_metaTeamEnemies.c_str() : "";
        return true;
    }
    return cAIComponent::AccessString(name, value, set);
}

bool cAI::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name || name[0] != 'o')
        return false;
    if (Is(name, "oHelper")) {
        if (set) {
            cEntity* helper = dynamic_cast<cEntity*>(*value);
            // An object that is not an entity is refused and the present helper kept, while a null
            // object passes and clears the helper.
            if (*value && !helper)
                return false;
            SetHelper(helper);
        } else {
            *value = m_helper.Get();
        }
        return true;
    }
    if (Is(name, "oTeam") || Is(name, "oBehav")) {
        if (set)
            return false;
        *value = Is(name, "oTeam") ? static_cast<cBaseScriptType*>(m_team) : GetBehaviour();
        return true;
    }
    return cAIComponent::AccessObject(name, value, set);
}

void cAI::DebugDraw() {
    AIStateDrawCounter() = 0;
    cEntity* entity = GetEntity();
    if (entity && g_showAnimAI != 0) {
        V3D p;
        entity->GetPosition(&p);
        DebugFontPrint3D(p + V3D(0.0f, 50.0f, 0.0f), 0x00FFFFu, "%s", entity->GetName());
        const cActionMove* action = CurrentAction(entity);
        const V3D at = p + V3D(0.0f, 25.0f, 0.0f);
        if (g_showAnimAI == 1)
            DebugFontPrint3D(at, 0x00FF00u, "%s", action ? action->GetAnimFile() : "");
        else if (g_showAnimAI == 2)
            DebugFontPrint3D(at, 0xFFFF00u, "%s", action ? action->GetName() : "");
        else
            DebugFontPrint3D(at, 0xFFFFFFu, "Bad ShowAnimAI Value");
    }
    if (entity && !strcasecmp(entity->GetName(), ShowCompEntAIName())) {
        // The listing position is shared and held by reference. It restarts at the origin for the
        // chosen entity, and moving y down by the measured height, say from 0 to 20, keeps
        // whatever is listed next from covering the heading.
        sAIListingPos& pos = AIListingPos();
        pos.x = 0.0f;
        pos.y = 0.0f;
        if (CFont2D* font = GetDebugFontStyle()) {
            float size[2] = {0.0f, 0.0f};
            font->PrintfBoxEx(nullptr, size, pos.x, pos.y, 0, "ENTIDAD: %s", entity->GetName());
            font->PrintfColor2(pos.x, pos.y, 0x0000FFu, "ENTIDAD: %s", entity->GetName());
            pos.y += size[1];
        }
    }
    cAIComponent::DebugDraw();
}
