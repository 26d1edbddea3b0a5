// Start-up and shutdown of the physics SDK and its cooking library, the
// allocator and error stream given to them, the streams and the rotation
// conversions. The process-wide objects live from InitPhysics to
// ShutdownPhysics.
#include "PhysX/Physics.h"

#include "FileSys/AbstractFile/DataName.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

const char kUnit[] = "PhysX/Physics";

// The output pointer tells whether a start was attempted, the sdk pointer whether it succeeded.
// After a failed start output and allocator stay in place while sdk is null, which is the state
// InitPhysicsVersion has to be able to start over from.
struct PhysicsState {
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    MyAllocator* allocator = nullptr;
    PhysXOutputStream* output = nullptr;
    bool fetchPending = false;
    bool cooking = false;
};
PhysicsState g_physics;

} // namespace

// ---------------------------------------------------------------- allocator and error stream

void* MyAllocator::mallocDEBUG(size_t size, const char*, int, const char*, int) {
    return MemAlloc(size, kUnit, 80, MEMORY_TYPE_PhysX);
}
void* MyAllocator::mallocDEBUG(size_t size, const char*, int) {
    return MemAlloc(size, kUnit, 80, MEMORY_TYPE_PhysX);
}
void* MyAllocator::malloc(size_t size, int) {
    return MemAlloc(size, kUnit, 80, MEMORY_TYPE_PhysX);
}
void* MyAllocator::malloc(size_t size) {
    return MemAlloc(size, kUnit, 80, MEMORY_TYPE_PhysX);
}
void* MyAllocator::realloc(void* memory, size_t size) {
    return MemRealloc(memory, size, kUnit, 143, MEMORY_TYPE_PhysX);
}
void MyAllocator::free(void* memory) {
    MemFree(memory);
}

void PhysXOutputStream::reportError(NxErrorCode code, const char* message, const char*, int) {
    if (code < NXE_DB_INFO)
        DebugPrintf("PhysX error: %s (%d)\n", message ? message : "", int(code));
}

NxAssertResponse PhysXOutputStream::reportAssertViolation(const char* message, const char*, int) {
    DebugPrintf("PhysX violation: %s\n", message ? message : "");
    // Continue lets the SDK carry on after a failed assertion, so the report is only logged.
    return NX_AR_CONTINUE;
}

void PhysXOutputStream::print(const char* message) {
    DebugPrintf("PhysX: %s\n", message ? message : "");
}

// ---------------------------------------------------------------- UserStream

UserStream::UserStream(const char* name, bool read) : m_name(name ? name : ""), m_read(read) {
    // written bytes go to a temporary file until Close puts it in place
    m_open = name && m_file.Open(read ? m_name.c_str() : (m_name + ".tmp").c_str(),
                                 read ? FILE_MODE_READ : (FILE_MODE_WRITE | FILE_MODE_NEW | FILE_MODE_EXCLUSIVE)) == 1;
    // A null name also ends up here, because the test in front of Open keeps the file layer out of
    // it. Callers learn of the failure through failed(), since a constructor returns nothing.
    if (!m_open) {
        m_failed = true;
        DebugPrintf("ERROR : UserStream: '%s' can not be opened for %s\n", m_name.c_str(),
                    read ? "reading" : "writing");
        return;
    }
    if (!read)
        return;
    // Read whole at once: meshes read word by word would go through the
    // file layer for every word. Unbuffered, the one read lands in m_data
    // directly, without stdio's own block and the look at the file it takes
    // to size it.
    m_file.SetUnbuffered(0);
    const int size = m_file.GetSize();
    // A size of zero or below leaves the data empty. The stream then counts as open, and it is the
    // first read that marks it failed.
    m_data.resize(size > 0 ? size_t(size) : 0);
    const int got = size > 0 ? m_file.Read(m_data.data(), size) : 0;
    // Shrinks to what really arrived: if 1000 bytes were expected and 600 read, remaining() starts
    // at 600 and no read sees the unfilled rest.
    m_data.resize(got > 0 ? size_t(got) : 0);
    // The file is no longer needed once the bytes are in memory. m_open stays true and from here
    // on means that m_data can be read.
    m_file.Close();
}

// A written stream that is just dropped is still put in place by this call, but the result is
// lost. Call Close first where the outcome matters.
UserStream::~UserStream() {
    Close();
}

