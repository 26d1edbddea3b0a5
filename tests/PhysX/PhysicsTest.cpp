// Physics start-up and shutdown, the SDK's error stream, the three streams
// and the rotation conversions.
#include "PhysX/Physics.h"

#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FileSysTestUtil.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Quaternion.h"
#include "PhysX/PhysicsScene.h"

#include <cmath>
#include <cstring>

namespace {

using PhysicsTest = ScratchFolder;

// Data files straight from the scratch folder.
class LooseFiles : public ScratchFolder {
protected:
    // Empty pack names mount nothing, so files are looked up loose in the scratch folder; the
    // ASSERT makes sure of it.
    void SetUp() override {
        ScratchFolder::SetUp();
        MountGamePacks("", "");
        ASSERT_FALSE(PacksMounted());
    }
    void TearDown() override {
        UnmountPacks();
        ScratchFolder::TearDown();
    }
};

// Follows one SDK from start to stop, with a mesh cooked, loaded and refused in between.
TEST_F(PhysicsTest, StartsTheSdkWithASceneAndCookingAndStopsIt) {
    ASSERT_TRUE(InitPhysics());
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetPhysicsAllocator(), nullptr);
    EXPECT_NE(GetPhysXOutputStream(), nullptr);
    NxVec3 g;
    GetPhysicsScene()->getGravity(g);
    // 980 is the earth's 9.8 m/s² with one unit to the centimetre, pulling down along y.
    EXPECT_EQ(g, NxVec3(0, -980, 0));
    NxCookingParams params = NxGetCookingParams();
    EXPECT_EQ(params.targetPlatform, PLATFORM_PC);
    EXPECT_FLOAT_EQ(params.skinWidth, 0.025f);
    EXPECT_TRUE(params.hintCollisionSpeed);
    EXPECT_TRUE(Logged("INFO: InitPhysics: physics SDK 2080400 started"));

    // cooked data goes through a write buffer into the SDK's create call
    const float points[] = {0, 0, 0, 100, 0, 0, 0, 0, 100};
    const NxU32 triangles[] = {0, 1, 2};
    // The material index has to survive cooking and loading. It is a 16-bit type, hence the stride
    // of 2 below.
    const NxMaterialIndex materials[] = {12};
    NxTriangleMeshDesc desc;
    desc.numVertices = 3, desc.numTriangles = 1;
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    desc.points = points, desc.triangles = triangles;
    desc.materialIndices = materials, desc.materialIndexStride = 2;
    MemoryWriteBuffer cooked;
    ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
    // The read buffer is a temporary: the SDK reads the stream during the call and needs no buffer
    // afterwards.
    NxTriangleMesh* mesh = sdk->createTriangleMesh(MemoryReadBuffer(cooked.data, cooked.currentSize));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleMaterial(0), 12);
    // one byte short: the buffer fails at its end and the SDK refuses it
    MemoryReadBuffer cut(cooked.data, cooked.currentSize - 1);
    EXPECT_EQ(sdk->createTriangleMesh(cut), nullptr);
    EXPECT_TRUE(Logged("PhysX error: "));

    ShutdownPhysics();
    // After the stop the getters answer null, so callers can test them to learn whether physics is
    // there.
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetPhysicsScene(), nullptr);
    EXPECT_EQ(GetPhysicsAllocator(), nullptr);
    EXPECT_TRUE(Logged("INFO: ShutdownPhysics: physics SDK stopped"));
}

// Asking for an SDK version that does not match makes the start fail. The calls after it must then
// answer false instead of using a null SDK.
TEST_F(PhysicsTest, AFailedSdkLeavesTheGameRunningWithoutPhysics) {
    EXPECT_FALSE(InitPhysicsVersion(0x2070000));
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    int errors = 0;
    // rfind with position 0 matches only at the start of the line, so this counts the lines that
    // begin with the error text. One failure must give one line.
    for (const std::string& l : m_log)
        errors += l.rfind("ERROR : InitPhysics:", 0) == 0;
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(CreatePhysicsScene());
    EXPECT_FALSE(HasPhysicsScene());
    EXPECT_FALSE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Levels/Menu"));
    ShutdownPhysics();
    // Stopping an SDK that never started writes no stop message.
    EXPECT_FALSE(Logged("ShutdownPhysics: physics SDK stopped"));
}

