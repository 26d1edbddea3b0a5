// cTriggerAreaEntity ("Area"): a trigger volume that is also one node of the
// AI's graph of the level.
//
// An area links to up to eight neighbouring areas (entity references, so a
// deleted area empties every link to it), holds the helper points whose
// positions lie inside it (newest first) and sits in one process-wide list
// of areas, newest first, which FindTriggerAreaAt walks.
#pragma once

#include "Entities/TriggerEntity.h"
#include "Global/Script/ScriptMembers.h"

#include <cstdint>

class cGameHelper;

// FNV-1a of "Area".
const uint32_t AreaTypeHash = 0x1DB5D664;

class cTriggerAreaEntity : public cTriggerEntity {
    SCRIPT_CLASS_DECLARE(cTriggerAreaEntity)

public:
    enum { LINKS = 8, LINK_NAME_MAX = 255 };

    cTriggerAreaEntity(const char* name, float x, float y, float z);
    ~cTriggerAreaEntity() override;

    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    const char* GetTypeName() const override { return "Area"; }
    const char* GetEntityTypeName() const override { return "Area"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == AreaTypeHash || cTriggerEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void DrawDebug(uint32_t colour, bool labels, int blinkBox) override;
    void FireOnEnter(int slot) override { cTriggerEntity::FireOnEnter(slot); }

    // Null for an index of 8 or more and for an empty link.
    cTriggerAreaEntity* GetLink(int index) const;
    cGameHelper* GetFirstHelper() const;
    // The next (older) area of the global list.
    cTriggerAreaEntity* GetNextArea() const;
    cLinkNode* GetHelperList() { return &m_helpers; }

    // Two-way link with the named area; false (logged) for a name that is no
    // area or when either side is full.
    bool AddLink(const char* name);
    // One-way links from newline-separated names; names of no area are skipped.
    void SetLinks(const char* text);
    // The linked areas' names joined by newlines; one shared buffer.
    const char* GetLinksText() const;

    float enemyOutsideTimeout = 2.0f;

private:
    EntityRef m_links[LINKS];
    cLinkNode m_areaNode;
    cLinkNode m_helpers;
};

cEntity* MakeTriggerAreaEntity(const char* name, float x, float y, float z);
// The world's factory row for "Area".
void InstallTriggerAreaClass();

// The newest area, or null.
cTriggerAreaEntity* GetFirstTriggerArea();
// The newest active area whose volume holds the point, or null.
cTriggerAreaEntity* FindTriggerAreaAt(const V3D& point);
// Every area active or inactive.
void EnableAreaTeamsTo(bool active);
