/*
 * Turns particles into camera-facing or oriented sprites and writes them to the shared particle
 * buffers, either as plain coloured vertices or, for the light renderer, with normals and a
 * tangent. Begin must come first, as it stores the frame's axes that BuildSprite later reads for
 * the view and Y orientations. Render then hands RenderRuns a writer for its vertex format;
 * RenderRuns sorts if asked, builds the sprites, splits them into runs that fit the buffers and
 * issues the draws. Where material and texture allow it, plain quads are cut to the part of the
 * texture that can be seen, to save fill. The remaining code carries the settings to and from XML,
 * named properties and clones.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/VectorInline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace PS {

namespace {

const char* const kPointModeNames[] = {"PARTICLE_POINTMODE_QUAD", "PARTICLE_POINTMODE_TRIANGLE"};
const char* const kSortNames[] = {"PARTICLE_SORT_NONE", "PARTICLE_SORT_Z"};
// The order matters: ParseOrientation returns the index plus one, and GetOrientationName undoes
// that.
const char* const kOrientationNames[] = {
    "PARTICLE_ORIENTATION_VIEW",   "PARTICLE_ORIENTATION_Y",           "PARTICLE_ORIENTATION_AIMED",
    "PARTICLE_ORIENTATION_VECTOR", "PARTICLE_ORIENTATION_ALIGN",       "PARTICLE_ORIENTATION_VECTORFIXED",
    "PARTICLE_ORIENTATION_VECTORALIGNED", "PARTICLE_ORIENTATION_PHYSICS"};

// A null target is ignored, and a name longer than size is cut, still with its terminator.
void PutName(char* out, const char* name, int size = kParticleNameSize) {
    if (out)
        std::snprintf(out, size_t(size), "%s", name);
}

// The VIEW / Y axes of each class, rewritten by its Begin.
V3D g_pointRight(1, 0, 0), g_pointUp(0, 1, 0);
// The pairs are shared by all renderers of their class, so a Begin of another renderer of that
// class overwrites them. A renderer has to be drawn before the next such Begin. The light pair is
// separate so that light and point renderers do not disturb each other.
V3D g_lightRight(1, 0, 0), g_lightUp(0, 1, 0);

V3D Row(const M4D& m, int r) {
    return V3D(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]);
}

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Without a matrix, or when the transform is not wanted, the vector passes through unchanged.
V3D Direction(const V3D& v, const M4D* m, bool transform) {
    if (!transform || !m)
        return v;
    V3D out;
    M4DTransformVector(&out, v, *m);
    return out;
}

// A null matrix means that the point needs no placement and is returned as it is.
V3D Point(const V3D& v, const M4D* m) {
    V3D out = v;
    if (m)
        M4DTransformPoint(&out, v, *m);
    return out;
}

// R = -(first row), U = second row of the yaw-pitch rotation toward d.
void AxesToward(const V3D& d, V3D* right, V3D* up) {
    // Only the direction of d counts, not its length. For d = (0, 1, 0) the yaw is 0 and the pitch
    // is -pi/2.
    const float yaw = std::atan2(d.x, d.z);
    const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
    M4D m;
    ParticleRotationYawPitchRoll(&m, yaw, pitch, 0.0f);
    *right = -Row(m, 0);
    *up = Row(m, 1);
}

// Rotates (1,0,0) and (0,1,0) by the unit quaternion (x, y, z, w).
V3D RotateByQuaternion(const V3D& v, const float q[4]) {
    const V3D u(q[0], q[1], q[2]);
    const float w = q[3];
    // The usual short form of q v q*: two cross products instead of a full matrix. It holds for
    // unit quaternions only.
    const V3D t = 2.0f * Cross(u, v);
    return v + w * t + Cross(u, t);
}

struct PropertyRow {
    const char* name;
    const char* typeName;
};
// The order fixes the property indices after the base's. Alpha is listed here but has no row in
// PointField; SetProperty and GetProperty treat it on their own.
const PropertyRow kPointProperties[] = {
    {"PointMode", "PSI::PARTICLE_POINTMODE_TYPE"},
    {"Sort", "PSI::PARTICLE_SORT_TYPE"},
    {"Orientation", "PSI::PARTICLE_ORIENTATION_TYPE"},
    {"OrientationVector", "V3D"},
    {"DirectionVector", "V3D"},
    {"OrientationTransform", "bool"},
    {"OrientationFromParticle", "bool"},
    {"Scale", "V2D"},
    {"Pivot", "V2D"},
    {"ParticleScale", "bool"},
    {"TileUV", "V2D"},
    {"PivotUV", "V2D"},
    {"StripSize", "V2D"},
    {"ZBias", "float"},
    {"Alpha", "float"},
    {"AlphaDistance", "float"},
    {"AlphaDot", "float"},
    {"SoftZDistance", "float"},
    {"LightColor", "float"},
};
// Adding a row above without raising kPropertyCount stops the build here, which keeps
// GetPropertyInfo's index within the table.
static_assert(CParticleRender::kBasePropertyCount + sizeof(kPointProperties) / sizeof(kPointProperties[0]) ==
                  size_t(CParticleRenderPoint::kPropertyCount),
              "44 properties");

// A missing or empty attribute keeps the present value.
void ReadV2DAttribute(const XML::Element& e, const char* name, float* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV2D(out, text);
}

void ReadV3DAttribute(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

} // namespace

// Case is ignored, and null or an unknown name gives the quad.
int ParsePointMode(const char* name) {
    return name && strcasecmp(name, kPointModeNames[1]) == 0 ? PARTICLE_POINTMODE_TRIANGLE : PARTICLE_POINTMODE_QUAD;
}
void GetPointModeName(int mode, char* out) {
    PutName(out, kPointModeNames[mode == PARTICLE_POINTMODE_TRIANGLE ? 1 : 0]);
}
// Null or an unknown name means no sorting.
int ParseSortMode(const char* name) {
    return name && strcasecmp(name, kSortNames[1]) == 0 ? PARTICLE_SORT_Z : PARTICLE_SORT_NONE;
}
void GetSortModeName(int mode, char* out) {
    PutName(out, kSortNames[mode == PARTICLE_SORT_Z ? 1 : 0]);
}
// Compares without regard to case and falls back to the view orientation for null or unknown
// names.
int ParseOrientation(const char* name) {
    for (int i = 0; name && i < 8; ++i)
        if (strcasecmp(name, kOrientationNames[i]) == 0)
            return i + 1;
    return PARTICLE_ORIENTATION_VIEW;
}
void GetOrientationName(int mode, char* out) {
    // The numbers start at 1, so 2 to 8 map to entries 1 to 7, and 1 or a number out of range
    // gives the view name.
    PutName(out, kOrientationNames[mode >= 2 && mode <= 8 ? mode - 1 : 0], kParticleOrientationNameSize);
}
bool CanDefer(int pass) {
    return pass != PSI::PARTICLE_PASS_BLOBS && pass != PSI::PARTICLE_PASS_REDUCTION &&
           pass != PSI::PARTICLE_PASS_GODRAYS;
}

// ---- Point renderer ----------------------------------------------------------

void CParticleRenderPoint::GetFrameAxes(V3D* right, V3D* up) {
    *right = g_pointRight;
    *up = g_pointUp;
}

// Fills the axes only for the view and Y orientations. For the others both outputs keep their old
// values, which does no harm because BuildSprite works those axes out per particle.
void CParticleRenderPoint::ComputeFrameAxes(V3D* right, V3D* up) const {
    const ParticleFrameCamera& cam = ParticleRender_Camera();
    if (Orientation == PARTICLE_ORIENTATION_VIEW) {
        *right = Row(cam.camera, 0);
        *up = Row(cam.camera, 1);
    } else if (Orientation == PARTICLE_ORIENTATION_Y) {
        // Turns the sprite about the vertical axis only, by an angle taken from the x and z parts
        // of the view matrix's third row. The case m31 = 0 is split off to avoid a division by
        // zero: m31 = 0 with m33 = 1 gives base pi/2 and theta pi, while m31 = 1 with m33 = 0
        // gives base 0 and theta -pi/2. With both 0 the angle stays 0.
        const float m31 = cam.view.m[8], m33 = cam.view.m[10];
        float theta = 0;
        if (m31 != 0 || m33 != 0) {
            const float base = m31 != 0 ? std::atan(m33 / m31) : (m33 > 0 ? 1.5707964f : -1.5707964f);
            theta = m31 > 0 ? base - 1.5707964f : base + 1.5707964f;
        }
        M4D m;
        M4DRotationY(&m, theta);
        *right = Row(m, 0);
        *up = Row(m, 1);
    }
}

// The axes are stored only when the base accepts the frame.
bool CParticleRenderPoint::Begin(const M4D* placement) {
    if (!CParticleRender::Begin(placement))
        return false;
    ComputeFrameAxes(&g_pointRight, &g_pointUp);
    return true;
}

// Computes corners, texture rectangle, axes and alpha for one particle, with no writes to the
// buffers. Returns false only when the visibility test rejects the particle, and then *out must
// not be used. The light flag skips that test, picks the light axes and changes the AlphaDot fade.
bool CParticleRenderPoint::BuildSprite(const CParticlePoint& particle, const M4D* placement, bool light,
                                       Sprite* out) const {
    const ParticleVars& V = GetParticleVars();
    const ParticleFrameCamera& cam = ParticleRender_Camera();
    V3D P = Point(particle.Position, placement);
    // A positive ZBias moves the sprite toward the eye, a negative one away from it. This comes
    // before the size and axis work, so the shifted position is what the later steps use.
    if (V.ps_zbias && ZBias != 0)
        P = P + V3DNormalizedInline(cam.position - P) * ZBias;
    const float s = particle.Size;
    // Distances from the particle's position to the left, right, top and bottom edges. A pivot of
    // 0.5 with Scale 2 and Size 3 gives 3 on both sides; a pivot of 0 puts the position on the
    // left or top edge.
    float L = Pivot[0] * Scale[0] * s, Rr = (1 - Pivot[0]) * Scale[0] * s;
    float T = Pivot[1] * Scale[1] * s, B = (1 - Pivot[1]) * Scale[1] * s;
    if (ParticleScale) {
        L *= particle.Scale.x;
        Rr *= particle.Scale.x;
        T *= particle.Scale.y;
        B *= particle.Scale.y;
    }
    if (!light && V.ps_checkparticle) {
        float radius = L;
        for (float r : {Rr, T, B})
            radius = r > radius ? r : radius;
        // Written as a negation so that a NaN radius is dropped along with zero and negative ones.
        if (!(radius > 0) || !IsSphereInView(P, radius, nullptr))
            return false;
    }
    // What o means depends on the orientation below: a point to look at for the aimed case, a
    // direction for the others.
    V3D o = OrientationFromParticle ? particle.Orientation : OrientationVector;

    // Texture rectangle.
    float ub = (1 - PivotUV[0]) + TileUV[0] * 0.5f, ua = ub - TileUV[0];
    // PivotUV 0.5 with TileUV 1 gives the range 0 to 1; with TileUV 2 it gives -0.5 to 1.5, so the
    // texture repeats around the same centre.
    float vb = (1 - PivotUV[1]) + TileUV[1] * 0.5f, va = vb - TileUV[1];
    const int n = particle.SpriteIndex;
    // Sprite numbers start at 1; 0 or less keeps the tiled rectangle from above. A sprite sheet
    // takes precedence over StripSize.
    if (n >= 1) {
        if (const char* picture = GetSpriteSheetPicture()) {
            float tl[2] = {0, 0}, br[2] = {1, 1};
            const CMultiSprite* table = GetTextureFrameTable(picture);
            if (!table || !table->GetFrameUV(n, tl, br)) {
                // The lookup may have changed tl and br before failing, so both are set back to
                // the whole texture.
                tl[0] = tl[1] = 0;
                br[0] = br[1] = 1;
            }
            ua = tl[0], va = tl[1], ub = br[0], vb = br[1];
        } else if (StripSize[0] != 0 && StripSize[1] != 0) {
            // A cell wider than the texture counts as one column.
            int columns = int(1.0f / StripSize[0]);
            if (columns < 1)
                columns = 1;
            // With StripSize (0.25, 0.5) there are 4 columns, and sprite 6 becomes i = 5, row 1,
            // column 1: u from 0.25 to 0.5 and v from 0.5 to 1.
            const int i = n - 1, row = i / columns, column = i - row * columns;
            ua = float(column) * StripSize[0];
            va = float(row) * StripSize[1];
            ub = ua + StripSize[0];
            vb = va + StripSize[1];
        }
    }

    // Axes.
    V3D R, U;
    switch (Orientation) {
    case PARTICLE_ORIENTATION_AIMED: {
        // Here the vector is a position, so it goes through Point, translation included, and not
        // through Direction.
        const V3D target = OrientationTransform ? Point(o, placement) : o;
        o = target;
        AxesToward(target - P, &R, &U);
        break;
    }
    case PARTICLE_ORIENTATION_VECTOR:
        o = Direction(o, placement, OrientationTransform);
        AxesToward(o, &R, &U);
        break;
    case PARTICLE_ORIENTATION_ALIGN: {
        o = Direction(o, placement, OrientationTransform);
        // Two points far along the line through P in direction o, seen from the eye. Their cross
        // product is perpendicular to the plane of eye and line, so the sprite turns about o to
        // face the camera as far as it can.
        const V3D a = P - 100.0f * o - cam.position, b = P + 100.0f * o - cam.position;
        R = -V3DNormalizedInline(Cross(a, b));
        // The up axis is o as given, not normalised, so the length of the vector also stretches
        // the sprite's height.
        U = o;
        break;
    }
    case PARTICLE_ORIENTATION_VECTORFIXED:
        // Neither axis is normalised: the lengths of the two vectors, and the angle between them,
        // scale the sprite. The cross product is taken before the transform, in the space in which
        // the vectors were given.
        R = Direction(Cross(DirectionVector, o), placement, OrientationTransform);
        U = Direction(DirectionVector, placement, OrientationTransform);
        break;
    case PARTICLE_ORIENTATION_VECTORALIGNED: {
        // In this mode the particle's orientation replaces the up vector, and OrientationVector
        // stays the other factor of the cross product.
        const V3D up = OrientationFromParticle ? particle.Orientation : DirectionVector;
        R = Direction(Cross(up, OrientationVector), placement, OrientationTransform);
        U = Direction(up, placement, OrientationTransform);
        break;
    }
    case PARTICLE_ORIENTATION_PHYSICS: {
        // Plain X and Y axes serve for particles that are not dynamic or have no body, and are the
        // start values for the quaternion.
        R = V3D(1, 0, 0);
        U = V3D(0, 1, 0);
        if (particle.GetType() == PARTICLE_DYNAMIC) {
            const auto& d = static_cast<const CParticleDynamic&>(particle);
            if (d.PhysicsInfo && d.PhysicsInfo->body) {
                R = RotateByQuaternion(R, d.PhysicsInfo->orientation);
                U = RotateByQuaternion(U, d.PhysicsInfo->orientation);
            }
        }
        R = Direction(R, placement, OrientationTransform);
        U = Direction(U, placement, OrientationTransform);
        break;
    }
    default:
        // View and Y sprites share the axes that Begin stored, so nothing is computed per particle
        // here.
        if (light) {
            R = g_lightRight;
            U = g_lightUp;
        } else {
            R = g_pointRight;
            U = g_pointUp;
        }
        break;
    }

    V3D Rp = R, Up = U;
    // Rotation turns the axes within the sprite's own plane: at a quarter turn Rp becomes U and Up
    // becomes -R. R and U are kept as they were for the output.
    if (particle.Rotation != 0) {
        float sn, cs;
        ParticleSinCos(particle.Rotation, &sn, &cs);
        Rp = R * cs + U * sn;
        Up = U * cs - R * sn;
    }

    out->position = P;
    out->right = R;
    out->up = U;
    out->orientation = o;
    // Corner order is top left, top right, bottom left, bottom right, and the index tables,
    // LightFrame and CutToSeenBounds rely on it. Opposite edges are equal, so corner 3 follows
    // from the other three.
    out->corner[0] = P - Rp * L + Up * T;
    out->corner[1] = P + Rp * Rr + Up * T;
    out->corner[2] = P - Rp * L - Up * B;
    out->corner[3] = P + Rp * Rr - Up * B;
    out->u[0] = ua, out->v[0] = va;
    out->u[1] = ub, out->v[1] = va;
    out->u[2] = ua, out->v[2] = vb;
    out->u[3] = ub, out->v[3] = vb;

    float a = particle.Color.w;
    if (V.ps_alphadistance && AlphaDistance != 0) {
        const float d = (cam.position - P).Length();
        // Fades in proportion to the distance when close to the eye: with AlphaDistance 100, a
        // sprite 25 away keeps a quarter of its alpha.
        if (d < AlphaDistance)
            a *= d / AlphaDistance;
    }
    if (V.ps_alphadot && AlphaDot != 0) {
        const V3D forward = Row(cam.camera, 2);
        if (!light) {
            // k is near 0 when the sprite is seen edge on and 1 when it faces the camera. With
            // AlphaDot 0.5 and k 0.1 the alpha is multiplied by 0.2, so thin slivers fade out.
            const float k = std::fabs(Dot(V3DNormalizedInline(Cross(Rp, Up)), forward));
            if (k < AlphaDot)
                a *= k / AlphaDot;
        } else {
            // The light case fades the other way, as the orientation lines up with the view:
            // AlphaDot 0.5 and k 0.75 give a factor of 0.5. The test for AlphaDot below 1 keeps
            // the divisor from being zero.
            const float k = std::fabs(Dot(o, forward));
            if (k > AlphaDot)
                a *= AlphaDot < 1 ? 1 - (k - AlphaDot) / (1 - AlphaDot) : 0.0f;
        }
    }
    out->alpha = a;
    return true;
}

// The common drawing loop of both renderers. The write callback must fill exactly perV vertices of
// the given stride, and largest sorts sprites into two kinds that never share a run. With anyOrder
// the sprites of the largest kind are put off to the end; otherwise the list order is kept and a
// run ends wherever the kind changes.
template <class Largest, class Writer>
void CParticleRenderPoint::RenderRuns(PtrList& particles, const M4D* placement, uint32_t fvf, int stride, bool light,
                                      bool anyOrder, Largest largest, Writer write) {
    if (particles.Count() == 0)
        return;
    PtrList sorted(true);
    // The caller's list is never reordered; sorting fills a local list that holds the same
    // particles.
    PtrList* list = &particles;
    if (Sort == PARTICLE_SORT_Z) {
        SortParticles(particles, sorted, placement);
        list = &sorted;
    }
    const bool wire = GetParticleVars().ps_drawwire != 0;
    const bool quad = PointMode != PARTICLE_POINTMODE_TRIANGLE;
    const int perV = quad ? 4 : 3;
    // Wire quads use four edges of two indices and filled ones two triangles; for the triangle
    // mode it is three edges or one triangle.
    const int perI = quad ? (wire ? 8 : 6) : (wire ? 6 : 3);
    PtrList::Node* node = m_reverse ? list->Last() : list->First();
    // The sprite that ended the last run by its kind, first in the next.
    const CParticlePoint* held = nullptr;
    Sprite heldSprite{};
    bool heldLargest = false;
    // In any order, the sprites of the largest level wait for runs of their
    // own after the list: two kinds of run, not one each time the kind
    // changes along it.
    m_later.clear();
    size_t laterAt = 0;
    // There is work left while the list, the held sprite or the postponed sprites have something.
    // Checking node alone would lose a sprite held back at the end of the list.
    auto more = [&] { return node || held || laterAt < m_later.size(); };
    while (more()) {
        int fit = ParticleRender_ItemsThatFit(perV, stride, perI);
        // Overflow handling gets one chance to make room. If not even one sprite fits afterwards,
        // the rest of the particles are not drawn.
        if (fit <= 0) {
            if (!ParticleRender_HandleOverflow())
                break;
            fit = ParticleRender_ItemsThatFit(perV, stride, perI);
            if (fit <= 0)
                break;
        }
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        // The run is opened with no vertices or indices and grows by Extend as sprites are
        // written, since the number that survives BuildSprite is not known beforehand.
        if (!ParticleRender_Reserve(fvf, uint32_t(stride), 0, &vp, 0, &ip))
            break;
        uint8_t* vertices = static_cast<uint8_t*>(vp);
        int written = 0;
        bool runLargest = false;
        while (written < fit && more()) {
            const CParticlePoint* point = held;
            Sprite sprite;
            bool isLargest = true;
            if (held) {
                sprite = heldSprite;
                isLargest = heldLargest;
                // Cleared at once, or the same sprite would be drawn again.
                held = nullptr;
            } else if (node) {
                const CParticle* p = static_cast<const CParticle*>(node->value);
                node = m_reverse ? node->prev : node->next;
                point = dynamic_cast<const CParticlePoint*>(p);
                // Skipped particles use no room, so written and the indices stay without gaps.
                if (!point || !BuildSprite(*point, placement, light, &sprite))
                    continue;
                isLargest = largest(sprite);
                if (isLargest && anyOrder) {
                    // Postponed with its finished sprite, so it is not built a second time.
                    m_later.push_back({point, sprite});
                    continue;
                }
            } else {
                point = m_later[laterAt].point;
                sprite = m_later[laterAt].sprite;
                ++laterAt;
            }
            // For the kinds A, A, B the first run draws both A, and B is held and opens the second
            // run. A single run cannot mix kinds because the flag below is set once for the whole
            // draw.
            if (written > 0 && isLargest != runLargest) {
                held = point;
                heldSprite = sprite;
                heldLargest = isLargest;
                break;
            }
            runLargest = isLargest;
            write(*point, sprite, vertices + size_t(written) * perV * stride);
            // Indices count from the first vertex of this run: the third quad has b = 8 and gives
            // 8, 9, 11, 11, 10, 8 when filled.
            const uint16_t b = uint16_t(written * perV);
            uint16_t* idx = ip + written * perI;
            if (quad) {
                static const uint16_t kFill[6] = {0, 1, 3, 3, 2, 0}, kWire[8] = {0, 1, 2, 3, 0, 2, 1, 3};
                for (int i = 0; i < perI; ++i)
                    idx[i] = uint16_t(b + (wire ? kWire[i] : kFill[i]));
            } else {
                static const uint16_t kFill[3] = {0, 1, 2}, kWire[6] = {0, 1, 1, 2, 0, 2};
                for (int i = 0; i < perI; ++i)
                    idx[i] = uint16_t(b + (wire ? kWire[i] : kFill[i]));
            }
            // Called after the vertices and indices are written, so the run grows by whole
            // sprites.
            ParticleRender_Extend(uint32_t(stride), uint32_t(perV), uint32_t(perI));
            ++written;
        }
        // A run may end up empty when the remaining particles were all rejected or put off. It is
        // not drawn then, but the reservation is still committed below.
        if (written > 0) {
            if (light) {
                // The light nearest the system: applied now when drawing, kept
                // with the run for its replay when recording.
                if (CParticleShader* shader = GetParticleShader(m_shader)) {
                    if (ParticleRecording())
                        ParticleRender_SetRunLight(&ParticleLastTestedCentre());
                    else
                        shader->SetNearestLight(ParticleLastTestedCentre());
                }
            }
            ParticleRender_SetRunLargestLevel(runLargest);
            if (wire)
                ParticleRender_DrawLines();
            else
                ParticleRender_DrawTriangles();
        }
        ParticleRender_Commit();
    }
    sorted.Clear();
}

// Packs the vertex colour, using the alpha that BuildSprite has already faded rather than the
// particle's own.
uint32_t CParticleRenderPoint::SpriteColour(const CParticlePoint& p, const Sprite& s) const {
    const ParticleVars& V = GetParticleVars();
    const float rgb[3] = {p.Color.x, p.Color.y, p.Color.z};
    uint32_t colour;
    if (V.ps_lightcolor && LightColor != 0) {
        float lit[4] = {0, 0, 0, 0};
        // Lights are gathered at the sprite's position, after ZBias, once per sprite and not per
        // corner.
        AccumulateLightsAtPoint(lit, s.position.x, s.position.y, s.position.z, true, false, false);
        const float scaled[3] = {lit[0] * LightColor, lit[1] * LightColor, lit[2] * LightColor};
        colour = PackParticleColorLit(rgb, scaled, s.alpha);
    } else {
        colour = PackParticleColor(rgb, s.alpha);
    }
    if (m_shader == PARTICLE_SHADER_FAKELIGHT) {
        // The rotation rides in red and green for the fake-light shader.
        float sn, cs;
        // Sine and cosine from -1 to 1 are mapped to a byte. No rotation gives sine 0 and cosine
        // 1, thus red 128 and green 255. The particle's own red and green are replaced, while
        // alpha and blue stay.
        ParticleSinCos(-p.Rotation, &sn, &cs);
        const uint32_t red = uint32_t(std::lround((sn + 1) * 0.5f * 255.0f)) & 0xFF;
        const uint32_t green = uint32_t(std::lround((cs + 1) * 0.5f * 255.0f)) & 0xFF;
        colour = (colour & 0xFF0000FFu) | red << 16 | green << 8;
    }
    return colour;
}

// Gives the texture whose seen bounds may be used to shrink the quads, or null when cutting could
// change the picture or the bounds do not apply. Render takes null as the sign to draw full quads.
const CTextura* CParticleRenderPoint::SeenBoundsSource() const {
    const CMaterial* m = GetMaterial();
    if (!m || GetParticleVars().ps_drawwire || PointMode == PARTICLE_POINTMODE_TRIANGLE ||
        Orientation != PARTICLE_ORIENTATION_VIEW)
        return nullptr;
    // Only where a texel of alpha 0 leaves the target as it was.
    if (m->srcBlend != BLEND_SRCALPHA || (m->dstBlend != BLEND_ONE && m->dstBlend != BLEND_INVSRCALPHA) ||
        m->depthWrite || !(m->flags & kParticleMaterialDiffuseAlpha))
        return nullptr;
    // Other shaders are left out because the argument that alpha 0 draws nothing is made only for
    // these.
    if (m_shader != PARTICLE_SHADER_NONE && m_shader != PARTICLE_SHADER_DEFAULT && m_shader != PARTICLE_SHADER_SOFTZ)
        return nullptr;
    // The qualified name is needed: inside the class, the plain name finds the member CanDefer,
    // which takes no argument.
    if (m_pass == PSI::PARTICLE_PASS_DUDV || !PS::CanDefer(m_pass))
        return nullptr;
    const CMapaMat* map = m->maps[MAT_SLOT_DIFFUSE];
    // The bounds belong to one still image, so an animated map or one with a texture effect cannot
    // use them.
    if (!map || map->animated || map->textureEffect || !map->current || !map->current->texture)
        return nullptr;
    const CTextura* t = map->current->texture;
    // The map may bind another device texture than the one that was measured; the bounds count
    // only if it is the texture's own.
    const bool own = !map->current->device || map->current->device == t->deviceTexture;
    return t->seenLevels > 0 && t->deviceTexture && own ? t : nullptr;
}

// Returns how many texels one screen pixel steps over, or -1 when that cannot be measured: no
// texture area, no viewport, a corner at or behind the eye, or a quad with almost no area on
// screen. Below 1 the texture is magnified.
float CParticleRenderPoint::TexelsPerPixel(const CTextura& texture, const Sprite& s) {
    const float du = s.u[1] - s.u[0], dv = s.v[2] - s.v[0];
    if (du == 0 || dv == 0)
        return -1;
    // The quad's edges on screen, in pixels.
    const ParticleFrameCamera& cam = ParticleRender_Camera();
    const M4D& vp = cam.viewProjection;
    const uint32_t width = cam.viewportWidth, height = cam.viewportHeight;
    if (width == 0 || height == 0)
        return -1;
    float sx[3], sy[3];
    // Three corners suffice for a parallelogram. The viewport's offset is left out because only
    // differences between the points are used.
    for (int i = 0; i < 3; ++i) {
        float x, y, w;
        M4DTransformPointComponents(&x, &y, nullptr, &w, s.corner[i], vp);
        if (!(w > 1e-6f))
            return -1;
        sx[i] = x / w * 0.5f * float(width);
        sy[i] = y / w * 0.5f * float(height);
    }
    // a is the top edge and b the left edge in pixels; det is the signed area they span, so its
    // sign only tells the winding.
    const float ax = sx[1] - sx[0], ay = sy[1] - sy[0], bx = sx[2] - sx[0], by = sy[2] - sy[0];
    const float det = ax * by - ay * bx;
    if (!(std::fabs(det) > 1e-6f))
        return -1;
    // Along the screen's axes, the larger.
    const float tu = std::fabs(du) * float(texture.width), tv = std::fabs(dv) * float(texture.height);
    // The texel step for one pixel to the right and one pixel down, from the inverse of the edge
    // matrix. A 64 texel texture on an upright square of 128 pixels gives 64 * 128 / 16384 = 0.5
    // for both.
    const float cx = std::hypot(tu * by, tv * ay) / std::fabs(det), cy = std::hypot(tu * bx, tv * ax) / std::fabs(det);
    const float rho = cx > cy ? cx : cy;
    return rho > 0 ? rho : -1;
}

bool CParticleRenderPoint::MagnifiesTexture(const CTextura& texture, const Sprite& s) {
    // A texel over two pixels or more: a level below zero by a whole one.
    const float rho = TexelsPerPixel(texture, s);
    return rho > 0 && rho <= 0.5f;
}

// Shrinks the quad to the rectangle of the texture that can leave a mark, moving corners and
// texture coordinates together so that the visible part stays in place. fragmentAlpha is on the 0
// to 255 scale; a negative value turns the finer trimming at the edges off.
void CParticleRenderPoint::CutToSeenBounds(const CTextura& texture, Sprite* s, float fragmentAlpha) {
    // Outside 0 to 1 the texture may repeat or clamp, and bounds measured for a single copy would
    // cut away visible parts. The small tolerance lets rounding through.
    for (int i = 0; i < 4; ++i)
        if (!(s->u[i] >= -1e-4f && s->u[i] <= 1.0001f && s->v[i] >= -1e-4f && s->v[i] <= 1.0001f))
            return;
    const float du = s->u[1] - s->u[0], dv = s->v[2] - s->v[0];
    // A du or dv of zero also comes back as -1, so the divisions by them further down never meet
    // zero.
    const float rho = TexelsPerPixel(texture, *s);
    if (!(rho > 0))
        return;
    // The levels that may be fetched: the one below the nearest for
    // trilinear blends, half a level for the rasteriser's own estimate.
    int level = std::max(0, int(std::floor(std::log2(rho) + 0.5f)) + 1);
    // For example, rho 4 gives floor(2.5) + 1 = 3 and rho 0.5 gives floor(-0.5) + 1 = 0. The
    // result is then held to the levels that have bounds.
    level = std::min(level, texture.seenLevels - 1);
    // In order: least u, least v, greatest u, greatest v. seenEdgeAlpha follows the same order. A
    // copy is taken because the edges are moved below, and the texture's table must stay as it is.
    float b[4];
    std::memcpy(b, texture.seenUV[level], sizeof(b));
    if (level == 0 && rho <= 0.5f && fragmentAlpha >= 0) {
        // The fragment's alpha goes to 8 bits before the blend: where an
        // outer texel's weight times its alpha and the vertex's stays under
        // half a step (with a margin for the conversion), the target keeps
        // its value. Up to half a texel in, where a point filter still reads
        // the zero outside.
        const float size[4] = {float(texture.width), float(texture.height), float(texture.width),
                               float(texture.height)};
        for (int i = 0; i < 4; ++i) {
            const uint8_t edge = texture.seenEdgeAlpha[i];
            if (edge == 255 || !(size[i] > 0))
                continue;
            // An edge alpha of 100 and a fragment alpha of 4 allow 114.75 / 400, about 0.287 of a
            // texel; on a texture 64 wide that moves the edge by about 0.0045. An edge alpha of 0
            // ends at the cap of half a texel.
            const float weight = fragmentAlpha > 0 ? 0.45f * 255.0f / (float(edge) * fragmentAlpha) : 0.5f;
            const float in = (weight < 0.5f ? weight : 0.5f) / size[i];
            // The least edges move up and the greatest ones down, so the rectangle shrinks from
            // all sides.
            b[i] += i < 2 ? in : -in;
        }
    }
    // Puts all corners on one point, so the quad covers no pixel. Its vertices are still written,
    // because RenderRuns counts a full sprite for it.
    const auto collapse = [s] {
        for (int i = 1; i < 4; ++i)
            s->corner[i] = s->corner[0];
    };
    // Crossed bounds mean that nothing of this level can be seen.
    if (b[0] > b[2] || b[1] > b[3])
        return collapse();
    // The parameters along the top edge (u) and the left edge (v), in order.
    float t0 = (b[0] - s->u[0]) / du, t1 = (b[2] - s->u[0]) / du;
    float r0 = (b[1] - s->v[0]) / dv, r1 = (b[3] - s->v[0]) / dv;
    // On a mirrored sprite du or dv is negative and the two parameters come out in reverse order.
    if (t0 > t1)
        std::swap(t0, t1);
    if (r0 > r1)
        std::swap(r0, r1);
    // A sprite may show just one cell of the texture, so bounds that reach past its rectangle are
    // held to the quad.
    t0 = t0 < 0 ? 0 : t0, t1 = t1 > 1 ? 1 : t1;
    r0 = r0 < 0 ? 0 : r0, r1 = r1 > 1 ? 1 : r1;
    // With nothing to cut the sprite is left untouched, which avoids rounding its corners anew.
    if (t0 == 0 && t1 == 1 && r0 == 0 && r1 == 1)
        return;
    // The seen part lies wholly outside this sprite's rectangle, as with an empty cell of a strip.
    if (t0 >= t1 || r0 >= r1)
        return collapse();
    // The origin and edges are copied before the loop, which overwrites corner 0 and the first
    // texture coordinates in its first step. With bounds from 0.25 to 0.75 in u, the new left
    // corners lie a quarter of the way along the top edge direction.
    const V3D o = s->corner[0], across = s->corner[1] - s->corner[0], down = s->corner[2] - s->corner[0];
    const float u0 = s->u[0], v0 = s->v[0];
    const float ts[4] = {t0, t1, t0, t1}, rs[4] = {r0, r0, r1, r1};
    for (int i = 0; i < 4; ++i) {
        s->corner[i] = o + across * ts[i] + down * rs[i];
        s->u[i] = u0 + du * ts[i];
        s->v[i] = v0 + dv * rs[i];
    }
}

// Tells whether blending ends in 8-bit channels, on which the edge trimming and the free drawing
// order rest. Without a frame or without that target the answer is yes, provided the pass is in
// range and wire drawing is off.
bool CParticleRenderPoint::DrawsOntoEightBits() const {
    if (GetParticleVars().ps_drawwire || m_pass < PSI::PARTICLE_PASS_NONE || m_pass > PSI::PARTICLE_PASS_MODELS)
        return false;
    CRenderTarget* scene = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
    return !scene || scene->GetFormat() == RTF_ARGB_8;
}

bool CParticleRenderPoint::DrawsInAnyOrder() const {
    // A floating-point target would round the same sums differently in
    // another order.
    return DrawsOntoEightBits() && MaterialDrawsInAnyOrder(GetMaterial());
}

void CParticleRenderPoint::Render(float, PtrList& particles, const M4D* placement) {
    // This flag must match the one in RenderRuns, which reserves four vertices for a quad and
    // three for a triangle.
    const bool quad = PointMode != PARTICLE_POINTMODE_TRIANGLE;
    const CTextura* seen = SeenBoundsSource();
    // Only a texture with levels to choose between.
    const CTextura* levels = seen && seen->seenLevels > 1 ? seen : nullptr;
    // The program scales the vertex's alpha by the renderer's.
    const float alphaScale = seen && DrawsOntoEightBits() ? std::max(1.0f, GetAlpha()) : -1.0f;
    // The kind of a sprite is judged on the full quad; cutting happens later, in the writer, and
    // scales corners and coordinates alike.
    RenderRuns(particles, placement, kParticleVertexFVF, int(sizeof(ParticleVertex)), false,
               levels && DrawsInAnyOrder(), [&](const Sprite& s) { return levels && MagnifiesTexture(*levels, s); },
               [&](const CParticlePoint& p, const Sprite& built, uint8_t* at) {
                   // The colour comes first because its top byte, the packed alpha, decides how
                   // far the edges may be trimmed.
                   const uint32_t colour = SpriteColour(p, built);
                   Sprite cut;
                   const Sprite* sp = &built;
                   if (seen) {
                       // The sprite is passed in as const, so the cut is made on a copy. Triangles
                       // never get here, as SeenBoundsSource refuses that mode.
                       cut = built;
                       CutToSeenBounds(*seen, &cut, alphaScale < 0 ? -1.0f : float(colour >> 24) * alphaScale);
                       sp = &cut;
                   }
                   const Sprite& s = *sp;
                   ParticleVertex* v = reinterpret_cast<ParticleVertex*>(at);
                   if (quad) {
                       for (int i = 0; i < 4; ++i)
                           v[i] = ParticleVertex(s.corner[i], colour, s.u[i], s.v[i]);
                   } else {
                       // The triangle uses the middle of the quad's top edge as its apex and keeps
                       // the two bottom corners, with texture coordinates to match.
                       const V3D apex = (s.corner[0] + s.corner[1]) * 0.5f;
                       v[0] = ParticleVertex(apex, colour, (s.u[0] + s.u[1]) * 0.5f, s.v[0]);
                       v[1] = ParticleVertex(s.corner[2], colour, s.u[2], s.v[2]);
                       v[2] = ParticleVertex(s.corner[3], colour, s.u[3], s.v[3]);
                   }
               });
}

// A rough sort by distance to the eye into 16 buckets, nearest first, linear in the number of
// particles. Particles in the same bucket keep their list order, so the result is not exact.
// RenderRuns walks the result from the far end when m_reverse is set.
void CParticleRenderPoint::SortParticles(const PtrList& input, PtrList& output, const M4D* placement) const {
    const int count = input.Count();
    output.Clear();
    if (count == 0)
        return;
    const V3D eye = ParticleRender_Camera().position;
    float* distance = new float[size_t(count)];
    float smallest = 3.4028235e38f, largest = 1.17549435e-38f;
    int i = 0;
    for (PtrList::Node* n = input.First(); n && i < count; n = n->next, ++i) {
        const CParticlePoint* p = dynamic_cast<const CParticlePoint*>(static_cast<const CParticle*>(n->value));
        // A particle that is not a point counts as distance 0; it stays in the list, so that the
        // counts agree, and is skipped when drawing.
        const float d = p ? (Point(p->Position, placement) - eye).Length() : 0.0f;
        distance[i] = d;
        smallest = d < smallest ? d : smallest;
        largest = d > largest ? d : largest;
    }
    PtrList buckets[16] = {PtrList(true), PtrList(true), PtrList(true), PtrList(true), PtrList(true), PtrList(true),
                           PtrList(true), PtrList(true), PtrList(true), PtrList(true), PtrList(true), PtrList(true),
                           PtrList(true), PtrList(true), PtrList(true), PtrList(true)};
    const float range = largest - smallest;
    i = 0;
    for (PtrList::Node* n = input.First(); n && i < count; n = n->next, ++i) {
        int bucket = 0;
        // Distances of 10, 25 and 40 give buckets 0, 7 and 15. When all distances are equal the
        // range is 0, the division is skipped and the input order remains.
        if (range > 0) {
            bucket = int((distance[i] - smallest) / range * 15.0f);
            bucket = bucket < 0 ? 0 : bucket > 15 ? 15 : bucket;
        }
        buckets[bucket].Append(n->value);
    }
    for (PtrList& b : buckets) {
        for (PtrList::Node* n = b.First(); n; n = n->next)
            output.Append(n->value);
        b.Clear();
    }
    delete[] distance;
}

// The type number must match before the static_cast. On false, *distance is left as it was.
bool CParticleRenderPoint::SoftZSource(const CParticleRender* renderer, float* distance) {
    if (!renderer || renderer->GetType() != PARTICLE_RENDER_POINT || !distance)
        return false;
    *distance = static_cast<const CParticleRenderPoint*>(renderer)->SoftZDistance;
    return true;
}

void CParticleRenderPoint::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    // One buffer serves the three names in turn, sized for the orientation names; each is written
    // out before the next overwrites it.
    char text[kParticleOrientationNameSize];
    GetPointModeName(PointMode, text);
    w.WriteAttribute("PointMode", text);
    GetSortModeName(Sort, text);
    w.WriteAttribute("Sort", text);
    GetOrientationName(Orientation, text);
    w.WriteAttribute("Orientation", text);
    w.WriteAttributeV3D("OrientationVector", OrientationVector.x, OrientationVector.y, OrientationVector.z);
    w.WriteAttributeBool("OrientationTransform", OrientationTransform);
    w.WriteAttributeBool("OrientationFromParticle", OrientationFromParticle);
    w.WriteAttributeV3D("DirectionVector", DirectionVector.x, DirectionVector.y, DirectionVector.z);
    w.WriteAttributeV2D("Scale", Scale[0], Scale[1]);
    w.WriteAttributeV2D("Pivot", Pivot[0], Pivot[1]);
    w.WriteAttributeBool("ParticleScale", ParticleScale);
    w.WriteAttributeV2D("TileUV", TileUV[0], TileUV[1]);
    w.WriteAttributeV2D("PivotUV", PivotUV[0], PivotUV[1]);
    w.WriteAttributeV2D("StripSize", StripSize[0], StripSize[1]);
    w.WriteAttributeFloat("ZBias", ZBias);
    w.WriteAttributeFloat("AlphaDistance", AlphaDistance);
    w.WriteAttributeFloat("AlphaDot", AlphaDot);
    w.WriteAttributeFloat("SoftZDistance", SoftZDistance);
    w.WriteAttributeFloat("LightColor", LightColor);
}

// Missing vectors keep their present values, but missing numbers, flags and modes go back to fixed
// defaults, such as true for ParticleScale and 100 for SoftZDistance. Reading into a used renderer
// therefore resets only part of it.
void CParticleRenderPoint::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    PointMode = ParsePointMode(e.GetAttribute("PointMode", ""));
    Sort = ParseSortMode(e.GetAttribute("Sort", ""));
    Orientation = ParseOrientation(e.GetAttribute("Orientation", ""));
    ReadV3DAttribute(e, "OrientationVector", &OrientationVector);
    OrientationTransform = e.GetAttributeBool("OrientationTransform", nullptr, false);
    OrientationFromParticle = e.GetAttributeBool("OrientationFromParticle", nullptr, false);
    ReadV3DAttribute(e, "DirectionVector", &DirectionVector);
    ReadV2DAttribute(e, "Scale", Scale);
    ReadV2DAttribute(e, "Pivot", Pivot);
    ParticleScale = e.GetAttributeBool("ParticleScale", nullptr, true);
    ReadV2DAttribute(e, "TileUV", TileUV);
    ReadV2DAttribute(e, "PivotUV", PivotUV);
    ReadV2DAttribute(e, "StripSize", StripSize);
    ZBias = e.GetAttributeFloat("ZBias", nullptr, 0.0f);
    AlphaDistance = e.GetAttributeFloat("AlphaDistance", nullptr, 0.0f);
    AlphaDot = e.GetAttributeFloat("AlphaDot", nullptr, 0.0f);
    SoftZDistance = e.GetAttributeFloat("SoftZDistance", nullptr, 100.0f);
    LightColor = e.GetAttributeFloat("LightColor", nullptr, 0.0f);
}

void CParticleRenderPoint::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount) {
        CParticleRender::GetPropertyInfo(index, name, typeName);
        return;
    }
    // An index past the end leaves both buffers unwritten.
    if (index >= kPropertyCount)
        return;
    const PropertyRow& row = kPointProperties[index - kBasePropertyCount];
    if (name)
        std::snprintf(name, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", row.name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", row.typeName);
}

namespace {
// The field a point property names, with its byte size; null for the base's.
void* PointField(CParticleRenderPoint& r, const char* name, size_t* size) {
    struct Row {
        const char* name;
        void* field;
        size_t size;
    };
#define PS_POINT_FIELD(n, f) {n, &r.f, sizeof(r.f)}
    const Row rows[] = {
        PS_POINT_FIELD("PointMode", PointMode),
        PS_POINT_FIELD("Sort", Sort),
        PS_POINT_FIELD("Orientation", Orientation),
        PS_POINT_FIELD("OrientationVector", OrientationVector),
        PS_POINT_FIELD("DirectionVector", DirectionVector),
        PS_POINT_FIELD("OrientationTransform", OrientationTransform),
        PS_POINT_FIELD("OrientationFromParticle", OrientationFromParticle),
        PS_POINT_FIELD("Scale", Scale),
        PS_POINT_FIELD("Pivot", Pivot),
        PS_POINT_FIELD("ParticleScale", ParticleScale),
        PS_POINT_FIELD("TileUV", TileUV),
        PS_POINT_FIELD("PivotUV", PivotUV),
        PS_POINT_FIELD("StripSize", StripSize),
        PS_POINT_FIELD("ZBias", ZBias),
        PS_POINT_FIELD("AlphaDistance", AlphaDistance),
        PS_POINT_FIELD("AlphaDot", AlphaDot),
        PS_POINT_FIELD("SoftZDistance", SoftZDistance),
        PS_POINT_FIELD("LightColor", LightColor),
    };
#undef PS_POINT_FIELD
    for (const Row& row : rows)
        if (std::strcmp(name, row.name) == 0) {
            *size = row.size;
            return row.field;
        }
    return nullptr;
}
} // namespace

// The value must point to at least as many bytes as the field has. Nothing is checked for range,
// and names that are not in the point table go to the base.
void CParticleRenderPoint::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    if (std::strcmp(name, "Alpha") == 0) {
        std::memcpy(&m_alpha, value, sizeof(float));
        return;
    }
    size_t size = 0;
    void* field = PointField(*this, name, &size);
    if (!field) {
        CParticleRender::SetProperty(name, value);
        return;
    }
    // Of the fields in the table the flags are the ones of size 1. Any nonzero byte becomes true,
    // since copying a raw byte other than 0 or 1 into a bool would be undefined.
    if (size == 1)
        *static_cast<bool*>(field) = *static_cast<const uint8_t*>(value) != 0;
    else
        std::memcpy(field, value, size);
}

void CParticleRenderPoint::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    if (std::strcmp(name, "Alpha") == 0) {
        std::memcpy(value, &m_alpha, sizeof(float));
        return;
    }
    size_t size = 0;
    // The cast is needed because PointField gives writable pointers; here the field is only read.
    void* field = PointField(const_cast<CParticleRenderPoint&>(*this), name, &size);
    if (!field) {
        CParticleRender::GetProperty(name, value);
        return;
    }
    if (size == 1)
        *static_cast<uint8_t*>(value) = *static_cast<const bool*>(field) ? 1 : 0;
    else
        std::memcpy(value, field, size);
}

// Must be extended with every new point setting, or clones will lose it. The pairs are plain
// arrays and cannot be assigned, hence memcpy.
void CParticleRenderPoint::CopyPointFields(CParticleRenderPoint* to) const {
    to->PointMode = PointMode;
    to->Sort = Sort;
    to->Orientation = Orientation;
    to->OrientationVector = OrientationVector;
    to->OrientationTransform = OrientationTransform;
    to->OrientationFromParticle = OrientationFromParticle;
    to->DirectionVector = DirectionVector;
    std::memcpy(to->Scale, Scale, sizeof(Scale));
    std::memcpy(to->Pivot, Pivot, sizeof(Pivot));
    to->ParticleScale = ParticleScale;
    std::memcpy(to->TileUV, TileUV, sizeof(TileUV));
    std::memcpy(to->PivotUV, PivotUV, sizeof(PivotUV));
    std::memcpy(to->StripSize, StripSize, sizeof(StripSize));
    to->ZBias = ZBias;
    to->AlphaDistance = AlphaDistance;
    to->AlphaDot = AlphaDot;
    to->SoftZDistance = SoftZDistance;
    to->LightColor = LightColor;
    to->SetAlpha(GetAlpha());
}

CParticleRender* CParticleRenderPoint::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    // A null result or another type from the base skips the copying, and r is returned as it is.
    if (CParticleRenderPoint* p = dynamic_cast<CParticleRenderPoint*>(r))
        CopyPointFields(p);
    return r;
}

// ---- Light renderer ----------------------------------------------------------

bool CParticleRenderLight::Begin(const M4D* placement) {
    if (!CParticleRender::Begin(placement))
        return false;
    // Same steps as in the point renderer, but into the light pair, which BuildSprite reads when
    // its light flag is set.
    ComputeFrameAxes(&g_lightRight, &g_lightUp);
    return true;
}

// Makes the flat sprite take light like a rounded body by leaning the corner normals outward.
void CParticleRenderLight::LightFrame(const Sprite& s, const V3D& centre, V3D normals[4], V3D* tangent) const {
    // The unrotated axes will do, because turning both within their plane does not change their
    // cross product.
    const V3D face = V3DNormalizedInline(Cross(s.up, s.right));
    const V3D d0 = V3DNormalizedInline(s.corner[0] - s.corner[3]);
    const V3D d1 = V3DNormalizedInline(s.corner[1] - s.corner[2]);
    // One direction per corner, pointing from the opposite corner to it, in the corner order of
    // the sprite.
    const V3D d[4] = {d0, d1, -d1, -d0};
    const V3D g = V3DNormalizedInline(s.position - centre);
    for (int k = 0; k < 4; ++k) {
        // Two unit vectors at right angles add up to a normal leaning 45 degrees away from the
        // face toward its corner.
        normals[k] = V3DNormalizedInline(d[k] + face);
        // The normal then points mainly away from the centre, with a share of 0.3 from the corner,
        // so that many sprites are shaded as one volume.
        if (VolumeNormal)
            normals[k] = V3DNormalizedInline(0.3f * normals[k] + g);
    }
    *tangent = V3DNormalizedInline(s.corner[1] - s.corner[0]);
}

void CParticleRenderLight::Render(float, PtrList& particles, const M4D* placement) {
    const bool quad = PointMode != PARTICLE_POINTMODE_TRIANGLE;
    // The same point that RenderRuns gives the shader for choosing the nearest light.
    const V3D centre = ParticleLastTestedCentre();
    // The constant false puts all sprites into one kind, so runs end only when the buffers are
    // full, and the list order is kept.
    RenderRuns(particles, placement, kParticleLightVertexFVF, int(sizeof(ParticleLightVertex)), true, false,
               [](const Sprite&) { return false; },
               [&](const CParticlePoint& p, const Sprite& s, uint8_t* at) {
                   const float rgb[3] = {p.Color.x, p.Color.y, p.Color.z};
                   // LightColor and the fake-light packing do not apply here; the colour is the
                   // particle's own with the faded alpha.
                   const uint32_t colour = PackParticleColor(rgb, s.alpha);
                   V3D normals[4], tangent;
                   LightFrame(s, centre, normals, &tangent);
                   ParticleLightVertex* v = reinterpret_cast<ParticleLightVertex*>(at);
                   if (quad) {
                       for (int i = 0; i < 4; ++i)
                           v[i] = ParticleLightVertex(s.corner[i], normals[i], colour, s.u[i], s.v[i], tangent);
                   } else {
                       // The apex takes the top corners' shared normal.
                       const V3D apex = (s.corner[0] + s.corner[1]) * 0.5f;
                       const V3D top = V3DNormalizedInline(normals[0] + normals[1]);
                       v[0] = ParticleLightVertex(apex, top, colour, (s.u[0] + s.u[1]) * 0.5f, s.v[0], tangent);
                       v[1] = ParticleLightVertex(s.corner[2], normals[2], colour, s.u[2], s.v[2], tangent);
                       v[2] = ParticleLightVertex(s.corner[3], normals[3], colour, s.u[3], s.v[3], tangent);
                   }
               });
}

void CParticleRenderLight::WriteAttributes(XML::Writer& w) {
    CParticleRenderPoint::WriteAttributes(w);
    w.WriteAttributeBool("VolumeNormal", VolumeNormal);
}

// The point settings are read first; a missing VolumeNormal turns it off.
void CParticleRenderLight::ReadAttributes(XML::Element& e) {
    CParticleRenderPoint::ReadAttributes(e);
    VolumeNormal = e.GetAttributeBool("VolumeNormal", nullptr, false);
}

} // namespace PS
