// A model shown by the model effect, drawn through the engine frame on
// OpenGL (EGL surfaceless) under a fixed camera: the sample crystal placed at
// a point covers the pixels just above its projection and nothing beside it.
// Skipped where no OpenGL context starts.
#include "EngineFrameGLFixture.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectModel.h"

#include <vector>

namespace modeleffect_gl {

class ModelEffectGL : public EngineFrameGLTest {
protected:
    ModelEffectGL() : EngineFrameGLTest("Speck", "Crystal", "modellevel.max") {}
};

// The crystal 500 in front of the camera, standing on the view's middle.
TEST_F(ModelEffectGL, AShownModelCoversThePixelsAtItsPoint) {
    if (!StartEngine())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(EnterLevel());
    {
        Effects::CEffectPool pool;
        pool.InitText = "Models/FX/Crystal/Crystal.M3D";
        Effects::CEffectModel crystal;
        crystal.Pool = &pool;
        ASSERT_TRUE(crystal.Init());
        ASSERT_TRUE(crystal.GetModel() && crystal.GetModel()->IsLoaded());
        ASSERT_TRUE(crystal.Begin(nullptr));
        crystal.SetParam("MatrixTranslation (0,150,0)");
        crystal.Step(0.02f);
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> p = Frame(&w, &h);
        ASSERT_FALSE(p.empty());
        const uint32_t background = p[2 * size_t(w) + 2] & 0xFFFFFFu;
        // The pixels of a 5 x 5 block at (x, y) that are not the background.
        auto covered = [&](int x, int y) {
            int differ = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    differ += (p[size_t(y + dy) * w + size_t(x + dx)] & 0xFFFFFFu) != background;
            return differ;
        };
        // The crystal stands on its point: just above the middle of the frame.
        const int cx = int(w / 2), cy = int(h / 2) - 15;
        EXPECT_EQ(covered(cx, cy), 25) << "the crystal covers its point";
        EXPECT_EQ(covered(cx, int(h / 2) + 30), 0) << "below the point";
        EXPECT_EQ(covered(cx + 100, cy), 0) << "beside the crystal";
        crystal.End();
        crystal.Release();
    }
    EndLevel();
}

} // namespace modeleffect_gl
