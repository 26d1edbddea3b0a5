// The line and body effects through the effect system, as scripts drive them:
// the ray's subdivision, rebuilds, hiding and links; the veins' growth and
// the explosion's streaks; the blood puddle's still frames and the inertia's
// sub-steps; the wings' bones; the thread's fades and sizes; the blood
// puzzle's removals and its empty callback; and the factory's 46 types.
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectInertia.h"
#include "Fx/Engine/Effects/EffectRay.h"
#include "Fx/Engine/Effects/EffectThread.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/Effects/EffectVeins.h"
#include "Fx/Engine/Effects/EffectWings.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Effects;

namespace {

// Names under which models are registered in memory. The base SetUp registers the first three with
// two, one and no nodes; the two wing rigs exist only in the WingsEffect tests.
const char* const kRig = "Models/Test/LineRig.m3d";
const char* const kSolo = "Models/Test/SoloRig.m3d";
const char* const kBare = "Models/Test/BareRig.m3d";
const char* const kWingRig = "Models/Test/WingRig.m3d";
const char* const kWingGap = "Models/Test/WingGap.m3d";

M4D PlacedAt(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

// Global, so it outlives a test; SetUp clears it, or one test's calls would be counted in the
// next.
std::vector<std::string> g_emptied;

// Native function that the puzzle calls when it runs empty. It records the first string argument,
// which the callback test expects to be the effect's name. A negative ReadString result records
// nothing.
void PuzzleEmptied(cAbstractFile* args) {
    char name[64] = "";
    if (args->ReadString(name, sizeof(name)) >= 0)
        g_emptied.push_back(name);
}

// Registers the native function while static objects are constructed, before any test runs. The
// entry is a function-local static because its address is handed to the registration and must stay
// valid after the constructor returns.
struct Natives {
    Natives() {
        static NativeScriptFuncEntry entry;
        RegisterNativeScriptFunc(&entry, "TestPuzzleEmpty", &PuzzleEmptied);
    }
} g_natives;

// The cast turns both an unknown name and a variable of another type into null, so one assertion
// covers the two. A failed assertion leaves only this helper; the calling test goes on.
void SetNamedInt(const char* name, int value) {
    auto* g = dynamic_cast<cIGvar*>(FindGvar(name));
    ASSERT_NE(g, nullptr) << name;
    g->SetValue(value);
}

// Compares axis by axis, so the tolerance applies to each coordinate and not to the distance. A
// failure is reported at these lines and not at the caller's.
void NearV3D(const V3D& a, const V3D& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The first three numbers of a row. The wing tests read row 0 as the bone's direction.
V3D MatrixRow(const M4D& m, int r) {
    return V3D(m(r, 0), m(r, 1), m(r, 2));
}

// Shared set-up for the effect tests: a world, the particle system, a fresh effect system, a fixed
// camera and the small in-memory models. Tests then begin effects by key and name and send them
// the text commands that scripts use.
class LineBodyEffects : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The working directory belongs to the whole process, so it is kept here for TearDown to
        // restore.
        ASSERT_NE(getcwd(oldDir, sizeof(oldDir)), nullptr);
        ASSERT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        RegisterEffectTypes();
        // Puts the particle variables back to their defaults before the particle system starts, so
        // values changed by an earlier test do not carry over.
        GetParticleVars() = ParticleVars();
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        // The camera at the origin looking along +z.
        M4D projection;
        projection.SetPerspective(1.0f, 4.0f / 3.0f, 1.0f, 10000.0f);
        // What must be seen is placed at positive z, mostly about 500; the ray test that needs an
        // unseen ray uses z = -500.
        SetCameraMatrices(M4D(), projection);
        // The order sets the node indices that the link tests expect: Base is 0 and Tip is 1.
        RegisterMemoryModel(kRig, {{"Base", PlacedAt(V3D(0, 0, 500))}, {"Tip", PlacedAt(V3D(0, 100, 500))}});
        RegisterMemoryModel(kSolo, {{"Only", PlacedAt(V3D(50, 0, 500))}});
        RegisterMemoryModel(kBare, {});
        g_emptied.clear();
    }
    // The effect system goes first, while the particle system and the models its effects refer to
    // still exist. The directory check is an EXPECT and not an ASSERT, so the world's own TearDown
    // runs even if it fails.
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        ReleaseAllModels(true);
        ClearMemoryModels();
        SetCameraMatrices(M4D(), M4D());
        GetParticleVars() = ParticleVars();
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(oldDir), 0);
        WorldTest::TearDown();
    }
    // The static_cast holds only because EntityType::Obj is asked for. The entity lives in the
    // world; tests that need it gone call its Delete.
    cObjEntity* Prop(const char* name, const char* model, const V3D& at = V3D()) {
        auto* e = static_cast<cObjEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::Obj));
        e->LoadModel(model, 1, 1, 1, 1, 0);
        return e;
    }
    // Begins an effect and looks it up again by name. Null means either that the begin was refused
    // or that the effect under that name is not a T. The pointer is borrowed from the effect
    // system and must not be used once the effect has ended.
    template <class T> T* Start(const char* key, const char* name, const char* params = nullptr) {
        if (!fx->BeginEffect(key, name, params))
            return nullptr;
        return dynamic_cast<T*>(fx->FindByName(name));
    }
    // A missing emitter gives -1 and not 0, so a test that expects no particles cannot pass just
    // because there is no emitter.
    static int Count(CParticleEmitterHandle* e) { return e ? e->GetParticleCount() : -1; }
    // The handle is deleted on return, while the particle it pointed to stays with the emitter.
    // Fetch it again after an update, since the effects here reset or replace their particles.
    static PS::CParticleDynamic* Particle(CParticleEmitterHandle* e, int i) {
        std::unique_ptr<CParticleHandle> h(e->GetParticle(i));
        return h ? dynamic_cast<PS::CParticleDynamic*>(h->Get()) : nullptr;
    }
    // Matches part of a line, so a message is found whatever text surrounds it in the log.
    bool Logged(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    CEffectSystem* fx = nullptr;
    char oldDir[4096];
};

// The ray ---------------------------------------------------------------------------------

