// The world step (see World.h): one fixed-order update per frame sub-step.
//
// The walks over the update order and the intensive list survive entities
// that create, delete, (de)activate or reorder others from their Update:
// every unlink of a process or intensive link goes through the world, which
// moves the walk's next node along; a stamp per entity gives each at most
// one ordinary Update per step; an entity made during the walk waits for the
// next step; one moved ahead of the walk is picked up by a second pass.
#include "AI/AIWorldManagers.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "Entities/TriggerEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Sound/SoundSystem.h"
#include "World/BezierModifier.h"
#include "World/ValueModifier.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "World/WorldLevel.h"
#include "World/WorldServices.h"

#include <cmath>

namespace {

const float kIntensiveSlot = 1.0f / 60.0f;
const int kMaxIntensiveSlots = 600;

cEntity* EntityOf(const cLinkNode* node) {
    return static_cast<cEntity*>(node->element);
}

// Variables of other subsystems, looked up once.
struct OtherGvars {
    cGvar* toolMode = FindGvar("ToolMode");
    cGvar* videoRender = FindGvar("VideoRender");
    cGvar* splitScreenRender = FindGvar("R_SplitScreen");
    cGvar* splitScreenCamera = FindGvar("R_SplitScreenCamera");
    cGvar* splitScreenUpdate = FindGvar("R_SplitScreenUpdate");
    cGvar* timePlaying = FindGvar("TimePlaying");
};
OtherGvars& Others() {
    static OtherGvars others;
    return others;
}
int IntOf(cGvar* g) {
    int v = 0;
    return g && g->AccessInt("Value", &v, false) ? v : 0;
}

void CallEvent(cPyGvar* event, int player) {
    cPy_Function& f = event->GetFunction();
    if (!f.IsSet())
        return;
    f.PushInt(player);
    f.Call(false);
}

} // namespace

void cWorld::UnlinkProcess(cEntity* entity) {
    cLinkNode* link = &entity->m_processLink;
    if (m_walkNext == link)
        m_walkNext = link->next;
    link->Unlink();
    if (entity->m_netLink.IsLinked()) {
        entity->m_netLink.Unlink();
        NoteNetListChange();
    }
}

void cWorld::PlaceNetLink(cEntity* entity) {
    if (entity->m_netLink.IsLinked()) {
        entity->m_netLink.Unlink();
        NoteNetListChange();
    }
    if (!entity->m_netNamed || entity->m_processLink.owner != this)
        return;
    NoteNetListChange();
    // Behind the nearest network entity before it in the update order: the
    // two lists keep one order.
    cLinkNode* n = entity->m_processLink.prev;
    while (n != &m_updateList && !EntityOf(n)->m_netLink.IsLinked())
        n = n->prev;
    if (n == &m_updateList)
        m_netList.AddHead(&entity->m_netLink);
    else
        entity->m_netLink.LinkAfter(&EntityOf(n)->m_netLink);
}

void cWorld::UnlinkIntensive(cEntity* entity) {
    cLinkNode* link = &entity->m_intensiveLink;
    if (m_intensiveNext == link)
        m_intensiveNext = link->next;
    link->Unlink();
}

void cWorld::ProcessActiveChanges() {
    sWorldServices& s = WorldServices();
    while (m_activeChangeQueue.IsLinked()) {
        cEntity* e = EntityOf(m_activeChangeQueue.next);
        e->m_activeChangeLink.Unlink();
        const bool active = e->m_bActive;
        cLinkNode* living = s.livingLink && e->IsTypeHash(EntityType::WithLife) ? s.livingLink(e) : nullptr;
        if (living) {
            living->Unlink();
            if (active)
                m_livingList.AddHead(living);
            cLinkNode* walking = s.walkingLink && e->IsTypeHash(EntityType::WalkChar) ? s.walkingLink(e) : nullptr;
            if (walking) {
                walking->Unlink();
                if (active)
                    m_walkingList.AddHead(walking);
            }
        }
        UnlinkProcess(e);
        if (active) {
            m_updateList.AddHead(&e->m_processLink);
            PlaceNetLink(e);
            NoteOrderMove();
        } else {
            e->UpdateInactive();
            // UpdateInactive may have changed the entity's state again; file it by what it is now.
            if (e->m_processLink.IsLinked())
                continue;
            if (e->m_updateWhenInactive)
                m_inactiveList.AddHead(&e->m_processLink);
            else
                m_inactiveList.AddTail(&e->m_processLink);
        }
    }
}

