// Scene and model debug displays: the model display, the node display, the
// light display and the portal display, drawn with the debug shapes and the
// 3D debug font of the render device.
#include "Engine3d/Engine/DebugDisplays.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "FileSys/FilePak/StdFile.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstring>

namespace {

// Draws boxes, axes, labels and trajectories for models, nodes, lights and portals, as far as the
// settings in one shared struct ask for them. DrawModelsDebug walks the active models;
// CModelo::DrawDebug hands on to the chosen lod model or to the scene's nodes, and
// CNodo3D::DrawDebug to its draw object and node effect. Portals take their own path through
// DrawPortalsDebug. DV has to be bound before the settings below, because they take the addresses
// of its fields.
ModelDebugVars& DV = GetModelDebugVars();
// The setting's name is made from the field's name, so a new entry needs a field spelled the same
// way in ModelDebugVars.
#define DEBUG_INT(name, text) cIGvar name##Gvar(#name, &DV.name, 0, text)
DEBUG_INT(R_ShowModelBox, "Show model bounding box (0/1/2/3/4)");
DEBUG_INT(R_ShowModelPos, "Show model position (0/1/2)");
DEBUG_INT(R_ShowModelSector, "Show model sector (0/1/2)");
DEBUG_INT(R_ShowLocalBox, "Show nodes hierarchy and bbox (0/1)");
DEBUG_INT(R_ShowLBoxPath, "Show nodes hierarchy and bbox (trajectory)");
DEBUG_INT(R_ShowLBoxMTr, "Show nodes hierarchy and bbox (force transform)");
// Both id limits are inclusive and 0 switches a limit off: min 10 with max 20 draws the nodes with
// ids 10 to 20.
DEBUG_INT(R_ShowLBoxMin, "Show nodes hierarchy and bbox (min. node)");
DEBUG_INT(R_ShowLBoxMax, "Show nodes hierarchy and bbox (max. node)");
DEBUG_INT(R_ShowLBoxDepth, "Show nodes hierarchy and bbox (max. depth)");
DEBUG_INT(R_ShowLights, "Show lights (0/1)");
DEBUG_INT(R_ShowNodeFX, "Show node effects (0/1)");
DEBUG_INT(R_ShowModelNotVis, "Show debug info for not visible models (0/1)");
#undef DEBUG_INT
cSGvar R_ShowLBoxNameGvar("R_ShowLBoxName", "", 0, "Show nodes hierarchy and bbox (filter)");
cSGvar R_ShowModelNameGvar("R_ShowModelName", "", 0, "Show debug info for models (name filter)");

constexpr float kRadToDeg = 57.29578f;

const char* Or(const char* text) {
    return text ? text : "";
}

// The filter is tested first, so a null name matters only when a pattern is set; it is then
// matched as an empty string.
bool Passes(const char* filter, const char* name) {
    return !filter || !filter[0] || WildcardMatchNoCase(filter, Or(name));
}

// The model shown this frame: in the visible list.
bool ShownThisFrame(const CModelo* m) {
    return m->managerEntry.visibleIndex >= 0;
}

// A name without one of the three lod parts, such as "tree.mesh", falls through to the last
// colour, while "tree.lod2.mesh" gives 0xFF0000.
uint32_t LodColour(const char* name) {
    if (WildcardMatchNoCase("*.lod3.*", name))
        return 0xFFFF00;
    if (WildcardMatchNoCase("*.lod2.*", name))
        return 0xFF0000;
    if (WildcardMatchNoCase("*.lod1.*", name))
        return 0x0000FF;
    return 0x00FF00;
}

// Angle (radians) and axis of a rotation matrix.
float AxisAngle(const M4D& r, V3D* axis) {
    // The trace of a rotation is 1 + 2·cos(angle): a quarter turn has trace 1, so c is 0 and the
    // angle 90 degrees. The clamp keeps a trace that rounding pushed just past 3 from making acos
    // return NaN.
    float trace = r.m[0] + r.m[5] + r.m[10];
    float c = std::fmax(-1.0f, std::fmin(1.0f, (trace - 1.0f) * 0.5f));
    float angle = std::acos(c);
    // The differences across the diagonal give the axis scaled by 2·sin(angle). Without rotation
    // that length is 0, so the x axis stands in instead of a division by zero.
    V3D a(r.m[6] - r.m[9], r.m[8] - r.m[2], r.m[1] - r.m[4]);
    float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    *axis = len > 1e-6f ? V3D(a.x / len, a.y / len, a.z / len) : V3D(1, 0, 0);
    return angle;
}

// The node itself counts, so a root has depth 1 and a depth limit of 1 leaves just the roots.
int Depth(const CNodo3D* n) {
    int d = 0;
    for (; n; n = n->parent)
        ++d;
    return d;
}

const char* AnimName(const sAnimInstance* a) {
    return a && a->scene ? Or(a->scene->GetName()) : "[none]";
}

// Indexed by animation channel, so the text lines of one channel share a colour.
const uint32_t kChannelColours[4] = {0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000};

// Channel 0's trajectory of a node: one line per frame, alternating colours.
void DrawTrajectory(CModelo* model, int nodeIndex, bool root, uint32_t c0, uint32_t c1, int detail) {
    // A path needs at least two frames; a still pose or an idle channel draws nothing.
    sAnimInstance* a = model->channels[0].current;
    if (!a || a->player.frameCount <= 1)
        return;
    const int first = a->player.firstFrame, count = a->player.frameCount;
    M4D m;
    GetNodeMatrixAtTime(&m, model, float(first), nodeIndex);
    V3D origin = m.GetTranslation();
    V3D previous = origin;
    for (int f = 1; f < count; ++f) {
        GetNodeMatrixAtTime(&m, model, float(first + f), nodeIndex);
        V3D p = m.GetTranslation();
        // The root's path is moved so that its first frame falls on the model's present position.
        // With a first frame at x 10, a later one at x 12 and the model at x 100, the segment ends
        // at x 102. Other nodes' paths are drawn where the sampled matrices put them.
        if (root)
            DrawDebugLine(previous - origin + model->position, p - origin + model->position, (f & 1) ? c0 : c1);
        else
            DrawDebugLine(previous, p, (f & 1) ? c0 : c1);
        // Ten steps inside the frame interval show how the pose moves between whole frames: with
        // first 0, f 3 and k 5 the sample is at 2.5. The root path is requested with detail 1, so
        // this part runs for node paths alone.
        if (detail >= 2) {
            V3D fine = previous;
            for (int k = 1; k <= 10; ++k) {
                M4D s;
                GetNodeMatrixAtTime(&s, model, float(first + f - 1) + k * 0.1f, nodeIndex);
                DrawDebugLine(fine, s.GetTranslation(), 0x808080);
                if (detail >= 4)
                    DrawDebugSphere(s.GetTranslation(), 1.0f, 0x808080, 4, 0);
                fine = s.GetTranslation();
            }
        }
        // Continues the last step by its own length beyond p, which makes direction and speed per
        // frame visible.
        if (detail >= 3)
            DrawDebugLine(p, p + (p - previous), 0xFFFF00);
        previous = p;
    }
}

} // namespace

