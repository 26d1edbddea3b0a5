// cBaseScriptTypeArray: a script-visible array of script objects.
//
// Scripts read the count through the integer member "n" and the elements
// through the object members "1" .. "n" (1-based). Writing "n" with another
// count replaces every element by new default ones: elements are never
// carried over, so a script that keeps a handle on an old element sees it
// die. Element k of the engine side is GetItem(k - 1).
#pragma once

#include "Global/Script/BaseScriptType.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T> class cBaseScriptTypeArray : public cBaseScriptType {
    static_assert(std::is_base_of_v<cBaseScriptType, T>, "elements must be script objects");

public:
    cBaseScriptTypeArray() : m_items(nullptr), m_count(0) {}
    explicit cBaseScriptTypeArray(int count) : m_items(nullptr), m_count(0) { Resize(count); }
    ~cBaseScriptTypeArray() override { Destroy(); }
    cBaseScriptTypeArray(const cBaseScriptTypeArray&) = delete;
    cBaseScriptTypeArray& operator=(const cBaseScriptTypeArray&) = delete;

    // The element at a 0-based index, null outside 0..count - 1.
    virtual T* GetItem(int index) { return index >= 0 && index < m_count ? &m_items[index] : nullptr; }
    virtual int GetCount() { return m_count; }
    // A different count destroys every element and builds n new ones.
    virtual void Resize(int n) {
        if (n < 0)
            n = 0;
        if (n == m_count)
            return;
        T* items = nullptr;
        // A count the allocator cannot serve leaves the array as it was.
        if (n > 0) {
            if (uint64_t(n) * sizeof(T) <= kMaxBytes) {
                try {
                    items = new T[size_t(n)];
                } catch (const std::bad_alloc&) {
                    items = nullptr;
                }
            }
            if (!items) {
                DebugPrintf("ERROR : script array: %d elements cannot be allocated\n", n);
                return;
            }
        }
        Destroy();
        m_items = items;
        m_count = n;
    }

    int GetArraySize() override { return m_count; }

    bool AccessInt(const char* name, int* value, bool set) override {
        if (name && std::strcmp(name, "n") == 0) {
            if (set)
                Resize(*value);
            else
                *value = m_count;
            return true;
        }
        return cBaseScriptType::AccessInt(name, value, set);
    }

    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override {
        int k = ParseIndex(name);
        if (k > 0) {
            T* item = GetItem(k - 1);
            if (set || !item)
                return false;
            *value = item;
            return true;
        }
        return cBaseScriptType::AccessObject(name, value, set);
    }

private:
    static constexpr uint64_t kMaxBytes = 0x40000000ull;

    // A name made of decimal digits only, as a number; 0 for anything else.
    static int ParseIndex(const char* name) {
        if (!name || !*name)
            return 0;
        long k = 0;
        for (const char* p = name; *p; ++p) {
            if (*p < '0' || *p > '9' || k > 100000000)
                return 0;
            k = k * 10 + (*p - '0');
        }
        return int(k);
    }

    void Destroy() {
        delete[] m_items;
        m_items = nullptr;
        m_count = 0;
    }

    T* m_items;
    int m_count;
};
