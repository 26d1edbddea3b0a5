// Environment presets: named sets of typed values, each bound by its name to
// one configuration variable (in practice the render passes' parameters).
// The environment manager blends a target preset over a source preset into
// those variables every frame; presets pair their properties by position, so
// every preset of a level holds the same properties in the same order.
#pragma once

#include "Global/Gvar/GvarGeneration.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

enum eEnvPropertyKind {
    EP_BOOL = 0,
    EP_INTEGER = 1,
    EP_FLOAT = 2,
    EP_COLOR = 3,
};

// "EP_BOOL" ... "EP_COLOR"; "UNKNOWN" outside 0..3.
const char* EnvPropertyKindName(int kind);

class cGvar;

class IEnviromentProperty {
public:
    IEnviromentProperty(const char* name, int kind);
    virtual ~IEnviromentProperty() = default;
    // Writes the own value, or (1 - f)·source + f·own below f = 1.
    virtual void Apply(float fraction, IEnviromentProperty* source) = 0;
    // Writes (1 - f)·present + f·own; nothing for f <= 0.
    virtual void BlendFromCurrent(float fraction) = 0;
    // A copy with bSynch set; both views of the one new object.
    virtual void Clone(IEnviromentProperty** property, cBaseScriptType** object) const = 0;
    // Takes the value of a property of the same class (others are ignored).
    virtual void CopyValue(const IEnviromentProperty* other) = 0;
    // Takes the variable's present value as the own one (kept when there is none).
    virtual void TakeCurrent() = 0;

    const char* GetName() const { return name; }
    void SetName(const char* text);
    int GetKind() const { return kind; }

    // The variable of the name, or null; looked up again whenever the
    // variable list changed since the last lookup.
    cGvar* Variable() const {
        return m_looked && m_generation == GvarListGeneration() ? m_variable : LookUpVariable();
    }

    char name[256];
    int kind;
    bool bSynch = true;

private:
    cGvar* LookUpVariable() const;

    mutable cGvar* m_variable = nullptr;
    mutable unsigned m_generation = 0;
    mutable bool m_looked = false;
};

template <class T> class CEnviromentProperty : public cBaseScriptType, public IEnviromentProperty {
public:
    CEnviromentProperty(const char* name, const T& v);
    const char* GetTypeName() const override { return "EnviromentProperty"; }
    bool AccessBool(const char* member, bool* v, bool set) override;
    bool AccessInt(const char* member, int* v, bool set) override;
    bool AccessFloat(const char* member, double* v, bool set) override;
    bool AccessString(const char* member, const char** v, bool set) override;
    bool AccessVector4(const char* member, double* x, double* y, double* z, double* w, bool set) override;

    void Apply(float fraction, IEnviromentProperty* source) override;
    void BlendFromCurrent(float fraction) override;
    void Clone(IEnviromentProperty** property, cBaseScriptType** object) const override;
    void CopyValue(const IEnviromentProperty* other) override;
    void TakeCurrent() override;

    T value;
};

// The value of a property in the form of its kind.
struct EnvPropertyValue {
    int kind = -1;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    V4D v;
};

class CEnviromentPreset : public cBaseScriptType {
public:
    CEnviromentPreset(const char* name, bool scenePreset);
    ~CEnviromentPreset() override;
    CEnviromentPreset(const CEnviromentPreset&) = delete;
    CEnviromentPreset& operator=(const CEnviromentPreset&) = delete;

    const char* GetTypeName() const override { return "EnviromentPreset"; }
    const char* GetDescription() const override { return name; }
    bool AccessBool(const char* member, bool* v, bool set) override;
    bool AccessInt(const char* member, int* v, bool set) override;
    bool AccessString(const char* member, const char** v, bool set) override;
    int CallFunction(const char* fn, const sArgCollection* args, lua_State* state) override;

    void AddProperty(const char* propName, int kind, bool v);
    void AddProperty(const char* propName, int kind, int v);
    void AddProperty(const char* propName, int kind, float v);
    void AddProperty(const char* propName, int kind, const V4D& v);
    // False when no property of that name and class exists.
    bool ModifyProperty(const char* propName, bool v);
    bool ModifyProperty(const char* propName, int v);
    bool ModifyProperty(const char* propName, float v);
    bool ModifyProperty(const char* propName, const V4D& v);
    void SetSynch(const char* propName, bool on);
    bool GetSynch(const char* propName) const;
    // False (nothing) for a name no property has.
    bool GetValue(const char* propName, EnvPropertyValue* out) const;
    // False past the end.
    bool GetPropertyInfo(int position, const char** propName, const char** kindName) const;
    void CopyFrom(const CEnviromentPreset& source);
    void ApplyAll(float fraction, const CEnviromentPreset* source);
    void BlendAllFromCurrent(float fraction);
    // Every property takes its variable's present value: a copy made this way
    // and applied later puts those variables back.
    void TakeCurrentValues();
    bool SetMasterPreset(const char* master);
    bool IsSceneOrDefault() const;

    const char* GetName() const { return name; }
    int GetPropertyCount() const { return int(properties.size()); }
    IEnviromentProperty* GetProperty(int i) const { return properties[size_t(i)]; }
    cBaseScriptType* GetPropertyObject(int i) const { return objects[size_t(i)]; }
    // The first property of that name, or null.
    IEnviromentProperty* FindProperty(const char* propName) const;

    char name[256];
    bool bScenePreset = false;

private:
    void Append(IEnviromentProperty* property, cBaseScriptType* object);
    void Clear();

    // Parallel: the same property as interface and as script object.
    std::vector<IEnviromentProperty*> properties;
    std::vector<cBaseScriptType*> objects;
};
