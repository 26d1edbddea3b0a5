// Trigger areas (see TriggerArea.h).
#include "AI/Generic/TriggerArea.h"
#include "AI/Generic/GameHelper.h"

#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstring>
#include <string>

namespace {

// The head sets itself up on first use, with its owner doubling as the "done" mark, so areas can
// be linked in at any time. Its element stays null, and that is how the walks over the areas
// recognise the end.
cLinkNode& AreaList() {
    static cLinkNode head;
    if (!head.owner)
        head.InitHead(&head);
    return head;
}

// The constructor stores the element as a cEntity pointer, so it is read back as that type before
// the cast down to the area.
cTriggerAreaEntity* AreaOf(const cLinkNode* node) {
    return static_cast<cTriggerAreaEntity*>(static_cast<cEntity*>(node->element));
}

// The type hash is checked before the cast, so an entity of another class gives null, as a null
// entity does.
cTriggerAreaEntity* AsArea(cEntity* entity) {
    return entity && entity->IsTypeHash(AreaTypeHash) ? static_cast<cTriggerAreaEntity*>(entity) : nullptr;
}

cTriggerAreaEntity* FindArea(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? AsArea(world->FindEntity(name)) : nullptr;
}

// A link whose area has been deleted reads as empty, so its slot is found again here.
int FirstFreeLink(const EntityRef* links) {
    for (int i = 0; i < cTriggerAreaEntity::LINKS; ++i)
        if (!links[i].Get())
            return i;
    return -1;
}

// "Link" or "oLink" (prefix) and exactly two digits; -1 otherwise.
int LinkNumber(const char* name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0)
        return -1;
    const char* d = name + n;
    // The tests run left to right and stop at the terminator, so a short name is not read past its
    // end. "Link07" gives 7, while "Link7" and "Links" give -1.
    if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2])
        return -1;
    return (d[0] - '0') * 10 + (d[1] - '0');
}

} // namespace

SCRIPT_CLASS_DEFINE(cTriggerAreaEntity, "cTriggerEntity") {
    (void)scriptClass; // its names are served by its own access operations
}

cTriggerAreaEntity::cTriggerAreaEntity(const char* name, float x, float y, float z) : cTriggerEntity(name, x, y, z) {
    SetScriptClass(GetScriptClass());
    // Stored as cEntity because AreaOf casts back through that type.
    m_areaNode.element = static_cast<cEntity*>(this);
    m_helpers.InitHead(this);
    AreaList().AddHead(&m_areaNode);
}

cTriggerAreaEntity::~cTriggerAreaEntity() {
    // The helpers stay, without area.
    m_helpers.Clear();
    // Without this the global list would keep a node inside freed memory, and the next walk would
    // run into it.
    m_areaNode.Unlink();
    for (EntityRef& link : m_links)
        link.Reset();
}

bool cTriggerAreaEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "Area")) || cTriggerEntity::IsTypeName(typeName);
}

cTriggerAreaEntity* cTriggerAreaEntity::GetLink(int index) const {
    if (index < 0 || index >= LINKS)
        return nullptr;
    return AsArea(m_links[index].Get());
}

cGameHelper* cTriggerAreaEntity::GetFirstHelper() const {
    return cGameHelper::FromNode(m_helpers.next);
}

cTriggerAreaEntity* cTriggerAreaEntity::GetNextArea() const {
    const cLinkNode* next = m_areaNode.next;
    return next->element ? AreaOf(next) : nullptr;
}

// Both free slots are looked up before either is written, so a failure leaves the two areas as
// they were and no half link is made.
bool cTriggerAreaEntity::AddLink(const char* name) {
    cTriggerAreaEntity* other = FindArea(name);
    if (!other) {
        DebugPrintf("ERROR in Area '%s' : Link '%s' not found \n", GetName(), name ? name : "");
        return false;
    }
    const int mine = FirstFreeLink(m_links);
    if (mine < 0) {
        DebugPrintf("ERROR : Area '%s' Full of links\n", GetName());
        return false;
    }
    const int theirs = FirstFreeLink(other->m_links);
    if (theirs < 0) {
        DebugPrintf("ERROR : Area '%s' Full of links\n", other->GetName());
        return false;
    }
    // AttachRef is called on the entity to be pointed at and is given the reference to fill, so
    // each area goes into the other's slot.
    other->AttachRef(&m_links[mine]);
    AttachRef(&other->m_links[theirs]);
    return true;
}

