// The area manager's script members, methods and debug drawing.
#include "AI/Generic/AreaManager.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Generic/TriggerArea.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldGvars.h"

#include <cstring>

namespace {

// Maps script names onto the manager's state by comparing each name with fixed strings. An
// accessor reads or writes according to its set flag and answers true when it handled the name,
// false when it refuses it; names it does not know go to cBaseScriptType, except for floats and
// vectors. Some writes go through the manager's setters, the others straight into its fields.
// CallFunction checks the argument letters before it dispatches by name. DebugDraw stands apart:
// it walks the helper list and colours points by area, squad and target.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Indexed by eEvent, so both lists must keep the same order: entry 3, "onDeadend", is ON_DEADEND.
// AccessString applies the index directly to m_events.
const char* const kEventNames[cAreaManager::EVENTS] = {"onActualizeSide", "onActualizeMain", "onCrossroads",
                                                       "onDeadend",       "onSwitchSecond",  "onSwitchActual",
                                                       "onTeamSwitching", "onForceToAdvance"};
// Indexed by the ORDERS_ values. AccessInt answers the index itself, so a new order needs its name
// at the matching place.
const char* const kOrderNames[] = {"OrdersBack", "OrdersActual", "OrdersNext", "OrdersHold", "OrdersNear", "OrdersFar"};

// An object member's value on set: an entity, or null for none; false for any other object.
bool EntityArgument(cBaseScriptType* object, cEntity** entity) {
    *entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
    return !object || *entity;
}

// Stops at the first component that cannot be read, so after false the point may be partly filled
// and must be dropped. Two calls in a row take six arguments, as GetNodePointPos needs.
bool ReadPoint(cScriptArgs* in, V3D* point) {
    return in->ReadFloat(&point->x) && in->ReadFloat(&point->y) && in->ReadFloat(&point->z);
}

} // namespace

bool cAreaManager::AccessBool(const char* name, bool* value, bool set) {
    bool* field = nullptr;
    if (Is(name, "bMainReady"))
        field = &m_mainReady;
    else if (Is(name, "bSecondReady"))
        field = &m_secondReady;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    // Reads take the field, but writes must pass through the setters with events set to true; the
    // plain field path above would bypass them.
    const bool actual = Is(name, "bCallonSwitchActual");
    if (actual || Is(name, "bCallonSwitchSecond")) {
        if (!set)
            *value = actual ? m_switchActual : m_switchSecond;
        else if (actual)
            SetCallonSwitchActual(*value, true);
        else
            SetCallonSwitchSecond(*value, true);
        return true;
    }
    bool answer;
    if (Is(name, "bCanNext") || Is(name, "bCanPrev"))
        answer = false;
    else if (Is(name, "bMainAlpha"))
        answer = m_mainAlpha;
    else if (Is(name, "bAlphaCanOrders"))
        answer = AlphaCanOrders();
    else if (Is(name, "bOmegaCanOrders"))
        answer = OmegaCanOrders();
    else if (Is(name, "bMainCanOrders"))
        answer = MainCanOrders();
    else if (Is(name, "bSideCanOrders"))
        answer = SideCanOrders();
    else
        return cBaseScriptType::AccessBool(name, value, set);
    // Names that get this far have computed answers, so a write is refused.
    if (set)
        return false;
    *value = answer;
    return true;
}

bool cAreaManager::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "TeamOrders")) {
        if (set)
            SetTeamOrders(*value);
        else
            *value = m_teamOrders;
        return true;
    }
    // MainOrders is stored as it comes, whereas TeamOrders goes through SetTeamOrders.
    if (Is(name, "MainOrders")) {
        if (set)
            m_mainOrders = *value;
        else
            *value = m_mainOrders;
        return true;
    }
    // The order names act as read-only constants: a script reads OrdersNext as 2 and can then
    // assign that to TeamOrders.
    for (int i = 0; i <= ORDERS_FAR; ++i) {
        if (Is(name, kOrderNames[i])) {
            if (set)
                return false;
            *value = i;
            return true;
        }
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

// Refuses every name without asking cBaseScriptType, so a float member of the base class cannot be
// reached through the manager.
bool cAreaManager::AccessFloat(const char* name, double* value, bool set) {
    (void)name, (void)value, (void)set;
    return false;
}

// As with floats, the base class is not asked. Scripts get positions from the methods GetActualPos
// and GetSecondPos instead.
bool cAreaManager::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    (void)name, (void)x, (void)y, (void)z, (void)set;
    return false;
}

bool cAreaManager::AccessString(const char* name, const char** value, bool set) {
    for (int i = 0; i < EVENTS; ++i) {
        if (!Is(name, kEventNames[i]))
            continue;
        // Writing an event member chooses its handler by function name; reading gives the
        // handler's name back.
        if (set)
            m_events[i].SetFunc(*value);
        else
            *value = m_events[i].GetName();
        return true;
    }
    // This string names the second squad's area, taken from m_secondTeam; the squad's own list
    // name is SideName below.
    if (Is(name, "SecondTeam")) {
        if (set)
            SetSecondAreaByName(*value);
        else
            *value = GetSecondName();
        return true;
    }
    const char* answer;
    if (Is(name, "Actual"))
        answer = GetActualName();
    else if (Is(name, "Previous"))
        answer = GetPreviousName();
    else if (Is(name, "MainName"))
        answer = m_mainAlpha ? "Alpha" : "Omega";
    else if (Is(name, "SideName"))
        answer = m_mainAlpha ? "Omega" : "Alpha";
    else
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        return false;
    *value = answer;
    return true;
}

