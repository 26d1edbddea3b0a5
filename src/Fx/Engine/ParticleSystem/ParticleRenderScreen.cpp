/*
 * Draws point particles as textured quads laid out directly in screen coordinates. Render works in
 * batches: Gather finds how many drawable particles fit the shared buffers, space is reserved for
 * them, and a second pass over the same nodes writes the quads. BuildQuad makes the geometry and
 * leaves two steps to the kind of renderer: ScreenPoint supplies position and alpha or rejects the
 * particle, and AfterAxes may move the position. BuildQuad runs in both passes and has to accept
 * the same particles each time, or the reserved space would not match what is written. The scorer
 * stretches positions to the screen's shape and obeys the HUD switch; the corona projects world
 * positions and fades them with distance.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderScreen.h"

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFields.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstring>

namespace PS {

namespace {

// The 16:9 ratio; the 0.5625 used by the scorer is its inverse.
constexpr float kWideScreen = 1.7777778f;

bool HudOff() {
    const cGvar* g = FindGvar("NoHUD");
    // The type is checked before the cast. A variable that is missing or not an integer leaves the
    // HUD on.
    return g && g->GetType() == GVAR_TYPE_INT && static_cast<const cIGvar*>(g)->GetValue() != 0;
}

float CameraAspect() {
    const float a = GetRenderVars().CameraAspectRatio;
    // Callers divide by this value, so a ratio of zero or less is replaced by the wide-screen one.
    return a > 0 ? a : kWideScreen;
}

void ReadV2D(XML::Element& e, const char* name, float* v) {
    ParseV2D(v, e.GetAttribute(name, nullptr));
}

// Up to `limit` drawable particles from the node on; the nodes consumed.
template <class F> int Gather(const PtrList::Node*& n, bool reverse, int left, int limit, F drawable, int* drawn) {
    int consumed = 0;
    *drawn = 0;
    // Nodes that cannot be drawn count as consumed but not as drawn. With limit 2 and nodes A,
    // hidden, B, C it consumes 3, draws 2 and leaves n at C, where the next batch starts.
    while (n && consumed < left && *drawn < limit) {
        if (drawable(static_cast<const CParticle*>(n->value)))
            ++*drawn;
        n = reverse ? n->prev : n->next;
        ++consumed;
    }
    return consumed;
}

} // namespace

ParticleScreenHooks& GetParticleScreenHooks() {
    // One shared set, created on the first call. A hook may be unset, and the scorer tests each
    // one before calling it.
    static ParticleScreenHooks hooks;
    return hooks;
}

// Shared -----------------------------------------------------------------------------

bool CParticleRenderScreen::BuildQuad(const CParticlePoint& p, const M4D* placement, ParticleVertex out[4]) const {
    V3D s;
    float alpha = 0;
    // A rejected particle leaves out untouched, which lets Render offer the same slot to the next
    // one.
    if (!ScreenPoint(p, placement, &s, &alpha))
        return false;

    // Texture rectangle.
    float uR = (1 - PivotUV[0]) + TileUV[0] * 0.5f, vB = (1 - PivotUV[1]) + TileUV[1] * 0.5f;
    // The default rectangle is TileUV in size and centred on 1 - PivotUV. With both pivots 0.5, a
    // tile size of 1 gives 0 to 1 and a size of 2 gives -0.5 to 1.5, repeating the picture.
    float uL = uR - TileUV[0], vT = vB - TileUV[1];
    const int k = p.SpriteIndex;
    // Sprite indices start at 1; zero or less keeps the default rectangle. The picture's own frame
    // table has priority, and the even grid given by StripSize is used only when the table yields
    // no frame.
    if (k > 0) {
        const char* picture = GetSpriteSheetPicture();
        const CMultiSprite* table = picture ? GetTextureFrameTable(picture) : nullptr;
        float tl[2] = {0, 0}, br[2] = {1, 1};
        if (table && table->GetFrameUV(k, tl, br)) {
            uL = tl[0], vT = tl[1], uR = br[0], vB = br[1];
        } else if (StripSize[0] != 0 && StripSize[1] != 0) {
            // A frame wider than the texture counts as one column.
            int columns = int(1.0f / StripSize[0]);
            if (columns < 1)
                columns = 1;
            // Frames run along the rows. With StripSize 0.25 by 0.5 there are 4 columns, so index
            // 6 gives i = 5, row 1, column 1: u from 0.25 to 0.5 and v from 0.5 to 1.
            const int i = k - 1, row = i / columns, column = i - row * columns;
            uL = float(column) * StripSize[0];
            vT = float(row) * StripSize[1];
            uR = uL + StripSize[0];
            vB = vT + StripSize[1];
        }
    }

    // Extents.
    const float size = p.GetSize();
    // The pivot divides the size between the two sides of the position. Scale 1, Pivot 0.25 and
    // size 2 give 0.5 on the left and 1.5 on the right.
    float left = Scale[0] * Pivot[0] * size, right = Scale[0] * (1 - Pivot[0]) * size;
    float top = Scale[1] * Pivot[1] * size, bottom = Scale[1] * (1 - Pivot[1]) * size;
    if (ParticleScale) {
        left *= p.GetScale().x;
        right *= p.GetScale().x;
        top *= p.GetScale().y;
        bottom *= p.GetScale().y;
    }

    // Axes, narrowed to the screen's shape.
    V3D X(2, 0, 0), Y(0, -2, 0);
    const float theta = p.GetRotation();
    // An angle of zero would produce the same axes as the defaults above, so the sine and cosine
    // are skipped.
    if (theta != 0) {
        float sine = 0, cosine = 1;
        ParticleSinCos(theta, &sine, &cosine);
        X = V3D(2 * cosine, 2 * sine, 0);
        Y = V3D(2 * sine, -2 * cosine, 0);
    }
    // A positive AspectRatioSize replaces the camera's ratio. Narrowing the x parts after the
    // rotation keeps a turned quad from being skewed: at 16:9 an unrotated X goes from 2 to 1.125.
    const float j = AspectRatioSize > 0 ? 1.0f / AspectRatioSize : 1.0f / CameraAspect();
    X.x *= j;
    Y.x *= j;
    // Called once the axes are final, so it can shift the centre without changing the quad's size
    // or shape.
    AfterAxes(&s);

    const V4D& c = p.GetColor();
    const float rgb[3] = {c.x, c.y, c.z};
    // The alpha is the one ScreenPoint returned, which may already be faded, and not the colour's
    // own.
    const uint32_t colour = PackParticleColor(rgb, alpha);
    auto corner = [&](float kx, float ky) {
        return V3D(s.x + kx * X.x + ky * Y.x, s.y + kx * X.y + ky * Y.y, s.z + kx * X.z + ky * Y.z);
    };
    // The order is top left, top right, bottom left, bottom right, and the index patterns in
    // Render depend on it. Y points to negative values, so the top edge has the smaller y.
    out[0] = ParticleVertex(corner(-left, top), colour, uL, vT);
    out[1] = ParticleVertex(corner(right, top), colour, uR, vT);
    out[2] = ParticleVertex(corner(-left, -bottom), colour, uL, vB);
    out[3] = ParticleVertex(corner(right, -bottom), colour, uR, vB);
    return true;
}

void CParticleRenderScreen::Render(float, PtrList& particles, const M4D* placement) {
    int left = particles.Count();
    if (left < 1)
        return;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    // Four edges of two indices each in wire, two triangles otherwise.
    const int indicesPer = wire ? 8 : 6;
    const PtrList::Node* n = m_reverse ? particles.Last() : particles.First();
    // The gathering pass has no reserved memory yet, so its quads go here and are discarded; only
    // the yes or no matters.
    ParticleVertex scratch[4];
    auto drawable = [&](const CParticle* c) {
        // The range check comes before the cast to CParticlePoint, so BuildQuad sees only types
        // from PARTICLE_POINT to PARTICLE_LEAF.
        const int t = c ? c->GetType() : 0;
        return t >= PARTICLE_POINT && t <= PARTICLE_LEAF &&
               BuildQuad(*static_cast<const CParticlePoint*>(c), placement, scratch);
    };
    while (n && left > 0) {
        int items = ParticleRender_ItemsThatFit(4, int(sizeof(ParticleVertex)), indicesPer);
        // One flush is tried when not even a single quad fits. If that does not help, the rest of
        // the list is left out.
        if (items < 1) {
            if (!ParticleRender_HandleOverflow())
                return;
            items = ParticleRender_ItemsThatFit(4, int(sizeof(ParticleVertex)), indicesPer);
            if (items < 1)
                return;
        }
        // Gather moves n forward, so the start of the batch is kept for the second pass.
        const PtrList::Node* start = n;
        int drawn = 0;
        const int consumed = Gather(n, m_reverse, left, items, drawable, &drawn);
        left -= consumed;
        // Gather stops early only when it reaches the limit, which is at least 1. Zero drawn
        // therefore means the list is used up, and the loop ends.
        if (drawn == 0)
            continue;
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        if (!ParticleRender_Reserve(kParticleVertexFVF, sizeof(ParticleVertex), uint32_t(4 * drawn), &vp,
                                    uint32_t(indicesPer * drawn), &ip))
            return;
        ParticleVertex* v = static_cast<ParticleVertex*>(vp);
        // First vertex of the current quad. It restarts at 0 with each batch, as the indices count
        // from that batch's own reservation.
        uint16_t g = 0;
        const PtrList::Node* q = start;
        // Goes over exactly the nodes that Gather consumed, with the same tests, now building into
        // the reserved vertices.
        for (int i = 0; i < consumed && q; ++i, q = m_reverse ? q->prev : q->next) {
            const CParticle* c = static_cast<const CParticle*>(q->value);
            const int t = c ? c->GetType() : 0;
            if (t < PARTICLE_POINT || t > PARTICLE_LEAF ||
                !BuildQuad(*static_cast<const CParticlePoint*>(c), placement, v + g))
                continue;
            if (wire) {
                // Top, bottom, left and right edge, in that order.
                const uint16_t lines[8] = {g, uint16_t(g + 1), uint16_t(g + 2), uint16_t(g + 3),
                                           g, uint16_t(g + 2), uint16_t(g + 1), uint16_t(g + 3)};
                std::memcpy(ip, lines, sizeof(lines));
                ip += 8;
            } else {
                // Both triangles share the diagonal from top left to bottom right. The second quad
                // of a batch gives 4, 5, 7 and 7, 6, 4.
                const uint16_t tris[6] = {g, uint16_t(g + 1), uint16_t(g + 3), uint16_t(g + 3), uint16_t(g + 2), g};
                std::memcpy(ip, tris, sizeof(tris));
                ip += 6;
            }
            g = uint16_t(g + 4);
        }
        if (wire)
            ParticleRender_DrawLines();
        else
            ParticleRender_DrawTriangles();
        // Each batch is drawn and committed before the next one asks how much room is left.
        ParticleRender_Commit();
    }
}

void CParticleRenderScreen::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttributeV2D("Scale", Scale[0], Scale[1]);
    w.WriteAttributeV2D("Pivot", Pivot[0], Pivot[1]);
    w.WriteAttributeBool("ParticleScale", ParticleScale);
    w.WriteAttributeV2D("TileUV", TileUV[0], TileUV[1]);
    w.WriteAttributeV2D("PivotUV", PivotUV[0], PivotUV[1]);
    w.WriteAttributeV2D("StripSize", StripSize[0], StripSize[1]);
    w.WriteAttributeFloat("AspectRatioPosition", AspectRatioPosition);
    w.WriteAttributeFloat("AspectRatioSize", AspectRatioSize);
}

void CParticleRenderScreen::ReadAttributes(XML::Element& e) {
    // The base attributes come first, as in WriteAttributes. The names here must match the ones
    // written there for a saved renderer to load again.
    CParticleRender::ReadAttributes(e);
    ReadV2D(e, "Scale", Scale);
    ReadV2D(e, "Pivot", Pivot);
    ReadV2D(e, "TileUV", TileUV);
    ReadV2D(e, "PivotUV", PivotUV);
    ParticleScale = e.GetAttributeBool("ParticleScale", nullptr, true);
    ReadV2D(e, "StripSize", StripSize);
    AspectRatioPosition = e.GetAttributeFloat("AspectRatioPosition", nullptr, 0.0f);
    AspectRatioSize = e.GetAttributeFloat("AspectRatioSize", nullptr, 0.0f);
}

namespace {
// Builds the table of named fields for one renderer and passes it to f. The rows point into r, and
// the array itself exists only during the call, so f must not keep it. Their order is the property
// order after the base ones: Scale is 0, Alpha is 6.
template <class R, class F> auto WithScreenRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"Scale", "V2D", r.Scale, sizeof(r.Scale)},
        {"Pivot", "V2D", r.Pivot, sizeof(r.Pivot)},
        {"ParticleScale", "bool", &r.ParticleScale, 1},
        {"TileUV", "V2D", r.TileUV, sizeof(r.TileUV)},
        {"PivotUV", "V2D", r.PivotUV, sizeof(r.PivotUV)},
        {"StripSize", "V2D", r.StripSize, sizeof(r.StripSize)},
        {"Alpha", "float", r.AlphaAddress(), sizeof(float)},
        {"AspectRatioPosition", "float", &r.AspectRatioPosition, sizeof(float)},
        {"AspectRatioSize", "float", &r.AspectRatioSize, sizeof(float)},
    };
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}
} // namespace

void CParticleRenderScreen::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    // The table holds writable addresses, so constness is removed to build it, although only names
    // and types are wanted here.
    auto& self = const_cast<CParticleRenderScreen&>(*this);
    WithScreenRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index - kBasePropertyCount, name, typeName);
        return 0;
    });
}

void CParticleRenderScreen::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    // The lambda's result comes back through WithScreenRows; false means no row took the name, and
    // the base class gets it.
    if (!WithScreenRows(*this, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldSet(rows, count, name, value);
        }))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderScreen::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    auto& self = const_cast<CParticleRenderScreen&>(*this);
    if (!WithScreenRows(self, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldGet(rows, count, name, value);
        }))
        CParticleRender::GetProperty(name, value);
}

CParticleRender* CParticleRenderScreen::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    // The base class creates the copy. If that is null or not a screen renderer, it is returned
    // without the fields below.
    if (CParticleRenderScreen* s = dynamic_cast<CParticleRenderScreen*>(r)) {
        std::memcpy(s->Scale, Scale, sizeof(Scale));
        std::memcpy(s->Pivot, Pivot, sizeof(Pivot));
        s->ParticleScale = ParticleScale;
        std::memcpy(s->TileUV, TileUV, sizeof(TileUV));
        std::memcpy(s->PivotUV, PivotUV, sizeof(PivotUV));
        std::memcpy(s->StripSize, StripSize, sizeof(StripSize));
        s->SetAlpha(GetAlpha());
        s->AspectRatioPosition = AspectRatioPosition;
        s->AspectRatioSize = AspectRatioSize;
    }
    return r;
}

// Scorer -------------------------------------------------------------------------------

void CParticleRenderScorer::Render(float dt, PtrList& particles, const M4D* placement) {
    // Nothing is gathered or reserved while the HUD is switched off.
    if (HudOff())
        return;
    CParticleRenderScreen::Render(dt, particles, placement);
}

bool CParticleRenderScorer::ScreenPoint(const CParticlePoint& p, const M4D* placement, V3D* s, float* alpha) const {
    *s = p.GetPosition();
    const ParticleScreenHooks& hooks = GetParticleScreenHooks();
    const bool menu = hooks.menuInUse && hooks.menuInUse();
    const bool monitors = hooks.multiMonitor && hooks.multiMonitor();
    const float aspect = CameraAspect();
    // On screens wider than 16:9, outside menus and with a single monitor, x is stretched by the
    // ratio of the two shapes. An aspect of 2.6667 gives a factor of 1.5, so x = 0.4 becomes 0.6.
    // The placement is applied after this, so its own offsets are not stretched.
    if (!menu && !monitors && aspect > kWideScreen)
        s->x = aspect * s->x * 0.5625f;
    if (placement)
        TransformCoordProjective(s, *s, *placement);
    *alpha = p.GetColor().w;
    return true;
}

void CParticleRenderScorer::AfterAxes(V3D* s) const {
    const float aspect = CameraAspect();
    // Both corrections act on x alone and multiply if both apply. With AspectRatioPosition 1.3333
    // on a 1.7778 screen the factor is 0.75, so x = 0.8 becomes 0.6.
    if (AspectRatioPosition > 0)
        s->x = (AspectRatioPosition / aspect) * s->x;
    const float physical = GetRenderVars().PhysicalAspectRatio;
    // Applies only when the physical screen is narrower than the camera's ratio, and then pulls
    // positions towards the centre. An unset ratio of 0 does nothing.
    if (physical > 0 && physical < aspect)
        s->x = (physical / aspect) * s->x;
}

// Corona -------------------------------------------------------------------------------

bool CParticleRenderCorona::ScreenPoint(const CParticlePoint& p, const M4D* placement, V3D* s, float* alpha) const {
    V3D w = p.GetPosition();
    if (placement)
        TransformCoordProjective(&w, w, *placement);
    const ParticleFrameCamera& camera = ParticleRender_Camera();
    const M4D& vp = camera.viewProjection;
    // A point behind the eye comes out of the division in front of it: test w too.
    const float clipW = w.x * vp.m[3] + w.y * vp.m[7] + w.z * vp.m[11] + vp.m[15];
    TransformCoordProjective(s, w, vp);
    // Projection has y pointing up, while BuildQuad's Y axis treats smaller y as higher, so the
    // sign is turned.
    s->y = -s->y;
    float a = p.GetColor().w;
    // The fade follows the square of the distance: at half of AlphaDistanceFade three quarters of
    // the alpha remain, and from the full distance on it is 0. A setting of 0 turns fading off.
    if (AlphaDistanceFade > 0) {
        const V3D d(w.x - camera.position.x, w.y - camera.position.y, w.z - camera.position.z);
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float f = distance / AlphaDistanceFade;
        a = distance < AlphaDistanceFade ? a * (1 - f * f) : 0.0f;
    }
    // Written as negated tests so that a NaN in any of the three also rejects the particle. A
    // fully faded corona ends here too and takes no buffer space.
    if (!(clipW > 0) || !(s->z > 0) || !(a > 0))
        return false;
    const float r = std::sqrt(s->x * s->x + s->y * s->y);
    // A corona exactly at the centre has no direction; zero is used instead of dividing by zero.
    const float dx = r > 0 ? s->x / r : 0, dy = r > 0 ? s->y / r : 0;
    const V3D& o = p.GetOrientation();
    // The orientation's x and y say how far to slide towards the screen centre: 0 stays, 1 reaches
    // the centre, 2 lands on the opposite side. From (0.6, 0.8), 0.5 on both axes gives (0.3,
    // 0.4).
    s->x -= dx * r * o.x;
    s->y -= dy * r * o.y;
    *alpha = a;
    return true;
}

void CParticleRenderCorona::WriteAttributes(XML::Writer& w) {
    CParticleRenderScreen::WriteAttributes(w);
    w.WriteAttributeFloat("AlphaDistanceFade", AlphaDistanceFade);
}

void CParticleRenderCorona::ReadAttributes(XML::Element& e) {
    CParticleRenderScreen::ReadAttributes(e);
    AlphaDistanceFade = e.GetAttributeFloat("AlphaDistanceFade", nullptr, 0.0f);
}

} // namespace PS