ModelDebugVars& GetModelDebugVars() {
    // A function-local static is built on the first call, so the settings exist even when another
    // file's static initialiser asks for them first.
    static ModelDebugVars vars;
    return vars;
}

const char* GetShowLBoxName() {
    return R_ShowLBoxNameGvar.GetValue();
}
const char* GetShowModelName() {
    return R_ShowModelNameGvar.GetValue();
}
// A null pattern is stored as the empty one, which removes the filter.
bool SetShowLBoxName(const char* pattern) {
    return R_ShowLBoxNameGvar.SetValue(Or(pattern));
}
bool SetShowModelName(const char* pattern) {
    return R_ShowModelNameGvar.SetValue(Or(pattern));
}

// The name filters, the id and depth limits and R_ShowModelNotVis merely refine a display; set
// alone they leave it off.
bool IsModelDebugDisplayOn() {
    return DV.R_ShowModelBox || DV.R_ShowModelPos || DV.R_ShowModelSector || DV.R_ShowLocalBox || DV.R_ShowLights ||
           DV.R_ShowNodeFX;
}

void GetNodeMatrixAtTime(M4D* out, CModelo* model, float time, int nodeIndex) {
    if (!out)
        return;
    // Written before the model is tested, so a caller with a null model still gets a usable
    // matrix.
    out->SetIdentity();
    if (!model)
        return;
    // Works on a copy of the pose. Only the sample of channel 0 is replaced, so the other channels
    // keep what was captured and the model's own pose fields are not written here.
    CModelPose pose;
    model->CapturePose(&pose);
    // Rounding down keeps the fraction in 0 to 1 on both sides of zero: 12.25 becomes frame 12 and
    // 0.25, while -0.25 becomes frame -1 and 0.75.
    float whole = std::floor(time);
    pose.samples[0].currentFrame = int32_t(whole);
    pose.samples[0].currentFraction = time - whole;
    model->GetNodeMatrix(out, nodeIndex, nullptr, &pose, false);
}

