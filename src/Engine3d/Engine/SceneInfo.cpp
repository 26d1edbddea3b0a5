// Scene information windows, name lists, the model listing, the statistics
// walk and the map-build options dialog.
#include "Engine3d/Engine/SceneInfo.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodeTypeNames.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Arch_dat/ArchDat.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/MessageBox.h"
#include "platform/window/TreeViewLine.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Finds loaded scenes by wildcard and turns them into text: dialog windows, name lists and debug
// output. ModelInfo gathers matches through FindLoadedScene, fills one heap record per scene with
// title, counts and statistics, and hands it to a modeless dialog whose procedure builds the node
// tree once and frees the record when destroyed. The statistics walk and the name list both
// recurse by searching the scene's flat node list for children. ListModels prints scenes and
// models, and the map-build dialog edits the shared settings in place when OK is accepted.
constexpr int kMaxInfoWindows = 4;

const char* Or(const char* text) {
    return text ? text : "";
}

// The file name without folder and extension.
std::string BaseName(const char* path) {
    // The folder is cut first so that a dot in a folder name is not taken for an extension. A
    // leading dot is kept: "maps/town.v2.dat" gives "town.v2", while ".dat" stays ".dat".
    std::string s = Or(path);
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0)
        s = s.substr(0, dot);
    return s;
}

// True for a scene that carries an animation but has no nodes; Matches leaves these out because
// they have nothing to show.
bool AnimationOnly(const CEscena* s) {
    return s->animation && !s->first;
}

// Collects the matching scenes in the order of the loaded list. The cursor moves on before the
// animation-only test; if a skipped scene did not update it, the same entry would be found again
// without end.
std::vector<sLoadedSceneRef> Matches(const char* pattern) {
    std::vector<sLoadedSceneRef> list;
    sLoadedSceneRef r, previous;
    bool first = true;
    while (FindLoadedScene(first ? nullptr : &previous, pattern, nullptr, &r)) {
        first = false;
        previous = r;
        if (!AnimationOnly(r.scene))
            list.push_back(r);
    }
    return list;
}

// Null when nothing matches. With several matches the first in loaded order wins.
CEscena* FirstMatch(const char* pattern) {
    std::vector<sLoadedSceneRef> list = Matches(pattern);
    return list.empty() ? nullptr : list.front().scene;
}

// Adds one node to the totals without resetting them. Bones are counted before the type test, so a
// bone with no mesh still counts; the cast of the object is valid only after that test.
void Add(sSceneStatistics* st, const CNodo3D* n) {
    if (n->flags & NODO_BONE_USED)
        st->bones++;
    if (n->GetObjectType() != OBJ3D_MALLAD3D)
        return;
    const bool collide = (n->flags & NODO_COLLIDE) != 0;
    // Caps the walk at 65536 pieces, so a chain that loops back on itself still ends.
    int guard = 0;
    for (const CMallaD3D* p = static_cast<const CMallaD3D*>(n->object); p && guard < 65536; p = p->next, ++guard) {
        const int tri = p->triangleCount, vert = p->vertices.count;
        // A piece without a material counts as having no material flags: its triangles enter the
        // total but none of the material groups.
        const uint32_t mf = p->material ? p->material->flags : 0;
        st->triangles += tri;
        st->vertices += vert;
        if (p->skinned)
            st->skinnedVertices += vert;
        if (collide) {
            st->collideVertices += vert;
            st->collideTriangles += tri;
        }
        // The groups overlap. A 100-triangle piece with both 0x200 and 0x400 adds 100 to env and
        // 100 to glow, so the group lines need not add up to the total.
        if (mf & 0x200)
            st->envTriangles += tri;
        if (mf & 0x400)
            st->glowTriangles += tri;
        // An exact comparison, not a bit test: a piece that is also drawn in another pass is not
        // counted here.
        if (p->passMask == RENDERPASS_SHADOWS_OPT)
            st->shadowOptTriangles += tri;
        if (mf & 0x10000)
            st->doubleFaceTriangles += tri;
        if (mf & 0x8000)
            st->translucentTriangles += tri;
        if (mf & 0x80000)
            st->subsurfaceTriangles += tri;
    }
}

// Sums pieces over the mesh nodes, whereas CountNodesOfType counts nodes. Two mesh nodes of 3 and
// 1 pieces show as 2 D3DMesh and 4 MallaD3D.
int CountPieces(CEscena* s) {
    int n = 0;
    for (CNodo3D* node = s->first; node; node = node->next)
        if (node->GetObjectType() == OBJ3D_MALLAD3D)
            n += static_cast<CMallaD3D*>(node->object)->CountPieces();
    return n;
}