void cWorld::ProcessIntensive(float dt) {
    while (m_intensiveList.IsLinked())
        UnlinkIntensive(EntityOf(m_intensiveList.next));
    if (!m_intensiveWanted)
        return;
    m_intensiveWanted = false;
    for (cLinkNode* n = m_updateList.next; n != &m_updateList; n = n->next) {
        cEntity* e = EntityOf(n);
        m_intensiveWanted |= e->m_bdefIntensiveProcess;
        if (!e->m_bIntensiveProcess)
            continue;
        m_intensiveList.AddHead(&e->m_intensiveLink);
        // The ordinary walk of this step passes it by.
        if (e->m_updateStamp != cEntity::kQueuedStamp)
            e->m_updateStamp = m_updateStamp;
        e->m_bIntensiveProcess = e->m_bdefIntensiveProcess;
    }
    if (!m_intensiveList.IsLinked())
        return;
    AlignIntensiveSlots();
    float remaining = dt;
    // However long the step, the sub-steps stop after kMaxIntensiveSlots.
    for (int slot = 0; remaining > 0.0f && slot < kMaxIntensiveSlots; ++slot) {
        m_timer.Update(remaining < kIntensiveSlot ? remaining : kIntensiveSlot);
        remaining -= kIntensiveSlot;
        for (cLinkNode* n = m_intensiveList.next; n != &m_intensiveList; n = m_intensiveNext) {
            m_intensiveNext = n->next;
            cEntity* e = EntityOf(n);
            if (!e->IsQueuedForDeletion())
                e->Update();
        }
        m_intensiveNext = nullptr;
    }
}

// Object entities stepped at the sub-step rate on an unscaled clock run their
// logic slots in the same sub-step: the first one's phase is given to the rest.
void cWorld::AlignIntensiveSlots() {
    const cSlotController* first = nullptr;
    for (cLinkNode* n = m_intensiveList.next; n != &m_intensiveList; n = n->next) {
        cEntity* e = EntityOf(n);
        if (!e->IsTypeHash(EntityType::Obj))
            continue;
        cObjEntity* obj = static_cast<cObjEntity*>(e);
        cSlotController& slots = obj->GetSlotController();
        if (slots.GetBasePeriod() != kIntensiveSlot || obj->GetClock().GetSpeed() != 1.0f)
            continue;
        if (!first)
            first = &slots;
        else
            slots.SetCountdown(first->GetCountdown());
    }
}

void cWorld::UpdateEntities() {
    m_walking = true;
    // Held locally for the walk: an update cannot reach it, so its bounds stay in registers.
    std::vector<cLinkNode*> order;
    order.swap(m_walkOrder);
    bool again = true;
    while (again) {
        m_orderMoved = false;
        bool updated = false;
        cLinkNode* n = m_updateList.next;
        // The hint is followed while each node it names is the one the list
        // gives next. The node used is the hint's own, so each entity's
        // address is known before the one before it is done, and the list
        // is only compared against; from the first node that differs the
        // rest comes from the list and the hint is rebuilt behind it.
        const size_t count = order.size();
        cLinkNode* const* hint = order.data();
        size_t index = 0;
        for (; index < count; ++index) {
            cLinkNode* h = hint[index];
            if (h != n)
                break;
            // Several entities ahead: their loads overlap this one's update.
            // (the object's start with its virtual table a line before the
            // link, the link, and the stamp behind it)
            constexpr size_t kAhead = 16;
            if (index + kAhead < count) {
                const char* ahead = reinterpret_cast<const char*>(hint[index + kAhead]);
                __builtin_prefetch(ahead - 64);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 40);
            }
            m_walkNext = h->next;
            cEntity* e = EntityOf(h);
            const uint32_t stamp = e->m_updateStamp;
            if (stamp != m_updateStamp && stamp != cEntity::kQueuedStamp) {
                e->m_updateStamp = m_updateStamp;
                e->Update();
                updated = true;
            }
            n = m_walkNext;
        }
        order.resize(index);
        for (; n != &m_updateList; n = m_walkNext) {
            order.push_back(static_cast<cLinkNode*>(n));
            m_walkNext = n->next;
            // The list is a chain of dependent loads: ask for the next entity early.
            __builtin_prefetch(m_walkNext);
            __builtin_prefetch(reinterpret_cast<const char*>(m_walkNext) - 64);
            cEntity* e = EntityOf(n);
            if (e->m_updateStamp == m_updateStamp || e->m_updateStamp == cEntity::kQueuedStamp)
                continue;
            e->m_updateStamp = m_updateStamp;
            e->Update();
            updated = true;
        }
        // An entity moved ahead of the walk has not had its turn yet.
        again = m_orderMoved && updated;
    }
    m_walkOrder.swap(order);
    m_walkNext = nullptr;
    m_walking = false;
}

