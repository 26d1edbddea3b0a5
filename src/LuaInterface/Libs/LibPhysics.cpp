// Physics library: scripts reach the level's physics scene manager through
// the world; without a world or a scene manager the functions do nothing and
// return as they would for an unknown entity. Scene walks gather their bodies
// first and act afterwards, because moving or deleting a body changes the
// joints the walk follows.
#include "LuaInterface/Libs/LibPhysics.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ObjEntity.h"
#include "Entities/Twister.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "World/World.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// ShowGroups writes this and PhysicsLibDebugVisible reads it, which makes it the one piece of
// state shared by the debug functions.
cIGvar ConsolePhysXInfo("ConsolePhysXInfo", 0, 0, "show physX debug render for consoles");

// The twister's circles: bodies within the influence radius are pulled in,
// those within the carrying radius go round.
const float kTwisterInfluence = 700.0f;
const float kTwisterCarrying = 200.0f;

// Gives null both without a world and for a world without a scene, so callers need only one test.
cPhysicsScene* SceneManager() {
    cWorld* world = GetWorld();
    return world ? world->GetPhysicsScene() : nullptr;
}

cEntity* Find(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? world->FindEntity(name) : nullptr;
}

// The type is checked before the cast, so an entity of another kind counts as not found, just like
// an unknown name.
cPxBodyPhysics* FindBody(const char* name) {
    cEntity* e = Find(name);
    return e && e->IsTypeHash(EntityType::PxBodyPhysics) ? static_cast<cPxBodyPhysics*>(e) : nullptr;
}

// Only joint 0 is followed. The result is null for a body without joints, for one held by the
// world, and for a partner that is not a rigid body.
cPxBodyPhysics* FirstPartner(const cPxBodyPhysics* body) {
    cEntity* e = body->GetJointCount() > 0 ? body->GetJointedEntity(0) : nullptr;
    return e && e->IsTypeHash(EntityType::PxBodyPhysics) ? static_cast<cPxBodyPhysics*>(e) : nullptr;
}

std::vector<cPxBodyPhysics*> AllBodies() {
    std::vector<cPxBodyPhysics*> bodies;
    cWorld* world = GetWorld();
    if (!world)
        return bodies;
    // The world keeps active and inactive entities in separate lists. Both are walked, so an
    // inactive body still belongs to its scene.
    for (cEntity* first : {world->GetFirstEntity(), world->GetFirstInactiveEntity()})
        for (cEntity* e = first; e; e = e->GetNextEntity())
            if (e->IsTypeHash(EntityType::PxBodyPhysics))
                bodies.push_back(static_cast<cPxBodyPhysics*>(e));
    return bodies;
}

// Collects the partners below the body, then the body, then those hanging on it. If A and D hang
// on B and B hangs on C, starting at B gives C, B and then A and D. The climb starts at the named
// body only, so starting at A gives B, C, A without D.
std::vector<cPxBodyPhysics*> GatherScene(cPxBodyPhysics* body, bool wholeScene) {
    std::vector<cPxBodyPhysics*> order;
    if (!wholeScene) {
        order.push_back(body);
        return order;
    }
    // Seeding the set with the start body stops a ring of joints: with A joined to B and B back to
    // A, the walk takes B and ends when it meets A again. It also keeps the result free of
    // duplicates.
    std::unordered_set<cPxBodyPhysics*> seen{body};
    for (cPxBodyPhysics* p = FirstPartner(body); p && seen.insert(p).second; p = FirstPartner(p))
        order.push_back(p);
    order.push_back(body);
    // Upward: the bodies hanging on a body already taken above this one.
    const std::vector<cPxBodyPhysics*> all = AllBodies();
    std::vector<cPxBodyPhysics*> pending{body};
    while (!pending.empty()) {
        cPxBodyPhysics* below = pending.back();
        pending.pop_back();
        // Bodies do not know what hangs on them, so each pending body costs a scan of the full
        // list. A match becomes pending too, which is how the climb goes on level by level.
        for (cPxBodyPhysics* b : all)
            if (FirstPartner(b) == below && seen.insert(b).second) {
                order.push_back(b);
                pending.push_back(b);
            }
    }
    return order;
}

