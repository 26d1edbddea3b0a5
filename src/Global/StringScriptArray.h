// CStringScriptArray: a fixed-capacity list of owned texts that scripts
// can fill and read through the methods "Add", "Get", "Clear" and "Size".
//
// The capacity is fixed at construction. Adding beyond it, or reading an
// index outside 0..count - 1, is refused (logged, nothing stored, null
// read) rather than running off the item array.
#pragma once

#include "Global/Script/BaseScriptType.h"

class CStringScriptArray : public cBaseScriptType {
public:
    explicit CStringScriptArray(int capacity);
    ~CStringScriptArray() override;
    CStringScriptArray(const CStringScriptArray&) = delete;
    CStringScriptArray& operator=(const CStringScriptArray&) = delete;

    // Stores a copy of the text; false when the array is full.
    bool Add(const char* text);
    void Clear();
    // The text at the index; null outside 0..count - 1.
    const char* Get(int index) const;
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

private:
    char** m_items;
    int m_capacity;
    int m_count;
};
