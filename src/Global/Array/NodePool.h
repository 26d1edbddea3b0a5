// CNodePool: a circular doubly linked list of three-float points with a
// chain of spare nodes.
//
// New points go in front of the head and become the head; walking starts at
// the head and follows next until it comes round to the head again. Freed
// nodes are kept on the spare chain up to a maximum and reused before a new
// node is allocated (nodes come from the tracked allocator).
#pragma once

#include "Global/Math/Vector.h"

class CNodePool {
public:
    struct Node {
        Node* next;
        Node* prev;
        float point[3];
        V3D Get() const { return V3D(point[0], point[1], point[2]); }
    };

    explicit CNodePool(int maxSpare = 0) : m_maxSpare(maxSpare) {}
    ~CNodePool() { ReleaseAll(); }
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    // False (list unchanged) when no node can be had.
    bool PushPoint(const V3D& point);
    // Links the point behind the last one: the head stays (an empty list gets it as head).
    bool AppendPoint(const V3D& point);
    void FreeFirst();
    // Frees every node, spare chain included.
    void ReleaseAll();

    Node* GetHead() const { return m_head; }
    int GetCount() const { return m_count; }
    int GetSpareCount() const { return m_spareCount; }
    // Sum of all points.
    V3D Sum() const;

private:
    Node* AllocNode();

    Node* m_head = nullptr;
    Node* m_cursor = nullptr;
    int m_count = 0;
    Node* m_spare = nullptr;
    int m_spareCount = 0;
    int m_maxSpare;
};
