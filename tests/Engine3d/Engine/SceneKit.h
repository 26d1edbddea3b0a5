// Helpers of the scene-graph tests: scenes built in code, chunk files in a
// loose temporary folder, and matrix comparisons.
#pragma once

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

inline CNodo3D* AddNamedNode(CEscena& scene, const char* name, CNodo3D* parent = nullptr) {
    CNodo3D* n = new CNodo3D();
    n->SetName(name);
    scene.AddNode(n);
    if (parent)
        n->SetParent(parent);
    return n;
}

// A vertical portal in the plane x = at, facing +x, width along z and height
// along y, centred on (at, y, z); it joins the sectors whose nodes carry the
// two indices.
inline CNodo3D* AddPortal(CEscena& scene, const char* name, float at, int towardsPlus, int towardsMinus, float z = 0,
                          float width = 100, float height = 100, float y = 0) {
    CNodo3D* n = AddNamedNode(scene, name);
    CPortal* p = new CPortal();
    p->SetNode(n);
    n->SetObject(p);
    p->width = width;
    p->height = height;
    M4D& w = n->world;
    w = M4D();
    // local x -> world z, local y -> world x, local z -> world y
    w.m[0] = 0, w.m[1] = 0, w.m[2] = 1;
    w.m[4] = 1, w.m[5] = 0, w.m[6] = 0;
    w.m[8] = 0, w.m[9] = 1, w.m[10] = 0;
    w.m[12] = at, w.m[13] = y, w.m[14] = z;
    p->sectorIndexA = towardsPlus;
    p->sectorIndexB = towardsMinus;
    return n;
}

// A sector's node: named after the sector, carrying the index portals name.
inline CNodo3D* AddSectorNode(CEscena& scene, const std::string& name, int index) {
    CNodo3D* n = AddNamedNode(scene, name.c_str());
    n->nodeIndex = index;
    return n;
}

inline std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline int WriteScene(CEscena& scene, const char* path) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return -1;
    int r = scene.Write(&s, 0);
    return s.Close() != 0 ? -1 : r;
}

inline int ReadScene(CEscena& scene, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return -1;
    int r = scene.Read(&s, 0);
    s.Close();
    return r;
}

#define EXPECT_M4D_NEAR(a, b, eps)                                                                                     \
    do {                                                                                                               \
        for (int k_ = 0; k_ < 16; ++k_)                                                                                \
            EXPECT_NEAR((a).m[k_], (b).m[k_], eps) << "element " << k_;                                                \
    } while (0)

#define EXPECT_V3D_NEAR(a, b, eps)                                                                                     \
    do {                                                                                                               \
        EXPECT_NEAR((a).x, (b).x, eps);                                                                                \
        EXPECT_NEAR((a).y, (b).y, eps);                                                                                \
        EXPECT_NEAR((a).z, (b).z, eps);                                                                                \
    } while (0)

#include "Main/Debug/DebugOutput.h"

#include <vector>

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() { SetDebugSink(&Sink, this); }
    ~LogCapture() { SetDebugSink(nullptr, nullptr); }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<LogCapture*>(user)->lines.push_back(text);
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

// A node object that counts what the node asks of it.
struct CountingObject : IObjeto3D {
    int updates = 0, renders = 0;
    CNodoR* lastEntry = nullptr;
    CountingObject() : IObjeto3D(OBJ3D_NONE) {}
    void Update(CNodoR* e) override {
        ++updates;
        lastEntry = e;
    }
    void Render(CNodoR* e) override {
        ++renders;
        lastEntry = e;
    }
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
};
