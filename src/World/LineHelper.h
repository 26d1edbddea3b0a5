// Traversal lines: the network of lines along which the player hangs from
// walls and balances on beams. Scripts build it after the level loads: nodes
// gathered in node groups, and segments joining two nodes. A group may ride
// on a node of an object entity's model, so its nodes, the segments between
// them and the entities parked on them follow moving scenery. The player asks
// the network for the nearest line of a kind, points along a line and moves
// along connected lines. The world owns one manager and refreshes it at the
// start of every update, paused or not.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptTypeArray.h"

class cLineHelperNodeGroup;

class cLineHelperNode : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "LineHelperNode"; }
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    cLineHelperNodeGroup* group = nullptr;
    V3D position;
    CName entityName;
    V3D delta;
    V3D entityDelta;
};

class cLineHelperNodeGroup : public cBaseScriptTypeArray<cLineHelperNode> {
public:
    const char* GetTypeName() const override { return "LineHelperNodeGroup"; }
    void Resize(int n) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    // The carrying object entity, cleared when it is gone or no longer an object entity.
    cEntity* GetCarrier();
    int GetModelNode() const { return m_node; }
    // All nodes, or only the given one or two, from the carrying model node.
    void RefreshNodes(cLineHelperNode* first = nullptr, cLineHelperNode* second = nullptr);

private:
    EntityRef m_entity;
    int m_node = -1;
};

class cLineHelperSegment : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "LineHelperSegment"; }
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    cLineHelperNode* GetFirstNode() const { return static_cast<cLineHelperNode*>(m_p1.Get()); }
    cLineHelperNode* GetSecondNode() const { return static_cast<cLineHelperNode*>(m_p2.Get()); }
    void SetNodes(cLineHelperNode* first, cLineHelperNode* second);
    bool HasBothEnds() const { return GetFirstNode() && GetSecondNode(); }
    // Point at t (clamped to 0..1) with the line's yaw and negated pitch in radians.
    bool GetPoint(float t, V3D* point, float* yaw, float* pitch) const;
    float GetLength() const;
    void RefreshNodes();

    int type = 0;
    CName info;
    bool active = true;
    int nextLine = -1, prevLine = -1, supportLine = -1;

private:
    cWeakRef m_p1, m_p2;
};

class cLineHelperManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "LineHelperManager"; }
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void Update(float dt);
    // Nearest active line of the type with both ends: index (-1 for none) and
    // fraction; the distance, or about 1.8e19 when there is none.
    float FindNearestSegment(const V3D& point, int* index, float* fraction, int type);
    int FindSegmentAtNode(const cLineHelperNode* node, int excluded);
    // Distance not travelled (signed, world units); a dead end clamps t.
    float MoveAlongLines(int* segment, float* t, float distance, bool allowType2);
    float MoveAlongLinesWithMargin(int* segment, float* t, float distance, float margin, bool allowType2);
    // Numbers are 1-based; always true.
    bool LinkLines(int first, int second, bool link, int support);
    void DrawDebug(float hudTime);

    cBaseScriptTypeArray<cLineHelperSegment>& Segments() { return m_segments; }
    cBaseScriptTypeArray<cLineHelperNodeGroup>& Groups() { return m_groups; }

private:
    cLineHelperSegment* Usable(int index, bool allowType2);

    cBaseScriptTypeArray<cLineHelperSegment> m_segments;
    cBaseScriptTypeArray<cLineHelperNodeGroup> m_groups;
};

// LHelpShow, LHelpSNode, LHelpSPoint, LHelpSSeg (int, default 0, GV_COMMAND).
struct sLineHelperShow {
    int show, node, point, segment;
};
sLineHelperShow& LineHelperShowVars();