class RayEffect : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        // The period test keeps two rays live together, "ray" and "slow", under the count of 2
        // given here.
        fx->InitEffect("EFFECT_RAY", 2, "FX/Crypt/Ray.ps.xml");
    }
    // Begins a ray and then places its two ends with text commands, before any frame has run. The
    // first build therefore already uses these positions.
    CEffectRay* Ray(const char* params, const V3D& from, const V3D& to) {
        CEffectRay* r = Start<CEffectRay>("EFFECT_RAY", "ray", params);
        if (!r)
            return nullptr;
        char text[128];
        std::snprintf(text, sizeof(text), "IniPos (%f,%f,%f)", from.x, from.y, from.z);
        r->SetParam(text);
        std::snprintf(text, sizeof(text), "EndPos (%f,%f,%f)", to.x, to.y, to.z);
        r->SetParam(text);
        return r;
    }
    // Walks the thirds as the ray built them: each inner point of a span lies
    // at its third of the span's chord, pushed sideways by its depth's amount.
    void CheckSpan(const CEffectRay* r, int i, int k, int depth, int* checked) {
        // A span of fewer than three steps has no inner thirds, which ends the recursion. From 81
        // the spans go 27, 9, 3 and then 1, where it stops.
        if (k - i < 3)
            return;
        // The factor is a little above a third, so cutting to int does not lose a step: 81 gives
        // 27, 9 gives 3 and 3 gives 1. A factor slightly below a third could give 26.
        const int s = int(float(k - i) * 0.33333334f);
        const V3D p = r->GetPoint(i), q = r->GetPoint(k);
        const V3D u = (q - p).Normalized();
        const float length = (q - p).Length();
        // The allowed push shrinks threefold at each level. Limits of 9 and 30 at the top become 3
        // and 10 at depth 1, then 1 and 3.33 at depth 2.
        const float scale = std::pow(3.0f, float(depth));
        const float lo = r->GetMinDisplacement() / scale, hi = r->GetMaxDisplacement() / scale;
        // Not exact thirds, and the difference matters. On a chord of about 817.7, exact thirds
        // would lie about 0.027 and 0.055 further along, more than the 0.01 allowed by the
        // sideways check below.
        const float thirds[2] = {0.3333f, 0.6666f};
        for (int n = 0; n < 2; ++n) {
            const V3D off = r->GetPoint(i + (n + 1) * s) - (p + u * (length * thirds[n]));
            EXPECT_NEAR(V3DDot(off, u), 0, 1e-2f) << "sideways only, point " << i + (n + 1) * s;
            EXPECT_GE(off.Length(), lo - 1e-2f) << "point " << i + (n + 1) * s << " depth " << depth;
            EXPECT_LE(off.Length(), hi + 1e-2f) << "point " << i + (n + 1) * s << " depth " << depth;
            ++*checked;
        }
        // The pushed points become the ends of the three smaller spans, so each level is measured
        // from the displaced line and not from the original chord. The last span runs to k, which
        // keeps any remainder of the division in it.
        CheckSpan(r, i, i + s, depth + 1, checked);
        CheckSpan(r, i + s, i + 2 * s, depth + 1, checked);
        CheckSpan(r, i + 2 * s, k, depth + 1, checked);
    }
};

TEST_F(RayEffect, EveryDisplacedPointLiesWithinItsDepthsAmountOfItsSpan) {
    CEffectRay* r = Ray("0,0.1,0,9,30", V3D(-400, 0, 800), V3D(410, 50, 900));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->UpdateFrame(0.02f));
    // 82 points make 81 steps, which is 3 to the fourth power, so the span divides evenly through
    // four levels.
    ASSERT_EQ(r->GetPointCount(), 82);
    EXPECT_EQ(Count(r->GetEmitter()), 82);
    NearV3D(r->GetPoint(0), V3D(-400, 0, 800));
    NearV3D(r->GetPoint(81), V3D(410, 50, 900));
    int checked = 0;
    CheckSpan(r, 0, 81, 0, &checked);
    // One span at the top, then 3, 9 and 27 below it, with two inner points each: 2 + 6 + 18 + 54
    // = 80. Together with the two ends that accounts for all 82 points.
    EXPECT_EQ(checked, 80) << "points 1 to 80 are all inner points of some span";
    // The sphere sits on the middle of the chord: (-400 + 410) / 2 = 5, (0 + 50) / 2 = 25 and (800
    // + 900) / 2 = 850. Its radius is half the chord, about 408.8.
    NearV3D(r->GetSphereCentre(), V3D(5, 25, 850));
    EXPECT_NEAR(r->GetSphereRadius(), (V3D(810, 50, 100)).Length() / 2, 1e-2f);
    for (int i = 0; i < 82; ++i) {
        PS::CParticleDynamic* p = Particle(r->GetEmitter(), i);
        ASSERT_NE(p, nullptr);
        NearV3D(p->Position, r->GetPoint(i));
    }
}

// A chord of no length gives no direction to push across, so all 82 particles must stay on the one
// point, with no invalid coordinates.
TEST_F(RayEffect, StartOnTheEndPutsEveryParticleOnThatPoint) {
    CEffectRay* r = Ray("0,0.1,7,10,20", V3D(10, 20, 600), V3D(10, 20, 600));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->UpdateFrame(0.02f));
    ASSERT_EQ(Count(r->GetEmitter()), 82);
    for (int i = 0; i < 82; ++i) {
        PS::CParticleDynamic* p = Particle(r->GetEmitter(), i);
        NearV3D(p->Position, V3D(10, 20, 600));
        EXPECT_FLOAT_EQ(p->Size, 7) << "the begin's size";
    }
}

TEST_F(RayEffect, RebuildsAtItsPeriodAndEveryFrameForPeriodZero) {
    // The second value is the rebuild period in seconds. Zero here means a new ray on each frame.
    CEffectRay* r = Ray("0,0,0,5,10", V3D(0, 0, 500), V3D(300, 0, 500));
    ASSERT_NE(r, nullptr);
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(r->UpdateFrame(0.02f));
        EXPECT_EQ(r->GetRebuildCount(), frame);
        // The count stays at 82 instead of growing to 164 and 246, which shows that a rebuild
        // replaces the particles.
        EXPECT_EQ(Count(r->GetEmitter()), 82) << "the previous ray's particles are gone";
    }
    CEffectRay* slow = Start<CEffectRay>("EFFECT_RAY", "slow", "0,0.1,0,5,10");
    ASSERT_NE(slow, nullptr);
    slow->SetParam("IniPos (0,0,500)");
    slow->SetParam("EndPos (300,0,500)");
    // The first frame builds at once and starts the 0.1 s countdown. The next five frames take
    // 0.02 s each, so the second build falls on frame six.
    const int rebuilt[] = {1, 1, 1, 1, 1, 2}; // frames of 0.02 s: the countdown reaches 0 at the sixth
    for (int want : rebuilt) {
        slow->UpdateFrame(0.02f);
        EXPECT_EQ(slow->GetRebuildCount(), want);
    }
}

