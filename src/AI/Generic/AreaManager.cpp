// The area manager's squad logic (see AreaManager.h); its script members are
// in AreaManagerScript.cpp.
#include "AI/Generic/AreaManager.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Generic/TriggerArea.h"

#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

int g_switchTeamControl = 0;
float g_maxGoOrderDistance = 3300.0f, g_farGoOrderDistance = 100.0f, g_minGoOrderDistance = 150.0f;
float g_minGoOrderFactor = 0.85f, g_goOrderPonderator = 0.5f;
cIGvar SwitchTeamControlGvar("SwitchTeamControl", &g_switchTeamControl, 0, "Para cambiar los controles del equipo.");
cFGvar MaxGoOrderDistanceGvar("AreaManagerMaxGoOrderDistance", &g_maxGoOrderDistance, 0,
                              "Maximun distance to send a team to a position...");
cFGvar FarGoOrderDistanceGvar("AreaManagerFARGoOrderDistance", &g_farGoOrderDistance, 0,
                              "When colide, how much distance will superate");
cFGvar MinGoOrderDistanceGvar("AreaManagerMinGoOrderDistance", &g_minGoOrderDistance, 0,
                              "When colide, how much distance will superate");
cFGvar MinGoOrderFactorGvar("AreaManagerMinGoOrderFactor", &g_minGoOrderFactor, 0,
                            "Maximun cosin factor to send a team to a position...");
cFGvar GoOrderPonderatorGvar("AreaManagerGoOrderPonderator", &g_goOrderPonderator, 0,
                             "0 important is distance. 1 important is angle");

// The type hash is tested before the static cast, so a null entity or one of another type gives
// null.
cTriggerAreaEntity* AsArea(cEntity* entity) {
    return entity && entity->IsTypeHash(AreaTypeHash) ? static_cast<cTriggerAreaEntity*>(entity) : nullptr;
}

// Attaching is a call on the entity itself, so a null target has to go through Reset instead.
void Point(EntityRef* ref, cEntity* entity) {
    if (entity)
        entity->AttachRef(ref);
    else
        ref->Reset();
}

// Both targets are read before either reference changes; otherwise the second write would copy
// back what the first had just stored.
void SwapRefs(EntityRef* a, EntityRef* b) {
    cEntity* first = a->Get();
    cEntity* second = b->Get();
    Point(a, second);
    Point(b, first);
}

template <class T> void Swap(T* a, T* b) {
    T t = *a;
    *a = *b;
    *b = t;
}

cEntity* Player() {
    cWorld* world = GetWorld();
    return world ? world->GetPlayer(0) : nullptr;
}

bool IsWalking(const cEntity* entity) {
    return entity && entity->IsTypeHash(EntityType::WalkChar);
}

// Being hittable is what counts here. No life value is read, so callers that need a character with
// life left must test that themselves, as TeamAbleToOrder does.
const cWithLifeEntity* Living(const cEntity* entity) {
    return entity && entity->IsHittable() ? dynamic_cast<const cWithLifeEntity*>(entity) : nullptr;
}

// The team of the entity's arrow indicator; -1 for an entity without one.
int TargetType(cEntity* entity) {
    cWithLifeEntity* living = entity ? dynamic_cast<cWithLifeEntity*>(entity) : nullptr;
    return living ? living->GetArrowIndicator().TgType : -1;
}

bool TeamOrderable(cEntity* entity) {
    cWithLifeEntity* living = entity ? dynamic_cast<cWithLifeEntity*>(entity) : nullptr;
    return living && living->GetArrowIndicator().bArrowCanTeam;
}

// Gives an empty string instead of null, which lets GetSquadOf pass the result straight to strcmp.
const char* ListName(const cEntity* entity) {
    const char* name = entity ? entity->GetEntityListName() : nullptr;
    return name ? name : "";
}

// No helper the entity owns is in use by an AI.
bool AreOwnedHelpersFree(cEntity* entity) {
    cWithLifeEntity* living = entity ? dynamic_cast<cWithLifeEntity*>(entity) : nullptr;
    if (!living)
        return true;
    // The list is a ring that starts and ends at its head node, so the walk stops on coming back
    // to the head, and an empty list is skipped at once.
    cLinkNode* head = living->GetOwnedHelpers();
    for (cLinkNode* n = head->next; n != head; n = n->next)
        if (cGameHelper::FromNode(n)->GetUserAI())
            return false;
    return true;
}