void DrawModelsDebug() {
    if (!IsModelDebugDisplayOn())
        return;
    for (int i = 0; i < ActiveModelCount(); ++i)
        if (CModelo* m = ActiveModel(i))
            m->DrawDebug();
}

void CModelo::PrintSectorInfo(int x, int y) {
    sectorRecord.DrawDebug2D(x, y, visible);
}

void CModelo::DrawDebug() {
    if (!scene)
        return;
    // A lod model, with lodParent set, skips this test and the name filter. When its parent hands
    // the call on, the parent has already passed both, and the lod's own name need not match the
    // pattern.
    if (!ShownThisFrame(this) && !DV.R_ShowModelNotVis && !lodParent)
        return;
    if (!Passes(GetShowModelName(), name.c_str()) && !lodParent)
        return;
    if (DV.R_ShowModelSector)
        sectorRecord.DrawDebug3D(position, DV.R_ShowModelSector == 2, false);
    // lodLevel counts from 1 and 0 means this model itself: level 2 uses lods[1]. The lod model
    // then draws all that follows in place of this one. An empty lod slot falls back to this
    // model.
    if (lodLevel > 0 && lodLevel <= lodCount && lods[lodLevel - 1]) {
        lods[lodLevel - 1]->DrawDebug();
        return;
    }
    // For the light display alone the node walk is skipped when the model has no lights. Without a
    // node table the nodes get a null entry and use their own world matrix.
    if (DV.R_ShowLocalBox || DV.R_ShowNodeFX || (DV.R_ShowLights && hasLights))
        for (CNodo3D* n = scene->first; n; n = n->next)
            n->DrawDebug(nodeTable ? GetEntry(n->nodeIndex) : nullptr);
    // From here on either setting brings the boxes and axes; their values then choose the text.
    if (!DV.R_ShowModelBox && !DV.R_ShowModelPos)
        return;

    const M4D& base = pose.baseMatrix;
    const BBox3D& b = scene->bounds;
    const BBox3D& v = scene->visibleBounds;
    // The full bounds get a box of their own only when they differ from the visible bounds, since
    // two equal boxes would lie on top of each other.
    if (b.min.x != v.min.x || b.min.y != v.min.y || b.min.z != v.min.z || b.max.x != v.max.x || b.max.y != v.max.y ||
        b.max.z != v.max.z)
        DrawWireBox(base, b.min, b.max, 0x808080);
    DrawWireBox(base, v.min, v.max, 0xFFFFFF);
    DrawDebugAxes(position, 20, 0xFFFF00);
    DrawAxesTransformed(base, V3D(0, 0, 0), 20);

    const char* nm = Or(name.c_str());
    // Serves as a text cursor: each further line lowers y by 10 world units, and the blocks below
    // go on from where the last one stopped.
    V3D text = position;
    if (DV.R_ShowModelPos == 2) {
        V3D c;
        GetBoundCenter(&c);
        DrawDebugSphere(c, boundRadius, 0x00FFFF, 12, 0);
        // The visibility sphere appears when the model has a radius or a node for it, beside the
        // bounding sphere drawn above.
        if (visibilityRadius != 0.0f || visibilityNode) {
            GetVisibilityCenter(&c);
            DrawDebugSphere(c, GetVisibilityRadius(), 0xFF00FF, 12, 0);
        }
        DebugFontPrint3D(text, 0xFFFFFF, "%s", nm);
        text.y -= 10;
        DebugFontPrint3D(text, 0xFFFFFF, "%.6f %.6f %.6f", position.x, position.y, position.z);
        text.y -= 10;
        DebugFontPrint3D(text, 0xFFFFFF, "%.2f %.2f %.2f", rotation.x * kRadToDeg, rotation.y * kRadToDeg,
                         rotation.z * kRadToDeg);
    } else if (DV.R_ShowModelBox > 1) {
        // Reached when the position setting is not 2, because that display has already printed the
        // name.
        DebugFontPrint3D(text, 0xFFFFFF, "%s", nm);
    }
    if (DV.R_ShowModelPos == 4) {
        M4D r;
        M4DFromEuler(&r, V3D(-rotation.x, -rotation.y, -rotation.z));
        V3D axis;
        float angle = AxisAngle(r, &axis);
        // The position is printed in the order x, z, y, unlike the display for value 2.
        DebugFontPrint3D(text, 0xFFFFFF, "[%.2f, %.2f, %.2f]", position.x, position.z, position.y);
        text.y -= 10;
        DebugFontPrint3D(text, 0xFFFFFF, "angleaxis %.2f [%f, %f, %f]", angle * kRadToDeg, axis.x, axis.y, axis.z);
    }
    if (DV.R_ShowModelPos == 3) {
        DebugFontPrint3D(text, LodColour(nm), "%s", nm);
        text.y -= 10;
        DebugFontPrint3D(text, 0xFFFFFF, "[%d %d %02X %02X]", int(lodLevel), lodCount, scene->passMask & 0xFF,
                         pose.changeFlags >> 16);
        text.y -= 10;
        DebugFontPrint3D(text, 0xFFFFFF, "[%d %d %d %d]", scene->materialCount, scene->CountTriangles(),
                         scene->CountLights(), scene->CountNodes());
        // This line is left out when all three values are zero, which keeps the text short for
        // plain models.
        if (useDrawList || skinCount || animCount) {
            text.y -= 10;
            DebugFontPrint3D(text, 0xFFFFFF, "[%d %d %d]", useDrawList ? 1 : 0, skinCount, animCount);
        }
    }
    // Adds three lines for each channel with a current animation: state and weights, the current
    // animation with its time, and the previous one, where a missing animation prints "[none]" and
    // 0.00.
    if (DV.R_ShowModelBox > 2) {
        for (int c = 0; c < 4; ++c) {
            const sAnimChannel& ch = channels[c];
            if (!ch.current)
                continue;
            text.y -= 10;
            DebugFontPrint3D(text, kChannelColours[c], "%d %d %.2f %.2f %d %d", c, ch.current->player.state, ch.weight,
                             ch.blendWeight, int(ch.morphFrame), int(ch.previousMorphFrame));
            text.y -= 10;
            DebugFontPrint3D(text, kChannelColours[c], "%s %.2f", AnimName(ch.current), ch.current->player.time);
            text.y -= 10;
            DebugFontPrint3D(text, kChannelColours[c], "%s %.2f", AnimName(ch.previous),
                             ch.previous ? ch.previous->player.time : 0.0f);
        }
    }
    // Traces node 0 as the root, so the path starts at the model's position.
    if (DV.R_ShowModelBox == 4)
        DrawTrajectory(this, 0, true, 0x00FF00, 0x0000FF, 1);
}

