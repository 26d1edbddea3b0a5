// The pooled point list (see NodePool.h).
#include "Global/Array/NodePool.h"

#include "Global/Malloc2/Malloc2.h"

// Keeps the points in a ring without null links, so the last node is the head's prev. Nodes move
// between the ring, the spare chain and the allocator: FreeFirst parks or releases them, and
// AllocNode takes a spare before asking for memory. The spare chain is linked through next alone
// and ends in null.
CNodePool::Node* CNodePool::AllocNode() {
    if (m_spare) {
        Node* node = m_spare;
        m_spare = node->next;
        --m_spareCount;
        return node;
    }
    return static_cast<Node*>(MemAlloc(sizeof(Node), __FILE__, __LINE__, MEMORY_TYPE_Unknown));
}

bool CNodePool::PushPoint(const V3D& point) {
    // Fetched before any link changes, so a failure leaves the ring intact.
    Node* node = AllocNode();
    if (!node)
        return false;
    node->point[0] = point.x;
    node->point[1] = point.y;
    node->point[2] = point.z;
    if (m_head) {
        node->next = m_head;
        node->prev = m_head->prev;
        m_head->prev->next = node;
        m_head->prev = node;
    } else {
        node->next = node->prev = node;
    }
    m_head = node;
    ++m_count;
    m_cursor = nullptr;
    return true;
}

bool CNodePool::AppendPoint(const V3D& point) {
    // Pushing C onto A, B gives C, A, B; making A the head again turns the same ring into A, B, C.
    Node* head = m_head;
    if (!PushPoint(point))
        return false;
    // In a ring, the node in front of the old head is its last one.
    if (head)
        m_head = head;
    return true;
}

void CNodePool::FreeFirst() {
    Node* node = m_head;
    if (!node)
        return;
    // A node that is its own neighbour is the last one.
    if (node->next == node) {
        m_head = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        m_head = node->next;
    }
    if (m_cursor == node)
        m_cursor = nullptr;
    --m_count;
    if (m_spareCount < m_maxSpare) {
        node->next = m_spare;
        m_spare = node;
        ++m_spareCount;
    } else {
        MemFree(node);
    }
}

void CNodePool::ReleaseAll() {
    // The ring goes first, because FreeFirst may add its nodes to the spare chain, which is
    // emptied next.
    while (m_head)
        FreeFirst();
    while (m_spare) {
        Node* next = m_spare->next;
        MemFree(m_spare);
        m_spare = next;
    }
    m_spareCount = 0;
}

V3D CNodePool::Sum() const {
    V3D sum;
    if (Node* node = m_head) {
        do {
            sum.Add(node->Get());
            node = node->next;
        } while (node != m_head);
    }
    return sum;
}
