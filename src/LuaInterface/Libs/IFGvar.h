// cIFGvar: a configuration variable with one float per value of an integer one.
//
// For example one auto-aim angle per game skill: the integer variable (the
// index source) is read at every use, never copied, and selects the element
// that "Value" and "Default" mean. Elements are also reached by number
// through the script methods SetValue, SetDefValue, GetValue and GetDefValue
// (the number arrives as a float and is truncated). An element number outside
// 0..count-1, from the index source or from a script, is refused with a log
// line and changes nothing.
#pragma once

#include "Global/Gvar/Gvar.h"

class cIFGvar : public cGvar {
public:
    // Both the values and the defaults start as the count initial floats.
    cIFGvar(const char* name, cIGvar* indexSource, int count, const float* initial, int flags, const char* description);
    ~cIFGvar() override;

    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    int GetCount() const { return m_count; }
    cIGvar* GetIndexSource() const { return m_indexSource; }
    // The element the index source selects; false (logged) when out of range.
    bool GetCurrentIndex(int* index) const;
    // Element access; false (logged) when the index is out of range, or for
    // a value write while the variable is read-only.
    bool GetValue(int index, float* value) const;
    bool SetValue(int index, float value);
    bool GetDefault(int index, float* value) const;
    bool SetDefault(int index, float value);

private:
    bool CheckIndex(int index) const;

    cIGvar* m_indexSource;
    int m_count;
    float* m_values;
    float* m_defaults;
};
