// The breakable glass through the effect system, as scripts drive it: the test
// layout, the break commands on it, the radial crack with its hole, the quad
// split with its texture mapping, the release and the clean-up, panes built
// from a model, the command words and the break sound.
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectGlass.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/Spline.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "GvarTableCheck.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Effects;

// Both settings are defined with the effect's code and shared by the whole test process, so a test
// that changes one has to put it back.
extern cFGvar MinGlassLifeTime;
extern cSGvar GlassSound;

namespace {

// Holds the working directory, the packs and the XML cache for one test. As a member of the
// fixture it is built before SetUp runs and destroyed after TearDown, so relative paths such as
// FX/Glass/Glass.ps.xml resolve throughout. It uses EXPECT because gtest's ASSERT macros return
// from the function and cannot be used in a constructor or destructor.
struct GlassData {
    GlassData() {
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
    }
    ~GlassData() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    char old[4096];
};

// Collects debug text for as long as the object lives. The sink keeps the address of `log`, so the
// object must stay where it was made, and the destructor detaches the sink before the string goes.
// It sets no sink at all rather than an earlier one, so two of these must not overlap.
struct GlassLog {
    GlassLog() {
        SetDebugSink([](DebugChannel, const char* text, void* user) { *static_cast<std::string*>(user) += text; },
                     &log);
    }
    ~GlassLog() { SetDebugSink(nullptr, nullptr); }
    std::string log;
};

// Owns the handle, not the particle: deleting one leaves the piece in its emitter, which is why
// Pieces can be called repeatedly on the same panes with the same result.
typedef std::unique_ptr<CParticleGlassHandle> PiecePtr;

// A copy of a piece's state, still readable after the piece itself has been split, released or
// removed.
struct PieceInfo {
    std::vector<V3D> world; // vertices in the world
    std::vector<float> u, v;
    float area = 0;
    int level = 0;
    float life = 0, lifeTime = 0;
};

// Takes positions and texture coordinates in list order, so world[k], u[k] and v[k] belong to the
// same point. The area comes from the convex outline of the local points; a piece without points
// skips that call and keeps an area of 0.
PieceInfo Read(const CParticleGlassHandle* piece) {
    PieceInfo info;
    std::vector<V3D> local;
    for (PS::PtrList::Node* n = piece->GetPoints().First(); n; n = n->next) {
        const auto* p = static_cast<const PS::CParticlePointList_Point*>(n->value);
        local.push_back(p->Position);
        info.world.push_back(piece->LocalToWorld(p->Position));
        info.u.push_back(p->u);
        info.v.push_back(p->v);
    }
    std::vector<int> order(local.size() + 1);
    if (!local.empty())
        ConvexOutline(local.data(), int(local.size()), order.data(), &info.area, nullptr);
    info.level = piece->GetLevel();
    info.life = piece->GetLife();
    info.lifeTime = piece->GetLifeTime();
    return info;
}

// Skips indices that give no handle, so the result can be shorter than GetParticleCount, and its
// indices match the emitter's only when nothing was skipped.
std::vector<PieceInfo> Pieces(CParticleGlassEmitterHandle* emitter) {
    std::vector<PieceInfo> out;
    for (int i = 0; i < emitter->GetParticleCount(); ++i) {
        PiecePtr p(emitter->GetParticle(i));
        if (p)
            out.push_back(Read(p.get()));
    }
    return out;
}

const char* const kGlass = "EFFECT_GLASS";

class GlassEffect : public ::testing::Test {
protected:
    // The types must be registered before InitEffect can find EFFECT_GLASS by name, and the
    // particle runtime must be up before the effect begins and loads its file.
    void SetUp() override {
        RegisterEffectTypes();
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        ASSERT_TRUE(fx->InitEffect(kGlass, 1, ""));
        ASSERT_TRUE(fx->BeginEffect(kGlass, "glass", "FX/Glass/Glass.ps.xml"));
        glass = dynamic_cast<CEffectGlass*>(fx->FindByName("glass"));
        ASSERT_NE(glass, nullptr);
    }
    // Runs from the dependent to the depended upon: the tests' own emitter handles, then the
    // effects, then the particle runtime, then the models. The packs are unmounted later still,
    // when `data` is destroyed.
    void TearDown() override {
        for (CParticleGlassEmitterHandle* e : own)
            delete e;
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        // As a level's end does: the shared scenes of the models go too.
        ReleaseAllModels();
    }
    // Goes through the effect system as a script would. Most callers ignore the result and judge a
    // command by what it did to the panes.
    bool Send(const std::string& command) { return fx->EffectSet(kGlass, "glass", command.c_str()); }
    // A pane of its own, outside the effect's table.
    CParticleGlassEmitterHandle* Pane(const std::vector<V3D>& corners, float lifeTime = 0) {
        // The emitter belongs to the effect's particle system, but its handle belongs to the test
        // and is kept in `own` until TearDown.
        CParticleGlassEmitterHandle* e = glass->GetParticles()->AddGlassEmitter(0);
        own.push_back(e);
        PiecePtr piece(e->EmitParticle());
        // Texture corners in the same turn as the pane's: for kPane1, u grows with x and v with y.
        // The index wraps at four, so a fifth corner would take the first one's coordinates again.
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (size_t i = 0; i < corners.size(); ++i) {
            PS::CParticlePointList_Point p;
            p.Position = corners[i];
            p.u = uv[i % 4][0];
            p.v = uv[i % 4][1];
            piece->AddPoint(p);
        }
        // Has to follow the last AddPoint, since the piece is set up from the points it holds by
        // then. A life time of 0 leaves the pane resting, while a positive one marks it as
        // released.
        piece->SetUpFromPoints();
        piece->SetLifeTime(lifeTime);
        return e;
    }
    // The caller owns the returned handle and wraps it in a PiecePtr.
    CParticleGlassHandle* First(CParticleGlassEmitterHandle* e) { return e->GetParticle(0); }

