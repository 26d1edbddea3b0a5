// AI parameter sections: named float parameters with a range, grouped in
// named sections (usually a behaviour's or an enemy kind's name), declared
// by the level scripts and read by the AI code. Names are case-sensitive.
// Every section goes at the level reset, so each level declares its own.
#pragma once

#include "Global/HashTable3.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

class cAIBehavParam : public cBaseScriptType {
public:
    cAIBehavParam(const char* name, float value, float min, float max);
    const char* GetTypeName() const override { return "AIBehavParam"; }
    const char* GetDescription() const override { return "AI Behaviour Param"; }
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;

    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }

    CName m_name;
    float m_value;
    float m_min; // shown to scripts; nothing clamps the value
    float m_max;
};

class cAIBehavParamContainer : public cBaseScriptType {
public:
    cAIBehavParamContainer();
    ~cAIBehavParamContainer() override;
    cAIBehavParamContainer(const cAIBehavParamContainer&) = delete;
    cAIBehavParamContainer& operator=(const cAIBehavParamContainer&) = delete;

    const char* GetTypeName() const override { return "AIBehavParam"; }
    const char* GetDescription() const override { return "AI Behaviour Param Container"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Declaring a name again overwrites its numbers.
    void AddParam(const char* name, float value, float min, float max);
    cAIBehavParam* GetParam(const char* name) const;
    // 0 and a log line for a missing name.
    float GetFloat(const char* name) const;
    cAIBehavParam* GetParamAt(int index) const;
    int GetNumParams() const { return int(m_order.size()); }

private:
    CHashTable3 m_table;
    std::vector<cAIBehavParam*> m_order; // creation order
    std::vector<CName*> m_keys;
};

class cAIBehavParamManager {
public:
    static cAIBehavParamManager* GetInstance();
    static bool Exists();
    // Deletes every section with its parameters, and the manager.
    static void Destroy();

    void SetBehavParamValue(const char* section, const char* name, float value, float min, float max);
    cAIBehavParamContainer* GetBehavParamContainer(const char* section) const;
    // 0 for a missing section (silently) or parameter (with the log line).
    float GetFloat(const char* section, const char* name) const;
    bool HasParam(const char* section, const char* name) const;
    // Raised whenever a section or a parameter is made and when all go: a
    // parameter found with one count is still where it was while it holds.
    static unsigned GetEdits();

private:
    cAIBehavParamManager() : m_table(457, true) {}
    ~cAIBehavParamManager();

    CHashTable3 m_table;
    std::vector<std::pair<CName*, cAIBehavParamContainer*>> m_sections;
};
