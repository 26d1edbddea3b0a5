// The common base of the level's navigation graphs: points of visibility
// and their links, the table of loaded graphs with their connection groups,
// the point grid, the graph files and the buffer a graph is built in.
//
// All points of every graph of one kind live in one array, graph after
// graph; a link is a pointer into that array. At most one graph file is open
// at a time. An error reported while all graphs are being created abandons
// the request being built (or the run); elsewhere it only closes the open
// file and the caller goes on with what it computed.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <vector>

class cAbstractFile;
class cActClass;

struct PointVis {
    V3D position;
    int32_t numLinks;
    PointVis** links; // null while numLinks is 0
};

// The moving body every visibility and passability test takes.
struct PathQueryParams {
    CName name;
    float radius = 0.0f;
    int32_t mask = 0;
    int32_t mode = 0;
    // Floor graph only: root height, body-sphere centre above the floor,
    // floor-probe sphere radius.
    float rootHeight = 0.0f;
    float sphereHeight = 0.0f;
    float probeRadius = 0.0f;
};

// Spatial hash of the points: one list per cell, made on first insertion.
class GridElements {
public:
    GridElements() = default;
    ~GridElements();
    GridElements(const GridElements&) = delete;
    GridElements& operator=(const GridElements&) = delete;

    // A count below 1 counts as 1 (a box flat on an axis has one cell there).
    // False when the cell count does not fit or cannot be allocated.
    bool Init(const V3D& top, const V3D& bottom, int nx, int ny, int nz);
    // Both bounds included; a coordinate that is not finite is outside.
    bool IsInside(const V3D& p) const;
    // Only for points inside; clamped to the last cell.
    int CellIndex(const V3D& p) const;
    bool Insert(const V3D& position, PointVis* element);

    const std::vector<PointVis*>* GetCell(int index) const;
    // The cell at grid coordinates; coordinates outside the grid are logged and give none.
    const std::vector<PointVis*>* GetListElemCoord(int ix, int iy, int iz) const;
    int GetCellCount() const { return m_cellCount; }
    const V3D& GetTop() const { return m_top; }
    const V3D& GetBottom() const { return m_bottom; }
    int GetDim(int axis) const { return m_n[axis]; }
    const V3D& GetCellSize() const { return m_cellSize; }
    const V3D& GetLastOutside() const { return m_lastOutside; }
    // A query point outside the box: logged and remembered for the debug view.
    void NoteOutside(const V3D& p);

private:
    void Free();

    std::vector<PointVis*>** m_cells = nullptr;
    int m_cellCount = 0;
    V3D m_top;
    V3D m_bottom;
    int m_n[3] = {0, 0, 0};
    V3D m_cellSize;
    V3D m_lastOutside;
};

enum { GRAPH_MAX_GRAPHS = 20, GRAPH_NAME_MAX = 199, GRAPH_FOLDER_MAX = 255, GRAPH_TEXT_SIZE = 1024 };
// Points a loaded point may be joined to by nearness (one in each other graph and some room).
enum { STITCH_MAX_PARTNERS = 32 };

const float GRAPH_FILE_VERSION = 6.0f;

struct GraphCharType {
    CName name;
    float radius = 0.0f;
    int32_t mask = 0;
};

// One graph: a creation request, or the description of a loaded graph.
struct GraphInfo {
    float version = GRAPH_FILE_VERSION;
    V3D cellSize;
    V3D regionMin, regionMax;
    V3D buildMin, buildMax;
    int32_t regionRadius = 0;
    V3D start;
    uint8_t buildFlag = 0;
    int32_t graphNumber = 0;
    std::string scriptFunction;
    float bodyRadius = -1.0f;
    int32_t mask = 0;
    std::vector<GraphCharType> types;
};

// What tells the files of the two graph kinds apart.
struct GraphFileKind {
    const char* listBase;
    const char* pointBase;
    const char* headerBase;
    const char* dim; // "3D" or "2D", as the messages name the kind
    bool keepLinkValues;
    bool textDumpMessage; // the text dump's failure has a message of its own
    bool clearTypesFirst; // the header reader empties the type list first
};
extern const GraphFileKind kGraphFiles3D;
extern const GraphFileKind kGraphFiles2D;

// Build buffer: body-sized cells, each with a state and the shared set of
// the build points that see it.
enum GraphCellState {
    CELL_FREE = 0,
    CELL_REGION = 1,
    CELL_REGION_FRONTIER = 2,
    CELL_BLOCKED = 3,
    CELL_COVERED = 4,
    CELL_FRONTIER = 5,
    CELL_NOT_VISITED = 6
};

struct GraphBuildPoint;

struct GraphBuildLink {
    GraphBuildPoint* other;
    float value;
};