void cWorld::UpdateInactiveEntities() {
    for (cLinkNode* n = m_inactiveList.next; n != &m_inactiveList; n = m_walkNext) {
        m_walkNext = n->next;
        cEntity* e = EntityOf(n);
        if (!e->m_updateWhenInactive)
            break;
        e->UpdateInactive();
    }
    m_walkNext = nullptr;
}

void cWorld::RunScheduledCalls() {
    float due = 0.0f;
    if (m_scheduled.GetFirstDue(&due) && due < m_timer.GetTime())
        m_scheduled.Run(m_timer.GetTime());
}

void cWorld::UpdateModifiers(float dt) {
    cValueModifierContainer& values = *m_valueModifiers;
    values.SetTime(cValueModifierContainer::TIME_WORLD, m_timer.GetTime());
    float (*hudTime)() = WorldServices().hudLayerTime;
    values.SetTime(cValueModifierContainer::TIME_SCORER, hudTime ? hudTime() : 0.0f);
    double (*appTime)() = WorldServices().appTime;
    values.SetTime(cValueModifierContainer::TIME_SYSTEM, appTime ? float(appTime()) : 0.0f);
    values.SetTime(cValueModifierContainer::TIME_PLAY, m_totalTime);
    values.Update();
    // Also with a zero step: the modifiers then place their entities without moving on.
    if (CBezierModifierManager* beziers = FindBezierModifierManager())
        beziers->Update(dt);
}

void cWorld::DeleteQueued() {
    while (m_deleteQueue.IsLinked())
        DestroyEntity(EntityOf(m_deleteQueue.next));
}

void cWorld::RebuildPlayerSlots() {
    for (auto& p : m_players)
        p = nullptr;
    int (*playerIndex)(cEntity*) = WorldServices().playerIndex;
    if (!playerIndex)
        return;
    for (cLinkNode* n = m_walkingList.next; n != &m_walkingList; n = n->next) {
        cEntity* e = EntityOf(n);
        if (!e->m_bActive)
            continue;
        const int index = playerIndex(e);
        if (index >= 0 && index < PLAYERS)
            m_players[index] = e;
    }
}

void cWorld::Update(float dt) {
    sWorldServices& s = WorldServices();
    OtherGvars& o = Others();
    const int toolMode = IntOf(o.toolMode);
    const bool running = dt > 0.0f && m_timer.GetSpeed() > 0.0f;
    if (m_physicsScene) {
        if (running && toolMode == 0 && s.physicsFetch)
            s.physicsFetch(m_physicsScene);
        if (s.physicsBeginStep)
            s.physicsBeginStep(m_physicsScene);
        if (s.physicsUpdateContacts)
            s.physicsUpdateContacts(m_physicsScene);
    }
    if (SplitScreenVar() != 0 && IntOf(o.splitScreenRender) != 0) {
        WriteIntGvar("R_SplitScreenUpdate", m_timer.GetSpeed() > 0.0f || m_timer.GetTime() <= 0.25f ? 1 : 0);
        const int view = IntOf(o.splitScreenCamera);
        if (view >= 0 && view < VIEWS) {
            m_currentView = view;
            cEntity* camera = FindEntity(m_viewCameraNames[view]);
            if (camera && camera->IsTypeHash(EntityType::Cam))
                SetActiveCamera(s.cameraObject ? s.cameraObject(camera) : nullptr);
        }
    }
    const int inputMode = GetCurrentActionSet();
    const bool menuBusy = s.menuBusy && s.menuBusy();
    if (inputMode != 0 && inputMode != 5 && IntOf(o.videoRender) == 0 && !menuBusy) {
        m_totalTime += dt;
        if (o.timePlaying) {
            double played = 0;
            if (o.timePlaying->AccessFloat("Value", &played, false)) {
                played += dt;
                o.timePlaying->AccessFloat("Value", &played, true);
            }
        }
    }
    UpdateModifiers(dt);
    m_level->lineHelpers.Update(dt);

    if (running) {
        if (++m_updateStamp == cEntity::kQueuedStamp)
            m_updateStamp = 1;
        m_timerBefore.CopyFrom(m_timer);
        m_timer.Update(dt);
        m_timerAfter.CopyFrom(m_timer);
        ProcessActiveChanges();
        m_timer.CopyFrom(m_timerBefore);
        ProcessIntensive(dt);
        m_timer.CopyFrom(m_timerAfter);
        UpdateEntities();
        if (s.hudInputStep)
            s.hudInputStep(dt);
        UpdateInactiveEntities();
        ProcessActiveChanges();
        const float step = m_timer.GetDelta();
        if (m_physicsScene && s.physicsStep)
            s.physicsStep(m_physicsScene, step);
        UpdateTriggers();
        UpdateObjectPools(step);
        if (CEffectSystem* fx = CEffectSystem::GetInstance())
            fx->UpdateAll(step);
        m_grid.ClearCursor();
        DeleteQueued();
        RebuildPlayerSlots();
        CombatMusicUpdate(step);
        UpdatePositionalSounds(step);
        UpdateListeners(step);
        if (AITeamManagerWorldHooks().update)
            AITeamManagerWorldHooks().update(step);
        if (s.updateConvexTriggers)
            s.updateConvexTriggers(step);
        if (AIStatisticsHooks().update)
            AIStatisticsHooks().update(step);
        UpdateMapElements(m_level->elements, step);
        if (s.warGameStep)
            s.warGameStep(step);
        if (m_areaManager && s.updateAreaManager)
            s.updateAreaManager(m_areaManager, step);
        RunScheduledCalls();
        CSchedFunctorManager::GetInstance()->Update(m_timer.GetTime());
        if (toolMode == 1 && GetEditorHooks().fxEditorStep)
            GetEditorHooks().fxEditorStep(step);
        if (s.updateSmartObjects)
            s.updateSmartObjects(step);
    } else {
        RunScheduledCalls();
        if (s.hudInputStep)
            s.hudInputStep(dt);
    }
    if (m_chatPolling)
        PollChatEvents();
    if (running && m_physicsScene && s.physicsSimulate) {
        s.physicsSimulate(m_physicsScene, m_timer.GetDelta());
        if (toolMode != 0 && s.physicsFetch)
            s.physicsFetch(m_physicsScene);
    }
}