bool cAreaManager::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oSecondTeam")) {
        if (!set) {
            *value = m_secondTeam.Get();
            return true;
        }
        cEntity* entity;
        if (!EntityArgument(*value, &entity))
            return false;
        // Null is accepted but changes nothing, so a script cannot clear the second squad's area
        // this way.
        if (entity)
            SetSecondAreaEntity(entity);
        return true;
    }
    const bool main = Is(name, "oMainTarget");
    if (main || Is(name, "oSecondTarget")) {
        EntityRef& target = main ? m_mainTarget : m_secondTarget;
        if (!set) {
            *value = target.Get();
            return true;
        }
        cEntity* entity;
        if (!EntityArgument(*value, &entity))
            return false;
        if (entity) {
            if (main)
                SetMainTarget(entity);
            else
                SetSecondTarget(entity);
        } else if (target.Get()) {
            // Clearing counts as losing the target, so the squad's invalid flag goes up with it.
            // That happens only if a target was still there; a second null write does nothing.
            target.Reset();
            (main ? m_mainInvalid : m_secondInvalid) = true;
        }
        return true;
    }
    cBaseScriptType* answer;
    // Each read of oNewHelper creates another helper, so a script must keep the object it gets.
    // The set test has to stand here because the refusal comes only after the answer is worked
    // out.
    if (Is(name, "oNewHelper"))
        answer = set ? nullptr : CreateHelper();
    else if (Is(name, "oFirstHelper"))
        answer = GetFirstHelper();
    else if (Is(name, "oActual"))
        answer = m_actual.Get();
    else if (Is(name, "oPrevious"))
        answer = m_previous.Get();
    else
        return cBaseScriptType::AccessObject(name, value, set);
    if (set)
        return false;
    *value = answer;
    return true;
}

// The table is both the list of known methods and their signatures, one letter per argument: f for
// a float, i for an int, o for an object. The branches read the arguments in that same order, so a
// signature change must be made in both places.
int cAreaManager::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[][2] = {
        {"GetNodePointPos", "ffffff"}, {"GetActualPos", ""},
        {"GetSecondPos", ""},          {"GetArea", "fff"},
        {"SetActual", "fff"},          {"SetSecond", "fff"},
        {"InvalidateMainTarget", ""},  {"InvalidateSecondTarget", ""},
        {"TargetIsObject", "o"},       {"TargetIsEnemy", "o"},
        {"ValidMainTarget", "o"},      {"ValidSecondTarget", "o"},
        {"isMainTeam", "o"},           {"isSecondTeam", "o"},
        {"SetMainAIAdvices", "ii"},    {"SetSecondAIAdvices", "ii"},
    };
    const char* letters = nullptr;
    for (const auto& m : kMethods)
        if (Is(name, m[0]))
            letters = m[1];
    if (!letters)
        return cBaseScriptType::CallFunction(name, args, state);
    // Null arguments only ask whether the method exists: the answer is 1 and nothing runs.
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return 0;
    if (Is(name, "GetNodePointPos")) {
        V3D origin, angles, out;
        if (!ReadPoint(&in, &origin) || !ReadPoint(&in, &angles))
            return 0;
        // Scripts pass degrees and the order point is computed from radians: 90 becomes about
        // 1.571.
        const float toRad = 0.017453292519943295f;
        if (ComputeOrderPoint(origin, angles * toRad, &out))
            return ScriptPushResults(state, "fff", double(out.x), double(out.y), double(out.z));
        return 0;
    }
    if (Is(name, "GetActualPos") || Is(name, "GetSecondPos")) {
        V3D p;
        const bool has = Is(name, "GetActualPos") ? GetActualPos(&p) : GetSecondPos(&p);
        return has ? ScriptPushResults(state, "fff", double(p.x), double(p.y), double(p.z)) : 0;
    }
    if (Is(name, "GetArea") || Is(name, "SetActual") || Is(name, "SetSecond")) {
        V3D p;
        if (!ReadPoint(&in, &p))
            return 0;
        // GetArea is the case left over; at a point where no area is found it pushes nothing.
        if (Is(name, "SetActual"))
            SetActual(p);
        else if (Is(name, "SetSecond"))
            SetSecond(p);
        else if (cTriggerAreaEntity* area = FindTriggerAreaAt(p))
            return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(area));
        return 0;
    }
    if (Is(name, "InvalidateMainTarget") || Is(name, "InvalidateSecondTarget")) {
        if (Is(name, "InvalidateMainTarget"))
            InvalidateMainTarget();
        else
            InvalidateSecondTarget();
        return 0;
    }
    // Both flags are overwritten on each call, so passing 0 and 1 sets the advice and also clears
    // an invalid mark that was still waiting.
    if (Is(name, "SetMainAIAdvices") || Is(name, "SetSecondAIAdvices")) {
        int invalid = 0, advice = 0;
        if (!in.ReadInt(&invalid) || !in.ReadInt(&advice))
            return 0;
        if (Is(name, "SetMainAIAdvices"))
            SetMainInvalidAdvice(invalid != 0, advice != 0);
        else
            SetSecondInvalidAdvice(invalid != 0, advice != 0);
        return 0;
    }
    // The six methods left all take one object. Null goes on as a null entity, while an object
    // that is not an entity ends the call without a result. The final else relies on isSecondTeam
    // being the only name remaining, so a new table entry needs its own branch before it.
    cBaseScriptType* object = nullptr;
    if (!in.ReadObject(&object))
        return 0;
    cEntity* entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
    if (object && !entity)
        return 0;
    bool answer;
    if (Is(name, "TargetIsObject"))
        answer = TargetIsObject(entity);
    else if (Is(name, "TargetIsEnemy"))
        answer = TargetIsEnemy(entity);
    else if (Is(name, "ValidMainTarget"))
        answer = IsValidMainTarget(entity);
    else if (Is(name, "ValidSecondTarget"))
        answer = IsValidSecondTarget(entity);
    else if (Is(name, "isMainTeam"))
        answer = GetSquadOf(entity) == 1;
    else
        answer = GetSquadOf(entity) == 2;
    return ScriptPushResults(state, "b", int(answer));
}