struct GraphBuildPoint {
    V3D position;
    int index; // creation order: orders and hashes the visibility sets
    std::deque<GraphBuildLink> links;
};

struct GraphVisSet {
    int users = 0;
    int bucket = 0;
    std::list<GraphVisSet*>::iterator node;
    std::vector<GraphBuildPoint*> members; // ascending index, no duplicates
};

struct GraphBuildCell {
    int32_t state;
    GraphVisSet* set;
};

// A candidate link of the builders: two build points and a value.
struct GraphLinkEntry {
    GraphBuildPoint* a;
    GraphBuildPoint* b;
    float value;
};

struct GraphBox {
    V3D min;
    V3D max;
};

// A segment a query found clear, kept for the debug view.
struct GraphSegment {
    V3D from;
    V3D to;
};

class CNodesWorldSup : public cBaseScriptType {
public:
    // Told whenever a graph frees its point array, before the memory goes:
    // whatever points into it must go first.
    typedef void (*PointsReleasedHook)(const CNodesWorldSup* graph);
    static void SetPointsReleasedHook(PointsReleasedHook hook);

    struct GraphSlot {
        PointVis* first;
        int32_t group;
        int32_t count;
    };

    explicit CNodesWorldSup(const GraphFileKind& kind = kGraphFiles3D);
    ~CNodesWorldSup() override;
    // "LastVersion": the graph file version this build writes (read only).
    bool AccessFloat(const char* name, double* value, bool set) override;
    CNodesWorldSup(const CNodesWorldSup&) = delete;
    CNodesWorldSup& operator=(const CNodesWorldSup&) = delete;

    const char* GetTypeName() const override { return "NodesWorldSup"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    // The creation methods scripts call on either graph.
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    // The creation record of that graph number, by scanning the table indices.
    GraphInfo* FindInfoById(int number);
    bool InsertInfo(const GraphInfo& info);
    // Where the scripts' graph logs go: nowhere in this build.
    static void GraphScriptLog(const char* text, uint32_t colour);

    // Graph operations, in slot order.
    virtual bool Load();
    virtual bool IsTypeInGraphOfPoint(const PointVis* point, const char* typeName);
    virtual void ClearBuildLists();
    virtual void DebugDraw() {}
    virtual bool GetGraphFileNames(int number, char* pointName, char* headerName, int maxLength);
    virtual bool CreateAllGraphs();
    virtual bool PushInfoCreate(const GraphInfo& info);
    virtual bool PushInfoCreateEnt(int number, const char* typeName);
    virtual const char* GetInfoEnt(const GraphInfo* info, int index);
    virtual int GetNumInfoEnt(const GraphInfo* info);
    virtual GraphInfo* GetInfo(int index);
    virtual GraphInfo* FindCreationInfo(int number);
    virtual bool CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag);
    virtual bool CanAddInfo();
    virtual void ResetLevel(const char* levelFolder);
    virtual bool IniNodesWorldCoreWrite1(GraphInfo* info);
    virtual void ClearCheckLists();

    // Points and links.
    PointVis* GetPointVis(int ind); // null, reported, outside 0 .. NumPointVis - 1
    int GetNumPointVis() const { return m_numPointVis; }
    // Records in the array now (NumPointVis outlives a release until the next load).
    int PointCount() const { return m_points ? m_numPointVis : 0; }
    int IndexOf(const PointVis* point) const;
    bool LinkPoints(PointVis* a, PointVis* b);
    bool FillInBufferLinkPointVis(int ind);
    void LinkBoth(PointVis* a, PointVis* b);
    int GetLinkedPoints(const PointVis* point, const V3D& previous, PointVis** outPoints, float* outValues, int max,
                        int* outCount);
    static bool ContainsPoint(PointVis* const* array, int count, const PointVis* point);
    bool HasLinkValues() const { return m_linkValues != nullptr; }
    const float* GetLinkValues(int ind) const;

    // Graphs and groups.
    int GetNumGraphs() const { return m_numGraphs; }
    // The last graph check's count of graphs and its version verdict per graph number.
    int GetCheckedGraphCount() const { return m_checkCount; }
    bool IsCheckedVersionOk(int graph) const { return graph >= 0 && graph < GRAPH_MAX_GRAPHS && m_checkGraphs[graph]; }
    const GraphSlot& GetGraphSlot(int index) const { return m_graphs[index]; }
    int GetGraphOfPoint(const PointVis* point) const;
    int GetCommonGraph(PointVis* const* points, int n) const;
    bool SameGroup(int g1, int g2) const;
    void MergeGroups(const PointVis* a, const PointVis* b);
    // Joins points closer than 10 both ways; false, with nothing joined, where
    // a point would have more than STITCH_MAX_PARTNERS of them or the points
    // span more than ten million units.
    bool StitchCoincidentPoints();
    // The same, given the smallest and largest coordinates of the points.
    bool StitchPointsWithin(const float least[3], const float most[3]);
    bool CheckNodesInsideWorld();