// Hiding needs both the effect's own SpecialHide setting and the global variable. The test sets
// the first alone, then both, then takes the first away while the variable is still 1.
TEST_F(RayEffect, SpecialHideHidesOnlyWhileTheVariableIsSet) {
    CEffectRay* r = Ray("0,0,0,5,10", V3D(0, 0, 500), V3D(300, 0, 500));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(fx->EffectSet("EFFECT_RAY", "ray", "SpecialHide 1"));
    EXPECT_TRUE(r->IsSpecialHidden());
    fx->UpdateAll(0.02f);
    EXPECT_EQ(Count(r->GetEmitter()), 82) << "the variable is 0";
    SetNamedInt("RaySpecialHide", 1);
    fx->UpdateAll(0.02f);
    EXPECT_EQ(Count(r->GetEmitter()), 0);
    // With period 0 a visible ray would have been rebuilt on this frame, so an unchanged count
    // shows that the hidden frame skipped the work.
    EXPECT_EQ(r->GetRebuildCount(), 1) << "nothing is rebuilt while hidden";
    EXPECT_TRUE(fx->IsEffectLive("ray")) << "hidden, not ended";
    EXPECT_TRUE(fx->EffectSet("EFFECT_RAY", "ray", "SpecialHide")) << "a missing value counts as 0";
    EXPECT_FALSE(r->IsSpecialHidden());
    fx->UpdateAll(0.02f);
    EXPECT_EQ(Count(r->GetEmitter()), 82);
    // The variable is global, so it is put back for the tests that follow.
    SetNamedInt("RaySpecialHide", 0);
}

TEST_F(RayEffect, LaunchOutOfViewRebuildsWithoutEmitting) {
    CEffectRay* r = Ray("0,10,0,5,10", V3D(0, 0, -500), V3D(300, 0, -500)); // behind the camera
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(fx->EffectSet("EFFECT_RAY", "ray", "Launch"));
    // No frame has run yet: Launch rebuilds within the command itself.
    EXPECT_EQ(r->GetRebuildCount(), 1);
    NearV3D(r->GetPoint(81), V3D(300, 0, -500));
    EXPECT_EQ(Count(r->GetEmitter()), 0);
    // 20 s is twice the 10 s period, so a running countdown would have caused a rebuild here.
    r->UpdateFrame(20.0f);
    EXPECT_EQ(r->GetRebuildCount(), 1) << "the countdown does not run out of view";
    fx->EffectSet("EFFECT_RAY", "ray", "IniPos (0,0,500)");
    fx->EffectSet("EFFECT_RAY", "ray", "EndPos (300,0,500)");
    fx->EffectSet("EFFECT_RAY", "ray", "L"); // a leading part selects Launch
    EXPECT_EQ(r->GetRebuildCount(), 2);
    EXPECT_EQ(Count(r->GetEmitter()), 82);
}

// Only a first value above zero limits the life. Zero, a negative value and an empty string all
// give kEffectForever.
TEST_F(RayEffect, LifeTimeComesFromTheBeginAndZeroMeansForever) {
    struct Case {
        const char* params;
        float lifeTime;
    } cases[] = {{"0,0.1,0,5,10", kEffectForever}, {"", kEffectForever}, {"-3", kEffectForever}, {"2.5", 2.5f}};
    for (const Case& c : cases) {
        CEffectRay* r = Start<CEffectRay>("EFFECT_RAY", "life", c.params);
        ASSERT_NE(r, nullptr) << c.params;
        EXPECT_FLOAT_EQ(r->LifeTime, c.lifeTime) << c.params;
        // Ends the ray so that the next case can begin one under the same name.
        fx->EndEffect("EFFECT_RAY", "life");
    }
}

TEST_F(RayEffect, LinksFollowNodesPickRandomOnesAndEndWithTheirEntity) {
    Prop("Pillar", kRig);
    Prop("Solo", kSolo);
    Prop("Bare", kBare);
    // Period 0 rebuilds the ray on each frame, so a changed link or position shows after a single
    // update.
    CEffectRay* r = Ray("0,0,0,0,0", V3D(), V3D());
    ASSERT_NE(r, nullptr);
    // The node numbers are the state after the command, and the rows build on each other. A failed
    // lookup sets that end's node to -1 and leaves the other end alone, so the row order matters.
    struct Case {
        const char* command;
        bool ok;
        int iniNode, endNode;
    } cases[] = {
        {"IniLinkToNode Pillar#Tip", true, 1, -1},
        {"EndLinkToNode Solo#Random", true, 1, 0}, // one node: index 0
        {"EndLinkToNode Bare#Random", false, 1, -1}, // no nodes to pick from
        {"EndLinkToNode Solo#Nothing", false, 1, -1},
        {"EndLinkToNode Solo", false, 1, -1}, // no '#': nothing changes
        {"EndLinkToNode Solo#Only", true, 1, 0},
        {"IniLinkToNode Pillar#Random", false, -1, 0}, // only the end picks at random
        {"IniLinkToNode Pillar#Base", true, 0, 0},
    };
    for (const Case& c : cases) {
        // Each command is sent twice, because the system answers true even when the effect refuses
        // it. The effect's own verdict comes only from the direct SetParam call on the next line.
        EXPECT_EQ(fx->EffectSet("EFFECT_RAY", "ray", c.command), true) << "the system's answer";
        EXPECT_EQ(r->SetParam(c.command), c.ok) << c.command;
        EXPECT_EQ(r->GetIniLink().node, c.iniNode) << c.command;
        EXPECT_EQ(r->GetEndLink().node, c.endNode) << c.command;
    }
    EXPECT_STREQ(r->GetEndLink().entity, "Solo");
    fx->UpdateAll(0.02f);
    NearV3D(r->GetPoint(0), V3D(0, 0, 500));
    NearV3D(r->GetPoint(81), V3D(50, 0, 500));

    // A node that was not found leaves that end at its configured position.
    EXPECT_FALSE(r->SetParam("IniLinkToNode Pillar#Missing"));
    // Pillar still exists and only its node was not found, so the ray lives on and takes IniPos
    // for this end. The other end stays linked to Solo.
    r->SetParam("IniPos (-50,0,500)");
    fx->UpdateAll(0.02f);
    NearV3D(r->GetPoint(0), V3D(-50, 0, 500));

    // Removing the entity at either linked end is enough to end the ray on the next update. After
    // that r must not be used.
    world->FindEntity("Solo")->Delete();
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("ray"));
    EXPECT_TRUE(Logged("Object linked to FX System has been removed. Ending FX : EFFECT_RAY:\n"));
}