    GlassData data;
    CEffectSystem* fx = nullptr;
    CEffectGlass* glass = nullptr;
    std::vector<CParticleGlassEmitterHandle*> own;
};

// The same square as the first pane that Build makes, 100 x 100 = 10000 in area. kHit is its
// centre, so a segment from (-350,250,-100) to (-350,250,100) crosses it halfway.
const std::vector<V3D> kPane1 = {{-400, 200, 0}, {-300, 200, 0}, {-300, 300, 0}, {-400, 300, 0}};
const V3D kHit(-350, 250, 0);

TEST_F(GlassEffect, BuildMakesTheSixRestingPanes) {
    EXPECT_EQ(glass->GetType(), 9);
    EXPECT_EQ(GetEffectTypeByName("EFFECT_GLASS"), 9);
    EXPECT_FLOAT_EQ(glass->SlotTimeStep, 0.05f);
    EXPECT_FLOAT_EQ(glass->LifeTime, kEffectForever);
    ASSERT_TRUE(Send("Build"));
    ASSERT_EQ(glass->GetEmitterCount(), 6);
    // Only x and y; the first four panes stand at z = 0. The fifth stands in the plane x = 150 and
    // the sixth lies flat at y = 300, so their corners repeat here in pairs and are told apart by
    // `depth`.
    const float corners[6][4][2] = {
        {{-400, 200}, {-300, 200}, {-300, 300}, {-400, 300}}, {{-500, 100}, {-400, 100}, {-400, 200}, {-500, 200}},
        {{-400, 100}, {-300, 100}, {-300, 200}, {-400, 200}}, {{-150, 100}, {0, 100}, {0, 300}, {-150, 300}},
        {{150, 100}, {150, 100}, {150, 300}, {150, 300}},     {{-150, 300}, {-150, 300}, {150, 300}, {150, 300}}};
    const float depth[4] = {0, 500, 500, 0};
    for (int e = 0; e < 6; ++e) {
        CParticleGlassEmitterHandle* emitter = glass->GetEmitter(e);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->Get()->Gravity, V3D(0, -980, 0)) << e;
        const std::vector<PieceInfo> pieces = Pieces(emitter);
        ASSERT_EQ(pieces.size(), 1u) << e;
        const PieceInfo& p = pieces[0];
        // Level 0 with no life time is a whole pane at rest, the state the break and explosion
        // tests start from.
        EXPECT_EQ(p.level, 0);
        EXPECT_EQ(p.lifeTime, 0);
        ASSERT_EQ(p.world.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            V3D want(corners[e][k][0], corners[e][k][1], 0);
            if (e == 4)
                want.z = depth[k];
            if (e == 5) {
                want = V3D(corners[e][k][0], 300, depth[k]);
            }
            // The shard's points sit a tenth inside its corners.
            EXPECT_NEAR((p.world[k] - want).Length(), 0.1f, 0.01f) << e << " " << k;
        }
    }
}

