/*
 * Breaks panes of glass that are kept as particles. Begin loads a particle system, and Build or
 * BuildFromModel then adds one glass emitter per pane, holding a single piece of level 0. A break
 * finds the piece a segment crosses, replaces it through Shatter or SubdivideQuad with smaller
 * pieces one level deeper, and releases those near the hit with an Explode method, which passes
 * over level 0. SetParam turns text commands into these calls for the panes in use. The emitter
 * handles refer to the particle system, so they are deleted before it.
 */
#include "Fx/Engine/Effects/EffectGlass.h"

#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/Spline.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// A lower bound: released pieces get this value plus a random part of up to 1, so 10 gives life
// times from 10 to 11.
cFGvar MinGlassLifeTime("MinGlassLifeTime", 10.0f, 0, "Tiempo mínimo de vida para las partículas de cristal");
// Read in Init only, so a new pattern is heard after the next Init, while the volume below is read
// at each break.
cSGvar GlassSound("GlassSound", "cristal_broke%d", 0, "Glass Sound");
cFGvar GlassSoundVol("GlassSoundVol", 1.0f, 0, "Glass Sound Volume");

namespace Effects {
namespace {

// Owns the handle, not the piece: letting it go out of scope leaves the piece in its emitter, and
// only DeleteParticle takes a piece away.
typedef std::unique_ptr<CParticleGlassHandle> PiecePtr;

// Counts on Rand() staying within 0 to 32767, which gives 0 to 1 with both ends possible.
float R() {
    return float(Rand()) / 32767.0f;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// A zero vector stays zero, so coinciding points in the splitting code give no direction instead
// of a division by zero.
V3D Unit(const V3D& v) {
    return v.Normalized();
}

V3D Mid(const V3D& a, const V3D& b) {
    return 0.5f * (a + b);
}

float TriArea(const V3D& a, const V3D& b, const V3D& c) {
    float area = 0;
    TriangleNormalArea(a, b, c, nullptr, &area, nullptr);
    return area;
}

struct Vertex {
    V3D p;
    float u = 0, v = 0;
};

// The piece's vertices in its own space (at most the piece limit).
int ReadPiece(const CParticleGlassHandle* piece, Vertex* out) {
    int n = 0;
    for (PS::PtrList::Node* node = piece->GetPoints().First(); node && n < CEffectGlass::kMaxPieceVertices;
         node = node->next) {
        const auto* point = static_cast<const PS::CParticlePointList_Point*>(node->value);
        out[n].p = point->Position;
        out[n].u = point->u;
        out[n].v = point->v;
        ++n;
    }
    return n;
}

// The convex outline of the vertices, in outline order, and its area.
int Hull(const Vertex* v, int n, Vertex* out, float* area) {
    *area = 0;
    if (n < 1)
        return 0;
    // The outline is found from bare positions and returned as indices, through which the full
    // vertices are copied, so u and v stay with their corners. Vertices inside the outline drop
    // out, so the count may be less than n.
    V3D points[CEffectGlass::kMaxPieceVertices];
    int indices[CEffectGlass::kMaxPieceVertices];
    for (int i = 0; i < n; ++i)
        points[i] = v[i].p;
    const int count = ConvexOutline(points, n, indices, area, nullptr);
    for (int i = 0; i < count; ++i)
        out[i] = v[indices[i]];
    return count;
}

// The piece laid flat through its normal; u and v follow the flattened x and
// y between the outline's extremes.
struct PlanarMap {
    V3D angles;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, umin = 0, umax = 0, vmin = 0, vmax = 0;

    // The plane comes from the first three outline vertices, so both callers turn away outlines of
    // fewer than three before they get here. The extremes are measured after flattening, in the
    // same space At uses.
    void Setup(const Vertex* hull, int n) {
        V3D normal;
        float area = 0;
        if (n >= 3)
            TriangleNormalArea(hull[0].p, hull[1].p, hull[2].p, &normal, &area, nullptr);
        V3DToAngles(&angles, normal);
        for (int i = 0; i < n; ++i) {
            const V3D f = Flat(hull[i].p);
            if (i == 0) {
                xmin = xmax = f.x;
                ymin = ymax = f.y;
                umin = umax = hull[i].u;
                vmin = vmax = hull[i].v;
                continue;
            }
            xmin = std::min(xmin, f.x);
            xmax = std::max(xmax, f.x);
            ymin = std::min(ymin, f.y);
            ymax = std::max(ymax, f.y);
            umin = std::min(umin, hull[i].u);
            umax = std::max(umax, hull[i].u);
            vmin = std::min(vmin, hull[i].v);
            vmax = std::max(vmax, hull[i].v);
        }
    }
    V3D Flat(const V3D& p) const {
        V3D out;
        V3DRotateEulerInverse(&out, p, angles);
        return out;
    }
    // A piece without extent along an axis keeps that axis' lowest value.
    Vertex At(const V3D& p) const {
        // Interpolates each texture axis on its own. With x from -50 to 50 and u from 0 to 1, a
        // point at x = 25 gets u = 0 + 1 * 75 / 100 = 0.75. New vertices thus continue the picture
        // of the piece they are cut from.
        const V3D f = Flat(p);
        Vertex out;
        out.p = p;
        out.u = xmax > xmin ? umin + (umax - umin) * (f.x - xmin) / (xmax - xmin) : umin;
        out.v = ymax > ymin ? vmin + (vmax - vmin) * (f.y - ymin) / (ymax - ymin) : vmin;
        return out;
    }
};

// A new piece beside the one being split: its vertices (in the split piece's
// space) go to the world, the shape is finished, the life span copied and
// the level one deeper. Null when the emitter had no room.
CParticleGlassHandle* NewPiece(CParticleGlassEmitterHandle* emitter, const CParticleGlassHandle* split,
                               const Vertex* vertices, int count) {
    CParticleGlassHandle* piece = emitter->EmitParticle();
    if (!piece)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        PS::CParticlePointList_Point point;
        // The two pieces have different spaces of their own, so positions pass through the world.
        // That needs the split piece to be still in place, which is why callers delete it last.
        point.Position = split->LocalToWorld(vertices[i].p);
        point.u = vertices[i].u;
        point.v = vertices[i].v;
        piece->AddPoint(point);
    }
    piece->SetUpFromPoints();
    // A shard too small to keep is marked for its emitter to retire: a
    // resting life span copied over the mark would keep it for good.
    if (piece->GetLife() < CParticleGlassHandle::GetEndlessLife())
        piece->SetLifeTime(split->GetLifeTime());
    // An intact pane has level 0 and its first fragments level 1. The Explode methods use this to
    // tell broken glass from panes that still stand.
    piece->SetLevel(split->GetLevel() + 1);
    return piece;
}

// Swaps the resting life span for a finite one and starts it from 0, so the piece both moves and
// ages from here on.
void SetFree(CParticleGlassHandle* piece, const V3D& velocity, float lifeTime) {
    piece->SetLife(0);
    piece->SetLifeTime(lifeTime);
    piece->SetVelocity(velocity);
}

// Within the radius of the point (taken into the piece's space).
bool NearAnyVertex(const CParticleGlassHandle* piece, const V3D& point, float radius) {
    // Converts the one point instead of every vertex. Only vertices count: a large piece whose
    // middle is close to the point but whose corners lie beyond the radius is not near.
    const V3D local = piece->WorldToLocal(point);
    for (PS::PtrList::Node* node = piece->GetPoints().First(); node; node = node->next) {
        const auto* p = static_cast<const PS::CParticlePointList_Point*>(node->value);
        if ((p->Position - local).Length() < radius)
            return true;
    }
    return false;
}

// The sound's name from the configured pattern: its first "%d" becomes the
// number and any other '%' is kept as written, so a pattern set from the
// console never reaches a printf format.
void SoundName(const char* pattern, int number, char* out, size_t size) {
    // "cristal_broke%d" with 3 gives "cristal_broke3". The result goes out through a fixed "%s"
    // and is cut to the buffer's size, terminator included.
    std::string name;
    bool replaced = false;
    for (const char* c = pattern ? pattern : ""; *c; ++c) {
        if (!replaced && c[0] == '%' && c[1] == 'd') {
            name += std::to_string(number);
            replaced = true;
            ++c;
        } else {
            name += *c;
        }
    }
    std::snprintf(out, size, "%s", name.c_str());
}

struct ModelSample {
    CMallaD3D* mesh;
    int index;
};

// The node whose mesh chain holds the part (-1 when none does).
int NodeOfMesh(CModelo* model, const CMallaD3D* mesh) {
    // One node may hold several mesh parts linked through next, so the whole chain is searched.
    // The cast is valid only after the type check, since object may be something other than a
    // mesh.
    if (!model || !mesh)
        return -1;
    for (int i = 0; i < model->nodeCount; ++i) {
        CNodo3D* node = model->nodeTable[i].node;
        if (!node || node->GetObjectType() != OBJ3D_MALLAD3D)
            continue;
        for (const CMallaD3D* m = static_cast<const CMallaD3D*>(node->object); m; m = m->next)
            if (m == mesh)
                return i;
    }
    return -1;
}

} // namespace

CEffectGlass::~CEffectGlass() {
    // The handles go first, while the system they refer to still exists.
    DeleteEmitterHandles();
    for (sSoundEmitter& s : breakSounds)
        s.Stop();
    delete particles;
}

// Leaves emitterCount alone, so after End the entries below it are null. The methods that take an
// emitter test for that, as does ForwardEmitterValue.
void CEffectGlass::DeleteEmitterHandles() {
    for (CParticleGlassEmitterHandle*& e : emitters) {
        delete e;
        e = nullptr;
    }
}

// Loads no particle system, since that one is named in Begin. The sounds are numbered from 1, and
// a name longer than 63 characters is cut.
bool CEffectGlass::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = kEffectForever;
    DeleteEmitterHandles();
    const char* pattern = GlassSound.GetValue();
    for (int i = 0; i < kBreakSounds; ++i) {
        char name[64];
        SoundName(pattern, i + 1, name, sizeof(name));
        breakSounds[i].SetSound(name);
    }
    return true;
}