void FormatCounts(CEscena* s, char* buffer, int size) {
    // A dummy is a node with no object attached.
    int dummies = 0;
    for (CNodo3D* n = s->first; n; n = n->next)
        dummies += n->object ? 0 : 1;
    std::snprintf(buffer, size_t(size),
                  "%d Nodes:\n  %d Dummies\n  %d TriMesh\n  %d D3DMesh\n  %d Cameras\n  %d Lights\n  %d Portals\n  %d "
                  "MallaD3D",
                  s->CountNodes(), dummies, s->CountNodesOfType(OBJ3D_MALLATRI), s->CountNodesOfType(OBJ3D_MALLAD3D),
                  s->CountNodesOfType(OBJ3D_CAMARA), s->CountNodesOfType(OBJ3D_LUZ), s->CountNodesOfType(OBJ3D_PORTAL),
                  CountPieces(s));
}

// The text starts with a newline because both users print something in front of it: the scene name
// or the dashed line.
void FormatStatisticsBlock(const sSceneStatistics& s, char* buffer, int size) {
    std::snprintf(buffer, size_t(size),
                  "\n %d bones\n %d triangles\n   %d env\n   %d glow\n   %d collide\n   %d shadow_opt\n   %d double "
                  "face\n   %d translucency\n   %d subsurface\n %d vertices\n   %d skinning\n   %d collide",
                  s.bones, s.triangles, s.envTriangles, s.glowTriangles, s.collideTriangles, s.shadowOptTriangles,
                  s.doubleFaceTriangles, s.translucentTriangles, s.subsurfaceTriangles, s.vertices, s.skinnedVertices,
                  s.collideVertices);
}

// Returns the caller's buffer so the call can stand directly in an argument list. Two vectors in
// one call need two buffers, since both are formatted before either is printed.
const char* V3Text(const V3D& v, char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%.6f %.6f %.6f", v.x, v.y, v.z);
    return buffer;
}

