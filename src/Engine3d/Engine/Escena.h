// Scenes: a loaded scene file's node list, materials, animation and settings.
//
// Nodes are linked in file order through their counted next and prev links,
// and a node's parent always comes earlier in the list, so updating in list
// order always sees an up-to-date parent. The scene owns its nodes (it
// deletes them itself), its materials' counts, its animation, its properties
// and its collision mesh, and is shared by every model instance of its file.
//
// The chunk "SCN" is unsized (size word 0): a reader cannot skip a body it
// does not know, so an unknown object type ends the read with a failure. A
// failed read returns −1 and leaves a half-read scene that the caller deletes
// rather than uses.
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/objnombre/ObjNombre.h"
#include "Global/Math/Geometry.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstdint>

class CAnimacion;
class CIniFile;
class CMallaTri;
class CModelPose;
class CNodo3D;
class CEscena;

// CNodo3D::UpdateTransform for every top-level node in list order.
void UpdateSceneNodeTransforms(CEscena* scene);

class CEscena : public CObjNombre, public CMemAlloc<MEMORY_TYPE_CEscena> {
public:
    CEscena();
    virtual ~CEscena();

    void AddNode(CNodo3D* node);
    void RemoveNode(CNodo3D* node);
    void DeleteAllNodes();
    // Deletes nodes of that object type (0: none) that only the list holds and
    // that are not skin bones; repeats while a pass deletes anything.
    void PruneNodes(uint32_t typeCode, bool onlyHidden);
    CNodo3D* FindNode(const char* name);
    CNodo3D* FindNodeById(int id);
    CNodo3D* NextNodeOfType(CNodo3D* after, uint32_t typeCode);

    int CountNodes() const;
    int CountNodesOfType(uint32_t typeCode) const;
    int CountLights() const { return CountNodesOfType(OBJ3D_LUZ); }
    int CountTriangles() const;
    int CountSkinnedMeshes() const;
    int CountMeshParts() const;
    void SetAllNodeNumbers(int value);

    void UpdateTransforms(CModelPose* pose);
    void UpdateAllTransforms() { UpdateSceneNodeTransforms(this); }
    void Render(CModelPose* pose);
    // The device objects of the objects the top-level nodes carry; the restore
    // answers the device buffer size of the last device mesh among them.
    int RestoreNodeObjects();
    void InvalidateNodeObjects();
    void PrepareMaterials();
    void ReleaseMaterials(bool deleteThem);
    void ComputeBounds();
    void Scale(const V3D& factors);
    void UpdateStaticLighting(bool withoutScene);
    // Every triangle-mesh node becomes a device-mesh node (options as the
    // device-mesh build takes them).
    void BuildDeviceMeshes(unsigned options);
    // Merges the meshes below root (or group) nodes whose name holds filter
    // (any when null) into one mesh on that node.
    void MergeMeshes(bool rootOnly, const char* filter);
    // Tree nodes' meshes rebuilt by the render passes' vegetation builder.
    void BuildVegetation();

    void SetRootNodeName(const char* text);
    void SetMainLODSceneName(const char* text);
    const char* GetRootNodeName() const { return m_rootNodeName; }
    const char* GetMainLODSceneName() const { return m_mainLODSceneName; }

    int Write(cChunkStream* stream, int mode);
    // The stream's status: −1 after an error or damaged data.
    int Read(cChunkStream* stream, int mode);

    CNodo3D* first = nullptr;
    sColorIntensity ambient{{0, 0, 0, 0}, 1.0f};
    sColorIntensity background{{0, 0, 0, 0}, 1.0f};
    BBox3D bounds;
    BBox3D visibleBounds;
    V3D rootOffset;
    CAnimacion* animation = nullptr;
    CIniFile* properties = nullptr;
    CMallaTri* collisionMesh = nullptr;
    uint8_t hasShadowOnlyParts = 0;
    uint8_t wetUsesCharacter = 1;
    uint32_t passMask = 0;
    int32_t materialCount = 0;
    CMaterial** materials = nullptr; // MemAlloc'd, each material counted
    uint8_t fromCache = 0;

private:
    char* m_rootNodeName = nullptr;
    char* m_mainLODSceneName = nullptr;
};