// params names the particle system file. On failure particles stays null, and AddPane then refuses
// every pane, so a failed Begin leaves an effect without glass.
bool CEffectGlass::Begin(const char* params) {
    CEffectBase::Begin(params);
    DeleteEmitterHandles();
    emitterCount = 0;
    delete particles;
    particles = nullptr;
    if (!params || !*params) {
        DebugPrintf("Effects CEffectGlass::Begin - no particle system named\n");
        return false;
    }
    particles = new IParticleSystem;
    if (!particles->ParseFromXML(params)) {
        DebugPrintf("Effects CEffectGlass::Begin - %s could not be loaded\n", params);
        delete particles;
        particles = nullptr;
        return false;
    }
    EnsureInstance(particles);
    particles->SetActive(true);
    return true;
}

bool CEffectGlass::End() {
    CEffectBase::End();
    // The system is only switched off here; the next Begin, Release or the destructor deletes it.
    // The panes cannot be reached any more once their handles are gone.
    if (particles)
        particles->SetActive(false);
    DeleteEmitterHandles();
    return true;
}

void CEffectGlass::Release() {
    DeleteEmitterHandles();
    delete particles;
    particles = nullptr;
}

// positions holds count corners in world space, in order around the pane, and uvs two floats for
// each. A pane gets an emitter to itself, so its fragments are searched and released apart from
// those of other panes and have their own gravity.
bool CEffectGlass::AddPane(const V3D* positions, const float* uvs, int count, const V3D& gravity) {
    if (emitterCount >= kMaxEmitters) {
        DebugPrintf("Effects CEffectGlass - no room for another pane (%d emitters)\n", int(kMaxEmitters));
        return false;
    }
    CParticleGlassEmitterHandle* emitter = particles ? particles->AddGlassEmitter(0) : nullptr;
    if (!emitter) {
        DebugPrintf("Effects CEffectGlass - the particle system has no batch for a pane\n");
        return false;
    }
    emitter->SetGravity(gravity);
    PiecePtr piece(emitter->EmitParticle());
    if (piece) {
        for (int i = 0; i < count; ++i) {
            PS::CParticlePointList_Point point;
            point.Position = positions[i];
            point.u = uvs[2 * i];
            point.v = uvs[2 * i + 1];
            piece->AddPoint(point);
        }
        // Must follow the last AddPoint, since it works the piece's shape out from the points
        // collected so far.
        piece->SetUpFromPoints();
    }
    // Build sets the count back to 0 without freeing handles, so this slot may still hold one from
    // an earlier layout.
    delete emitters[emitterCount];
    emitters[emitterCount++] = emitter;
    return true;
}