    // The grid of the loaded points.
    bool BuildGridElements();
    const GridElements* GetGrid() const { return m_grid; }
    float GetGridCellSize() const { return m_gridCellSize; }
    void SetGridCellSize(float size) { m_gridCellSize = size; }

    // A short probe: the body of the parameters swept from `from` along the
    // direction by min(length, 10), and back when that hits nothing.
    static bool StepIsFree(const V3D& from, const V3D& direction, float length, const PathQueryParams& params);

    void CreateCall(int number, const char* levelFolder, const V3D& start, int flag);
    bool CreateGraphInLevel(GraphInfo* info);
    bool LoadAndSetFlag();
    bool IsLoaded() const { return m_loaded != 0; }

    // One graph file at a time.
    bool OpenGraphFile(cAbstractFile* file, const char* name, int mode);
    bool CloseGraphFile(cAbstractFile* file);
    cAbstractFile* GetFileInUse() const { return m_fileInUse; }

    // Errors. Inside RunCreateAllGraphs a report abandons what is built.
    void ReportGraphError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void GraphLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool RunCreateAllGraphs();
    bool IsBuildInProgress() const { return m_buildInProgress != 0; }

    void ReleaseGraphMemory();

    const char* GetLevelFolder() const { return m_levelFolder; }
    const V3D& GetLevelMin() const { return m_levelMin; }
    const V3D& GetLevelMax() const { return m_levelMax; }
    bool IsClosedLevel() const { return m_closedLevel != 0; }
    void SetClosedLevel(bool closed) { m_closedLevel = closed ? 1 : 0; }

    // Files of the kind.
    const GraphFileKind& GetFileKind() const { return *m_kind; }
    bool MakeGraphName(char* out, int size, const char* base, int number, const char* extension) const;
    bool WriteGraphList(const char* base, const int* numbers, int n);
    bool ReadGraphList(const char* base, int* numbers, int* n);
    bool WritePathAI(const GraphInfo& info);
    bool WritePathAIText(const GraphInfo& info);
    bool WriteInfPathAI(const GraphInfo& info);
    bool LoadPathAI(const char* basePath);
    bool ReadInfPathAI(const char* headerName, int slot, int graphNumber, bool listMode);
    // Makes writable and deletes the point and header files of every loaded
    // graph whose number is not kept.
    void DeleteStaleGraphFiles(const int* kept, int keptCount, const int* loaded, int loadedCount);
    // The description of a loaded graph by slot.
    virtual GraphInfo* GetSlotInfo(int slot);

    // Build geometry and buffer.
    void SetBuildGeometry(const V3D& offset, const V3D& u, const V3D& v, const V3D& w, const V3D& cellSize,
                          float margin);
    // Sizes and clears the buffer over the level box minimum; false (and
    // reported) when the cell count does not fit 32 bits or memory fails.
    bool AllocBuildBuffer(int nx, int ny, int nz, int bucketCount);
    int GetDimBuffer() const { return m_dimBuffer; }
    GraphBuildCell* GetBuildCell(int index);
    int GetIndexBufferPoint(const V3D& p);
    void GetPointBufferIndex(V3D* out, int pos);
    bool CheckGetsBuffer();
    void SnapToBufferCell(V3D* out, const V3D& p) const;
    int CountCellsOfBox(const GraphBox& box) const;

    void AddPointToCellSet(GraphBuildPoint* point, int cell);
    void ReleaseCellSet(int cell);
    bool IsPointInCellSet(const GraphBuildPoint* point, int cell) const;
    int CountVisibilitySets() const;

    int LinkPointsOfVisibility();
    void LinkOnePoint(GraphBuildPoint* point);
    void MakeLinksSymmetric();
    int GetLinkCounter() const { return m_linkCounter; }
    bool HasNoDetour(GraphBuildPoint* start, GraphBuildPoint* target, int cell);
    void GetInfoNodes();
    const std::vector<V3D>& GetStatList(int state) const;
    void ReleaseBuildMemory();