// A written stream can be closed repeatedly: the first call does the work, and later ones, the
// destructor's included, return the outcome kept in m_failed.
bool UserStream::Close() {
    if (!m_open)
        return !m_failed;
    m_open = false;
    if (m_read) {
        m_data.clear();
        return true;
    }
    std::string temp = m_file.GetName() ? m_file.GetName() : "";
    // The order matters: fflush moves stdio's bytes to the system and fsync moves them to the
    // disk. Renaming before that could leave an incomplete file under the final name after a
    // crash.
    bool ok = !m_failed && m_file.GetStream() && std::fflush(m_file.GetStream()) == 0 &&
              ::fsync(fileno(m_file.GetStream())) == 0;
    // Close stands left of the && so that the file is closed even when an earlier step has already
    // failed.
    ok = m_file.Close() == 1 && ok;
    char tempDisk[FILE_PATH_SIZE * 4], finalDisk[FILE_PATH_SIZE * 4];
    // The target's name is the temporary one without its last four characters, the ".tmp" added by
    // the constructor: "Map3D_1.pxm.tmp" has 15, of which 11 remain as "Map3D_1.pxm".
    bool paths = temp.size() > 4 && ResolveDiskPath(temp.c_str(), tempDisk, sizeof(tempDisk)) &&
                 ResolveDiskPath(temp.substr(0, temp.size() - 4).c_str(), finalDisk, sizeof(finalDisk));
    // Both paths lie in the same folder, so the rename swaps the file in one step and a reader
    // finds either the old file or the complete new one.
    if (ok && paths && std::rename(tempDisk, finalDisk) == 0)
        return true;
    if (paths)
        std::remove(tempDisk);
    m_failed = true;
    DebugPrintf("ERROR : UserStream: '%s' was not written; the previous file is kept\n", m_name.c_str());
    return false;
}

// A short read delivers what is left and fills the rest with zeros: asking for 4 bytes with 1 left
// copies 1 and clears 3. Once m_failed is set nothing more is copied, and later reads give zeros
// only without another log line.
void UserStream::readBuffer(void* buffer, NxU32 size) const {
    if (size == 0)
        return;
    int got = 0;
    if (m_open && m_read && !m_failed) {
        // m_pos grows only by the amount taken here, so it cannot pass the end and the subtraction
        // cannot wrap.
        got = int(std::min<size_t>(size, m_data.size() - m_pos));
        std::memcpy(buffer, m_data.data() + m_pos, size_t(got));
        m_pos += size_t(got);
    }
    if (got != int(size)) {
        std::memset(static_cast<char*>(buffer) + (got > 0 ? got : 0), 0, size - NxU32(got > 0 ? got : 0));
        if (!m_failed)
            DebugPrintf("ERROR : UserStream: '%s' ends before %u more bytes\n", m_name.c_str(), size);
        m_failed = true;
    }
}

// v needs no initial value here or in the readers below, because readBuffer fills the whole buffer
// on success and on failure alike.
NxU8 UserStream::readByte() const {
    NxU8 v;
    readBuffer(&v, 1);
    return v;
}
NxU16 UserStream::readWord() const {
    NxU16 v;
    readBuffer(&v, 2);
    return v;
}
NxU32 UserStream::readDword() const {
    NxU32 v;
    readBuffer(&v, 4);
    return v;
}
NxF32 UserStream::readFloat() const {
    NxF32 v;
    readBuffer(&v, 4);
    return v;
}
NxF64 UserStream::readDouble() const {
    NxF64 v;
    readBuffer(&v, 8);
    return v;
}

// After the first refused write the rest are skipped silently, so a caller can chain many stores
// and check once at the end. Close then removes the temporary file instead of renaming it.
NxStream& UserStream::storeBuffer(const void* buffer, NxU32 size) {
    if (size == 0 || m_failed)
        return *this;
    if (!m_open || m_read || m_file.Write(buffer, int(size)) != int(size)) {
        DebugPrintf("ERROR : UserStream: '%s' refused %u bytes\n", m_name.c_str(), size);
        m_failed = true;
    }
    return *this;
}
NxStream& UserStream::storeByte(NxU8 b) {
    return storeBuffer(&b, 1);
}
NxStream& UserStream::storeWord(NxU16 w) {
    return storeBuffer(&w, 2);
}
NxStream& UserStream::storeDword(NxU32 d) {
    return storeBuffer(&d, 4);
}
NxStream& UserStream::storeFloat(NxF32 f) {
    return storeBuffer(&f, 4);
}
NxStream& UserStream::storeDouble(NxF64 f) {
    return storeBuffer(&f, 8);
}