namespace {
// The sound listener takes the camera's angles in radians: yaw about y from
// +z toward +x, pitch negative when looking up, no roll.
V3D ListenerAngles(const V3D& direction) {
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (flat == 0.0f && direction.y == 0.0f)
        return V3D();
    return V3D(-std::atan2(direction.y, flat), std::atan2(direction.x, direction.z), 0.0f);
}
} // namespace

void cWorld::UpdateListeners(float dt) {
    sWorldServices& s = WorldServices();
    CSoundSys* sound = GetSoundSys();
    for (int i = 0; i < VIEWS; ++i) {
        if (!m_viewCameraNames[i][0])
            continue;
        cEntity* camera = FindEntity(m_viewCameraNames[i]);
        if (!camera || !camera->IsTypeHash(EntityType::Cam))
            continue;
        V3D position, direction(0.0f, 0.0f, 1.0f), velocity;
        camera->GetPosition(&position);
        if (s.cameraPlacement)
            s.cameraPlacement(camera, &position, &direction);
        cEntity* target = s.cameraListenerTarget ? s.cameraListenerTarget(camera) : nullptr;
        if (sound) {
            if (target && GetWorldGvars().ListenerAllwaysInCam == 0) {
                V3D at, angles;
                target->GetPositionAndVelocity(&at, &angles);
                V3D speed = target->GetMoveVelocity();
                if (s.renderedPlacement)
                    s.renderedPlacement(target, &at, &speed);
                sound->SetListener(i, at, ListenerAngles(direction), speed);
            } else {
                if (dt > 0.0f)
                    velocity = (position - m_viewPositions[i]) * (1.0f / dt);
                sound->SetListener(i, position, ListenerAngles(direction), velocity);
            }
        }
        m_viewPositions[i] = position;
    }
}

void cWorld::PollChatEvents() {
    WorldGvars& g = GetWorldGvars();
    const int mode = GetCurrentActionSet();
    const bool saving = IsHardSavePending();
    for (int player = 0; player < PLAYERS; ++player) {
        if ((mode == 1 || mode == 3) && !saving && ActionJustPressed(GetAction(mode, 39), player))
            CallEvent(g.MainMissionEvent, player);
        if ((mode == 1 || mode == 3 || mode == 2) && !saving && ActionJustPressed(GetAction(mode, 0), player))
            CallEvent(g.EscapeEvent, player);
        if (mode != 1)
            continue;
        for (int action = 32; action <= 38; ++action) {
            if (!ActionJustPressed(GetAction(mode, action), player))
                continue;
            CallEvent(action == 32 ? g.ChatEvent : g.QChatEvent[action - 33], player);
            break;
        }
    }
}
