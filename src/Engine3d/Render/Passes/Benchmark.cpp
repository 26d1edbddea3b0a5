/*
 * Times screen-filling quads for the combinations of render target, pixel program and blending,
 * and prints the seconds as a table. The measurement itself runs inside IsActive, which fills the
 * results; Render then just prints them, so it relies on IsActive having run first. Both walk the
 * same arrays made by Create and pass over null entries, so a missing target leaves a gap in the
 * table instead of moving the other times.
 */
#include "Engine3d/Render/Passes/Benchmark.h"

#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace {

BenchmarkVars BV;
BenchmarkVars BVD;
cIGvar RT_BenchmarkGvar("RT_Benchmark", &BV.RT_Benchmark, &BVD.RT_Benchmark, 0, "Init Benchmark Render target (0/1)");
cFGvar RT_BenchmarkValueGvar("RT_BenchmarkValue", &BV.RT_BenchmarkValue, &BVD.RT_BenchmarkValue, 0,
                             "Benchmark Value");
cFGvar RT_BenchmarkCountGvar("RT_BenchmarkCount", &BV.RT_BenchmarkCount, &BVD.RT_BenchmarkCount, 0,
                             "Benchmark Count");
cIGvar RT_FBAnalyzeGvar("RT_FBAnalyze", &BV.RT_FBAnalyze, &BVD.RT_FBAnalyze, 0,
                        "Init Frame Buffer Analyze target (0/1)");
cFGvar RT_FBAnalyzeLockTimeGvar("RT_FBAnalyzeLockTime", &BV.RT_FBAnalyzeLockTime, &BVD.RT_FBAnalyzeLockTime, 0,
                                "Frame Buffer Analyze Lock Time (0=NoLock)");

const int kFormats[3] = {RTF_ARGB_8, RTF_ARGB_16F, RTF_ARGB_32F};
const int kSizes[3] = {256, 512, 1024};

// Seconds from the high-resolution counter, or the application timer where no counter frequency is
// given. Callers use the difference of two readings, so the starting point does not matter.
double Now() {
    int64_t ticks = 0, perSecond = 0;
    if (!GetTimerFrequency(&perSecond) || perSecond <= 0)
        return double(FrameTimer(TIMER_GETAPPTIME));
    GetTimerCounter(&ticks);
    return double(ticks) / double(perSecond);
}

} // namespace

BenchmarkVars& GetBenchmarkVars() {
    return BV;
}

