// One update pass over 1,000 AI trees (a root, a state controller, a state
// with two children) beside a plain loop making the same virtual calls on
// the same objects; the pass should cost at most twice the loop.
#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/AIState.h"
#include "Entities/Entity.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchAI : public cAIComponent, public cAIObject {
public:
    explicit BenchAI(cEntity* owner) : cAIComponent(owner, nullptr) {}
    void Release() override { DestroyWhenIdle(); }
    cBaseScriptType* GetScriptObject() override { return this; }
    bool SetEnable(bool on) override { return cAIComponent::SetEnable(on); }
    bool IsEnabled() const override { return cAIComponent::IsEnabled(); }
    bool IsTreeUpdating() const override { return IsUpdating(); }
    float GetStep() const override { return 0.1f; }
};

struct Tree {
    BenchAI* root;
    cAIStateController* ctrl;
    cAIState* state;
    cAIComponent* a;
    cAIComponent* b;
};

struct Forest {
    enum { TREES = 1000 };
    cWorld* world;
    std::vector<Tree> trees;

    Forest() : world(new cWorld) {
        SetWorld(world);
        for (int i = 0; i < TREES; ++i) {
            const std::string name = "E" + std::to_string(i);
            cEntity* e = new cEntity(name.c_str(), float(i), 0.0f, 0.0f);
            Tree t;
            t.root = new BenchAI(e);
            e->SetAIChar(t.root);
            t.ctrl = new cAIStateController(e, t.root);
            t.root->AddLastSubComp(t.ctrl);
            t.state = new cAIState(e, t.ctrl);
            t.ctrl->ChangeState(t.state);
            t.a = new cAIComponent(e, t.state);
            t.b = new cAIComponent(e, t.state);
            t.state->AddLastSubComp(t.a);
            t.state->AddLastSubComp(t.b);
            t.root->ResetUpdateCount();
            t.root->RunUpdate(); // activates the tree
            trees.push_back(t);
        }
    }
    ~Forest() {
        delete world;
        SetWorld(nullptr);
    }
};

Forest& F() {
    static Forest forest;
    return forest;
}

void BM_AITreePass1000(benchmark::State& state) {
    Forest& f = F();
    for (auto _ : state)
        for (Tree& t : f.trees) {
            t.root->ResetUpdateCount();
            benchmark::DoNotOptimize(t.root->RunUpdate());
        }
}

// The virtual calls the pass makes on each node, without the tree around them.
inline void NodeCalls(cAIComponent* n) {
    benchmark::DoNotOptimize(n->IsEnabled());
    benchmark::DoNotOptimize(n->PreUpdate());
    benchmark::DoNotOptimize(n->PeriodicTick());
    benchmark::DoNotOptimize(n->PostUpdate());
}

inline void ParentCalls(cAIComponent* parent, cAIComponent* child) {
    benchmark::DoNotOptimize(parent->OnSubComponentUpdated(child));
}

void BM_PlainCalls1000(benchmark::State& state) {
    Forest& f = F();
    for (auto _ : state)
        for (Tree& t : f.trees) {
            NodeCalls(t.a);
            NodeCalls(t.b);
            benchmark::DoNotOptimize(t.state->CanUpdateSubComponents());
            ParentCalls(t.state, t.a);
            ParentCalls(t.state, t.b);
            NodeCalls(t.state);
            benchmark::DoNotOptimize(t.ctrl->CanUpdateSubComponents());
            ParentCalls(t.ctrl, t.state);
            NodeCalls(t.ctrl);
            benchmark::DoNotOptimize(t.root->CanUpdateSubComponents());
            ParentCalls(t.root, t.ctrl);
            NodeCalls(t.root);
        }
}

BENCHMARK(BM_AITreePass1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCalls1000)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    // Best of interleaved repetitions, so a busy machine weighs on both sides alike.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Fastest("BM_AITreePass1000"), plain = reporter.Fastest("BM_PlainCalls1000");
    if (pass > 0)
        std::printf("AI tree pass: %.1f ns per tree\n", pass * 1e9 / Forest::TREES);
    if (pass > 0 && plain > 0)
        std::printf("ratio BM_AITreePass1000 / BM_PlainCalls1000: %.2fx (target at most 2x)\n", pass / plain);
    return 0;
}