// A body held by a world joint lets go of its joints before it is moved,
// keeping the anchor so that RestoreEntityWorldJoint can hold it again.
void ReleaseWorldJoint(cPxBodyPhysics* body) {
    // A joint without a jointed entity is one to the world. When joint 0 links to another body,
    // nothing is released.
    if (body->GetJointCount() > 0 && body->GetJoint(0) && !body->GetJointedEntity(0)) {
        // The anchor has to be stored first, since ReleaseJoints drops the joints, not just the
        // first one.
        body->StoreWorldJointAnchor();
        body->ReleaseJoints();
    }
}

// Reads three floats without a check, so the pointer must not be null.
V3D Vec(const float* v) {
    return V3D(v[0], v[1], v[2]);
}

int PushNameTable(lua_State* L, const std::vector<const char*>& names) {
    lua_newtable(L);
    for (size_t i = 0; i < names.size(); ++i) {
        // Lua makes its own copy of the string, so the names need to stay valid only until this
        // function returns.
        lua_pushstring(L, names[i]);
        // The table sits just below the pushed string, hence -2, and the call pops the string. Lua
        // arrays start at 1, so names[0] becomes element 1.
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

// ---------------------------------------------------------------- surfaces

int GetSurface(lua_State* L) {
    int index = 0;
    // lua_type is used because lua_isstring also accepts numbers. This way 3 is taken as an index,
    // while "3" is looked up as a name.
    if (lua_type(L, 1) == LUA_TSTRING) {
        const char* name = nullptr;
        LuaReadArgs(L, "s", &name);
        index = FindSurfaceIndex(name);
    } else {
        LuaReadArgs(L, "i", &index);
    }
    tSurfaceData* surface = GetSurfaceData(index);
    if (!surface) {
        DebugPrintf("WARNING : Physics.GetSurface: there is no surface table\n");
        return 0;
    }
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(surface));
}

int GetSurfaceList(lua_State* L) {
    LuaReadArgs(L, "");
    std::vector<const char*> names;
    for (int i = 0; i < GetSurfaceCount(); ++i) {
        tSurfaceData* surface = GetSurfaceData(i);
        // A surface without a usable name of its own falls back to the name registered for its
        // index, which keeps the list aligned: surface 0 is element 1 of the Lua table.
        names.push_back(surface && surface->name.c_str() ? surface->name.c_str() : GetSurfaceName(i));
    }
    return PushNameTable(L, names);
}

// ---------------------------------------------------------------- twisters and imports

int InsertTwister(lua_State* L) {
    const char* name = nullptr;
    float x = 0, z = 0, yMin = 0, yMax = 0;
    LuaReadArgs(L, "sffff", &name, &x, &z, &yMin, &yMax);
    cPhysicsScene* scene = SceneManager();
    if (!scene) {
        DebugPrintf("WARNING : Physics.InsertTwister('%s'): there is no physics scene\n", name);
        return LuaPushResults(L, "i", 0);
    }
    // Entities are found by name, so a taken name is refused, whatever kind of entity holds it.
    // Both refusals come before the twister is created, so nothing has to be undone.
    if (Find(name)) {
        DebugPrintf("WARNING : Physics.InsertTwister('%s'): the name is taken\n", name);
        return LuaPushResults(L, "i", 0);
    }
    // The new object is handed straight to the scene; this function keeps no pointer and deletes
    // nothing.
    scene->AddTwister(new cTwister(name, x, z, yMin, yMax, kTwisterInfluence, kTwisterCarrying));
    return LuaPushResults(L, "i", 1);
}

int SetSceneToImport(lua_State* L) {
    const char* path = nullptr;
    LuaReadArgs(L, "s", &path);
    cPhysicsScene* scene = SceneManager();
    return LuaPushResults(L, "i", scene && scene->LoadImportScene(path) ? 1 : 0);
}

void CollectPiece(cEntity* piece, void* user) {
    // The user pointer must be the address of a std::vector<cEntity*>, as ImportScene passes it,
    // since the cast cannot check that.
    static_cast<std::vector<cEntity*>*>(user)->push_back(piece);
}

int ImportScene(lua_State* L) {
    float* position = nullptr;
    double unused = 0, force = 0, torque = 0;
    // The first number is required by the format but has no effect. In a call with a position, 0
    // and 500, the 500 is the breaking force and the torque stays 0.
    LuaReadArgs(L, "vd|dd", &position, &unused, &force, &torque);
    (void)unused;
    cPhysicsScene* scene = SceneManager();
    cEntity* root = nullptr;
    std::vector<cEntity*> pieces;
    // Every failure, including a scene created without a root, gives an empty name, so the script
    // always gets a string.
    if (!scene || !scene->InstantiateScene(Vec(position), 0.0f, &root, nullptr, &CollectPiece, &pieces) || !root)
        return LuaPushResults(L, "s", "");
    // With neither limit above zero the joints keep the settings they were created with.
    if (force > 0.0 || torque > 0.0) {
        // The other limit of the pair may be left out: a joint would break
        // under the least force or torque with a limit of 0, so it holds.
        const float maxForce = force > 0.0 ? float(force) : NX_MAX_F32;
        // A force of 500 with no torque gives the limits 500 and NX_MAX_F32, so only force can
        // break the joints.
        const float maxTorque = torque > 0.0 ? float(torque) : NX_MAX_F32;
        for (cEntity* e : pieces)
            if (e->IsTypeHash(EntityType::PxBodyPhysics))
                static_cast<cPxBodyPhysics*>(e)->SetJointsBreakable(maxForce, maxTorque);
    }
    return LuaPushResults(L, "s", root->GetName());
}

int EndScene(lua_State*) {
    if (cPhysicsScene* scene = SceneManager())
        scene->ReleaseImportScene();
    return 0;
}

// ---------------------------------------------------------------- whole scenes

void MoveBody(cPxBodyPhysics* body, void* data) {
    // Has to come before the new position is set, because a joint to the world would still tie the
    // body to its old anchor.
    ReleaseWorldJoint(body);
    V3D position;
    body->GetPosition(&position);
    // The offset is added to each body's own position, so the bodies keep their places relative to
    // one another.
    body->SetPosition(position + *static_cast<const V3D*>(data));
}

int MovePhysicsScene(lua_State* L) {
    const char* name = nullptr;
    float* offset = nullptr;
    LuaReadArgs(L, "sv", &name, &offset);
    V3D by = Vec(offset);
    ForEachSceneBody(name, &MoveBody, &by);
    // The result is 1 even when no body has this name, so a script cannot use it to find out
    // whether something moved.
    return LuaPushResults(L, "i", 1);
}

int RotatePhysicsScene(lua_State* L) {
    const char* name = nullptr;
    float* degrees = nullptr;
    LuaReadArgs(L, "sv", &name, &degrees);
    cPxBodyPhysics* body = FindBody(name);
    if (!body)
        return LuaPushResults(L, "V", 0.0, 0.0, 0.0, 0.0);
    const std::vector<cPxBodyPhysics*> bodies = GatherScene(body, true);
    BBox3D box{};
    bool haveBox = false;
    // The box is finished in a loop of its own because the centre must be fixed before the first
    // body moves; otherwise later bodies would turn about a shifted point.
    for (cPxBodyPhysics* b : bodies) {
        BBox3D next;
        // A body without a box has no say in the centre but is still turned with the others below.
        if (!b->GetBoundingBox(&next.min, &next.max))
            continue;
        // The first valid box replaces the starting one. Extending the starting one instead would
        // let its initial contents pull the centre away from the bodies.
        if (haveBox)
            box.Extend(next);
        else
            box = next;
        haveBox = true;
    }
    // The midpoint of the joint box: from 100 to 300 along x it is 200.
    const V3D centre = 0.5f * (box.min + box.max);
    const float toRadians = float(M_PI / 180.0);
    const V3D angles = Vec(degrees) * toRadians;
    M4D rotation;
    M4DFromEuler(&rotation, angles);
    for (cPxBodyPhysics* b : bodies) {
        ReleaseWorldJoint(b);
        V3D position, turned;
        b->GetPosition(&position);
        // The body's offset from the centre is turned and then added back. With the centre at x =
        // 200, a body at 300 has an offset of 100, and a half turn across that axis gives -100, so
        // it ends at 100.
        M4DTransformPoint(&turned, position - centre, rotation);
        b->SetPosition(centre + turned);
        M4D orientation, combined;
        M4DFromEuler(&orientation, b->GetLogicAngles());
        // Matrix products depend on order, so the body's own orientation and the scene rotation
        // cannot be swapped. The output is the middle argument.
        M4DMultiply(orientation, &combined, rotation);
        b->SetAngles(combined.GetEuler());
    }
    // Returns the point the scene was turned about, in the same four-number form as the zeros
    // given for an unknown body.
    return LuaPushResults(L, "V", double(centre.x), double(centre.y), double(centre.z), 0.0);
}

void DeleteBody(cPxBodyPhysics* body, void*) {
    body->Delete();
}

int DeletePhysicsScene(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    ForEachSceneBody(name, &DeleteBody, nullptr);
    return LuaPushResults(L, "i", 1);
}

void MakeBreakable(cPxBodyPhysics* body, void* data) {
    // Relies on the layout set up in SetBreakable: force first, torque second.
    const float* limits = static_cast<const float*>(data);
    body->SetJointsBreakable(limits[0], limits[1]);
}

int SetBreakable(lua_State* L) {
    const char* name = nullptr;
    double force = 0, torque = 0;
    int wholeScene = 0;
    LuaReadArgs(L, "sddi", &name, &force, &torque, &wholeScene);
    // Both limits are passed on as given, 0 included. ImportScene differs, as it replaces a limit
    // of 0 with NX_MAX_F32.
    float limits[2] = {float(force), float(torque)};
    ForEachSceneBody(name, &MakeBreakable, limits, wholeScene != 0);
    return LuaPushResults(L, "i", 1);
}

// ---------------------------------------------------------------- one body

int RestoreEntityWorldJoint(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    // The counterpart of ReleaseWorldJoint. It acts on the named body alone, so after a whole
    // scene has been moved or turned, a script has to call it for each body that was held by the
    // world.
    if (cPxBodyPhysics* body = FindBody(name))
        body->RestoreWorldJoint();
    return LuaPushResults(L, "i", 1);
}

int AddEntityWorldJoint(lua_State* L) {
    const char* name = nullptr;
    float* point = nullptr;
    LuaReadArgs(L, "sv", &name, &point);
    if (cPxBodyPhysics* body = FindBody(name))
        body->AddWorldJoint(Vec(point));
    return LuaPushResults(L, "i", 1);
}

int DelLastEntityWorldJoint(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    if (cPxBodyPhysics* body = FindBody(name))
        body->RemoveLastWorldJoint();
    return LuaPushResults(L, "i", 1);
}

int AttachEntityToModelNode(lua_State* L) {
    const char* name = nullptr;
    const char* object = nullptr;
    const char* node = nullptr;
    LuaReadArgs(L, "sss", &name, &object, &node);
    if (cPxBodyPhysics* body = FindBody(name))
        body->AttachToModelNode(object, node);
    return LuaPushResults(L, "i", 1);
}

// ---------------------------------------------------------------- cloths

cPxCloth* FindCloth(const char* name) {
    cEntity* e = Find(name);
    return e && e->IsTypeHash(EntityType::PxCloth) ? static_cast<cPxCloth*>(e) : nullptr;
}

// The cloth's own file checks refuse names that leave the data root; a
// refused or failed file gives 0 instead of passing for done.
int SaveClothState(lua_State* L) {
    const char* name = nullptr;
    const char* file = nullptr;
    LuaReadArgs(L, "ss", &name, &file);
    cPxCloth* cloth = FindCloth(name);
    // An unknown cloth counts as done and gives 1, in line with the other functions of this
    // library. Only a cloth that was found and whose save failed gives 0.
    return LuaPushResults(L, "i", !cloth || cloth->SaveState(file) ? 1 : 0);
}

int LoadClothState(lua_State* L) {
    const char* name = nullptr;
    const char* file = nullptr;
    LuaReadArgs(L, "ss", &name, &file);
    cPxCloth* cloth = FindCloth(name);
    return LuaPushResults(L, "i", !cloth || cloth->LoadState(file) ? 1 : 0);
}

bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The blade is sampled at 21 points from start to end; rays from the origin
// through each sample, reaching twice as far, tear and push every tearable
// cloth whose bounding sphere the blade's sphere can touch.
int CheckSabreAgainstCloths(lua_State* L) {
    float *o = nullptr, *s = nullptr, *e = nullptr;
    LuaReadArgs(L, "vvv", &o, &s, &e);
    const V3D origin = Vec(o), start = Vec(s), end = Vec(e);
    cPhysicsScene* scene = SceneManager();
    if (!scene)
        return LuaPushResults(L, "i", 1);
    // Comparisons with a NaN are false, so without this test such a point would slip past the
    // distance check below and feed meaningless rays to the cloths.
    if (!Finite(origin) || !Finite(start) || !Finite(end)) {
        DebugPrintf("WARNING : Physics.CheckSabreAgainstCloths: a point is not a number\n");
        return LuaPushResults(L, "i", 1);
    }
    const V3D blade = end - start;
    const V3D half = blade * 0.5f;
    const V3D middle = start + half;
    const float bladeRadius = half.Length();
    // One twentieth of the length: a blade of 100 units gives steps of 5, and i from 0 to 20
    // covers 0 to 100 with both ends included.
    const float step = 0.05f * blade.Length();
    const V3D direction = blade.Normalized();
    // tearing never removes a cloth, but a copy keeps the walk safe
    const std::vector<cEntity*> cloths = scene->GetCloths();
    for (cEntity* entity : cloths) {
        // The list holds plain entities, so the type is checked before the cast.
        if (!entity->IsTypeHash(EntityType::PxCloth))
            continue;
        auto* cloth = static_cast<cPxCloth*>(entity);
        V3D centre;
        float radius = 0.0f;
        cloth->GetBoundingSphere(&centre, &radius);
        if (radius * radius + bladeRadius * bladeRadius < (centre - middle).LengthSq() || !cloth->IsTearable())
            continue;
        for (int i = 0; i <= 20; ++i) {
            const V3D ray = start + direction * (float(i) * step) - origin;
            const float distanceSq = ray.LengthSq();
            // a sample at the origin gives no direction to look in
            if (!(distanceSq > 0.0f))
                continue;
            const V3D way = ray.Normalized();
            // The limit is a squared distance, so twice the reach means four times the square: a
            // sample 10 units away gives 100, and the limit of 400 is 20 squared.
            const float limit = 4.0f * distanceSq;
            NxU32 vertex = 0;
            // The vertex is meaningful only after a hit, so the impulse depends on the result.
            // Each sample is tested separately, and one cloth can be pushed up to 21 times in a
            // call.
            if (cloth->RayCast(origin, way, &vertex, true, &limit))
                cloth->AddImpulseAtVertex(way, vertex, true);
        }
    }
    return LuaPushResults(L, "i", 1);
}

int GetCrashableEntities(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    cPxBodyPhysics* body = FindBody(name);
    // No body and a body without pieces both return nothing, so the script gets nil and never an
    // empty table.
    if (!body || body->GetPieces().empty())
        return 0;
    std::vector<const char*> names;
    for (cPxBodyPhysics* piece : body->GetPieces())
        names.push_back(piece->GetName());
    return PushNameTable(L, names);
}

int GetModelElementList(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    cEntity* e = Find(name);
    if (!e || !e->IsTypeHash(EntityType::Obj))
        return 0;
    CModeloHandle& model = static_cast<cObjEntity*>(e)->GetModel();
    // The prefix is cut off before the name is returned: "DC_Element_07" becomes "07" and
    // "DC_Piece_Door" becomes "Door". The two kinds share one list, in node order.
    static const char* const kPrefixes[] = {"DC_Element_", "DC_Piece_"};
    std::vector<const char*> names;
    for (int i = 0; i < model.GetNodeCount(); ++i) {
        const char* node = model.GetNodeName(i);
        for (const char* prefix : kPrefixes)
            if (node && !std::strncmp(node, prefix, std::strlen(prefix))) {
                names.push_back(node + std::strlen(prefix));
                break;
            }
    }
    // A model without matching nodes gives an empty table, while a missing entity or one of
    // another type gives nil.
    return PushNameTable(L, names);
}

int GetGeomLastWeapInfoBody(lua_State* L) {
    LuaReadArgs(L, "");
    cWorld* world = GetWorld();
    V3D position, normal;
    const char* hit = nullptr;
    int surface = 0, flag = 0;
    cEntity* body = nullptr;
    // Only a result of 2 leads to a body. Any other result, like an empty body handle, leaves the
    // pointer null and the script without a value. The other outputs are needed for the call
    // alone.
    if (world && world->GetLastWeaponHitInfo(&position, &normal, &hit, &surface, &flag) == 2)
        body = world->GetLastHitBody().Get();
    if (!body)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(body));
}