// Draws nothing until both squads have an area, not even blocked points. Colours are ARGB: an area
// shared by the squads is yellow, otherwise the main squad's is green and the second's red.
void cAreaManager::DebugDraw() {
    cTriggerAreaEntity* actual = GetActualArea();
    cTriggerAreaEntity* second = GetSecondArea();
    if (!actual || !second)
        return;
    const bool same = actual == second;
    if (same) {
        actual->DrawDebug(0xFFFFFF00u, false, -1);
    } else {
        actual->DrawDebug(0xFF00FF00u, false, -1);
        second->DrawDebug(0xFFFF0000u, false, -1);
    }
    cWorld* world = GetWorld();
    const float now = world ? world->GetTimer().GetTime() : 0.0f;
    // Changes four times per second of world time: at 1.3 seconds the product 5.2 is cut to 5,
    // which is odd, so beat is true.
    const bool beat = (static_cast<long long>(now * 4.0f) & 1) != 0;
    const uint32_t mainBits = m_mainAlpha ? cHelperFPS::MEMBER_ALPHA : cHelperFPS::MEMBER_OMEGA;
    // The second squad gets every member bit the main one lacks, so the two masks never overlap.
    const uint32_t secondBits = cHelperFPS::MEMBER_ALL & ~mainBits;
    const uint32_t shown = uint32_t(ReadIntGvar("ShowHelperTypePath"));
    // A squad draws its specific points while it follows the player, its
    // all-member points while it is held.
    auto squadShows = [](uint32_t mask, uint32_t bits, bool following) {
        return (mask & bits) && (following ? mask != cHelperFPS::MEMBER_ALL : mask == cHelperFPS::MEMBER_ALL);
    };
    for (cGameHelper* h = GetFirstHelper(); h; h = h->GetNext()) {
        cHelperFPS* f = dynamic_cast<cHelperFPS*>(h);
        if (!f)
            continue;
        cTriggerAreaEntity* area = f->GetArea();
        // A blocked point, or one sharing a bit with ShowHelperTypePath, is drawn wherever it is.
        // Any other must lie in a squad's area and pass that squad's rule: with two distinct
        // areas, an all-member point in the main one shows only while m_switchActual is false.
        const bool drawn = f->blocked || (area == actual && squadShows(f->memberMask, mainBits, m_switchActual)) ||
                           (area == second && squadShows(f->memberMask, secondBits, m_switchSecond)) ||
                           (f->memberMask & shown);
        if (!drawn)
            continue;
        uint32_t colour;
        if (f->blocked || !area)
            colour = beat ? 0xFFFFFF00u : 0xFFFF0000u;
        else if (area == actual)
            colour = same ? 0xFFFFFF00u : 0xFF00FF00u;
        else if (area == second)
            colour = 0xFFFF0000u;
        else
            colour = 0xFF0000FFu;
        cEntity* owner = f->GetOwner();
        // Ownership by a target overrides the area colours, and the second target wins if both
        // squads share one. On the beat red turns magenta and green turns cyan. Without the owner
        // test, an unowned point would match an empty target, since both are null.
        if (owner && owner == m_secondTarget.Get())
            colour = 0xFFFF0000u | (beat ? 0xFFu : 0u);
        else if (owner && owner == m_mainTarget.Get())
            colour = 0xFF00FF00u | (beat ? 0xFFu : 0u);
        f->DebugDraw(colour, true);
    }
}
