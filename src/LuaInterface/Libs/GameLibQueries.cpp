// The Game library's world queries and aim choices.
//
// Segment and sphere tests against the level and the entities, calls of a
// script function for the entities in a sphere or a triangle, and the two
// auto-aim target choices of the player character, tuned per game skill.
// Vectors from scripts that are not finite find nothing; a player name that
// names no walking character gives empty names.
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/IFGvar.h"
#include "LuaInterface/LuaArgs.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>

#include <lua.hpp>

namespace {

// Answers spatial questions for Lua and picks aim targets. Script vectors come in as float
// pointers, become V3D through Vec, and go back through Out4. The two target choosers find the
// player by name, walk the world's list of living entities, drop candidates through a chain of
// filters and keep the one with the lowest score. Tunable game variables weigh the score in
// GetAimEntity, which also writes its search distance back into one of them. The sphere collision
// test keeps a cache between calls.
const float kPi = 3.14159265358979f;
// One entry per skill index, matching the count of 4 given to the gvars. While the entries are
// equal, the skill makes no difference.
const float kSkillDefaults45[4] = {45, 45, 45, 45};
const float kSkillDefaults90[4] = {90, 90, 90, 90};

cIFGvar AutoAimAngleGvar("AutoAimAngle", GameSkillVar(), 4, kSkillDefaults45, 0, "When using stick to aim");
cIFGvar AutoAimAngleInStopGvar("AutoAimAngleInStop", GameSkillVar(), 4, kSkillDefaults90, 0,
                               "When not using stick to aim");
// Storage for the cFGvar objects below, which take these addresses. GetAimEntity reads the floats
// directly, so a changed value acts on the next choice.
float g_cmVsDeg = 35.0f, g_cmVsDegInStop = 17.0f, g_objPenal = 2.0f, g_objPenalInStop = 6.0f,
      g_lastMaxAimDist = 1500.0f;
cFGvar CmVsDegGvar("CentimetersVsDegreesRatio", &g_cmVsDeg, 0,
                   "Times a degree counts more than a centimeter to select the fittest entity to aim");
cFGvar CmVsDegInStopGvar("CentimetersVsDegreesRatioInStop", &g_cmVsDegInStop, 0,
                         "Times a degree counts more than a centimeter to select the fittest entity to aim when not "
                         "pushing the stick");
cFGvar ObjPenalGvar("AutoAimObjectPenalization", &g_objPenal, 0, "Divides the score of the objects in autoaim");
cFGvar ObjPenalInStopGvar("AutoAimObjectPenalizationInStop", &g_objPenalInStop, 0,
                          "Divides the score of the objects in autoaim when not pushing the stick");
cFGvar LastMaxAimDistGvar("LastMaxAimDist", &g_lastMaxAimDist, 0,
                          "Last maximum autoaim distance (for visual reference purposes)");

// Reads exactly three floats, so v must be non-null and hold at least that many.
V3D Vec(const float* v) {
    return V3D(v[0], v[1], v[2]);
}

// A "v" result is passed as a float pointer; this lays a point out as four floats with the last
// one zero.
struct Out4 {
    float v[4];
    explicit Out4(const V3D& p) : v{p.x, p.y, p.z, 0.0f} {}
};

// An empty name gives null without a lookup, so an omitted ignoreName means that no entity is
// ignored.
cEntity* Named(const char* name) {
    cWorld* world = GetWorld();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

// The type test is what makes the static_cast valid; an entity of another type with this name
// gives null.
cWalkCharEntity* WalkCharNamed(const char* name) {
    cEntity* e = Named(name);
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

// A physics body without a ragdoll owner does not count, so loose objects are scored as objects
// and not as characters.
bool IsRagdollPart(const cEntity* e) {
    return (e->IsTypeHash(EntityType::PxBodyPhysics) || e->IsTypeHash(EntityType::PxDynamicElement)) &&
           FindRagdollOwner(e);
}

// Tests the level first, then the entities. The results are point and name for an entity found by
// the second test, point, normal and object or material for a level hit, and nothing for a miss.
int TestLine(lua_State* L) {
    float *start = nullptr, *end = nullptr;
    const char* letters = "";
    const char* ignoreName = "";
    bool physics = false, unused = false, logic = true, extra = false, entityOption = true;
    LuaReadArgs(L, "vvs|sbbbbb", &start, &end, &letters, &ignoreName, &physics, &unused, &logic, &extra, &entityOption);
    cWorld* world = GetWorld();
    const V3D a = Vec(start), b = Vec(end);
    if (!world || !V3DIsFinite(a) || !V3DIsFinite(b))
        return 0;
    V3D levelPoint;
    sMapLineHit hit;
    const bool levelHit = CheckMapLine(physics, a, b, &levelPoint, &hit, false, logic, extra);
    V3D entityPoint;
    cEntity* entity = nullptr;
    // A level hit shortens the entity search, so nothing behind a wall is found: on a line from 0
    // to 100 with a wall at 40, only 0 to 40 is searched.
    if (world->CheckLineEntities(Named(ignoreName), ParseCollisionMask(letters), a, levelHit ? levelPoint : b,
                                 &entityPoint, &entity, false, nullptr, 0, entityOption) &&
        entity) {
        Out4 p(entityPoint);
        return LuaPushResults(L, "vs", p.v, entity->GetName());
    }
    if (!levelHit)
        return 0;
    Out4 p(levelPoint), n(hit.plane.XYZ());
    // The third result changes type: an object when the level hit carries an entity, otherwise the
    // material number.
    if (hit.entity)
        return LuaPushResults(L, "vvo", p.v, n.v, static_cast<cBaseScriptType*>(hit.entity));
    return LuaPushResults(L, "vvi", p.v, n.v, hit.material);
}

// A found entity's name takes precedence. An empty string means that only the level was hit, and
// no result means that nothing was.
int TestSphere(lua_State* L) {
    float* centre = nullptr;
    double radius = 0.0;
    const char* letters = "";
    const char* ignoreName = "";
    LuaReadArgs(L, "vds|s", &centre, &radius, &letters, &ignoreName);
    cWorld* world = GetWorld();
    const V3D c = Vec(centre);
    if (!world || !V3DIsFinite(c) || !std::isfinite(radius))
        return 0;
    V3D point;
    sWorldLineHit record{};
    // Start and end are the same point, so the level is tested at the centre alone and the radius
    // plays no part.
    const bool levelHit = WorldLine3DTest(c, c, &point, &record, 1034);
    cEntity* found = nullptr;
    const float r = float(radius);
    world->FindEntitiesInBox(Named(ignoreName), ParseCollisionMask(letters), c, V3D(r, r, r), &found, true);
    if (found)
        return LuaPushResults(L, "s", found->GetName());
    return levelHit ? LuaPushResults(L, "s", "") : 0;
}

// The level segment test from a to b; point is b when nothing is hit. A
// non-finite end hits nothing.
bool LevelSegmentHit(const V3D& a, const V3D& b, int flags, V3D* point) {
    *point = b;
    sWorldLineHit record{};
    return V3DIsFinite(a) && V3DIsFinite(b) && WorldLine3DTest(a, b, point, &record, unsigned(flags));
}

// The third string is read only to keep the argument positions. On non-finite ends the script gets
// false together with the given end point.
int WorldLineTest(lua_State* L) {
    float *start = nullptr, *end = nullptr;
    const char* unused = "";
    int flags = 1034;
    LuaReadArgs(L, "vvs|i", &start, &end, &unused, &flags);
    V3D point;
    const bool hit = LevelSegmentHit(Vec(start), Vec(end), flags, &point);
    Out4 p(point);
    return LuaPushResults(L, "bv", int(hit), p.v);
}

// The scripts' sphere tests share one box cache, so their debug display
// ("c_sboxshow") shows what the cache decided.
sSphereBoxCache& ScriptSphereCache() {
    // Built on first use and kept until the program ends, so what one call leaves in it is there
    // for the next.
    static sSphereBoxCache cache;
    return cache;
}

int WorldSphereCollisionTest(lua_State* L) {
    float *start = nullptr, *end = nullptr;
    float radius = 0.0f;
    int flags = 1034;
    LuaReadArgs(L, "vvf|i", &start, &end, &radius, &flags);
    const V3D a = Vec(start), b = Vec(end);
    V3D point = b;
    // The finite checks short-circuit: bad input never reaches the test or the cache, and point
    // keeps the end b.
    const bool hit = V3DIsFinite(a) && V3DIsFinite(b) && std::isfinite(radius) &&
                     WorldSphereTest(a, b, radius, &point, unsigned(flags), &ScriptSphereCache());
    Out4 p(point);
    return LuaPushResults(L, "bv", int(hit), p.v);
}

int SafeSlide(lua_State* L) {
    float *start = nullptr, *end = nullptr;
    float radius = 0.0f;
    int flags = 1034;
    LuaReadArgs(L, "vvf|i", &start, &end, &radius, &flags);
    const V3D a = Vec(start), b = Vec(end);
    // The fallback is the start, not the end as in WorldSphereCollisionTest, so a slide with
    // non-finite input leaves the mover where it was.
    V3D point = a;
    if (V3DIsFinite(a) && V3DIsFinite(b) && std::isfinite(radius))
        WorldSphereSlide(a, b, radius, &point, unsigned(flags));
    Out4 p(point);
    return LuaPushResults(L, "v", p.v);
}

int SphereCall(lua_State* L) {
    V3D centre;
    double radius = 0.0;
    const char* letters = "";
    const char* function = "";
    int throughWalls = 1;
    bool physics = false;
    // Two call forms, told apart by the first argument's type: x, y, z as separate numbers, or one
    // vector. The arguments that follow are the same in both.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        double x = 0, y = 0, z = 0;
        LuaReadArgs(L, "ddddss|ib", &x, &y, &z, &radius, &letters, &function, &throughWalls, &physics);
        centre = V3D(float(x), float(y), float(z));
    } else {
        float* c = nullptr;
        LuaReadArgs(L, "vdss|ib", &c, &radius, &letters, &function, &throughWalls, &physics);
        centre = Vec(c);
    }
    cWorld* world = GetWorld();
    const bool any = world && world->SphereCall(ParseCollisionMask(letters), centre, float(radius), function,
                                                throughWalls != 0, physics ? 1 : 0);
    // Pushed as the number 1 or 0. Lua treats 0 as true, so a script has to compare the result
    // with a number.
    return LuaPushResults(L, "i", int(any));
}

int TriBoxCall(lua_State* L) {
    float *a = nullptr, *b = nullptr, *c = nullptr;
    const char* function = "";
    LuaReadArgs(L, "vvvs", &a, &b, &c, &function);
    cWorld* world = GetWorld();
    const bool any = world && world->TriangleCallByName(Vec(a), Vec(b), Vec(c), function);
    return LuaPushResults(L, "i", int(any));
}

// Takes the segment's two ends, then the point. For (0,0,0), (10,0,0) and (13,4,0) the closest
// point is the end (10,0,0) and the distance is sqrt(9 + 16) = 5.
int LinePointDist(lua_State* L) {
    float *a = nullptr, *b = nullptr, *p = nullptr;
    LuaReadArgs(L, "vvv", &a, &b, &p);
    V3D closest;
    const float d = std::sqrt(PointToSegmentDistanceSq(Vec(a), Vec(b), Vec(p), &closest));
    Out4 out(closest);
    return LuaPushResults(L, "vf", out.v, double(d));
}

int GetWorldCollisionBox(lua_State* L) {
    V3D lo, hi;
    GetLevelBoundingBox(&lo, &hi);
    // The second vector is the full size, not half: corners (0,0,0) and (10,4,6) give centre
    // (5,2,3) and size (10,4,6).
    Out4 centre((lo + hi) * 0.5f), size(hi - lo);
    return LuaPushResults(L, "vv", centre.v, size.v);
}

// The admitted aim categories: 0 always, 1 only in mode 1.
bool Admitted(const cWithLifeEntity* e, int mode) {
    // A category other than 0 or 1 is refused in every mode.
    return e->aimCategory == 0 || (e->aimCategory == 1 && mode == 1);
}

// Gives 0 when the index or the value cannot be read. As an angle limit, 0 rejects every
// character, because diff < 0 cannot hold.
float SkillValue(const cIFGvar& var) {
    int index = 0;
    float value = 0.0f;
    if (!var.GetCurrentIndex(&index) || !var.GetValue(index, &value))
        return 0.0f;
    return value;
}

// Keeps only the y angle of the direction; the pitch towards the target has no part in the scores.
float YawTo(const V3D& from, const V3D& to) {
    V3D angles;
    V3DToAngles(&angles, to - from);
    return angles.y;
}

// Nothing between the player and the candidate in the physics scene, or only the candidate (or its hit part).
bool InSight(const V3D& from, cEntity* candidate) {
    V3D point;
    sPhysicsLineHit hit{};
    if (!WorldLine3DPhysicsTest(from, PositionOf(candidate), &point, &hit, false, 6))
        return true;
    // One comparison covers both cases: the candidate itself gives true, while a hit without an
    // entity compares null with the candidate and gives false.
    if (!hit.entity || hit.entity == candidate)
        return hit.entity == candidate;
    // Lets a body not hide its own hit part: a ray stopped by "Guard" still passes for a candidate
    // named "Guard_Hit2".
    const std::string hitName = std::string(hit.entity->GetName()) + "_Hit";
    return std::strstr(candidate->GetName(), hitName.c_str()) != nullptr;
}

// For a ragdoll part this is the character it belongs to; for other entities it equals their own
// name.
const char* OwnerName(cEntity* e) {
    cEntity* owner = IsRagdollPart(e) ? FindRagdollOwner(e) : nullptr;
    return owner ? owner->GetName() : e->GetName();
}

// Score is distance plus weighted angle minus bonuses, and the lowest wins. Returns the target's
// name, its owner's name and a flag that is true when no eligible entity was within range. Empty
// names with a false flag mean that something was near but failed a later test.
int GetAimEntity(lua_State* L) {
    const char* playerName = "";
    double search = 0.0;
    int mode = 0;
    LuaReadArgs(L, "sdi", &playerName, &search, &mode);
    cWorld* world = GetWorld();
    cWalkCharEntity* player = WalkCharNamed(playerName);
    if (!world || !player || !std::isfinite(search))
        return LuaPushResults(L, "ssb", "", "", 1);
    g_lastMaxAimDist = float(search);
    const sWalkCharControl& control = player->GetControl();
    // This one threshold selects the angle limit, the degree weight and the penalty for the whole
    // search.
    const bool stick = control.UsrMoveLen >= 0.2f;
    const V3D from = PositionOf(player);
    bool nothingInRange = true;
    float best = 10000000.0f;
    cEntity* winner = nullptr;
    cEntity* remembered = player->GetTargetEntity();
    for (cEntity* e = world->GetFirstWithLifeEntity(); e; e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        cWithLifeEntity* w = static_cast<cWithLifeEntity*>(e);
        if (e == player || w->GetLife() <= 0 || !Admitted(w, mode) || w->noAim || w->IsIntangible())
            continue;
        const V3D to = PositionOf(e);
        const float d = (to - from).Length();
        // The negated form also drops a NaN distance, which a plain d >= search test would let
        // through.
        if (!(d < search))
            continue;
        nothingInRange = false;
        // Gvar degrees to radians, to match diff: 45 becomes about 0.785.
        float limit = SkillValue(stick ? AutoAimAngleGvar : AutoAimAngleInStopGvar) * kPi / 180.0f;
        const float diff = std::fabs(WrapAngle(YawTo(from, to) - control.WorldControlAng));
        // At distance 1000 and 10 degrees off, the default weights give 1000 + 10 * 35 = 1350 with
        // the stick pushed and 1000 + 10 * 17 = 1170 at rest, before the bonus.
        float score =
            d + diff * 180.0f / kPi * (stick ? g_cmVsDeg : g_cmVsDegInStop) - w->GetArrowIndicator().AimScoreBonus;
        if (search > 7000.0)
            score -= w->GetArrowIndicator().AimScoreBonusRanged;
        // Since the lowest score wins, dividing favours characters and their ragdoll parts: 1350 /
        // 2 = 675. A penalty of zero skips the division.
        if (e->IsTypeHash(EntityType::WalkChar) || IsRagdollPart(e)) {
            const float penal = stick ? g_objPenal : g_objPenalInStop;
            if (penal != 0.0f)
                score /= penal;
            // With the stick at rest, a target set less than 1.5 seconds ago keeps an advantage,
            // so the aim does not flip between near-equal candidates: 1000 becomes 700.
            if (!stick && remembered && !std::strcmp(remembered->GetName(), e->GetName()) &&
                world->GetTimer().GetTime() - player->GetTargetTime() < 1.5f)
                score *= 0.7f;
        } else {
            // Objects use fixed limits in radians, about 45 and 69 degrees, instead of the skill's
            // angles. In searches shorter than 7000 they must also be within 1500.
            limit = stick ? 0.78f : 1.2f;
            if (search < 7000.0 && d > 1500.0f)
                continue;
        }
        // The ray test stands last, so it runs only for a candidate that would take the lead. On
        // equal scores the earlier one stays.
        if (diff < limit && score < best && InSight(from, e)) {
            best = score;
            winner = e;
        }
    }
    if (!winner)
        return LuaPushResults(L, "ssb", "", "", int(nothingInRange));
    return LuaPushResults(L, "ssb", winner->GetName(), OwnerName(winner), int(nothingInRange));
}

int GetFarestAimEntityForStamina(lua_State* L) {
    const char* playerName = "";
    double search = 0.0;
    int mode = 0;
    LuaReadArgs(L, "sdi", &playerName, &search, &mode);
    cWorld* world = GetWorld();
    cWalkCharEntity* player = WalkCharNamed(playerName);
    if (!world || !player || !std::isfinite(search))
        return LuaPushResults(L, "ss", "", "");
    const sWalkCharControl& control = player->GetControl();
    // Turns the stick into a yaw relative to the view: UsrWalk 1 and UsrStr 0 give the view yaw
    // minus kPi, while UsrWalk 0 and UsrStr 1 give it minus kPi / 2.
    float reference = WrapAngle(player->GetViewAng().y - (std::atan2(control.UsrWalk, control.UsrStr) + kPi / 2));
    float limit = kPi / 2;
    // A centred stick has no direction, so the player's own yaw turned by half a circle is the
    // reference, and the limit widens to kPi.
    if (std::fabs(control.UsrWalk) < 0.1f && std::fabs(control.UsrStr) < 0.1f) {
        reference = WrapAngle(player->GetAngles().y + kPi);
        limit = kPi;
    }
    const V3D from = PositionOf(player);
    float best = 0.0f;
    cEntity* winner = nullptr;
    for (cEntity* e = world->GetFirstWithLifeEntity(); e; e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        cWithLifeEntity* w = static_cast<cWithLifeEntity*>(e);
        if (e == player || !e->IsHittable() || w->GetLife() <= 0 || !Admitted(w, mode) ||
            !std::strcmp(e->GetName(), player->GetName()))
            continue;
        const V3D to = PositionOf(e);
        const float d = (to - from).Length();
        if (!(d < search))
            continue;
        V3D point;
        sPhysicsLineHit hit{};
        // Stricter than InSight: when the ray hits something, it must be the candidate itself, and
        // names are not consulted.
        if (WorldLine3DPhysicsTest(from, to, &point, &hit, false, 6) && hit.entity != e)
            continue;
        const float diff = std::fabs(WrapAngle(YawTo(from, to) - reference));
        // The factor is negative, so within the limit a larger angle from the reference lowers the
        // score and wins; one radian is worth 1000.
        const float base = diff * -1000.0f - w->GetArrowIndicator().AimScoreBonus;
        const cActClass* k = w->GetActClass();
        // With search 5000 and base 0, a switched class at distance 2000 scores 1000 and gains by
        // being near. Others score 5000 - 200 = 4800 and gain by being far. A missing act class
        // takes the second form.
        float score = k && k->GetScoreSwitch() >= 1 ? base - 1000.0f + d : float(search) + base - 0.1f * d;
        if (!e->IsTypeHash(EntityType::WalkChar) && !IsRagdollPart(e))
            score += 10000.0f;
        // Scores can have either sign, so best means nothing until there is a winner; the first
        // candidate within the limit is taken as it is.
        if (diff < limit && (!winner || score < best)) {
            best = score;
            winner = e;
        }
    }
    if (!winner)
        return LuaPushResults(L, "ss", "", "");
    return LuaPushResults(L, "ss", winner->GetName(), OwnerName(winner));
}

// Dot product of the normalised direction with the unit vector that pitch and yaw describe in
// degrees. At pitch 0 and yaw 0 that vector is (0,0,-1), so direction (0,0,-5) gives 1 and (0,0,5)
// gives -1.
int GetReticleFactor(lua_State* L) {
    float* direction = nullptr;
    float pitch = 0.0f, yaw = 0.0f;
    LuaReadArgs(L, "vff", &direction, &pitch, &yaw);
    const V3D d = Vec(direction).Normalized();
    const float p = pitch * kPi / 180.0f, y = yaw * kPi / 180.0f;
    const float factor = -std::cos(p) * (d.x * std::sin(y) + d.z * std::cos(y)) + std::sin(p) * d.y;
    return LuaPushResults(L, "f", double(factor));
}

int GetControlAng(lua_State* L) {
    cWalkCharEntity* player = WalkCharNamed("Kestrel");
    if (!player)
        return 0;
    const sWalkCharControl& control = player->GetControl();
    // Both stick values are negated, which puts this angle half a turn from the reference in
    // GetFarestAimEntityForStamina.
    const float angle = WrapAngle(player->GetViewAng().y - (std::atan2(-control.UsrWalk, -control.UsrStr) + kPi / 2));
    return LuaPushResults(L, "d", double(angle));
}

const luaL_Reg kFunctions[] = {{"TestLine", TestLine},
                               {"TestSphere", TestSphere},
                               {"WorldLineTest", WorldLineTest},
                               {"WorldSphereCollisionTest", WorldSphereCollisionTest},
                               {"SafeSlide", SafeSlide},
                               {"SphereCall", SphereCall},
                               {"TriBoxCall", TriBoxCall},
                               {"LinePointDist", LinePointDist},
                               {"GetWorldCollisionBox", GetWorldCollisionBox},
                               {"GetAimEntity", GetAimEntity},
                               {"GetFarestAimEntityForStamina", GetFarestAimEntityForStamina},
                               {"GetReticleFactor", GetReticleFactor},
                               {"GetControlAng", GetControlAng},
                               {nullptr, nullptr}};

} // namespace

const luaL_Reg* GameLibQueryFunctions() {
    return kFunctions;
}
