// The fill-rate benchmark: how long the device takes to fill targets of
// three formats and three sizes with five test programs, without and with
// blending, printed as a table into frame target 6. The frame-buffer
// analysis effect is empty and kept for its switch.
#pragma once

#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

class CRenderTarget;

namespace RT {

class CBenchmark : public CRenderEffect {
public:
    CBenchmark() = default;
    ~CBenchmark() override;

    int GetType() override { return RENDEREFFECT_BENCHMARK; }
    const char* GetTypeName() override { return "RENDEREFFECT_BENCHMARK"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    // Result slot of test target t (3 x format group + size), program p, blending b.
    static int ResultIndex(int t, int p, int b) { return (5 * t + p) * 2 + b; }
    // Where the table prints a size heading and a time.
    static void SizePosition(int f, int s, float* x, float* y);
    static void TimePosition(int f, int s, int p, int b, float* x, float* y);

    CRenderTarget* targets[9] = {};
    CShaderProgram* programs[5] = {};
    float results[90] = {};
    // Quads drawn by the last measurement, for tests.
    int quadsDrawn = 0;

private:
    void Wait();
    void FreeAll();
    CGpuQuery m_query;
};

class CFBAnalyze : public CRenderEffect {
public:
    int GetType() override { return RENDEREFFECT_FBANALYZE; }
    const char* GetTypeName() override { return "RENDEREFFECT_FBANALYZE"; }
    bool Create() override { return true; }
    bool Release() override { return true; }
    bool IsActive() override { return LogName(); }
    bool Render() override { return true; }
    void Hook() override {}
};

} // namespace RT

struct BenchmarkVars {
    int RT_Benchmark = 0;
    float RT_BenchmarkValue = 0;
    float RT_BenchmarkCount = 32;
    int RT_FBAnalyze = 0;
    float RT_FBAnalyzeLockTime = 0.01f;
};
BenchmarkVars& GetBenchmarkVars();