// TrackPlayerArea uses this to ignore areas that hold no helper with a positive memberMask;
// walking through one leaves the squad's area as it was.
bool AreaHasMemberHelpers(cTriggerAreaEntity* area) {
    for (cGameHelper* h = area->GetFirstHelper(); h; h = h->GetNextInArea())
        if (const cHelperFPS* f = dynamic_cast<const cHelperFPS*>(h))
            if (f->memberMask > 0)
                return true;
    return false;
}

float AreaSlotTime() {
    return ReadFloatGvar("AreaSlotTime");
}

float TimeStayingInPrevious() {
    return ReadFloatGvar("TimeStayingInPrevious");
}

cAreaManager* CreateManager() {
    return new cAreaManager;
}

void UpdateManager(cAreaManager* manager, float step) {
    manager->Update(step);
}

void DeleteManager(cAreaManager* manager) {
    delete manager;
}

} // namespace

// The callback is a plain function without a manager argument, so it looks the manager up through
// the world on each call and answers false when there is none.
bool AreaManagerControlSwitchCallback() {
    cWorld* world = GetWorld();
    cAreaManager* manager = world ? world->GetAreaManager() : nullptr;
    return g_switchTeamControl == 0 && manager && !manager->IsMainAlpha();
}

void InstallAreaManagerWorldServices() {
    sWorldServices& s = WorldServices();
    s.createAreaManager = &CreateManager;
    s.updateAreaManager = &UpdateManager;
    s.deleteAreaManager = &DeleteManager;
}

cAreaManager::cAreaManager() {
    m_helpers.InitHead(this);
    m_deletions.InitHead(this);
    SetTeamControlCallback(&AreaManagerControlSwitchCallback);
}

// Both loops take the first node until FromNode gives null, so they end only because deleting a
// helper takes its node out of the list.
cAreaManager::~cAreaManager() {
    while (cGameHelper* h = cGameHelper::FromNode(m_deletions.next))
        delete h;
    while (cGameHelper* h = cGameHelper::FromNode(m_helpers.next))
        delete h;
}

// Helpers --------------------------------------------------------------------------------

cHelperFPS* cAreaManager::CreateHelper() {
    cHelperFPS* helper = new cHelperFPS;
    m_helpers.AddHead(&helper->ManagerNode());
    return helper;
}

// The helper's single list node goes to the deletion list, and the object lives on until
// DeletePendingHelpers runs at the end of a pass. Null helpers and those whose node belongs to
// another owner are ignored.
void cAreaManager::QueueHelperDeletion(cGameHelper* helper) {
    if (helper && helper->ManagerNode().owner == this)
        m_deletions.AddHead(&helper->ManagerNode());
}

void cAreaManager::DeletePendingHelpers() {
    while (cGameHelper* h = cGameHelper::FromNode(m_deletions.next))
        delete h;
}

cGameHelper* cAreaManager::GetFirstHelper() const {
    return cGameHelper::FromNode(m_helpers.next);
}

// Accessors ------------------------------------------------------------------------------

cTriggerAreaEntity* cAreaManager::GetActualArea() const {
    return AsArea(m_actual.Get());
}
cTriggerAreaEntity* cAreaManager::GetPreviousArea() const {
    return AsArea(m_previous.Get());
}
cTriggerAreaEntity* cAreaManager::GetSecondArea() const {
    return AsArea(m_secondTeam.Get());
}
cTriggerAreaEntity* cAreaManager::GetPendingMainArea() const {
    return AsArea(m_pendingMain.Get());
}
cTriggerAreaEntity* cAreaManager::GetPendingSecondArea() const {
    return AsArea(m_pendingSecond.Get());
}

// When no point is set, out is left untouched, so callers must look at the result before using it.
bool cAreaManager::GetActualPos(V3D* out) const {
    if (m_hasMainPoint)
        *out = m_mainPoint;
    return m_hasMainPoint;
}

bool cAreaManager::GetSecondPos(V3D* out) const {
    if (m_hasSecondPoint)
        *out = m_secondPoint;
    return m_hasSecondPoint;
}

