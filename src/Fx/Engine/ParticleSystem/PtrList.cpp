/*
 * Keeps untyped pointers in a doubly linked list whose first, last and count members change
 * together on insertion and clearing. Nodes are owned here, the values they point to are not.
 */
#include "Fx/Engine/ParticleSystem/PtrList.h"

#include "Global/Malloc2/Malloc2.h"

namespace PS {

void* PtrList::HeapNode() {
    return MEM_ALLOC(sizeof(Node), MEMORY_TYPE_PS_Systems);
}

void PtrList::FreeHeapNode(Node* node) {
    MemFree(node);
}

// A null position inserts at the head. When no node can be had, null comes back and the list is
// unchanged.
PtrList::Node* PtrList::InsertAfter(Node* after, void* value) {
    Node* node = NewNode();
    if (!node)
        return nullptr;
    node->value = value;
    node->prev = after;
    node->next = after ? after->next : m_first;
    if (node->next)
        node->next->prev = node;
    else
        m_last = node;
    if (after)
        after->next = node;
    else
        m_first = node;
    ++m_count;
    return node;
}

PtrList::Node* PtrList::Find(const void* value) const {
    for (Node* n = m_first; n; n = n->next)
        if (n->value == value)
            return n;
    return nullptr;
}

// Walks from the head, so cost grows with the index; a negative or too large index gives null.
void* PtrList::At(int32_t n) const {
    if (n < 0)
        return nullptr;
    for (Node* node = m_first; node; node = node->next, --n)
        if (n == 0)
            return node->value;
    return nullptr;
}

void PtrList::Clear() {
    for (Node* n = m_first; n;) {
        // The link must be read before the node is released.
        Node* next = n->next;
        FreeNode(n);
        n = next;
    }
    m_first = m_last = nullptr;
    m_count = 0;
}

} // namespace PS
