// The whip's chain as the player sees it, drawn through the engine frame on
// OpenGL (EGL surfaceless) under a fixed camera: the sample links laid along
// a straight whip cover the pixels along its projected line and none beyond
// its end. Skipped where no OpenGL context starts.
#include "EngineFrameGLFixture.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/Material.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectWhip.h"

#include <vector>

namespace whipchain_gl {

class WhipChainGL : public EngineFrameGLTest {
protected:
    WhipChainGL() : EngineFrameGLTest("Chain", "Chain", "chainlevel.max") {}
};

TEST_F(WhipChainGL, AStraightChainCoversItsLineAndNothingBeyondItsEnd) {
    if (!StartEngine())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(EnterLevel());
    {
        Effects::CEffectPool pool;
        pool.InitText = "A";
        Effects::CEffectWhip chain;
        chain.Pool = &pool;
        chain.Init();
        ASSERT_TRUE(chain.GetLink(0)->IsLoaded());
        const V3D points[4] = {V3D(-150, 150, 0), V3D(-75, 150, 0), V3D(0, 150, 0), V3D(75, 150, 0)};
        const int links = chain.PlaceChain(points);
        ASSERT_GE(links, 5);
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> p = Frame(&w, &h);
        ASSERT_FALSE(p.empty());
        const uint32_t background = p[size_t(h / 2) * w + w - w / 8];
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(Project(points[0], w, h, &x0, &y0));
        ASSERT_TRUE(Project(chain.GetHead()->GetPosition(), w, h, &x1, &y1));
        // Along the line, a pixel in each of five stretches differs from the background.
        int covered = 0;
        for (int k = 1; k <= 5; ++k) {
            const float t = float(k) / 6.0f;
            const int x = int(x0 + (x1 - x0) * t), y = int(y0 + (y1 - y0) * t);
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                hit = Differs(p[size_t(y + dy) * w + size_t(x)], background);
            covered += hit;
        }
        EXPECT_EQ(covered, 5) << "from column " << x0 << " to " << x1;
        // Beyond the head, on the same row, only the background (the view
        // looks along -z, so the whip's +x runs to the picture's left).
        const int away = x1 < x0 ? -1 : 1;
        int lit = 0;
        for (int x = int(x1) + 12 * away; x > int(w / 16) && x < int(w - w / 16); x += away)
            lit += Differs(p[size_t(y1) * w + size_t(x)], background);
        EXPECT_EQ(lit, 0) << "beyond column " << x1;
        chain.Release();
    }
    EndLevel();
}

} // namespace whipchain_gl
