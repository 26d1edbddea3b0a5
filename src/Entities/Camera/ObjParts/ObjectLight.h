// cObjectLight: the script face of one light of a model, with the simple
// effects that animate it (torch, flick, sight, a wobble of the whole model and
// the copy of another light). The model's light keeps every property the scene
// graph has a place for; the object keeps the model, the light's number, the
// effect state and the few values the light has no field for.
//
// Object entities embed these (and their cModMover), so they sit below the world.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <string>

class CModeloHandle;

// The effect tunings shared by every object light (console variables).
struct sLightFxVars {
    float TorchIntensity = 0.4f;
    float TorchGlowMult = 2.0f;
    float TorchFrequency = 6.66f;
    float FlickIntensity = 0.05f;
    float SightFrequency = 1.0f;
};
sLightFxVars& LightFxVars();

class cObjectLight : public cBaseScriptType {
public:
    enum { FX_NONE = 0, FX_TORCH = 1, FX_FLICK = 2, FX_SIGHT = 3 };
    cObjectLight();

    const char* GetTypeName() const override { return "ObjectLight"; }
    // The object's own members; names without the "Light"/"bLight" prefix.
    bool AccessBool(const char* name, bool* value, bool set) override { return Bool(name, value, set, false); }
    bool AccessInt(const char* name, int* value, bool set) override { return Int(name, value, set, false); }
    bool AccessFloat(const char* name, double* value, bool set) override { return Float(name, value, set, false); }
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override {
        return Vector(name, x, y, z, set, false);
    }
    // The owning entity's indexed names reach the few pairs scripts cannot
    // reach on the object itself.
    bool EntityBool(const char* name, bool* value, bool set) { return Bool(name, value, set, true); }
    bool EntityInt(const char* name, int* value, bool set) { return Int(name, value, set, true); }
    bool EntityFloat(const char* name, double* value, bool set) { return Float(name, value, set, true); }
    bool EntityVector(const char* name, double* x, double* y, double* z, bool set) {
        return Vector(name, x, y, z, set, true);
    }

    void Attach(int light, CModeloHandle* model);
    bool IsAttached() const { return m_model != nullptr; }
    int GetLightIndex() const { return m_light; }
    void Update(float dt);

    int GetFX() const { return m_fx; }
    void SetFX(int fx) { m_fx = fx; }
    float GetBaseIntensity() const { return m_baseIntensity; }
    std::string GetDescriptor() const;
    // World position and Euler angles of the light's node; either output may be null.
    bool GetNodeTransform(V3D* position, V3D* angles) const;

private:
    bool Bool(const char* name, bool* value, bool set, bool entity);
    bool Int(const char* name, int* value, bool set, bool entity);
    bool Float(const char* name, double* value, bool set, bool entity);
    bool Vector(const char* name, double* x, double* y, double* z, bool set, bool entity);
    static V3D RandomPoint();

    CModeloHandle* m_model;
    int m_light;
    int m_copyIndex;
    int m_fx;
    float m_baseIntensity;
    float m_sightTime;
    float m_torchPrevious, m_torchNext, m_torchTimer;
    float m_torchIntens, m_torchFrequency;
    V3D m_move[4];
    float m_moveTimer;
    float m_moveRadius, m_moveFrequency;
    // Values the model's light has no field for.
    bool m_shadow;
    int m_optMask, m_envDiffuseID, m_envSpecularID;
    float m_fixedIntensC;
    V3D m_dirVector, m_ambientDirVector, m_fixedColorC, m_projUVScale, m_projUVScroll;
    std::string m_descriptor;
};

#include "Entities/Camera/ObjParts/ModMover.h"