// Tree items with printf-style texts, cut to the item size.
int Item(HDLG d, int parent, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Returns the new item, which callers pass back as the parent of further lines; top-level lines
// use parent 0. The format attribute on the declaration lets the compiler check the arguments
// against the format.
int Item(HDLG d, int parent, const char* format, ...) {
    TreeInsertRecord record;
    record.parent = parent;
    va_list args;
    va_start(args, format);
    const int item = InsertTreeViewLineV(d, IDC_NODOS_TREE, &record, format, args);
    va_end(args);
    return item;
}

// Runs parallel to kPassBits: entry i names bit i of that table. A pass must be added to both at
// the same position, as BuildTree takes the loop length from kPassBits alone.
const char* const kPassNames[] = {"SELFILUM",    "STANDARD",     "TERRAIN", "VEGETATION", "BLEND",
                                  "DECAL",       "BLEND_MODELS", "GLOW",    "LIGHTMAP",   "SHADOWS",
                                  "SHADOWS_OPT", "DEFORMATION",  "PHANTOM"};
const uint32_t kPassBits[] = {RENDERPASS_SELFILUM, RENDERPASS_STANDARD, RENDERPASS_TERRAIN,      RENDERPASS_VEGETATION,
                              RENDERPASS_BLEND,    RENDERPASS_DECAL,    RENDERPASS_BLEND_MODELS, RENDERPASS_GLOW,
                              RENDERPASS_LIGHTMAP, RENDERPASS_SHADOWS,  RENDERPASS_SHADOWS_OPT,  RENDERPASS_DEFORMATION,
                              RENDERPASS_PHANTOM};

struct FlagName {
    uint32_t bit;
    const char* name;
};
// Each name begins with a space because AddNodeItems appends it straight to "Flags:". A node with
// NODO_ROOT and NODO_HIDDEN reads "Flags: RAIZ OCULTO", in table order rather than bit order.
const FlagName kFlagNames[] = {
    {NODO_ROOT, " RAIZ"},
    {NODO_GROUP, " GRUPO"},
    {NODO_SELECTED, " SELEC"},
    {NODO_HIDDEN, " OCULTO"},
    {NODO_INHERIT_VIS, " HVISIBLE"},
    {NODO_NO_CAST_SHADOWS, " NO_CASTSHADOWS"},
    {NODO_NO_RCV_SHADOWS, " NO_RCVSHADOWS"},
    {NODO_NO_RENDER, " NO_RENDER"},
    {NODO_XREF, " USE_XREF"},
    {NODO_BEZIER_POS, " POS_BEZIER"},
    {NODO_COLLIDE, " COLLIDE"},
    {NODO_NO_COLLIDE, " NO_COLLIDE"},
    {NODO_NO_VTEST, " NO_VISTEST"},
    {0x10000, " NO_ANIMPOS"},
    {NODO_NO_TRANS, " NO_TRANS"},
    {NODO_SLERP, " SLERP2"},
    {NODO_EFFECT, " EFFECT"},
    {NODO_BONE_USED, " BONE"},
    {NODO_BONE, " BIPED"},
    {NODO_UNUSED, " NO_TABNODOR"},
    {NODO_DISOLVE, " DISOLVE"},
    {NODO_NO_LIGHTMAP, " NO_LIGHTMAP"},
    {NODO_NO_SECTOR, " NO_SECTOR"},
    {NODO_AREA_LIGHT, " AREA_LIGHT"},
};

// Needs a node that has an object, which AddNodeItems checks. The type decides which class the
// object is cast to; a type without a branch here gets only the name line.
void AddObjectItems(HDLG d, int item, CNodo3D* n) {
    const uint32_t type = n->GetObjectType();
    const char* typeName = NodeTypeName(type);
    Item(d, item, "obj3D: %s", typeName ? typeName : "(null)");
    char a[96], b[96];
    if (type == OBJ3D_CAMARA) {
        const CCamara* c = static_cast<const CCamara*>(n->object);
        Item(d, item, "Tipo: %s", c->mode == CCamara::MODE_TARGET ? "Target" : "Free");
        Item(d, item, "Pos: %s", V3Text(c->position, a, sizeof(a)));
        Item(d, item, "Rot: %s", V3Text(RadiansToDegrees(c->angles), a, sizeof(a)));
        // The angle is kept in radians and shown in degrees: 1.0 is shown as about 57.3.
        Item(d, item, "FOV: %f", c->fov * 57.29578f);
        Item(d, item, "Clip: %f %f", c->nearPlane, c->farPlane);
        Item(d, item, "Range: %f %f", c->secondNear, c->secondFar);
        Item(d, item, "Target: %s", c->secondNode ? Or(c->secondNode->GetName()) : "(null)");
        Item(d, item, "LookAt: %s", V3Text(c->target, a, sizeof(a)));
        Item(d, item, "PhysAspect: %f", c->aspect);
        Item(d, item, "ViewAspect: %f", c->secondAspect);
    } else if (type == OBJ3D_LUZ) {
        const CLuz* l = static_cast<const CLuz*>(n->object);
        Item(d, item, "Tipo: %s", l->KindName());
        Item(d, item, "Activa: %s", (l->enableBits & 0x1) ? "si" : "no");
        Item(d, item, "Sombras: %s", l->castsShadow ? "si" : "no");
        Item(d, item, "PosRender: %s", V3Text(l->device.position, a, sizeof(a)));
        Item(d, item, "DirRender: %s", V3Text(l->device.direction, b, sizeof(b)));
        // FormatLightColour returns a shared static buffer, so it can be used only once per line.
        Item(d, item, "Color: %s", FormatLightColour(l));
        Item(d, item, "Rango: %f %f", l->attenuationStart, l->range);
        Item(d, item, "Objetivo: %s", l->targetNode ? Or(l->targetNode->GetName()) : "(null)");
    } else if (type == OBJ3D_MALLAD3D) {
        Item(d, item, "nTri  nVert  nSkin  Pass  Mat");
        int pieces = 0, tris = 0, verts = 0, guard = 0;
        // One line per piece under the column header above, with the same cap on the chain as in
        // Add.
        for (const CMallaD3D* p = static_cast<const CMallaD3D*>(n->object); p && guard < 65536; p = p->next, ++guard) {
            // Looks up the piece's material in the scene's list to show its slot. It stays -1 when
            // the node has no scene or the material is not listed; with duplicates the last slot
            // is shown.
            int index = -1;
            for (int i = 0; n->scene && i < n->scene->materialCount; ++i)
                if (n->scene->materials[i] == p->material)
                    index = i;
            // The nSkin column holds the palette size, not a vertex count, and is 0 for a piece
            // that is not skinned.
            Item(d, item, "%-4d   %-4d   %-4d   %02X   [%s]  (%d)", p->triangleCount, p->vertices.count,
                 p->skinned ? p->paletteCount : 0, p->passMask, p->material ? Or(p->material->GetName()) : "NULL",
                 index);
            ++pieces;
            tris += p->triangleCount;
            verts += p->vertices.count;
        }
        Item(d, item, "Total: %d  (%d tri, %d vert)  %04X", pieces, tris, verts, n->passMask);
    }
}

// Stores each node's tree item in its scratch field, so children find their parent's item without
// a lookup table. Whatever scratch held before is lost. A node with no parent, or one whose parent
// belongs to another scene, becomes a top-level item.
void AddNodeItems(HDLG d, CEscena* s) {
    s->SetAllNodeNumbers(0);
    bool first = true;
    for (CNodo3D* n = s->first; n; n = n->next) {
        // A parent comes earlier in the list, so its item exists already.
        const int parentItem = n->parent && n->parent->scene == s ? n->parent->scratch : 0;
        const int item = Item(d, parentItem, "%s", Or(n->GetName()));
        n->scratch = item;
        // Only the first node's item is expanded.
        if (first) {
            DialogTreeExpand(d, IDC_NODOS_TREE, item);
            first = false;
        }
        std::string flags = "Flags:";
        for (const FlagName& f : kFlagNames)
            if (n->flags & f.bit)
                flags += f.name;
        Item(d, item, "%s", flags.c_str());
        Item(d, item, "Obj: %d  Tab: %d  XRef: %d", n->id, n->nodeIndex, n->lodTwinIndex);
        // A nonzero mask is printed as its complement behind a "~", which keeps nearly full masks
        // short: 0xFFFFFFFE reads "~1". A zero mask reads "0".
        Item(d, item, "Refs: %d  AniMask: %s%X", n->refCount, n->animationMask ? "~" : "",
             n->animationMask ? ~uint32_t(n->animationMask) : 0u);
        char a[96];
        Item(d, item, "Pos: %s", V3Text(n->position, a, sizeof(a)));
        // The rotation is a quaternion, so it goes through a matrix to Euler angles before the
        // change to degrees. The line prints z first, then x and y.
        M4D r;
        QuatToMatrix(&r, n->rotation);
        V3D e = RadiansToDegrees(r.GetEuler());
        Item(d, item, "Rot:  z: %f  x: %f  y: %f", e.z, e.x, e.y);
        if (n->properties && n->properties->GetStore()) {
            ArchDat* store = n->properties->GetStore();
            const int lines = ArchDatLineCount(store);
            const int props = Item(d, item, "Props: %d lines", lines);
            // Store lines are numbered from 1. A line that comes back null is skipped, so fewer
            // items than the stated count may appear.
            for (int i = 1; i <= lines; ++i)
                if (ArchDatLine* line = ArchDatGetLine(store, i))
                    Item(d, props, "%s", Or(line->text));
        }
        if (n->object)
            AddObjectItems(d, item, n);
    }
}

// Puts the scene summary under one root item; the node items follow beside that root, not below
// it.
void BuildTree(HDLG d, CEscena* s) {
    const int root = Item(d, 0, "-- Scene Info --");
    char a[96], b[96];
    Item(d, root, "Extens: [%s] - [%s]", V3Text(s->bounds.min, a, sizeof(a)), V3Text(s->bounds.max, b, sizeof(b)));
    V3D size = s->bounds.max - s->bounds.min;
    // The last number is the length of the box diagonal: a size of 3 x 4 x 12 gives 13.0.
    Item(d, root, "Dimens: [%s]  %.1f", V3Text(size, a, sizeof(a)),
         std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z));
    Item(d, root, "Root: %s", Or(s->GetRootNodeName()));
    Item(d, root, "MainLOD: %s", Or(s->GetMainLODSceneName()));
    Item(d, root, "AnimM3D: %s", s->animation ? Or(s->animation->GetName()) : "");
    Item(d, root, "FileINI: %s", s->properties ? "true" : "false");
    Item(d, root, "CollideMesh: %s", s->collisionMesh ? "true" : "false");
    const int passes = Item(d, root, "RenderPass: %Xh", s->passMask);
    // Lists only the passes whose bit is set in the scene's mask.
    for (size_t i = 0; i < sizeof(kPassBits) / sizeof(kPassBits[0]); ++i)
        if (s->passMask & kPassBits[i])
            Item(d, passes, "[%04X] %s", kPassBits[i], kPassNames[i]);
    const int mats = Item(d, root, "Materials: %d", s->materialCount);
    // A slot may be null, in which case the shader type is left blank.
    for (int i = 0; i < s->materialCount; ++i) {
        const CMaterial* m = s->materials[i];
        Item(d, mats, "%s  [stype: %s]", Or(CMaterial::Describe(m)),
             m ? Or(GetMaterialShaderTypeName(m->shaderType)) : "");
    }
    AddNodeItems(d, s);
}

