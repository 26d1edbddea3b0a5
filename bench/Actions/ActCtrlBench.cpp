// One character's action controller stepped at the fixed step (events,
// tracks and legs on), beside the model's own animation update on the same model and
// actions; then the controller step of 1,000 characters.
#include "Actions/ActCtrl.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "RatioReporter.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kModel = "Models/Bench/Walker.M3D";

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
        M4D m;
        m.SetIdentity();
        M4D left, right;
        left.SetTranslation(V3D(10, 2, 0));
        right.SetTranslation(V3D(-10, 6, 0));
        RegisterMemoryModel(kModel, {{"DC_Root", m}, {"DC_Floor", m}, {"Spine", m}, {"LFoot", left}, {"RFoot", right}});
        RegisterMemoryAnimation("Models/Bench/Relax.ANI", 51, 25.0f, 0, V3D(0, 0, -100));
        RegisterMemoryAnimation("Models/Bench/Wave.ANI", 26, 25.0f, 0, V3D());
        if (!HasActClassList())
            InitActClassList();
        c = GetActClassList()->CreateClass("Bench");
        c->SetModelFilePath(kModel);
        const char* leftFoot = "LFoot";
        const char* rightFoot = "RFoot";
        c->AccessLeftFootNode(&leftFoot, true);
        c->AccessRightFootNode(&rightFoot, true);
        c->FootCheck = 20.0f;
        c->GetFootPosCheck().Add("Stand", 10, 0, -10, 0);
        cActionMove* relax = c->CreateAction("Relax");
        relax->SetAnimFile("Models/Bench/Relax.ANI");
        relax->isLoop = 1;
        relax->FKMethod = 1;
        for (int i = 0; i < 8; ++i)
            relax->AddEventAtTime(0.25f * float(i), true);
        cActionTrack* t = relax->GetTracks().AddTrack("AnimSpeed");
        t->Resize(2);
        t->SetKey(0, 0);
        t->SetKey(1, 25);
        t->SetKey(2, 50);
        t->GetItem(0)->Info = "1.0";
        t->GetItem(1)->Info = "1.5";
        cActionMove* wave = c->CreateAction("Wave");
        wave->SetAnimFile("Models/Bench/Wave.ANI");
        wave->isLoop = 1;
        wave->Chanel = 1;
        c->DefAction = relax;
        c->PrecalcFK();
    }
    std::unique_ptr<Owner> MakeOwner() const {
        auto o = std::make_unique<Owner>();
        o->model.Load(kModel);
        o->model.AddAnimation("Models/Bench/Relax.ANI");
        o->model.AddAnimation("Models/Bench/Wave.ANI");
        return o;
    }
};

Rig& R() {
    static Rig rig;
    return rig;
}

void BM_ActCtrlUpdate(benchmark::State& state) {
    auto owner = R().MakeOwner();
    cActCtrl ctrl(owner.get(), R().c);
    ctrl.PlayAction("Wave", false, 1.0f);
    for (auto _ : state)
        ctrl.Update(kStep);
}

void BM_ModelAnimationUpdate(benchmark::State& state) {
    auto owner = R().MakeOwner();
    owner->model.PlayAnimation(0, 0);
    owner->model.PlayAnimation(1, 1);
    for (auto _ : state) {
        owner->model.UpdateAnimation(kStep);
        benchmark::DoNotOptimize(owner->model.GetAnimationTime());
    }
}

void BM_ActCtrlUpdate1000(benchmark::State& state) {
    std::vector<std::unique_ptr<Owner>> owners;
    std::vector<std::unique_ptr<cActCtrl>> ctrls;
    for (int i = 0; i < 1000; ++i) {
        owners.push_back(R().MakeOwner());
        ctrls.push_back(std::make_unique<cActCtrl>(owners.back().get(), R().c));
    }
    for (auto _ : state)
        for (auto& c : ctrls)
            c->Update(kStep);
}

BENCHMARK(BM_ActCtrlUpdate);
BENCHMARK(BM_ModelAnimationUpdate);
BENCHMARK(BM_ActCtrlUpdate1000);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ctrl = reporter.Fastest("BM_ActCtrlUpdate"), model = reporter.Fastest("BM_ModelAnimationUpdate");
    if (ctrl > 0 && model > 0)
        std::printf("ratio BM_ActCtrlUpdate / BM_ModelAnimationUpdate: %.2fx (target at most 1.5x)\n", ctrl / model);
    const double many = reporter.Fastest("BM_ActCtrlUpdate1000");
    if (many > 0)
        std::printf("1,000 characters: %.1f us per step\n", many * 1e6);
    return 0;
}
