// Convex AI triggers and their list: faces from the model's triangles,
// following the entity, inside tests, enter and exit events, deferred
// deletion.
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObjectHooks.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Null until GetInstance creates the list and again from the start of DestroyInstance. The
// triggers reach it directly to record the player's presence, so each use here tests it first.
CAIConvexTriggerList* g_list = nullptr;

bool Is(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

// Neither text may be null. The loop ends with the shorter text, and the last comparison is true
// only if both ended together: "gate" against "Gate2" stops at the terminator against '2' and
// gives false.
bool EqualNoCase(const char* a, const char* b) {
    // The casts matter: tolower is undefined for negative values, which a plain char can hold.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// A null or empty name finds nothing, and that is how a detached trigger ends up without an
// entity.
cEntity* FindByName(const char* name) {
    cWorld* world = GetWorld();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

// An entity that is not a cObjEntity is tested as a point.
float RadiusOf(cEntity* e) {
    cObjEntity* o = dynamic_cast<cObjEntity*>(e);
    return o ? o->GetRadius() : 0.0f;
}

bool IsPlayerEntity(cEntity* e) {
    cWorld* world = GetWorld();
    return e && world && world->GetPlayer(0) == e;
}

// Without the hook there is no player to examine, and CheckEntities ends after the enemies.
cEntity* PlayerEntity() {
    const sSmartObjectHooks& h = SmartObjectHooks();
    return h.playerEntity ? h.playerEntity() : nullptr;
}

// Fills points as a flat run of x, y, z and triangles as three point indices each. An installed
// hook replaces the model entirely, its result included; otherwise an unloaded model gives false
// and leaves both outputs alone.
bool ModelTriangles(cObjEntity* e, std::vector<float>* points, std::vector<unsigned short>* triangles) {
    const sSmartObjectHooks& h = SmartObjectHooks();
    if (h.modelTriangles)
        return h.modelTriangles(e, points, triangles);
    if (!e->GetModel().IsLoaded())
        return false;
    sModelTriangleMesh mesh;
    e->GetModel().BuildCollisionData(&mesh, false);
    *points = mesh.points;
    triangles->assign(mesh.triangles.begin(), mesh.triangles.end());
    return true;
}

} // namespace

// The order of the points decides which way the normal looks. Centre and plane distance depend on
// position, so any move of the vertices must be followed by Recompute.
void CRntFace::Set(const V3D& p0, const V3D& p1, const V3D& p2) {
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    V3DCross(&normal, p1 - p0, p2 - p0);
    // A triangle without area has a zero cross product; it keeps that zero normal rather than
    // being divided by a zero length.
    if (normal.LengthSq() > 0.0f)
        normal = normal.Normalized();
    centre = (p0 + p1 + p2) * (1.0f / 3.0f);
    // With this sign, dot(normal, point) + planeDistance is the signed distance to the plane. For
    // normal (0,1,0) through y = 5 the value is -5, so a point at y = 7 gives 2.
    planeDistance = -V3DDot(normal, p0);
}

// With no entity the name stays empty: Init and SetPosition then return at once and Tick skips the
// following.
CAIConvexTrigger::CAIConvexTrigger(cObjEntity* entity) : m_entity(entity ? entity->GetName() : "") {}

cObjEntity* CAIConvexTrigger::GetEntity() const { return dynamic_cast<cObjEntity*>(FindByName(m_entity.c_str())); }

bool CAIConvexTrigger::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "NumEntitiesInside"))
        return cBaseScriptType::AccessInt(name, value, set);
    // The count comes from the list of entities inside, so scripts can read it but not write it.
    if (set)
        return false;
    *value = GetNumEntitiesInside();
    return true;
}