int IgnorePairCollision(lua_State* L) {
    const char* first = nullptr;
    const char* second = nullptr;
    LuaReadArgs(L, "ss", &first, &second);
    cPxBodyPhysics* a = FindBody(first);
    cPxBodyPhysics* b = FindBody(second);
    cPhysicsScene* scene = SceneManager();
    // Both bodies need a live actor and the manager a PhysX scene, because the actors are
    // dereferenced below. If one is missing, the call does nothing and reports nothing.
    if (a && b && a->GetActor() && b->GetActor() && scene && scene->GetScene()) {
        NxScene* nx = scene->GetScene();
        // Setting the flags replaces the old ones, so the current flags are read and combined to
        // keep the others on the pair. No function in this library takes the flag off again.
        nx->setActorPairFlags(*a->GetActor(), *b->GetActor(),
                              nx->getActorPairFlags(*a->GetActor(), *b->GetActor()) | NX_IGNORE_PAIR);
    }
    return 0;
}

// ---------------------------------------------------------------- debug drawing

void ShowGroups(const int* groups, size_t count, bool visible) {
    for (size_t i = 0; i < count; ++i)
        SetPhysicsDebugVisible(groups[i], visible);
    // Holds the choice of the latest call for whichever groups it named, not a state for each
    // group.
    ConsolePhysXInfo.SetValue(visible ? 1 : 0);
}

