// The physics SDK as the engine sees it: a PhysX-2.8-shaped contract (SDK,
// scenes, actors, shapes, materials, meshes, cooking, streams) over a Bullet
// backend that runs headless.
//
// Outside the layer everything is in centimetres, kilograms and seconds;
// inside, Bullet works in metres. Matrices (NxMat33) multiply column vectors,
// quaternions are (x, y, z, w). A scene simulates inside simulate(); its
// contact reports wait for the next fetchResults() and run on the caller's
// thread. Every create call answers null on failure and reports the reason
// through the SDK's output stream; no call throws.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

typedef float NxReal;
typedef float NxF32;
typedef double NxF64;
typedef uint32_t NxU32;
typedef int32_t NxI32;
typedef uint16_t NxU16;
typedef uint8_t NxU8;
typedef NxU16 NxCollisionGroup; // 0..31; the engine uses 0..13
typedef NxU16 NxActorGroup;
typedef NxU16 NxMaterialIndex;
typedef NxU32 NxTriangleID;

enum { NX_PHYSICS_SDK_VERSION = 0x2080400 };
const NxReal NX_MAX_F32 = 3.402823466e+38f;
const NxReal NX_SLEEP_INTERVAL = 20.0f * 0.02f;

// ---------------------------------------------------------------- math