// Maps the script's field names to the member strings. A write copies the text and refuses null; a
// read hands out a pointer into the member, good only until that string changes or the trigger
// goes.
bool CAIConvexTrigger::AccessString(const char* name, const char** value, bool set) {
    std::string* field = Is(name, "Name")        ? &Name
                         : Is(name, "CTType")    ? &Type
                         : Is(name, "OnInit")    ? &OnInitFunc
                         : Is(name, "OnEnable")  ? &OnEnableFunc
                         : Is(name, "OnDisable") ? &OnDisableFunc
                         : Is(name, "OnEnter")   ? &OnEnterFunc
                         : Is(name, "OnExit")    ? &OnExitFunc
                         : Is(name, "OnAllExit") ? &OnAllExitFunc
                                                 : nullptr;
    if (!field)
        return cBaseScriptType::AccessString(name, value, set);
    if (set) {
        if (!*value)
            return false;
        *field = *value;
    } else {
        *value = field->c_str();
    }
    return true;
}

// The letters give the expected arguments and also mark the names handled here; any other name
// goes to the base type.
int CAIConvexTrigger::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const char* letters = Is(name, "SetCollisionGroup") ? "f"
                          : Is(name, "GetEntityNameAt") ? "f"
                          : Is(name, "IsEntityInside")  ? "s"
                                                        : nullptr;
    if (!letters)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return 0;
    if (Is(name, "IsEntityInside")) {
        char text[256];
        in.ReadString(text, sizeof(text));
        cEntity* e = FindByName(text);
        // Tests the volume at this moment instead of the list, so the answer does not wait for a
        // Tick and also holds for a disabled trigger.
        return ScriptPushResults(state, "b", int(e && IsEntityInside(e)));
    }
    float number = 0.0f;
    in.ReadFloat(&number);
    const int n = ScriptNumberToInt(number);
    if (Is(name, "SetCollisionGroup")) {
        SetEntityCollisionGroup(n);
        return 0;
    }
    return ScriptPushResults(state, "s", GetEntityNameAt(n));
}

// Index 0 is the latest to enter, since Examine adds at the front. The pointer belongs to the list
// entry and lasts only as long as that entry does.
const char* CAIConvexTrigger::GetEntityNameAt(int index) const {
    return index >= 0 && index < int(m_inside.size()) ? m_inside[size_t(index)].c_str() : "";
}

// The script receives the trigger first and then the entity, if the event has one. It may call
// back into this trigger or the list, so callers bring their own state up to date before raising.
void CAIConvexTrigger::Raise(const std::string& function, cEntity* entity) {
    if (function.empty())
        return;
    cPy_Function f;
    if (!f.SetFunc(function.c_str()))
        return;
    f.PushObject(this);
    if (entity)
        f.PushObject(entity);
    f.Call(true);
}

void CAIConvexTrigger::DebugDraw() {
    for (const CRntFace& f : m_faces) {
        DrawDebugFilledTriangle(f.vertices[0], f.vertices[1], f.vertices[2], m_colour);
        // The remainder joins the third corner back to the first.
        for (int i = 0; i < 3; ++i)
            DrawDebugLine(f.vertices[i], f.vertices[(i + 1) % 3], m_colour);
        DrawDebugLine(f.centre, f.centre + f.normal * 100.0f, 0xCCAACCAA);
    }
    // The name is printed as text, never used as a format.
    TextPrintf3D(m_centre + V3D(0, 100, 0), "%s", Name.c_str());
    cObjEntity* e = GetEntity();
    const int group = e ? e->GetCollisionGroup() : -1;
    const char* label = group == 7    ? "COLLISION_GROUP_AI2D"
                        : group == 8  ? "COLLISION_GROUP_AI3D"
                        : group == 12 ? "COLLISION_GROUP_AI_AUX"
                                      : "COLLISION_GROUP_OTHER";
    TextPrintf3D(m_centre + V3D(0, 150, 0), "%s", label);
}

