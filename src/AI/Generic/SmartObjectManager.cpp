// The smart-object manager: lists, activation, dropping with deferred
// deletion, the AI's searches, place tests and the collision checks.
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/AI.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObjectHooks.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Services, Existing and ReleaseInstance test this for null. Only GetInstance fills it, so asking
// whether a manager exists does not create one.
CSmartObjectManager* g_instance = nullptr;

// A null pointer becomes an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative char values, which bytes above 127 can give.
std::string Lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Unlinks the pointer only and does not delete the object. The remaining entries keep their order,
// and an absent object changes nothing.
void Erase(std::vector<CSmartObject*>* list, const CSmartObject* object) {
    list->erase(std::remove(list->begin(), list->end(), object), list->end());
}

bool Contains(const std::vector<CSmartObject*>& list, const CSmartObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Yields null for a null enemy as well as for one that is not a cAI, so the searches need only
// this one check before they read a position.
cEntity* EntityOf(cAIObject* enemy) {
    cAI* ai = dynamic_cast<cAI*>(enemy);
    return ai ? ai->GetEntity() : nullptr;
}

} // namespace

CSmartObjectManager* CSmartObjectManager::GetInstance() {
    if (!g_instance)
        g_instance = new CSmartObjectManager();
    return g_instance;
}

CSmartObjectManager* CSmartObjectManager::Existing() { return g_instance; }

// Resetting the pointer makes Existing answer null and lets a later GetInstance start with a
// fresh, empty manager. With no instance, the call does nothing.
void CSmartObjectManager::ReleaseInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The full list owns the objects. The active and dropped lists hold pointers to the same objects,
// so they are cleared without deleting.
CSmartObjectManager::~CSmartObjectManager() {
    // Nothing is told or called back here: the owners' AI go with the level.
    for (CSmartObject*& o : m_all) {
        delete o;
        o = nullptr;
    }
    m_all.clear();
    m_active.clear();
    m_dropped.clear();
}

// The new object is inactive and has no name yet, so the searches over the active list pass it by
// until it is activated. The manager keeps ownership of the returned pointer.
CSmartObject* CSmartObjectManager::CreateSmartObject() {
    m_all.push_back(new CSmartObject());
    return m_all.back();
}

// The comparison is case-sensitive, and names are not checked for uniqueness: the object created
// first wins. A dropped object can still be found here until Update deletes it. The null test
// matters because comparing a std::string with a null pointer is undefined.
CSmartObject* CSmartObjectManager::FindSmartObject(const char* name) const {
    if (!name)
        return nullptr;
    for (CSmartObject* o : m_all)
        if (o->Name == name)
            return o;
    return nullptr;
}

bool CSmartObjectManager::IsActive(const CSmartObject* object) const { return Contains(m_active, object); }

// Membership of the list decides, not the bActivated flag. Keeping entries unique also keeps the
// random search even, since an object listed twice would be drawn twice as often.
void CSmartObjectManager::Activate(CSmartObject* object) {
    if (!object || IsActive(object))
        return;
    m_active.push_back(object);
    object->bActivated = true;
}

void CSmartObjectManager::ActivateSmartObject(const char* name) { Activate(FindSmartObject(name)); }

// GetModelName is lowered and has no extension, so the type is lowered to match: "Barrel" finds
// the model "barrel", while a type written with an extension finds nothing.
void CSmartObjectManager::ActivateSmartObjectsOfType(const char* type) {
    const std::string t = Lower(type);
    for (CSmartObject* o : std::vector<CSmartObject*>(m_all))
        if (t == o->GetModelName())
            Activate(o);
}

// Takes the object out of the AI's searches only. It stays in the full list, is still updated and
// can be activated again.
void CSmartObjectManager::RemoveSmartObject(CSmartObject* object) {
    if (!object)
        return;
    Erase(&m_active, object);
    object->bActivated = false;
}

void CSmartObjectManager::DeActivateSmartObject(const char* name) {
    if (CSmartObject* o = FindSmartObject(name))
        Erase(&m_active, o);
}

void CSmartObjectManager::DeActivateSmartObjects() {
    for (CSmartObject* o : m_active)
        o->bActivated = false;
    m_active.clear();
}

// Deletion waits for Update, so callers may drop an object while lists are being walked or while
// its own code runs. Until then it stays in the full list, marked as dropped. The Contains test
// keeps it from being queued, and so deleted, twice.
void CSmartObjectManager::DropSmartObject(CSmartObject* object) {
    if (!object || Contains(m_dropped, object))
        return;
    object->SetOwner(nullptr);
    object->SetDropped();
    object->ClearObjectEntityName();
    m_dropped.push_back(object);
}

