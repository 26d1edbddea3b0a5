// A list of effect pointers whose nodes come from the shared list-node pool,
// so beginning and ending an effect allocates nothing while a level runs.
#pragma once

#include "Fx/Engine/VMemPool/VMemPool.h"

#include <cstddef>

namespace Effects {

class CEffectBase;

class CEffectList {
public:
    CEffectList() = default;
    ~CEffectList() { Clear(); }
    CEffectList(const CEffectList&) = delete;
    CEffectList& operator=(const CEffectList&) = delete;

    bool PushBack(CEffectBase* effect);
    // Null when empty.
    CEffectBase* PopFront();
    // False when the effect is not in the list.
    bool Remove(CEffectBase* effect);
    // The node holding the effect; null when it is not in the list.
    VoidPtrNode* Find(const CEffectBase* effect) const {
        for (VoidPtrNode* n = m_head; n; n = n->next)
            if (n->value == effect)
                return n;
        return nullptr;
    }
    // Unlinks a node of this list (read its next first when walking).
    void RemoveNode(VoidPtrNode* node) { Unlink(node); }
    void Clear();
    bool Empty() const { return m_head == nullptr; }
    size_t Size() const { return m_size; }
    CEffectBase* Front() const { return m_head ? static_cast<CEffectBase*>(m_head->value) : nullptr; }

    // Iteration: for (VoidPtrNode* n = First(); n; n = n->next).
    VoidPtrNode* First() const { return m_head; }

private:
    void Unlink(VoidPtrNode* node);

    VoidPtrNode* m_head = nullptr;
    VoidPtrNode* m_tail = nullptr;
    size_t m_size = 0;
};

} // namespace Effects
