// Vertex picking over a model's visible meshes: model-wide numbers in node
// order that skip hidden nodes and shadow-only meshes, from a list, from a
// first vertex on, or for one node; models of more than 240 such nodes.
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/Material.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CMallaD3D* Mesh(int vertices, float tag, CMaterial* material) {
    CMallaD3D* m = new CMallaD3D;
    m->vertices.Reset(VF_POS);
    m->vertices.SetCount(vertices, true);
    for (int i = 0; i < vertices; ++i) {
        const float p[3] = {tag, float(i), 0};
        std::memcpy(m->vertices.GetElement(VE_POSITION, i), p, sizeof(p));
    }
    m->material = material;
    return m;
}

// A model of hand-made entries, each node holding a chain of meshes.
struct Model {
    CModelo model;
    explicit Model(int nodes) {
        model.nodeTable = new CNodoR[nodes];
        model.nodeCount = nodes;
    }
    void SetNode(int i, CMallaD3D* chain, uint32_t flags = 0) {
        CNodo3D* node = new CNodo3D;
        node->flags = flags;
        node->SetObject(chain);
        model.nodeTable[i].SetNode(node);
    }
};

TEST(ParticleModelVertices, NumbersSkipHiddenNodesAndShadowMeshes) {
    CMaterial shadowOnly;
    shadowOnly.flags = 0x4000;
    Model m(3);
    m.SetNode(0, Mesh(4, 0, nullptr));
    m.SetNode(1, Mesh(3, 1, nullptr), NODO_HIDDEN);
    CMallaD3D* chain = Mesh(2, 2, &shadowOnly);
    CMallaD3D* shown = Mesh(5, 3, nullptr);
    chain->next = shown;
    m.SetNode(2, chain);

    CMallaD3D* meshes[3] = {};
    int within[3] = {}, numbers[3] = {};
    ASSERT_TRUE(PickModelVertices(&m.model, 3, meshes, within, -1, 3, nullptr, numbers));
    EXPECT_EQ(numbers[0], 3);
    EXPECT_EQ(within[0], 3);
    EXPECT_EQ(meshes[1], shown);
    EXPECT_EQ(within[1], 0);
    EXPECT_EQ(within[2], 1);
    V3D p;
    ReadMeshVertex(&m.model, meshes[2], within[2], &p, nullptr, nullptr);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 1.0f);

    // From a list, past the end clamped to the last vertex.
    const int list[2] = {8, 100};
    ASSERT_TRUE(PickModelVertices(&m.model, 2, meshes, within, -1, 0, list, numbers));
    EXPECT_EQ(meshes[0], shown);
    EXPECT_EQ(within[0], 4);
    EXPECT_EQ(numbers[1], 8);
    // A hidden node asked for by index takes part; random picks stay inside it.
    ASSERT_TRUE(PickModelVertices(&m.model, 3, meshes, within, 1, -1, nullptr, numbers));
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(numbers[i], 3);
        EXPECT_EQ(meshes[i], static_cast<CMallaD3D*>(m.model.nodeTable[1].node->object));
    }
    // A vertex outside its mesh reads as zeros; null out arrays are fine.
    ReadMeshVertex(&m.model, shown, 99, &p, &p, nullptr);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_TRUE(PickModelVertices(&m.model, 2, nullptr, nullptr, -1, -1, nullptr, nullptr));
    EXPECT_FALSE(PickModelVertices(&m.model, 1, meshes, within, 7, 0, nullptr, numbers));
}

TEST(ParticleModelVertices, ModelsOfMoreThan240NodesAreServed) {
    Model m(300);
    for (int i = 0; i < 300; ++i)
        m.SetNode(i, Mesh(1, float(i), nullptr));
    CMallaD3D* mesh = nullptr;
    int within = -1, number = -1;
    ASSERT_TRUE(PickModelVertices(&m.model, 1, &mesh, &within, -1, 299, nullptr, &number));
    EXPECT_EQ(number, 299);
    EXPECT_EQ(within, 0);
    EXPECT_EQ(mesh, static_cast<CMallaD3D*>(m.model.nodeTable[299].node->object));
}

} // namespace