void CEffectGlass::Build() {
    // A row is x, y, z, u, v of one corner, and the corners run around the pane. The first pane is
    // a 100 by 100 square in the plane z = 0, the fifth is 500 by 200 in the plane x = 150.
    static const float panes[6][4][5] = {
        {{-400, 200, 0, 0, 0}, {-300, 200, 0, 1, 0}, {-300, 300, 0, 1, 1}, {-400, 300, 0, 0, 1}},
        {{-500, 100, 0, 0, 0}, {-400, 100, 0, 1, 0}, {-400, 200, 0, 1, 1}, {-500, 200, 0, 0, 1}},
        {{-400, 100, 0, 0, 0}, {-300, 100, 0, 1, 0}, {-300, 200, 0, 1, 1}, {-400, 200, 0, 0, 1}},
        {{-150, 100, 0, 0, 0}, {0, 100, 0, 1, 0}, {0, 300, 0, 1, 1}, {-150, 300, 0, 0, 1}},
        {{150, 100, 0, 0, 0}, {150, 100, 500, 1, 0}, {150, 300, 500, 1, 1}, {150, 300, 0, 0, 1}},
        {{-150, 300, 0, 0, 0}, {-150, 300, 500, 1, 0}, {150, 300, 500, 1, 1}, {150, 300, 0, 0, 1}},
    };
    // The layout takes the first six entries whatever was built before.
    emitterCount = 0;
    for (const auto& pane : panes) {
        V3D positions[4];
        float uvs[8];
        for (int k = 0; k < 4; ++k) {
            positions[k] = V3D(pane[k][0], pane[k][1], pane[k][2]);
            uvs[2 * k] = pane[k][3];
            uvs[2 * k + 1] = pane[k][4];
        }
        if (!AddPane(positions, uvs, 4, V3D(0, -980, 0)))
            break;
    }
}

bool CEffectGlass::BuildFromModel(CModeloHandle* model, const char* node, const M4D& matrix) {
    return BuildFromModelPlaced(model, node, matrix, false);
}

