// The level's 3D navigation graph: points of visibility in open space,
// linked where a body of the graph's size moves straight between them, and
// the visibility, passability, corner, adjacency and path-walk queries the
// flying characters, cameras and the 3D search ask of it.
//
// The query settings are fixed when the graph is made: "IsMapOutDoor" must
// be set first.
#pragma once

#include "AI/Generic/NodesWorldSup.h"

#include <list>
#include <map>
#include <vector>

enum { MAX_POINTS_PATH = 20 };

// One element of a path: a position, its point of visibility (none for the
// target and the mover) and the value of the link taken when leaving it.
struct PathPoint {
    V3D position;
    PointVis* point;
    float linkValue;
};
typedef std::list<PathPoint> PathList;

typedef std::vector<GraphSegment> GraphSegmentList;

// The candidate tests of the adjacency search.
enum GraphAdjacencyKind {
    ADJ_VISIBLE = 0,
    ADJ_PASSABLE = 1,
    ADJ_SEGMENT = 2,
    ADJ_PHYSICS_SEGMENT = 3,
    ADJ_SAME_FLOOR = 4,
};

// Settings both graphs give their queries at construction.
struct GraphQuerySettings {
    float regionReach;
    float extraLinkDistance;
    float orientSearchDistance;
    float adjacencyLimit;
};

class CNodesWorld : public CNodesWorldSup {
public:
    // Makes the graph when there is none; a negative number then reads the
    // level's graphs.
    static CNodesWorld* Create(int number, const char* levelFolder, const V3D& start, int flag);
    static CNodesWorld* GetInstance();
    static void Destroy();

    CNodesWorld();
    ~CNodesWorld() override;

    bool Load() override;
    bool CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag) override;

    // The first entry of that character type in the graphs' descriptions.
    bool FindEntityTypeEntry(const char* typeName, GraphCharType* out);

    static bool ArePointsVisible(const V3D& from, const V3D& to, const PathQueryParams& params,
                                 GraphSegmentList* recorder, bool noDown);
    static bool IsPassable(const V3D& from, const V3D& to, const PathQueryParams& params);
    static bool CanTurnCorner(const V3D& a, const V3D& b, const V3D& c, const PathQueryParams& params, int side,
                              GraphSegmentList* recorder);
    int GetPointsVisPointAdyacent(const V3D& point, PointVis** out, int max, int* count, const PathQueryParams& params,
                                  float distMin, float distMax, bool softLimit, int kind, bool reverse);
    bool HasPathPoints(const V3D& point, const PathQueryParams& params, int kind);
    bool GetPathOrient(PathList* path, int depth, const V3D& direction, const V3D& start, bool useGiven,
                       PointVis** node, const PathQueryParams& params, bool followDirection);

    bool IsOutdoor() const { return m_outdoor; }
    const GraphQuerySettings& GetSettings() const { return m_settings; }
    float GetBuildRadius() const { return m_buildRadius; }
    int32_t GetBuildMask() const { return m_buildMask; }

    // Creation requests, ascending by graph number, and the building of them.
    bool CreateAllGraphs() override;
    bool PushInfoCreate(const GraphInfo& info) override;
    bool PushInfoCreateEnt(int number, const char* typeName) override;
    GraphInfo* FindCreationInfo(int number) override;
    bool CanAddInfo() override;
    bool IniNodesWorldCoreWrite1(GraphInfo* info) override;
    void ClearBuildLists() override;
    // Verifies the loaded graphs: versions, links into geometry, points
    // without links, one-way links.
    void CheckGraphVersions();
    // The graphs, their boxes, the check results and the last build's lists,
    // as the display settings choose.
    void DebugDraw() override;
    const std::vector<V3D>& GetCheckList(int which) const { return m_checkLists[which]; }
    bool IsGraphCheckOn() const { return m_checkState != 0; }
    bool IsGraphVersionOk(int slot) const { return slot >= 0 && slot < GRAPH_MAX_GRAPHS && m_checkGraphs[slot]; }
    const std::list<GraphInfo>& GetCreationInfos() const { return m_creation; }
    bool SetBuildBodyOfEntities(const GraphInfo& info);

    // The closed-level analysis: builds no graph, floods the free space.
    void AnalizeMap(const V3D& size);
    bool AnalizeMapAI(const V3D& start, const V3D& boxMin, const V3D& boxMax);
    bool IsAnalysisMode() const { return m_analysisMode != 0; }
    const V3D& GetAnalysisSize() const { return m_analysisSize; }
    bool IsOpenLevel() const { return m_openLevel != 0; }
    bool SeesOutside() const { return m_seesOutside != 0; }
    struct EscapeRecord {
        V3D cell;
        V3D escape;
    };
    const std::list<V3D>& GetOutsideSectorPoints() const { return m_outsidePoints; }
    const std::list<EscapeRecord>& GetEscapeRecords() const { return m_escapes; }

    // Generation of the points of visibility.
    void AddExtraPoints();
    bool GenerateRegPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax);
    bool IniBuffNodesPointVis(const V3D& start, const V3D& boxMin, const V3D& boxMax);
    void CreateRegion(const V3D& point);
    bool SelectNextNodeInit(V3D* out);
    void GetPairsNoLinked(std::list<GraphLinkEntry>* list);
    void GenPointsVisInterReg();
    void LinkPointsExtra();
    struct InterRegionRecord {
        int cell;
        GraphBuildPoint* a;
        GraphBuildPoint* b;
    };
    const std::list<V3D>& GetExtraPoints() const { return m_extraPoints; }
    const std::list<int32_t>& GetFrontier() const { return m_frontier; }
    const std::vector<InterRegionRecord>& GetInterRegionRecords() const { return m_interRegion; }
    const GraphBox* GetRegionBox(const GraphBuildPoint* point) const;
    int GetFloodCount() const { return m_floodCount; }

protected:
    void ComputeHeaderMasks(GraphInfo* info) override;

private:
    bool m_outdoor;
    GraphQuerySettings m_settings;
    float m_buildRadius;
    int32_t m_buildMask;

    bool BoxFree(const V3D& at, int32_t mask) const;
    bool SweepClear(const V3D& a, const V3D& b) const;
    bool NeighbourInside(const V3D& n, int step) const;
    bool EscapeTest(const V3D& x, V3D* escape) const;

    std::list<GraphInfo> m_creation;
    uint8_t m_analysisMode = 0;
    V3D m_analysisSize;
    uint8_t m_openLevel = 0;
    uint8_t m_seesOutside = 0;
    std::list<V3D> m_outsidePoints;
    std::list<EscapeRecord> m_escapes;
    std::list<V3D> m_extraPoints;
    std::list<int32_t> m_frontier;
    std::vector<InterRegionRecord> m_interRegion;
    std::map<const GraphBuildPoint*, GraphBox> m_regionBoxes;
    int32_t m_floodCount = 0;
};

// The oriented walk both graphs share; `usable` says whether the link from a
// point to a target may be taken, `flat` whether angles are measured on the
// horizontal.
struct GraphOrientWalk {
    CNodesWorldSup* graph;
    bool flat;
    bool (*usable)(void* user, float value, const PointVis* from, const PointVis* to);
    void* user;
};
bool WalkGraphOriented(const GraphOrientWalk& walk, PathList* path, int depth, V3D dir, const V3D& start,
                       PointVis* const* candidates, int candidateCount, PointVis** node, bool followDirection);
// A direction with a clear horizontal part loses its height.
V3D FlattenWalkDirection(const V3D& d);

// Makes the 3D graph's visibility test the one the layers below the AI ask
// (the game's wiring calls it once).
void InstallNavGraphVisibility();
