// Helper points (see GameHelper.h).
#include "AI/Generic/GameHelper.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/AreaManager.h"
#include "AI/Generic/TriggerArea.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"

#include <cstring>

namespace {

// Implements points that sit in up to three linked lists at once, the manager's, one trigger
// area's and one living entity's, each through its own node. Placing a point files it under the
// area found there, and deletion is requested from the manager instead of done on the spot.
// cHelperFPS adds a member mask, parapet data and two-way patrol links, which its destructor must
// undo while the manager's lists can still be walked. Its script accessors try their own names
// first, then those of cGameHelper. Debug drawing also warns about points without an area or a
// matching neighbour.
const float kDegToRad = 0.017453292519943295f;
const float kRadToDeg = 57.29577951308232f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Without a world the time is 0, so OddBeat answers false and nothing blinks.
float WorldTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// True on the odd beats of (world time x rate).
bool OddBeat(float rate) {
    // At rate 16 and time 1.2 the product 19.2 is cut to 19, which is odd; the answer changes
    // every sixteenth of a second.
    return (static_cast<long long>(WorldTime() * rate) & 1) != 0;
}

// A method's existence query answers 1; a call must carry exactly these letters.
int MethodCall(const sArgCollection* args, const char* letters, bool* run) {
    *run = false;
    if (!args)
        return 1;
    // A mismatch answers 0 with run still false, so the caller returns without acting.
    cScriptArgs in(args);
    *run = in.Match(letters);
    return 0;
}

// Zero stops the "NO AREA" and "NO LINK" warnings in cHelperFPS::DebugDraw; the shapes and member
// names are drawn regardless.
int g_drawHelperDebugPath = 1;
cIGvar DrawHelperDebugPathGvar("DrawHelperDebugPath", &g_drawHelperDebugPath, 0,
                               "Shows an specific heper type mask path.");

} // namespace

int DrawHelperDebugPathValue() {
    return g_drawHelperDebugPath;
}

// cGameHelper --------------------------------------------------------------------------

cGameHelper::cGameHelper() {
    // All three nodes carry the same pointer, so whichever list is walked, a node leads back to
    // its helper.
    void* self = ElementOf(this);
    m_managerNode.element = self;
    m_areaNode.element = self;
    m_ownerNode.element = self;
    m_userLink.SetOwner(self);
}

cGameHelper::~cGameHelper() {
    // The nodes are part of this object, so each must leave its list before the memory goes; a
    // neighbour would otherwise keep pointing into it.
    m_userLink.Disconnect();
    m_ownerNode.Unlink();
    m_areaNode.Unlink();
    m_managerNode.Unlink();
}

V3D cGameHelper::GetUserPosition() const {
    V3D p;
    // Either step may be missing: with no AI linked, or an AI without an entity, the result is a
    // default-constructed V3D.
    if (const cAIObject* ai = GetUserAI())
        if (const cEntity* e = ai->GetUserEntity())
            e->GetPosition(&p);
    return p;
}

void cGameHelper::SetPosition(const V3D& position) {
    m_position = position;
    cTriggerAreaEntity* area = FindTriggerAreaAt(position);
    // The node can be in one area list at a time, so it leaves the old one first. Where no area is
    // found the helper stays in none. A loop over an area's helpers must fetch the next one before
    // moving the current one, because this call changes the links it follows.
    m_areaNode.Unlink();
    if (area)
        area->GetHelperList()->AddHead(&m_areaNode);
}

// Only hands the helper to the manager's deletion queue; without a manager nothing happens.
void cGameHelper::Delete() {
    if (cAreaManager* manager = GetManager())
        manager->QueueHelperDeletion(this);
}

void cGameHelper::DebugDraw(uint32_t colour, bool showText) {
    (void)showText;
    DrawDebugSphere(m_position, 50.0f, colour, 5, 5);
}

cTriggerAreaEntity* cGameHelper::GetArea() const {
    // The cast goes through cEntity on the way down and is unchecked, so the owner of an area's
    // helper list must have been stored as a cEntity pointer. A null owner stays null.
    return static_cast<cTriggerAreaEntity*>(static_cast<cEntity*>(m_areaNode.owner));
}

