// The typed properties of an editor helper: the base of every property.
#pragma once

#include <string>

struct lua_State;
struct sArgCollection;
class CEditorShared;

class CEditorSharedData {
public:
    CEditorSharedData(int type, const char* name) : m_type(type), m_name(name ? name : "") {}
    virtual ~CEditorSharedData() = default;
    CEditorSharedData(const CEditorSharedData&) = delete;
    CEditorSharedData& operator=(const CEditorSharedData&) = delete;

    virtual bool AccessBool(const char* name, bool* value, bool set);
    virtual bool AccessInt(const char* name, int* value, bool set);
    virtual bool AccessFloat(const char* name, double* value, bool set);
    virtual bool AccessString(const char* name, const char** value, bool set);
    virtual bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set);
    // Every name is a method that does nothing and gives one result.
    virtual int CallFunction(const char* name, const sArgCollection* args, lua_State* state);
    virtual void SetOwner(CEditorShared* owner) { m_owner = owner; }

    int GetType() const { return m_type; }
    const char* GetName() const { return m_name.c_str(); }
    CEditorShared* GetOwner() const { return m_owner; }

private:
    int m_type;
    std::string m_name;
    CEditorShared* m_owner = nullptr;
};
