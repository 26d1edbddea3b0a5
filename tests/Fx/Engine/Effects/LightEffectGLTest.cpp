// A light effect lighting the floor through the engine frame on OpenGL (EGL
// surfaceless): 200 above a grey floor, the floor under it is brighter than
// at its edge while the effect runs, and dark again once it ends. Skipped
// where no OpenGL context starts.
#include "EngineFrameGLFixture.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLight.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace lighteffect_gl {

class LightEffectGL : public EngineFrameGLTest {
protected:
    LightEffectGL() : EngineFrameGLTest("Floor", "Crystal", "floorlevel.max") {}
    void SetUp() override {
        EngineFrameGLTest::SetUp();
        const std::string data = std::string(EFFECTS_TEST_DATA_DIR);
        ASSERT_EQ(std::system(("mkdir -p FX && cp -r '" + data + "FX/Lighting' FX/").c_str()), 0);
    }
    // A grey floor 1200 across at height 0. Its corners carry white vertex
    // colours: without a level light to bake, the world's mesh is black and
    // no light shows on it.
    m3dw::Scene Level() const override {
        m3dw::Scene s = SpeckLevel();
        m3dw::Mesh& m = s.objects[0].mesh;
        s.objects[0].name = "floor";
        m.vertices = {{-600, -600, 0}, {600, -600, 0}, {600, 600, 0}, {-600, 600, 0}};
        // Both windings: whichever the frame culls, the other faces up.
        m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}};
        m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m.uvFaces = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
        const m3dw::Vec3 up{0, 0, 1};
        m.normals.assign(m.faces.size(), {up, up, up});
        m.vertexColors.values.assign(m.vertices.size(), m3dw::Vec3{1, 1, 1});
        for (const auto& f : m.faces)
            m.vertexColors.faces.push_back({f[0], f[1], f[2]});
        return s;
    }
    // Red + green + blue of the 5 x 5 block at a floor point, from the frame drawn now.
    int Brightness(const V3D& point) {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> p = Frame(&w, &h);
        float fx = 0, fy = 0;
        if (p.empty() || !Project(point, w, h, &fx, &fy))
            return -1;
        const int x = int(fx), y = int(fy);
        if (x < 2 || y < 2 || x + 2 >= int(w) || y + 2 >= int(h))
            return -1;
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint32_t c = p[size_t(y + dy) * w + size_t(x + dx)];
                sum += int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
            }
        return sum / 25;
    }
};

TEST_F(LightEffectGL, TheFloorIsBrightUnderTheLightUntilItEnds) {
    if (!StartEngine())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(EnterLevel());
    {
        Effects::CEffectLight light;
        ASSERT_TRUE(light.Init());
        ASSERT_TRUE(light.GetModel() && light.GetModel()->IsLoaded());
        const V3D under(0, 0, 0), edge(500, 0, 0);
        const int darkUnder = Brightness(under);
        ASSERT_GE(darkUnder, 0) << "the point under the light is in the view";
        ASSERT_TRUE(light.Begin(nullptr));
        light.SetParam("Translation (0,200,0)");
        // The test level has no sectors for the light to find itself in.
        light.SetParam("CheckSector 0");
        light.SetParam("ValueRamp 1 0,[600,1.2,0,(1,0.6,0.24)]");
        light.Step(0.02f);
        const int litUnder = Brightness(under), litEdge = Brightness(edge);
        EXPECT_GT(litUnder, darkUnder + 20) << "the light brightens the floor under it";
        EXPECT_GT(litUnder, litEdge + 20) << "more than at the floor's edge";
        light.End();
        light.Step(0.02f);
        const int after = Brightness(under);
        EXPECT_LT(after, darkUnder + 5) << "ended, the floor is dark again";
        light.Release();
    }
    EndLevel();
}

} // namespace lighteffect_gl