struct NxVec3 {
    NxReal x, y, z;
    NxVec3() : x(0), y(0), z(0) {}
    NxVec3(NxReal a, NxReal b, NxReal c) : x(a), y(b), z(c) {}
    explicit NxVec3(NxReal a) : x(a), y(a), z(a) {}
    void set(NxReal a, NxReal b, NxReal c) { x = a, y = b, z = c; }
    void zero() { x = y = z = 0; }
    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(NxReal s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3& operator+=(const NxVec3& v) { return x += v.x, y += v.y, z += v.z, *this; }
    NxVec3& operator-=(const NxVec3& v) { return x -= v.x, y -= v.y, z -= v.z, *this; }
    NxVec3& operator*=(NxReal s) { return x *= s, y *= s, z *= s, *this; }
    bool operator==(const NxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const NxVec3& v) const { return !(*this == v); }
    NxReal& operator[](int i) { return (&x)[i]; }
    NxReal operator[](int i) const { return (&x)[i]; }
    NxReal dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    NxReal magnitudeSquared() const { return dot(*this); }
    NxReal magnitude() const { return std::sqrt(magnitudeSquared()); }
    // Answers the old length; a zero vector stays zero.
    NxReal normalize() {
        NxReal m = magnitude();
        if (m > 0)
            *this *= 1.0f / m;
        return m;
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct NxQuat {
    NxReal x, y, z, w;
    NxQuat() : x(0), y(0), z(0), w(1) {}
    NxQuat(NxReal a, NxReal b, NxReal c, NxReal d) : x(a), y(b), z(c), w(d) {}
    void id() { x = y = z = 0, w = 1; }
    // Rotation of angle radians about a unit axis.
    void fromAngleAxisFast(NxReal angle, const NxVec3& axis);
    NxVec3 rot(const NxVec3& v) const;
    NxQuat operator*(const NxQuat& q) const;
};

// Row r, column c in m[r][c]; v' = M·v.
struct NxMat33 {
    NxReal m[3][3];
    NxMat33() { id(); }
    explicit NxMat33(const NxQuat& q) { fromQuat(q); }
    void id();
    void zero();
    void setRow(int r, const NxVec3& v) { m[r][0] = v.x, m[r][1] = v.y, m[r][2] = v.z; }
    NxVec3 getRow(int r) const { return NxVec3(m[r][0], m[r][1], m[r][2]); }
    void setColumn(int c, const NxVec3& v) { m[0][c] = v.x, m[1][c] = v.y, m[2][c] = v.z; }
    NxVec3 getColumn(int c) const { return NxVec3(m[0][c], m[1][c], m[2][c]); }
    void fromQuat(const NxQuat& q);
    void toQuat(NxQuat& q) const;
    NxMat33 getTransposed() const;
    NxVec3 operator*(const NxVec3& v) const;
    NxMat33 operator*(const NxMat33& b) const;
    // Rotations about one axis by angle radians.
    void rotX(NxReal angle);
    void rotY(NxReal angle);
    void rotZ(NxReal angle);
};

struct NxMat34 {
    NxMat33 M;
    NxVec3 t;
    NxMat34() {}
    NxMat34(const NxMat33& r, const NxVec3& p) : M(r), t(p) {}
    void id() { M.id(), t.zero(); }
    NxVec3 operator*(const NxVec3& p) const { return M * p + t; }
    NxMat34 operator*(const NxMat34& b) const { return NxMat34(M * b.M, M * b.t + t); }
    // Inverse of a rigid transform.
    NxMat34 getInverseRT() const;
};

struct NxBounds3 {
    NxVec3 min, max;
    NxBounds3() { setEmpty(); }
    void setEmpty() { min.set(NX_MAX_F32, NX_MAX_F32, NX_MAX_F32), max.set(-NX_MAX_F32, -NX_MAX_F32, -NX_MAX_F32); }
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void set(const NxVec3& a, const NxVec3& b) { min = a, max = b; }
    void include(const NxVec3& p);
    bool intersects(const NxBounds3& b) const;
    NxVec3 getCenter() const { return (min + max) * 0.5f; }
    NxVec3 getExtents() const { return (max - min) * 0.5f; }
};

struct NxRay {
    NxVec3 orig, dir; // dir is a unit vector
    NxRay() {}
    NxRay(const NxVec3& o, const NxVec3& d) : orig(o), dir(d) {}
};
struct NxSphere {
    NxVec3 center;
    NxReal radius;
    NxSphere() : radius(0) {}
    NxSphere(const NxVec3& c, NxReal r) : center(c), radius(r) {}
};
struct NxBox {
    NxVec3 center, extents;
    NxMat33 rot;
};
struct NxSegment {
    NxVec3 p0, p1;
};
struct NxCapsule : NxSegment {
    NxReal radius = 0;
};
struct NxTriangle {
    NxVec3 verts[3];
};

// ---------------------------------------------------------------- enums

enum NxErrorCode {
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208,
};
enum NxAssertResponse { NX_AR_CONTINUE = 0, NX_AR_IGNORE = 1, NX_AR_BREAKPOINT = 2 };
enum NxSDKCreateError {
    NXCE_NO_ERROR = 0,
    NXCE_PHYSX_NOT_FOUND = 1,
    NXCE_WRONG_VERSION = 2,
    NXCE_DESCRIPTOR_INVALID = 3,
    NXCE_CONNECTION_ERROR = 4,
    NXCE_RESET_ERROR = 5,
    NXCE_IN_USE_ERROR = 6,
    NXCE_BUNDLE_ERROR = 7,
};
enum NxParameter {
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_DYN_FRICT_SCALING = 5,
    NX_STA_FRICT_SCALING = 6,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_VISUALIZATION_SCALE = 9,
    NX_CCD_EPSILON = 73,
    NX_PARAMS_NUM_VALUES = 128,
};
enum NxBodyFlag {
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_KINEMATIC = 1 << 7,
    NX_BF_VISUALIZATION = 1 << 8,
    NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};
enum NxActorFlag {
    NX_AF_DISABLE_COLLISION = 1 << 0,
    NX_AF_DISABLE_RESPONSE = 1 << 1,
    NX_AF_CONTACT_MODIFICATION = 1 << 4,
};
enum NxShapeFlag {
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_SCENE_QUERIES = 1 << 14,
};
enum NxShapeType {
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
};
enum NxShapesType { NX_STATIC_SHAPES = 1, NX_DYNAMIC_SHAPES = 2, NX_ALL_SHAPES = 3 };
enum NxRaycastBit {
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7,
};
enum NxSweepFlags { NX_SF_STATICS = 1 << 0, NX_SF_DYNAMICS = 1 << 1, NX_SF_ALL_HITS = 1 << 2 };
enum NxContactPairFlag {
    NX_IGNORE_PAIR = 1 << 0,
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3,
};
enum NxForceMode {
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5,
};
enum NxTimeStepMethod { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };
enum NxSimulationType { NX_SIMULATION_SW = 0, NX_SIMULATION_HW = 1 };
enum NxSimulationStatus { NX_RIGID_BODY_FINISHED = 1 << 0, NX_ALL_FINISHED = 0xFFFFFFFF };
enum NxMeshFlags { NX_MF_FLIPNORMALS = 1 << 0, NX_MF_16_BIT_INDICES = 1 << 1 };
enum NxConvexFlags { NX_CF_FLIPNORMALS = 1 << 0, NX_CF_16_BIT_INDICES = 1 << 1, NX_CF_COMPUTE_CONVEX = 1 << 2 };
enum NxQueryFlags { NX_QUERY_WORLD_SPACE = 1 << 0, NX_QUERY_FIRST_CONTACT = 1 << 1 };
enum NxInternalArray { NX_ARRAY_TRIANGLES = 0, NX_ARRAY_VERTICES = 1 };
enum NxInternalFormat {
    NX_FORMAT_NODATA = 0,
    NX_FORMAT_FLOAT = 1,
    NX_FORMAT_BYTE = 2,
    NX_FORMAT_SHORT = 3,
    NX_FORMAT_INT = 4
};
enum NxPlatform { PLATFORM_PC = 0 };

// ---------------------------------------------------------------- callbacks of the program

class NxUserAllocator {
public:
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(size_t size, int type) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
    virtual void checkDEBUG() {}
    virtual ~NxUserAllocator() {}
};

class NxUserOutputStream {
public:
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
    virtual ~NxUserOutputStream() {}
};

// Byte streams in machine order. A stream that can tell how much is left
// answers remaining(); failed() turns true when a read ran out or a store
// could not be made, and create calls refuse a failed stream.
class NxStream {
public:
    virtual ~NxStream() {}
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual NxF64 readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 b) = 0;
    virtual NxStream& storeWord(NxU16 w) = 0;
    virtual NxStream& storeDword(NxU32 d) = 0;
    virtual NxStream& storeFloat(NxF32 f) = 0;
    virtual NxStream& storeDouble(NxF64 f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
    virtual bool failed() const { return false; }
    // Bytes left to read; 0xFFFFFFFF when the stream does not know.
    virtual NxU32 remaining() const { return 0xFFFFFFFFu; }
};

template <class T> class NxUserEntityReport {
public:
    virtual bool onEvent(NxU32 nbEntities, T* entities) = 0;
    virtual ~NxUserEntityReport() {}
};

class NxActor;
class NxShape;
class NxScene;

// One reported actor pair's contacts: per shape pair one patch (normal and
// points). Feature indices are triangle numbers on mesh shapes.
struct NxContactPoint {
    NxVec3 point;
    NxReal separation = 0;
    NxReal normalForce = 0;
    NxU32 featureIndex0 = 0xFFFFFFFFu, featureIndex1 = 0xFFFFFFFFu;
};
struct NxContactShapePair {
    NxShape* shapes[2] = {nullptr, nullptr};
    NxVec3 normal; // from shape 1 towards shape 0
    std::vector<NxContactPoint> points;
};
struct NxContactStreamData {
    std::vector<NxContactShapePair> pairs;
};
typedef const NxContactStreamData* NxConstContactStream;

struct NxContactPair {
    NxActor* actors[2] = {nullptr, nullptr};
    NxConstContactStream stream = nullptr;
    NxVec3 sumNormalForce, sumFrictionForce;
    bool isDeletedActor[2] = {false, false};
};

class NxContactStreamIterator {
public:
    explicit NxContactStreamIterator(NxConstContactStream stream) : m_stream(stream) {}
    NxU32 getNumPairs() const { return m_stream ? NxU32(m_stream->pairs.size()) : 0; }
    bool goNextPair();
    bool goNextPatch();
    bool goNextPoint();
    NxShape* getShape(NxU32 i) const { return Pair().shapes[i & 1]; }
    NxU32 getNumPatches() const { return 1; }
    const NxVec3& getPatchNormal() const { return Pair().normal; }
    NxU32 getNumPoints() const { return NxU32(Pair().points.size()); }
    const NxVec3& getPoint() const { return Point().point; }
    NxReal getSeparation() const { return Point().separation; }
    NxReal getPointNormalForce() const { return Point().normalForce; }
    NxU32 getFeatureIndex0() const { return Point().featureIndex0; }
    NxU32 getFeatureIndex1() const { return Point().featureIndex1; }

private:
    const NxContactShapePair& Pair() const { return m_stream->pairs[size_t(m_pair)]; }
    const NxContactPoint& Point() const { return Pair().points[size_t(m_point)]; }
    NxConstContactStream m_stream;
    int m_pair = -1, m_patch = -1, m_point = -1;
};

class NxUserContactReport {
public:
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
    virtual ~NxUserContactReport() {}
};

// What a contact modification may change for one shape pair.
struct NxContactCallbackData {
    NxReal staticFriction0 = 0, staticFriction1 = 0;
    NxReal dynamicFriction0 = 0, dynamicFriction1 = 0;
    NxReal restitution = 0;
};
enum NxContactConstraintChange {
    NX_CCC_NONE = 0,
    NX_CCC_STATICFRICTION0 = 1 << 5,
    NX_CCC_STATICFRICTION1 = 1 << 6,
    NX_CCC_DYNAMICFRICTION0 = 1 << 7,
    NX_CCC_DYNAMICFRICTION1 = 1 << 8,
    NX_CCC_RESTITUTION = 1 << 9,
};
class NxUserContactModify {
public:
    // Answers false to drop the shape pair's contacts for this sub-step.
    virtual bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1,
                                     NxU32 featureIndex0, NxU32 featureIndex1, NxContactCallbackData& data) = 0;
    virtual ~NxUserContactModify() {}
};

// ---------------------------------------------------------------- descriptions

template <class T> class NxArray : public std::vector<T> {
public:
    void pushBack(const T& v) { this->push_back(v); }
};

class NxCCDSkeleton;
class NxConvexMesh;
class NxTriangleMesh;

struct NxPhysicsSDKDesc {
    NxU32 hwPageSize = 65536;
    NxU32 hwMaxPages = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 3;
    NxU32 gpuHeapSize = 32;
    NxU32 meshCacheSize = 0xFFFFFFFFu;
};

struct NxSceneDesc {
    NxVec3 gravity;
    NxUserContactReport* userContactReport = nullptr;
    NxUserContactModify* userContactModify = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxSimulationType simType = NX_SIMULATION_SW;
    bool isValid() const;
};

struct NxMaterialDesc {
    NxReal dynamicFriction = 0;
    NxReal staticFriction = 0;
    NxReal restitution = 0;
    bool isValid() const;
};

struct NxShapeDesc {
    NxShapeType type;
    NxMat34 localPose;
    NxU32 shapeFlags = NX_SF_VISUALIZATION;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxReal density = 1.0f;
    NxReal mass = -1.0f;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    void* userData = nullptr;
    const char* name = nullptr;
    virtual ~NxShapeDesc() {}
    virtual bool isValid() const;

protected:
    explicit NxShapeDesc(NxShapeType t) : type(t) {}
};
struct NxSphereShapeDesc : NxShapeDesc {
    NxReal radius = 1.0f;
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    bool isValid() const override;
};
struct NxBoxShapeDesc : NxShapeDesc {
    NxVec3 dimensions = NxVec3(1, 1, 1); // half extents
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    bool isValid() const override;
};
// Along the local Y axis: height between the two sphere centres.
struct NxCapsuleShapeDesc : NxShapeDesc {
    NxReal radius = 1.0f;
    NxReal height = 1.0f;
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    bool isValid() const override;
};
struct NxConvexShapeDesc : NxShapeDesc {
    NxConvexMesh* meshData = nullptr;
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    bool isValid() const override;
};
struct NxTriangleMeshShapeDesc : NxShapeDesc {
    NxTriangleMesh* meshData = nullptr;
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    bool isValid() const override;
};

struct NxBodyDesc {
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    NxReal mass = 0;
    NxVec3 linearVelocity, angularVelocity;
    NxReal wakeUpCounter = NX_SLEEP_INTERVAL; // 0 starts the body asleep
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;
    NxReal CCDMotionThreshold = 0;
    NxU32 flags = NX_BF_VISUALIZATION;
    NxReal sleepLinearVelocity = -1;
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    bool isValid() const;
};

struct NxActorDesc {
    NxArray<NxShapeDesc*> shapes;
    const NxBodyDesc* body = nullptr; // null for a static actor
    NxReal density = 0;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    NxMat34 globalPose;
    bool isValid() const;
};

// Points are three floats at pointStrideBytes; triangles three indices (16
// or 32 bits, NX_MF_16_BIT_INDICES) at triangleStrideBytes.
struct NxSimpleTriangleMesh {
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    bool isValid() const;
};
struct NxTriangleMeshDesc : NxSimpleTriangleMesh {
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr; // 16-bit per triangle, or none
    bool isValid() const;
};
// With NX_CF_COMPUTE_CONVEX the hull is computed from the points alone.
struct NxConvexMeshDesc {
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    bool isValid() const;
};

// A cloth's triangle mesh, cooked as it is given.
struct NxClothMeshDesc : NxSimpleTriangleMesh {};

struct NxCookingParams {
    NxPlatform targetPlatform = PLATFORM_PC;
    NxReal skinWidth = 0.025f;
    bool hintCollisionSpeed = false;
};

struct NxRaycastHit {
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID = 0;
    NxU32 internalFaceID = 0;
    NxReal distance = 0;
    NxReal u = 0, v = 0;
    NxMaterialIndex materialIndex = 0;
    NxU32 flags = 0;
};

struct NxSweepQueryHit {
    NxReal t = 0; // fraction of the motion
    NxShape* hitShape = nullptr;
    NxShape* sweepShape = nullptr;
    void* userData = nullptr;
    NxU32 internalFaceID = 0;
    NxU32 faceID = 0;
    NxVec3 point;
    NxVec3 normal;
};

struct NxGroupsMask {
    NxU32 bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0;
};

// ---------------------------------------------------------------- SDK objects

class NxMaterial {
public:
    virtual NxMaterialIndex getMaterialIndex() = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;
    virtual void setDynamicFriction(NxReal v) = 0;
    virtual NxReal getDynamicFriction() const = 0;
    virtual void setStaticFriction(NxReal v) = 0;
    virtual NxReal getStaticFriction() const = 0;
    virtual void setRestitution(NxReal v) = 0;
    virtual NxReal getRestitution() const = 0;
    virtual NxScene& getScene() const = 0;
    void* userData = nullptr;

protected:
    virtual ~NxMaterial() {}
};

class NxTriangleMesh {
public:
    virtual NxU32 getSubmeshCount() const = 0;
    virtual NxU32 getCount(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxInternalFormat getFormat(NxU32 submesh, NxInternalArray array) const = 0;
    virtual const void* getBase(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getStride(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxMaterialIndex getTriangleMaterial(NxTriangleID triangle) const = 0;
    virtual bool saveToDesc(NxTriangleMeshDesc& desc) const = 0;
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxTriangleMesh() {}
};

class NxConvexMesh {
public:
    virtual NxU32 getCount(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxInternalFormat getFormat(NxU32 submesh, NxInternalArray array) const = 0;
    virtual const void* getBase(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getStride(NxU32 submesh, NxInternalArray array) const = 0;
    virtual bool saveToDesc(NxConvexMeshDesc& desc) const = 0;
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxConvexMesh() {}
};

// A cooked cloth mesh; the cloth that simulates it keeps its own copy.
class NxClothMesh {
public:
    virtual NxU32 getCount(NxU32 submesh, NxInternalArray array) const = 0;
    virtual const void* getBase(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getReferenceCount() const = 0;
    // The mesh as it was cooked: centimetres, 32-bit indices.
    virtual bool saveToDesc(NxClothMeshDesc& desc) const = 0;

protected:
    virtual ~NxClothMesh() {}
};

// Swept-volume description for continuous collision; Bullet sweeps a sphere
// sized from the skeleton's bounds.
class NxCCDSkeleton {
public:
    virtual NxBounds3 getBounds() const = 0;
    virtual NxU32 getReferenceCount() const = 0;
    void* userData = nullptr;

protected:
    virtual ~NxCCDSkeleton() {}
};

class NxSphereShape;
class NxBoxShape;
class NxCapsuleShape;
class NxConvexShape;
class NxTriangleMeshShape;

class NxShape {
public:
    virtual NxActor& getActor() const = 0;
    virtual NxShapeType getType() const = 0;
    virtual void setGroup(NxCollisionGroup group) = 0;
    virtual NxCollisionGroup getGroup() const = 0;
    virtual void setFlag(NxShapeFlag flag, bool value) = 0;
    virtual bool getFlag(NxShapeFlag flag) const = 0;
    virtual void setLocalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getLocalPose() const = 0;
    virtual void setLocalPosition(const NxVec3& p) = 0;
    virtual NxVec3 getLocalPosition() const = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    virtual void setMaterial(NxMaterialIndex index) = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    virtual void getWorldBounds(NxBounds3& bounds) const = 0;
    virtual bool raycast(const NxRay& worldRay, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit,
                         bool firstHit) const = 0;
    virtual bool checkOverlapSphere(const NxSphere& worldSphere) const = 0;
    virtual bool checkOverlapAABB(const NxBounds3& worldBounds) const = 0;
    virtual void setCCDSkeleton(NxCCDSkeleton* skeleton) = 0;
    virtual NxCCDSkeleton* getCCDSkeleton() const = 0;
    virtual void setName(const char* name) = 0;
    virtual const char* getName() const = 0;
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }
    virtual NxConvexShape* isConvexMesh() { return nullptr; }
    virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
    void* userData = nullptr;

protected:
    virtual ~NxShape() {}
};

class NxSphereShape : public NxShape {
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
};
class NxBoxShape : public NxShape {
public:
    virtual void setDimensions(const NxVec3& halfExtents) = 0;
    virtual NxVec3 getDimensions() const = 0;
    virtual void getWorldOBB(NxBox& box) const = 0;
};
class NxCapsuleShape : public NxShape {
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
    virtual void setHeight(NxReal height) = 0;
    virtual NxReal getHeight() const = 0;
};
class NxConvexShape : public NxShape {
public:
    virtual NxConvexMesh& getConvexMesh() = 0;
};
class NxTriangleMeshShape : public NxShape {
public:
    virtual NxTriangleMesh& getTriangleMesh() = 0;
    // The triangle's vertices (world space or the mesh's own); answers 0
    // for an index beyond the mesh.
    virtual NxU32 getTriangle(NxTriangle& triangle, NxTriangle* edgeTri, NxU32* flags, NxTriangleID index,
                              bool worldSpace = true, bool useCache = true) const = 0;
    // Hands the report the triangles that meet the box (world space with
    // NX_QUERY_WORLD_SPACE, only the first with NX_QUERY_FIRST_CONTACT);
    // true when there was one.
    virtual bool overlapAABBTriangles(const NxBounds3& bounds, NxU32 flags,
                                      NxUserEntityReport<NxU32>* callback) const = 0;
};

class NxActor {
public:
    virtual NxScene& getScene() const = 0;
    virtual void setName(const char* name) = 0;
    virtual const char* getName() const = 0;
    virtual bool isDynamic() const = 0;
    virtual void setGroup(NxActorGroup group) = 0;
    virtual NxActorGroup getGroup() const = 0;

    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const NxVec3& p) = 0;
    virtual void setGlobalOrientation(const NxMat33& m) = 0;
    virtual void setGlobalOrientationQuat(const NxQuat& q) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    virtual NxQuat getGlobalOrientationQuat() const = 0;
    // Kinematic targets, reached over the next simulate call.
    virtual void moveGlobalPose(const NxMat34& pose) = 0;
    virtual void moveGlobalPosition(const NxVec3& p) = 0;
    virtual void moveGlobalOrientation(const NxMat33& m) = 0;
    virtual void moveGlobalOrientationQuat(const NxQuat& q) = 0;

    virtual NxShape* createShape(const NxShapeDesc& desc) = 0;
    virtual void releaseShape(NxShape& shape) = 0;
    virtual NxU32 getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;

    virtual void raiseActorFlag(NxActorFlag flag) = 0;
    virtual void clearActorFlag(NxActorFlag flag) = 0;
    virtual bool readActorFlag(NxActorFlag flag) const = 0;
    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;

    // Mass from the shapes: totalMass when positive, else density × volume.
    virtual bool updateMassFromShapes(NxReal density, NxReal totalMass) = 0;
    virtual void setMass(NxReal mass) = 0;
    virtual NxReal getMass() const = 0;
    virtual NxVec3 getMassSpaceInertiaTensor() const = 0;
    virtual NxVec3 getCMassGlobalPosition() const = 0;

    virtual void setLinearVelocity(const NxVec3& v) = 0;
    virtual NxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const NxVec3& w) = 0;
    virtual NxVec3 getAngularVelocity() const = 0;
    virtual void setLinearDamping(NxReal d) = 0;
    virtual NxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(NxReal d) = 0;
    virtual NxReal getAngularDamping() const = 0;
    virtual void setMaxAngularVelocity(NxReal w) = 0;

    virtual void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addForceAtPos(const NxVec3& force, const NxVec3& pos, NxForceMode mode = NX_FORCE,
                               bool wakeup = true) = 0;
    virtual void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp(NxReal wakeCounterValue = NX_SLEEP_INTERVAL) = 0;
    virtual void putToSleep() = 0;
    virtual void setSleepEnergyThreshold(NxReal threshold) = 0;
    virtual NxReal getSleepEnergyThreshold() const = 0;
    virtual void setCCDMotionThreshold(NxReal threshold) = 0;
    virtual NxReal getCCDMotionThreshold() const = 0;

    void* userData = nullptr;

protected:
    virtual ~NxActor() {}
};

// ---------------------------------------------------------------- joints

class NxJoint;
enum NxJointType { NX_JOINT_D6 = 9, NX_JOINT_FIXED = 8 };
enum NxJointFlag { NX_JF_COLLISION_ENABLED = 1 << 0 };
enum NxJointState { NX_JS_UNBOUND = 0, NX_JS_SIMULATING = 1, NX_JS_BROKEN = 2 };
enum NxD6JointMotion { NX_D6JOINT_MOTION_LOCKED = 0, NX_D6JOINT_MOTION_LIMITED = 1, NX_D6JOINT_MOTION_FREE = 2 };

struct NxJointLimitSoftDesc {
    NxReal value = 0, restitution = 0, spring = 0, damping = 0;
};
struct NxJointLimitSoftPairDesc {
    NxJointLimitSoftDesc low, high;
};

// A joint between actor 0 and actor 1 (none: the world). The local frames
// are in each actor's frame: the anchor, the primary axis (the twist axis)
// and a normal to it. Without NX_JF_COLLISION_ENABLED the two actors do not
// collide with each other.
struct NxJointDesc {
    NxJointType type;
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {NxVec3(1, 0, 0), NxVec3(1, 0, 0)};
    NxVec3 localAxis[2] = {NxVec3(0, 0, 1), NxVec3(0, 0, 1)};
    NxVec3 localAnchor[2];
    NxReal maxForce = NX_MAX_F32, maxTorque = NX_MAX_F32;
    NxU32 jointFlags = NX_JF_COLLISION_ENABLED;
    void* userData = nullptr;
    const char* name = nullptr;
    virtual ~NxJointDesc() {}
    // Sets both local anchors from a world point and the actors' current poses.
    void setGlobalAnchor(const NxVec3& point);
    // Sets both local axes from a world direction (normals made perpendicular).
    void setGlobalAxis(const NxVec3& axis);
    virtual bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType t) : type(t) {}
};

struct NxFixedJointDesc : NxJointDesc {
    NxFixedJointDesc() : NxJointDesc(NX_JOINT_FIXED) {}
};

struct NxD6JointDesc : NxJointDesc {
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE, yMotion = NX_D6JOINT_MOTION_FREE,
                    zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE, swing2Motion = NX_D6JOINT_MOTION_FREE,
                    twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit, swing1Limit, swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
};

class NxJoint {
public:
    virtual NxJointType getType() const = 0;
    virtual void getActors(NxActor** actor1, NxActor** actor2) = 0;
    virtual NxVec3 getGlobalAnchor() const = 0;
    virtual void setGlobalAnchor(const NxVec3& point) = 0;
    // The joint breaks when the force or the torque it applies passes these.
    virtual void setBreakable(NxReal maxForce, NxReal maxTorque) = 0;
    virtual void getBreakable(NxReal& maxForce, NxReal& maxTorque) = 0;
    virtual NxJointState getState() = 0;
    virtual NxScene& getScene() const = 0;
    // The joint flags it was made with (NX_JF_*).
    virtual NxU32 getFlags() const = 0;
    void* userData = nullptr;

protected:
    virtual ~NxJoint() {}
};

// ---------------------------------------------------------------- cloth

class NxCloth;

enum NxClothFlag {
    NX_CLF_GRAVITY = 1 << 5,
    NX_CLF_BENDING = 1 << 6,
    NX_CLF_BENDING_ORTHO = 1 << 7,
    NX_CLF_DAMPING = 1 << 8,
    NX_CLF_COLLISION_TWOWAY = 1 << 9,
    NX_CLF_TEARABLE = 1 << 12,
    NX_CLF_HARDWARE = 1 << 13,
};
enum NxMeshDataFlags { NX_MDF_16_BIT_INDICES = 1 << 0 };

// Where a cloth writes its simulated mesh after every simulate call: the
// caller owns the buffers. Indices and parent indices are 32-bit unless
// NX_MDF_16_BIT_INDICES. A torn-off vertex is written after the others with
// the number of the vertex it came from as its parent index; the others are
// their own parents. The vertex maximum also bounds tearing: once it is
// reached (or the parent-index maximum, when that buffer is given) the cloth
// tears no more.
struct NxMeshData {
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    NxI32 verticesPosByteStride = 0;
    NxI32 verticesNormalByteStride = 0;
    NxU32 maxVertices = 0;
    NxU32* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    NxI32 indicesByteStride = 0;
    NxU32 maxIndices = 0;
    NxU32* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    NxI32 parentIndicesByteStride = 0;
    NxU32 maxParentIndices = 0;
    NxU32* numParentIndicesPtr = nullptr;
    NxU32 flags = 0;
};

// Density is mass per area (kg/cm²); stiffness, damping, friction and the
// response coefficients run from 0 to 1; a tear factor is the stretch (a
// multiple of the rest length, above 1) at which an edge tears.
struct NxClothDesc {
    NxClothMesh* clothMesh = nullptr;
    NxMat34 globalPose;
    NxReal thickness = 0.01f;
    NxReal density = 1.0f;
    NxReal bendingStiffness = 1.0f;
    NxReal stretchingStiffness = 1.0f;
    NxReal dampingCoefficient = 0.5f;
    NxReal friction = 0.5f;
    NxReal tearFactor = 1.5f;
    NxReal attachmentTearFactor = 1.5f;
    NxReal collisionResponseCoefficient = 0.2f;
    NxReal attachmentResponseCoefficient = 0.2f;
    NxU32 solverIterations = 5;
    NxVec3 externalAcceleration;
    NxReal wakeUpCounter = NX_SLEEP_INTERVAL; // 0 starts the cloth asleep
    NxReal sleepLinearVelocity = -1;          // below 0: the SDK's default
    NxMeshData meshData;
    NxU32 flags = NX_CLF_GRAVITY;
    void* userData = nullptr;
    const char* name = nullptr;
    bool isValid() const;
};

// A simulated cloth: particles at the mesh's vertices kept at their rest
// distances, colliding with the scene's shapes (pushing dynamic bodies with
// NX_CLF_COLLISION_TWOWAY). An attached particle follows its shape or its
// world position and is not moved by the solver. A cloth falls asleep once
// its particles' mean speed has stayed under the sleep linear velocity for
// the wake counter's time. Vertex numbers beyond the particle count are
// refused with a report.
class NxCloth {
public:
    virtual NxScene& getScene() const = 0;
    virtual NxClothMesh* getClothMesh() const = 0;
    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() const = 0;

    virtual void setBendingStiffness(NxReal v) = 0;
    virtual NxReal getBendingStiffness() const = 0;
    virtual void setStretchingStiffness(NxReal v) = 0;
    virtual NxReal getStretchingStiffness() const = 0;
    virtual void setDampingCoefficient(NxReal v) = 0;
    virtual NxReal getDampingCoefficient() const = 0;
    virtual void setFriction(NxReal v) = 0;
    virtual NxReal getFriction() const = 0;
    virtual void setTearFactor(NxReal v) = 0;
    virtual NxReal getTearFactor() const = 0;
    virtual void setAttachmentTearFactor(NxReal v) = 0;
    virtual NxReal getAttachmentTearFactor() const = 0;
    virtual void setCollisionResponseCoefficient(NxReal v) = 0;
    virtual NxReal getCollisionResponseCoefficient() const = 0;
    virtual void setAttachmentResponseCoefficient(NxReal v) = 0;
    virtual NxReal getAttachmentResponseCoefficient() const = 0;
    virtual void setSleepLinearVelocity(NxReal v) = 0;
    virtual NxReal getSleepLinearVelocity() const = 0;
    virtual void setThickness(NxReal v) = 0;
    virtual NxReal getThickness() const = 0;
    virtual NxReal getDensity() const = 0;
    virtual void setSolverIterations(NxU32 iterations) = 0;
    virtual NxU32 getSolverIterations() const = 0;

    virtual void setMeshData(const NxMeshData& data) = 0;
    virtual NxMeshData getMeshData() const = 0;
    virtual NxU32 getNumberOfParticles() const = 0;
    // Stride in bytes between entries of three floats.
    virtual void getPositions(void* buffer, NxU32 byteStride = 12) const = 0;
    virtual void setPositions(const void* buffer, NxU32 byteStride = 12) = 0;
    virtual void getVelocities(void* buffer, NxU32 byteStride = 12) const = 0;
    virtual void setVelocities(const void* buffer, NxU32 byteStride = 12) = 0;
    virtual void getWorldBounds(NxBounds3& bounds) const = 0;

    // Attaches every particle within the thickness of a shape to it.
    virtual void attachToCollidingShapes(NxU32 attachmentFlags) = 0;
    virtual void attachToShape(const NxShape* shape, NxU32 attachmentFlags) = 0;
    virtual void detachFromShape(const NxShape* shape) = 0;
    virtual void attachVertexToGlobalPosition(NxU32 vertexId, const NxVec3& position) = 0;
    virtual void freeVertex(NxU32 vertexId) = 0;

    // The nearest hit of the ray with the cloth's triangles and the hit
    // triangle's vertex nearest to it.
    virtual bool raycast(const NxRay& worldRay, NxVec3& hit, NxU32& vertexId) = 0;
    // Splits the vertex: the triangles on the normal's side of it take a new
    // vertex. False when the vertex cannot be split or the buffers are full.
    virtual bool tearVertex(NxU32 vertexId, const NxVec3& normal) = 0;

    virtual void addForceAtVertex(const NxVec3& force, NxU32 vertexId, NxForceMode mode = NX_FORCE) = 0;
    // A push away from position on every particle within radius, falling
    // off with the squared distance.
    virtual void addForceAtPos(const NxVec3& position, NxReal magnitude, NxReal radius,
                               NxForceMode mode = NX_FORCE) = 0;
    virtual void setExternalAcceleration(const NxVec3& acceleration) = 0;
    virtual NxVec3 getExternalAcceleration() const = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp(NxReal wakeCounterValue = NX_SLEEP_INTERVAL) = 0;
    virtual void putToSleep() = 0;

    void* userData = nullptr;

protected:
    virtual ~NxCloth() {}
};

class NxScene {
public:
    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual NxU32 getNbActors() const = 0;
    virtual NxActor** getActors() = 0;

    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual void releaseMaterial(NxMaterial& material) = 0;
    virtual NxU32 getNbMaterials() const = 0;
    virtual NxMaterialIndex getHighestMaterialIndex() const = 0;
    // Index 0 is the default material; an unknown index answers it as well.
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;

    virtual void setGravity(const NxVec3& g) = 0;
    virtual void getGravity(NxVec3& g) = 0;
    virtual void setTiming(NxReal maxTimestep = 1.0f / 60.0f, NxU32 maxIter = 8,
                           NxTimeStepMethod method = NX_TIMESTEP_FIXED) = 0;
    virtual void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method,
                           NxU32* numSubSteps = nullptr) const = 0;
    virtual void simulate(NxReal elapsedTime) = 0;
    virtual void flushStream() = 0;
    virtual bool checkResults(NxSimulationStatus status, bool block = false) = 0;
    // Hands over the last simulate call's results and delivers its contact
    // reports; false while nothing is pending.
    virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr) = 0;

    virtual void setUserContactReport(NxUserContactReport* report) = 0;
    virtual NxUserContactReport* getUserContactReport() const = 0;
    virtual void setUserContactModify(NxUserContactModify* modify) = 0;
    virtual NxUserContactModify* getUserContactModify() const = 0;
    virtual void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) = 0;
    virtual NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const = 0;
    virtual void setActorPairFlags(NxActor& a, NxActor& b, NxU32 flags) = 0;
    virtual NxU32 getActorPairFlags(NxActor& a, NxActor& b) const = 0;

    // Scene queries test only shapes whose group bit is in the mask and skip
    // shapes flagged NX_SF_DISABLE_SCENE_QUERIES.
    virtual NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit,
                                         NxU32 groups = 0xFFFFFFFFu, NxReal maxDist = NX_MAX_F32,
                                         NxU32 hintFlags = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr,
                                         NxShape** cache = nullptr) const = 0;
    virtual bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups = 0xFFFFFFFFu,
                                 NxReal maxDist = NX_MAX_F32, const NxGroupsMask* groupsMask = nullptr,
                                 NxShape** cache = nullptr) const = 0;
    virtual bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapeType = NX_ALL_SHAPES,
                                    NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) = 0;
    virtual bool checkOverlapAABB(const NxBounds3& worldBounds, NxShapesType shapeType = NX_ALL_SHAPES,
                                  NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) = 0;
    virtual bool checkOverlapOBB(const NxBox& worldBox, NxShapesType shapeType = NX_ALL_SHAPES,
                                 NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr) = 0;
    // Fills at most nbShapes and answers how many it wrote (without an array:
    // how many were found); the callback, when given, sees every one. Without
    // accurateCollision a shape's bounds decide.
    virtual NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes,
                                      NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                      NxU32 activeGroups = 0xFFFFFFFFu, const NxGroupsMask* groupsMask = nullptr,
                                      bool accurateCollision = false) = 0;
    // Sweeps the capsule along motion: the nearest hit, or every hit with
    // NX_SF_ALL_HITS, sorted by t; answers how many it wrote (at most
    // nbShapes).
    virtual NxU32 linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData,
                                     NxU32 nbShapes, NxSweepQueryHit* shapes,
                                     NxUserEntityReport<NxSweepQueryHit>* callback, NxU32 activeGroups = 0xFFFFFFFFu,
                                     const NxGroupsMask* groupsMask = nullptr) = 0;

    // Null (reported) for an invalid description. Releasing an actor
    // releases its joints' hold on it: they count as broken.
    virtual NxJoint* createJoint(const NxJointDesc& desc) = 0;
    virtual void releaseJoint(NxJoint& joint) = 0;
    virtual NxU32 getNbJoints() const = 0;

    // Null (reported) for an invalid description or while simulating.
    virtual NxCloth* createCloth(const NxClothDesc& desc) = 0;
    virtual void releaseCloth(NxCloth& cloth) = 0;
    virtual NxU32 getNbCloths() const = 0;
    virtual NxCloth** getCloths() = 0;

    virtual class NxPhysicsSDK& getPhysicsSDK() = 0;
    void* userData = nullptr;