// The array is taken by reference so that its length is deduced, and a group list can grow without
// a count to update.
template <size_t N> int ShowFromArgument(lua_State* L, const int (&groups)[N]) {
    int on = 0;
    LuaReadArgs(L, "i", &on);
    // Only 1 turns the groups on; any other number, such as 2 or -1, turns them off.
    ShowGroups(groups, N, on == 1);
    return 0;
}

const int kGeneric[] = {1};
const int kLogic[] = {3};
const int kChar[] = {4};
const int kWall[] = {5};
const int kPlayer[] = {9};
const int kDynElem[] = {10};
// The lists overlap. Turning this one off also switches off groups 1, 3, 4, 5 and 10, which have
// functions of their own.
const int kAI2D[] = {3, 1, 4, 5, 7, 6, 10};
const int kAI3D[] = {1, 3, 8, 6, 10};
// Holds each number from 1 to 10 once. Group 2 appears in no other list, so only the two functions
// for all groups reach it.
const int kAll[] = {7, 8, 6, 1, 3, 4, 5, 9, 10, 2};

int ConsolePhysXShowGeneric(lua_State* L) {
    return ShowFromArgument(L, kGeneric);
}
int ConsolePhysXShowLogic(lua_State* L) {
    return ShowFromArgument(L, kLogic);
}
int ConsolePhysXShowChar(lua_State* L) {
    return ShowFromArgument(L, kChar);
}
int ConsolePhysXShowWall(lua_State* L) {
    return ShowFromArgument(L, kWall);
}
int ConsolePhysXShowPlayer(lua_State* L) {
    return ShowFromArgument(L, kPlayer);
}
int ConsolePhysXShowDynElem(lua_State* L) {
    return ShowFromArgument(L, kDynElem);
}
int ConsolePhysXShowAI2D(lua_State* L) {
    return ShowFromArgument(L, kAI2D);
}
int ConsolePhysXShowAI3D(lua_State* L) {
    return ShowFromArgument(L, kAI3D);
}
// Unlike the functions above, this one and its counterpart read no argument; the name alone
// decides the state.
int ShowAllPhysXDebug(lua_State*) {
    ShowGroups(kAll, sizeof kAll / sizeof kAll[0], true);
    return 0;
}
int HideAllPhysXDebug(lua_State*) {
    ShowGroups(kAll, sizeof kAll / sizeof kAll[0], false);
    return 0;
}

