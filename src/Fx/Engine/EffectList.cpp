// Effect lists over the shared list-node pool.
#include "Fx/Engine/EffectList.h"

#include "Main/Debug/DebugOutput.h"

namespace Effects {
namespace {

// Keeps a doubly linked list of effect pointers, with nodes taken from and given back to one
// shared pool. PushBack and Unlink are the two places that change the links and the size; the
// other methods go through them. The list does not own the effects, so dropping a node leaves its
// effect alive.
VoidPtrNode* NewNode() {
    VMemPool& pool = VoidPtrPool();
    // Before the particle start (tools, tests) the pool is unset: it then
    // serves single nodes from the general allocator.
    if (!pool.HasMemory() && pool.BlockBytes() == 0)
        pool.Create(0, sizeof(VoidPtrNode));
    return static_cast<VoidPtrNode*>(pool.Alloc());
}

} // namespace

bool CEffectList::PushBack(CEffectBase* effect) {
    VoidPtrNode* node = NewNode();
    if (!node) {
        DebugPrintf("Effects: no list node left for an effect\n");
        // The list is unchanged here, and the effect is still the caller's to place.
        return false;
    }
    node->value = effect;
    node->prev = m_tail;
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_size;
    return true;
}

// The node must belong to this list, and it is given back to the pool, so callers read its value
// and next beforehand.
void CEffectList::Unlink(VoidPtrNode* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    --m_size;
    VoidPtrPool().Free(node);
}

CEffectBase* CEffectList::PopFront() {
    if (!m_head)
        return nullptr;
    CEffectBase* effect = static_cast<CEffectBase*>(m_head->value);
    Unlink(m_head);
    return effect;
}

// Removes the first match only.
bool CEffectList::Remove(CEffectBase* effect) {
    for (VoidPtrNode* n = m_head; n; n = n->next) {
        if (n->value == effect) {
            Unlink(n);
            return true;
        }
    }
    return false;
}

void CEffectList::Clear() {
    while (m_head)
        Unlink(m_head);
}

} // namespace Effects
