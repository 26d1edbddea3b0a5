// The level's physics: the scene's life cycle, the world's scene manager
// cPhysicsScene and the process-wide cPhysicsManager, mesh import and
// cooking, and the level collision actor.
//
// One SDK scene exists per level: released before the 3D engine ends a
// level, created after it loads the next one; the manager then builds the
// level collision actor from the level's "/Map/Map3D_<n>.pxm" files. Each
// world owns one cPhysicsScene: its step fetches the simulation started at
// the end of the previous world update, gives physics entities and twisters
// their physics step and starts the next simulation, which runs while the
// frame renders. The SDK outlives every scene manager; one still alive at
// ShutdownPhysics lets go of the SDK instead of using it afterwards.
//
// Imported meshes come from physics stream files (platform/physx/NxuStream.h),
// exported with Z up: they are turned to the engine's axes (Y and Z
// exchanged, the first two indices of each triangle exchanged) and centred.
// Meshes are cooked once and cached by name; a file that does not load is
// cached as none.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"
#include "PhysX/BodyMotion.h"
#include "PhysX/Physics.h"
#include "PhysX/SurfaceTable.h"
#include "World/WorldServices.h"
#include "platform/physx/NxuStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class cActCtrl;
class cEntity;

// ---------------------------------------------------------------- scene life cycle

// Releases the current scene and makes a new one (gravity (0, -980, 0),
// software simulation); false while the program runs without physics.
bool CreatePhysicsScene();
// Clears the physics manager and releases the current scene.
void ReleasePhysicsScene();
bool HasPhysicsScene();
// Starts a simulation of the seconds; refused with a log line while one is pending.
void _PhysicsSimulationStep(NxScene* scene, float seconds);
// Collects a pending simulation; false when none was pending.
bool PhysicsFetchResults(NxScene* scene);

// What "PhysXShow" gathers after each fetch while it is non-zero.
struct sPhysicsStats {
    int fetches = 0;
    NxU32 actors = 0, materials = 0, subSteps = 0;
    NxU32 triangleMeshes = 0, convexMeshes = 0, clothMeshes = 0;
};
const sPhysicsStats& GetPhysicsStats();

// ---------------------------------------------------------------- mesh centring

// Y and Z of every point exchanged, the bounding box's centre less the x, y
// and z of "PxsOffset" subtracted from every point, the first two indices
// of every triangle exchanged. Answers the centre.
V3D CenterImportedMesh(std::vector<NxVec3>& points, std::vector<NxU32>& triangles);

// ---------------------------------------------------------------- the world's scene manager

class cPhysicsScene {
public:
    cPhysicsScene(NxPhysicsSDK* sdk, NxScene* scene);
    ~cPhysicsScene();
    cPhysicsScene(const cPhysicsScene&) = delete;
    cPhysicsScene& operator=(const cPhysicsScene&) = delete;

    void Init(NxPhysicsSDK* sdk, NxScene* scene);
    // Releases the scene's actors (the level collision's excepted), its
    // materials (those of the level collision's shapes excepted) and the
    // CCD skeletons.
    void Release();
    void Simulate(float seconds);
    bool FetchSimulation();
    void Step(float seconds);
    // Contacts queued by the contact report during the fetch, handled right
    // after it (ContactReport.cpp); at most kMaxContactPairs per step.
    enum { kMaxContactPairs = 10 };
    struct sContactPair {
        cEntity* first;
        cEntity* second;
        V3D point;
    };
    void QueueContactPair(cEntity* first, cEntity* second, const V3D& point);
    void ProcessContactPairs();
    size_t GetQueuedContactCount() const { return m_contactPairs.size(); }
    // The first push of a step wins.
    void SetKinematicPush(cEntity* body, const V3D& direction);
    void ApplyKinematicPush();

    // Queries against the scene (SceneQueries.cpp); each takes a collision
    // group mask (bit n selects group n) and sees static and dynamic shapes.
    struct sLineHit {
        V3D point, normal;
        uint32_t material = 0;
        cEntity* entity = nullptr;
    };
    bool LineTest(uint32_t groups, const V3D& from, const V3D& to, V3D* point, sLineHit* hit);
    bool SweepSphere(uint32_t groups, const V3D& from, const V3D& to, float radius, V3D* point);
    bool SlideSphere(uint32_t groups, const V3D& from, const V3D& to, float radius, bool horizontal, V3D* point);
    bool ResolveSphereOverlap(uint32_t groups, NxShape* mesh, const V3D& centre, float radius, V3D* point,
                              bool horizontal);
    bool CheckBox(uint32_t groups, const V3D& position, const V3D& lower, const V3D& upper);
    // A weapon's ray against every cloth in list order: a hit vertex gets the
    // direction as a scaled impulse, and a tearable cloth tears there.
    void CheckSegmentAgainstCloths(const V3D& origin, const V3D& direction);

