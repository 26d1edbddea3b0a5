// The level's floor navigation graph: points of visibility standing on
// walkable floor, linked where a character can walk or jump from one to the
// other, with the floor probes and walk queries the walking characters and
// the 2D search ask of it.
//
// A walk test is a PathQueryParams record read with floor meanings: radius
// of the body sphere, mask, mode, root height above the floor
// (rootHeight), body-sphere centre above the floor (sphereHeight) and the
// floor-probe sphere radius (probeRadius).
//
// A link value of 0 or less is a walk link; a positive value k is a jump
// link: flight seconds per unit of straight distance between its ends.
#pragma once

#include "AI/Generic/NodesWorld.h"

#include <list>
#include <map>
#include <vector>

// What a searcher can jump: whether at all, and the longest arc.
struct JumpCapability {
    uint8_t canJump;
    float maxArcLength;
};

// The body that jumps along a jump link: it spans centre height ± radius.
struct TestJump {
    CName name;
    float radius;
    float centreHeight;
    float third; // kept; it changes nothing
    int32_t mask;
};

// The collision mask of a jump test: none is ever given, so the walk tests'
// default mask.
const int32_t kJumpTestMask = 1274;

// The launch velocity of a jump from a to b with factor k (gravity 981).
V3D JumpLaunchVelocity(const V3D& a, const V3D& b, float k);
// Length of the arc from a to b launched with v: over its top when the top
// lies between them, else the straight distance.
float JumpArcLength(const V3D& a, const V3D& b, const V3D& v);

class CNodesWorld2D : public CNodesWorldSup {
public:
    static CNodesWorld2D* Create(int number, const char* levelFolder, const V3D& start, int flag);
    static CNodesWorld2D* GetInstance();
    static void Destroy();

    CNodesWorld2D();
    ~CNodesWorld2D() override;

