// Small hand-made map collisions for the query tests: a grid over 0..100 on
// x and z with cells of 10, and meshes of triangles added by each test.
#pragma once

#include "Engine3d/Engine/MallaTri.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using Tri = std::array<V3D, 3>;

// Up-facing quad at height y over [x0, x1] x [z0, z1].
inline std::vector<Tri> Floor(float x0, float z0, float x1, float z1, float y) {
    return {Tri{V3D(x0, y, z0), V3D(x0, y, z1), V3D(x1, y, z0)}, Tri{V3D(x1, y, z0), V3D(x0, y, z1), V3D(x1, y, z1)}};
}

struct MapQueryFixture : ::testing::Test {
    std::vector<std::unique_ptr<sCollisionMesh>> meshes; // outlive the grid's nodes
    CSuelo s;

    void SetUp() override { s.grid.Setup(V3D(0, -50, 0), V3D(100, 50, 100), 1, 10.0f, V3D(0, 0, 0), V3D(100, 0, 100)); }

    sCollisionMesh* Add(const std::vector<Tri>& tris, uint32_t triFlags = 0, uint16_t meshFlags = 0,
                        bool withId = false) {
        CMallaTri m;
        for (const Tri& t : tris) {
            CornerRecord c[3];
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = t[size_t(k)].x;
                c[k].position[1] = t[size_t(k)].y;
                c[k].position[2] = t[size_t(k)].z;
            }
            m.AddTriangle(c[0], c[1], c[2], nullptr, triFlags);
        }
        meshes.push_back(std::make_unique<sCollisionMesh>());
        sCollisionMesh* mesh = meshes.back().get();
        mesh->flags = meshFlags;
        int id = 0;
        s.AddMesh(mesh, &m, withId ? &id : nullptr);
        return mesh;
    }
};