// Scripts call these functions by the strings given here. The null pair marks the end and must
// stay last.
const luaL_Reg kPhysicsFunctions[] = {
    {"GetSurface", GetSurface},
    {"GetSurfaceList", GetSurfaceList},
    {"InsertTwister", InsertTwister},
    {"SetSceneToImport", SetSceneToImport},
    {"ImportScene", ImportScene},
    {"EndScene", EndScene},
    {"MovePhysicsScene", MovePhysicsScene},
    {"RotatePhysicsScene", RotatePhysicsScene},
    {"DeletePhysicsScene", DeletePhysicsScene},
    {"SetBreakable", SetBreakable},
    {"RestoreEntityWorldJoint", RestoreEntityWorldJoint},
    {"AddEntityWorldJoint", AddEntityWorldJoint},
    {"DelLastEntityWorldJoint", DelLastEntityWorldJoint},
    {"AttachEntityToModelNode", AttachEntityToModelNode},
    {"SaveClothState", SaveClothState},
    {"LoadClothState", LoadClothState},
    {"GetCrashableEntities", GetCrashableEntities},
    {"GetModelElementList", GetModelElementList},
    {"GetGeomLastWeapInfoBody", GetGeomLastWeapInfoBody},
    {"CheckSabreAgainstCloths", CheckSabreAgainstCloths},
    {"IgnorePairCollision", IgnorePairCollision},
    {"ConsolePhysXShowGeneric", ConsolePhysXShowGeneric},
    {"ConsolePhysXShowLogic", ConsolePhysXShowLogic},
    {"ConsolePhysXShowChar", ConsolePhysXShowChar},
    {"ConsolePhysXShowWall", ConsolePhysXShowWall},
    {"ConsolePhysXShowPlayer", ConsolePhysXShowPlayer},
    {"ConsolePhysXShowDynElem", ConsolePhysXShowDynElem},
    {"ConsolePhysXShowAI2D", ConsolePhysXShowAI2D},
    {"ConsolePhysXShowAI3D", ConsolePhysXShowAI3D},
    {"ShowAllPhysXDebug", ShowAllPhysXDebug},
    {"HideAllPhysXDebug", HideAllPhysXDebug},
    {nullptr, nullptr},
};

} // namespace