bool cGameHelper::IsPlayerInside() const {
    cWorld* world = GetWorld();
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    if (!player)
        return false;
    V3D p;
    player->GetPosition(&p);
    double radius = 0.0;
    player->AccessFloat("Radius", &radius, false);
    const V3D d = p - m_position;
    // Inside means within twice the player's radius, compared as squares to spare a root. With
    // radius 40 the reach is 80: an offset of (60, 0, 50) gives 6100 against 6400 and counts as
    // inside. If no radius is delivered it stays 0 and only the exact position matches.
    const float reach = 2.0f * float(radius);
    return d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach;
}

void cGameHelper::SetOwner(cEntity* entity) {
    // Unlinking comes before the checks, so passing null, an entity that is not hittable or one
    // without life leaves the helper with no owner, not with its old one.
    m_ownerNode.Unlink();
    if (!entity || !entity->IsHittable())
        return;
    if (cWithLifeEntity* living = dynamic_cast<cWithLifeEntity*>(entity))
        living->GetOwnedHelpers()->AddHead(&m_ownerNode);
}

bool cGameHelper::AccessBool(const char* name, bool* value, bool set) {
    if (name[0] != 'b')
        return cBaseScriptType::AccessBool(name, value, set);
    const bool linked = Is(name, "bIsLinked");
    if (linked || Is(name, "bIsPlayerInside")) {
        if (set)
            return false;
        *value = linked ? GetUserAI() != nullptr : IsPlayerInside();
        return true;
    }
    // Unknown names starting with b end here and never reach cBaseScriptType; only other names are
    // passed on above.
    return false;
}

bool cGameHelper::AccessInt(const char* name, int* value, bool set) {
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cGameHelper::AccessFloat(const char* name, double* value, bool set) {
    (void)name, (void)value, (void)set;
    return false;
}

bool cGameHelper::AccessString(const char* name, const char** value, bool set) {
    (void)name, (void)value, (void)set;
    return false;
}

bool cGameHelper::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos")) {
        if (set) {
            SetPosition(V3D(float(*x), float(*y), float(*z)));
        } else {
            const V3D p = GetPosition();
            *x = p.x, *y = p.y, *z = p.z;
        }
        return true;
    }
    if (Is(name, "Ang")) {
        if (set) {
            // Angles are kept in radians and shown to scripts in degrees: 90 is stored as about
            // 1.571 and converted back on reading.
            SetAngles(V3D(float(*x) * kDegToRad, float(*y) * kDegToRad, float(*z) * kDegToRad));
        } else {
            const V3D a = GetAngles();
            *x = double(a.x) * kRadToDeg, *y = double(a.y) * kRadToDeg, *z = double(a.z) * kRadToDeg;
        }
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cGameHelper::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (name[0] != 'o')
        return cBaseScriptType::AccessObject(name, value, set);
    if (Is(name, "oOwner")) {
        if (!set) {
            *value = GetOwner();
            return true;
        }
        cEntity* entity = *value ? dynamic_cast<cEntity*>(*value) : nullptr;
        // A non-null object that is not an entity is refused before SetOwner, so the present owner
        // is kept. Null does get through and clears it.
        if (*value && !entity)
            return false;
        SetOwner(entity);
        return true;
    }
    cBaseScriptType* answer = nullptr;
    if (Is(name, "oNext"))
        answer = GetNext();
    else if (Is(name, "oNextTrigg"))
        answer = GetNextInArea();
    else if (Is(name, "oNextOwned"))
        answer = GetNextOwned();
    else if (Is(name, "oUsrLink") || Is(name, "oUsrLinkAI"))
        answer = GetUserAI() ? GetUserAI()->GetScriptObject() : nullptr;
    else if (Is(name, "oArea"))
        answer = GetArea();
    else
        return cBaseScriptType::AccessObject(name, value, set);
    // The list neighbours, user and area follow from other calls, so scripts can read them but not
    // assign them.
    if (set)
        return false;
    *value = answer;
    return true;
}

int cGameHelper::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "Del"))
        return cBaseScriptType::CallFunction(name, args, state);
    bool run = false;
    const int answer = MethodCall(args, "", &run);
    // Runs only for a real call without arguments; an existence query gets its 1 and deletes
    // nothing.
    if (run)
        Delete();
    return answer;
}

// cHelperFPS ---------------------------------------------------------------------------

