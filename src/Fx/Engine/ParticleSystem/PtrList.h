// PtrList: the doubly linked list of pointers of the particle code. Nodes
// come from the general allocator (lists of batches, instances, ramps,
// renderers, emitters) or from the shared list-node pool (the active-system
// list and the particle lists), as the list is made.
#pragma once

#include "Fx/Engine/VMemPool/VMemPool.h"

#include <cstdint>

namespace PS {

class PtrList {
public:
    typedef VoidPtrNode Node;
    explicit PtrList(bool pooled = false) : m_pooled(pooled) {}
    ~PtrList() { Clear(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Inline, as Remove: every particle birth appends and a death removes.
    Node* Append(void* value) {
        Node* node = NewNode();
        if (!node)
            return nullptr;
        node->value = value;
        node->prev = m_last;
        node->next = nullptr;
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        ++m_count;
        return node;
    }
    // After the node; at the front for none.
    Node* InsertAfter(Node* after, void* value);
    // Unlinks and frees the node (it must be one of this list's).
    void Remove(Node* node) {
        if (!node)
            return;
        if (node->prev)
            node->prev->next = node->next;
        else
            m_first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_last = node->prev;
        --m_count;
        FreeNode(node);
    }
    Node* Find(const void* value) const;
    void* At(int32_t n) const;
    void Clear();

    // Empties the list, then frees its nodes front to back, each before f
    // gets its value and the node after it (as Remove and then the value's
    // own release would): f sees an empty list, not a broken one.
    template <class F> void PopEach(F f) {
        Node* n = m_first;
        m_first = m_last = nullptr;
        m_count = 0;
        while (n) {
            Node* next = n->next;
            void* value = n->value;
            FreeNode(n);
            f(value, next);
            n = next;
        }
    }

    // Empties the list and hands its nodes, still linked both ways, to the
    // caller (the first, and the last in *last), who frees each: into
    // VoidPtrPool() for a pooled list, else with FreeUnpooledNode.
    Node* Detach(Node** last) {
        Node* n = m_first;
        *last = m_last;
        m_first = m_last = nullptr;
        m_count = 0;
        return n;
    }
    static void FreeUnpooledNode(Node* node) { FreeHeapNode(node); }

    Node* First() const { return m_first; }
    Node* Last() const { return m_last; }
    int32_t Count() const { return m_count; }
    bool IsPooled() const { return m_pooled; }

private:
    // Inline: every particle birth and death takes and gives one node.
    Node* NewNode() {
        void* p = m_pooled ? VoidPtrPool().Alloc() : HeapNode();
        return static_cast<Node*>(p);
    }
    void FreeNode(Node* node) {
        if (m_pooled)
            VoidPtrPool().Free(node);
        else
            FreeHeapNode(node);
    }
    static void* HeapNode();
    static void FreeHeapNode(Node* node);

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int32_t m_count = 0;
    bool m_pooled;
};

// Walks the values of a list as T*.
template <class T, class F> void ForEach(const PtrList& list, F f) {
    for (PtrList::Node* n = list.First(); n;) {
        PtrList::Node* next = n->next;
        f(static_cast<T*>(n->value));
        n = next;
    }
}

} // namespace PS
