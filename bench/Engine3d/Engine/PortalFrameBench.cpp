// One frame of the level world (sector visibility, the world meshes' pre-test
// and their submission) for a generated level of 20 rooms in a chain, the
// camera in the first room facing along the chain with the first door out of
// view, walking the portals against "R_UsePortals" 0 (every sector drawn),
// side by side on the recording device. Target: at most 0.3x.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "platform/d3d9/RecordingDevice.h"

#include "../../DataCopy.h"
#include "../../QuickRun.h"
#include "../../RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int kRooms = 20;

// Room n covers 1000 n <= x < 1000 (n + 1), its floor at height 0.
bool ChainFloor(float x, float, float maxHeight, float* height, int* sector) {
    if (x < 0 || x >= 1000.0f * kRooms || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(("Room" + std::to_string(int(x / 1000))).c_str());
    return true;
}

RecordingDeviceControl* g_recording = nullptr;
int g_drawn = 0;

void Frame() {
    CRenderStateCache* c = g_pRenderStateCache;
    if (!c->BeginScene())
        return;
    UpdateSectorVisibility();
    UpdateWorldLevel();
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    DrawWorldForPass();
    SetCurrentRenderPass(0);
    c->EndScene();
    g_drawn = int(g_recording->Draws().size());
    g_recording->ClearDraws();
}

void Run(benchmark::State& state, int usePortals) {
    GetSectorVars().R_UsePortals = usePortals;
    Frame();
    for (auto _ : state)
        Frame();
    state.counters["draws"] = double(g_drawn);
    GetSectorVars().R_UsePortals = 1;
}

void BM_WithPortals(benchmark::State& state) {
    Run(state, 1);
}
void BM_AllSectors(benchmark::State& state) {
    Run(state, 0);
}
BENCHMARK(BM_WithPortals)->Repetitions(QuickCount(3));
BENCHMARK(BM_AllSectors)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    // The engine's textures are copied, not linked: it writes its caches beside what it reads.
    const std::string& scratch = ScratchFolder();
    std::error_code ec;
    if (scratch.empty() || chdir(scratch.c_str()) != 0 ||
        !CopyInto(SampleDataFolder(ENGINE_SOURCE_DIR "/data") + "/bmp", "bmp") ||
        !std::filesystem::create_directories("Levels/Chain/Map", ec) ||
        !m3dw::WriteFile(m3dw::SectorChain(kRooms), m3dw::Options(), "Levels/Chain/Map/Map3D.m3d"))
        return 1;
    MountGamePacks("", "");
    setenv("DUSKMIRE_RENDER", "recording", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || !g_pRenderStateCache || !(g_recording = GetRecordingControl(GetMotorApp()->GetDevice())))
        return 1;
    SetMapPath("Levels/Chain");
    LevelInitEngine3D(false);
    SetSectorFloorQuery(ChainFloor);
    // In the first room, near its -y wall, facing +x: the door to the next
    // room (+y side) lies outside the 90-degree view.
    CCamara eye;
    eye.position = V3D(500, 150, -600);
    eye.target = V3D(1500, 150, -600);
    eye.fov = 1.5707964f;
    eye.aspect = 1.0f;
    eye.nearPlane = 1;
    eye.farPlane = 30000;
    M4D view, projection;
    eye.GetViewMatrix(&view);
    eye.GetProjection(&projection);
    SetCameraMatrices(view, projection);
    SetNearFar(eye.nearPlane, eye.farPlane);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double portals = reporter.Fastest("BM_WithPortals"), all = reporter.Fastest("BM_AllSectors");
    if (portals > 0 && all > 0)
        std::printf("level frame, %d rooms: with portals %.3f ms, every sector %.3f ms; portals / every sector "
                    "%.2f (target <= 0.3) %s\n",
                    kRooms, portals * 1e3, all * 1e3, portals / all, portals <= 0.3 * all ? "ok" : "MISSED");
    SetSectorFloorQuery(nullptr);
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
    return 0;
}