protected:
    virtual ~NxScene() {}
};

class NxFoundationSDK {
public:
    // The last error the SDK reported, then NXE_NO_ERROR.
    virtual NxErrorCode getLastError() = 0;

protected:
    virtual ~NxFoundationSDK() {}
};

class NxPhysicsSDK {
public:
    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual NxU32 getNbScenes() const = 0;
    virtual NxScene* getScene(NxU32 i) = 0;

    virtual bool setParameter(NxParameter parameter, NxReal value) = 0;
    virtual NxReal getParameter(NxParameter parameter) const = 0;

    // Cooked data in; the stream must hold one whole cooked mesh.
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    virtual void releaseTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual NxU32 getNbTriangleMeshes() const = 0;
    virtual NxConvexMesh* createConvexMesh(const NxStream& stream) = 0;
    virtual void releaseConvexMesh(NxConvexMesh& mesh) = 0;
    virtual NxU32 getNbConvexMeshes() const = 0;
    virtual NxClothMesh* createClothMesh(const NxStream& stream) = 0;
    virtual void releaseClothMesh(NxClothMesh& mesh) = 0;
    virtual NxU32 getNbClothMeshes() const = 0;
    // Points without triangles make a point skeleton.
    virtual NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) = 0;
    virtual void releaseCCDSkeleton(NxCCDSkeleton& skeleton) = 0;

    virtual NxFoundationSDK& getFoundationSDK() const = 0;
    virtual NxUserOutputStream* getOutputStream() const = 0;

