// A* path search over a points-of-visibility graph, from the target
// towards the mover: it stops at the first node the mover can see and hands
// back the path as a list that reads target first, the mover's node last.
//
// Everything a search needs (records, open heap, closed list, node states)
// is allocated once over the graph's point count; a search allocates
// nothing. A search object points into its graph's point array, so it is
// destroyed whenever that graph frees its points (a level reset, a reload).
#pragma once

#include "AI/Generic/NodesWorld2D.h"

#include <cstdint>
#include <vector>

class cEntity;

// 1-based binary heap of pointers; every placement is reported through
// Placed so the caller always knows where an element lies.
template <class T> class cBinaryHeap {
public:
    typedef bool (*LessFn)(const T* a, const T* b);
    typedef bool (*EqualFn)(const T* a, const T* b);
    typedef void (*PlacedFn)(T* element, int index);

    cBinaryHeap(int capacity, LessFn less, EqualFn equal, PlacedFn placed)
        : m_items(size_t(capacity + 1), nullptr), m_capacity(capacity), m_less(less), m_equal(equal),
          m_placed(placed) {}

    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear() { m_count = 0; }
    T* Top() const { return m_count > 0 ? m_items[1] : nullptr; }
    T* GetAt(int index) const { return index >= 1 && index <= m_count ? m_items[size_t(index)] : nullptr; }

    bool Push(T* element) {
        if (m_count >= m_capacity)
            return false;
        ++m_count;
        Place(element, m_count);
        SiftUp(m_count);
        return true;
    }
    void Pop() {
        if (m_count == 0)
            return;
        T* last = m_items[size_t(m_count)];
        --m_count;
        if (m_count > 0) {
            Place(last, 1);
            SiftDown(1);
        }
    }
    void Update(int index) {
        if (index < 1 || index > m_count)
            return;
        if (SiftUp(index) == index)
            SiftDown(index);
    }
    int Find(const T* element) const {
        for (int i = 1; i <= m_count; ++i)
            if (m_equal(m_items[size_t(i)], element))
                return i;
        return 0;
    }

private:
    void Place(T* element, int index) {
        m_items[size_t(index)] = element;
        if (m_placed)
            m_placed(element, index);
    }
    int SiftUp(int index) {
        T* element = m_items[size_t(index)];
        while (index > 1 && m_less(element, m_items[size_t(index / 2)])) {
            Place(m_items[size_t(index / 2)], index);
            index /= 2;
        }
        Place(element, index);
        return index;
    }
    void SiftDown(int index) {
        T* element = m_items[size_t(index)];
        for (;;) {
            const int left = index * 2, right = left + 1;
            int chosen = 0;
            if (left <= m_count && m_less(m_items[size_t(left)], element))
                chosen = left;
            if (right <= m_count && m_less(m_items[size_t(right)], chosen ? m_items[size_t(chosen)] : element))
                chosen = right;
            if (!chosen)
                break;
            Place(m_items[size_t(chosen)], index);
            index = chosen;
        }
        Place(element, index);
    }

    std::vector<T*> m_items;
    int m_count = 0;
    int m_capacity;
    LessFn m_less;
    EqualFn m_equal;
    PlacedFn m_placed;
};

class CAStarSup {
public:
    enum { STATE_CLOSED = 0, STATE_OPEN = 1, STATE_NOT_VISITED = 2, NEIGHBOUR_MAX = 50, STATE_BUCKETS = 1009 };

    struct NodeState {
        int32_t position; // in the open heap or the closed list
        int32_t state;
        int32_t record;
        int32_t key; // the node's index in the point array
        NodeState* next;
    };

    struct ELEM_ASTAR {
        PointVis* node; // none for the start record
        ELEM_ASTAR* parent;
        float g;
        float f;
        NodeState* state;
        float linkValue;
    };

    CAStarSup(CNodesWorldSup* graph, float nodeSearchRadius);
    virtual ~CAStarSup();
    CAStarSup(const CAStarSup&) = delete;
    CAStarSup& operator=(const CAStarSup&) = delete;