namespace {

struct MaskMember {
    const char* name;
    uint32_t bits;
};
// An entry may cover several bits: writing true sets them all, writing false clears them all, and
// reading answers true only when all are present.
const MaskMember kMaskMembers[] = {
    {"bMEMBER_ALL", cHelperFPS::MEMBER_ALL},       {"bMEMBER_ALPHA", cHelperFPS::MEMBER_ALPHA},
    {"bMEMBER_OMEGA", cHelperFPS::MEMBER_OMEGA},   {"bMEMBER_TAVISH", cHelperFPS::MEMBER_TAVISH},
    {"bMEMBER_DREE", cHelperFPS::MEMBER_DREE},     {"bMEMBER_QUORVIN", cHelperFPS::MEMBER_QUORVIN},
    {"bMEMBER_ELBRIN", cHelperFPS::MEMBER_ELBRIN}, {"bMEMBER_TESSOK", cHelperFPS::MEMBER_TESSOK},
    {"bMEMBER_ULVEY", cHelperFPS::MEMBER_ULVEY},
};

// The position in this array is the parapetType value, so the order must match the PARAPET_
// constants. AccessBool looks the names up with a leading b, AccessInt without it.
const char* const kParapetNames[] = {"PARAPET_NONE", "PARAPET_DOWN", "PARAPET_CORNER_LEFT", "PARAPET_CORNER_RIGHT"};

// Every helper of the manager's two lists.
template <class F> void ForEachHelper(cAreaManager* manager, F f) {
    if (!manager)
        return;
    // Queued helpers are included because they can still hold patrol links. The lists are circular
    // and end at their head. The next node is read after f returns, so f must not unlink or free
    // the helper it is given.
    cLinkNode* heads[] = {manager->GetHelperList(), manager->GetDeletionList()};
    for (cLinkNode* head : heads)
        for (cLinkNode* n = head->next; n != head; n = n->next)
            f(cGameHelper::FromNode(n));
}

} // namespace

cHelperFPS::~cHelperFPS() {
    // Closes the gap in the chain: with A, B, C in a row, deleting B makes A's next C and C's
    // previous A.
    if (m_nextPatrol)
        m_nextPatrol->m_prevPatrol = m_prevPatrol;
    if (m_prevPatrol)
        m_prevPatrol->m_nextPatrol = m_nextPatrol;
    // One-sided links (a chain rewired from one end only) must not outlive this point.
    ForEachHelper(GetManager(), [this](cGameHelper* h) {
        cHelperFPS* p = dynamic_cast<cHelperFPS*>(h);
        if (!p || p == this)
            return;
        if (p->m_nextPatrol == this)
            p->m_nextPatrol = nullptr;
        if (p->m_prevPatrol == this)
            p->m_prevPatrol = nullptr;
    });
}

// Links both ends, or with null cuts both. Replacing one neighbour by another leaves the old one's
// back link in place: if A goes from B to C, B still names A as its previous point until it is
// relinked or A's destructor clears it.
bool cHelperFPS::SetNextPatrolPoint(cHelperFPS* point) {
    if (point == this)
        return false;
    if (point) {
        m_nextPatrol = point;
        point->m_prevPatrol = this;
    } else {
        if (m_nextPatrol)
            m_nextPatrol->m_prevPatrol = nullptr;
        m_nextPatrol = nullptr;
    }
    return true;
}

// Mirror of SetNextPatrolPoint, with the same refusal of itself and the same leftover link on a
// replaced neighbour.
bool cHelperFPS::SetPrevPatrolPoint(cHelperFPS* point) {
    if (point == this)
        return false;
    if (point) {
        m_prevPatrol = point;
        point->m_nextPatrol = this;
    } else {
        if (m_prevPatrol)
            m_prevPatrol->m_nextPatrol = nullptr;
        m_prevPatrol = nullptr;
    }
    return true;
}

void cHelperFPS::SetPosition(const V3D& position) {
    cGameHelper::SetPosition(position);
    V3D contact;
    // Start and end are the same point, so this tests a resting sphere of radius 50, the size
    // DebugDraw shows. The result replaces any value a script wrote through bErroneous.
    blocked = WorldSphereTest(position, position, 50.0f, &contact, 0x40A);
}