// The number at the end of a line is the error code itself. Codes of the debug kind are dropped
// without a trace.
TEST(PhysXOutputStream, ReportsErrorsAndDropsTheSdksDebugCodes) {
    struct Case {
        NxErrorCode code;
        const char* line; // null: nothing logged
    } cases[] = {
        {NXE_INTERNAL_ERROR, "PhysX error: broken (4)\n"},
        {NXE_INVALID_PARAMETER, "PhysX error: broken (1)\n"},
        {NXE_DB_INFO, nullptr},
        {NXE_DB_WARNING, nullptr},
        {NXE_DB_PRINT, nullptr},
    };
    PhysXOutputStream out;
    std::vector<std::string> lines;
    // The lambda captures nothing, so it can serve as a plain function pointer; the list reaches
    // it through the user pointer.
    SetDebugSink([](DebugChannel, const char* t, void* u) { static_cast<std::vector<std::string>*>(u)->push_back(t); },
                 &lines);
    for (const Case& c : cases) {
        lines.clear();
        out.reportError(c.code, "broken", "file.cpp", 1);
        if (c.line)
            EXPECT_EQ(lines, std::vector<std::string>({c.line}));
        else
            EXPECT_TRUE(lines.empty()) << c.code;
    }
    lines.clear();
    // The answer tells the SDK to carry on after a violation instead of breaking into the program.
    EXPECT_EQ(out.reportAssertViolation("bad state", "file.cpp", 2), NX_AR_CONTINUE);
    out.print("hello");
    EXPECT_EQ(lines, std::vector<std::string>({"PhysX violation: bad state\n", "PhysX: hello\n"}));
    // The list is local, so the sink has to go before the function returns.
    SetDebugSink(nullptr, nullptr);
}

// When space runs out the buffer takes what it must hold plus 4096: first 0 + 10 + 4096 = 4106,
// then 10 + 5000 + 4096 = 9106.
TEST(MemoryBuffers, WriteBufferGrowsByWhatIsStoredAnd4096) {
    MemoryWriteBuffer w;
    std::vector<NxU8> first(10), more(5000, 0xAB);
    for (int i = 0; i < 10; ++i)
        first[size_t(i)] = NxU8(i + 1);
    w.storeBuffer(first.data(), 10);
    EXPECT_EQ(w.maxSize, 4106u);
    EXPECT_EQ(w.currentSize, 10u);
    w.storeBuffer(more.data(), 5000);
    EXPECT_EQ(w.maxSize, 9106u);
    EXPECT_EQ(w.currentSize, 5010u);
    // Growing must carry the old contents over to the new block.
    EXPECT_EQ(std::memcmp(w.data, first.data(), 10), 0);
    EXPECT_EQ(w.data[5009], 0xAB);
    // Reading from a write buffer gives zeros and does not change its size, as the count after the
    // next stores shows.
    EXPECT_EQ(w.readFloat(), 0.0f);
    EXPECT_EQ(w.readDword(), 0u);
    w.storeByte(1).storeWord(2).storeDword(3).storeFloat(4.5f).storeDouble(6.25);
    // The five stores add 19 bytes, well within the 9106 already there.
    EXPECT_EQ(w.currentSize, 5010u + 1 + 2 + 4 + 4 + 8);
    EXPECT_FALSE(w.failed());
}

TEST(MemoryBuffers, ReadBufferStopsAtItsEnd) {
    MemoryWriteBuffer w;
    // The buffer holds bare bytes without type marks, so the reads below must follow the same
    // order. They are 19 in all.
    w.storeByte(7).storeWord(0x1234).storeDword(0xDEADBEEF).storeFloat(1.5f).storeDouble(-2.25);
    MemoryReadBuffer r(w.data, w.currentSize);
    EXPECT_EQ(r.readByte(), 7);
    EXPECT_EQ(r.readWord(), 0x1234);
    EXPECT_EQ(r.readDword(), 0xDEADBEEFu);
    EXPECT_EQ(r.readFloat(), 1.5f);
    // 1 + 2 + 4 + 4 = 11 bytes are read and the double's 8 are left. Reading exactly to the end is
    // no failure yet.
    EXPECT_EQ(r.remaining(), 8u);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.readDouble(), -2.25);
    EXPECT_EQ(r.readDword(), 0u); // past the end
    EXPECT_TRUE(r.failed());
    NxU8 block[3] = {1, 2, 3};
    MemoryReadBuffer shortOne(block, 3);
    // Three bytes do not fill a dword: the result is zero, not a value made of the bytes that are
    // there.
    EXPECT_EQ(shortOne.readDword(), 0u);
    EXPECT_TRUE(shortOne.failed());
    EXPECT_EQ(shortOne.readByte(), 0); // a failed buffer stays failed
}