    // The operations the search asks of its graph, in slot order.
    virtual void DebugDraw();
    virtual bool IsPointOnGraphOfType(const V3D& point, const char* typeName);
    virtual bool CanSee(const V3D& a, const V3D& b) = 0;
    virtual bool CanPass(const V3D& a, const V3D& b) = 0;
    virtual void FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) = 0;
    virtual void FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) = 0;
    virtual int GetNeighbours(const PointVis* node, const V3D& previous, PointVis** out, float* values, int max,
                              int* count);
    virtual float Cost(const V3D& from, const PointVis* to, float value);
    virtual int GetGraphIndex(const PointVis* node);
    virtual bool IsLinkUsable(float value, const void* moverData, const PointVis* from, const PointVis* to);
    virtual bool IsNodeOnGraphOfType(const PointVis* node, const char* typeName);

    // False with moverOnGraph cleared: no node for the mover; with found
    // cleared: no node for the target, or none reaches the mover.
    bool FindPath(PathList* path, const void* moverData, const V3D& mover, const V3D& target,
                  const PathQueryParams& params, bool* moverOnGraph, bool* found, int* pass);
    bool IsEntityOnItsGraph(const cEntity* entity);
    bool IsNodeOnGraphOfEntity(const PointVis* node, const cEntity* entity);

    const CNodesWorldSup* GetGraph() const { return m_graph; }
    float GetNodeSearchRadius() const { return m_nodeSearchRadius; }
    const PathQueryParams& GetParams() const { return m_params; }
    // The entry of a node in the state table (tests and the debug view).
    const NodeState* FindState(const PointVis* node) const;
    int GetRecordCount() const { return m_recordCount; }

protected:
    // The adjacency query of the graph, as the nearest-node passes ask it.
    virtual int Adjacent(const V3D& point, PointVis** out, int max, float distMax, bool stop, int kind,
                         bool reverse) = 0;
    // Copies a character type's entry into the query parameters.
    virtual bool LoadTypeEntry(const char* typeName) = 0;
    void NearestQuick(const V3D& point, PointVis** out, int max, int* count, int* pass, float radius);
    void Nearest(const V3D& point, PointVis** out, int max, int* count, int* pass, int group, float radius,
                 int fourthMax);

    CNodesWorldSup* m_graph;
    float m_nodeSearchRadius;
    PathQueryParams m_params;
    V3D m_target;
    V3D m_mover;

private:
    // Chooses, among candidates, the nearest acceptable one (the first of equals).
    PointVis* NearestAcceptable(const V3D& point, PointVis* const* candidates, int n, int group);
    void ResetSearch();
    bool AddClosed(ELEM_ASTAR* record);
    void RemoveClosed(ELEM_ASTAR* record);

    std::vector<NodeState> m_states;
    std::vector<NodeState*> m_buckets;
    std::vector<ELEM_ASTAR> m_records;
    int m_recordCount = 0;
    int m_recordCapacity = 0;
    cBinaryHeap<ELEM_ASTAR> m_open;
    std::vector<ELEM_ASTAR*> m_closed;
    int m_closedCount = 0;
    int m_closedCapacity = 0;
};

// The search over the 3D graph.
class CAStar : public CAStarSup {
public:
    // Made over the 3D graph there is now; none while there is no graph.
    static CAStar* GetInstance();
    // The search if it was made, without making it.
    static CAStar* Existing();
    static void Destroy();

    explicit CAStar(CNodesWorld* graph);

    bool CanSee(const V3D& a, const V3D& b) override;
    bool CanPass(const V3D& a, const V3D& b) override;
    void FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) override;
    void FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) override;

protected:
    int Adjacent(const V3D& point, PointVis** out, int max, float distMax, bool stop, int kind, bool reverse) override;
    bool LoadTypeEntry(const char* typeName) override;

private:
    CNodesWorld* Graph() const { return static_cast<CNodesWorld*>(m_graph); }
};

// The search over the floor graph; the mover data is its JumpCapability.
class CAStar2D : public CAStarSup {
public:
    static CAStar2D* GetInstance();
    static CAStar2D* Existing();
    static void Destroy();

    explicit CAStar2D(CNodesWorld2D* graph);

    bool CanSee(const V3D& a, const V3D& b) override;
    bool CanPass(const V3D& a, const V3D& b) override;
    void FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) override;
    void FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) override;
    float Cost(const V3D& from, const PointVis* to, float value) override;
    bool IsLinkUsable(float value, const void* moverData, const PointVis* from, const PointVis* to) override;

protected:
    int Adjacent(const V3D& point, PointVis** out, int max, float distMax, bool stop, int kind, bool reverse) override;
    bool LoadTypeEntry(const char* typeName) override;

private:
    CNodesWorld2D* Graph() const;
};