// Builds the faces in the model's own space; the first Tick or SetPosition carries them to the
// entity. Faces are appended, so a second call would double them.
void CAIConvexTrigger::Init() {
    cObjEntity* e = GetEntity();
    if (!e)
        return;
    std::vector<float> points;
    std::vector<unsigned short> triangles;
    if (ModelTriangles(e, &points, &triangles)) {
        const size_t vertices = points.size() / 3;
        // The bound t + 2 drops an incomplete last triple: seven indices give two triangles.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            V3D p[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const size_t i = triangles[t + size_t(k)];
                // An index past the points drops the whole triangle, since a face needs three real
                // corners.
                if (i >= vertices) {
                    valid = false;
                    break;
                }
                p[k] = V3D(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
            }
            if (!valid)
                continue;
            CRntFace face;
            face.Set(p[0], p[1], p[2]);
            m_faces.push_back(face);
            // The radius is the farthest corner from the model's origin: a corner at (3,4,0) makes
            // it at least 5. Moving the faces and turning them about the centre leave it valid, so
            // it is never computed again.
            for (const V3D& v : p)
                m_boundingRadius = std::max(m_boundingRadius, v.Length());
        }
    }
    // Only a warning: all faces are kept, and PointInsideFaces may walk every one for each entity
    // tested.
    if (m_faces.size() > 128)
        DebugPrintf("WARNING: too many faces in AI convex trigger!\n");
    e->SetStaticMapCollision(true);
    Raise(OnInitFunc, nullptr);
}

// Shifts the faces by the difference from m_centre but leaves m_centre alone. The caller must
// store the new position afterwards, or the next call adds the same shift again: going from x = 0
// to 10 and then to 15 must shift by 10 and then by 5.
void CAIConvexTrigger::Translate(const V3D& position) {
    const V3D delta = position - m_centre;
    for (CRntFace& f : m_faces) {
        for (V3D& v : f.vertices)
            v = v + delta;
        f.Recompute();
    }
}

// Takes off the old yaw and puts on the new one, so going from 0.5 to 0.8 turns the faces by 0.3.
// It needs m_angles to hold the old angles still; the caller stores the new ones afterwards. Pitch
// and roll are ignored.
void CAIConvexTrigger::Rotate(const V3D& angles) {
    M4D back, turn, both;
    back.SetRotationY(-m_angles.y);
    turn.SetRotationY(angles.y);
    M4DMultiply(back, &both, turn);
    for (CRntFace& f : m_faces) {
        for (V3D& v : f.vertices) {
            // Corners are turned relative to the centre; turning the world coordinates would swing
            // the volume around the world's origin.
            V3D r = v - m_centre;
            M4DTransformPoint(&r, v - m_centre, both);
            v = m_centre + r;
        }
        f.Recompute();
    }
}

void CAIConvexTrigger::SetPosition(const V3D& point) {
    cObjEntity* e = GetEntity();
    if (!e)
        return;
    e->SetPosition(point);
    V3D p;
    // Reads the place back, so that the faces follow what the entity reports rather than what was
    // asked for.
    e->GetPosition(&p);
    Translate(p);
    m_centre = p;
}

// Works once per period: with steps of 0.02 the third call reaches 0.06 and runs, and the surplus
// is dropped. The timer starts above the period, so the first call runs at once and places the
// faces. A disabled trigger still follows its entity.
void CAIConvexTrigger::Tick(float step) {
    m_tickTimer += step;
    if (m_tickTimer < m_tickPeriod)
        return;
    m_tickTimer = 0.0f;
    if (cObjEntity* e = GetEntity()) {
        V3D p;
        e->GetPosition(&p);
        // The move comes before the turn because Rotate pivots on m_centre, which must already be
        // the new place.
        if (p.x != m_centre.x || p.y != m_centre.y || p.z != m_centre.z) {
            Translate(p);
            m_centre = p;
        }
        const V3D a = e->GetAngles();
        if (a.x != m_angles.x || a.y != m_angles.y || a.z != m_angles.z) {
            Rotate(a);
            m_angles = a;
        }
        m_centre = p;
    }
    if (m_enabled)
        CheckEntities(step);
    PruneDead();
}