bool cHelperFPS::AccessBool(const char* name, bool* value, bool set) {
    if (name[0] != 'b')
        return cGameHelper::AccessBool(name, value, set);
    for (const MaskMember& m : kMaskMembers) {
        if (!Is(name, m.name))
            continue;
        if (set)
            memberMask = *value ? (memberMask | m.bits) : (memberMask & ~m.bits);
        else
            *value = (memberMask & m.bits) == m.bits;
        return true;
    }
    bool* flag = nullptr;
    if (Is(name, "bAdvance"))
        flag = &advance;
    else if (Is(name, "bIsPatrolPoint"))
        flag = &patrolPoint;
    else if (Is(name, "bDuck"))
        flag = &duck;
    else if (Is(name, "bErroneous"))
        flag = &blocked;
    if (flag) {
        if (set)
            *flag = *value;
        else
            *value = *flag;
        return true;
    }
    bool answer;
    // One shared bit is enough here, unlike bMEMBER_ALPHA and bMEMBER_OMEGA above, which need the
    // whole group.
    if (Is(name, "bisAlpha"))
        answer = (memberMask & MEMBER_ALPHA) != 0;
    else if (Is(name, "bisOmega"))
        answer = (memberMask & MEMBER_OMEGA) != 0;
    else if (Is(name, "bisParapetPoint"))
        answer = IsParapetPoint();
    else {
        // The name after its leading b is looked up among the parapet names: "bPARAPET_DOWN" finds
        // index 1 and is true if parapetType is 1. These are tests only, so a write is refused
        // below; the type is set through TypeParapet.
        int kind = -1;
        for (int i = 0; i < 4; ++i)
            if (name[1] && Is(name + 1, kParapetNames[i]))
                kind = i;
        if (kind < 0)
            return cGameHelper::AccessBool(name, value, set);
        answer = parapetType == kind;
    }
    if (set)
        return false;
    *value = answer;
    return true;
}

bool cHelperFPS::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "Member")) {
        if (set)
            memberMask = uint32_t(*value);
        else
            *value = int(memberMask);
        return true;
    }
    if (Is(name, "CornerView")) {
        if (set)
            cornerView = *value;
        else
            *value = cornerView;
        return true;
    }
    if (Is(name, "TypeParapet")) {
        if (set) {
            // The stored type must stay within the four named kinds; a write of 4 or -1 is refused
            // and the old value kept.
            if (*value < PARAPET_NONE || *value > PARAPET_CORNER_RIGHT)
                return false;
            parapetType = *value;
        } else {
            *value = parapetType;
        }
        return true;
    }
    // The names double as read-only constants, so a script can assign PARAPET_CORNER_LEFT, which
    // reads as 2, to TypeParapet.
    for (int i = 0; i < 4; ++i) {
        if (Is(name, kParapetNames[i])) {
            if (set)
                return false;
            *value = i;
            return true;
        }
    }
    return cGameHelper::AccessInt(name, value, set);
}

bool cHelperFPS::AccessFloat(const char* name, double* value, bool set) {
    if (Is(name, "timeToStay")) {
        if (set)
            timeToStay = float(*value);
        else
            *value = timeToStay;
        return true;
    }
    return cGameHelper::AccessFloat(name, value, set);
}

bool cHelperFPS::AccessString(const char* name, const char** value, bool set) {
    return cGameHelper::AccessString(name, value, set);
}

bool cHelperFPS::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    return cGameHelper::AccessVector3(name, x, y, z, set);
}

bool cHelperFPS::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const bool next = Is(name, "oNextPatrolPoint");
    if (!next && !Is(name, "oPrevPatrolPoint"))
        return cGameHelper::AccessObject(name, value, set);
    if (!set) {
        *value = next ? m_nextPatrol : m_prevPatrol;
        return true;
    }
    cHelperFPS* point = *value ? dynamic_cast<cHelperFPS*>(*value) : nullptr;
    // An object of another kind is refused and the link kept; null passes and cuts the link on
    // both sides.
    if (*value && !point)
        return false;
    // A link to the point itself is refused quietly: the access still succeeds.
    if (next)
        SetNextPatrolPoint(point);
    else
        SetPrevPatrolPoint(point);
    return true;
}

int cHelperFPS::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "DebugRender"))
        return cGameHelper::CallFunction(name, args, state);
    bool run = false;
    const int answer = MethodCall(args, "ifff", &run);
    if (!run)
        return answer;
    cScriptArgs in(args);
    int text = 0;
    float r = 0, g = 0, b = 0;
    if (!in.ReadInt(&text) || !in.ReadFloat(&r) || !in.ReadFloat(&g) || !in.ReadFloat(&b))
        return 0;
    // Components outside 0..255 would spill into their neighbours' bits.
    auto component = [](float v) -> uint32_t {
        const int i = ScriptNumberToInt(double(v));
        return uint32_t(i < 0 ? 0 : i > 255 ? 255 : i);
    };
    // Packs an opaque ARGB colour: red 255, green 128 and blue 0 give 0xFFFF8000. A component of
    // 300 has already been limited to 255.
    DebugDraw(0xFF000000u + component(r) * 65536u + component(g) * 256u + component(b), text != 0);
    return 0;
}

