// cObjectLight: the script face of one light of a model, and cModMover, the
// link of an object's model to a node of another object.
//
// An object entity keeps one cObjectLight per light node of its model and
// one cModMover; both belong to the cameras, scene control and environment
// subsystem, but object entities embed them, so they sit below the world.
//
// Minimal until that subsystem is built: a light's properties are kept by
// name; range, start range, cone, colour, intensity and the enable bit are
// read from and written to the bound model light, position and rotation are
// read from it. The per-frame effect only counts. The mover keeps the link
// request and its weight; it places nothing, so a linked model stays where
// its object puts it.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <string>

class CModeloHandle;

class cObjectLight : public cBaseScriptType {
public:
    enum { BOOLS = 10, INTS = 9, FLOATS = 29, VECTORS = 17 };
    cObjectLight();

    const char* GetTypeName() const override { return "ObjectLight"; }
    // Property names without the "Light" (or "bLight") prefix.
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    void Bind(int light, CModeloHandle* model);
    bool IsBound() const { return m_model != nullptr; }
    int GetLightIndex() const { return m_light; }
    void Update(float step) {
        (void)step;
        ++updates;
    }

    // Indices of a property name in the tables, -1 when it is none of them.
    static int BoolIndex(const char* name);
    static int IntIndex(const char* name);
    static int FloatIndex(const char* name);
    static int VectorIndex(const char* name);

    int updates = 0;

private:
    bool GetBool(int i) const;
    void SetBool(int i, bool v);
    float GetFloat(int i) const;
    void SetFloat(int i, float v);
    V3D GetVector(int i) const;
    void SetVector(int i, const V3D& v);

    CModeloHandle* m_model;
    int m_light;
    float m_cachedIntensity;
    bool m_bools[BOOLS];
    int m_ints[INTS];
    float m_floats[FLOATS];
    V3D m_vectors[VECTORS];
};

// The link state of a mover.
struct sModLink {
    V3D offsetPosition, offsetAngles;
    V3D linkedPosition, linkedAngles;
    int node = -1;
    float weight = 0.0f;
    float rate = 0.0f;
    int options = 0;
};

class cModMover : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "ModMover"; }

    void SetOwner(void* owner) {
        m_owner = owner;
        m_link.node = -1;
    }
    void* GetOwner() const { return m_owner; }
    // Moves the link weight by its rate.
    void Update(float time) {
        if (m_link.rate != 0.0f)
            Blend(time);
    }
    void PlaceLinkedObjects() {}
    // Links to a node of the named object; the link state starts over.
    void SetTargetNode(const char* entity, const char* node, float blend);
    void ClearTarget() { m_targetEntity.clear(); }
    const std::string& GetTargetEntity() const { return m_targetEntity; }
    const std::string& GetTargetNode() const { return m_targetNode; }
    sModLink& Link() { return m_link; }
    // True (with the placement copied) while a link places the owner's model.
    bool ApplyLinkToOwner(V3D* position, V3D* angles) const {
        (void)position;
        (void)angles;
        return false;
    }

private:
    void Blend(float time);

    // The link is read every frame; the names only when linking.
    sModLink m_link;
    void* m_owner = nullptr;
    std::string m_targetEntity, m_targetNode;
};