// Looks at which side of each face the point lies on and fails when the side changes from one face
// to the next. Only agreement counts, so the normals may all point out or all point in. For a cube
// from -1 to 1 with outward normals, the origin gives 1 at every face, while (3,0,0) gives -2 at
// the face x = 1 and positive values at the others.
bool CAIConvexTrigger::PointInsideFaces(const V3D& point) const {
    // A volume without faces contains nothing.
    if (m_faces.empty())
        return false;
    float previous = 0.0f;
    bool first = true;
    for (const CRntFace& f : m_faces) {
        const float b = V3DDot(f.centre - point, f.normal);
        if (!first && ((b > 0.0f && previous < 0.0f) || (b < 0.0f && previous > 0.0f)))
            return false;
        previous = b;
        first = false;
    }
    return true;
}

// Counts a sphere as inside when its centre is, or when it touches a face from outside.
bool CAIConvexTrigger::IsSphereInside(const V3D& point, float radius) const {
    if (PointInsideFaces(point))
        return true;
    // The plane distance is a cheap first test: a sphere of radius 1 lying 3 in front of a plane
    // cannot touch the triangle, so the costlier test is skipped.
    for (const CRntFace& f : m_faces)
        if (V3DDot(f.normal, point) + f.planeDistance <= radius && SphereTouchesTriangle(point, radius, f.vertices))
            return true;
    return false;
}

bool CAIConvexTrigger::IsEntityInside(cEntity* entity) const {
    if (!entity || m_faces.empty())
        return false;
    V3D p;
    entity->GetPosition(&p);
    // Squares are compared to avoid a root, and distant entities are turned away before any face
    // is looked at.
    if ((p - m_centre).LengthSq() > m_boundingRadius * m_boundingRadius)
        return false;
    return IsSphereInside(p, RadiusOf(entity));
}

bool CAIConvexTrigger::IsListed(const char* name) const {
    for (const std::string& n : m_inside)
        if (EqualNoCase(n.c_str(), name))
            return true;
    return false;
}

void CAIConvexTrigger::Unlist(const char* name) {
    for (auto it = m_inside.begin(); it != m_inside.end(); ++it)
        if (EqualNoCase(it->c_str(), name)) {
            // The erase invalidates the iterator, so the loop must end here. One removal is
            // enough, because Examine lists a name only when it is not listed yet.
            m_inside.erase(it);
            return;
        }
}

bool CAIConvexTrigger::WithinBounds(cEntity* entity) const {
    V3D p;
    entity->GetPosition(&p);
    return (p - m_centre).LengthSq() <= m_boundingRadius * m_boundingRadius;
}

// Compares the list with the entity's present place and acts only on a difference, so an entity
// that stays inside raises nothing more. The list changes before the event, so a script asking for
// the count on entry already finds the newcomer in it.
void CAIConvexTrigger::Examine(cEntity* entity) {
    const std::string name = entity->GetName();
    const bool listed = IsListed(name.c_str());
    const bool inside = IsEntityInside(entity);
    if (inside && !listed) {
        m_inside.push_front(name);
        OnEnter(entity);
    } else if (!inside && listed) {
        Unlist(name.c_str());
        OnExit(entity);
        if (m_inside.empty())
            OnAllExit();
    }
}

void CAIConvexTrigger::CheckEntities(float step) {
    (void)step;
    // Names first: an event may change teams or delete entities.
    std::vector<std::string> names;
    if (cAITeamList::Exists()) {
        std::vector<cAIInfoMemberTeam*> members;
        cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
        for (cAIInfoMemberTeam* m : members)
            if (cEntity* e = m ? m->GetEntity() : nullptr)
                names.push_back(e->GetName());
    }
    for (const std::string& n : names) {
        // Looked up again for each name, since the event of an earlier enemy may have deleted this
        // one.
        cEntity* e = FindByName(n.c_str());
        if (!e || !e->IsActive() || !WithinBounds(e))
            continue;
        Examine(e);
        // An event may have disabled the trigger, which empties the list; going on would fill it
        // again.
        if (!m_enabled)
            return;
    }
    cEntity* player = PlayerEntity();
    if (!player || !WithinBounds(player))
        return;
    // All triggers share this flag, and another trigger's exit may have cleared it while the
    // player is still listed here. It is set before Examine so that an exit found there can still
    // clear it.
    if (IsListed(player->GetName()) && g_list)
        g_list->SetPlayerInside(true);
    Examine(player);
}