// Works from the record alone, so it may run after the scene pointer has been cleared.
void ShowStatistics(HDLG d, const sSceneInfoRecord& r) {
    char text[1024];
    FormatSceneStatistics(r, text, sizeof(text));
    DialogSetItemText(d, IDC_NODOS_TEXT, text);
}

const DialogControlTemplate kNodosControls[] = {
    {IDOK, DLGC_DEFAULT_BUTTON, "OK", {330, 270, 380, 290}},
    {IDCANCEL, DLGC_BUTTON, "Cancel", {270, 270, 320, 290}},
    {IDC_NODOS_TREE, DLGC_TREE, "", {10, 10, 250, 260}},
    {IDC_NODOS_TEXT, DLGC_TEXT, "", {260, 10, 390, 260}},
};
// The last number is the length of the control table and must change with it.
const DialogTemplate kNodosDialog = {DLG_NODOS, "Nodos", 400, 300, kNodosControls, 4};

const DialogControlTemplate kMapBuildControls[] = {
    {IDOK, DLGC_DEFAULT_BUTTON, "OK", {130, 170, 180, 190}},
    {IDCANCEL, DLGC_BUTTON, "Cancel", {190, 170, 240, 190}},
    {IDC_MB_OCCLUSION, DLGC_CHECKBOX, "Occlusion", {10, 10, 120, 22}},
    {IDC_MB_VEGETATION, DLGC_CHECKBOX, "Vegetation", {10, 30, 120, 42}},
    {IDC_MB_SHADOWS, DLGC_CHECKBOX, "Shadows", {10, 50, 120, 62}},
    {IDC_MB_MULTITEXTURE, DLGC_CHECKBOX, "MultiTexture Split", {10, 70, 120, 82}},
    {IDC_MB_VCOLOR_ILUM, DLGC_CHECKBOX, "Vertex Color Ilum", {10, 90, 120, 102}},
    {IDC_MB_RESOLUTION_LABEL, DLGC_LABEL, "resolution:", {130, 10, 180, 22}},
    {IDC_MB_RESOLUTION, DLGC_EDIT, "", {185, 10, 240, 22}},
    {IDC_MB_DISTANCE_LABEL, DLGC_LABEL, "distance:", {130, 30, 180, 42}},
    {IDC_MB_DISTANCE, DLGC_EDIT, "", {185, 30, 240, 42}},
    {IDC_MB_MORE_RAYS, DLGC_CHECKBOX, "more rays", {130, 50, 240, 62}},
};
// As above, 12 must equal the number of entries in kMapBuildControls.
const DialogTemplate kMapBuildDialog = {DLG_MAP_BUILD_OPTIONS, "Map build options", 250, 200, kMapBuildControls, 12};

