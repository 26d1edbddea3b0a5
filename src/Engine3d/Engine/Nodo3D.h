// Scene nodes: named, reference-counted placements in a scene's node list.
//
// A node has counted next, prev and parent links, a local position and
// rotation, flags, a pass mask, at most one node object and an optional node
// effect. Every counted link adds one to its target while it points at it;
// replacing a link counts the new target up before the old one down. The
// node's own links never delete: the scene deletes its nodes, and holders
// outside the list (lights, cameras, portals, model entries) delete a node
// when their release brings its count to 0. While a node releases its
// contents it holds one extra count on itself, so an object that drops its
// reference to the node cannot delete it midway.
//
// The world matrix is composed from the published pose's animation (up to
// four channels), the parent's world matrix or the pose's base matrix, and
// the node modifiers of the model entry being posed.
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/objnombre/ObjNombre.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstddef>
#include <cstdint>

class CCamara;
class CEscena;
class CIniFile;
class CLuz;
class CAnimNodo;
class INodeFX;
struct sChannelSample;

enum : uint32_t {
    NODO_ROOT = 0x1,
    NODO_GROUP = 0x2,
    NODO_SELECTED = 0x4,
    NODO_HIDDEN = 0x8,
    NODO_INHERIT_VIS = 0x10,
    NODO_NO_CAST_SHADOWS = 0x20,
    NODO_NO_RCV_SHADOWS = 0x40,
    NODO_NO_RENDER = 0x80,
    NODO_XREF = 0x100,
    NODO_BEZIER_POS = 0x200,
    NODO_COLLIDE = 0x1000,
    NODO_NO_COLLIDE = 0x2000,
    NODO_NO_VTEST = 0x4000,
    NODO_SCENE_ROOT = 0x10000,
    NODO_NO_TRANS = 0x20000,
    NODO_SLERP = 0x40000,
    NODO_EFFECT = 0x80000,
    NODO_BONE_USED = 0x100000,
    NODO_BONE = 0x200000,
    NODO_UNUSED = 0x400000,
    NODO_MORPH = 0x800000,
    NODO_VCOLOR_ILUM = 0x2000000,
    NODO_DISOLVE = 0x4000000,
    NODO_NO_LIGHTMAP = 0x8000000,
    NODO_NO_SECTOR = 0x10000000,
    NODO_AREA_LIGHT = 0x20000000,
    NODO_GRASS = 0x40000000,
    NODO_TREE = 0x80000000u,
};

class CNodo3D : public CObjNombre, public CMemAlloc<MEMORY_TYPE_CNodo3D> {
public:
    CNodo3D();
    virtual ~CNodo3D();
    // Nodes are handed out from runs of slots in the order they are made, so
    // a list built in order lies in order in memory; each is still freed alone.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;
    // A short name lies beside the names of the nodes made with it, in its
    // run of slots, so a walk over a list's names reads them in order.
    void SetName(const char* text);

    void SetNext(CNodo3D* node);
    void SetPrev(CNodo3D* node);
    // Returns the previous parent.
    CNodo3D* SetParent(CNodo3D* node);
    // Searches backwards through the prev links; not found gives no parent.
    CNodo3D* SetParentByName(const char* name);
    void Detach();

    CNodo3D* FindNode(const char* name, bool fromSelf);
    CNodo3D* FindNodeWild(const char* pattern, bool fromSelf);
    CNodo3D* FindBackward(const char* name);
    // A null name takes any camera (light) node.
    CCamara* FindCamera(const char* name);
    CLuz* FindLight(const char* name);

    uint32_t GetObjectType() const { return object ? object->typeCode : 0; }
    // A null object changes nothing.
    void SetObject(IObjeto3D* obj);
    void DeleteObject();
    IObjeto3D* GetDrawObject(CNodoR* entry);
    // Deletes the node effect, the object and the properties; drops the parent.
    void Release();
    void SetRagdollBone(uint8_t value);

    bool EvaluatePose(V3D* position, V4D* rotation);
    bool EvaluateChannel(const sChannelSample& sample, V3D* position, V4D* rotation);
    bool GetAnimatedColor(V3D* colour, float* intensity);
    bool GetAnimatedFov(float* fov);
    bool GetAnimatedVisibility(uint8_t* visibility);
    CAnimNodo* GetChannelTrack(int channel);

    void UpdateTransform(CNodoR* entry);
    void ComputeMatrix(CNodoR* entry, M4D* matrix, const M4D& parentMatrix);
    // Triangle and device meshes only; the matrix (may be null) is the world
    // matrix, bind inverse first for a skinned mesh.
    bool GetMeshBounds(M4D* matrix, BBox3D* box, int mode, CNodoR* entry);
    // Replaces a triangle mesh by the device mesh built from it; false for
    // any other object.
    bool BuildMallaD3D(unsigned options);
    void Render(CNodoR* entry);
    // The debug display (DebugDisplays.cpp): whether anything was shown.
    bool DrawDebug(CNodoR* entry);

    // the links, flags, object, record and properties first: the walks over
    // a scene's list test these and nothing else of most nodes
    CNodo3D* next = nullptr;
    CNodo3D* prev = nullptr;
    CNodo3D* parent = nullptr;
    uint32_t flags = 0;
    int32_t id = -1;
    IObjeto3D* object = nullptr;
    CIniFile* properties = nullptr;
    uint32_t passMask = 0;
    int32_t nodeIndex = -1;
    V3D position;
    V4D rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float visibility = 1.0f;
    CEscena* scene = nullptr;
    // beside the properties: a release tests both
    INodeFX* nodeEffect = nullptr;
    int32_t lodTwinIndex = -1;
    int32_t animationMask = 0;
    int32_t scratch = 0;
    int32_t sector = -1;
    M4D world;
    M4D bindInverse;
    V4D restWorldRotation{0.0f, 0.0f, 0.0f, 1.0f};
    V3D scale{1.0f, 1.0f, 1.0f};
    uint8_t ragdollBone = 0;
    uint8_t neededByRagdoll = 0;

private:
    char* m_nameBuffer = nullptr; // in the node's run, or null
    bool UsesSlerp2() const;
    // Steps shared by UpdateTransform and ComputeMatrix.
    void LocalMatrix(CNodoR* entry, const struct sNodeModifier* modifier, M4D* out);
    void ApplyModifier(CNodoR* entry, struct sNodeModifier* modifier, M4D* matrix);
};

// Slerp that keeps the longer arc when both rotations are large and far apart.
V4D* Slerp2(V4D* out, const V4D& a, const V4D& b, float t);