void CSmartObjectManager::DropSmartObjectByName(const char* name) { DropSmartObject(FindSmartObject(name)); }

// Only queues the objects. Unlike ReturnSmartObject, it does not ask their entities to be deleted,
// and the link to each entity is cut by the drop.
void CSmartObjectManager::DeleteSmartObjectsOfType(const char* type) {
    const std::string t = Lower(type);
    for (CSmartObject* o : std::vector<CSmartObject*>(m_all))
        if (t == o->GetModelName())
            DropSmartObject(o);
}

void CSmartObjectManager::ReturnSmartObject(CSmartObject* object) {
    if (!object)
        return;
    // The entity's deletion drops the object through its smart-object link.
    if (cObjEntity* e = object->FindObjectEntity())
        e->Delete();
    else
        DropSmartObject(object);
}

// Activation comes before the entity lookup, so the object stays active even when no entity or AI
// is found. No range, owner or occupancy test is made here, since the caller has already chosen
// the object.
void CSmartObjectManager::GoToPickSmartObject(const char* objectName, const char* entityName) {
    CSmartObject* o = FindSmartObject(objectName);
    if (!o)
        return;
    Activate(o);
    cWorld* world = GetWorld();
    cEntity* e = world && entityName ? world->FindEntity(entityName) : nullptr;
    cAIObject* ai = e ? e->GetAIChar() : nullptr;
    if (!ai)
        return;
    const sSmartObjectHooks& h = SmartObjectHooks();
    if (CSmartData* d = o->FindSmartDataForEnemy(ai))
        if (h.goToSmartData)
            h.goToSmartData(ai, d, 1.0f, 1);
}

// Each active object offers one candidate, its own choice for this enemy. If that one is out of
// range, the object is skipped without trying its other data. Returns null when nothing fits.
CSmartData* CSmartObjectManager::FindSmartDataForEnemy(cAIObject* enemy, float minimum, float maximum,
                                                       bool skipOccupied) const {
    cEntity* entity = EntityOf(enemy);
    if (!entity)
        return nullptr;
    V3D p;
    entity->GetPosition(&p);
    CSmartData* kept = nullptr;
    float best = FLT_MAX;
    for (CSmartObject* o : m_active) {
        // An owner that is no longer found in the world does not count, so an object whose owner
        // was deleted is available again.
        if (o->IsDropped() || o->FindOwnerEntity())
            continue;
        CSmartData* d = o->FindSmartDataForEnemy(enemy);
        if (!d)
            continue;
        // Distances stay squared to avoid square roots. The limits are inclusive here: with a
        // minimum of 100 and a maximum of 500, s may run from 10000 to 250000, so data exactly 100
        // away is accepted.
        const float s = (p - d->Pos).LengthSq();
        if (s < minimum * minimum || s > maximum * maximum)
            continue;
        if (skipOccupied && IsSmartDataOccupied(d->Pos))
            continue;
        // The strict comparison means that, at equal distance, the object activated earlier is
        // kept.
        if (s < best) {
            best = s;
            kept = d;
        }
    }
    return kept;
}

// Objects that have an owner are considered too, as long as they are not picked up. That lets an
// AI choose one that another has claimed but not yet lifted.
CSmartData* CSmartObjectManager::FindBestSmartObjectDataIgnoringOwner(cAIObject* enemy, float minimum,
                                                                      float maximum) const {
    cEntity* entity = EntityOf(enemy);
    if (!entity)
        return nullptr;
    V3D p;
    entity->GetPosition(&p);
    CSmartData* kept = nullptr;
    float best = FLT_MAX;
    for (CSmartObject* o : m_active) {
        if (o->IsPicked())
            continue;
        CSmartData* d = o->FindSmartDataForEnemy(enemy);
        if (!d)
            continue;
        const float s = (p - d->Pos).LengthSq();
        // The limits are exclusive here, unlike in FindSmartDataForEnemy: with a minimum of 0,
        // data at exactly the enemy's position is rejected.
        if (s <= minimum * minimum || s >= maximum * maximum)
            continue;
        if (s < best) {
            best = s;
            kept = d;
        }
    }
    return kept;
}