// Takes the vertices of one node, or of the whole model when nodeName is null, groups them by mesh
// part and makes each part a pane. Parts with fewer than three distinct corners are passed over.
// True means at least one pane was added, even if a later one found no room.
bool CEffectGlass::BuildFromModelPlaced(CModeloHandle* model, const char* nodeName, const M4D& matrix,
                                        bool nodeMatrices) {
    if (!model || !model->IsLoaded() || !model->GetModel()) {
        DebugPrintf("Effects CEffectGlass::BuildFromModel - no model to build from\n");
        return false;
    }
    int counts[kMaxModelNodes];
    // The count returned may exceed the array, and counts is then not complete, so the build stops
    // before using it.
    const int nodes = model->GetMeshVertexCounts(counts, kMaxModelNodes);
    if (nodes > kMaxModelNodes) {
        DebugPrintf("Effects CEffectGlass::BuildFromModel - the model has %d nodes (at most %d)\n", nodes,
                    int(kMaxModelNodes));
        return false;
    }
    int part = -1;
    int total = 0;
    if (nodeName) {
        part = model->FindNode(nodeName);
        if (part < 0) {
            DebugPrintf("Effects CEffectGlass::BuildFromModel - the model has no node %s\n", nodeName);
            return false;
        }
        total = counts[part];
    } else {
        for (int i = 0; i < nodes; ++i)
            total += counts[i];
    }
    // This limit sizes the local arrays below, so it has to be tested before they are filled.
    if (total > kMaxModelVertices) {
        DebugPrintf("Effects CEffectGlass::BuildFromModel - the model has %d vertices (at most %d)\n", total,
                    int(kMaxModelVertices));
        return false;
    }
    if (total <= 0)
        return false;
    // One entry more than the limit leaves room for the closing null.
    CMallaD3D* meshes[kMaxModelVertices + 1];
    int indices[kMaxModelVertices + 1];
    // part is still -1 here when the whole model is wanted.
    if (!PickModelVertices(model->GetModel(), total, meshes, indices, part, 0, nullptr, nullptr))
        return false;
    // Closes the last group.
    meshes[total] = nullptr;
    indices[total] = 0;

    V3D group[kMaxPieceVertices];
    float uvs[2 * kMaxPieceVertices];
    int kept = 0;
    bool overfull = false;
    M4D placement = matrix;
    bool built = false;
    // Runs one past the last vertex: a group is finished when the mesh changes, and the closing
    // null is the change that finishes the last. With parts A A A A B B B null, panes are added at
    // s = 4 and s = 7. A part's vertices must therefore stand next to each other in the list.
    for (int s = 0; s <= total; ++s) {
        if (s > 0 && meshes[s] != meshes[s - 1]) {
            if (overfull) {
                DebugPrintf("Effects CEffectGlass::BuildFromModel - a pane of more than %d vertices left out\n",
                            int(kMaxPieceVertices));
            } else if (kept >= 3) {
                if (kept > 4)
                    DebugPrintf("Effects CEffectGlass::BuildFromModel (emitter with more than 4 vertices)\n");
                V3D hullPoints[kMaxPieceVertices];
                int order[kMaxPieceVertices];
                // Mesh vertices come in storage order, but FindHitParticle treats a piece's points
                // as a fan around its outline, so they are sorted into outline order here with
                // their texture coordinates.
                const int n = ConvexOutline(group, kept, order, nullptr, nullptr);
                float hullUvs[2 * kMaxPieceVertices];
                for (int i = 0; i < n; ++i) {
                    hullPoints[i] = group[order[i]];
                    hullUvs[2 * i] = uvs[2 * order[i]];
                    hullUvs[2 * i + 1] = uvs[2 * order[i] + 1];
                }
                if (!AddPane(hullPoints, hullUvs, n, V3D(0, -1980, 0)))
                    break;
                built = true;
            }
            kept = 0;
            overfull = false;
        }
        if (!meshes[s])
            continue;
        // The placement is looked up once per group, at its first vertex, as the whole group
        // shares one mesh and so one node. Without a node matrix the caller's matrix is used.
        if (kept == 0 && nodeMatrices) {
            // An entity's pane stands where its node is drawn.
            M4D nodeMatrix;
            const int owner = NodeOfMesh(model->GetModel(), meshes[s]);
            placement = owner >= 0 && model->GetNodeMatrix(&nodeMatrix, owner, nullptr) ? nodeMatrix : matrix;
        }
        V3D position;
        float uv[2] = {0, 0};
        ReadMeshVertex(model->GetModel(), meshes[s], indices[s], &position, nullptr, uv);
        V3D world;
        M4DTransformPoint(&world, position, placement);
        // Corners shared by triangles are stored more than once. A rectangle stored as two
        // triangles has six vertices, of which two repeat and are dropped, leaving four. Anything
        // closer than 2 units to a kept vertex counts as a repeat.
        bool near = false;
        for (int i = 0; i < kept && !near; ++i)
            near = (group[i] - world).Length() < 2.0f;
        if (near)
            continue;
        // The whole pane is given up, since one cut short at the limit would have a wrong outline.
        // Repeats past the limit do no harm, as they are dropped before this test.
        if (kept >= kMaxPieceVertices) {
            overfull = true;
            continue;
        }
        group[kept] = world;
        uvs[2 * kept] = uv[0];
        uvs[2 * kept + 1] = uv[1];
        ++kept;
    }
    return built;
}

// Tests a piece as a fan of triangles from its first vertex: four corners give (0, 1, 2) and (0,
// 2, 3). The result is the first piece hit in emitter order, not the one nearest to start. The
// caller owns the returned handle; hit is written only on success and may be null.
CParticleGlassHandle* CEffectGlass::FindHitParticle(CParticleGlassEmitterHandle* emitter, const V3D& start,
                                                    const V3D& end, V3D* hit) {
    if (!emitter)
        return nullptr;
    const int count = emitter->GetParticleCount();
    for (int i = 0; i < count; ++i) {
        PiecePtr piece(emitter->GetParticle(i));
        if (!piece)
            continue;
        V3D first, previous;
        int k = 0;
        for (PS::PtrList::Node* node = piece->GetPoints().First(); node; node = node->next, ++k) {
            const V3D current =
                piece->LocalToWorld(static_cast<const PS::CParticlePointList_Point*>(node->value)->Position);
            if (k == 0)
                first = current;
            if (k >= 2) {
                V3D at;
                if (PS::IntersectSegmentTriangle(start, end, first, previous, current, &at, nullptr)) {
                    if (hit)
                        *hit = at;
                    return piece.release();
                }
            }
            previous = current;
        }
    }
    return nullptr;
}

