// The 22 surface types every piece of level geometry and every body stands
// on: the scene material each world gives a surface (friction, restitution),
// the impact sound and foot-step effect, and two arrays of hit-sound
// descriptions (steps and weapon hits).
//
// The table lives from CreateSurfaceTable at start-up to DestroySurfaceTable
// at shutdown. Each world's scene manager resets the sound fields and makes
// the surfaces' materials in its scene (ResetForScene); between worlds a
// surface has no material, and its material members refuse access with a
// log line. The hit arrays are never reset.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "World/WorldServices.h"

class NxMaterial;
class NxScene;

enum { SURFACE_COUNT = 22, SURFACE_HIT_COUNT = 4 };

// One hit-sound description: sample base name and variant count, volume and
// pitch ranges, attenuation start and end.
class cSurfaceHitData : public cBaseScriptType {
public:
    ~cSurfaceHitData() override {}
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    CName file;
    int nsnd = 1;
    float minvol = 1.0f, maxvol = 1.0f;
    float minpitch = 0.0f, maxpitch = 0.0f;
    float iniatt = 0.0f, endatt = 0.0f;
};

// Four hit descriptions in place; scripts read them as "1" .. "4".
class cSurfaceHitArray : public cBaseScriptType {
public:
    ~cSurfaceHitArray() override {}
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int GetArraySize() override { return SURFACE_HIT_COUNT; }
    cSurfaceHitData items[SURFACE_HIT_COUNT];
};

class tSurfaceData : public cBaseScriptType {
public:
    explicit tSurfaceData(const char* surfaceName) : name(surfaceName) {}
    ~tSurfaceData() override {}
    const char* GetTypeName() const override { return "Surface"; }
    // "Surface data '<name>'" in one shared buffer.
    const char* GetDescription() const override;
    bool AccessObject(const char* member, cBaseScriptType** value, bool set) override;
    int AccessAny(const char* member, bool set, const char** text, double* number, int* integer) override;

    // Clears sound and foot-step effect, volume 1 and one sound; with a scene,
    // a fresh material in it becomes the surface's.
    void ResetForScene(NxScene* scene);

    CName name;
    CName sound;
    float volume = 1.0f;
    int soundCount = 1;
    NxMaterial* sceneMaterial = nullptr;
    CName footStep;
    cSurfaceHitArray stepHits;
    cSurfaceHitArray weaponHits;
};

void CreateSurfaceTable();
void DestroySurfaceTable();
bool HasSurfaceTable();
// Record 0..21; any other index gives "NONE". Null while there is no table.
tSurfaceData* GetSurfaceData(int index);
// -1 when no surface has the name (any case).
int FindSurfaceIndex(const char* name);
// The fixed names of the table; "NONE" outside 0..21.
const char* GetSurfaceName(int index);
inline int GetSurfaceCount() {
    return SURFACE_COUNT;
}
// The world's hit sound of a kind 0..3: the surface's weapon hit of that kind.
bool GetSurfaceHitSound(int surface, int kind, sHitSoundInfo* out);
// The restitution of the surface's scene material; 0 (and a log line) without one.
float GetSurfaceRestitution(int surface);
