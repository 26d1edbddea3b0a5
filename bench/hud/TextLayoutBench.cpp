// Laying out a 2,000-character paragraph as the message item does (the
// message's wrap to 300 units and a measure of every line) beside a plain
// loop summing the glyph advances of the same text (target at most 3x).
#include "RatioReporter.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Global/TextWrap.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/items/TextScorer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CFont2D* g_style = nullptr;
std::string g_text;

void Quiet(DebugChannel, const char*, void*) {}

CFont2D* FindStyle(const char*) {
    return g_style;
}

void BM_MessageLayout(benchmark::State& state) {
    for (auto _ : state) {
        // A new text each round, so the layout is never skipped.
        g_text[0] = g_text[0] == 'A' ? 'B' : 'A';
        const int n = SetMsgText(g_text.c_str(), -1, "Bench");
        float total = 0;
        const sMsgState& m = GetMsgState();
        for (int i = 0; i < n; ++i)
            total += MeasureTextWidth(int(std::strlen(m.lines[i])), m.lines[i], g_style);
        benchmark::DoNotOptimize(total);
    }
}

void BM_PlainAdvanceSum(benchmark::State& state) {
    const CFuente3* font = g_style->GetGlyphFont();
    for (auto _ : state) {
        g_text[0] = g_text[0] == 'A' ? 'B' : 'A';
        float total = 0;
        for (unsigned char c : g_text)
            if (const GlyphRect* g = font->Glyph(c))
                total += ((g->right - g->left) * float(font->texWidth) + font->spacing) * font->record.sizeX;
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_MessageLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAdvanceSum)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    // Glyphs of 5 to 9 units on a 512-unit sheet, laid out without a device.
    CFuente3 glyphs;
    glyphs.first = 32;
    glyphs.last = 126;
    glyphs.texWidth = 512;
    glyphs.texHeight = 16;
    glyphs.record.sizeX = glyphs.record.sizeY = 1;
    float left = 0;
    for (int c = 32; c <= 126; ++c) {
        const float w = float(5 + c % 5) / 512.0f;
        glyphs.glyphs.push_back(GlyphRect{left, 0, left + w, 1});
        left += w;
    }
    CFont2D style("Bench");
    style.WrapFont(&glyphs);
    g_style = &style;
    SetTextFontHooks({FindStyle, Font2DTextWidth});
    static const char* const words[] = {"the ", "crypt ", "keeps ", "its ", "cold ", "stone ", "walls ", "quiet, "};
    for (int i = 0; g_text.size() < 2000; ++i)
        g_text += words[i % 8];
    g_text.resize(2000);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double layout = reporter.Fastest("BM_MessageLayout"), plain = reporter.Fastest("BM_PlainAdvanceSum");
    if (layout > 0 && plain > 0)
        std::printf("ratio BM_MessageLayout / BM_PlainAdvanceSum: %.2fx (target at most 3x)\n", layout / plain);
    SetTextFontHooks({nullptr, nullptr});
    g_style = nullptr;
    return 0;
}