// The ray settings matter only with occlusion on, so their five controls follow its checkbox. This
// only greys them: OK reads the fields whatever the checkbox says.
void UpdateOcclusionEnabling(HDLG d) {
    const bool on = DialogIsChecked(d, IDC_MB_OCCLUSION);
    for (int id :
         {IDC_MB_RESOLUTION_LABEL, IDC_MB_RESOLUTION, IDC_MB_DISTANCE_LABEL, IDC_MB_DISTANCE, IDC_MB_MORE_RAYS})
        DialogEnableItem(d, id, on);
}

} // namespace

// Resumes after previous, or starts at the head of the list when it is null. A null presetPattern
// accepts any preset. On false, out is left unchanged; on true, out->preset points to text that is
// not owned by the caller.
bool FindLoadedScene(const sLoadedSceneRef* previous, const char* pattern, const char* presetPattern,
                     sLoadedSceneRef* out) {
    if (!out)
        return false;
    // The old entry is read before out is written, so previous and out may be the same object.
    const void* at = previous ? previous->entry : nullptr;
    CEscena* scene = nullptr;
    const char* preset = "";
    while ((at = NextLoadedScene(at, &scene, &preset)) != nullptr) {
        if (!scene || !WildcardMatchNoCase(Or(pattern), BaseName(scene->GetName()).c_str()))
            continue;
        if (presetPattern && !WildcardMatchNoCase(presetPattern, Or(preset)))
            continue;
        out->entry = at;
        out->scene = scene;
        out->preset = Or(preset);
        return true;
    }
    return false;
}

// Adds the descendants of node, but not node itself; null starts from the nodes without a parent
// and so covers the tree. Totals accumulate in stats. Each level scans the full node list for
// children, so the cost grows with the square of the node count. Depth rises by 2 per level:
// starting from 0, 257 levels are counted before the limit of 512 stops the recursion.
void CollectSceneStatistics(CEscena* scene, sSceneStatistics* stats, const CNodo3D* node, int depth) {
    if (!scene || !stats || depth > 512)
        return;
    for (CNodo3D* n = scene->first; n; n = n->next) {
        if (n->parent != node)
            continue;
        Add(stats, n);
        CollectSceneStatistics(scene, stats, n, depth + 2);
    }
}