// The argument is pushed only after both checks, so a function that will not be called never
// collects one.
void cAreaManager::CallWithPlayerName(eEvent event) {
    cPy_Function& f = m_events[event];
    cEntity* player = Player();
    if (!f.IsSet() || !player)
        return;
    f.PushString(player->GetName());
    f.Call(false);
}

void cAreaManager::CallPlain(eEvent event) {
    cPy_Function& f = m_events[event];
    if (f.IsSet())
        f.Call(false);
}

void cAreaManager::CallWithInt(eEvent event, int value) {
    cPy_Function& f = m_events[event];
    if (!f.IsSet())
        return;
    f.PushInt(value);
    f.Call(false);
}

void cAreaManager::CallOnSwitchActual(int flag) {
    CallWithInt(ON_SWITCH_ACTUAL, flag);
}

void cAreaManager::CallOnSwitchSecond(int flag) {
    CallWithInt(ON_SWITCH_SECOND, flag);
}

void cAreaManager::ForceToAdvance(int value) {
    CallWithInt(ON_FORCE_TO_ADVANCE, value);
}

// The pass -------------------------------------------------------------------------------

void cAreaManager::Update(float step) {
    // Steps add up until the slot time is reached, and the whole sum is then handed on as the
    // length of the pass. With a slot of 0.25 and steps of 0.1 the pass runs on the third step
    // with 0.3, and the timer restarts from 0 without keeping the extra 0.05.
    m_passTimer += step;
    if (m_passTimer < AreaSlotTime())
        return;
    const float pass = m_passTimer;
    m_passTimer = 0.0f;
    m_actualChanged = m_squadSwitched = m_playerChanged = false;
    TrackPlayerArea(pass);
    if (m_actualChanged)
        ApplyOrders();
    // Cleared before any later step runs a script: a script that calls SetTeamOrders enters
    // ApplyOrders again, and must not have the same area change handled twice.
    m_actualChanged = false;
    CheckOrderButtons();
    // Validation comes before ProcessInvalidTargets because it raises the invalid flags which that
    // step turns into switch events in the same pass. Helpers are deleted after these events, so
    // those queued by a script go in this pass too.
    ValidateTargets();
    CheckTeamSwitch();
    ProcessInvalidTargets();
    DeletePendingHelpers();
    // Advice lasts until the end of one pass: ValidateTargets and ProcessInvalidTargets have both
    // seen it by now.
    m_mainAdvice = m_secondAdvice = false;
}

void cAreaManager::TrackPlayerArea(float pass) {
    cEntity* player = Player();
    if (!player || TargetType(player) != 2)
        return;
    const bool mainAlpha = StrICmpSafe(ListName(player), "Alpha") == 0;
    const bool changed = mainAlpha != m_mainAlpha;
    m_mainAlpha = mainAlpha;
    // Main means the player's squad, so when the player moves to the other squad all paired state
    // changes sides and each squad keeps its own areas, point and target. If Alpha was main in
    // area A and Omega second in area B, Omega becomes main in B and Alpha second in A. With
    // either pending area missing, nothing is swapped.
    if (changed && m_pendingMain.Get() && m_pendingSecond.Get()) {
        m_squadSwitched = true;
        m_secondInvalid = true;
        // The order describes the second squad relative to the main one, so it has to be turned
        // round as well: a squad that was ahead is now behind. BACK becomes ACTUAL if both squads
        // share an area, otherwise NEXT.
        if (m_teamOrders == ORDERS_NEXT)
            m_teamOrders = ORDERS_BACK;
        else if (m_teamOrders == ORDERS_BACK)
            m_teamOrders = m_pendingMain.Get() == m_pendingSecond.Get() ? ORDERS_ACTUAL : ORDERS_NEXT;
        SwapRefs(&m_pendingMain, &m_pendingSecond);
        SwapRefs(&m_pendingMainPrev, &m_pendingSecondPrev);
        SwapRefs(&m_actual, &m_secondTeam);
        SwapRefs(&m_previous, &m_secondPrevious);
        Swap(&m_hasMainPoint, &m_hasSecondPoint);
        Swap(&m_mainPoint, &m_secondPoint);
        Swap(&m_mainReady, &m_secondReady);
        Swap(&m_mainReadyLast, &m_secondReadyLast);
        Swap(&m_switchActual, &m_switchSecond);
        SwapRefs(&m_mainTarget, &m_secondTarget);
    } else if (player != m_trackedPlayer.Get()) {
        // Reached when another character is tracked without a swap, which includes the very first
        // player. CheckTeamSwitch stays silent for that first one because there is no previous
        // player yet.
        m_mainInvalid = true;
        m_playerChanged = true;
    }
    // Must come before the tracked player is overwritten. It keeps the last different player, not
    // the one of the last pass.
    if (m_trackedPlayer.Get() && m_trackedPlayer.Get() != player)
        Point(&m_previousPlayer, m_trackedPlayer.Get());
    Point(&m_trackedPlayer, player);

    V3D position;
    player->GetPosition(&position);
    cTriggerAreaEntity* pending = AsArea(m_pendingMain.Get());
    // Where areas overlap, the pending one wins for as long as the player is still inside it.
    if (pending && pending->ContainsPoint(position))
        return;
    cTriggerAreaEntity* area = FindTriggerAreaAt(position);
    if (!area || !AreaHasMemberHelpers(area))
        return;
    // Stepping back into the previous area counts only after a stay, which stops the squad from
    // flipping at a border. With a limit of 2, passes of 0.5 and a timer at 0, the fifth pass
    // (2.5) makes the change; any other area is taken at once.
    if (area == m_pendingMainPrev.Get())
        m_timeInPrevious += pass;
    else
        m_timeInPrevious = 0.0f;
    if (area != m_pendingMainPrev.Get() || !pending || m_timeInPrevious > TimeStayingInPrevious()) {
        // The old pending area becomes the previous one. For the very first area there is none, so
        // the area stands as its own previous and later link comparisons have something to work
        // with.
        if (pending)
            Point(&m_pendingMainPrev, pending);
        else if (!m_pendingMainPrev.Get())
            Point(&m_pendingMainPrev, area);
        Point(&m_pendingMain, area);
        m_timeInPrevious = 0.0f;
        m_actualChanged = true;
        m_mainInvalid = true;
    }
    CommitAreas();
}