// Cuts a piece of n corners into n quads that meet at a shifted centre, then does the same to
// those larger than minArea. A 100 by 100 pane with minArea 3000 is split, as 10000 > 3000; with
// an unshifted centre its quads would have 2500 and be left alone. Afterwards the handle passed in
// stands for a deleted piece.
void CEffectGlass::SubdivideQuad(CParticleGlassEmitterHandle* emitter, CParticleGlassHandle* piece, float minArea) {
    if (!emitter || !piece)
        return;
    Vertex vertices[kMaxPieceVertices], hull[kMaxPieceVertices];
    const int count = ReadPiece(piece, vertices);
    float area = 0;
    const int n = Hull(vertices, count, hull, &area);
    // Below one square unit a piece is never split again: a minimum of 0 or
    // less would otherwise split without end.
    if (minArea > area || area < 1.0f || n < 3)
        return;
    PlanarMap map;
    map.Setup(hull, n);
    V3D lo = hull[0].p, hi = hull[0].p;
    for (int i = 1; i < n; ++i) {
        lo = V3D(std::min(lo.x, hull[i].p.x), std::min(lo.y, hull[i].p.y), std::min(lo.z, hull[i].p.z));
        hi = V3D(std::max(hi.x, hull[i].p.x), std::max(hi.y, hull[i].p.y), std::max(hi.z, hull[i].p.z));
    }
    // Starts in the middle of the bounding box and is pulled five times towards a random corner,
    // by 2 to 18 percent of the way, so that no two panes break alike.
    V3D centre = Mid(lo, hi);
    for (int i = 0; i < 5; ++i) {
        const int k = Rand() % n;
        const float f = 0.02f + 0.16f * R();
        centre = centre + (hull[k].p - centre) * f;
    }
    // Each pass takes one corner with half of the two edges beside it. For n = 4, i = 2 handles
    // corner 1 between 0 and 2, and i = 5 handles corner 0 between 3 and 1. Neighbouring quads
    // share an edge midpoint, so no gap opens between them.
    for (int i = 2; i <= n + 1; ++i) {
        const Vertex& a = hull[(i - 2) % n];
        const Vertex& corner = hull[(i - 1) % n];
        const Vertex& b = hull[i % n];
        const Vertex quad[4] = {map.At(centre), map.At(Mid(a.p, corner.p)), corner, map.At(Mid(corner.p, b.p))};
        const float quadArea = TriArea(quad[0].p, quad[1].p, quad[2].p) + TriArea(quad[0].p, quad[2].p, quad[3].p);
        PiecePtr made(NewPiece(emitter, piece, quad, 4));
        if (made && quadArea > minArea)
            SubdivideQuad(emitter, made.get(), minArea);
    }
    // Last, because NewPiece reads the position, life time and level of the piece being split.
    emitter->DeleteParticle(piece);
}