TEST_F(GlassEffect, BreakCommandsChangeOnlyThePanesTheirSegmentCrosses) {
    // `changed` holds emitter indices from 0. The second segment runs z = -50 + 300t and y = 200 +
    // 200t at x = -75: it meets z = 0 at t = 1/6, y = 233, inside emitter 3, and y = 300 at t =
    // 1/2, z = 100, inside emitter 5. The third command sets a minimum area of 20000, above the
    // pane's 10000, so nothing is split.
    struct Case {
        const char* command;
        std::vector<int> changed; // emitters no longer holding their one whole pane
        bool released;
    } cases[] = {
        {"TryToBreak_Quad (-350,250,-100),(-350,250,100)", {0}, true},
        {"SubdivideSurface_Quad (-75,200,-50),(-75,400,250)", {3, 5}, false}, // through panes 4 and 6
        {"SubdivideSurface_Quad (-350,250,-100),(-350,250,100),20000", {}, false},
        {"TryToBreak_Proyectile (900,900,-100),(900,900,100)", {}, false},
        {"Explode_Clean (-350,250,0),100000", {}, false}, // never a whole pane
    };
    for (const Case& c : cases) {
        // Ending and beginning the effect gives each case an unbroken layout. The effect is then
        // looked up by name again instead of relying on the earlier pointer.
        ASSERT_TRUE(fx->EndEffect(kGlass, "glass"));
        ASSERT_TRUE(fx->BeginEffect(kGlass, "glass", "FX/Glass/Glass.ps.xml"));
        glass = dynamic_cast<CEffectGlass*>(fx->FindByName("glass"));
        Send("Build");
        Send(c.command);
        for (int e = 0; e < 6; ++e) {
            const std::vector<PieceInfo> pieces = Pieces(glass->GetEmitter(e));
            const bool changed = std::find(c.changed.begin(), c.changed.end(), e) != c.changed.end();
            if (!changed) {
                ASSERT_EQ(pieces.size(), 1u) << c.command << " emitter " << e;
                EXPECT_EQ(pieces[0].level, 0) << c.command;
                continue;
            }
            // One quad split already gives four pieces. Even quarters of the 10000 pane are 2500
            // each, below the 3000 checked here, so that pane needs a single generation, while the
            // larger ones need more.
            EXPECT_GT(pieces.size(), 3u) << c.command << " emitter " << e;
            int released = 0;
            for (const PieceInfo& p : pieces) {
                EXPECT_GE(p.level, 1) << c.command;
                EXPECT_LE(p.area, 3000.0f) << "split again while above the minimum";
                released += p.lifeTime > 0;
            }
            EXPECT_EQ(released > 0, c.released) << c.command;
            // The pane's corners are about 71 from the hit at its centre, well inside the radius,
            // so a released pane must have no resting piece left.
            if (c.released) {
                EXPECT_EQ(released, int(pieces.size())) << "every piece lies within 250 of the hit";
            }
        }
    }
}