// Pending areas follow the player and the orders all the time, but reach the committed ones only
// while that squad's switch flag is on. With the flag off, as after SetActual, the squad stays
// where it was put. Empty pending references are skipped, so the last known area survives.
void cAreaManager::CommitAreas() {
    if (m_switchActual) {
        if (m_pendingMain.Get())
            Point(&m_actual, m_pendingMain.Get());
        if (m_pendingMainPrev.Get())
            Point(&m_previous, m_pendingMainPrev.Get());
    }
    if (m_switchSecond) {
        if (m_pendingSecond.Get())
            Point(&m_secondTeam, m_pendingSecond.Get());
        if (m_pendingSecondPrev.Get())
            Point(&m_secondPrevious, m_pendingSecondPrev.Get());
    }
}

void cAreaManager::SetSecondArea(cTriggerAreaEntity* area) {
    // Setting the same area again raises no invalid flag and so causes no switch event.
    if (area == m_pendingSecond.Get())
        return;
    // Reads the old pending area before the next line replaces it. The first area given becomes
    // its own previous.
    Point(&m_pendingSecondPrev, m_pendingSecond.Get() ? m_pendingSecond.Get() : area);
    Point(&m_pendingSecond, area);
    m_secondInvalid = true;
    CommitAreas();
}

void cAreaManager::SetSecondAreaEntity(cEntity* entity) {
    if (cTriggerAreaEntity* area = AsArea(entity))
        SetSecondArea(area);
}

void cAreaManager::SetSecondAreaByName(const char* name) {
    cWorld* world = GetWorld();
    if (world && name)
        SetSecondAreaEntity(world->FindEntity(name));
}