// Cuts the piece into slices running from the impact to the outline, and long slices into rings.
// impact is in world space, hole is the radius left empty around it, and pieces larger than
// minArea are split further by SubdivideQuad. The unnamed number has no effect.
void CEffectGlass::Shatter(CParticleGlassEmitterHandle* emitter, CParticleGlassHandle* piece, const V3D& impact, float,
                           float hole, float minArea) {
    if (!emitter || !piece)
        return;
    Vertex vertices[kMaxPieceVertices], hull[kMaxPieceVertices];
    const int count = ReadPiece(piece, vertices);
    float area = 0;
    const int n = Hull(vertices, count, hull, &area);
    const V3D z = piece->WorldToLocal(impact);
    if (n < 3)
        return;
    PlanarMap map;
    map.Setup(hull, n);
    // Scales the spacing to the pane: a 100 by 100 pane gives 0.16, raised to 0.5; 250 by 250
    // gives 1; from an area of 93750 on it stays at 1.5.
    const float t = Clamp(area * 0.000016f, 0.5f, 1.5f);
    // Too small to shatter, so the piece stays whole at its level: with t = 0.5 this means an area
    // below 450.
    if (area < 900.0f * t)
        return;
    auto split = [&](const Vertex* shape, int corners, float shapeArea) {
        PiecePtr made(NewPiece(emitter, piece, shape, corners));
        if (!made)
            return;
        if (minArea < shapeArea)
            SubdivideQuad(emitter, made.get(), minArea);
        else if (shapeArea > 0.8f * minArea && Rand() % 4 == 0)
            SubdivideQuad(emitter, made.get(), minArea);
    };
    // Walks the outline edge by edge, from p to q, with next giving the angle at q.
    for (int k = 1; k <= n; ++k) {
        const V3D p = hull[k - 1].p, q = hull[k % n].p, next = hull[(k + 1) % n].p;
        const float spacing = t * (30.0f + 22.0f * R());
        // Sharp corners get fewer slices. A right angle gives 1 and keeps the count, 60 degrees
        // gives 0.5. The factor applies only from three steps on, so int(0.5 * 3) still leaves 1
        // and m, a divisor below, cannot become 0.
        const float corner = Clamp(1.0f - V3DDot(Unit(q - next), Unit(q - p)), 0.5f, 1.0f);
        const float length = (q - p).Length();
        int m = 1;
        if (length > spacing) {
            m = int(length / spacing);
            if (m >= 3)
                m = int(corner * float(m));
        }
        V3D s = p;
        for (int i = 0; i < m; ++i) {
            // The steps are uneven: with m = 4 they end at 0.4, 0.65, 0.9 and 1. The last value is
            // above 1 before the cap for any m, so the final step ends exactly at q.
            const float f = std::min(1.0f, (float(i) + 1.6f) / float(m));
            const V3D o = p + f * (q - p);
            V3D y = z;
            // About one slice in three has its tip moved 1 to 4 units towards its own edge, so the
            // cracks do not all meet in a single point.
            if (Rand() % 3 == 0) {
                const float offset = 1.0f + 3.0f * R();
                y = z + Unit(Mid(s, o) - z) * offset;
            }
            const float dS = (y - s).Length(), dO = (y - o).Length();
            const float d = std::min(dS, dO);
            // The number of rings follows the shorter side of the slice. With t = 0.5 a ring is
            // about 20 deep, so a side of 70 gives 3, and 5 is the most.
            const float span = t * (39.0f + 2.0f * R());
            int pieces = 1;
            if (d > span)
                pieces = std::min(std::max(int(d / span), 1), 5);
            // Wide slices, opening by more than about 53 degrees, and slices of small panes are
            // not cut into rings.
            const float cosine = V3DDot(Unit(y - o), Unit(y - s));
            if (cosine < 0.6f)
                pieces = 1;
            if (t * 2500.0f > area)
                pieces = 1;
            // A nearly straight step widens the next one's slice instead.
            if (i != 0 && i != m - 1 && cosine > 0.975f)
                continue;
            const V3D toS = Unit(s - y), toO = Unit(o - y);
            // The inner edge of the current ring, taken over from the outer edge of the one
            // before, so that rings join without a gap.
            V3D ia, ib;
            for (int j = 0; j < pieces; ++j) {
                // How far out this ring ends, as a part of the slice. With t = 0.5 and three
                // rings, the first ends near 0.17 and the second near 0.33, so the small shards
                // gather around the impact and the last ring takes the rest.
                const float x = Clamp(t * (float(j + 1) / float(pieces) + 0.1f * R() - 0.05f), 0.0f, 1.0f);
                const float e1 = Clamp(x * (d + 10.0f * R() - 5.0f), 0.0f, d);
                const float e2 = Clamp(x * (d + 10.0f * R() - 5.0f), 0.0f, d);
                V3D oa = y + toS * e1, ob = y + toO * e2;
                // The last ring ends on the pane's own edge, without any random shift, so the
                // glass still meets its frame.
                if (j == pieces - 1) {
                    oa = s;
                    ob = o;
                }
                // Without a hole the innermost piece is a triangle reaching the tip. With one it
                // is a quad that starts at the hole's rim, and nothing fills the space inside.
                if (j == 0 && hole <= 0) {
                    const Vertex tri[3] = {map.At(y), map.At(oa), map.At(ob)};
                    split(tri, 3, TriArea(y, oa, ob));
                } else {
                    if (j == 0) {
                        const float toA = (oa - y).Length();
                        float rhoA = hole + t * R();
                        // The rim may not pass the ring's outer edge, or the quad would turn
                        // inside out; a hole wider than the ring shrinks it to nothing instead.
                        if (!(rhoA < toA))
                            rhoA = toA;
                        const float toB = (ob - y).Length();
                        float rhoB = hole + t * R();
                        if (!(rhoB < toB))
                            rhoB = toB;
                        ia = y + Unit(oa - y) * rhoA;
                        ib = y + Unit(ob - y) * rhoB;
                    }
                    const Vertex quad[4] = {map.At(ia), map.At(oa), map.At(ob), map.At(ib)};
                    split(quad, 4, TriArea(ia, oa, ob) + TriArea(ia, ob, ib));
                }
                ia = oa;
                ib = ob;
            }
            // Reached only after a slice was cut. A skipped step leaves s behind, so the next
            // slice starts there and covers both; the last step is not skipped, so the edge is
            // covered up to q.
            s = o;
        }
    }
    emitter->DeleteParticle(piece);
}

// Drives loose pieces along direction, which is used at the length given, so a longer vector
// pushes harder. The push is 1 to 1.2 times speed, plus a random scatter of 150. Returns how many
// pieces were released.
int CEffectGlass::ExplodeProyectile(CParticleGlassEmitterHandle* emitter, const V3D& point, const V3D& direction,
                                    float radius, float speed) {
    if (!emitter)
        return 0;
    int released = 0;
    const int count = emitter->GetParticleCount();
    for (int i = 0; i < count; ++i) {
        PiecePtr piece(emitter->GetParticle(i));
        // Passes over the intact pane, level 0, and pieces whose life already runs, which would
        // otherwise be thrown again in mid-flight.
        if (!piece || piece->GetLevel() < 1 || piece->GetLife() > 0 || !NearAnyVertex(piece.get(), point, radius))
            continue;
        const float lifeTime = MinGlassLifeTime.GetValue() + R();
        const V3D w = RandomRotatedVector();
        const float push = speed * (1.0f + 0.2f * R());
        SetFree(piece.get(), w * 150.0f + direction * push, lifeTime);
        const V3D spin = RandomRotatedVector();
        piece->SetAngularVelocity(spin * (0.2f + 0.8f * R()));
        ++released;
    }
    return released;
}