namespace RT {

CBenchmark::~CBenchmark() {
    FreeAll();
}

// Shared by Create, Release and the destructor. Pointers are set to null as they are freed, so a
// second call finds nothing to do.
void CBenchmark::FreeAll() {
    CRenderStateCache* c = g_pRenderStateCache;
    for (CRenderTarget*& t : targets) {
        // The current target must be deactivated before it is deleted, or the global pointer would
        // still name freed memory.
        if (t && g_pCurrentRenderTarget == t)
            t->Deactivate();
        if (t)
            t->Release();
        delete t;
        t = nullptr;
    }
    for (CShaderProgram*& p : programs) {
        // The same care for programs: the state cache must not keep a pointer to one being
        // deleted, in either its vertex or its pixel slot.
        if (p && c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
        delete p;
        p = nullptr;
    }
    m_query.Release();
}

bool CBenchmark::Create() {
    // Lets Create run again without leaking the objects of the run before.
    FreeAll();
    for (int f = 0; f < 3; ++f)
        for (int s = 0; s < 3; ++s) {
            auto* t = new CRenderTarget;
            // A target the device cannot make stays out of the measurement and the table.
            if (!t->Create(kFormats[f], uint32_t(kSizes[s]), uint32_t(kSizes[s]), false, nullptr, 0, 1, nullptr, 0)) {
                t->Release();
                delete t;
                t = nullptr;
            }
            // The format picks the group of three and the size the place in it: the second format
            // at 1024 is 3 * 1 + 2 = 5. Render finds its targets by the same sum.
            targets[3 * f + s] = t;
        }
    for (int p = 0; p < 5; ++p) {
        char entry[8];
        std::snprintf(entry, sizeof entry, "PS_%d", p);
        programs[p] = new CShaderProgram;
        if (!programs[p]->CreateShader("RenderTarget/Benchmark", "", nullptr, entry, nullptr, nullptr))
            DebugPrintf("ERROR : RTBenchmark: %s does not build\n", entry);
    }
    m_query.Create(2);
    return true;
}

bool CBenchmark::Release() {
    FreeAll();
    return true;
}

// Bounded: a device that never answers costs the state cache's wait limit, and the time so far is kept.
void CBenchmark::Wait() {
    // Without a query there is nothing to wait on, and the times then cover little more than
    // issuing the calls.
    if (!m_query.query)
        return;
    m_query.End();
    uint32_t value = 0;
    // The value is not used; asking for it is what holds the CPU until the device has reached the
    // End above.
    m_query.GetResult(true, &value);
}

bool CBenchmark::IsActive() {
    // Written as a negated comparison so that a value that is not a number also turns the
    // benchmark off.
    if (BV.RT_Benchmark < 1 || !(BV.RT_BenchmarkValue > 0))
        return false;
    CRenderStateCache* c = g_pRenderStateCache;
    if (!c)
        return false;
    LogName();
    c->SetZEnable(false);
    quadsDrawn = 0;
    for (int t = 0; t < 9; ++t) {
        if (!targets[t])
            continue;
        for (int p = 0; p < 5; ++p) {
            if (!programs[p])
                continue;
            for (int b = 0; b < 2; ++b) {
                c->SetAlphaBlendEnable(b != 0);
                // One and zero overwrite the target; one and one add to it, so the device must
                // also read what is there.
                c->SetBlendFunc(BLEND_ONE, b ? BLEND_ONE : BLEND_ZERO);
                // Drains earlier work before the clock starts, so it is not charged to this
                // combination. The wait after the loop likewise puts the quads' own work inside
                // the time.
                Wait();
                const double t0 = Now();
                targets[t]->Activate();
                c->SetShaderProgram(programs[p], true, true);
                // A fractional count rounds up: 2.5 draws quads 0, 1 and 2. At zero or below none
                // is drawn, and the slot holds just the cost of the switches.
                for (int n = 0; float(n) < BV.RT_BenchmarkCount; ++n) {
                    if (g_pRenderFrame)
                        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
                    ++quadsDrawn;
                }
                c->SetShaderProgram(nullptr, true, true);
                targets[t]->Deactivate();
                Wait();
                // The time is for the whole batch, not for one quad. Target 4, program 2 with
                // blending goes to slot (5 * 4 + 2) * 2 + 1 = 45; the highest slot is 89.
                results[ResultIndex(t, p, b)] = float(Now() - t0);
            }
        }
    }
    c->SetAlphaBlendEnable(false);
    return true;
}

// Columns are 45 apart, and counting four per format leaves an empty one between groups: format 1,
// size 2 stands at 45 * 6 + 40 = 310.
void CBenchmark::SizePosition(int f, int s, float* x, float* y) {
    *x = float(45 * (s + 4 * f) + 40);
    *y = 20;
}

// Shares its x with SizePosition, so times stand under their heading. Programs are 45 apart and
// blend rows 15, which leaves a blank row between programs: program 3 with blending is at 40 + 135
// + 15 = 190.
void CBenchmark::TimePosition(int f, int s, int p, int b, float* x, float* y) {
    *x = float(45 * (s + 4 * f) + 40);
    *y = float(40 + 45 * p + 15 * b);
}

bool CBenchmark::Render() {
    CRenderTarget* sheet = g_pRenderFrame ? g_pRenderFrame->GetTarget(6) : nullptr;
    if (sheet)
        sheet->Activate();
    for (int f = 0; f < 3; ++f) {
        // Four columns of 45, the width of one format group in SizePosition.
        const float g = float(180 * f);
        CRenderTarget* first = nullptr;
        // Any target of the group can describe its format, so the first that exists is taken; a
        // group with none gets no heading.
        for (int s = 0; s < 3 && !first; ++s)
            first = targets[3 * f + s];
        if (first) {
            char info[128];
            first->GetInfoText(info, sizeof info);
            // Cuts the text after its first closing bracket. The byte written is at most the
            // string's own terminator, so it stays inside the buffer.
            if (char* close = std::strchr(info, ')'))
                close[1] = '\0';
            DebugFontPrint(40 + g, 10, 0xFFFFFFFFu, "%s", info);
        }
        for (int s = 0; s < 3; ++s) {
            const int t = 3 * f + s;
            if (!targets[t])
                continue;
            float x, y;
            SizePosition(f, s, &x, &y);
            DebugFontPrint(x, y, 0xFFFFFFFFu, "%d", kSizes[s]);
            for (int p = 0; p < 5; ++p) {
                if (!programs[p])
                    continue;
                for (int b = 0; b < 2; ++b) {
                    TimePosition(f, s, p, b, &x, &y);
                    // The row label is printed again at the same spot for each target, so it shows
                    // whichever targets exist.
                    DebugFontPrint(10, y, 0xFFFFFFFFu, "%d %d", p, b);
                    DebugFontPrint(x, y, 0xFFFFFFFFu, "%.04f", double(results[ResultIndex(t, p, b)]));
                }
            }
        }
    }
    if (sheet)
        sheet->Resolve();
    return true;
}

} // namespace RT