TEST_F(RayEffect, AMissingEntityIsRememberedAndEndsTheRay) {
    CEffectRay* r = Ray("0,0,0,0,0", V3D(), V3D(0, 0, 100));
    ASSERT_NE(r, nullptr);
    // The command fails, but the entity name is stored all the same. That stored name is what ends
    // the ray on the next update, unlike a missing node on an entity that exists.
    EXPECT_FALSE(r->SetParam("IniLinkToNode Nobody#Base"));
    EXPECT_STREQ(r->GetIniLink().entity, "Nobody");
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("ray"));
}

// The veins and the explosion -----------------------------------------------------------

class VeinsExplosion : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        fx->InitEffect("EFFECT_VEINS", 1, "FX/Crypt/Veins.ps.xml");
        fx->InitEffect("EFFECT_EXPLOSION", 1, nullptr);
    }
};

TEST_F(VeinsExplosion, VeinsOfNinetyUnitsGrowToThreeParticlesAndFade) {
    auto* v = Start<CEffectVeins>("EFFECT_VEINS", "veins", "(0,0,500),(90,0,500),0");
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->LifeTime, 0.5f);
    // The lengths used in these tests fit one point for each 30 units: 90 gives 3.
    ASSERT_EQ(v->GetPointCount(), 3);
    // The two end points have no amplitude, so the vein stays fixed to its ends and only inner
    // points sway.
    EXPECT_EQ(v->GetAmplitude(0), 0);
    EXPECT_EQ(v->GetAmplitude(2), 0);
    EXPECT_GE(v->GetAmplitude(1), 10);
    EXPECT_LE(v->GetAmplitude(1), 25);
    NearV3D(v->GetPoint(0), V3D(0, 0, 500));
    NearV3D(v->GetPoint(2), V3D(90, 0, 500));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(std::fabs(v->GetAngularSpeed(i)), 2.0f);
        EXPECT_LE(std::fabs(v->GetAngularSpeed(i)), 4.0f);
    }
    // Growth over min(90 x 0.0004, 0.4) = 0.036 s: too little grown, no particle.
    v->FrameTime = 0.01f;
    v->UpdateFrame(0.01f);
    EXPECT_EQ(Count(v->GetEmitter()), 0);
    v->FrameTime = 0.2f;
    v->UpdateFrame(0.01f);
    ASSERT_EQ(Count(v->GetEmitter()), 3) << "n = 4: particles at j = 1, 2, 3";
    EXPECT_EQ(Particle(v->GetEmitter(), 0)->Color.w, 1.0f);
    v->FrameTime = 0.45f;
    v->UpdateFrame(0.01f);
    ASSERT_EQ(Count(v->GetEmitter()), 3) << "the last frame's particles were reset";
    EXPECT_NEAR(Particle(v->GetEmitter(), 0)->Color.w, 0.5f, 0.01f) << "half-way through the last 0.1 s";
}

TEST_F(VeinsExplosion, VeinsOutsideTwoToOneHundredTwentyFivePointsDoNotBegin) {
    // At 30 units a point, 59 gives 1 point, below the least of 2, and 3780 gives 126, above the
    // most of 125. Equal ends and missing parameters give no vein either.
    for (const char* params : {"(0,0,0),(59,0,0),0", "(0,0,0),(3780,0,0),0", "(5,5,5),(5,5,5),0", ""})
        EXPECT_EQ(Start<CEffectVeins>("EFFECT_VEINS", "veins", params), nullptr) << params;
    // 3749 / 30 is 124.97, cut to 124 points, which is just inside the limit.
    EXPECT_NE(Start<CEffectVeins>("EFFECT_VEINS", "veins", "(0,0,0),(3749,0,0),0"), nullptr);
}

// The number of streaks is random, so the test reads it first and derives the expected counts from
// it.
TEST_F(VeinsExplosion, ExplosionFiresFiveOrSixStreaksOfSixtyAtOnce) {
    auto* e = Start<CEffectExplosion>("EFFECT_EXPLOSION", "boom", "");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->LifeTime, 10.0f);
    NearV3D(e->GetCentre(), V3D());
    const int streaks = e->GetStreakCount();
    EXPECT_TRUE(streaks == 5 || streaks == 6) << streaks;
    CParticleEmitterHandle* smoke = e->GetEmitter(0);
    ASSERT_EQ(Count(smoke), 60 * streaks);
    for (int b = 0; b < CEffectExplosion::kBatches; ++b)
        ASSERT_NE(e->GetEmitter(b), nullptr) << "batch " << b;
    for (int k = 0; k < streaks; ++k)
        for (int j = 0; j < 60; ++j) {
            // Streaks lie one after another in the emitter, 60 particles each: particle 3 of
            // streak 2 is number 123.
            PS::CParticleDynamic* p = Particle(smoke, k * 60 + j);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->RotationSpeed > 0, j % 2 == 1) << "streak " << k << " particle " << j;
            EXPECT_GE(std::fabs(p->RotationSpeed), 0.2f);
            // Each particle starts 0.0025 s further below zero than the one before it, which
            // spreads a streak's start over time. The last one, j = 59, starts at -0.1475.
            EXPECT_NEAR(p->Life, -0.15f * float(j) * 0.016666668f, 1e-5f);
        }
    EXPECT_NEAR(Particle(smoke, 59)->Life, -0.1475f, 1e-5f);
    EXPECT_GT(Particle(smoke, 0)->Size, Particle(smoke, 59)->Size) << "largest nearest the centre";
    EXPECT_TRUE(fx->EffectSet("EFFECT_EXPLOSION", "boom", "Anything at all"));
    fx->EndEffect("EFFECT_EXPLOSION", "boom");
    e = Start<CEffectExplosion>("EFFECT_EXPLOSION", "boom", "(100,20,-30)");
    ASSERT_NE(e, nullptr);
    // Starts from a value that is not expected, so the check fails if the offset is never written.
    V3D offset(9, 9, 9);
    e->GetEmitter(1)->GetDistributionOffset(&offset);
    NearV3D(offset, V3D(100, 20, -30));
}