    bool Load() override;
    bool IsTypeInGraphOfPoint(const PointVis* point, const char* typeName) override;
    void DebugDraw() override;
    bool CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag) override;

    static bool CanUseJumpLink(float value, const JumpCapability& capability, const V3D& a, const V3D& b);
    bool FindTestWalkOfEntity(const char* typeName, PathQueryParams* out);
    // The same search through the character types' entries of the 3D form.
    bool FindEntityTypeEntry(const char* typeName, PathQueryParams* out) { return FindTestWalkOfEntity(typeName, out); }
    const std::vector<PathQueryParams>& GetSlotWalkTests(int slot) const { return m_slotTests[slot]; }
    const std::list<PathQueryParams>& GetWalkTests() const { return m_walkTests; }
    float GetMaxSlope() const { return m_maxSlope; }

    // Floor probes.
    static bool GetPointPerpFloor(const V3D& p, V3D* out, float depth, const PathQueryParams& t);
    static bool GetPointPerpNearFloor(const V3D& p, V3D* out, float depth, const PathQueryParams& t);

    // Walk queries.
    static bool CanWalkBetween(const V3D& from, const V3D& to, const PathQueryParams& t, GraphSegmentList* debug);
    static bool IsPassable(const V3D& a, const V3D& b, const PathQueryParams& t);
    static bool CanStepToward(const V3D& p, const V3D& q, const PathQueryParams& t);
    static bool IsBodySweepFree(const V3D& a, const V3D& b, const PathQueryParams& t);
    static bool IsLineToFloorPointFree(const V3D& p, const V3D& b, const PathQueryParams& t);
    static bool IsPhysicsLineToFloorPointFree(const V3D& a, const V3D& b, const PathQueryParams& t);
    static bool CanTurnCorner(const V3D& a, const V3D& b, const V3D& n, const PathQueryParams& t, int side,
                              GraphSegmentList* debug);
    static bool IsBodyLinesSweepFree(const V3D& start, const V3D& direction, float length, const PathQueryParams& t,
                                     bool* degenerate, GraphSegmentList* debug);

    int GetPointsVisPointAdyacent(const V3D& point, PointVis** out, int max, int* count, const PathQueryParams& t,
                                  float distMin, float distMax, bool stop, int kind, bool reverse);
    bool HasPathPoints(const V3D& point, const PathQueryParams& t, int kind);
    bool GetPathOrient(PathList* path, const JumpCapability& capability, int depth, const V3D& direction,
                       const V3D& start, bool useCurrent, PointVis** current, const PathQueryParams& t, bool follow);

    const GraphQuerySettings& GetSettings() const { return m_settings; }

    // Walk tests: every walking character type a graph serves.
    void IniParamTestWalk(float slope) { m_maxSlope = slope; }
    void InsertListTestWalk(float radius, float probeRadius, int32_t mask, float rootHeight, float floorDist);
    void ClearListTestWalk();
    bool SetWalkTestsOfEntities(const GraphInfo& info);
    // Every walk test walks from a to b and back; true with no tests.
    bool TestWalkAll(const V3D& a, const V3D& b);
    bool ArePointsVisibleAtRoot(const V3D& p, const V3D& q, const PathQueryParams& t) const;
    bool TestWalkSteps(const V3D& a, const V3D& b, float depth, const PathQueryParams& t) const;
    // One walk test both ways over the floor under both points.
    bool TestWalkSingle(const V3D& a, const V3D& b, float depth, const PathQueryParams& t, bool atRoot) const;
    // What the movement states ask: the single-test walk at twice the root
    // height, its floor-visibility line raised by the record's own root
    // height; the flag and the length limit do not change the answer.
    bool TestWalkStraight(const V3D& a, const V3D& b, const PathQueryParams& t, bool flag, float limit) const;
    // A floor point every walk test agrees on within 1 unit.
    bool GetPointPerpNearFloorSave(const V3D& p, V3D* out, float depth);
    float GetTestRootHeight() const { return m_testRootHeight; }

    // Jump tests and jump links.
    void IniParamTestJump(bool enable, float distMin, float distMax, float factorMax);
    void InsertListTestJump(float radius, float centreHeight, float third);
    void ClearListTestJump() { m_jumpTests.clear(); }
    const std::list<TestJump>& GetJumpTests() const { return m_jumpTests; }
    bool JumpsEnabled() const { return m_jumpsEnabled != 0; }
    // The body of all jump tests: centre height, half extent and mask.
    void GetJumpBody(float* centre, float* halfExtent, int32_t* mask) const;
    bool JumpFloorPoint(const V3D& p, V3D* out) const;
    bool JumpFloorPointOfWalkTests(const V3D& p, V3D* out) const;
    bool ArcTestJump(const V3D& f, const V3D& g, float k) const;
    // The factors the jump search tries, in order.
    static std::vector<float> JumpFactorSequence(float factorMax);
    bool FindJumpFactor(const V3D& f, const V3D& g, float* k) const;
    void LinkPointsCanJump();

    // Check of the loaded graphs.
    void CheckGraphVersions();
    const std::vector<V3D>& GetCheckList(int which) const { return m_checkLists[which]; }
    bool IsGraphCheckOn() const { return m_checkState != 0; }

    // Creation records and the build.
    bool CreateAllGraphs() override;
    bool PushInfoCreate(const GraphInfo& info) override;
    bool PushInfoCreateEnt(int number, const char* typeName) override;
    GraphInfo* FindCreationInfo(int number) override;
    bool CanAddInfo() override;
    bool IniNodesWorldCoreWrite1(GraphInfo* info) override;
    void ClearBuildLists() override;
    void ClearCheckLists() override;
    const std::list<GraphInfo>& GetCreationInfos() const { return m_creation; }

    void AddExtraPoints();
    bool GenerateRegPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax);
    bool IniBuffNodesPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax);
    void CreateRegion(const V3D& point);
    bool SelectNextNodeInit(V3D* out);
    void GetPairsNoLinked(std::list<GraphLinkEntry>* list);
    void GenPointsVisInterReg();
    void LinkPointsExtra();
    // Kept as positions: the build points go with the build buffer.
    struct InterRegionRecord {
        int cell;
        V3D at;
        V3D a;
        V3D b;
    };
    struct RegionDebug {
        int point;
        std::vector<V3D> cells;
    };
    const std::list<V3D>& GetExtraPoints() const { return m_extraPoints; }
    const std::vector<InterRegionRecord>& GetInterRegionRecords() const { return m_interRegion; }
    const std::vector<RegionDebug>& GetRegionDebug() const { return m_regionDebug; }
    int GetFloodCount() const { return m_floodCount; }

protected:
    void AddHeaderCharType(GraphInfo* info, const char* name, const cActClass* actClass) override;
    void ComputeHeaderMasks(GraphInfo* info) override;

private:
    int SlotOf(const GraphInfo* info) const;
    bool NeighbourInside(const V3D& n, int step) const;
    const GraphBox* GetRegionBox(const GraphBuildPoint* point) const;
    bool VisibleAtHeight(const V3D& p, const V3D& q, unsigned mask, float raise) const;
    bool WalkBothWays(const V3D& a, const V3D& b, float depth, const PathQueryParams& t, bool atRoot,
                      float rootRaise) const;

    std::list<TestJump> m_jumpTests;
    std::list<GraphInfo> m_creation;
    std::list<V3D> m_extraPoints;
    std::list<int32_t> m_frontier;
    std::vector<InterRegionRecord> m_interRegion;
    std::vector<RegionDebug> m_regionDebug;
    std::map<const GraphBuildPoint*, GraphBox> m_regionBoxes;
    int32_t m_floodCount = 0;

    float m_maxSlope = 0.6109f;
    std::list<PathQueryParams> m_walkTests;
    std::vector<PathQueryParams> m_slotTests[GRAPH_MAX_GRAPHS];
    uint8_t m_jumpsEnabled = 0;
    float m_jumpDistMax = 3000.0f;
    float m_jumpDistMin = 1000.0f;
    float m_jumpFactorMax = 0.004f;
    float m_testRootHeight = 0.0f;
    GraphQuerySettings m_settings;
};