const char* cHelperFPS::MemberMaskName(uint32_t mask) {
    // Exact groups and single members get their own name. Bits outside MEMBER_ALL are ignored
    // here, but the tests after the switch look at the whole mask.
    switch (mask & MEMBER_ALL) {
    case 0:
        return "NONE";
    case MEMBER_TAVISH:
        return "TAVISH";
    case MEMBER_DREE:
        return "DREE";
    case MEMBER_QUORVIN:
        return "QUORVIN";
    case MEMBER_ALPHA:
        return "ALPHA";
    case MEMBER_ELBRIN:
        return "ELBRIN";
    case MEMBER_TESSOK:
        return "TESSOK";
    case MEMBER_ULVEY:
        return "ULVEY";
    case MEMBER_OMEGA:
        return "OMEGA";
    case MEMBER_ALL:
        return "ALL";
    default:
        break;
    }
    if (mask < 8)
        return "MIX_ALFA";
    // Reached by a mix of Omega members with no other bit set; a single foreign bit makes the
    // answer MIXED.
    if ((mask & MEMBER_OMEGA) && !(mask & ~uint32_t(MEMBER_OMEGA)))
        return "MIX_OMEGA";
    return "MIXED";
}

void cHelperFPS::DebugDraw(uint32_t colour, bool showText) {
    // A blocked point flashes by swapping to the inverted colour on odd beats, on top of any
    // blinking the caller does.
    if (blocked && OddBeat(16.0f))
        colour = ~colour;
    const V3D p = GetPosition();
    // The shape tells the kinds apart: advance points are spheres, the rest boxes of the same half
    // size.
    if (advance)
        DrawDebugSphere(p, 50.0f, colour, 5, 5);
    else
        DrawDebugBox(p - V3D(50, 50, 50), p + V3D(50, 50, 50), colour);
    // Drops a line of 130 units below the point, with a small cross 2 units above its lower end.
    DrawLine3D(p, p - V3D(0, 130, 0), colour);
    const V3D cross = p - V3D(0, 128, 0);
    DrawLine3D(cross + V3D(10, 0, 0), cross - V3D(10, 0, 0), colour);
    DrawLine3D(cross + V3D(0, 0, 10), cross - V3D(0, 0, 10), colour);
    CFont2D* font = GetDebugFontStyle();
    if (showText && font) {
        font->printFlags = 4;
        font->Printf3D(p + V3D(0, 50, 0), 1, "%s", MemberMaskName(memberMask));
    }
    // The rest is text only, so without a font there is nothing left to draw.
    if (!DrawHelperDebugPathValue() || !font)
        return;
    const uint32_t warn = OddBeat(16.0f) ? 0x800000u : 0x808000u;
    cTriggerAreaEntity* area = GetArea();
    if (!area) {
        // Patrol points, and parapet points that are not advance points, may lie outside every
        // area without a warning. An advance point gets one even if it has a parapet type.
        if (!patrolPoint && !(!advance && parapetType != PARAPET_NONE)) {
            font->colour = warn;
            font->Printf3D(p + V3D(0, 50, 0), 3, "%s", "NO AREA");
        }
        return;
    }
    if (!advance)
        return;
    for (int i = 0; i < cTriggerAreaEntity::LINKS; ++i) {
        cTriggerAreaEntity* linked = area->GetLink(i);
        // The first empty slot ends the search, so an area's links must be filled from slot 0
        // without gaps.
        if (!linked)
            break;
        bool found = false;
        for (cGameHelper* h = linked->GetFirstHelper(); h && !found; h = h->GetNextInArea()) {
            const cHelperFPS* f = dynamic_cast<const cHelperFPS*>(h);
            // The masks must be equal, not just overlap: an all-member advance point next door
            // does not satisfy one meant for Alpha alone.
            found = f && f->advance && f->memberMask == memberMask;
        }
        // The label is placed halfway to the linked area's first box, so an area without boxes has
        // no place for it and is skipped.
        if (found || linked->GetBoxCount() <= 0)
            continue;
        const V3D centre = linked->GetBoxPosition(0);
        font->colour = warn;
        font->Printf3D((p + centre) * 0.5f, 3, "%s", "NO LINK");
    }
}