TEST_F(LooseFiles, UserStreamWritesReplaceTheFileOnlyWhenClosed) {
    WriteBytes("mesh.pxm", {9, 9, 9});
    {
        // The block ends the stream's life, and its destructor closes the file. Until then the
        // data is kept apart and the old three bytes stay readable.
        UserStream out("mesh.pxm", false);
        out.storeDword(0x01020304).storeFloat(2.5f).storeByte(5);
        EXPECT_FALSE(out.failed());
        EXPECT_EQ(ReadBytes("mesh.pxm"), std::vector<unsigned char>({9, 9, 9})); // not yet in place
    }
    EXPECT_EQ(ReadBytes("mesh.pxm").size(), 9u);
    // ReadBytes gives an empty list for a missing file, so the temporary file must be gone after
    // closing.
    EXPECT_TRUE(ReadBytes("mesh.pxm.tmp").empty());
    UserStream in("mesh.pxm", true);
    EXPECT_EQ(in.remaining(), 9u);
    EXPECT_EQ(in.readDword(), 0x01020304u);
    EXPECT_EQ(in.readFloat(), 2.5f);
    EXPECT_EQ(in.readByte(), 5);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.readWord(), 0);
    EXPECT_TRUE(in.failed());
}

TEST_F(LooseFiles, UserStreamThatCannotOpenReadsZerosAndRefusesWrites) {
    UserStream in("missing.pxm", true);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.readDword(), 0u);
    EXPECT_EQ(in.readDouble(), 0.0);
    EXPECT_TRUE(Logged("ERROR : UserStream: 'missing.pxm' can not be opened"));
    // The folder does not exist, so opening fails. The stream stays usable as an object, and Close
    // answers false so that the caller learns nothing was written.
    UserStream out("no/such/folder/mesh.pxm", false);
    out.storeDword(1);
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.Close());
}

TEST(Rotations, EulerAnglesRoundTripAndTurnVectorsAsTheEngineDoes) {
    // One rotation can be written with different angles. The round trip gives the same ones back
    // because x stays within a quarter turn (1.2 at most), while y and z may go almost to a half
    // turn.
    const V3D angles[] = {V3D(0, 0, 0), V3D(0.3f, -1.2f, 0.7f), V3D(-1.0f, 2.5f, -3.0f), V3D(1.2f, 0.1f, 3.1f)};
    for (const V3D& a : angles) {
        NxMat33 m;
        EulerToNxMat33(a, m);
        V3D back;
        NxMat33ToEuler(m, back);
        EXPECT_NEAR(back.x, a.x, 1e-4f);
        EXPECT_NEAR(back.y, a.y, 1e-4f);
        EXPECT_NEAR(back.z, a.z, 1e-4f);
        // the SDK's column vector turns like the engine's row vector
        V3D v(1, 2, 3), turned;
        V3DRotateEuler(&turned, v, a);
        // The SDK multiplies matrix by column vector and the engine row vector by matrix, so the
        // conversion has to transpose. Comparing a turned vector shows it where the round trip
        // alone would not.
        NxVec3 n = m * NxVec3(1, 2, 3);
        EXPECT_NEAR(n.x, turned.x, 1e-4f);
        EXPECT_NEAR(n.y, turned.y, 1e-4f);
        EXPECT_NEAR(n.z, turned.z, 1e-4f);
    }
    V4D q(0.1f, 0.2f, 0.3f, 0.9f), back;
    NxQuat n;
    ToNxQuat(q, n);
    // Turning the sign of w alone gives the opposite rotation, the quaternion's counterpart of the
    // transposed matrix. Converting back turns it again.
    EXPECT_FLOAT_EQ(n.w, -0.9f);
    EXPECT_FLOAT_EQ(n.y, 0.2f);
    FromNxQuat(n, back);
    EXPECT_FLOAT_EQ(back.w, 0.9f);
}

} // namespace
