// CRntVector: the engine's growable array.
//
// The array comes from MemAlloc (memory type 0), zero-filled, and grows by a
// fixed step (10 by default) from a first capacity of 10. The count is one
// more than the highest index handed out. Only an auto-growing vector grows
// in At; otherwise the caller keeps indices below the capacity (Reserve).
// Elements are moved between arrays byte by byte, which every element type
// the engine keeps here (numbers, pointers, records, CName) survives.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include <cassert>
#include <cstring>
#include <type_traits>

template <class T> class CRntVector {
public:
    CRntVector() : m_data(nullptr), m_count(0), m_capacity(0), m_growth(10), m_autoGrow(false) { Reserve(10); }
    CRntVector(const CRntVector&) = delete;
    CRntVector& operator=(const CRntVector&) = delete;
    virtual ~CRntVector() {
        // Zero-filled slots are valid empty values, so every slot is destroyed.
        if constexpr (!std::is_trivially_destructible<T>::value) {
            for (unsigned i = 0; i < m_capacity; ++i)
                m_data[i].~T();
        }
        MemFree(m_data);
    }

    T& At(unsigned index) {
        if (m_autoGrow) {
            unsigned capacity = m_capacity;
            while (index >= capacity)
                capacity += m_growth;
            Reserve(capacity);
        }
        assert(index < m_capacity);
        if (index + 1 > m_count)
            m_count = index + 1;
        return m_data[index];
    }

    void Reserve(unsigned n) {
        if (n <= m_capacity)
            return;
        T* data = static_cast<T*>(MemAllocZero(n * sizeof(T), __FILE__, __LINE__, MEMORY_TYPE_Unknown));
        if (!data)
            return;
        if (m_data) {
            std::memcpy(static_cast<void*>(data), static_cast<const void*>(m_data), m_capacity * sizeof(T));
            MemFree(m_data);
        }
        m_data = data;
        m_capacity = n;
    }

    void PushBack(const T& value) {
        while (m_count >= m_capacity) {
            unsigned before = m_capacity;
            Reserve(m_capacity + m_growth);
            if (m_capacity == before)
                return; // out of memory: the value is dropped
        }
        At(m_count) = value;
    }

    unsigned GetCount() const { return m_count; }
    unsigned GetCapacity() const { return m_capacity; }
    void Clear() { m_count = 0; }
    void SetAutoGrow(bool on) { m_autoGrow = on; }
    void SetGrowthStep(unsigned step) { m_growth = step ? step : 1; }
    T* GetData() const { return m_data; }

private:
    T* m_data;
    unsigned m_count;
    unsigned m_capacity;
    unsigned m_growth;
    bool m_autoGrow;
};