    // Build lists.
    GraphBuildPoint* AddBuildPoint(const V3D& position, bool atHead);
    GraphBuildPoint* InsertBuildPointBeforeCursor(const V3D& position);
    void SetBuildCursor(GraphBuildPoint* point);
    const std::list<GraphBuildPoint*>& GetBuildPoints() const { return m_buildPoints; }
    bool BuildPointExists(const V3D& position) const;
    // Links each extra point that is not yet a build point, both ways, to the
    // build points within reach that clear accepts (the point is made at its
    // first link).
    void LinkExtraPoints(const std::list<V3D>& extra, float reach,
                         const std::function<bool(const V3D&, const V3D&)>& clear);
    // The graph check's first step: without points the check stays off
    // (false); else it is on, each graph's file version is logged and kept,
    // and the nodes are tested against the world. kind names the graph in
    // the log; showNodes is the graph's display switch, set to 9.
    bool BeginGraphCheck(const char* kind, int* showNodes);
    static bool AreLinked(const GraphBuildPoint* a, const GraphBuildPoint* b);
    static void AddBuildLink(GraphBuildPoint* from, GraphBuildPoint* to, float value, bool atHead);
    static void InsertLinkSorted(std::list<GraphLinkEntry>* list, const GraphLinkEntry& entry);
    static bool FindInSorted(const std::list<GraphBuildPoint*>& list, const GraphBuildPoint* point,
                             std::list<GraphBuildPoint*>::const_iterator* position);
    static bool ContainsValue(const std::list<int32_t>& list, int32_t key);
    static bool ContainsPair(const std::list<GraphLinkEntry>& list, const GraphBuildPoint* a, const GraphBuildPoint* b);
    int32_t* AllocIndexArray(int count);
    int GetIndexCount() const { return m_indexCount; }

protected:
    // Runs one step of a build; false when a report abandoned it.
    bool RunGuarded(const std::function<bool()>& step);
    // What the header reader keeps of a character type it found.
    virtual void AddHeaderCharType(GraphInfo* info, const char* name, const cActClass* actClass);
    // The masks of a header's character types, once read.
    virtual void ComputeHeaderMasks(GraphInfo* info) { (void)info; }
    // Header contents: the build cell size and the graph's build box.
    bool WriteHeaderFile(const GraphInfo& info);
    // Writes through a temporary file and renames it over the data name.
    bool WriteGraphFile(const char* name, const std::function<bool(cAbstractFile*)>& body, bool makeFolder,
                        bool* closeFailed);
    bool ReadListFile(const char* name, int* numbers, int* n);
    void FreeBufferAndSets();
    void FreePoints();
    void FreeBuildPoints();

    // Point array and graph table.
    PointVis* m_points = nullptr;
    float** m_linkValues = nullptr;
    // A loaded graph's links and link values, one block each for all its
    // points; a point's arrays lie inside them until a later link moves
    // them out into arrays of their own.
    PointVis** m_linkBlock = nullptr;
    float* m_valueBlock = nullptr;
    size_t m_blockSize = 0;
    // Set once any point's links or values have arrays of their own, which
    // the points' release must then free one by one.
    bool m_ownArrays = false;
    bool InLinkBlock(const void* links) const;
    bool InValueBlock(const void* values) const;
    uint8_t m_checkState = 0;
    uint8_t m_checkGraphs[GRAPH_MAX_GRAPHS] = {};
    int32_t m_checkCount = 0;

    // Build geometry.
    V3D m_cellOffset;
    V3D m_axisU, m_axisV, m_axisW;
    V3D m_buildCellSize;
    float m_margin = 0.0f;

    float m_gridCellSize = 750.0f;
    float m_queryLimits[3] = {0.0f, 0.0f, 0.0f};
    uint8_t m_loaded = 0;
    V3D m_levelMin, m_levelMax;
    char m_levelFolder[GRAPH_FOLDER_MAX + 1] = {};
    uint8_t m_closedLevel = 0;
    GridElements* m_grid = nullptr;

    // Build lists and buffer.
    std::list<GraphBuildPoint*> m_buildPoints;
    std::list<GraphBuildPoint*>::iterator m_buildCursor;
    int m_nextBuildIndex = 0;
    int m_buildN[3] = {0, 0, 0};
    int32_t m_dimBuffer = 0;
    GraphBuildCell* m_cells = nullptr;
    std::vector<std::list<GraphVisSet*>> m_setBuckets;
    int m_linkCounter = 0;
    int32_t* m_indexArray = nullptr;
    int32_t m_indexCount = 0;

    int32_t m_numPointVis = 0;
    GraphSlot m_graphs[GRAPH_MAX_GRAPHS] = {};
    int32_t m_numGraphs = 0;
    GraphInfo m_slotInfo[GRAPH_MAX_GRAPHS];

    // Five lists of build cells by state (free, blocked, covered, frontier,
    // not visited) and three of check results.
    std::vector<V3D> m_statLists[5];
    std::vector<V3D> m_checkLists[3];

    cAbstractFile* m_fileInUse = nullptr;
    uint8_t m_buildInProgress = 0;
    const GraphFileKind* m_kind;
};

// A level folder a script may name: inside the data root, at most 255
// characters. Logs each refusal.
bool CheckGraphLevelFolder(const char* folder);