// The blood puddle and the inertia ------------------------------------------------------

class BloodBody : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        fx->InitEffect("EFFECT_BLOODPUDDLE", 1, nullptr);
        fx->InitEffect("EFFECT_INERTIA", 1, nullptr);
    }
    // A real model, so the test can say it was drawn.
    cObjEntity* Runner(const V3D& at) {
        cObjEntity* e = Prop("Runner", "Models/Chars/Kestrel/Kestrel.m3d", at);
        CModeloHandle* model = e->GetModelHandle();
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return nothing.
        // The pointers are therefore tested again before use.
        EXPECT_TRUE(model && model->GetModel());
        if (model && model->GetModel())
            model->GetModel()->lastTest = 1;
        return e;
    }
    // Moves the effect's own time on before the update, because these tests call UpdateFrame
    // directly. The zero-step checks skip this helper so that neither value changes.
    static void Frame(CEffectBase* e, float dt) {
        e->FrameTime += dt;
        e->UpdateFrame(dt);
    }
};

// Births need two still frames in a row: the first only notes that the node is at rest, the second
// applies the phases. Movement switches both emitters off and the wait begins again.
TEST_F(BloodBody, PuddleBirthsFollowTheirPhasesFromTheSecondStillFrame) {
    cObjEntity* e = Prop("Fallen", kRig);
    auto* b = Start<CEffectBloodPuddle>("EFFECT_BLOODPUDDLE", "puddle");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->SetParam("SetNode Fallen#Nothing"));
    ASSERT_TRUE(fx->EffectSet("EFFECT_BLOODPUDDLE", "puddle", "SetNode Fallen#Base"));
    EXPECT_TRUE(b->IsLinked());
    CParticleEmitterHandle* first = b->GetEmitter(0);
    CParticleEmitterHandle* second = b->GetEmitter(1);
    ASSERT_TRUE(first && second);
    Frame(b, 0.05f);
    EXPECT_TRUE(b->WasStill());
    EXPECT_FALSE(b->GetPhase(0).births) << "the first phase toggled off";
    EXPECT_TRUE(b->GetPhase(1).births) << "the second on";
    EXPECT_TRUE(first->IsBirthEnabled()) << "the first still frame only notes it";
    Frame(b, 0.05f);
    EXPECT_FALSE(first->IsBirthEnabled());
    EXPECT_TRUE(second->IsBirthEnabled());
    // A zero step keeps everything as it was.
    e->SetPosition(V3D(300, 0, 0));
    // The entity has already moved 300 units, but with no time passed the effect must not look at
    // it. The next real frame is the one that notices.
    b->UpdateFrame(0);
    EXPECT_TRUE(b->WasStill());
    EXPECT_TRUE(second->IsBirthEnabled());
    Frame(b, 0.05f); // moving: both off
    EXPECT_FALSE(b->WasStill());
    EXPECT_FALSE(second->IsBirthEnabled());
    Frame(b, 0.05f); // still again: noted only
    EXPECT_FALSE(second->IsBirthEnabled());
    Frame(b, 0.05f);
    // Compared with the phase's present state and not with a fixed value, because the phases keep
    // their own timing and may have toggled since.
    EXPECT_EQ(second->IsBirthEnabled(), b->GetPhase(1).births);
    e->Delete();
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("puddle"));
}

TEST_F(BloodBody, InertiaKeepsTheLastMovementAndStepsInSubSteps) {
    cObjEntity* e = Runner(V3D(0, 0, 0));
    // The runner is its own player here, so the distance is zero and the effect runs in full
    // detail.
    world->SetPlayerSlot(0, e);
    auto* in = Start<CEffectInertia>("EFFECT_INERTIA", "inertia");
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(fx->EffectSet("EFFECT_INERTIA", "inertia", "SetNode Runner#DC_Whip1"));
    fx->EffectSet("EFFECT_INERTIA", "inertia", "Setup 1 50 100");
    EXPECT_FLOAT_EQ(in->GetBirthRate(), 50);
    EXPECT_FLOAT_EQ(in->GetSpeedThreshold(), 100);
    ASSERT_TRUE(in->GetCone(0) && in->GetCone(1) && in->GetLine(0) && in->GetLine(1));
    CModeloHandle* model = e->GetModelHandle();
    M4D node;
    ASSERT_TRUE(model->GetNodeMatrix(&node, model->FindNode("DC_Whip1"), nullptr));
    const V3D n0 = node.GetTranslation();

    Frame(in, 0.05f); // the first frame only records the time and the node
    EXPECT_EQ(in->GetParticleUpdates(), 0);
    // Moves the model and not the entity: the effect follows the node's world position, which
    // comes from the model's matrix.
    model->SetPosition(V3D(30, 0, 0));
    ASSERT_TRUE(model->GetNodeMatrix(&node, model->FindNode("DC_Whip1"), nullptr));
    const V3D n1 = node.GetTranslation();
    ASSERT_NE(n1, n0) << "the node moves with the model";
    Frame(in, 0.1f); // 600 units a second: above the threshold
    EXPECT_EQ(in->GetParticleUpdates(), 3) << "0.1 s in steps of 0.03 s, the rest dropped";
    NearV3D(in->GetLine(0)->GetPoint(1), n1);
    NearV3D(in->GetLastMovement(), n1 - n0);
    EXPECT_FLOAT_EQ(in->GetEmitter(0)->GetBirthRate(), 50);
    // The second emitter gets a smaller share of the configured rate: 15 when the rate is 50.
    EXPECT_FLOAT_EQ(in->GetEmitter(1)->GetBirthRate(), 15);
    Frame(in, 0.1f); // still: the last movement keeps the births and turns the cones
    NearV3D(in->GetLastMovement(), n1 - n0);
    EXPECT_FLOAT_EQ(in->GetEmitter(0)->GetBirthRate(), 50);
    NearV3D(in->GetCone(0)->GetVector(), (n1 - n0).Normalized());
    // Three sub-steps from each of the two 0.1 s frames. Standing still does not stop the particle
    // updates.
    EXPECT_EQ(in->GetParticleUpdates(), 6);
    // A zero step changes no rate.
    fx->EffectSet("EFFECT_INERTIA", "inertia", "Setup 1 80 100");
    in->UpdateFrame(0);
    // Setup already asks for 80, but the emitter keeps 50 until a frame with time in it applies
    // the new rate.
    EXPECT_FLOAT_EQ(in->GetEmitter(0)->GetBirthRate(), 50);
}