// Prints the same walk to the debug output instead of returning it; a null scene prints an empty
// name.
void CollectSceneStatisticsFrom(CEscena* scene, const CNodo3D* node, int depth) {
    sSceneStatistics stats;
    CollectSceneStatistics(scene, &stats, node, depth);
    char text[512];
    FormatStatisticsBlock(stats, text, sizeof(text));
    DebugPrintf("Statistics: %s%s\n", scene ? Or(scene->GetName()) : "", text);
}

void FormatSceneStatistics(const sSceneInfoRecord& r, char* buffer, int size) {
    if (!buffer || size <= 0)
        return;
    char block[512];
    FormatStatisticsBlock(r.stats, block, sizeof(block));
    // No newline follows the dashes because the block brings its own.
    std::snprintf(buffer, size_t(size), "%s\n--------------------%s", r.counts, block);
}

// n counts from 1, and 0 or less selects every match. The result is the number of matches, not of
// windows: with 3 matches, n = 2 opens one window and n = 9 opens none, yet both return 3.
int ModelInfo(const char* pattern, int n) {
    std::vector<sLoadedSceneRef> matches = Matches(pattern);
    if (matches.empty()) {
        DebugPrintf("Modelo no encontrado: %s\n", Or(pattern));
        return 0;
    }
    std::vector<sLoadedSceneRef> chosen;
    if (n <= 0)
        chosen = matches;
    else if (n <= int(matches.size()))
        chosen.push_back(matches[size_t(n - 1)]);
    if (chosen.empty()) {
        DebugPrintf("Modelo no encontrado: %s\n", Or(pattern));
        return int(matches.size());
    }
    const int total = int(chosen.size());
    // With 6 matches the user is warned, 4 windows open, and their titles run from [1/6] to [4/6].
    const int shown = total < kMaxInfoWindows ? total : kMaxInfoWindows;
    if (total > kMaxInfoWindows) {
        char text[128];
        std::snprintf(text, sizeof(text), "Encontrados %d modelos, se muestran los %d primeros\n", total, shown);
        MessageBox(text, "Message", MB_TASKMODAL | MB_ICONWARNING);
    }
    for (int i = 0; i < shown; ++i) {
        const sLoadedSceneRef& m = chosen[size_t(i)];
        sSceneInfoRecord* r = new sSceneInfoRecord;
        r->scene = m.scene;
        // snprintf returns the length the full text would have had, even when it was cut. The
        // tests of len below therefore keep the later parts from being written past the end of the
        // title.
        int len = std::snprintf(r->title, sizeof(r->title), "Escena: \"%s\"", Or(m.scene->GetName()));
        if (m.preset[0] && len < int(sizeof(r->title)))
            len += std::snprintf(r->title + len, sizeof(r->title) - size_t(len), " [Preset:%s]", m.preset);
        if (total > 1 && len < int(sizeof(r->title)))
            std::snprintf(r->title + len, sizeof(r->title) - size_t(len), " [%d/%d]", i + 1, total);
        // Statistics and counts are taken now, while the scene is at hand; the window later shows
        // only these copies.
        CollectSceneStatistics(m.scene, &r->stats, nullptr, 0);
        FormatCounts(m.scene, r->counts, int(sizeof(r->counts)));
        for (int k = 0; k < m.scene->materialCount; ++k)
            DebugPrintf("  %s\n", Or(CMaterial::Describe(m.scene->materials[k])));
        // A created window owns the record and frees it on DLG_DESTROY, so r must not be used
        // after this call. If creation fails, nobody else frees it.
        if (!DialogCreateModeless(kNodosDialog, NodosDialogProc, r))
            delete r;
    }
    return int(matches.size());
}

