// Map elements and the floor table: two level services the world builds
// from the level's dummy nodes.
//
// Map elements are animated models placed at the "DM_Element_*" dummies,
// each looping one animation; scripts list them and show or hide them. The
// floor table holds the level's floors by height ("DM_2DMapSwitch*" dummies)
// with the points where one floor leads to the next; anything that must treat
// two floors as far apart asks it for the floor index of a height.
#pragma once

#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"

class cAbstractFile;

struct sFloorRecord {
    enum { MAX_LINKS = 8, NAME = 128 };
    float height;
    int upCount;
    V3D up[MAX_LINKS];
    float upYaw[MAX_LINKS];
    int downCount;
    V3D down[MAX_LINKS];
    float downYaw[MAX_LINKS];
    char name[NAME];
};

struct sFloorTable {
    enum { MAX_FLOORS = 16 };
    int count;
    sFloorRecord floors[MAX_FLOORS];
};

class cMapElement {
public:
    // An element without a name keeps an empty model.
    cMapElement(const char* name, const V3D& position, const V3D& angles);
    virtual ~cMapElement() = default;
    cMapElement(const cMapElement&) = delete;
    cMapElement& operator=(const cMapElement&) = delete;

    virtual bool Activate() { return true; }
    virtual void Update(float dt);

    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    CModeloHandle& GetModel() { return m_model; }
    int GetLoopAnimation() const { return m_loop; }
    cMapElement* GetNext() const { return m_next; }

private:
    friend void CreateMapElements();
    friend void DestroyMapElements(cMapElement*& list);
    void DestroyMapElements(cMapElement*& list);
    void UpdateMapElements(cMapElement* list, float dt);
    CModeloHandle m_model;
    int m_loop;
    CName m_name;
    cMapElement* m_next;
};

// The world's floor table; built at world creation.
void Build2DMap();
void Build2DMap(sFloorTable& table);
// 1 .. n: the floors whose height is at most the given one (n when n <= 1).
int GetFloorIndex(float height);
const sFloorTable* GetFloorTable();

// One element per "DM_Element_*" dummy, put at the front of the world's list.
void CreateMapElements();
void DestroyMapElements();
void DestroyMapElements(cMapElement*& list);
void UpdateMapElements(cMapElement* list, float dt);
cMapElement* GetFirstMapElement();
void UpdateMapElements(float dt);
// Calls "Library.Function" once per element with its name, position and pitch and yaw in degrees.
void CallForMapElements(const char* function);
cMapElement* FindMapElement(const char* name, float x, float y, float z, float radius);
// The native "MapElementsActivate": name, x, y, z, radius and show flag from the stream.
void MapElementsActivate(cAbstractFile* args);
void RegisterMapElementNatives();

// Loads a model (and an animation of it) ahead of its first use.
void PreloadModel(const char* model);
void PreloadModelAnimation(const char* model, const char* animation);

// ElementModelPath (text, default "Models/Elements/").
const char* GetElementModelPath();