    // Mesh import and caches.
    V3D CenterMesh(std::vector<NxVec3>& points, std::vector<NxU32>& triangles, const char* name);
    NxTriangleMesh* ImportTriangleMesh(const char* fileName);
    NxTriangleMesh* LoadTriangleMesh(const char* fileName);
    NxTriangleMesh* CreateCachedTriangleMesh(const char* name, const NxTriangleMeshDesc& desc);
    NxConvexMesh* ImportConvexMesh(const char* fileName);
    NxConvexMesh* LoadConvexMesh(const char* fileName);
    // The points are scaled in place before cooking; the cache key holds the scale.
    NxConvexMesh* CreateCachedConvexMesh(const char* name, std::vector<NxVec3>& points,
                                         const std::vector<NxU32>& triangles, float scale);
    NxCCDSkeleton* GetBoxCcdSkeleton(int x, int y, int z);
    NxCCDSkeleton* CreateBoxCcdSkeleton(int x, int y, int z);
    // The cooked cloth mesh of "<import folder>/<name>": read when the file
    // exists, else cooked from the description (centred, Y and Z exchanged)
    // and written there; cached by path. Null (and a log line) for a path
    // outside the data root or a mesh that does not cook.
    NxClothMesh* GetClothMesh(const char* name, NxuClothMesh& desc);
    // Makes the cloth entity "<name>_" from the cooked mesh and the model
    // "<import folder>/<name>" and lists it; null (logged) when the world
    // has no "PxCloth" class or the cloth is refused. Yaw in radians.
    cEntity* CreateCloth(const char* name, NxuClothMesh& desc, const V3D& position, float yaw);
    // A dying cloth leaves the list.
    void RemoveCloth(cEntity* cloth);

    // Twisters: owned by the scene manager, stepped after the entities.
    void AddTwister(cEntity* twister);
    void RemoveTwister(cEntity* twister);
    const std::vector<cEntity*>& GetTwisters() const { return m_twisters; }

    NxPhysicsSDK* GetSDK() const { return m_sdk; }
    NxScene* GetScene() const { return m_scene; }
    NxActor* GetGroundBox() const { return m_groundBox; }
    float GetFloorHeight() const { return m_floorHeight; }
    const std::string& GetImportFolder() const { return m_importFolder; }
    void SetImportFolder(const char* folder) { m_importFolder = folder ? folder : ""; }
    size_t GetCcdSkeletonCount() const { return m_ccdSkeletons.size(); }
    const std::vector<cEntity*>& GetCloths() const { return m_cloths; }
    // Wind changes due since the scene manager was made (the cloths' timer).
    int GetWindChanges() const { return m_windChanges; }
    // At SDK shutdown: the manager forgets the SDK and its scene.
    void ForgetSdk();

    // Physics scene import and ragdoll instantiation (SceneImport.cpp).
    // The current import lives until ReleaseImportScene or the next load;
    // instantiating does not use it up.
    bool LoadImportScene(const char* path);
    void ReleaseImportScene();
    const NxuPhysicsCollection* GetImport() const { return m_import.get(); }
    // Called for every piece made, after the creation handle.
    typedef void (*tPieceCallback)(cEntity* piece, void* user);
    // From the controller's class ragdoll when it has one, else from the
    // current import; false (logged, no root) with neither.
    bool InstantiateScene(const V3D& position, float yawDegrees, cEntity** root, cActCtrl* controller,
                          tPieceCallback callback, void* user);
    cEntity* CreateBodyFromActor(const NxuActor& actor, const V3D& position, float yaw, cActCtrl* controller);
    cEntity* CreateDynamicElementFromActor(const NxuActor& actor, const V3D& position, float yaw, cActCtrl* controller);
    void CreateJointFromDesc(const NxuJoint& joint);
    // The scene material made for an actor name; -1 before one was made.
    int GetActorMaterial(const char* actorName) const;

private:
    NxPhysicsSDK* m_sdk = nullptr;
    NxScene* m_scene = nullptr;
    NxActor* m_groundBox = nullptr;
    float m_floorHeight = 0.0f;
    float m_windTime = 0.0f;
    bool m_stepping = false;
    int m_windChanges = 0;
    std::string m_importFolder;
    std::vector<cEntity*> m_cloths;
    std::vector<cEntity*> m_twisters;
    std::unordered_map<std::string, V3D> m_meshCentres;
    std::unique_ptr<NxuPhysicsCollection> m_import;
    // The model being instantiated and its bodies by source actor.
    NxuPhysicsCollection* m_source = nullptr;
    std::unordered_map<const NxuActor*, cEntity*> m_bodiesByActor;
    std::unordered_map<std::string, NxMaterialIndex> m_actorMaterials;
    // Centres of the dynamic ragdolls' meshes by body name, kept from the first instantiation.
    std::unordered_map<std::string, V3D> m_dynamicMeshCentres;
    std::unordered_map<std::string, NxClothMesh*> m_clothMeshes;
    std::unordered_map<std::string, NxCCDSkeleton*> m_ccdSkeletons;
    std::vector<sContactPair> m_contactPairs;
    cEntity* m_pushBody = nullptr;
    V3D m_pushDirection;
};