void cAreaManager::ApplyOrders() {
    // Held as references: the events below run scripts that may delete areas.
    EntityRef a, s;
    Point(&a, m_pendingMain.Get());
    if (!a.Get())
        return;
    // A second squad without an area starts out in the player's area.
    if (!m_pendingSecond.Get())
        SetSecondArea(AsArea(a.Get()));
    Point(&s, m_pendingSecond.Get());
    // A corridor has exactly two links; its far link is the one the player did not come from.
    auto corridor = [&a]() {
        cTriggerAreaEntity* area = AsArea(a.Get());
        return area && !area->GetLink(2) && area->GetLink(1);
    };
    // Compares with the second link only. In a corridor linking A and C, coming from C gives A,
    // while coming from A, or from anywhere else, gives C.
    auto farLink = [this, &a]() -> cTriggerAreaEntity* {
        cTriggerAreaEntity* area = AsArea(a.Get());
        if (!area)
            return nullptr;
        return m_pendingMainPrev.Get() == area->GetLink(1) ? area->GetLink(0) : area->GetLink(1);
    };
    // BACK is handled as NEXT from here on, so the branches below deal with two orders only.
    if (m_teamOrders == ORDERS_BACK)
        m_teamOrders = ORDERS_NEXT;
    // With the order to stay together, the second squad joins the player, except in a corridor,
    // where it is sent on to the far end and the order turns into NEXT.
    if (m_teamOrders == ORDERS_ACTUAL) {
        if (corridor()) {
            m_teamOrders = ORDERS_NEXT;
            Actualize(SECOND, false, nullptr);
            SetSecondArea(farLink());
        } else {
            SetSecondArea(AsArea(a.Get()));
        }
        return;
    }
    // The player has just entered a new area. If the second squad is not assigned to it, the squad
    // is called back. If it is, the links decide: three or more are a crossroads and regroup both
    // squads, exactly two send the second squad further on, and fewer are a dead end, which
    // regroups them too.
    if (m_teamOrders == ORDERS_NEXT && m_actualChanged) {
        cTriggerAreaEntity* area = AsArea(a.Get());
        if (s.Get() != area) {
            m_teamOrders = ORDERS_ACTUAL;
            Actualize(SECOND, false, nullptr);
            SetSecondArea(AsArea(a.Get()));
        } else if (area->GetLink(2)) {
            CallPlain(ON_CROSSROADS);
            m_teamOrders = ORDERS_ACTUAL;
            Actualize(SECOND, false, nullptr);
            // The area is fetched from the reference again rather than from the local pointer,
            // because the crossroads script may have deleted it.
            SetSecondArea(AsArea(a.Get()));
        } else if (corridor()) {
            SetSecondArea(farLink());
        } else {
            m_teamOrders = ORDERS_ACTUAL;
            CallPlain(ON_DEADEND);
            Actualize(SECOND, false, nullptr);
            SetSecondArea(AsArea(a.Get()));
        }
        return;
    }
    // A NEXT order without an area change ends here and leaves the second squad's area alone until
    // the player moves on.
    SetSecondArea(AsArea(s.Get()));
}

// The press must last longer than TimeToHoldingToMenu; exactly that long is not enough. The type
// check comes first because only a walking character has these controls.
bool cAreaManager::ButtonHeld(eSquad squad) const {
    cEntity* player = Player();
    if (!IsWalking(player))
        return false;
    const sWalkCharControl& c = static_cast<cWalkCharEntity*>(player)->GetControl();
    const float held = squad == MAIN ? c.TimeOMainPressed : c.TimeOSidePressed;
    return held > WalkCharControlConfig().TimeToHoldingToMenu;
}

// Announces a new order for a squad and then stores its point, so the script still runs with the
// old one. A null point drops the stored point. Unless forced, this happens only while that
// squad's button is held, and without a walking player nothing happens even when forced.
void cAreaManager::Actualize(eSquad squad, bool forced, const V3D* point) {
    if (!IsWalking(Player()))
        return;
    if (!forced && !ButtonHeld(squad))
        return;
    CallWithPlayerName(squad == MAIN ? ON_ACTUALIZE_MAIN : ON_ACTUALIZE_SIDE);
    bool& has = squad == MAIN ? m_hasMainPoint : m_hasSecondPoint;
    has = point != nullptr;
    if (point)
        (squad == MAIN ? m_mainPoint : m_secondPoint) = *point;
}

void cAreaManager::CheckOrderButtons() {
    if (!IsWalking(Player()) || !ButtonHeld(SECOND))
        return;
    // The last values are saved at the end of ProcessInvalidTargets, so this detects a ready flag
    // that changed since the previous pass.
    if (m_secondReady != m_secondReadyLast) {
        CallWithPlayerName(ON_ACTUALIZE_SIDE);
        m_hasSecondPoint = false;
    } else if (ButtonHeld(MAIN) && m_mainReady != m_mainReadyLast) {
        Actualize(MAIN, false, nullptr);
    }
}