// Drops entities that are gone or have no life left. They get no OnExit; the script hears only
// OnAllExit when the last one is removed.
void CAIConvexTrigger::PruneDead() {
    if (m_inside.empty())
        return;
    // Walks a copy because Unlist changes the list itself.
    const std::deque<std::string> names(m_inside);
    bool removed = false;
    for (const std::string& n : names) {
        cEntity* e = FindByName(n.c_str());
        bool dead = !e;
        // Only entities with life can be dead while they exist; the others leave here only when
        // the world no longer finds them.
        if (e && e->IsTypeHash(EntityType::WithLife))
            dead = static_cast<cWithLifeEntity*>(e)->GetLife() <= 0;
        if (dead) {
            Unlist(n.c_str());
            removed = true;
        }
    }
    if (removed && m_inside.empty())
        OnAllExit();
}

void CAIConvexTrigger::OnEnter(cEntity* entity) {
    // The colour stays until OnAllExit, so with two inside it outlasts the first exit.
    m_colour = COLOUR_ENTERED;
    if (IsPlayerEntity(entity) && g_list)
        g_list->SetPlayerInside(true);
    Raise(OnEnterFunc, entity);
}

void CAIConvexTrigger::OnExit(cEntity* entity) {
    if (IsPlayerEntity(entity) && g_list)
        g_list->SetPlayerInside(false);
    Raise(OnExitFunc, entity);
}

void CAIConvexTrigger::OnAllExit() {
    m_colour = COLOUR_IDLE;
    Raise(OnAllExitFunc, nullptr);
}

// Enabling an enabled trigger does nothing, while each disabling call raises OnDisable. Disabling
// empties the list without exit events, so whoever is still inside after the next enabling enters
// anew.
void CAIConvexTrigger::SetEnable(bool on) {
    if (on && m_enabled)
        return;
    m_enabled = on;
    if (!on)
        m_inside.clear();
    Raise(on ? OnEnableFunc : OnDisableFunc, nullptr);
}

void CAIConvexTrigger::SetEntityCollisionGroup(int group) {
    if (cObjEntity* e = GetEntity())
        e->SetStaticMapCollisionGroup(group);
}

// ---- the list ----

CAIConvexTriggerList* CAIConvexTriggerList::GetInstance() {
    if (!g_list)
        g_list = new CAIConvexTriggerList();
    return g_list;
}

CAIConvexTriggerList* CAIConvexTriggerList::Existing() { return g_list; }

void CAIConvexTriggerList::DestroyInstance() {
    CAIConvexTriggerList* list = g_list;
    // Cleared before the delete, so nothing running during destruction can reach a half-destroyed
    // list.
    g_list = nullptr;
    delete list;
}

CAIConvexTriggerList::~CAIConvexTriggerList() {
    for (CAIConvexTrigger* t : m_triggers)
        delete t;
}

// The list owns the result. An entity called "Gate" gives the name "AICTrig_Gate", which lookup
// and deletion by name rely on.
CAIConvexTrigger* CAIConvexTriggerList::CreateConvexTrigger(cObjEntity* entity) {
    CAIConvexTrigger* t = new CAIConvexTrigger(entity);
    t->Name = std::string("AICTrig_") + (entity ? entity->GetName() : "");
    t->Init();
    m_triggers.push_back(t);
    return t;
}

CAIConvexTrigger* CAIConvexTriggerList::GetConvexTriggerByName(const char* name) const {
    if (!name)
        return nullptr;
    for (CAIConvexTrigger* t : m_triggers)
        if (EqualNoCase(t->Name.c_str(), name))
            return t;
    return nullptr;
}