TEST_F(BloodBody, InertiaFarFromThePlayerMakesNoTentaclesAndStepsOnce) {
    cObjEntity* e = Runner(V3D(0, 0, 0));
    // The player stands 2000 units away. The node makes the same 30-unit move as in the near test,
    // so the different results come from the distance alone.
    world->SetPlayerSlot(0, Prop("Far", kRig, V3D(2000, 0, 0)));
    auto* in = Start<CEffectInertia>("EFFECT_INERTIA", "inertia");
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(fx->EffectSet("EFFECT_INERTIA", "inertia", "SetNode Runner#DC_Whip1"));
    fx->EffectSet("EFFECT_INERTIA", "inertia", "Setup 1 50 100");
    Frame(in, 0.05f);
    e->GetModelHandle()->SetPosition(V3D(30, 0, 0));
    Frame(in, 0.1f);
    EXPECT_EQ(in->GetParticleUpdates(), 1) << "one step over the whole gap";
    EXPECT_FLOAT_EQ(in->GetEmitter(0)->GetBirthRate(), 0);
    EXPECT_FALSE(in->GetEmitter(2)->IsBirthEnabled()) << "no floor emitter";
    EXPECT_FALSE(in->SetParam("SetNode Runner"));
    // The failed command still stores the name Nobody, which is why the next update ends the
    // effect.
    EXPECT_FALSE(in->SetParam("SetNode Nobody#DC_Whip1"));
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("inertia")) << "the stored name finds no entity";
}

// The wings -----------------------------------------------------------------------------

class WingsEffect : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        fx->InitEffect("EFFECT_WINGS", 3, nullptr);
        std::vector<sRegisteredModelNode> nodes;
        // Nodes are added in the order of the effect's own name table, so node i of the rig is
        // also entry i of the table and Place(i) gives its position. Center01 must come last for
        // the pop_back below to remove it.
        for (int i = 0; i < CEffectWings::kNodes; ++i)
            nodes.push_back({std::string("DC_Wings_") + CEffectWings::kNodeNames[i], PlacedAt(Place(i))});
        RegisterMemoryModel(kWingRig, nodes);
        nodes.pop_back(); // no Center01
        RegisterMemoryModel(kWingGap, nodes);
    }
    // Right nodes on -x, left on +x, rising outwards; the centres on the spine.
    static V3D Place(int node) {
        if (node == 12)
            return V3D(0, 140, 480);
        if (node == 13)
            return V3D(0, 120, 480);
        // Each side has six nodes, four in an upper row and two in a lower one. Node 7 is k = 1 on
        // the left, at (50, 155, 480); node 4 is k = 4 on the right, at (-25, 115, 480).
        const int k = node % 6;
        const float side = node < 6 ? -1.0f : 1.0f;
        const float x = k < 4 ? 25.0f * float(k + 1) : 25.0f * float(k - 3);
        return V3D(side * x, (k < 4 ? 145.0f : 115.0f) + 10.0f * float(k % 4), 480);
    }
};

TEST_F(WingsEffect, BonesRunFromTheirNodeToTheNextAndMeetAtTheCentres) {
    Prop("Kestrel", kWingRig);
    auto* w = Start<CEffectWings>("EFFECT_WINGS", "wings", "Kestrel");
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < CEffectWings::kNodes; ++i)
        EXPECT_GE(w->GetNodeIndex(i), 0) << CEffectWings::kNodeNames[i];
    fx->UpdateAll(0.02f);
    for (const CEffectWings::Bone& b : CEffectWings::kBones) {
        SCOPED_TRACE(b.system);
        ASSERT_TRUE(w->GetInstance(b.system) && w->GetLine(b.system));
        const M4D m = w->GetInstance(b.system)->GetMatrix();
        const V3D from = Place(b.from), to = Place(b.to);
        NearV3D(m.GetTranslation(), from);
        // For system 0, from node 0 at (-25, 145, 480) to Center at (0, 140, 480), the step is
        // (25, -5, 0) with length 25.5, so row 0 is about (0.981, -0.196, 0).
        NearV3D(MatrixRow(m, 0), (to - from).Normalized());
        // The line is kept in the bone's own space, from the origin along x for the bone's length.
        // Direction and place come only from the instance matrix, so the two must be updated
        // together.
        NearV3D(w->GetLine(b.system)->GetPoint(0), V3D());
        NearV3D(w->GetLine(b.system)->GetPoint(1), V3D((to - from).Length(), 0, 0));
        // The line's far end, placed, is the next node.
        V3D end;
        M4DTransformPoint(&end, w->GetLine(b.system)->GetPoint(1), m);
        NearV3D(end, to, 1e-2f);
    }
    // Systems 0 and 4 (bones 1 and 7) end at Center, 8 and 10 (bones 5 and 11) at Center01.
    for (int s : {0, 4, 8, 10}) {
        V3D end;
        M4DTransformPoint(&end, w->GetLine(s)->GetPoint(1), w->GetInstance(s)->GetMatrix());
        NearV3D(end, Place(s == 0 || s == 4 ? 12 : 13), 1e-2f);
    }
}

TEST_F(WingsEffect, AZeroLengthBoneHasNoDirectionAndAMissingNodeSkipsItsBones) {
    // Done before the entity loads the rig, so the model already has both nodes on one spot.
    ASSERT_TRUE(SetMemoryModelNode(kWingRig, "DC_Wings_R_02", PlacedAt(Place(0)))); // R_02 on R_01
    Prop("Kestrel", kWingRig);
    Prop("Gap", kWingGap);
    auto* w = Start<CEffectWings>("EFFECT_WINGS", "wings", "Kestrel");
    ASSERT_NE(w, nullptr);
    fx->UpdateAll(0.02f);
    const M4D m = w->GetInstance(1)->GetMatrix();
    // A bone with no length must give zero axes and not the invalid numbers of a division by zero.
    // It is still placed at its node.
    NearV3D(MatrixRow(m, 0), V3D());
    NearV3D(MatrixRow(m, 2), V3D());
    NearV3D(m.GetTranslation(), Place(0));
    NearV3D(w->GetLine(1)->GetPoint(1), V3D());

    auto* gap = Start<CEffectWings>("EFFECT_WINGS", "gapwings", "Gap");
    ASSERT_NE(gap, nullptr);
    // The missing node is marked with -1 at the begin, and only the bones that use it are skipped.
    EXPECT_EQ(gap->GetNodeIndex(13), -1);
    fx->UpdateAll(0.02f);
    EXPECT_TRUE(fx->IsEffectLive("gapwings")) << "the other bones still follow";
    for (int s : {8, 10})
        EXPECT_FALSE(gap->IsBonePlaced(s)) << s;
    EXPECT_TRUE(gap->IsBonePlaced(9)) << "R_07 to R_06 has both its nodes";
    NearV3D(gap->GetInstance(8)->GetMatrix().GetTranslation(), V3D()); // never placed
    NearV3D(gap->GetInstance(0)->GetMatrix().GetTranslation(), Place(0));

    ASSERT_NE(Start<CEffectWings>("EFFECT_WINGS", "nobody", "Nobody"), nullptr) << "the begin still succeeds";
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("nobody")) << "no character: the first frame ends it";
}

