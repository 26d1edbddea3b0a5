/*
 * Forces doors open or shut for graph work and gives the map validator the functions it needs to
 * inspect the path graphs. Doors come from the editor's helper list, so without an editor the open
 * and close passes only clear old records. Each pass notes the action a door was running before
 * changing it, and the restore works from those notes, so it has to follow an open or a close.
 * Entities are kept by name and looked up again at each use, which allows for one that has
 * vanished in between.
 */
#include "AI/Specific/AIDoorManager.h"

#include "AI/AIMapValidator.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/SmartObjectManager.h"
#include "Actions/ActCtrl.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "Entities/WithLifeEntity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstring>

namespace {

bool IsDoorCategory(const std::string& category) {
    return category == "Door" || category == "Scene";
}

cObjEntity* FindObj(const std::string& name) {
    cWorld* world = GetWorld();
    return world ? dynamic_cast<cObjEntity*>(world->FindEntity(name.c_str())) : nullptr;
}

// An empty string covers an entity without actions, a missing controller and an idle channel 0.
// RestoreAllDoors treats it like any other state that is not Closed.
std::string RunningAction(cObjEntity* door) {
    auto* w = dynamic_cast<cWithLifeEntity*>(door);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return name ? name : "";
}

// Forces the state being left first and then the state wanted. An entity without an action
// controller is skipped here, though the callers still change its collision.
void Play(cObjEntity* door, const char* first, const char* second, float blend) {
    auto* w = dynamic_cast<cWithLifeEntity*>(door);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    ctrl->PlayAction(first, true, blend);
    ctrl->PlayAction(second, true, blend);
}

// A door helper whose entity is gone is left out of the records.
cObjEntity* DoorOf(const sEditorHelper& h) {
    cObjEntity* door = FindObj(h.name);
    if (!door)
        DebugPrintf("DoorManager: no entity %s for the %s helper\n", h.name.c_str(), h.category.c_str());
    return door;
}

// A copy of the editor's helpers; none without an editor.
std::vector<sEditorHelper> EditorHelpers() {
    std::vector<sEditorHelper> list;
    if (void (*helpers)(std::vector<sEditorHelper>*) = GetEditorHooks().helpers)
        helpers(&list);
    return list;
}

} // namespace

cAIDoorManager* cAIDoorManager::GetInstance() {
    static cAIDoorManager* instance = new cAIDoorManager;
    return instance;
}

void cAIDoorManager::OpenAllDoors() {
    m_doors.clear();
    m_blockers.clear();
    for (const sEditorHelper& h : EditorHelpers()) {
        if (h.typeName != "PhysicObject")
            continue;
        if (IsDoorCategory(h.category)) {
            cObjEntity* door = DoorOf(h);
            if (!door)
                continue;
            // Recorded before Play, or the record would hold the new action. If two helpers share
            // a name, emplace keeps the first entry, so the state from before the change survives.
            m_doors.emplace(h.name, RunningAction(door));
            Play(door, "Closed", "Opened", 0.0f);
            // The door's own bOpenCollision decides, so opening a door does not always clear its
            // collision.
            door->ResetStaticMapCollision(door->bOpenCollision, false, true);
            DebugPrintf("Opening %s - type:%s\n", h.name.c_str(), h.category.c_str());
        } else if (h.category == "Logic") {
            // A helper without its logic object is passed over.
            if (!h.hasLogic || h.logicKind != 12 ||
                (h.logicName != "InvisibleBlocker" && h.logicName != "InvisibleBlockerH"))
                continue;
            cObjEntity* blocker = FindObj(h.name);
            // Only a blocker that has collision now is listed, so the restore does not switch on
            // one that was already off.
            if (blocker && blocker->GetMapCollision()) {
                m_blockers.push_back(h.name);
                blocker->ResetStaticMapCollision(false, false, false);
            }
        }
    }
}