NxU32 UserStream::remaining() const {
    if (!m_open || !m_read)
        return 0;
    return NxU32(m_data.size() - m_pos);
}

// ---------------------------------------------------------------- memory buffers

MemoryWriteBuffer::~MemoryWriteBuffer() {
    MemFree(data);
}

void MemoryWriteBuffer::readBuffer(void* buffer, NxU32 size) const {
    if (buffer && size)
        std::memset(buffer, 0, size);
}

NxStream& MemoryWriteBuffer::storeBuffer(const void* buffer, NxU32 size) {
    if (size == 0 || m_failed)
        return *this;
    // Keeps currentSize + size + 4096 within 32 bits. Blocks grow only under this check, so
    // currentSize stays low enough for the subtraction not to wrap either.
    if (size > 0xFFFFFFFFu - 4096 - currentSize) {
        DebugPrintf("ERROR : MemoryWriteBuffer: %u more bytes do not fit\n", size);
        m_failed = true;
        return *this;
    }
    if (currentSize + size > maxSize) {
        // The spare 4096 bytes spare small stores a new block each time: a first store of 4 bytes
        // allocates 4100, and the next block comes only when those are full.
        NxU32 grown = currentSize + size + 4096;
        auto* block = static_cast<NxU8*>(MemAlloc(grown, kUnit, 260, MEMORY_TYPE_Unknown));
        // The old block is still untouched at this point, so a failed allocation loses none of the
        // bytes written before.
        if (!block) {
            m_failed = true;
            return *this;
        }
        // Before the first store data is null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (currentSize)
            std::memcpy(block, data, currentSize);
        MemFree(data);
        data = block;
        maxSize = grown;
    }
    std::memcpy(data + currentSize, buffer, size);
    currentSize += size;
    return *this;
}
NxStream& MemoryWriteBuffer::storeByte(NxU8 b) {
    return storeBuffer(&b, 1);
}
NxStream& MemoryWriteBuffer::storeWord(NxU16 w) {
    return storeBuffer(&w, 2);
}
NxStream& MemoryWriteBuffer::storeDword(NxU32 d) {
    return storeBuffer(&d, 4);
}
NxStream& MemoryWriteBuffer::storeFloat(NxF32 f) {
    return storeBuffer(&f, 4);
}
NxStream& MemoryWriteBuffer::storeDouble(NxF64 f) {
    return storeBuffer(&f, 8);
}

void MemoryReadBuffer::readBuffer(void* buffer, NxU32 size) const {
    if (size == 0)
        return;
    // Unlike UserStream, a read that does not fit copies nothing: 4 bytes asked with 3 left gives
    // four zeros. Moving to the end makes remaining() answer 0 afterwards.
    if (m_failed || size > NxU32(m_end - m_at)) {
        std::memset(buffer, 0, size);
        m_at = m_end;
        m_failed = true;
        return;
    }
    std::memcpy(buffer, m_at, size);
    m_at += size;
}

NxU8 MemoryReadBuffer::readByte() const {
    NxU8 v;
    readBuffer(&v, 1);
    return v;
}
NxU16 MemoryReadBuffer::readWord() const {
    NxU16 v;
    readBuffer(&v, 2);
    return v;
}
NxU32 MemoryReadBuffer::readDword() const {
    NxU32 v;
    readBuffer(&v, 4);
    return v;
}
NxF32 MemoryReadBuffer::readFloat() const {
    NxF32 v;
    readBuffer(&v, 4);
    return v;
}
NxF64 MemoryReadBuffer::readDouble() const {
    NxF64 v;
    readBuffer(&v, 8);
    return v;
}

// ---------------------------------------------------------------- start-up and shutdown

bool InitPhysics() {
    return InitPhysicsVersion(NX_PHYSICS_SDK_VERSION);
}