// The thread ----------------------------------------------------------------------------

class ThreadEffect : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        fx->InitEffect("EFFECT_DYNAMICTHREAD", 1, "FX/Crypt/Thread.ps.xml");
        Prop("Arm", kRig);
        Prop("Lever", kSolo);
        thread = Start<CEffectDynamicThread>("EFFECT_DYNAMICTHREAD", "thread");
        ASSERT_NE(thread, nullptr);
    }
    // Joins Tip at (0, 100, 500) to Only at (50, 0, 500). A failed assertion returns from this
    // helper and not from the test.
    void Link() {
        ASSERT_TRUE(fx->EffectSet("EFFECT_DYNAMICTHREAD", "thread", "LinkToNodeIni Arm#Tip"));
        ASSERT_TRUE(fx->EffectSet("EFFECT_DYNAMICTHREAD", "thread", "LinkToNodeEnd Lever#Only"));
    }
    void Set(const char* command) { fx->EffectSet("EFFECT_DYNAMICTHREAD", "thread", command); }
    CEffectDynamicThread* thread = nullptr;
};

TEST_F(ThreadEffect, TwoParticlesJoinTheLinkedNodesOnceBothAreLinked) {
    EXPECT_FALSE(thread->SetParam("LinkToNodeIni Arm#Nothing"));
    EXPECT_FALSE(thread->SetParam("LinkToNodeIni Nobody#Tip"));
    EXPECT_EQ(thread->GetLink(0).node, -1);
    ASSERT_TRUE(thread->SetParam("LinkToNodeIni Arm#Tip"));
    // The update still returns true with one end linked, so a half-linked thread waits and does
    // not end.
    EXPECT_TRUE(thread->UpdateFrame(0.02f));
    EXPECT_EQ(Count(thread->GetEmitter()), 0) << "one end only: nothing";
    Link();
    Set("SizeIni 2");
    Set("SizeEnd 0.5");
    // A second frame shows that the particles are replaced: without a reset there would be four.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(thread->UpdateFrame(0.02f));
        ASSERT_EQ(Count(thread->GetEmitter()), 2) << "two a frame";
    }
    NearV3D(Particle(thread->GetEmitter(), 0)->Position, V3D(0, 100, 500));
    NearV3D(Particle(thread->GetEmitter(), 1)->Position, V3D(50, 0, 500));
    // The sizes are factors on one base size: 2 against 0.5 makes the first particle four times as
    // large.
    EXPECT_FLOAT_EQ(Particle(thread->GetEmitter(), 0)->Size, 4 * Particle(thread->GetEmitter(), 1)->Size);
    EXPECT_FLOAT_EQ(Particle(thread->GetEmitter(), 0)->Size, 2 * thread->GetBaseSize());
    world->FindEntity("Lever")->Delete();
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("thread"));
    EXPECT_TRUE(Logged("Object linked to FX System has been removed. Ending FX : EFFECT_DYNAMICTHREAD:\n"));
}

TEST_F(ThreadEffect, FadesRunToTheirTargetAndAFadeToZeroEndsIt) {
    Link();
    // Two seconds from alpha 1 to 0, so each 0.5 s update takes away 0.25. The fourth reaches 0
    // and ends the effect.
    Set("FadeOut 2");
    const float alphas[] = {0.75f, 0.5f, 0.25f};
    for (float a : alphas) {
        fx->UpdateAll(0.5f);
        EXPECT_NEAR(thread->GetAlpha(), a, 1e-5f);
        EXPECT_NEAR(thread->GetEmitter()->GetAlphaFade(), a, 1e-5f);
    }
    fx->UpdateAll(0.5f);
    EXPECT_FALSE(fx->IsEffectLive("thread")) << "alpha 0 at the end of the fade";

    // The first thread has ended, so the old pointer is replaced and the new effect must be linked
    // again.
    thread = Start<CEffectDynamicThread>("EFFECT_DYNAMICTHREAD", "thread");
    ASSERT_NE(thread, nullptr);
    Link();
    // Rows run in order on one thread and each starts from the alpha the last one left. An empty
    // command only lets time pass. A fade to 0 would end the effect, while setting Alpha 0
    // directly does not.
    struct Case {
        const char* command;
        float dt, alpha;
    } cases[] = {
        {"Fade 1,0,1", 0.5f, 0.5f}, {"", 0.6f, 1.0f}, {"", 1.0f, 1.0f},     // rises to 1 and stays
        {"FadeTo 1,0.5", 0.5f, 0.75f}, {"", 0.5f, 0.5f},                    // from the current alpha
        {"Alpha 0", 0.5f, 0.0f}, {"", 5.0f, 0.0f},                          // no fade: lives on unseen
        {"FadeIn 2", 1.0f, 0.5f}, {"Fade", 1.0f, 1.0f},                     // no value: ignored
    };
    for (const Case& c : cases) {
        if (*c.command)
            Set(c.command);
        fx->UpdateAll(c.dt);
        // Checked before GetAlpha, because an ended effect's pointer must not be read.
        ASSERT_TRUE(fx->IsEffectLive("thread")) << c.command;
        EXPECT_NEAR(thread->GetAlpha(), c.alpha, 1e-5f) << c.command;
    }
}

// The blood puzzle ----------------------------------------------------------------------