bool CNodo3D::DrawDebug(CNodoR* entry) {
    bool shown = false;
    // The object and the node effect are drawn before the hierarchy filters are looked at, so id,
    // depth and name limits do not hide them. The result tells whether something was drawn.
    if (IObjeto3D* o = GetDrawObject(entry)) {
        o->DrawDebug(entry);
        shown = true;
    }
    // "R_ShowNodeFX" is the node effects' own debug level (1 to 5).
    if (DV.R_ShowNodeFX && entry && entry->nodeEffect) {
        entry->nodeEffect->DebugDraw(entry);
        shown = true;
    }
    if (!DV.R_ShowLocalBox)
        return shown;
    if ((DV.R_ShowLBoxMin && id < DV.R_ShowLBoxMin) || (DV.R_ShowLBoxMax && id > DV.R_ShowLBoxMax))
        return shown;
    if (DV.R_ShowLBoxDepth && Depth(this) > DV.R_ShowLBoxDepth)
        return shown;
    if (!Passes(GetShowLBoxName(), GetName()))
        return shown;

    // A copy, because the forced transform below may replace it. With an entry the model's
    // per-node matrix is used, otherwise the node's own.
    M4D m = entry ? entry->world : world;
    // Computes the matrix afresh from the model's current pose instead of taking the stored one.
    // The line to the parent still starts at the parent entry's stored matrix.
    if (DV.R_ShowLBoxMTr && entry && entry->model)
        entry->model->GetNodeMatrix(&m, nodeIndex, nullptr, &entry->model->pose, false);
    const V3D origin = m.GetTranslation();
    DebugDrawRing(origin, 50, 0x808080);
    if (entry && parent)
        if (CNodoR* pe = entry->GetParentEntry())
            DrawDebugLine(pe->world.GetTranslation(), origin, 0xFFFFFF);
    if (entry && entry->modifier && entry->modifier->kind) {
        DebugDrawAxisMarker(origin, 16, 0xFFFFFF);
        DrawAxesColoured(m, V3D(0, 0, 0), 8, 0xFF00FF);
        BBox3D box;
        if (GetMeshBounds(nullptr, &box, 0, entry))
            DrawWireBox(m, box.min, box.max, 0x00FF00);
    }
    DebugDrawAxisMarker(origin, 5, 0xFFFFFF);
    const uint32_t type = GetObjectType();
    // The hierarchy setting mixes exact values and thresholds: 3 adds this text, 2 and above the
    // box, 4 a label in the box, and above 4 the values further down.
    if (DV.R_ShowLocalBox == 3)
        DebugFontPrint3D(origin, (flags & NODO_UNUSED) ? 0x808080 : 0xFFFFFF, "%s [%04X]", Or(GetName()),
                         type & 0xFFFFFF);
    if (DV.R_ShowLocalBox >= 2) {
        BBox3D box;
        if (GetMeshBounds(nullptr, &box, 0, entry)) {
            DrawWireBox(m, box.min, box.max, 0xFFFF00);
            if (DV.R_ShowLocalBox == 4) {
                // The centre is taken in the node's space and transformed afterwards, so the label
                // sits in the middle of the drawn box even when the node is rotated.
                V3D centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                           (box.min.z + box.max.z) * 0.5f);
                V3D at;
                M4DTransformPoint(&at, centre, m);
                DebugFontPrint3D(at, type == OBJ3D_MALLAD3D ? 0xFF0000 : 0xFF00FF, "%s", Or(GetName()));
            }
        }
    }
    // These values come from the model's entry, so a node drawn without one shows none of them.
    if (DV.R_ShowLocalBox > 4 && entry) {
        V3D at = origin;
        uint8_t vis = 0;
        bool hasVis = GetAnimatedVisibility(&vis);
        DebugFontPrint3D(at, hasVis ? 0x00FF00 : 0x808080, "%d", int(vis));
        float params[8];
        if (entry->model && entry->SampleUserParams(params, &entry->model->pose)) {
            for (int i = 0; i < 8; ++i) {
                // Clamped for the bar alone: a parameter of 0.5 gives a bar 5 units high and 3.0
                // stops at 10. The bars stand 2 units apart, and the text at the next level prints
                // the unclamped numbers.
                float t = std::fmax(0.0f, std::fmin(1.0f, params[i]));
                V3D bar = origin + V3D(float(i) * 2.0f, 0, 0);
                DrawDebugLine(bar, bar + V3D(0, 10.0f * t, 0), ColorLerp(0xFFA000, 0xFFFF00, t));
            }
            if (DV.R_ShowLocalBox > 5) {
                at.y -= 10;
                DebugFontPrint3D(at, 0xFFFFFF, "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f", params[0], params[1],
                                 params[2], params[3], params[4], params[5], params[6], params[7]);
            }
        }
        if (DV.R_ShowLocalBox == 6) {
            at.y -= 10;
            DebugFontPrint3D(at, 0xFFFFFF, "%s", Or(GetName()));
        }
    }
    // Nodes without a track in channel 0 are skipped. The setting's value is passed on as the
    // detail: 2 adds the steps between frames, 3 the extrapolated line, 4 the small spheres.
    if (DV.R_ShowLBoxPath && entry && entry->model && GetChannelTrack(0))
        DrawTrajectory(entry->model, nodeIndex, false, 0xADFF2F, 0xADD8E6, DV.R_ShowLBoxPath);
    return true;
}