TEST_F(GlassEffect, TheHitIsFoundOnTheFirstPaneItsSegmentCrosses) {
    Send("Build");
    V3D hit;
    // The returned piece and `hit` belong together: the segment meets the pane's plane z = 0 at
    // its middle, which is kHit. The five other panes lie off the segment and must give no piece.
    PiecePtr piece(glass->FindHitParticle(glass->GetEmitter(0), V3D(-350, 250, -100), V3D(-350, 250, 100), &hit));
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR((hit - kHit).Length(), 0, 1e-3f);
    for (int e = 1; e < 6; ++e)
        EXPECT_EQ(
            PiecePtr(glass->FindHitParticle(glass->GetEmitter(e), V3D(-350, 250, -100), V3D(-350, 250, 100), &hit))
                .get(),
            nullptr)
            << e;
}

TEST_F(GlassEffect, ShatterLeavesAHoleAndKeepsLevelsAndLifeTimes) {
    CParticleGlassEmitterHandle* e = Pane(kPane1, 7.5f);
    PiecePtr pane(First(e));
    // The pane's life time of 7.5 must pass on to its pieces, and their level must be one above
    // the pane's 0.
    glass->Shatter(e, pane.get(), kHit, 1, 10, 3000);
    const std::vector<PieceInfo> pieces = Pieces(e);
    ASSERT_GT(pieces.size(), 8u) << "radial pieces round the impact";
    for (const PieceInfo& p : pieces) {
        EXPECT_EQ(p.level, 1);
        // A life at the endless value marks a shard too small to keep, so its life time is not
        // compared.
        if (p.life < CParticleGlassHandle::GetEndlessLife()) {
            EXPECT_FLOAT_EQ(p.lifeTime, 7.5f);
        }
    }
    V3D hit;
    // The probe reaches only 5 to each side of the pane, enough to cross any piece that still
    // covered the impact point.
    EXPECT_EQ(PiecePtr(glass->FindHitParticle(e, kHit - V3D(0, 0, 5), kHit + V3D(0, 0, 5), &hit)).get(), nullptr)
        << "no piece covers the impact";

    // A second generation is one level deeper.
    int largest = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].area > pieces[size_t(largest)].area)
            largest = int(i);
    // The index found in `pieces` is used on the emitter, which holds as long as Pieces skipped
    // nothing.
    PiecePtr piece(e->GetParticle(largest));
    const int before = e->GetParticleCount();
    // A minimum of 0.7 of the piece's own area makes it split exactly once: the piece is above the
    // minimum, and quarters of roughly 0.25 are below it. The last particle is then one of the new
    // ones, at level 2.
    glass->SubdivideQuad(e, piece.get(), pieces[size_t(largest)].area * 0.7f);
    EXPECT_GT(e->GetParticleCount(), before);
    PiecePtr last(e->GetParticle(e->GetParticleCount() - 1));
    EXPECT_EQ(last->GetLevel(), 2);

    // A pane below 900 t (t at its least, 0.5) stays whole.
    CParticleGlassEmitterHandle* small = Pane({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
    // The tile's area is 20 x 20 = 400, under the limit of 900 x 0.5 = 450.
    PiecePtr tile(First(small));
    glass->Shatter(small, tile.get(), V3D(10, 10, 0), 1, 10, 3000);
    ASSERT_EQ(small->GetParticleCount(), 1);
    EXPECT_EQ(PiecePtr(First(small))->GetLevel(), 0);
}

TEST_F(GlassEffect, ReleasedPiecesLiveTheirMinimumLifeTimeToOneMore) {
    Send("Build");
    Send("TryToBreak_Proyectile (-350,250,-100),(-350,250,100)");
    const std::vector<PieceInfo> pieces = Pieces(glass->GetEmitter(0));
    ASSERT_GT(pieces.size(), 8u);
    // Read from the setting instead of written as a number, so the bounds follow it. At its
    // default of 10, the pieces get life times from 10 to 11.
    const float least = MinGlassLifeTime.GetValue();
    for (const PieceInfo& p : pieces) {
        if (p.life >= CParticleGlassHandle::GetEndlessLife())
            continue; // too small to keep: retired by its emitter
        EXPECT_GE(p.lifeTime, least);
        EXPECT_LE(p.lifeTime, least + 1);
        EXPECT_EQ(p.life, 0);
    }
    // The index counts from 0 and the sound names from 1, so index 2 plays cristal_broke3.
    const int index = glass->GetLastBreakSound();
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 4);
    EXPECT_EQ(std::string(glass->GetBreakSound(index).GetName()), "cristal_broke" + std::to_string(index + 1));
}

