// One character's action controller stepped at the fixed step (events,
// tracks and legs on) on the sample walker model with its two animations,
// beside the model's own animation update on the same model and actions; then
// the controller step of 1,000 characters. The controller side also updates the
// model, since a character pays both every step: the ratio is what the
// controller adds to the animation it drives.
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures what an action controller adds to the model animation it drives. A single Rig holds the
// action class shared by all benchmarks, while MakeOwner gives every character its own loaded
// model. The controller benchmarks step the controller and then the model; the plain one plays the
// same two animations on the model alone. main must enter the scratch folder and write the sample
// models there before the first benchmark runs, because the rig and the owners load them by
// relative path.
constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kModel = "Models/Chars/Walker/Walker.M3D";
constexpr const char* kIdle = "Models/Chars/Walker/Idle.M3D";
constexpr const char* kWalk = "Models/Chars/Walker/Walk.M3D";

void Quiet(DebugChannel, const char*, void*) {}

// Answers the controller's questions with constants. Both clocks stand still at 10, so the step
// passed to Update is the only time that moves.
struct Owner : cActCtrlOwner {
    CModeloHandle model;
    const char* GetActOwnerName() const override { return "Bench"; }
    CModeloHandle* GetActModel() override { return &model; }
    float GetActWorldTime() const override { return 10.0f; }
    float GetActClockTime() const override { return 10.0f; }
    bool IsActWalkChar() const override { return true; }
    const char* GetActSuffix() const override { return "Stand"; }
};

struct Rig {
    cActClass* c = nullptr;
    Rig() {
        // The class list is global, so it is created only when none exists yet.
        if (!HasActClassList())
            InitActClassList();
        c = GetActClassList()->CreateClass("Bench");
        c->SetModelFilePath(kModel);
        // The sample walker has no feet: two spine bones stand in so the leg probes run.
        const char* leftFoot = "Bip01 Pelvis";
        const char* rightFoot = "Bip01 Spine";
        c->AccessLeftFootNode(&leftFoot, true);
        c->AccessRightFootNode(&rightFoot, true);
        c->FootCheck = 20.0f;
        // The key has to equal what Owner::GetActSuffix returns, "Stand", for this entry to match
        // the bench character.
        c->GetFootPosCheck().Add("Stand", 10, 0, -10, 0);
        cActionMove* relax = c->CreateAction("Relax");
        relax->SetAnimFile(kIdle);
        relax->isLoop = 1;
        relax->FKMethod = 1;
        // Eight events a quarter second apart, from 0 to 1.75 s, give the controller events to
        // handle as the action plays.
        for (int i = 0; i < 8; ++i)
            relax->AddEventAtTime(0.25f * float(i), true);
        cActionTrack* t = relax->GetTracks().AddTrack("AnimSpeed");
        // Two items need three keys: the first spans keys 0 to 25 and the second 25 to 50.
        t->Resize(2);
        t->SetKey(0, 0);
        t->SetKey(1, 25);
        t->SetKey(2, 50);
        t->GetItem(0)->Info = "1.0";
        t->GetItem(1)->Info = "1.5";
        cActionMove* walk = c->CreateAction("Walk");
        walk->SetAnimFile(kWalk);
        walk->isLoop = 1;
        // Walk gets channel 1 so that it can play beside the idle; the plain benchmark uses the
        // same two channels, 0 and 1.
        walk->Chanel = 1;
        c->DefAction = relax;
        // Comes last, once the model path, the foot nodes and the actions it may draw on are set.
        c->PrecalcFK();
    }
    std::unique_ptr<Owner> MakeOwner() const {
        auto o = std::make_unique<Owner>();
        o->model.Load(kModel);
        o->model.AddAnimation(kIdle);
        o->model.AddAnimation(kWalk);
        return o;
    }
};

Rig& R() {
    // Built on the first call, which must come after main has written the sample files.
    static Rig rig;
    return rig;
}

void BM_ActCtrlUpdate(benchmark::State& state) {
    auto owner = R().MakeOwner();
    // Declared after the owner it points to, so it is destroyed first.
    cActCtrl ctrl(owner.get(), R().c);
    ctrl.PlayAction("Walk", false, 1.0f);
    for (auto _ : state) {
        // The controller goes first, so the model's update in the same step already sees what it
        // changed.
        ctrl.Update(kStep);
        owner->model.UpdateAnimation(kStep);
    }
}

void BM_ModelAnimationUpdate(benchmark::State& state) {
    auto owner = R().MakeOwner();
    // Starts by hand what the controller side starts through its actions: the default action's
    // animation on channel 0 and Walk on channel 1.
    owner->model.PlayAnimation(owner->model.FindAnimation(R().c->DefAction->GetAnmName()), 0);
    owner->model.PlayAnimation(owner->model.FindAnimation("Walk"), 1);
    for (auto _ : state) {
        owner->model.UpdateAnimation(kStep);
        benchmark::DoNotOptimize(owner->model.GetAnimationTime());
    }
}

void BM_ActCtrlUpdate1000(benchmark::State& state) {
    // The controllers hold plain pointers to the owners. Owning each one through a unique_ptr
    // keeps its address fixed while the vector grows, and declaring the owners first makes them
    // outlive the controllers.
    std::vector<std::unique_ptr<Owner>> owners;
    std::vector<std::unique_ptr<cActCtrl>> ctrls;
    for (int i = 0; i < 1000; ++i) {
        owners.push_back(R().MakeOwner());
        ctrls.push_back(std::make_unique<cActCtrl>(owners.back().get(), R().c));
    }
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            ctrls[size_t(i)]->Update(kStep);
            owners[size_t(i)]->model.UpdateAnimation(kStep);
        }
}

BENCHMARK(BM_ActCtrlUpdate);
BENCHMARK(BM_ModelAnimationUpdate);
BENCHMARK(BM_ActCtrlUpdate1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    // The tests run left to right: the old folder is saved before chdir leaves it, and any failure
    // ends the program before a file is written.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::WriteSampleData(".");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ctrl = reporter.Fastest("BM_ActCtrlUpdate"), model = reporter.Fastest("BM_ModelAnimationUpdate");
    if (ctrl > 0 && model > 0)
        std::printf("ratio BM_ActCtrlUpdate / BM_ModelAnimationUpdate: %.2fx (target at most 1.5x)\n", ctrl / model);
    const double many = reporter.Fastest("BM_ActCtrlUpdate1000");
    // One iteration steps all 1,000 characters, so the time is for the whole crowd, not for one.
    if (many > 0)
        std::printf("1,000 characters: %.1f us per step\n", many * 1e6);
    UnmountPacks();
    // Goes back before exit, when the scratch folder is removed.
    if (chdir(old) != 0)
        return 1;
    return 0;
}