void CLuz::DrawDebug(CNodoR* entry) {
    // Both low enable bits must be set; a light with one of them is not shown.
    if (!DV.R_ShowLights || (enableBits & 0x3) != 0x3)
        return;
    const uint32_t colour = visible ? 0xFFFFFF : 0x800000;
    const V3D at = GetWorldPosition();
    // Value 1 keeps the view sparse: only multi-sector lights get a label, the name of their
    // sector.
    if (DV.R_ShowLights == 1) {
        if (multiSector)
            DebugFontPrint3D(at, colour, "%s", GetSectorName(sector));
    } else {
        const char* lbl = Or(label.c_str());
        if (lbl[0])
            DebugFontPrint3D(at + V3D(0, 20, 0), colour, "(%s)", lbl);
        // A model's light copy has no node of its own: the entry names it.
        const CNodo3D* owner = entry && entry->node ? entry->node : node;
        DebugFontPrint3D(at, colour, "%s (%s) [%s,%d]", owner ? Or(owner->GetName()) : "", lbl, KindName(), sector);
    }
    // Above 2 the light's reach is drawn: a spot gets a cone, with a second one where attenuation
    // starts, a box light its box, and the others a sphere of the light's range.
    if (DV.R_ShowLights > 2) {
        if (kind == KIND_SPOT) {
            const V3D dir = GetWorldDirection();
            DrawDebugLine(at, at + dir * range, 0xFFFF00);
            if (attenuationStart > 0)
                DrawWireCone(world, attenuationStart, falloff, colour);
            DrawWireCone(world, range, falloff, colour);
        } else if (boxLight) {
            // The box is centred on the light: a size of 8 along x runs from -4 to 4 in the
            // light's space. From value 4 the world-space bounds are drawn too.
            DrawWireBox(world, boxSize * -0.5f, boxSize * 0.5f, colour);
            if (DV.R_ShowLights >= 4)
                DrawDebugBox(boxWorldBounds.min, boxWorldBounds.max, colour);
        } else {
            DrawDebugSphere(at, range, colour, 12, 0);
        }
    }
    if (DV.R_ShowLights == 2 && range > 0)
        DebugDrawAxisMarker(at, 100, colour);
    if (DV.R_ShowLights >= 4)
        DebugFontPrint3D(at - V3D(0, 10, 0), colour, "(D %.02f) - (L %.02f) (S %.02f)", cameraDistance, lightAttDist,
                         shadowAttDist);
}

