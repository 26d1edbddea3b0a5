// A plain ragdoll of 15 bodies following its animated model each step: the
// model's animation update, then the container placing every body on its
// node (UpdateBodiesFromModel), beside the model's animation update alone;
// both sides pose every node of the model as its drawing does (aim: at most
// 2x). Uses the sample walker (its model and walk) and a ragdoll
// description of 15 spheres spread over its bones.
#include "PhysX/PhysicsScene.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"

#include "Actions/ActCtrl.h"
#include "DataCopy.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "RatioReporter.h"
#include "World/World.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kModel = "Models/Chars/Walker/Walker.M3D";
const char* kWalk = "Models/Chars/Walker/Walk.M3D";
const float kStep = 1.0f / 60.0f;

cObjEntity* g_character = nullptr;
cPxRagdollContainer* g_ragdoll = nullptr;

bool WriteRagdoll() {
    const char* bones[] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"};
    NxuPhysicsCollection c;
    c.hasScene = true;
    NxuMaterial m;
    m.index = 1;
    c.scene.materials.push_back(m);
    for (int i = 0; i < 15; ++i) {
        NxuActor a;
        a.name = std::string("RD_") + bones[i % 4] + "_" + std::to_string(i);
        a.mass = 5;
        a.globalPose.id();
        a.globalPose.t = NxVec3(float(i % 3) * 10.0f, 0, 90.0f + 5.0f * float(i));
        NxuShape s;
        s.type = NX_SHAPE_SPHERE, s.material = 1, s.radius = 6;
        s.localPose.id();
        a.shapes.push_back(s);
        c.scene.actors.push_back(a);
    }
    fs::create_directories("Ragdolls");
    std::ofstream out("Ragdolls/Bench.pxs", std::ios::binary);
    out << NxuWriteCollection(c);
    return bool(out);
}

void BM_AnimationAlone(benchmark::State& state) {
    CModeloHandle& model = g_character->GetModel();
    M4D m;
    for (auto _ : state) {
        model.UpdateAnimation(kStep);
        for (int i = 0; i < model.GetNodeCount(); ++i)
            benchmark::DoNotOptimize(model.GetNodeMatrix(&m, i, nullptr));
    }
}

// The same frame with the ragdoll following: the nodes are still posed for
// drawing, so the two sides differ by the follow alone.
void BM_AnimationAndRagdollFollow(benchmark::State& state) {
    CModeloHandle& model = g_character->GetModel();
    M4D m;
    for (auto _ : state) {
        model.UpdateAnimation(kStep);
        g_ragdoll->UpdateBodiesFromModel();
        for (int i = 0; i < model.GetNodeCount(); ++i)
            benchmark::DoNotOptimize(model.GetNodeMatrix(&m, i, nullptr));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The models are copied, not linked: the model loader writes its caches beside the files it reads.
    const std::string& scratch = ScratchFolder();
    if (scratch.empty() || ::chdir(scratch.c_str()) != 0 ||
        !CopyInto(SampleDataFolder(BENCH_DATA_DIR) + "/Models", "Models"))
        return 1;
    MountGamePacks("", "");
    SetLevelBoundingBox(V3D(-5000, -1000, -5000), V3D(5000, 5000, 5000));
    if (!InitPhysics() || !WriteRagdoll()) {
        std::printf("the bench could not be prepared\n");
        return 1;
    }
    InstallPhysicsWorldServices();
    RegisterRigidBodyClasses();
    cWorld* world = new cWorld;
    SetWorld(world);

    cActClass* cls = RegisterActClass("Bench");
    cls->UseFXRagdoll = 0;
    cls->SetModelFilePath(kModel);
    g_character = new cObjEntity("Character", 0, 0, 0);
    g_character->LoadModel(kModel, 1, 1, 1, 1, 0);
    CModeloHandle& model = g_character->GetModel();
    const int walk = model.AddAnimation(kWalk);
    if (!model.IsLoaded() || walk < 0 || !cls->SetRagDollFilePath("Ragdolls/Bench.pxs")) {
        std::printf("the sample walker or the ragdoll did not load\n");
        return 1;
    }
    model.PlayAnimation(walk, 0);
    cActCtrl* ctrl = new cActCtrl(nullptr, cls);
    SetEntityActCtrl(g_character, ctrl);
    ctrl->StartRagdoll();
    g_ragdoll = static_cast<cPxRagdollContainer*>(ctrl->GetRagdollObject());
    if (!g_ragdoll || g_ragdoll->GetBodyCount() != 15) {
        std::printf("the ragdoll was not built\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RegisterBenchmark("BM_AnimationAlone", BM_AnimationAlone);
    benchmark::RegisterBenchmark("BM_AnimationAndRagdollFollow", BM_AnimationAndRagdollFollow);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double alone = reporter.Fastest("BM_AnimationAlone");
    const double both = reporter.Fastest("BM_AnimationAndRagdollFollow");
    if (alone > 0) {
        const double q = both / alone;
        std::printf("\nRagdoll of 15 bodies following its model / animation alone (target <= 2.00): %.3f "
                    "(%.3f us per character, %.3f us) %s\n",
                    q, both * 1e6, alone * 1e6, q <= 2.0 ? "ok" : "ABOVE TARGET");
    }
    SetEntityActCtrl(g_character, nullptr);
    delete ctrl;
    delete world;
    SetWorld(nullptr);
    UnregisterActClasses();
    ShutdownPhysics();
    UnmountPacks();
    benchmark::Shutdown();
    return 0;
}
