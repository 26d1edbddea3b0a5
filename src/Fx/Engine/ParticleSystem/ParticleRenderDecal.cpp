/*
 * Projects a texture onto the scene once per particle. Render walks the particle list and has
 * BuildProjector turn each particle into an oriented box, a projection matrix, a texture
 * rectangle, a packed colour and ready vertices. It then reserves a run, copies the geometry,
 * gives the projector to the shader, draws and commits before it goes on. That order matters
 * because the shader is handed one projector at a time, so two decals cannot share a draw. The
 * remaining methods save, load, edit and clone the settings that BuildProjector reads.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderDecal.h"

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFields.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/VectorInline.h"

#include <cmath>
#include <cstring>

namespace PS {

// Two triangles per face over the corner numbering of BuildProjector: bit 0 of a corner's number
// picks the +x side, bit 1 +y and bit 2 +z. The first six indices use corners 0 to 3, the -z face.
// Changing the corner loop means changing this table too.
const uint16_t CParticleRenderDecal::kBoxIndices[36] = {0, 2, 1, 1, 2, 3, 5, 6, 4, 7, 6, 5, 0, 4, 2, 2, 4, 6,
                                                        3, 5, 1, 7, 5, 3, 2, 6, 3, 3, 6, 7, 1, 4, 0, 5, 4, 1};
// Two triangles over the corners (-1,-1), (1,-1), (-1,1), (1,1) of the full-screen quad, sharing
// the diagonal from 0 to 3.
const uint16_t CParticleRenderDecal::kScreenIndices[6] = {0, 1, 3, 3, 2, 0};

namespace {

// Near distance of the orthographic projector. ProjectorFar must be greater, or the depth scale 1
// / (far - near) would divide by zero or turn negative.
constexpr float kNear = 0.01f;

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

// The first three components of a row. Matrices here hold their axes in rows 0 to 2 and the
// position in row 3.
V3D Row(const M4D& m, int r) {
    return V3D(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]);
}

void SetRow(M4D& m, int r, const V3D& v, float w) {
    m.m[4 * r] = v.x, m.m[4 * r + 1] = v.y, m.m[4 * r + 2] = v.z, m.m[4 * r + 3] = w;
}

// An inversion can succeed and still leave infinities or NaN when the box is nearly flat; this
// keeps such a matrix from reaching the shader.
bool Finite(const M4D& m) {
    for (float f : m.m)
        if (!std::isfinite(f))
            return false;
    return true;
}

// A missing or empty attribute leaves the output as it was, so the field keeps its current value.
void ReadV2D(const XML::Element& e, const char* name, float* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV2D(out, text);
}

void ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

// Builds the property table on the stack with pointers into r and passes it to f. The rows are
// valid only during that call, so f must not keep them. The names are the keys that SetProperty
// and GetProperty compare exactly, and each size is the number of bytes copied to or from the
// caller's value.
template <class R, class F> auto WithDecalRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"Orientation", "PSI::PARTICLE_ORIENTATION_TYPE", &r.Orientation, sizeof(int32_t)},
        {"OrientationVector", "V3D", &r.OrientationVector, sizeof(V3D)},
        {"DirectionVector", "V3D", &r.DirectionVector, sizeof(V3D)},
        {"OrientationTransform", "bool", &r.OrientationTransform, sizeof(bool)},
        {"OrientationFromParticle", "bool", &r.OrientationFromParticle, sizeof(bool)},
        {"Scale", "V2D", r.Scale, sizeof(r.Scale)},
        {"Pivot", "V2D", r.Pivot, sizeof(r.Pivot)},
        {"ParticleScale", "bool", &r.ParticleScale, sizeof(bool)},
        {"TileUV", "V2D", r.TileUV, sizeof(r.TileUV)},
        {"PivotUV", "V2D", r.PivotUV, sizeof(r.PivotUV)},
        {"StripSize", "V2D", r.StripSize, sizeof(r.StripSize)},
        {"ZBias", "float", &r.ZBias, sizeof(float)},
        {"Alpha", "float", &r.AlphaField(), sizeof(float)},
        {"AlphaDistance", "float", &r.AlphaDistance, sizeof(float)},
        {"AlphaDot", "float", &r.AlphaDot, sizeof(float)},
    };
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}

} // namespace

// Computes everything one draw needs from the particle, the settings and the frame's camera. On
// false the output may be partly filled and must not be used. Position, axes and size have to be
// settled before the matrix, and the matrix before the corners.
bool CParticleRenderDecal::BuildProjector(const CParticlePoint& p, const M4D* placement, Projector* out) const {
    const ParticleVars& V = GetParticleVars();
    const ParticleFrameCamera& cam = ParticleRender_Camera();
    // 1. The texture rectangle.
    float uMax = (1 - PivotUV[0]) + TileUV[0] * 0.5f, uMin = uMax - TileUV[0];
    // TileUV is the extent of the rectangle and PivotUV moves its centre. With pivot 0.5 and tile
    // 1 the range is 0 to 1; with tile 2 it is -0.5 to 1.5, still centred on 0.5.
    float vMax = (1 - PivotUV[1]) + TileUV[1] * 0.5f, vMin = vMax - TileUV[1];
    // 2. Position.
    V3D P = p.Position;
    // The placement comes before the bias because the bias is measured towards the camera's
    // position, which needs the placed point.
    if (placement)
        M4DTransformPoint(&P, P, *placement);
    // A positive ZBias moves the whole box towards the camera by that distance, a negative one
    // away from it. The distance fade below uses the moved point.
    if (V.ps_zbias && ZBias != 0)
        P = P + V3DNormalizedInline(cam.position - P) * ZBias;
    // 3. Projection axis.
    V3D O = OrientationFromParticle ? p.Orientation : OrientationVector;
    // 4. Sprite frame.
    const int s = p.SpriteIndex;
    // Sprite numbers start at 1; 0 keeps the tiled rectangle. A frame found in the picture's table
    // wins over the regular StripSize grid, and if neither is there the tiled rectangle also
    // stays.
    if (s > 0) {
        const char* picture = GetSpriteSheetPicture();
        const CMultiSprite* table = picture ? GetTextureFrameTable(picture) : nullptr;
        float tl[2] = {0, 0}, br[2] = {1, 1};
        if (table && table->GetFrameUV(s, tl, br)) {
            uMin = tl[0], vMin = tl[1], uMax = br[0], vMax = br[1];
        } else if (StripSize[0] != 0 && StripSize[1] != 0) {
            // With StripSize (0.25, 0.5) there are 4 columns; sprite 6 is then row 1, column 1,
            // giving u 0.25 to 0.5 and v 0.5 to 1.
            int columns = int(1.0f / StripSize[0]);
            // A strip wider than the texture truncates to 0 columns, which would divide by zero
            // just below.
            if (columns < 1)
                columns = 1;
            const int row = (s - 1) / columns, column = (s - 1) % columns;
            uMin = float(column) * StripSize[0];
            vMin = float(row) * StripSize[1];
            uMax = uMin + StripSize[0];
            vMax = vMin + StripSize[1];
        }
    }
    // 5. Alpha.
    float alpha = p.Color.w;
    // Fades the decal out as the camera comes near: with AlphaDistance 8 and a distance of 2, a
    // quarter of the alpha is left.
    if (V.ps_alphadistance && AlphaDistance != 0) {
        const float r = (cam.position - P).Length();
        if (r < AlphaDistance)
            alpha *= r / AlphaDistance;
    }
    // Fades the decal as its axis lines up with row 2 of the camera matrix, in either direction
    // because of the absolute value. For a unit axis, AlphaDot 0.5 and g 0.75 leave half the
    // alpha. A threshold of 1 or more takes the 0 branch, which avoids dividing by zero.
    if (V.ps_alphadot && AlphaDot != 0) {
        const V3D forward = Row(cam.camera, 2);
        const float g = std::fabs(forward.x * O.x + forward.y * O.y + forward.z * O.z);
        if (g > AlphaDot)
            alpha *= AlphaDot < 1 ? 1 - (g - AlphaDot) / (1 - AlphaDot) : 0.0f;
    }
    const float rgb[3] = {p.Color.x, p.Color.y, p.Color.z};
    // Packed after both fades, since the alpha is part of the vertex colour.
    out->colour = PackParticleColor(rgb, alpha);
    // 6. Axes.
    V3D D = DirectionVector;
    // Perpendicular to both axes. If they are parallel the result is zero and the box cannot be
    // inverted, which ends the build further down.
    V3D X = Cross(D, O);
    // Without OrientationTransform only the position follows the placement and the axes stay as
    // set. X is transformed along with the others rather than computed again from them.
    if (placement && OrientationTransform) {
        M4DTransformVector(&X, X, *placement);
        M4DTransformVector(&D, D, *placement);
        M4DTransformVector(&O, O, *placement);
    }
    // Spins X and D about O. Both new axes are computed from the old pair before either is
    // replaced; with sine 1 and cosine 0, X becomes D and D becomes -X.
    if (p.Rotation != 0) {
        float sn, cs;
        ParticleSinCos(p.Rotation, &sn, &cs);
        const V3D x2 = sn * D + cs * X, d2 = cs * D - sn * X;
        X = x2, D = d2;
    }
    // 7. The box.
    M4D& W = out->box;
    // The rows take box coordinates to world space. The axes are not normalised, so a
    // DirectionVector or OrientationVector that is not of unit length also stretches the box.
    SetRow(W, 0, X, 0);
    SetRow(W, 1, D, 0);
    SetRow(W, 2, O, 0);
    SetRow(W, 3, P, 1);
    const float width = ParticleScale ? p.Size * p.Scale.x : p.Size;
    const float height = ParticleScale ? p.Size * p.Scale.y : p.Size;
    // The box reaches ProjectorFar to both sides of the particle: the default 50 makes it 100
    // deep.
    const float depth = 2 * ProjectorFar;
    out->size[0] = width, out->size[1] = height, out->size[2] = depth;
    // A box of no size or with parallel axes has no projection: skipped.
    if (!(width > 0 && height > 0) || !(ProjectorFar > kNear))
        return false;
    // 8. The projector.
    M4D inverse;
    // World space back to box space; this fails when the axes do not span a volume.
    if (!M4DInverseAffine(&inverse, W))
        return false;
    M4D ortho;
    // Maps half the width and half the height to 1, and box depth kNear to 0 and ProjectorFar to
    // 1. Just these four entries are assigned, so the rest rely on what a new M4D holds.
    ortho.m[0] = 2 / width;
    ortho.m[5] = 2 / height;
    ortho.m[10] = 1 / (ProjectorFar - kNear);
    ortho.m[14] = kNear / (kNear - ProjectorFar);
    M4DMultiply(inverse, &out->projector, ortho);
    if (!Finite(out->projector))
        return false;
    // 9. The corners and their screen rectangle.
    V3D corners[8];
    bool inFront = false, behind = false;
    // Starts inside out, so that the first corner in front of the camera sets both ends.
    float rect[4] = {1, 1, -1, -1};
    for (int k = 0; k < 8; ++k) {
        const V3D local((k & 1 ? 0.5f : -0.5f) * width, (k & 2 ? 0.5f : -0.5f) * height,
                        (k & 4 ? 0.5f : -0.5f) * depth);
        M4DTransformPoint(&corners[k], local, W);
        float x, y, z, w;
        M4DTransformPointComponents(&x, &y, &z, &w, corners[k], cam.viewProjection);
        // Dividing by a w of 0 or less would give a meaningless screen position, so such a corner
        // is only noted as behind.
        if (w > 0) {
            inFront = true;
            const float sx = x / w, sy = y / w;
            // Clamped to the screen edge, so a corner far outside counts as lying on the border
            // and the test for full cover can compare with -1 and 1.
            rect[0] = std::fmin(rect[0], sx < -1 ? -1 : sx);
            rect[1] = std::fmin(rect[1], sy < -1 ? -1 : sy);
            rect[2] = std::fmax(rect[2], sx > 1 ? 1 : sx);
            rect[3] = std::fmax(rect[3], sy > 1 ? 1 : sy);
        } else {
            behind = true;
        }
    }
    if (!inFront)
        return false;
    // One corner behind the camera is enough for the quad, because the rectangle then lacks that
    // corner and the camera may be inside the box.
    out->fullScreen = behind || (rect[0] <= -1 && rect[1] <= -1 && rect[2] >= 1 && rect[3] >= 1);
    out->uvMin[0] = uMin, out->uvMin[1] = vMin, out->uvMax[0] = uMax, out->uvMax[1] = vMax;
    // 11. The vertices.
    if (out->fullScreen) {
        out->vertexCount = 4;
        out->indexCount = 6;
        // Already in screen coordinates from -1 to 1, unlike the box corners, which are in world
        // space; the flag passed to SetProjector tells the shader which it gets.
        const V3D screen[4] = {V3D(-1, -1, 0), V3D(1, -1, 0), V3D(-1, 1, 0), V3D(1, 1, 0)};
        for (int k = 0; k < 4; ++k)
            out->vertices[k] = ParticleVertex(screen[k], out->colour, uMin, vMin);
    } else {
        out->vertexCount = 8;
        out->indexCount = 36;
        // Each vertex carries the same texture corner; the full rectangle travels separately
        // through SetProjector.
        for (int k = 0; k < 8; ++k)
            out->vertices[k] = ParticleVertex(corners[k], out->colour, uMin, vMin);
    }
    return true;
}

void CParticleRenderDecal::Render(float, PtrList& particles, const M4D* placement) {
    // The decal draws only through its shader: none (shaders off), nothing.
    CParticleShader* shader = GetParticleShader(m_shader);
    if (!shader)
        return;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    // The walk ends at the end of the list or after Count() nodes, whichever comes first.
    int left = particles.Count();
    for (const PtrList::Node* n = m_reverse ? particles.Last() : particles.First(); n && left > 0;
         n = m_reverse ? n->prev : n->next, --left) {
        const CParticlePoint* p = dynamic_cast<const CParticlePoint*>(static_cast<const CParticle*>(n->value));
        Projector pr;
        // A particle of another class or without a usable projector is skipped, and the rest are
        // still drawn.
        if (!p || !BuildProjector(*p, placement, &pr))
            continue;
        // Room is asked for again after the overflow is handled, since going on does not prove
        // that this run fits. If it still does not, the remaining particles are dropped.
        if (ParticleRender_ItemsThatFit(pr.vertexCount, int(sizeof(ParticleVertex)), pr.indexCount) < 1) {
            if (!ParticleRender_HandleOverflow() ||
                ParticleRender_ItemsThatFit(pr.vertexCount, int(sizeof(ParticleVertex)), pr.indexCount) < 1)
                return;
        }
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        if (!ParticleRender_Reserve(kParticleVertexFVF, uint32_t(sizeof(ParticleVertex)), uint32_t(pr.vertexCount),
                                    &vp, uint32_t(pr.indexCount), &ip))
            return;
        std::memcpy(vp, pr.vertices, sizeof(ParticleVertex) * size_t(pr.vertexCount));
        // The tables count from 0 for every particle, so the indices are relative to the run's own
        // first vertex.
        std::memcpy(ip, pr.fullScreen ? kScreenIndices : kBoxIndices, sizeof(uint16_t) * size_t(pr.indexCount));
        // Has to precede the draw, which would otherwise use the previous particle's projector.
        shader->SetProjector(pr.projector, pr.uvMin, pr.uvMax, pr.fullScreen);
        if (wire)
            ParticleRender_DrawLines();
        else
            ParticleRender_DrawTriangles();
        ParticleRender_Commit();
    }
}

// Leaves culling off and depth testing on for whatever is drawn next, then lets the base finish.
void CParticleRenderDecal::End() {
    if (g_pRenderStateCache && g_pRenderStateCache->IsValid()) {
        g_pRenderStateCache->SetCullMode(D3DCULL_NONE);
        g_pRenderStateCache->SetZEnable(true);
    }
    CParticleRender::End();
}

void CParticleRenderDecal::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    char text[kParticleOrientationNameSize];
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
    w.WriteAttributeFloat("ProjectorFar", ProjectorFar);
}

// Vectors that are absent keep their present values, whereas absent booleans and numbers fall back
// to the defaults given here. Reading into a renderer already in use therefore resets only part of
// it.
void CParticleRenderDecal::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    Orientation = ParseOrientation(e.GetAttribute("Orientation", ""));
    ReadV3D(e, "OrientationVector", &OrientationVector);
    OrientationTransform = e.GetAttributeBool("OrientationTransform", nullptr, false);
    OrientationFromParticle = e.GetAttributeBool("OrientationFromParticle", nullptr, false);
    ReadV3D(e, "DirectionVector", &DirectionVector);
    ReadV2D(e, "Scale", Scale);
    ReadV2D(e, "Pivot", Pivot);
    ParticleScale = e.GetAttributeBool("ParticleScale", nullptr, true);
    ReadV2D(e, "TileUV", TileUV);
    ReadV2D(e, "PivotUV", PivotUV);
    ReadV2D(e, "StripSize", StripSize);
    ZBias = e.GetAttributeFloat("ZBias", nullptr, 0.0f);
    AlphaDistance = e.GetAttributeFloat("AlphaDistance", nullptr, 0.0f);
    AlphaDot = e.GetAttributeFloat("AlphaDot", nullptr, 0.0f);
    ProjectorFar = e.GetAttributeFloat("ProjectorFar", nullptr, 50.0f);
}

// The base's properties come first, so this table's row 0 has the index kBasePropertyCount. An
// index past the last row leaves both texts untouched.
void CParticleRenderDecal::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    // The table holds writable pointers, hence the cast; nothing is written through them here.
    auto& self = const_cast<CParticleRenderDecal&>(*this);
    WithDecalRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index - kBasePropertyCount, name, typeName);
        return 0;
    });
}

void CParticleRenderDecal::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    // The own rows are tried first and the base gets just the names they lack, so a name present
    // in both is handled here.
    if (!WithDecalRows(*this, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldSet(rows, count, name, value);
        }))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderDecal::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    auto& self = const_cast<CParticleRenderDecal&>(*this);
    if (!WithDecalRows(self, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldGet(rows, count, name, value);
        }))
        CParticleRender::GetProperty(name, value);
}

// The base creates the object and copies its share; the cast confirms that it is a decal before
// the own fields follow. A new setting needs a line here as well as in the reader and the writer.
CParticleRender* CParticleRenderDecal::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    if (CParticleRenderDecal* d = dynamic_cast<CParticleRenderDecal*>(r)) {
        d->Orientation = Orientation;
        d->OrientationVector = OrientationVector;
        d->OrientationTransform = OrientationTransform;
        d->OrientationFromParticle = OrientationFromParticle;
        d->DirectionVector = DirectionVector;
        std::memcpy(d->Scale, Scale, sizeof(Scale));
        std::memcpy(d->Pivot, Pivot, sizeof(Pivot));
        d->ParticleScale = ParticleScale;
        std::memcpy(d->TileUV, TileUV, sizeof(TileUV));
        std::memcpy(d->PivotUV, PivotUV, sizeof(PivotUV));
        std::memcpy(d->StripSize, StripSize, sizeof(StripSize));
        d->ZBias = ZBias;
        d->AlphaDistance = AlphaDistance;
        d->AlphaDot = AlphaDot;
        d->ProjectorFar = ProjectorFar;
        d->SetAlpha(GetAlpha());
    }
    return r;
}

} // namespace PS