TEST_F(GlassEffect, AQuadSplitCoversThePieceAndMapsItsTexture) {
    CParticleGlassEmitterHandle* e = Pane(kPane1);
    PiecePtr pane(First(e));
    // Must be read before the split, which replaces the pane by its quarters.
    const float whole = Read(pane.get()).area;
    glass->SubdivideQuad(e, pane.get(), 5000); // one generation: quarters of about 2500
    const std::vector<PieceInfo> pieces = Pieces(e);
    ASSERT_EQ(pieces.size(), 4u);
    // The sum may differ by 1.2 percent, about 120 of 10000. That leaves room for the inset of
    // each shard but not for a missing or doubled quarter.
    float sum = 0;
    for (const PieceInfo& p : pieces)
        sum += p.area;
    // Each new shard's points also sit a tenth inside its corners.
    EXPECT_NEAR(sum, whole, whole * 0.012f);

    // Two corners of the pane and the middles of two edges, where the split makes new points. The
    // expected values are u = (x + 400) / 100 and v = (y - 200) / 100, so (-350,200) gives 0.5 and
    // 0.
    struct Mark {
        V3D at;
        float u, v;
    } marks[] = {{{-400, 200, 0}, 0, 0}, {{-300, 300, 0}, 1, 1}, {{-350, 200, 0}, 0.5f, 0}, {{-300, 250, 0}, 1, 0.5f}};
    for (const Mark& m : marks) {
        // Without this flag a mark that no piece touches would pass unchecked. The search radius
        // of 0.5 covers the inset of 0.1, which shifts u or v by at most 0.001.
        bool seen = false;
        for (const PieceInfo& p : pieces)
            for (size_t k = 0; k < p.world.size(); ++k)
                if ((p.world[k] - m.at).Length() < 0.5f) {
                    seen = true;
                    EXPECT_NEAR(p.u[k], m.u, 0.005f) << m.at.x << "," << m.at.y;
                    EXPECT_NEAR(p.v[k], m.v, 0.005f) << m.at.x << "," << m.at.y;
                }
        EXPECT_TRUE(seen) << m.at.x << "," << m.at.y;
    }
}

// No area ever falls below such a minimum, so the split has to stop by a limit of its own. Evenly
// quartered, the 144 pane goes 36, 9, 2.25, so at least three generations are needed to get under
// 4, and the upper bound of 2000 catches a runaway split.
TEST_F(GlassEffect, AMinimumAreaOfZeroOrLessStillEnds) {
    for (float minimum : {0.0f, -5.0f}) {
        CParticleGlassEmitterHandle* e = Pane({{0, 0, 0}, {12, 0, 0}, {12, 12, 0}, {0, 12, 0}});
        PiecePtr pane(First(e));
        glass->SubdivideQuad(e, pane.get(), minimum);
        EXPECT_GT(e->GetParticleCount(), 4) << minimum;
        EXPECT_LT(e->GetParticleCount(), 2000) << minimum;
        for (const PieceInfo& p : Pieces(e))
            EXPECT_LT(p.area, 4.0f) << "split down to below a square unit's quarters";
        // Shards too small to keep were marked for their emitter to retire,
        // resting life span or not; one step takes them.
        const int made = e->GetParticleCount();
        e->Get()->Update(0.05f, false, true);
        EXPECT_LT(e->GetParticleCount(), made);
        for (const PieceInfo& p : Pieces(e))
            EXPECT_LT(p.life, CParticleGlassHandle::GetEndlessLife());
    }
}