void cAIDoorManager::CloseAllDoors() {
    // m_blockers is left alone, so blockers switched off by an earlier OpenAllDoors stay listed
    // for the restore.
    m_doors.clear();
    for (const sEditorHelper& h : EditorHelpers()) {
        if (h.typeName != "PhysicObject" || !IsDoorCategory(h.category))
            continue;
        cObjEntity* door = DoorOf(h);
        if (!door)
            continue;
        m_doors.emplace(h.name, RunningAction(door));
        Play(door, "Opened", "Closed", 1.0f);
        door->ResetStaticMapCollision(true, false, false);
        DebugPrintf("Closing %s - type:%s\n", h.name.c_str(), h.category.c_str());
    }
}

void cAIDoorManager::RestoreAllDoors() {
    for (const auto& door : m_doors) {
        cObjEntity* e = FindObj(door.first);
        if (e) {
            // Only an exact Closed is shut again. Opened, an empty string and any other recorded
            // action take the other branch.
            if (door.second == "Closed") {
                Play(e, "Opened", "Closed", 1.0f);
                e->ResetStaticMapCollision(true, false, false);
            } else {
                Play(e, "Closed", "Opened", 1.0f);
                e->ResetStaticMapCollision(e->bOpenCollision, false, false);
            }
        }
        DebugPrintf("%s was %s\n", door.first.c_str(), door.second.c_str());
    }
    for (const std::string& name : m_blockers)
        if (cObjEntity* e = FindObj(name))
            e->ResetStaticMapCollision(true, false, false);
}

// The validator's reach -------------------------------------------------------------------------

namespace {

// Serves both graph classes, which need only share these method names. The version check runs
// before the reads so that they see its outcome.
template <class Graph> void Fill(Graph* g, sAIGraphCheckResult* out) {
    g->CheckGraphVersions();
    out->checkOn = g->IsGraphCheckOn();
    out->numGraphs = g->GetCheckedGraphCount();
    out->versionOk.clear();
    for (int i = 0; i < out->numGraphs; ++i)
        out->versionOk.push_back(g->IsCheckedVersionOk(i));
    out->colliding = g->GetCheckList(0);
    out->noLink = g->GetCheckList(1);
    out->oneWay = g->GetCheckList(2);
}

// Returns false and leaves out untouched when the chosen graph does not exist.
bool CheckGraph(bool threeD, sAIGraphCheckResult* out) {
    if (threeD) {
        CNodesWorld* g = CNodesWorld::GetInstance();
        if (g)
            Fill(g, out);
        return g != nullptr;
    }
    CNodesWorld2D* g = CNodesWorld2D::GetInstance();
    if (g)
        Fill(g, out);
    return g != nullptr;
}

// Tests a body standing on one spot: both ends of the line are the same point, so only the radius
// gives it size. Flyers take radius and mask from the 3D graph, walkers from the 2D graph. False
// can also mean that the graph does not know the class, not just that the spot is free.
bool BodyCollides(const char* actClass, bool flying, const V3D& point) {
    float radius = 0.0f;
    int32_t mask = 0;
    if (flying) {
        CNodesWorld* g = CNodesWorld::GetInstance();
        GraphCharType t;
        if (!g || !g->FindEntityTypeEntry(actClass, &t))
            return false;
        radius = t.radius;
        mask = t.mask;
    } else {
        CNodesWorld2D* g = CNodesWorld2D::GetInstance();
        PathQueryParams p;
        if (!g || !g->FindTestWalkOfEntity(actClass, &p))
            return false;
        radius = p.radius;
        mask = p.mask;
    }
    return AILineCheckBothWays(point, point, radius, unsigned(mask), false, nullptr);
}

} // namespace

void InstallAIMapValidator() {
    sAIMapValidatorHooks& h = AIMapValidatorHooks();
    h.checkGraph = CheckGraph;
    h.checkSmartObjects = [] { CSmartObjectManager::GetInstance()->ReportSmartDataCollisions(); };
    h.validateEnemiesNearGraph = [] {
        cPy_Function f;
        // The call is made only if the script function was found, so a level without it is passed
        // over.
        if (f.SetFunc("AISpecific.ValidateEnemiesNearGraph"))
            f.Call(true);
    };
    h.bodyCollides = BodyCollides;
    h.graphLog = CNodesWorldSup::GraphScriptLog;
}
