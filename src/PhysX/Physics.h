// The physics SDK's life in the program: start-up and shutdown of the SDK
// and its cooking library, the allocator and error stream handed to it, the
// three streams physics data passes through, and the rotation conversions
// between the engine (row vectors) and the SDK (column vectors).
//
// When the SDK cannot be started the program runs without physics: one log
// line, and from then on GetPhysicsSDK() is null, so scenes, loads, queries
// and steps do nothing. Streams never read outside their data: a read past
// the end yields zeros and marks the stream failed, and the SDK's create
// calls refuse a failed stream.
#pragma once

#include "FileSys/FilePak/FilePack.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"
#include "platform/physx/NxPhysics.h"

#include <string>
#include <vector>

// Every allocation of the SDK goes to the engine's memory manager as
// "MEMORY_TYPE_PhysX"; what the SDK says about the block is ignored.
class MyAllocator : public NxUserAllocator, public CMemAlloc<MEMORY_TYPE_PhysX> {
public:
    void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) override;
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* malloc(size_t size, int type) override;
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
    void checkDEBUG() override {}
    ~MyAllocator() override {}
};

// The SDK's reports to the debug log; debug information, warnings and prints
// of the SDK's own (codes 205 and above) are dropped.
class PhysXOutputStream : public NxUserOutputStream, public CMemAlloc<MEMORY_TYPE_PhysX> {
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override;
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
    ~PhysXOutputStream() override {}
};

// A data file as an SDK stream, in machine byte order. Written files appear
// only when the stream closes without a failure: the bytes go to a
// temporary file beside the target, which is then renamed over it.
class UserStream : public NxStream {
public:
    UserStream(const char* name, bool read);
    ~UserStream() override;

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 b) override;
    NxStream& storeWord(NxU16 w) override;
    NxStream& storeDword(NxU32 d) override;
    NxStream& storeFloat(NxF32 f) override;
    NxStream& storeDouble(NxF64 f) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;
    bool failed() const override { return m_failed; }
    NxU32 remaining() const override;
    // Ends a written stream: true when the file is in place.
    bool Close();

private:
    mutable cFilePack m_file;
    std::vector<unsigned char> m_data; // a read stream's whole file
    mutable size_t m_pos = 0;
    std::string m_name;
    bool m_read;
    bool m_open = false;
    mutable bool m_failed = false;
};

// A growing block that cooking writes into. Reading from it yields zeros.
class MemoryWriteBuffer : public NxStream {
public:
    MemoryWriteBuffer() = default;
    ~MemoryWriteBuffer() override;
    MemoryWriteBuffer(const MemoryWriteBuffer&) = delete;
    MemoryWriteBuffer& operator=(const MemoryWriteBuffer&) = delete;

    NxU8 readByte() const override { return 0; }
    NxU16 readWord() const override { return 0; }
    NxU32 readDword() const override { return 0; }
    NxF32 readFloat() const override { return 0.0f; }
    NxF64 readDouble() const override { return 0.0; }
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 b) override;
    NxStream& storeWord(NxU16 w) override;
    NxStream& storeDword(NxU32 d) override;
    NxStream& storeFloat(NxF32 f) override;
    NxStream& storeDouble(NxF64 f) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;
    bool failed() const override { return m_failed; }
    NxU32 remaining() const override { return 0; }

    NxU32 currentSize = 0;
    NxU32 maxSize = 0;
    NxU8* data = nullptr;

private:
    bool m_failed = false;
};

// Reads a block it does not own, never past its length.
class MemoryReadBuffer : public NxStream {
public:
    MemoryReadBuffer(const NxU8* data, NxU32 length) : m_at(data), m_end(data ? data + length : data) {}

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8) override { return *this; }
    NxStream& storeWord(NxU16) override { return *this; }
    NxStream& storeDword(NxU32) override { return *this; }
    NxStream& storeFloat(NxF32) override { return *this; }
    NxStream& storeDouble(NxF64) override { return *this; }
    NxStream& storeBuffer(const void*, NxU32) override { return *this; }
    bool failed() const override { return m_failed; }
    NxU32 remaining() const override { return NxU32(m_end - m_at); }

private:
    mutable const NxU8* m_at;
    const NxU8* m_end;
    mutable bool m_failed = false;
};

// Start-up (after sound and the 3D engine) and shutdown (after sound, before
// the world). InitPhysics answers false when the program runs without
// physics.
bool InitPhysics();
void ShutdownPhysics();
// InitPhysics asking for another SDK version; tests start a mismatched SDK
// with it to see the program run without physics.
bool InitPhysicsVersion(NxU32 sdkVersion);

NxPhysicsSDK* GetPhysicsSDK();
NxScene* GetPhysicsScene();
// The scene life cycle keeps the current scene here.
void SetPhysicsScene(NxScene* scene);
MyAllocator* GetPhysicsAllocator();
PhysXOutputStream* GetPhysXOutputStream();
// Set while a simulation's results wait to be fetched.
bool IsPhysicsFetchPending();
void SetPhysicsFetchPending(bool pending);

void EulerToNxMat33(const V3D& angles, NxMat33& out);
void NxMat33ToEuler(const NxMat33& matrix, V3D& out);
// Quaternions are (x, y, z, w) on both sides; the SDK's w has the other sign.
void ToNxQuat(const V4D& in, NxQuat& out);
void FromNxQuat(const NxQuat& in, V4D& out);
