// A physics level for the scene tests: a scratch data root read as loose
// files, the SDK started, the surface table made and level bounds set, with
// helpers that cook collision files and write physics streams into it.
#pragma once

#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FileSysTestUtil.h"
#include "PhysX/PhysicsScene.h"

#include <fstream>
#include <sys/stat.h>

class PhysicsLevel : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        MountGamePacks("", "");
        SetLevelBoundingBox(V3D(-100, 0, -200), V3D(300, 50, 200));
        ASSERT_TRUE(InitPhysics());
        CreateSurfaceTable();
    }
    void TearDown() override {
        DestroySurfaceTable();
        ShutdownPhysics();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        UnmountPacks();
        ScratchFolder::TearDown();
    }

    static void MakeFolders(const std::string& path) {
        for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
            ::mkdir(path.substr(0, at).c_str(), 0755);
    }
    // A cooked triangle mesh of a square of the given size, at height y.
    static void CookSquare(const std::string& path, float size, float y) {
        const float p[] = {0, y, 0, size, y, 0, size, y, size, 0, y, size};
        const NxU32 t[] = {0, 2, 1, 0, 3, 2};
        NxTriangleMeshDesc desc;
        desc.numVertices = 4, desc.numTriangles = 2;
        desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
        desc.points = p, desc.triangles = t;
        MemoryWriteBuffer cooked;
        ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
        MakeFolders(path);
        WriteBytes(path, std::vector<unsigned char>(cooked.data, cooked.data + cooked.currentSize));
    }
    static void WriteText(const std::string& path, const std::string& text) {
        MakeFolders(path);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static void WriteStream(const std::string& path, const NxuPhysicsCollection& c) {
        WriteText(path, NxuWriteCollection(c));
    }
    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const std::string& l : m_log)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

// A tetrahedron-like hull exported with Z up.
inline NxuConvexMesh Hull() {
    NxuConvexMesh m;
    m.name = "Hull";
    m.points = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}, {20, 20, 20}};
    m.triangles = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 4};
    return m;
}