void CAIConvexTriggerList::EnableConvexTrigger(const char* name, bool on) {
    if (CAIConvexTrigger* t = GetConvexTriggerByName(name))
        t->SetEnable(on);
}

void CAIConvexTriggerList::EnableConvexTriggersOfType(const char* type, bool on) {
    if (!type || !*type)
        return;
    // OnEnable and OnDisable scripts may add or free triggers, so the walk uses a copy and finds
    // each pointer in the live list before following it.
    const std::vector<CAIConvexTrigger*> walk(m_triggers);
    for (CAIConvexTrigger* t : walk)
        if (std::find(m_triggers.begin(), m_triggers.end(), t) != m_triggers.end() && t->Type == type)
            t->SetEnable(on);
}

// Detaches the trigger now but frees it later, so an event script can ask for its own trigger's
// deletion while that trigger is still running. Asking twice keeps one entry.
void CAIConvexTriggerList::QueueDeletion(CAIConvexTrigger* trigger) {
    if (!trigger)
        return;
    trigger->DetachEntity();
    for (const std::string& n : m_pending)
        if (EqualNoCase(n.c_str(), trigger->Name.c_str()))
            return;
    m_pending.push_back(trigger->Name);
}

void CAIConvexTriggerList::DeleteConvexTrigger(const char* name) { QueueDeletion(GetConvexTriggerByName(name)); }

// Triggers created during the walk get their first Tick in the next Update.
void CAIConvexTriggerList::Update(float step) {
    // Over a copy: an event may create triggers; deletion waits for the end.
    const std::vector<CAIConvexTrigger*> walk(m_triggers);
    for (CAIConvexTrigger* t : walk)
        if (std::find(m_triggers.begin(), m_triggers.end(), t) != m_triggers.end())
            t->Tick(step);
    // Runs after the walk, when no Tick of this Update is still on the stack.
    ProcessPendingDeletions();
}

void CAIConvexTriggerList::ProcessPendingDeletions() {
    const std::vector<std::string> pending(m_pending);
    m_pending.clear();
    // A name whose trigger was released meanwhile finds null, which DeleteTrigger ignores.
    for (const std::string& n : pending)
        DeleteTrigger(GetConvexTriggerByName(n.c_str()));
}

// Takes the pointer out without freeing it, so the caller becomes responsible for the trigger.
void CAIConvexTriggerList::Remove(CAIConvexTrigger* trigger) {
    m_triggers.erase(std::remove(m_triggers.begin(), m_triggers.end(), trigger), m_triggers.end());
}

void CAIConvexTriggerList::DeleteTrigger(CAIConvexTrigger* trigger) {
    if (!trigger)
        return;
    // Removed before it is freed, so the list never holds a dead pointer.
    Remove(trigger);
    delete trigger;
}

// Frees at once, unlike QueueDeletion, so it must not be called while one of this trigger's own
// methods is running. The pointer is only compared, not followed, until the list is known to hold
// it.
bool CAIConvexTriggerList::ReleaseConvexTrigger(CAIConvexTrigger* trigger) {
    if (!trigger || std::find(m_triggers.begin(), m_triggers.end(), trigger) == m_triggers.end())
        return false;
    trigger->DetachEntity();
    DeleteTrigger(trigger);
    return true;
}

void CAIConvexTriggerList::DebugDrawAll() {
    for (CAIConvexTrigger* t : m_triggers)
        t->DebugDraw();
}

void CAIConvexTriggerList::InstallWorldServices() {
    // Reads g_list on each call instead of capturing it, so the service can be installed before
    // the list exists and stays usable after it is destroyed.
    WorldServices().updateConvexTriggers = [](float step) {
        if (g_list)
            g_list->Update(step);
    };
}

void ReleaseAIConvexTriggers() { CAIConvexTriggerList::DestroyInstance(); }