TEST_F(GlassEffect, ExplosionsReleaseOnlyRestingBrokenPiecesAndCleanRemovesThem) {
    Send("Build");
    // SubdivideSurface breaks the pane but leaves the pieces resting in place, which is what the
    // explosions below need. No frame is stepped in this test, so the pieces stay where they were
    // broken.
    Send("SubdivideSurface_Quad (-350,250,-100),(-350,250,100)");
    const size_t broken = Pieces(glass->GetEmitter(0)).size();
    ASSERT_GT(broken, 3u);
    Send("Explode_Explosion (-350,250,0),250"); // without its force: ignored
    for (const PieceInfo& p : Pieces(glass->GetEmitter(0)))
        EXPECT_EQ(p.lifeTime, 0);
    Send("Explode_Clean"); // no blank: ignored
    EXPECT_EQ(Pieces(glass->GetEmitter(0)).size(), broken);

    // The blast point is at z = -50 and the pane at z = 0, so the push must show as a velocity
    // towards positive z.
    Send("Explode_E (-350,250,-50),250,750"); // the word picks Explode_Explosion
    for (int i = 0; i < glass->GetEmitter(0)->GetParticleCount(); ++i) {
        PiecePtr p(glass->GetEmitter(0)->GetParticle(i));
        EXPECT_GT(p->GetLifeTime(), 0);
        EXPECT_GT(p->GetVelocity().z, 300) << "pushed away from the point behind the pane";
    }
    for (int e = 1; e < 6; ++e)
        EXPECT_EQ(Pieces(glass->GetEmitter(e))[0].lifeTime, 0) << "a whole pane never falls";
    Send("Explode_Proyectile (-350,250,0),(0,-1,0),250,100");
    // The radius of 300 also reaches whole panes, such as the one centred 100 below the point.
    // They must survive, because only broken pieces are removed.
    Send("Explode_Clean (-350,250,0),300");
    EXPECT_EQ(glass->GetEmitter(0)->GetParticleCount(), 0);
    for (int e = 1; e < 6; ++e)
        EXPECT_EQ(glass->GetEmitter(e)->GetParticleCount(), 1) << e;
}

TEST_F(GlassEffect, CommandWordsAndMissingNumbers) {
    GlassLog cap;
    // Both command words start with these two letters, so this fixes which one an ambiguous short
    // word picks.
    Send("Bu"); // Build, not BuildFromModel
    EXPECT_EQ(glass->GetEmitterCount(), 6);
    // Each of these lacks a number or has none at all, and must leave the pane in one piece.
    for (const char* bad :
         {"TryToBreak_Quad (-350,250,-100)", "Explode_Proyectile (-350,250,0),(0,-1,0),250", "TryToBreak_Proyectile"}) {
        Send(bad);
        ASSERT_EQ(glass->GetEmitter(0)->GetParticleCount(), 1) << bad;
    }
    EXPECT_NE(cap.log.find("TryToBreak_Quad needs its numbers"), std::string::npos) << cap.log;
    EXPECT_NE(cap.log.find("Explode_Proyectile needs its numbers"), std::string::npos) << cap.log;
    Send("TryToBreak_QuadDown (-350,250,-100),(-350,250,100)");
    const std::vector<PieceInfo> pieces = Pieces(glass->GetEmitter(0));
    ASSERT_GT(pieces.size(), 3u);
    for (const PieceInfo& p : pieces)
        EXPECT_GT(p.lifeTime, 0) << "dropped within the default radius";
    // Reset keeps the table of panes, so the count stays at six.
    Send("Reset");
    EXPECT_EQ(glass->GetEmitterCount(), 6);
    glass->ForwardEmitterValue(3);
}