bool InitPhysicsVersion(NxU32 sdkVersion) {
    // Tests output rather than sdk, so that the objects left by a failed start are freed as well
    // before new ones are made.
    if (g_physics.output)
        ShutdownPhysics();
    g_physics.output = new (std::nothrow) PhysXOutputStream();
    g_physics.allocator = new (std::nothrow) MyAllocator();
    NxSDKCreateError error = NXCE_NO_ERROR;
    if (g_physics.output && g_physics.allocator)
        g_physics.sdk =
            NxCreatePhysicsSDK(sdkVersion, g_physics.allocator, g_physics.output, NxPhysicsSDKDesc(), &error);
    if (!g_physics.sdk) {
        DebugPrintf("ERROR : InitPhysics: the physics SDK could not be started (error %d); the game runs without "
                    "physics\n",
                    int(error));
        return false;
    }
    // The scene is created from GetPhysicsSDK(), so g_physics.sdk has to be set before this call.
    CreatePhysicsScene();
    g_physics.cooking = NxInitCooking(nullptr, g_physics.output);
    // Starts from the library's current parameters, so those not named below keep their values.
    NxCookingParams params = NxGetCookingParams();
    params.targetPlatform = PLATFORM_PC;
    params.skinWidth = 0.025f;
    params.hintCollisionSpeed = true;
    NxSetCookingParams(params);
    DebugPrintf("INFO: InitPhysics: physics SDK %X started\n", sdkVersion);
    return true;
}

// Teardown runs from user to used: the manager and the scene release their objects through the
// SDK, so they go before it. Output and allocator were handed to the SDK and cooking, so they are
// deleted last. Without a started SDK only the existing parts are cleaned up.
void ShutdownPhysics() {
    bool started = g_physics.sdk != nullptr;
    DeletePhysicsManager();
    if (g_physics.sdk) {
        // a scene manager still alive must not reach the released SDK
        DetachPhysicsSceneManagers();
        // the scene and everything in it go with the SDK
        ReleasePhysicsScene();
        NxReleasePhysicsSDK(g_physics.sdk);
    }
    g_physics.sdk = nullptr;
    g_physics.scene = nullptr;
    g_physics.fetchPending = false;
    if (g_physics.cooking)
        NxCloseCooking();
    g_physics.cooking = false;
    delete g_physics.output;
    delete g_physics.allocator;
    g_physics.output = nullptr;
    g_physics.allocator = nullptr;
    if (started)
        DebugPrintf("INFO: ShutdownPhysics: physics SDK stopped\n");
}

NxPhysicsSDK* GetPhysicsSDK() {
    return g_physics.sdk;
}
NxScene* GetPhysicsScene() {
    return g_physics.scene;
}
// Only stores the pointer; the earlier scene has to be released beforehand, as CreatePhysicsScene
// does.
void SetPhysicsScene(NxScene* scene) {
    g_physics.scene = scene;
}
MyAllocator* GetPhysicsAllocator() {
    return g_physics.allocator;
}
PhysXOutputStream* GetPhysXOutputStream() {
    return g_physics.output;
}
bool IsPhysicsFetchPending() {
    return g_physics.fetchPending;
}
void SetPhysicsFetchPending(bool pending) {
    g_physics.fetchPending = pending;
}

// ---------------------------------------------------------------- rotations

void EulerToNxMat33(const V3D& angles, NxMat33& out) {
    M4D m;
    M4DFromEuler(&m, angles);
    // Transposed, because a row vector times a matrix equals the transposed matrix times the
    // column vector. The engine's element (0, 1) becomes the SDK's (1, 0).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m(c, r);
}

// Undoes the transposition of EulerToNxMat33. The angles may differ from those once put in, since
// several triples describe one rotation.
void NxMat33ToEuler(const NxMat33& matrix, V3D& out) {
    M4D m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = matrix.m[c][r];
    out = m.GetEuler();
}

// For a unit quaternion, negating w gives the inverse rotation, the counterpart of transposing the
// matrix. (0, 0, 0.6, 0.8) becomes (0, 0, 0.6, -0.8), and FromNxQuat turns it back.
void ToNxQuat(const V4D& in, NxQuat& out) {
    out = NxQuat(in.x, in.y, in.z, -in.w);
}

void FromNxQuat(const NxQuat& in, V4D& out) {
    out = V4D(in.x, in.y, in.z, -in.w);
}
