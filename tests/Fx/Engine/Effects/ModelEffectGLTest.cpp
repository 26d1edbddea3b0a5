// A model shown by the model effect, drawn through the engine frame on
// OpenGL (EGL surfaceless) under a fixed camera: the sample crystal placed at
// a point covers the pixels just above its projection and nothing beside it;
// a dissolve ramped part way uncovers some of them, one ramped to 1 all.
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

// The crystal 500 in front of the camera, standing on the view's middle, at
// each dissolve value a ramp held there gives it: whole, partly gone, gone.
TEST_F(ModelEffectGL, AShownModelCoversThePixelsAtItsPointUntilDissolved) {
    if (!StartEngine())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(EnterLevel());
    enum Left { kWhole, kPart, kNone };
    struct Case {
        const char* ramp; // held at its second value after a second
        Left left;
    } cases[] = {{nullptr, kWhole},
                 {"ValueRamp 2 0,0 1,0", kWhole},
                 {"ValueRamp 2 0,0 1,0.65", kPart},
                 {"ValueRamp 2 0,0 1,1", kNone}};
    {
        Effects::CEffectPool pool;
        pool.InitText = "Models/FX/Crystal/Crystal.M3D";
        Effects::CEffectModel crystal;
        crystal.Pool = &pool;
        ASSERT_TRUE(crystal.Init());
        ASSERT_TRUE(crystal.GetModel() && crystal.GetModel()->IsLoaded());
        int whole = 0; // the crystal's pixels undissolved
        for (const Case& c : cases) {
            const char* name = c.ramp ? c.ramp : "no dissolve";
            ASSERT_TRUE(crystal.Begin(nullptr));
            crystal.SetParam("MatrixTranslation (0,150,0)");
            if (c.ramp) {
                crystal.SetParam(c.ramp);
                crystal.SetParam("RenderEffect 2");
                crystal.SetParam("FadeNull");
            }
            crystal.Step(0.02f);
            crystal.Step(1.5f);
            uint32_t w = 0, h = 0;
            std::vector<uint32_t> p = Frame(&w, &h);
            ASSERT_FALSE(p.empty());
            const uint32_t background = p[size_t(h / 2) * w + w / 4];
            // The pixels of the square of side 2 r + 1 at (x, y) that are not the background.
            auto covered = [&](int x, int y, int r) {
                int differ = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        differ += Differs(p[size_t(y + dy) * w + size_t(x + dx)], background);
                return differ;
            };
            // The crystal stands on its point: just above the middle of the frame.
            const int cx = int(w / 2), cy = int(h / 2) - 15;
            const int shown = covered(cx, cy, 30);
            if (c.left == kWhole) {
                EXPECT_EQ(covered(cx, cy, 2), 25) << "the crystal covers its point, " << name;
                whole = shown;
            } else if (c.left == kPart) {
                EXPECT_GT(shown, whole / 10) << name;
                EXPECT_LT(shown, whole - whole / 10) << name;
            } else {
                EXPECT_EQ(shown, 0) << name;
            }
            EXPECT_EQ(covered(cx, int(h / 2) + 30, 2), 0) << "below the point, " << name;
            EXPECT_EQ(covered(cx + 100, cy, 2), 0) << "beside the crystal, " << name;
            crystal.End();
        }
        crystal.Release();
    }
    EndLevel();
}

} // namespace modeleffect_gl