bool NodosDialogProc(HDLG d, int message, int control, void* user) {
    sSceneInfoRecord* r = static_cast<sSceneInfoRecord*>(user);
    if (!r)
        return false;
    switch (message) {
    case DLG_INIT:
        SetWindowTextF(d, "%s", r->title);
        // The starting client size and control positions are kept as the base for every later
        // DLG_SIZE.
        DialogGetClientRect(d, &r->client);
        GetDlgItemRect(d, IDOK, &r->placements[INFO_OK]);
        GetDlgItemRect(d, IDCANCEL, &r->placements[INFO_CANCEL]);
        GetDlgItemRect(d, IDC_NODOS_TREE, &r->placements[INFO_TREE]);
        GetDlgItemRect(d, IDC_NODOS_TEXT, &r->placements[INFO_TEXT]);
        ShowStatistics(d, *r);
        // The scene is read here only: the window keeps texts, not the scene.
        if (r->scene)
            BuildTree(d, r->scene);
        r->scene = nullptr;
        return true;
    case DLG_SELCHANGED:
        ShowStatistics(d, *r);
        return true;
    // Offsets are taken from the starting layout, not from the last size, so rounding does not
    // build up over many resizes. The text pane gets dx - dx / 2 to keep the odd pixel: for dx =
    // 101 the tree widens by 50, and the text moves by 50 and widens by 51.
    case DLG_SIZE: {
        DlgRect now;
        DialogGetClientRect(d, &now);
        const int dx = (now.right - now.left) - (r->client.right - r->client.left);
        const int dy = (now.bottom - now.top) - (r->client.bottom - r->client.top);
        MoveDlgItem(d, IDOK, r->placements[INFO_OK], dx, dy, 0, 0);
        MoveDlgItem(d, IDCANCEL, r->placements[INFO_CANCEL], dx, dy, 0, 0);
        MoveDlgItem(d, IDC_NODOS_TREE, r->placements[INFO_TREE], 0, 0, dx / 2, dy);
        MoveDlgItem(d, IDC_NODOS_TEXT, r->placements[INFO_TEXT], dx / 2, 0, dx - dx / 2, dy);
        return true;
    }
    case DLG_COMMAND:
        if (control == IDOK || control == IDCANCEL)
            DialogClose(d);
        return true;
    case DLG_CLOSE:
        DialogDestroy(d);
        return true;
    // Ends the record's life; no later message may use r.
    case DLG_DESTROY:
        delete r;
        return true;
    default:
        return false;
    }
}

// Appends to out without clearing it. False means no match or a null out; a scene without nodes
// gives true and adds nothing.
bool ModelNodeNames(const char* pattern, std::vector<std::string>* out) {
    CEscena* s = FirstMatch(pattern);
    if (!s || !out)
        return false;
    // Depth first: each node, then its children in list order.
    struct Walk {
        // Finds children by scanning the flat list at each level. If the list holds A, B, A1 with
        // A1 below A, the names come out as A, A1, B.
        static void Below(CEscena* s, const CNodo3D* parent, int depth, std::vector<std::string>* out) {
            if (depth > 512)
                return;
            for (CNodo3D* n = s->first; n; n = n->next)
                if (n->parent == parent) {
                    out->push_back(Or(n->GetName()));
                    Below(s, n, depth + 1, out);
                }
        }
    };
    Walk::Below(s, nullptr, 0, out);
    return true;
}

// A null slot adds an empty name, so with a list that starts empty, entry i belongs to material i.
bool ModelMaterialNames(const char* pattern, std::vector<std::string>* out) {
    CEscena* s = FirstMatch(pattern);
    if (!s || !out)
        return false;
    for (int i = 0; i < s->materialCount; ++i)
        out->push_back(s->materials[i] ? Or(s->materials[i]->GetName()) : "");
    return true;
}

void CLuz::DumpActiveLights() {
    const int count = GetActiveLightCount();
    DebugPrintf("\nLuces activas: %d\n", count);
    for (int i = 0; i < count; ++i) {
        const CLuz* l = GetActiveLight(i);
        // Null entries are skipped but keep their number, so the printed indices may have gaps.
        if (!l)
            continue;
        char text[256];
        l->Describe(text, int(sizeof(text)));
        DebugPrintf("  %d %s %s\n", i, l->node ? Or(l->node->GetName()) : "", text);
    }
}

void ListModels() {
    CLuz::DumpActiveLights();
    DebugPrintf("\nEscenas:");
    int scenes = 0, animScenes = 0, animations = 0;
    CEscena* s = nullptr;
    const char* preset = "";
    // Walks the loaded list directly rather than through Matches, so animation-only scenes are
    // listed too.
    for (const void* e = NextLoadedScene(nullptr, &s, &preset); e; e = NextLoadedScene(e, &s, &preset)) {
        ++scenes;
        // The two counts overlap. One scene with nodes only, one with nodes and an animation, and
        // one with an animation only give 3 escenas (1 anim) and 2 animaciones.
        if (s->animation)
            ++animations;
        if (AnimationOnly(s))
            ++animScenes;
        DebugPrintf("\n  %s%s%s (%d refs, %d nodes)", Or(s->GetName()), preset[0] ? " preset:" : "", preset,
                    s->refCount, s->CountNodes());
    }
    int models = 0;
    DebugPrintf("\n\nModelos inactivos:");
    for (CModelo* m = FirstManagedModel(); m; m = NextManagedModel(m)) {
        ++models;
        // A negative activeIndex marks a model that is not in the active list. The total above
        // counts it either way.
        if (m->managerEntry.activeIndex < 0)
            DebugPrintf("\n  %s", Or(m->name.c_str()));
    }
    DebugPrintf("\n\nModelos activos:");
    for (int i = 0; i < ActiveModelCount(); ++i)
        if (CModelo* m = ActiveModel(i))
            DebugPrintf("\n  %s%s", Or(m->name.c_str()), m->managerEntry.visibleIndex >= 0 ? " (vis)" : "");
    DebugPrintf("\n\n%d modelos (%d render, %d vis), %d escenas (%d anim), %d animaciones\n\n", models,
                ActiveModelCount(), VisibleModelCount(), scenes, animScenes, animations);
}