// Replaces the whole set, and null just empties it. The other areas' links back to this one are
// not touched.
void cTriggerAreaEntity::SetLinks(const char* text) {
    for (EntityRef& link : m_links)
        link.Reset();
    if (!text)
        return;
    int made = 0;
    const char* p = text;
    while (made < LINKS) {
        const char* end = std::strchr(p, '\n');
        std::string name = end ? std::string(p, size_t(end - p)) : std::string(p);
        if (end && name.size() > LINK_NAME_MAX) {
            DebugPrintf("Area '%s' : link name of %u characters cut to %d\n", GetName(), unsigned(name.size()),
                        LINK_NAME_MAX);
            name.resize(LINK_NAME_MAX);
        }
        // The count moves on only when an area is found, so the links stay packed from slot 0:
        // "A\n\nB" puts A in slot 0 and B in slot 1.
        if (cTriggerAreaEntity* area = name.empty() ? nullptr : FindArea(name.c_str()))
            area->AttachRef(&m_links[made++]);
        if (!end)
            break;
        p = end + 1;
    }
}

const char* cTriggerAreaEntity::GetLinksText() const {
    // The text lives in a static buffer, so a returned pointer holds only until the next call on
    // any area.
    static std::string text;
    text.clear();
    for (int i = 0; i < LINKS; ++i) {
        const cEntity* e = m_links[i].Get();
        if (!e)
            break;
        if (i)
            text += '\n';
        text += e->GetName();
    }
    return text.c_str();
}

bool cTriggerAreaEntity::AccessFloat(const char* name, double* value, bool set) {
    if (!std::strcmp(name, "EnemyOutsideTimeout")) {
        if (set)
            enemyOutsideTimeout = float(*value);
        else
            *value = enemyOutsideTimeout;
        return true;
    }
    return cTriggerEntity::AccessFloat(name, value, set);
}

bool cTriggerAreaEntity::AccessString(const char* name, const char** value, bool set) {
    if (!std::strcmp(name, "AddLink")) {
        if (!set)
            return false;
        // The name counts as handled even if the link could not be made; AddLink has logged the
        // reason by then.
        AddLink(*value);
        return true;
    }
    if (!std::strcmp(name, "Links")) {
        if (set)
            SetLinks(*value);
        else
            *value = GetLinksText();
        return true;
    }
    // Numbered links can only be read, and a write goes on to the base class. A number past the
    // last slot, such as "Link09", reads as an empty string.
    const int n = set ? -1 : LinkNumber(name, "Link");
    if (n >= 0) {
        const cEntity* e = n < LINKS ? m_links[n].Get() : nullptr;
        *value = e ? e->GetName() : "";
        return true;
    }
    return cTriggerEntity::AccessString(name, value, set);
}

bool cTriggerAreaEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set) {
        if (!std::strcmp(name, "oFirstHelper")) {
            *value = GetFirstHelper();
            return true;
        }
        const int n = LinkNumber(name, "oLink");
        if (n >= 0) {
            *value = GetLink(n);
            return true;
        }
    } else if (!std::strcmp(name, "oFirstHelper")) {
        // Refused here, so a write to this name does not reach the base class.
        return false;
    }
    return cTriggerEntity::AccessObject(name, value, set);
}

void cTriggerAreaEntity::DrawDebug(uint32_t colour, bool labels, int blinkBox) {
    // The lines to the linked areas belong to the engine's debug line hook,
    // which draws nothing in this configuration: the boxes are all there is.
    cTriggerEntity::DrawDebug(colour, labels, blinkBox);
}

cEntity* MakeTriggerAreaEntity(const char* name, float x, float y, float z) {
    return new cTriggerAreaEntity(name, x, y, z);
}

void InstallTriggerAreaClass() {
    cWorld::RegisterEntityClass(AreaTypeHash, &MakeTriggerAreaEntity);
}

cTriggerAreaEntity* GetFirstTriggerArea() {
    const cLinkNode* first = AreaList().next;
    return first->element ? AreaOf(first) : nullptr;
}

// Where active areas overlap, the newest one wins, because the walk starts at the newest and stops
// at the first match.
cTriggerAreaEntity* FindTriggerAreaAt(const V3D& point) {
    for (cTriggerAreaEntity* a = GetFirstTriggerArea(); a; a = a->GetNextArea())
        if (a->IsActive() && a->ContainsPoint(point))
            return a;
    return nullptr;
}

void EnableAreaTeamsTo(bool active) {
    for (cTriggerAreaEntity* a = GetFirstTriggerArea(); a; a = a->GetNextArea())
        a->SetActive(active);
}
