// The load context shared by the parts of the scene-file reader (fields,
// scene and object blocks, materials, kind blocks). One load at a time.
#pragma once

#include "Engine3d/Engine/M3DReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CAnimNodo;
class CEscena;
class CIniFile;
class CListaMat;
class CMallaTri;
class CMaterial;
class CNodo3D;

struct M3DTrack {
    bool present = false;
    bool constant = false;
    std::vector<float> values; // one per frame
};

struct M3DIntTrack {
    bool present = false;
    bool constant = false;
    std::vector<int32_t> values;
};

enum { M3D_TRANSFORM_TRACKS = 15, M3D_USER_TRACKS = 8 };

struct M3DObjectRecord {
    M3DTransformParts pivot;
    M4D stretch;
    M4D localToPivot;
    std::string target1, target2;
    CAnimNodo* tracks = nullptr;
};

// The value tracks of the object being read: they have done their work once
// its channels are stored, so one set serves every object of a load.
struct M3DObjectTracks {
    M3DTrack transform[M3D_TRANSFORM_TRACKS];
    M3DTrack visibility;
    M3DTrack user[M3D_USER_TRACKS];
    uint32_t userMask = 0;
    M3DIntTrack colour[3];
    M3DTrack intensity, fov;
};

struct M3DMaterialEntry {
    int materialIndex;
    int subIndex;
    CMaterial* material;
    int marks;
};

// Bone names of a skinned mesh until the bones are known as nodes.
struct M3DPendingSkin {
    CMallaTri* mesh;
    std::vector<std::string> names; // three per vertex
};