void cAreaManager::ValidateTargets() {
    // A ready flag without a target also gets in, which clears the flag once the target is gone.
    if (m_secondTarget.Get() || m_secondReady) {
        cEntity* t = m_secondTarget.Get();
        // The forced test leaves out the helper check, so helpers in use do not cost a squad a
        // target it already has. A team-orderable target may belong to one squad only.
        const bool valid = IsValidTarget(t, true) && !(TeamOrderable(t) && (t == m_mainTarget.Get() || m_secondAdvice));
        if (!valid) {
            m_secondTarget.Reset();
            m_secondReady = false;
            m_secondInvalid = true;
            if (IsWalking(Player()) && ButtonHeld(SECOND)) {
                CallWithPlayerName(ON_ACTUALIZE_SIDE);
                m_hasSecondPoint = false;
            }
        }
    }
    if (m_mainTarget.Get() || m_mainReady) {
        cEntity* t = m_mainTarget.Get();
        // The second squad was checked first. If both held the same orderable target, the second
        // has just lost it, so there is no clash left here and the main squad keeps it.
        const bool valid = IsValidTarget(t, true) && !(TeamOrderable(t) && (t == m_secondTarget.Get() || m_mainAdvice));
        if (!valid) {
            m_mainTarget.Reset();
            m_mainReady = false;
            m_mainInvalid = true;
            if (IsWalking(Player()) && ButtonHeld(MAIN)) {
                CallWithPlayerName(ON_ACTUALIZE_MAIN);
                m_hasMainPoint = false;
            }
        }
    }
}

void cAreaManager::CheckTeamSwitch() {
    if (!m_playerChanged && !m_squadSwitched)
        return;
    cEntity* player = Player();
    cEntity* previous = m_previousPlayer.Get();
    cPy_Function& f = m_events[ON_TEAM_SWITCHING];
    // Both names are needed, so the event is skipped without a previous player or when the control
    // has come back to the same one.
    if (!player || !previous || player == previous || !f.IsSet())
        return;
    f.PushString(player->GetName());
    f.PushString(previous->GetName());
    f.Call(false);
}

void cAreaManager::ProcessInvalidTargets() {
    // Having a target puts the squad back to following its pending area, which undoes the hold set
    // by SetSecond; the area itself is copied at the next CommitAreas.
    if (m_secondTarget.Get())
        m_switchSecond = true;
    cEntity* second = m_secondTarget.Get();
    // While the squad works on a living, team-orderable target the invalid flag stays up and the
    // switch event waits for that target to go. The event's argument is 1 if the change came with
    // advice, as after SetTeamOrders, and 0 for a plain area change.
    if (m_secondInvalid && (!second || !Living(second) || !TeamOrderable(second))) {
        if (m_switchSecond)
            CallOnSwitchSecond(m_secondAdvice ? 1 : 0);
        m_secondInvalid = false;
        m_secondAdvice = false;
    }
    if (m_mainTarget.Get())
        m_switchActual = true;
    cEntity* main = m_mainTarget.Get();
    if (m_mainInvalid && (!main || !Living(main) || !TeamOrderable(main))) {
        if (m_switchActual)
            CallOnSwitchActual(m_mainAdvice ? 1 : 0);
        m_mainInvalid = false;
        m_mainAdvice = false;
    }
    // Saved last, after ValidateTargets may have cleared the flags, for the comparison in the next
    // pass.
    m_mainReadyLast = m_mainReady;
    m_secondReadyLast = m_secondReady;
}

// Setters --------------------------------------------------------------------------------

void cAreaManager::SetCallonSwitchActual(bool value, bool events) {
    if (value == m_switchActual)
        return;
    m_switchActual = value;
    // Turning the flag on brings the actual area up to the pending one, which kept following the
    // player meanwhile. Turning it off copies nothing for the main squad.
    CommitAreas();
    if (events && IsWalking(Player())) {
        CallWithPlayerName(ON_ACTUALIZE_MAIN);
        m_hasMainPoint = false;
    }
    if (!m_switchActual)
        CallOnSwitchActual(1);
}

void cAreaManager::SetCallonSwitchSecond(bool value, bool events) {
    if (value == m_switchSecond)
        return;
    m_switchSecond = value;
    CommitAreas();
    if (events && IsWalking(Player())) {
        CallWithPlayerName(ON_ACTUALIZE_SIDE);
        m_hasSecondPoint = false;
    }
    if (!m_switchSecond)
        CallOnSwitchSecond(1);
}