int CEffectGlass::ExplodeExplosion(CParticleGlassEmitterHandle* emitter, const V3D& point, float radius, float force) {
    if (!emitter)
        return 0;
    int released = 0;
    const int count = emitter->GetParticleCount();
    for (int i = 0; i < count; ++i) {
        PiecePtr piece(emitter->GetParticle(i));
        if (!piece || piece->GetLevel() < 1 || piece->GetLife() > 0 || !NearAnyVertex(piece.get(), point, radius))
            continue;
        const float lifeTime = MinGlassLifeTime.GetValue() + R();
        const V3D w = RandomRotatedVector();
        // Pushes away from point, as seen from the piece's own position. A piece exactly at the
        // point gets only the random scatter.
        SetFree(piece.get(), w * 25.0f + Unit(piece->GetPosition() - point) * force, lifeTime);
        const V3D spin = RandomRotatedVector();
        piece->SetAngularVelocity(spin * (0.2f + 0.8f * R()));
        ++released;
    }
    return released;
}

// Deletes broken pieces near the point whether they rest or fly, and leaves intact panes alone.
// The count is read again at each pass because it shrinks.
int CEffectGlass::ExplodeClean(CParticleGlassEmitterHandle* emitter, const V3D& point, float radius) {
    if (!emitter)
        return 0;
    int removed = 0;
    for (int i = 0; i < emitter->GetParticleCount();) {
        PiecePtr piece(emitter->GetParticle(i));
        if (piece && piece->GetLevel() >= 1 && piece->GetPoints().Count() > 0 &&
            NearAnyVertex(piece.get(), point, radius)) {
            // The next piece moves into this place.
            emitter->DeleteParticle(piece.get());
            ++removed;
            continue;
        }
        ++i;
    }
    return removed;
}

// Picks one of the numbered sounds at random and plays it at the hit. The choice is recorded even
// when that entry has no sound.
void CEffectGlass::PlayBreakSound(const V3D& at) {
    const int index = Rand() % kBreakSounds;
    sSoundEmitter& s = breakSounds[index];
    lastBreakSound = index;
    if (!s.HasSound())
        return;
    s.params.volume = GlassSoundVol.GetValue();
    s.params.spatial = 1.0f;
    s.params.position = at;
    s.Play();
}

// a2 is the hole, a3 the smallest area to split, a4 the release radius and a5 the force. a6 moves
// the centre of the push back towards start, so the glass flies on in the direction of the shot.
// True means a piece was hit, even if it was too small to split.
bool CEffectGlass::TryToBreak_Proyectile(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end,
                                         float a1, float a2, float a3, float a4, float a5, float a6) {
    V3D hit;
    PiecePtr piece(FindHitParticle(emitter, start, end, &hit));
    if (!piece)
        return false;
    const int before = emitter->GetParticleCount();
    Shatter(emitter, piece.get(), hit, a1, a2, a3);
    // Has to follow the split: only pieces of level 1 or more are released, and these exist once
    // the pane is cut.
    const int released = ExplodeExplosion(emitter, hit - Unit(end - start) * a6, a4, a5);
    // The added 1 makes up for the pane that was removed: a count of 1 before and 41 after means
    // 41 pieces.
    DebugPrintf("Effects CEffectGlass: a pane broke at (%.0f, %.0f, %.0f), %d pieces, %d released\n", hit.x, hit.y,
                hit.z, emitter->GetParticleCount() - before + 1, released);
    PlayBreakSound(hit);
    return true;
}

bool CEffectGlass::TryToBreak_Quad(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end, float a1,
                                   float a2, float a3, float a4) {
    V3D hit;
    PiecePtr piece(FindHitParticle(emitter, start, end, &hit));
    if (!piece)
        return false;
    SubdivideQuad(emitter, piece.get(), a1);
    ExplodeExplosion(emitter, hit - Unit(end - start) * a4, a2, a3);
    PlayBreakSound(hit);
    return true;
}

// The same split as TryToBreak_Quad, but the pieces near the hit are driven straight down instead
// of away from it.
bool CEffectGlass::TryToBreak_QuadDown(CParticleGlassEmitterHandle* emitter, const V3D& start, const V3D& end, float a1,
                                       float a2, float a3, float) {
    V3D hit;
    PiecePtr piece(FindHitParticle(emitter, start, end, &hit));
    if (!piece)
        return false;
    SubdivideQuad(emitter, piece.get(), a1);
    ExplodeProyectile(emitter, hit, V3D(0, -1, 0), a2, a3);
    PlayBreakSound(hit);
    return true;
}

void CEffectGlass::ForwardEmitterValue(float value) {
    for (int i = 0; i < emitterCount; ++i)
        if (emitters[i])
            emitters[i]->SetGlassFloat(value);
}

