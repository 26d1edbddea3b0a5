// Mesh-piece submission: the chain walk and the pass filter.
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/SceneFrameState.h"

#include <gtest/gtest.h>

namespace {

// Links four pieces, the last without vertices, and checks how many DrawDeviceMeshChain draws
// under a CurrentPassMask, and the material and world matrix it leaves recorded.
TEST(MeshDraw, WalksTheChainUpToThePieceWithoutVertices) {
    CMaterial* stone = reinterpret_cast<CMaterial*>(0x10);
    CMaterial* glass = reinterpret_cast<CMaterial*>(0x20);
    sMeshPieceDraw pieces[4];
    pieces[0].passMask = 0x2;
    pieces[0].material = stone;
    pieces[1].passMask = 0x10;
    pieces[1].material = glass;
    pieces[2].passMask = 0x2;
    pieces[2].material = glass;
    pieces[3].passMask = 0x2;
    for (int i = 0; i < 4; ++i) {
        pieces[i].vertexCount = i == 3 ? 0 : 3;
        pieces[i].next = i < 3 ? &pieces[i + 1] : nullptr;
    }
    M4D world;
    world.SetTranslation(V3D(1, 2, 3));
    CurrentPassMask = 0x2;
    // Piece 1 fails the mask and is passed over; pieces 0 and 2 count.
    EXPECT_EQ(DrawDeviceMeshChain(pieces, world), 2);
    EXPECT_EQ(GetLastMeshPieceMaterial(), glass);
    EXPECT_EQ(GetLastMeshPieceWorld().m[13], 2.0f);
    pieces[1].vertexCount = 0; // the walk stops there
    EXPECT_EQ(DrawDeviceMeshChain(pieces, world), 1);
    CurrentPassMask = 0x10;
    // Piece 1 alone has bit 0x10, but without vertices it ends the walk first.
    EXPECT_EQ(DrawDeviceMeshChain(pieces, world), 0);
    CurrentPassMask = 0;
}

} // namespace