// Puts the main squad at a point and holds it there. Outside every area it only prints a message
// and changes nothing.
void cAreaManager::SetActual(const V3D& point) {
    cTriggerAreaEntity* area = FindTriggerAreaAt(point);
    if (!area) {
        DebugPrintf("ERROR in cAreaManager::SetActual(V3D(%f,%f,%f)):\n   Invalid Position.", double(point.x),
                    double(point.y), double(point.z));
        return;
    }
    Point(&m_previous, m_actual.Get() ? m_actual.Get() : area);
    Point(&m_actual, area);
    // Without this the next CommitAreas would overwrite the area just set with the player's
    // pending one.
    if (m_switchActual) {
        m_switchActual = false;
        CommitAreas();
    }
    Actualize(MAIN, true, &point);
    CallOnSwitchActual(1);
}

// The same hold for the second squad: its flag goes off before CommitAreas, which can then update
// only the main squad's areas.
void cAreaManager::SetSecond(const V3D& point) {
    cTriggerAreaEntity* area = FindTriggerAreaAt(point);
    if (!area) {
        DebugPrintf("ERROR in cAreaManager::SetSecond(V3D(%f,%f,%f)):\n   Invalid Position.", double(point.x),
                    double(point.y), double(point.z));
        return;
    }
    Point(&m_secondPrevious, m_secondTeam.Get() ? m_secondTeam.Get() : area);
    Point(&m_secondTeam, area);
    if (m_switchSecond) {
        m_switchSecond = false;
        CommitAreas();
    }
    Actualize(SECOND, true, &point);
    CallOnSwitchSecond(1);
}

// Dropping the target marks the main squad invalid, so the next pass can send its switch event.
// Giving a new one raises no flag here; that pass turns area following on instead.
void cAreaManager::SetMainTarget(cEntity* entity) {
    if (entity == m_mainTarget.Get())
        return;
    m_mainTarget.Reset();
    if (entity)
        entity->AttachRef(&m_mainTarget);
    else
        m_mainInvalid = true;
}

void cAreaManager::SetSecondTarget(cEntity* entity) {
    if (entity == m_secondTarget.Get())
        return;
    m_secondTarget.Reset();
    if (entity)
        entity->AttachRef(&m_secondTarget);
    else
        m_secondInvalid = true;
}

// ACTUAL takes effect at once, while NEXT leaves the second squad in place until the player's area
// changes. The advice flag makes a resulting switch event carry 1. Repeating the current order
// does nothing, not even that.
void cAreaManager::SetTeamOrders(int orders) {
    if (orders == m_teamOrders)
        return;
    m_teamOrders = orders;
    ApplyOrders();
    m_secondAdvice = true;
}

// Target tests ---------------------------------------------------------------------------

int cAreaManager::GetSquadOf(cEntity* entity) const {
    // Gives 1 for the player's squad, 2 for the other and 0 for neither. While the player is in
    // Omega, an Omega member gives 1 and an Alpha member 2.
    if (!entity)
        return 0;
    const char* list = ListName(entity);
    if (!std::strcmp(list, "Alpha"))
        return m_mainAlpha ? 1 : 2;
    if (!std::strcmp(list, "Omega"))
        return m_mainAlpha ? 2 : 1;
    return 0;
}

bool cAreaManager::IsValidTarget(cEntity* entity, bool forced) const {
    if (!Living(entity))
        return false;
    // Accepts arrow team 0 or anything a team can be ordered to; every other living entity is
    // refused.
    if (TargetType(entity) != 0 && !TeamOrderable(entity))
        return false;
    return forced || AreOwnedHelpersFree(entity);
}

bool cAreaManager::IsValidMainTarget(cEntity* entity, bool forced) const {
    // The exclusion covers team-orderable targets only, so both squads may aim at the same enemy.
    return IsValidTarget(entity, forced) &&
           (!TeamOrderable(entity) || !(entity == m_secondTarget.Get() || m_mainAdvice));
}

bool cAreaManager::IsValidSecondTarget(cEntity* entity, bool forced) const {
    return IsValidTarget(entity, forced) &&
           (!TeamOrderable(entity) || !(entity == m_mainTarget.Get() || m_secondAdvice));
}