// Returns false for numbers that cannot be read and for a model or entity that cannot be found.
// Unknown commands give true. Reset and Build stand before the argument test because they take
// none.
bool CEffectGlass::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    if (is("Reset")) {
        if (particles)
            particles->ResetDynamicEmitters();
        return true;
    }
    if (is("Build")) {
        Build();
        return true;
    }
    // Every other command needs its arguments.
    if (!arg)
        return true;
    const auto bad = [&](const char* name) {
        DebugPrintf("Effects CEffectGlass::SetParam - %s needs its numbers: %s\n", name, arg);
        return false;
    };
    V3D a, b;
    if (is("BuildFromModel")) {
        // The model is needed only while the panes are built, as their corners are copied into the
        // pieces, so it is freed on return.
        std::unique_ptr<CModeloHandle> model(new CModeloHandle);
        model->Load(arg);
        // A missing file leaves a placeholder record, no mesh to build from.
        if (!model->IsLoaded() || !model->GetModel()) {
            DebugPrintf("Effects CEffectGlass::SetParam - the model %s could not be loaded\n", arg);
            return false;
        }
        M4D identity;
        BuildFromModel(model.get(), nullptr, identity);
        return true;
    }
    if (is("BuildFromModelEntity")) {
        // "house#window" builds from the node window of the entity house; without '#' all of the
        // entity's nodes are used. The model stays the entity's own and is not freed here.
        const char* hash = std::strchr(arg, '#');
        char entity[kEntityNameLimit + 1];
        char node[kNodeNameLimit + 1] = "";
        CopyBounded(entity, kEntityNameLimit, arg, hash ? size_t(hash - arg) : std::strlen(arg));
        if (hash)
            CopyBounded(node, kNodeNameLimit, hash + 1, std::strlen(hash + 1));
        cEntity* e = FindLiveEntity(entity);
        CModeloHandle* model = e && e->IsTypeHash(EntityType::Obj) ? e->GetModelHandle() : nullptr;
        if (!model) {
            DebugPrintf("Effects CEffectGlass::SetParam - %s is no object entity with a model\n", entity);
            return false;
        }
        M4D identity;
        BuildFromModelPlaced(model, hash ? node : nullptr, identity, true);
        return true;
    }
    if (is("TryToBreak_Proyectile")) {
        // Six coordinates are required and the rest keep these defaults.
        // "(0,100,-50),(0,100,50),1,0" sets the hole to 0 and leaves 3000, 250, 750 and 0 as they
        // are.
        float n[6] = {1, 10, 3000, 250, 750, 0};
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),%f,%f,%f,%f,%f,%f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &n[0],
                        &n[1], &n[2], &n[3], &n[4], &n[5]) < 6)
            return bad("TryToBreak_Proyectile");
        // The whole segment is tried on every pane, so one shot can break several standing behind
        // each other, one piece in each.
        for (int i = 0; i < emitterCount; ++i)
            TryToBreak_Proyectile(emitters[i], a, b, n[0], n[1], n[2], n[3], n[4], n[5]);
        return true;
    }
    const bool quad = is("TryToBreak_Quad");
    if (quad || is("TryToBreak_QuadDown")) {
        float n[3] = {3000, 250, 750};
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),%f,%f,%f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &n[0], &n[1],
                        &n[2]) < 6)
            return bad(quad ? "TryToBreak_Quad" : "TryToBreak_QuadDown");
        for (int i = 0; i < emitterCount; ++i) {
            if (quad)
                TryToBreak_Quad(emitters[i], a, b, n[0], n[1], n[2], 0);
            else
                TryToBreak_QuadDown(emitters[i], a, b, n[0], n[1], n[2], 0);
        }
        return true;
    }
    // These two only cut: the pieces stay where they are, without a sound, until an Explode
    // command releases them.
    const bool shatter = is("SubdivideSurface_Proyectile");
    if (shatter || is("SubdivideSurface_Quad")) {
        float n[3] = {1, 10, 3000};
        // For the quad split the first number is the smallest area, not the unused one that
        // SubdivideSurface_Proyectile begins with, so it needs another default.
        if (!shatter)
            n[0] = 3000;
        const int read = shatter
                             ? std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),%f,%f,%f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z,
                                           &n[0], &n[1], &n[2])
                             : std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),%f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &n[0]);
        if (read < 6)
            return bad(shatter ? "SubdivideSurface_Proyectile" : "SubdivideSurface_Quad");
        for (int i = 0; i < emitterCount; ++i) {
            V3D hit;
            PiecePtr piece(FindHitParticle(emitters[i], a, b, &hit));
            if (!piece)
                continue;
            if (shatter)
                Shatter(emitters[i], piece.get(), hit, n[0], n[1], n[2]);
            else
                SubdivideQuad(emitters[i], piece.get(), n[0]);
        }
        return true;
    }
    if (is("Explode_Proyectile")) {
        float radius = 0, speed = 0;
        // All eight numbers are required, as radius and speed have no usable default. The second
        // vector is a direction here, not the end of a segment.
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),%f,%f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &radius, &speed) != 8)
            return bad("Explode_Proyectile");
        for (int i = 0; i < emitterCount; ++i)
            ExplodeProyectile(emitters[i], a, b, radius, speed);
        return true;
    }
    if (is("Explode_Explosion")) {
        float radius = 0, force = 0;
        if (std::sscanf(arg, "(%f,%f,%f),%f,%f", &a.x, &a.y, &a.z, &radius, &force) != 5)
            return bad("Explode_Explosion");
        for (int i = 0; i < emitterCount; ++i)
            ExplodeExplosion(emitters[i], a, radius, force);
        return true;
    }
    if (is("Explode_Clean")) {
        float radius = 25;
        if (std::sscanf(arg, "(%f,%f,%f),%f", &a.x, &a.y, &a.z, &radius) < 3)
            return bad("Explode_Clean");
        int removed = 0;
        for (int i = 0; i < emitterCount; ++i)
            removed += ExplodeClean(emitters[i], a, radius);
        DebugPrintf("Effects CEffectGlass: %d broken pieces cleaned away\n", removed);
        return true;
    }
    return true;
}

} // namespace Effects
