// cPlatformLinker: what carries a walking character along with the object it
// stands on ("oPlatformLinker").
//
// The linker keeps the point where the character stood in the platform's own
// frame; each step the platform's movement of that point is the character's
// displacement. A speed limit lets the character come off a platform that
// moves too fast, with a one-shot script call when it does.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "LuaInterface/Functions/PyFunction.h"

class cPlatformLinker : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "PlatformLinker"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    void AttachToParent(cEntity* character);
    // An object entity becomes the platform, anything else empties it; a fixed platform stays.
    void SetPlatform(cEntity* e);
    void SetLinkPos(const V3D& point);
    // Where the stored point is now on the platform; zero without one.
    V3D GetLinkPos() const;
    V3D GetPlatformDisplacement() const;
    // The same measured on a dynamic element's physics actor.
    V3D GetPlatformDisplacementActor() const;
    // Cuts a displacement faster than SpeedLimit down to it; true when it did.
    bool ApplySpeedLimit(float dt, V3D* displacement);

    EntityRef Platform;
    EntityRef Parent;
    V3D LinkPos;
    V3D LinkOffset;
    float SpeedLimit = 0.0f;
    bool bFixPlatform = false;
    bool bFixPos = false;
    cPy_Function onLimit;

private:
    void Place(cEntity* platform);
};