bool cAreaManager::TargetIsObject(cEntity* entity) {
    return Living(entity) && TeamOrderable(entity);
}

bool cAreaManager::TargetIsEnemy(cEntity* entity) {
    return Living(entity) && TargetType(entity) == 0;
}

// Orders ---------------------------------------------------------------------------------

bool cAreaManager::TeamAbleToOrder(const char* listName) const {
    cWorld* world = GetWorld();
    cEntityList* list = world && listName ? world->GetEntityList(listName) : nullptr;
    // One match is enough: an active walking character with player index -1 and life left. A
    // missing world, name or list leaves the loop without a first entity, and the answer is false.
    for (cEntity* e = list ? list->GetFirst() : nullptr; e; e = e->GetNextInList()) {
        if (!e->IsActive() || !IsWalking(e))
            continue;
        const cWalkCharEntity* walker = static_cast<const cWalkCharEntity*>(e);
        if (walker->GetPlayerIndex() == -1 && walker->GetLife() > 0)
            return true;
    }
    return false;
}

bool cAreaManager::TeamAbleToOrderWalking(const char* listName) const {
    cWorld* world = GetWorld();
    cEntityList* list = world && listName ? world->GetEntityList(listName) : nullptr;
    for (cEntity* e = list ? list->GetFirst() : nullptr; e; e = e->GetNextInList()) {
        if (!e->IsActive() || !IsWalking(e))
            continue;
        cWalkCharEntity* walker = static_cast<cWalkCharEntity*>(e);
        // Preset to false, so a walker that does not fill in the value counts as not walking.
        bool walking = false;
        walker->AccessBool("bIsWalking", &walking, false);
        if (walker->GetPlayerIndex() == -1 && walker->GetLife() > 0 && walking)
            return true;
    }
    return false;
}

namespace {

// One of the two low bits of the player's class's order state for that squad.
bool SquadOrderOpen(bool main) {
    cEntity* player = Player();
    if (!IsWalking(player))
        return false;
    const cActClass* c = static_cast<const cWithLifeEntity*>(player)->GetActClass();
    if (!c)
        return false;
    return ((main ? c->MainOrderState : c->SideOrderState) & 3) != 0;
}

} // namespace

// The order state is kept per role and not per squad name, so Alpha reads the main state while the
// player is in Alpha and the side state otherwise; OmegaCanOrders passes the opposite.
bool cAreaManager::AlphaCanOrders() const {
    return SquadOrderOpen(m_mainAlpha) && TeamAbleToOrder("Alpha");
}

bool cAreaManager::OmegaCanOrders() const {
    return SquadOrderOpen(!m_mainAlpha) && TeamAbleToOrder("Omega");
}

bool cAreaManager::ComputeOrderPoint(const V3D& origin, const V3D& angles, V3D* out) {
    V3D probe;
    // Forward is negative Z: with both angles at 0 and the default distance the probe is (0, 0,
    // -3300).
    V3DRotateXY(&probe, V3D(0, 0, -g_maxGoOrderDistance), angles.x, angles.y);
    const V3D end = origin + probe;
    // Starts at the far end, so a line that meets nothing still gives a usable point.
    V3D hit = end;
    sPhysicsLineHit info{};
    WorldLine3DPhysicsTest(origin, end, &hit, &info, false, 0xFFFFFFFFu);
    // An AI-driven living entity near the hit gives its own position.
    const V3D dir = end - origin;
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    m_orderPoint = hit;
    cWorld* world = GetWorld();
    // The length is 0 if the distance variable is set to 0, and the division below must not run
    // then.
    if (world && length > 0.0f) {
        const V3D unit = dir * (1.0f / length);
        // Only a short stretch around the hit is searched for entities. With a hit at 1000 along
        // the line, 50 back and 20 forward, it runs from 950 to 1020.
        const V3D back = hit - unit * ObjEntityConfig().MeshSelTestBack;
        const V3D forward = hit + unit * ObjEntityConfig().MeshSelTestFwrd;
        cEntity* found = nullptr;
        V3D at;
        if (world->CheckLineEntities(nullptr, 0xFFFFFFFFu, back, forward, &at, &found) && Living(found) &&
            found->GetAIChar())
            found->GetPosition(&m_orderPoint);
    }
    *out = end;
    return false;
}