bool PhysicsLibDebugVisible() {
    return ConsolePhysXInfo.GetValue() != 0;
}

// Returns how many bodies the callback was run on, or 0 when the name is not a rigid body or there
// is no callback.
int ForEachSceneBody(const char* name, tSceneBodyCallback callback, void* data, bool wholeScene) {
    cPxBodyPhysics* body = FindBody(name);
    if (!body || !callback)
        return 0;
    const std::vector<cPxBodyPhysics*> bodies = GatherScene(body, wholeScene);
    // Each body comes up once, so DeleteBody never runs twice on the same one. The list holds
    // plain pointers, so a callback must not destroy a body other than the one it is given.
    for (cPxBodyPhysics* b : bodies)
        callback(b, data);
    return int(bodies.size());
}

void LuaOpenPhysicsLib(lua_State* state) {
    // The table has to be opened first, since the constants below are added to it by name.
    LuaOpenFiniteLibrary(state, "Physics", kPhysicsFunctions);
    LuaSetLibraryConstant(state, "Physics", "PHYSICS_STEP_NORMAL", 1);
    LuaSetLibraryConstant(state, "Physics", "PHYSICS_STEP_HEAVY", 2);
    LuaSetLibraryConstant(state, "Physics", "PHYSICS_STEP_COWBOY", 3);
    LuaSetLibraryConstant(state, "Physics", "PHYSICS_STEP_KARVO", 4);
}

void LuaInstallPhysicsLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Physics, LuaOpenPhysicsLib);
}