protected:
    virtual ~NxPhysicsSDK() {}
};

// The loader. One SDK at a time: a second create answers the same SDK (a
// reference more) when the allocator matches, else null with
// NXCE_IN_USE_ERROR. A version other than NX_PHYSICS_SDK_VERSION fails with
// NXCE_WRONG_VERSION. Bullet's own allocations go to the allocator while the
// SDK lives.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator = nullptr,
                                 NxUserOutputStream* outputStream = nullptr,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
                                 NxSDKCreateError* errorCode = nullptr);
void NxReleasePhysicsSDK(NxPhysicsSDK* sdk);

// ---------------------------------------------------------------- cooking

class NxCookingInterface {
public:
    virtual bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr) = 0;
    virtual void NxCloseCooking() = 0;
    virtual NxCookingParams NxGetCookingParams() = 0;
    virtual bool NxSetCookingParams(const NxCookingParams& params) = 0;
    virtual bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) = 0;
    virtual bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream) = 0;
    virtual bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream) = 0;

protected:
    virtual ~NxCookingInterface() {}
};
NxCookingInterface* NxGetCookingLib(NxU32 sdkVersion);

bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr);
void NxCloseCooking();
NxCookingParams NxGetCookingParams();
bool NxSetCookingParams(const NxCookingParams& params);
// Cooked meshes: a versioned header, the vertices, 32-bit indices and a
// 16-bit material per triangle; convex meshes store their computed hull.
// False (and a report) for an invalid description or before NxInitCooking.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);
