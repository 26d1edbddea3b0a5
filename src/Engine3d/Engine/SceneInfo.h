// Development aids over loaded scenes and the map build: the "Nodos" info
// windows ("ModelInfo"), the node and material name lists of the scripts,
// the debug-log listing of scenes, models and lights ("ListModels"), the
// scene statistics walk the scene loader also prints, and the "Map build
// options" dialog. Windows are the window layer's dialogs; an info window
// owns its record and frees it when it closes. Texts are bounded by their
// buffers.
#pragma once

#include "Global/Math/Vector.h"
#include "platform/window/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CEscena;
class CLuz;
class CNodo3D;

struct sLoadedSceneRef {
    const void* entry = nullptr;
    CEscena* scene = nullptr;
    const char* preset = "";
};
// The next loaded scene after previous (from the start when null) whose file's
// base name matches the pattern and, when a preset pattern is given, whose
// preset matches it (both without regard to case); false at the end.
bool FindLoadedScene(const sLoadedSceneRef* previous, const char* pattern, const char* presetPattern,
                     sLoadedSceneRef* out);

struct sSceneStatistics {
    int32_t bones = 0, triangles = 0, vertices = 0, skinnedVertices = 0, collideVertices = 0;
    int32_t envTriangles = 0, glowTriangles = 0, collideTriangles = 0, shadowOptTriangles = 0;
    int32_t doubleFaceTriangles = 0, translucentTriangles = 0, subsurfaceTriangles = 0;
};
void CollectSceneStatistics(CEscena* scene, sSceneStatistics* stats, const CNodo3D* node, int depth);
// On fresh counters, written to the debug log.
void CollectSceneStatisticsFrom(CEscena* scene, const CNodo3D* node, int depth);

enum { INFO_OK, INFO_CANCEL, INFO_TREE, INFO_TEXT, INFO_CONTROLS };
struct sSceneInfoRecord {
    CEscena* scene = nullptr; // counted while the window lives
    sSceneStatistics stats;
    char title[512] = "";
    char counts[512] = "";
    DlgRect client{0, 0, 0, 0};
    DlgRect placements[INFO_CONTROLS] = {};
};
// The counts text, a rule, then the statistics.
void FormatSceneStatistics(const sSceneInfoRecord& record, char* buffer, int size);

enum { DLG_NODOS = 153, DLG_MAP_BUILD_OPTIONS = 163 };
enum {
    IDC_NODOS_TREE = 1015,
    IDC_NODOS_TEXT = 1020,
    IDC_MB_OCCLUSION = 1060,
    IDC_MB_VEGETATION = 1061,
    IDC_MB_SHADOWS = 1062,
    IDC_MB_MULTITEXTURE = 1063,
    IDC_MB_VCOLOR_ILUM = 1064,
    IDC_MB_RESOLUTION_LABEL = 1080,
    IDC_MB_RESOLUTION = 1081,
    IDC_MB_DISTANCE_LABEL = 1083,
    IDC_MB_DISTANCE = 1084,
    IDC_MB_MORE_RAYS = 1086,
};

// Opens a "Nodos" window per matching scene (n = 0 all, n = k the k-th match,
// at most four); the number of matches.
int ModelInfo(const char* pattern, int n);
// Node names of the first matching scene in depth-first order; material names.
bool ModelNodeNames(const char* pattern, std::vector<std::string>* out);
bool ModelMaterialNames(const char* pattern, std::vector<std::string>* out);
void ListModels();

bool NodosDialogProc(HDLG dialog, int message, int control, void* user);
bool MapBuildOptionsDialogProc(HDLG dialog, int message, int control, void* user);
// Runs the options dialog over the map build's settings: IDOK or 0.
int ShowMapBuildOptions();

V3D RadiansToDegrees(const V3D& v);
// "%d %d %d %d %f (rgbai)" in one 64-byte buffer shared by every caller.
const char* FormatLightColour(const CLuz* light);