// The latest node of each name while the objects are read, for their
// parents: open addressing over the nodes' own names, sized for the file's
// object count, so a load allocates no entry per node. The nodes must keep
// their names while it is used; it is emptied before the post-load passes.
class M3DNodeNames {
public:
    void Reset(size_t expected);
    void Set(CNodo3D* node); // by its name; a later node of a name replaces the earlier one
    CNodo3D* Find(const char* name) const;

private:
    // the name's hash beside its node: a probe past another name reads no node
    struct Slot {
        CNodo3D* node;
        uint32_t hash;
    };
    void Grow();
    void Place(CNodo3D* node, uint32_t hash);
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

struct M3DLoadContext {
    char path[260] = {};
    char drive[8] = {};
    char dir[256] = {};
    char baseName[256] = {};
    char texturePath[260] = {};
    char sceneName[260] = {};
    char header[32] = {};
    bool binary = true;
    bool labelled = false;
    int version = 0;
    int firstFrame = 0, lastFrame = 0, frameCount = 0, fps = 25;
    bool model = false, anim = false;
    CEscena* scene = nullptr;
    CEscena* modelScene = nullptr;
    CEscena* mainScene = nullptr;
    CIniFile* ownIni = nullptr; // handed to the scene
    CIniFile* effIni = nullptr;
    bool useOpacity = true, useEnvmap = true, useBumpmap = true, useGlowmap = true;
    float preScaleU = 1, preScaleV = 1, meshScale = 1;
    bool inheritVis = true, castShadows = true, rcvShadows = true;
    std::vector<M3DMaterialEntry> table;
    CListaMat* materials = nullptr;
    bool tableFull = false;
    int lastFaceMaterial = -2, lastFaceSub = -2;
    CMaterial* lastFaceResult = nullptr;
    std::vector<M3DObjectRecord> records;
    M3DObjectTracks objectTracks;
    // a mesh's dropped faces and file corners, kept between meshes
    std::vector<uint8_t> meshDropped;
    std::vector<int> meshCorners;
    // a mesh block's rows read at once
    std::vector<float> meshFloatRows;
    std::vector<int> meshIntRows;
    std::vector<M3DPendingSkin> skins;
    M3DNodeNames nodesByName;
    CNodo3D* lastNode = nullptr;
    FILE* log = nullptr;
    bool failed = false;
    bool targets = false; // a record names a target or a portal's sides
};

extern M3DLoadContext g_m3dLoad;
inline M3DLoadContext& M3D() {
    return g_m3dLoad;
}

// Field readers over the current LeeDatos input. A label of null reads a
// value on the current line; "" starts a new line without a label.
inline bool M3DOk() {
    return !g_m3dLoad.failed;
}
void M3DFail(const char* field, const char* why);
void M3DReadLabel(const char* label);
// The readers of a labelled field take the label's length from where the
// label is written (a literal's the compiler knows), as a usual line's label
// is compared a word at a time.
int M3DReadIntLabel(const char* label, size_t length);
float M3DReadFloatLabel(const char* label, size_t length);
bool M3DReadBoolLabel(const char* label, size_t length);
void M3DReadNameLabel(const char* label, size_t length, char* buffer, int size);
void M3DReadWordLabel(const char* label, size_t length, char* buffer, int size);
V3D M3DReadVectorLabel(const char* label, size_t length);
inline size_t M3DLabelLength(const char* label) {
    return label ? __builtin_strlen(label) : 0;
}
inline int M3DReadInt(const char* label) {
    return M3DReadIntLabel(label, M3DLabelLength(label));
}
inline float M3DReadFloat(const char* label) {
    return M3DReadFloatLabel(label, M3DLabelLength(label));
}
inline bool M3DReadBool(const char* label) {
    return M3DReadBoolLabel(label, M3DLabelLength(label));
}
inline void M3DReadName(const char* label, char* buffer, int size) {
    M3DReadNameLabel(label, M3DLabelLength(label), buffer, size);
}
inline void M3DReadWord(const char* label, char* buffer, int size) {
    M3DReadWordLabel(label, M3DLabelLength(label), buffer, size);
}
inline V3D M3DReadVector(const char* label) { // swapped
    return M3DReadVectorLabel(label, M3DLabelLength(label));
}
void M3DReadIndex(int expected);
int M3DReadIndexValue();
// M3DReadIndex(expected) and then count M3DReadFloat(nullptr) or
// M3DReadInt(nullptr), the values of the line read at once.
void M3DReadIndexedFloats(int expected, float* values, int count);
void M3DReadIndexedInts(int expected, int* values, int count);
// Up to rows usual mesh lines read at once in text, row i of count plain
// values after its index (expected[i], or first + i without expected) into
// values + i * count: the rows read. It stops before any other line and
// before an index not the one expected, which M3DReadIndexedFloats or
// M3DReadIndexedInts then reads with its reports; 0 in binary.
int M3DReadPlainFloatRows(const int* expected, int first, int rows, float* values, int count);
int M3DReadPlainIntRows(const int* expected, int first, int rows, int* values, int count);
// A count field, refused (the read ends) when negative, above limit or above
// what the bytes left could hold at minBytes an item.
int M3DReadCount(const char* label, int minBytes, int limit);
void M3DReadTransformParts(const char* name, M3DTransformParts* parts);
void M3DReadTrack(M3DTrack* track, int frames);
void M3DReadIntTrack(M3DIntTrack* track, int frames);
// Maps an exported name: bytes of 128 and above become '_', then "RenameNodes".
void M3DMapNodeName(char* name, int size);

// Materials.
void M3DReadMaterial(CListaMat* list, int materialIndex, int subIndex, int depth);
CMaterial* FindFaceMaterial(int materialIndex, int subIndex);
void M3DMarkMaterialUsed(CMaterial* material, bool renderable);
void MergeEqualMaterials(CListaMat* list);
void CollectSceneMaterials(CEscena* scene);
void M3DDiscardMaterials();

// Kind blocks.
void M3DReadGeometry(CNodo3D* node, M3DObjectRecord* record);
void M3DReadCamera(CNodo3D* node, M3DObjectRecord* record);
void M3DReadLight(CNodo3D* node, M3DObjectRecord* record);
void M3DReadPortal(CNodo3D* node, M3DObjectRecord* record);
