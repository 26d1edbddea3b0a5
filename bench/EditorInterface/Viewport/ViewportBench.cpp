// One frame of the editor view over 2,000 visible helpers with their tags
// printed, beside a plain loop that projects the same positions and prints
// the same names; the ratio is printed at the end.
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/CameraState.h"
#include "LuaInterface/LuaMachine.h"

#include "DataCopy.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const int kHelpers = 2000;

// These stubs stand in for the program's real input. Their answers are constant, so no frame
// differs from another because of a key or the cursor.
float NoValue(const char*) {
    return 0.0f;
}
bool NoEdge(const char*) {
    return false;
}
bool NoCursor(float*, float*) {
    return false;
}
bool HasCamera() {
    return true;
}

// A host that answers nothing: the view's requests stay in this program.
class QuietHost : public IEditorHost {};
QuietHost g_host;

std::vector<CEditorHelper*>& Helpers() {
    static std::vector<CEditorHelper*> helpers;
    // The list is filled on the first call only, so whichever benchmark runs first pays for the
    // setup, before its timed loop starts.
    if (helpers.empty()) {
        // The tag font from the sample glyph sheets, read in a scratch folder.
        const std::string& folder = ScratchFolder();
        // The font sheets are copied to a relative path, so the change of folder has to succeed
        // first. If either step fails InitFonts is skipped, and the plain loop tests for a null
        // font before it prints.
        if (!folder.empty() && chdir(folder.c_str()) == 0 &&
            CopyInto(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data") + "/bmp/fnt", "bmp/fnt"))
            InitFonts();
        if (!GetEditorTagFont())
            std::fprintf(stderr, "no tag font: the tags are not printed\n");
        LuaStart();
        ViewportInput() = {NoValue, NoEdge, NoEdge, NoCursor, HasCamera};
        SetEditorHost(&g_host);
        SetViewMatrix(M4D());
        M4D projection;
        projection.SetPerspective(1.5707964f, 0.75f, 10.0f, 40000.0f);
        SetProjectionMatrix(projection);
        CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
        char name[32];
        for (int i = 0; i < kHelpers; ++i) {
            std::snprintf(name, sizeof(name), "Helper%04d", i);
            // Lays the helpers out in 40 rows of 50 at depth 1000, between the near plane at 10
            // and the far plane at 40000. Helper 1234 is column 34, row 24, so it stands at x = 34
            // * 20 - 500 = 180 and y = 24 * 10 - 200 = 40.
            const float at[3] = {float(i % 50) * 20.0f - 500.0f, float(i / 50) * 10.0f - 200.0f, 1000.0f};
            CEditorHelper* h = manager->CreateHelper(name, "Torch", at);
            h->bVisible = true;
            helpers.push_back(h);
        }
    }
    return helpers;
}

void BM_EditorViewportUpdate(benchmark::State& state) {
    Helpers();
    for (auto _ : state)
        EditorViewportUpdate();
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

void BM_PlainProjectAndPrint(benchmark::State& state) {
    std::vector<CEditorHelper*>& helpers = Helpers();
    for (auto _ : state) {
        CFont2D* font = GetEditorTagFont();
        for (CEditorHelper* h : helpers) {
            float x = 0, y = 0;
            const bool front = ProjectToHudInFront(V3D(h->Pos()[0], h->Pos()[1], h->Pos()[2]), &x, &y);
            // The result isn't used to skip a helper, so it is handed to DoNotOptimize to keep the
            // compiler from dropping it.
            benchmark::DoNotOptimize(front);
            // The casts cut the position to whole pixels, so 12.7 prints at 12.
            if (font)
                font->Printf(float(int(x)), float(int(y)), 27, "%s", h->GetName());
        }
    }
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

BENCHMARK(BM_PlainProjectAndPrint);
BENCHMARK(BM_EditorViewportUpdate);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double view = reporter.Fastest("BM_EditorViewportUpdate"), plain = reporter.Fastest("BM_PlainProjectAndPrint");
    // Without a time for the plain loop the ratio is printed as 0.00x instead of dividing by zero.
    std::printf("EditorViewportUpdate / plain project-and-print loop over %d helpers: %.2fx (target <= 1.5x)\n",
                kHelpers, plain > 0 ? view / plain : 0.0);
    // The host is detached first, then the manager goes while the Lua state it was used with is
    // still open. The pointers kept in Helpers() must not be used from here on.
    SetEditorHost(nullptr);
    CEditorHelperManager::DeleteInstance();
    LuaClose();
    CloseFonts();
    return 0;
}