// The shared filter behind the nearest and random searches. It appends data with its squared
// distance and does not clear the output, so callers pass an empty list. The cheap tests on state,
// type and range run before the occupancy test, which walks a whole team for each point.
void CSmartObjectManager::Candidates(cAIObject* enemy, const char* type, float minimum, float maximum,
                                     bool skipOccupied, bool skipNearPlayer,
                                     std::vector<std::pair<CSmartData*, float>>* out) const {
    cEntity* entity = EntityOf(enemy);
    if (!entity)
        return;
    const std::string t = Lower(type);
    V3D p;
    entity->GetPosition(&p);
    for (CSmartObject* o : m_active) {
        if (o->IsDropped() || o->FindOwnerEntity() || t != o->GetModelName())
            continue;
        CSmartData* d = o->FindSmartDataForEnemy(enemy);
        if (!d)
            continue;
        const float s = (p - d->Pos).LengthSq();
        if (s <= minimum * minimum || s >= maximum * maximum)
            continue;
        if (skipOccupied && IsSmartDataOccupied(d->Pos))
            continue;
        if (skipNearPlayer && IsPlayerNearPoint(d->Pos))
            continue;
        out->push_back(std::make_pair(d, s));
    }
}

// The stored distances are squared, which leaves their order unchanged, so the smallest one still
// marks the nearest data.
CSmartData* CSmartObjectManager::FindNearestSmartData(cAIObject* enemy, const char* type, float minimum,
                                                      float maximum, bool skipOccupied, bool skipNearPlayer) const {
    std::vector<std::pair<CSmartData*, float>> found;
    Candidates(enemy, type, minimum, maximum, skipOccupied, skipNearPlayer, &found);
    CSmartData* kept = nullptr;
    float best = FLT_MAX;
    for (const auto& c : found)
        if (c.second < best) {
            best = c.second;
            kept = c.first;
        }
    return kept;
}

CSmartData* CSmartObjectManager::FindRandomSmartData(cAIObject* enemy, const char* type, float minimum,
                                                     float maximum, bool skipOccupied, bool skipNearPlayer) const {
    std::vector<std::pair<CSmartData*, float>> found;
    Candidates(enemy, type, minimum, maximum, skipOccupied, skipNearPlayer, &found);
    // This test also protects the draw below, where an empty list would mean a remainder by zero.
    if (found.empty())
        return nullptr;
    // The unsigned cast keeps the index from going negative. With three candidates the remainder
    // is 0, 1 or 2.
    return found[size_t(unsigned(Rand()) % found.size())].first;
}

// The test does not know who is searching, so a living team member standing on the point makes it
// occupied even for its own search.
bool CSmartObjectManager::IsSmartDataOccupied(const V3D& point) {
    if (!cAITeamList::Exists())
        return false;
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    for (cAIInfoMemberTeam* m : members) {
        cEntity* e = m ? m->GetEntity() : nullptr;
        cAI* ai = e ? dynamic_cast<cAI*>(e->GetAIChar()) : nullptr;
        cEntity* aiEntity = ai ? ai->GetEntity() : nullptr;
        if (!aiEntity || !aiEntity->IsTypeHash(EntityType::WithLife) ||
            static_cast<cWithLifeEntity*>(aiEntity)->GetLife() <= 0)
            continue;
        // A member blocks the point within one and a half times its radius: a radius of 40 gives r
        // = 60, so a squared distance below 3600 counts as occupied.
        const float r = 1.5f * static_cast<cWithLifeEntity*>(aiEntity)->GetRadius();
        V3D p;
        aiEntity->GetPosition(&p);
        if ((p - point).LengthSq() < r * r)
            return true;
    }
    return false;
}

// The limit is 300 units, compared as its square, 90000, and the boundary counts as near. With no
// hook or no player the answer is false, so nothing is filtered out.
bool CSmartObjectManager::IsPlayerNearPoint(const V3D& point) {
    const sSmartObjectHooks& h = SmartObjectHooks();
    cEntity* player = h.playerEntity ? h.playerEntity() : nullptr;
    if (!player)
        return false;
    V3D p;
    player->GetPosition(&p);
    return (p - point).LengthSq() <= 90000.0f;
}

