// The map build's services: the light pass selection and the hooks of the
// lit-triangle, light-sample and mesh-split steps (see MapBuildServices.h).
#include "Engine3d/Render/MapBuildServices.h"

#include "Global/Gvar/Gvar.h"

namespace {

// Each hook is a single slot: its setter replaces the function before it, and passing null brings
// the built-in answer back.
LitTrianglesHook g_litHook = nullptr;
SampleLightHook g_sampleLightHook = nullptr;
SplitMeshHook g_splitMultitextureHook = nullptr;
SplitMeshHook g_splitTerrainHook = nullptr;

} // namespace

LightPassSelection& GetLightPassSelection() {
    // Built on the first call, so code that runs during static initialization can already use it.
    static LightPassSelection s;
    return s;
}

CMallaTri* ComputeLitTriangles(CMallaTri* mesh, CLuz* light, float* nearest, float* farthest) {
    // Without a hook nearest and farthest are not written, so the caller has to test the result
    // before reading them.
    return g_litHook ? g_litHook(mesh, light, nearest, farthest) : nullptr;
}

void SetLitTrianglesHook(LitTrianglesHook hook) {
    g_litHook = hook;
}

V3D SampleLightAtPoint(const V3D& point) {
    return g_sampleLightHook ? g_sampleLightHook(point) : V3D(0.0f, 0.0f, 0.0f);
}

void SetSampleLightHook(SampleLightHook hook) {
    g_sampleLightHook = hook;
}

bool SplitMultitextureMesh(sMapPart* entry) {
    // An unset hook answers like an entry left as it was.
    return g_splitMultitextureHook ? g_splitMultitextureHook(entry) : false;
}

void SetSplitMultitextureHook(SplitMeshHook hook) {
    g_splitMultitextureHook = hook;
}

bool SplitTerrainMesh(sMapPart* entry) {
    return g_splitTerrainHook ? g_splitTerrainHook(entry) : false;
}

void SetSplitTerrainHook(SplitMeshHook hook) {
    g_splitTerrainHook = hook;
}