TEST_F(GlassEffect, PanesFromAModel) {
    GlassLog cap;
    Send("BuildFromModel Models/Props/Window/Window.M3D");
    // The frame's boxes make panes of more than four points; the glass one of four.
    EXPECT_EQ(glass->GetEmitterCount(), 5);
    EXPECT_NE(cap.log.find("Effects CEffectGlass::BuildFromModel (emitter with more than 4 vertices)\n"),
              std::string::npos);

    CModeloHandle model;
    model.Load("Models/Props/Window/Window.M3D");
    ASSERT_TRUE(model.IsLoaded());
    // One count per mesh node, for at most 16 nodes. The index from FindNode is checked against
    // both ends before it is used here.
    int counts[16] = {};
    const int nodes = model.GetMeshVertexCounts(counts, 16);
    const int glassNode = model.FindNode("Glass");
    ASSERT_GE(glassNode, 0);
    ASSERT_LT(glassNode, nodes);
    EXPECT_EQ(counts[glassNode], 6);
    EXPECT_EQ(counts[model.FindNode("DC_Root")], 0);

    // The new pane is added at the end of the table, so the old count is its index.
    const int before = glass->GetEmitterCount();
    ASSERT_TRUE(glass->BuildFromModel(&model, "Glass", M4D()));
    ASSERT_EQ(glass->GetEmitterCount(), before + 1);
    const std::vector<PieceInfo> pane = Pieces(glass->GetEmitter(before));
    ASSERT_EQ(pane.size(), 1u);
    EXPECT_EQ(pane[0].world.size(), 4u) << "six vertices merged into the quad's four";
    EXPECT_EQ(glass->GetEmitter(before)->Get()->Gravity, V3D(0, -1980, 0));

    // Cleared before each failing call, so that the text found afterwards can only come from that
    // call.
    cap.log.clear();
    EXPECT_FALSE(glass->BuildFromModel(&model, "NoSuchNode", M4D()));
    EXPECT_EQ(glass->GetEmitterCount(), before + 1);
    EXPECT_NE(cap.log.find("the model has no node NoSuchNode"), std::string::npos);

    // The table holds 512 emitters: the next pane is refused with a line.
    while (glass->GetEmitterCount() < CEffectGlass::kMaxEmitters)
        ASSERT_TRUE(glass->BuildFromModel(&model, "Glass", M4D()));
    cap.log.clear();
    EXPECT_FALSE(glass->BuildFromModel(&model, "Glass", M4D()));
    EXPECT_EQ(glass->GetEmitterCount(), CEffectGlass::kMaxEmitters);
    EXPECT_NE(cap.log.find("no room for another pane"), std::string::npos);

    cap.log.clear();
    // Called on the effect itself, so the result checked is SetParam's own. The table is still
    // full at this point, yet the line logged is about the loading, which therefore comes before
    // the check for room.
    EXPECT_FALSE(glass->SetParam("BuildFromModel Models/NoSuch/Model.M3D"));
    EXPECT_NE(cap.log.find("could not be loaded"), std::string::npos);
}

TEST_F(GlassEffect, TheSettingsAndTheSoundPatternThatNeverActsAsAFormat) {
    const GvarRow rows[] = {
        {"MinGlassLifeTime", GVAR_TYPE_FLOAT, 0, "10"},
        {"GlassSound", GVAR_TYPE_STRING, 0, "cristal_broke%d"},
        {"GlassSoundVol", GVAR_TYPE_FLOAT, 0, "1"},
    };
    CheckGvarTable(rows);
    // The literal is split after \xAD because the next letter, c, is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_STREQ(MinGlassLifeTime.GetDescriptor(), "Tiempo m\xC3\xADnimo de vida para las part\xC3\xAD"
                                                   "culas de cristal");
    // Copied into a string because the setting is about to change. It is restored below for the
    // tests that expect the default names.
    const std::string kept = GlassSound.GetValue();
    // Only %d is replaced, by the index plus one; %s and %n must come through as plain text. Init
    // has to run after each change, since it builds the four sound names from the pattern.
    GlassSound.SetValue("glass%s_%d%n");
    glass->Init();
    EXPECT_EQ(std::string(glass->GetBreakSound(0).GetName()), "glass%s_1%n");
    EXPECT_EQ(std::string(glass->GetBreakSound(3).GetName()), "glass%s_4%n");
    GlassSound.SetValue(kept.c_str());
    glass->Init();
    EXPECT_EQ(std::string(glass->GetBreakSound(1).GetName()), "cristal_broke2");
    Send("Build");
    Send("TryToBreak_Quad (900,900,-100),(900,900,100)");
    // -1 stands for no sound played since the effect was set up, so a break command that hits no
    // pane must leave it there.
    EXPECT_EQ(glass->GetLastBreakSound(), -1) << "a miss plays nothing";
}

} // namespace