// ---------------------------------------------------------------- the process-wide manager

class cPhysicsManager {
public:
    cPhysicsManager() = default;
    ~cPhysicsManager();
    cPhysicsManager(const cPhysicsManager&) = delete;
    cPhysicsManager& operator=(const cPhysicsManager&) = delete;

    // Releases the level collision actor with its meshes and every cached mesh.
    void Clear();
    // The level collision actor "ActorGeometriaColisionNivel" from the
    // level's "/Map/Map3D_<n>.pxm" files (n 1..13, each a shape of group n).
    // True when an actor was made.
    bool LoadLevelCollision(NxPhysicsSDK* sdk, const char* levelFolder);
    // A swept trigger sphere "CCDTrigger" in the manager's scene.
    NxActor* CreateCcdTrigger(NxPhysicsSDK* sdk, const V3D& position);
    void SetGroupDebugVisible(int group, bool visible);

    NxScene* GetScene() const { return m_scene; }
    NxActor* GetLevelCollisionActor() const { return m_levelActor; }

    // Caches keyed by the case-folded hash of the file or mesh name.
    std::unordered_map<uint32_t, NxTriangleMesh*> triangleMeshes;
    std::unordered_map<uint32_t, NxConvexMesh*> convexMeshes;

private:
    NxScene* m_scene = nullptr;
    NxActor* m_levelActor = nullptr;
    NxCCDSkeleton* m_ccdSkeleton = nullptr;
};

// Made on first use.
cPhysicsManager* GetPhysicsManager();
bool HasPhysicsManager();
// ShutdownPhysics: clears and deletes the manager, then lets every living
// scene manager go of the SDK.
void DeletePhysicsManager();
void DetachPhysicsSceneManagers();

// ---------------------------------------------------------------- debug

// Switches the level collision shape of a group 1..13 and every object
// entity's debug drawing of the group.
void SetPhysicsDebugVisible(int group, bool visible);
// A triangle-mesh shape filled in its group's colour (with the visualisation flag set).
void DrawTriangleMeshShape(NxShape* shape, const M4D* matrix);
void DrawMeshShapeWire(NxShape* shape, uint32_t colour);
uint32_t GetCollisionGroupColour(int group);

// Finds, among the triangles a mesh shape reports, the point nearest a
// sphere's centre within its radius and a small margin; the horizontal
// mode prefers the most wall-like of the near triangles.
class OverlapTrianglesReport : public NxUserEntityReport<NxU32> {
public:
    OverlapTrianglesReport(NxTriangleMeshShape* shape, const V3D& centre, float radius, bool horizontal);
    bool onEvent(NxU32 count, NxU32* triangles) override;
    // False, and nothing written, when no triangle was accepted.
    bool GetResult(V3D* point, float* distanceSq) const;
    bool Found() const { return m_found; }

private:
    NxTriangleMeshShape* m_shape;
    V3D m_centre, m_point;
    float m_radius;
    float m_bestDistanceSq = 3.4028235e38f;
    float m_bestHorizontal = -1.0f;
    bool m_found = false, m_accepted = false;
    bool m_horizontal;
};

// Gives the scene the process-wide contact report and contact modification (ContactReport.cpp).
void InstallContactCallbacks(NxScene* scene);

// Enters the scene manager, the surface table and the body services into the world's services.
void InstallPhysicsWorldServices();