// Passes a place in steps: nothing overhead, floor close enough, then free space around it. The
// last step is either a single sphere test or a ring of line tests.
bool CSmartObjectManager::IsSecurePlaceForSmartObject(const V3D& point, float radius, float maxFloorDistance,
                                                      bool useSphere) {
    const unsigned mask = useSphere ? 0x5FAu : 6u;
    V3D hit;
    if (WorldLine3DTest(point + V3D(0, 5, 0), point + V3D(0, 200, 0), &hit, nullptr, mask))
        return false;
    // Starts as the point itself, so if the probe leaves it untouched the distance measured below
    // is zero.
    V3D probed = point;
    AIProbeFloorWithMask(mask, point, &probed, maxFloorDistance, 5000.0f);
    if ((probed - point).Length() > maxFloorDistance)
        return false;
    if (useSphere)
        return !WorldSphereTest(point, point, maxFloorDistance, &hit, mask);
    const V3D low(point.x, point.y + 5.0f, point.z);
    // Goes round the circle in steps of 0.2 radians, about 32 samples. Each one tests a vertical
    // line at the rim and a spoke from the centre, so both an obstacle above the rim and a wall
    // between centre and rim reject the place.
    for (float a = 0.0f; a < 6.28f; a += 0.2f) {
        const V3D q(point.x + radius * std::sin(a), point.y + 5.0f, point.z + radius * std::cos(a));
        if (WorldLine3DTest(q, V3D(q.x, point.y + 200.0f, q.z), &hit, nullptr, 6) ||
            WorldLine3DTest(low, q, &hit, nullptr, 6))
            return false;
    }
    return true;
}

// Walks the full list, so inactive objects count too. An object whose entity is not found adds no
// point, and earlier contents of the output are discarded.
void CSmartObjectManager::GetGraphSupportList(std::vector<V3D>* out) {
    out->clear();
    for (CSmartObject* o : m_all) {
        if (std::strcmp(o->GetModelName(), "graphsupport") != 0)
            continue;
        if (cObjEntity* e = o->FindObjectEntity()) {
            V3D p;
            e->GetPosition(&p);
            out->push_back(p);
        }
    }
}

// Counts objects, not data: one with several colliding data adds one. The message box appears only
// when the count is above zero.
int CSmartObjectManager::CheckSmartDataCollision() {
    int count = 0;
    for (CSmartObject* o : m_all)
        if (o->IsAnyDataColliding(nullptr))
            ++count;
    if (count != 0) {
        char text[128];
        std::snprintf(text, sizeof(text), "WARNING: There are %i smart objects colliding!!", count);
        // The headless window layer logs the box and answers its default at once.
        MessageBox(text, "Hot Quell Message", MB_OK | MB_ICONWARNING);
    }
    return count;
}

void CSmartObjectManager::ReportSmartDataCollisions() {
    const sSmartObjectHooks& h = SmartObjectHooks();
    const std::string level = Lower(h.currentLevel ? h.currentLevel() : "");
    for (CSmartObject* o : m_all) {
        // Excluded names are skipped before the collision test. The level name was lowered above,
        // but the object's name is passed as written.
        if (h.isInExclusionList && h.isInExclusionList(level.c_str(), o->Name.c_str()))
            continue;
        V3D at;
        if (!o->IsAnyDataColliding(&at))
            continue;
        char text[300];
        std::snprintf(text, sizeof(text), "%s: Smart object colliding", o->Name.c_str());
        if (h.addWarning)
            h.addWarning(3, text, &at);
    }
}

void CSmartObjectManager::Update(float step) {
    // Over a copy: a collision handler may create or drop objects.
    const std::vector<CSmartObject*> walk(m_all);
    for (CSmartObject* o : walk)
        if (Contains(m_all, o) && !o->IsDropped())
            o->Update(step);
    // The queue is copied and emptied before the deletions, so a drop made while they run is kept
    // for the next Update instead of changing the list being walked.
    const std::vector<CSmartObject*> dropped(m_dropped);
    m_dropped.clear();
    for (CSmartObject* o : dropped) {
        // The object leaves the active and full lists before it is freed, so neither keeps a
        // dangling pointer.
        Erase(&m_active, o);
        o->ClearObjectEntityName();
        Erase(&m_all, o);
        delete o;
    }
}

// The services read g_instance at each call, so they follow a release and re-creation of the
// manager without being installed again. Without a manager, updates and drops do nothing and the
// lookup gives null.
void CSmartObjectManager::InstallWorldServices() {
    sWorldServices& s = WorldServices();
    s.updateSmartObjects = [](float step) {
        if (g_instance)
            g_instance->Update(step);
    };
    s.findSmartObject = [](const char* name) -> cBaseScriptType* {
        return g_instance ? g_instance->FindSmartObject(name) : nullptr;
    };
    s.dropSmartObjectByName = [](const char* name) {
        if (g_instance)
            g_instance->DropSmartObjectByName(name);
    };
}

void ReleaseSmartObjectManager() { CSmartObjectManager::ReleaseInstance(); }