// Edits the settings passed as user. They change only on an accepted OK; Cancel and closing the
// window end with 0 and leave them as they were.
bool MapBuildOptionsDialogProc(HDLG d, int message, int control, void* user) {
    sMapBuildSettings* s = static_cast<sMapBuildSettings*>(user);
    if (!s)
        return false;
    switch (message) {
    case DLG_INIT:
        DialogCheck(d, IDC_MB_OCCLUSION, s->occlusion != 0);
        DialogCheck(d, IDC_MB_VEGETATION, s->vegetation != 0);
        DialogCheck(d, IDC_MB_SHADOWS, s->shadowMesh != 0);
        DialogCheck(d, IDC_MB_MULTITEXTURE, s->multitexture != 0);
        DialogCheck(d, IDC_MB_VCOLOR_ILUM, s->vcolorIlum != 0);
        // Any nonzero numRays shows as checked, and OK then stores the checkbox state in its
        // place.
        DialogCheck(d, IDC_MB_MORE_RAYS, s->numRays != 0);
        SetDlgItemFloat(d, IDC_MB_DISTANCE, s->distRays, 1);
        SetDlgItemFloat(d, IDC_MB_RESOLUTION, s->resolution, 2);
        UpdateOcclusionEnabling(d);
        return true;
    case DLG_COMMAND:
        if (control == IDOK) {
            // Both numbers are read into locals first, so a bad entry leaves all settings
            // untouched and the dialog open for correction.
            float resolution = 0, distance = 0;
            if (!GetDlgItemFloat(d, IDC_MB_RESOLUTION, &resolution) ||
                !GetDlgItemFloat(d, IDC_MB_DISTANCE, &distance)) {
                DebugPrintf("Map build options: resolution and distance must be numbers\n");
                return true;
            }
            s->occlusion = DialogIsChecked(d, IDC_MB_OCCLUSION);
            s->vegetation = DialogIsChecked(d, IDC_MB_VEGETATION);
            s->shadowMesh = DialogIsChecked(d, IDC_MB_SHADOWS);
            s->multitexture = DialogIsChecked(d, IDC_MB_MULTITEXTURE);
            s->vcolorIlum = DialogIsChecked(d, IDC_MB_VCOLOR_ILUM);
            s->numRays = DialogIsChecked(d, IDC_MB_MORE_RAYS);
            s->resolution = resolution;
            s->distRays = distance;
            DialogEnd(d, IDOK);
        } else if (control == IDCANCEL) {
            DialogEnd(d, 0);
        } else {
            // Any other command may be a click on the occlusion checkbox, so the dependent
            // controls are refreshed.
            UpdateOcclusionEnabling(d);
        }
        return true;
    case DLG_CLOSE:
        DialogEnd(d, 0);
        return true;
    default:
        return false;
    }
}

// The procedure gets the shared settings object itself, so an accepted OK takes effect without
// copying anything back.
int ShowMapBuildOptions() {
    return DialogRunModal(kMapBuildDialog, MapBuildOptionsDialogProc, &GetMapBuildSettings());
}

// 57.29578 is 180 / pi: a component of 1.570796 becomes about 90.
V3D RadiansToDegrees(const V3D& v) {
    return V3D(v.x * 57.29578f, v.y * 57.29578f, v.z * 57.29578f);
}

// The text lives in one static buffer: the next call overwrites it, and calls from several threads
// would collide. Colour 255 128 0 255 at intensity 1.5 gives "255 128 0 255 1.500000 (rgbai)"; a
// null light gives an empty text.
const char* FormatLightColour(const CLuz* light) {
    static char text[64];
    if (!light) {
        text[0] = 0;
        return text;
    }
    const sColorIntensity& c = light->colour;
    std::snprintf(text, sizeof(text), "%d %d %d %d %f (rgbai)", c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3],
                  double(c.intensity));
    return text;
}