class BloodPuzzle : public LineBodyEffects {
protected:
    void SetUp() override {
        LineBodyEffects::SetUp();
        fx->InitEffect("EFFECT_BLOOD_PUZZLE", 1, "FX/Crypt/BloodDrop.ps.xml");
        puzzle = Start<CEffectBloodPuzzle>("EFFECT_BLOOD_PUZZLE", "puzzle");
        ASSERT_NE(puzzle, nullptr);
        ASSERT_NE(puzzle->GetEmitter(), nullptr);
    }
    // For commands the system is expected to accept. Its answer does not show whether the effect
    // itself took the command, so tests check the result separately.
    void Set(const char* command) { EXPECT_TRUE(fx->EffectSet("EFFECT_BLOOD_PUZZLE", "puzzle", command)); }
    // Each InstantBirth adds one particle at once, without a frame.
    void Births(int n) {
        for (int i = 0; i < n; ++i)
            Set("InstantBirth");
    }
    CEffectBloodPuzzle* puzzle = nullptr;
};

TEST_F(BloodPuzzle, RemovalsRunAtTheirRatesAndCarryTheRest) {
    Births(5);
    EXPECT_EQ(Count(puzzle->GetEmitter()), 5);
    // One removal each 0.5 s. The 1.2 s frame makes two, from 5 to 3, and keeps 0.2 s; the 0.3 s
    // frame brings that to 0.5 for one more.
    Set("RemoveFirst 0.5");
    puzzle->UpdateFrame(1.2f);
    EXPECT_EQ(Count(puzzle->GetEmitter()), 3);
    EXPECT_NEAR(puzzle->GetRemoveFirstCarry(), 0.2f, 1e-5f);
    puzzle->UpdateFrame(0.3f);
    EXPECT_EQ(Count(puzzle->GetEmitter()), 2) << "0.2 carried and 0.3 more";
    Set("RemoveFirst 0");
    Set("RemoveLast 1");
    for (float dt : {0.001f, 5.0f}) {
        // One update removes one particle whether it lasts 0.001 s or 5 s, unlike RemoveFirst,
        // which can remove several in a frame.
        const int before = Count(puzzle->GetEmitter());
        puzzle->UpdateFrame(dt);
        EXPECT_EQ(Count(puzzle->GetEmitter()), before - 1) << dt;
    }
    puzzle->UpdateFrame(0.1f);
    EXPECT_EQ(Count(puzzle->GetEmitter()), 0) << "nothing left to remove";
}

TEST_F(BloodPuzzle, TheCallbackRunsOncePerEmptyStateAfterParticlesWereSeen) {
    Set("OnEmpty !TestPuzzleEmpty");
    for (int i = 0; i < 3; ++i)
        fx->UpdateAll(0.05f);
    EXPECT_TRUE(g_emptied.empty()) << "empty from the begin: no call";
    Births(2);
    // Both particles come and go between two updates. The next update still makes the call, so a
    // particle need not be present during a frame to count as seen.
    Set("InstantRemoveFirst");
    Set("InstantRemoveFirst");
    EXPECT_EQ(Count(puzzle->GetEmitter()), 0);
    fx->UpdateAll(0.05f);
    EXPECT_EQ(g_emptied, std::vector<std::string>({"puzzle"}));
    fx->UpdateAll(0.05f);
    EXPECT_EQ(g_emptied.size(), 1u) << "once for this empty state";
    // A new particle arms the callback again. Without it, staying empty would make no second call.
    Births(1);
    fx->UpdateAll(0.05f);
    Set("InstantRemoveLast");
    fx->UpdateAll(0.05f);
    EXPECT_EQ(g_emptied.size(), 2u) << "empty again";
}

TEST_F(BloodPuzzle, CommandsReachTheEmittersAndThePlacement) {
    Set("BirthEnabledAll 1");
    EXPECT_TRUE(puzzle->GetEmitter()->IsBirthEnabled());
    Set("BirthEnabledAll");
    EXPECT_FALSE(puzzle->GetEmitter()->IsBirthEnabled()) << "no value: off everywhere";
    Set("Matrix (1,2,3)");
    // GetInstance returns a handle that the caller owns, so it is held in a unique_ptr.
    std::unique_ptr<CParticleInstanceHandle> i0(puzzle->GetParticles()->GetInstance(0));
    ASSERT_NE(i0, nullptr);
    NearV3D(i0->GetTranslation(), V3D(1, 2, 3)); // a leading part of MatrixTranslation
    Set("EmitterMatrixTranslation 0,0,(4,5,6)");
    NearV3D(puzzle->GetEmitter()->GetTranslation(), V3D(4, 5, 6));
    Set("Remove 0.25"); // with a value: RemoveLast
    Births(2);
    // Even 0.01 s removes one of the two, although the value given is 0.25: the first removal does
    // not wait for the interval.
    puzzle->UpdateFrame(0.01f);
    EXPECT_EQ(Count(puzzle->GetEmitter()), 1);
    Set("OnEmpty");
    EXPECT_TRUE(puzzle->GetOnEmpty().empty()) << "a name is required";
}

// The factory ---------------------------------------------------------------------------

TEST(EffectFactory, EveryNumberMakesAnEffectOfThatNumberAndName) {
    // This test has no fixture, so it registers the types itself.
    RegisterEffectTypes();
    for (int type = 1; type <= kEffectTypeCount; ++type) {
        // The factory hands over ownership, so each effect is deleted at the end of its turn.
        std::unique_ptr<CEffectBase> e(CreateEffectByType(type));
        ASSERT_NE(e, nullptr) << type;
        EXPECT_EQ(e->GetType(), type);
        EXPECT_STREQ(e->GetTypeName(), EffectTypeName(type));
    }
    // The eight types tested above must have classes of their own and not be CEffectCommandLog
    // objects.
    for (int type : std::vector<int>{EFFECT_VEINS, EFFECT_RAY, EFFECT_EXPLOSION, EFFECT_INERTIA, EFFECT_BLOODPUDDLE, EFFECT_WINGS,
                     EFFECT_BLOOD_PUZZLE, EFFECT_DYNAMICTHREAD}) {
        std::unique_ptr<CEffectBase> e(CreateEffectByType(type));
        EXPECT_EQ(dynamic_cast<CEffectCommandLog*>(e.get()), nullptr) << EffectTypeName(type);
    }
    // 0 and 47 lie just outside the 46 valid numbers and give null.
    EXPECT_EQ(CreateEffectByType(0), nullptr);
    EXPECT_EQ(CreateEffectByType(47), nullptr);
}

} // namespace