void DrawPortalsDebug() {
    // Without a world the scene passed on is null, which DrawScenePortalsDebug accepts and
    // ignores.
    CMundo* world = GetWorld3D();
    DrawScenePortalsDebug(world ? world->levelScene : nullptr);
}

void DrawScenePortalsDebug(CEscena* scene) {
    if (R_ShowPortals.GetValue() == 0 || !scene)
        return;
    for (CNodo3D* node = scene->first; node; node = node->next) {
        // The type is compared before the cast, so other objects are never read as portals; a
        // portal node without an object gives null and is skipped.
        CPortal* p = node->GetObjectType() == OBJ3D_PORTAL ? static_cast<CPortal*>(node->object) : nullptr;
        if (!p)
            continue;
        if (p->sectorNodeA && p->sectorNodeB) {
            int a = FindSectorOfNode(p->sectorNodeA), b = FindSectorOfNode(p->sectorNodeB);
            // One visible side is enough to draw the portal.
            if (!IsSectorVisible(a) && !IsSectorVisible(b))
                continue;
            // The end-sector state is set only while the state is still 0, so one set earlier
            // wins. It is put back to 0 after drawing, so it counts for a single draw.
            if (p->debugState == 0 && (IsEndSector(a) || IsEndSector(b)))
                p->debugState = 3;
            p->DrawDebug(nullptr);
            p->debugState = 0;
        } else {
            // A portal missing a sector node has no sectors to test, so it is drawn whatever is
            // visible, marked by state 1.
            p->debugState = 1;
            p->DrawDebug(nullptr);
        }
    }
}
