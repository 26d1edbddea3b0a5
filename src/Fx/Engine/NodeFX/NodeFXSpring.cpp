// The spring node effect (see NodeFXKinds.h).
#include "Fx/Engine/NodeFX/NodeFXKinds.h"

#include "Engine3d/Engine/DebugDisplays.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/VectorInline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

// These settings are text, so Apply parses the triples anew at each call on an overridden node.
extern cSGvar NodeFXSpringMovDampGvar;
extern cSGvar NodeFXSpringBoxMinGvar;
extern cSGvar NodeFXSpringBoxMaxGvar;
extern cSGvar NodeFXSpringMaskGvar;

namespace {

// One row of starting values per kind number. box chooses limits of 200 either way on each axis
// instead of none.
struct Tuning {
    float damping, spring, torsion, pivot, damp2, gravity, wind;
    bool box;
};
const Tuning kTunings[6] = {
    {-0.85f, -0.02f, 0.8f, 0.5f, 1.0f, 0.0f, 0.0f, false}, // Spring
    {0.7f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, false},     // Cloth
    {0.8f, 0.6f, 0.5f, 0.5f, 0.6f, 0.5f, 1.0f, false},     // Hair
    {0.0f, 0.7f, 0.1f, 0.5f, 1.0f, 0.0f, 0.0f, false},     // Bust
    {1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 8.0f, 1.0f, true},      // Cartel
    {0.98f, 1.0f, 1.0f, 0.5f, 0.15f, 0.0f, 0.0f, false},   // Tentacle
};

V3D Mul(const V3D& a, const V3D& b) {
    return V3D(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Dots v with the three axis rows of m. This undoes OutOfAxes only for unit, perpendicular axes:
// with a node scaled by 2 the round trip gives four times the length.
V3D IntoAxes(const V3D& v, const M4D& m) {
    return V3D(v.x * m.m[0] + v.y * m.m[1] + v.z * m.m[2], v.x * m.m[4] + v.y * m.m[5] + v.z * m.m[6],
               v.x * m.m[8] + v.y * m.m[9] + v.z * m.m[10]);
}

// Adds the axis rows weighted by v. The translation row is left out, so this suits offsets and
// velocities, not positions.
V3D OutOfAxes(const V3D& v, const M4D& m) {
    return V3D(v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
               v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]);
}

V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Every spring node runs these several times a frame. Node offsets lie far
// inside float range, where float gives the double forms' results within a
// rounding; lengths near the ends of the range still take the double path.
const float kSafeLow = 1e-30f, kSafeHigh = 1e30f;

inline float LengthOf(const V3D& v) {
    const float sq = Dot(v, v);
    // The bounds apply to the square, so the quick path covers lengths from about 1e-15 to 1e15.
    // Overflow and NaN fail the test and go to the slower call.
    if (sq > kSafeLow && sq < kSafeHigh)
        return std::sqrt(sq);
    return sq == 0.0f ? 0.0f : v.Length();
}

// A zero vector stays zero.
inline V3D Unit(const V3D& v) {
    const float sq = Dot(v, v);
    if (sq > kSafeLow && sq < kSafeHigh)
        return v * (1.0f / std::sqrt(sq));
    return sq == 0.0f ? v : V3DNormalizedInline(v);
}

// Three numbers separated by blanks; a component that does not read is 0.
V3D ReadTriple(const char* text) {
    float v[3] = {0, 0, 0};
    const char* p = text ? text : "";
    for (float& c : v) {
        char* end = nullptr;
        const float f = std::strtof(p, &end);
        // Reading ends at the first piece that is no number, so "5 x 7" gives 5, 0, 0.
        if (end == p)
            break;
        c = f;
        p = end;
    }
    return V3D(v[0], v[1], v[2]);
}

// Needs the debug setting on and a name that fits the mask. A node without a name is matched as
// empty text.
bool OverrideApplies(const CNodo3D* node) {
    if (!GetNodeFXSpringVars().Debug || !node)
        return false;
    const char* name = node->GetName();
    return WildcardMatchNoCase(NodeFXSpringMaskGvar.GetValue(), name ? name : "");
}

// The sine and cosine of half of -torsion x acos(c). The tunings' torsions
// of 1 and 0.5 take the half-angle roots, which need no trigonometry.
void HalfTurn(float torsion, float c, float* sn, float* cs) {
    if (torsion == 1.0f || torsion == 0.5f) {
        // c is the cosine of the full angle, so these are the sine and cosine of its half. At 90
        // degrees c is 0 and both are 0.7071. The caller must keep c at -1 or above, or the second
        // root fails.
        const float s2 = std::sqrt(std::max(0.0f, (1 - c) * 0.5f)), c2 = std::sqrt((1 + c) * 0.5f);
        if (torsion == 1.0f) {
            *sn = -s2;
            *cs = c2;
            return;
        }
        // Half the torsion needs a quarter of the angle, so the half-angle step runs again. At 90
        // degrees c4 is 0.9239 and the sine -0.3827. c4 never falls below 0.7071, so the division
        // holds.
        const float c4 = std::sqrt((1 + c2) * 0.5f);
        *sn = -s2 / (2 * c4);
        *cs = c4;
        return;
    }
    const float angle = -torsion * std::acos(c);
    *sn = std::sin(angle * 0.5f);
    *cs = std::cos(angle * 0.5f);
}

// For row vectors, a acts first and b second. The result is built apart from the operands, so it
// may be assigned back to one of them.
M4D Product(const M4D& a, const M4D& b) {
    M4D out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r * 4 + c] = a.m[r * 4 + 0] * b.m[0 * 4 + c] + a.m[r * 4 + 1] * b.m[1 * 4 + c] +
                               a.m[r * 4 + 2] * b.m[2 * 4 + c] + a.m[r * 4 + 3] * b.m[3 * 4 + c];
    return out;
}

} // namespace

CNodeFX_Spring::CNodeFX_Spring(int kind, CNodo3D* node)
    : CBoxMin(-FLT_MAX, -FLT_MAX, -FLT_MAX), CBoxMax(FLT_MAX, FLT_MAX, FLT_MAX) {
    // A kind outside 0..5 takes the nearest row instead of reading past the table.
    const Tuning& t = kTunings[std::clamp(kind, 0, 5)];
    Damping = t.damping;
    Spring = t.spring;
    Torsion = t.torsion;
    Pivot = t.pivot;
    Damp2 = t.damp2;
    Gravity = t.gravity;
    Wind = t.wind;
    if (t.box) {
        CBoxMin = V3D(-200, -200, -200);
        CBoxMax = V3D(200, 200, 200);
    }
    // Each key falls back to the value already set, so a node's properties need only name what
    // differs from its tuning. This must come after the tuning is copied.
    if (CIniFile* ini = node ? node->properties : nullptr) {
        const char* s = "NodeEffect";
        Damping = ini->GetFloat(s, "Damping", Damping);
        Spring = ini->GetFloat(s, "Spring", Spring);
        Torsion = ini->GetFloat(s, "Torsion", Torsion);
        Pivot = ini->GetFloat(s, "Pivot", Pivot);
        Damp2 = ini->GetFloat(s, "Damp2", Damp2);
        Gravity = ini->GetFloat(s, "Gravity", Gravity);
        Wind = ini->GetFloat(s, "Wind", Wind);
        DistMin = ini->GetFloat(s, "DistMin", DistMin);
        DistMax = ini->GetFloat(s, "DistMax", DistMax);
        Bounce = ini->GetFloat(s, "Bounce", Bounce);
        Transfer = ini->GetFloat(s, "Transfer", Transfer);
        MovDamp = ini->GetV3D(s, "MovDamp", MovDamp);
        CBoxMin = ini->GetV3D(s, "CBoxMin", CBoxMin);
        CBoxMax = ini->GetV3D(s, "CBoxMax", CBoxMax);
        if (ini->GetInt(s, "SystemTimer", 0))
            Flags |= NODEFX_SYSTEM_TIMER;
        if (ini->GetInt(s, "MenuTimer", 0))
            Flags |= NODEFX_MENU_TIMER;
    }
    // A hanging sign left without a transfer hands most of its pull on.
    if (Transfer == 0 && Pivot == 0 && Torsion == 1)
        Transfer = 0.8f;
    ClearState();
}

// The base is built afresh, so value starts at its default and is not taken from the source.
CNodeFX_Spring::CNodeFX_Spring(const CNodeFX_Spring& other)
    : INodeFX(), Flags(other.Flags), Damping(other.Damping), Spring(other.Spring), Torsion(other.Torsion),
      Pivot(other.Pivot), Damp2(other.Damp2), Gravity(other.Gravity), Wind(other.Wind), DistMin(other.DistMin),
      DistMax(other.DistMax), Bounce(other.Bounce), Transfer(other.Transfer), MovDamp(other.MovDamp),
      CBoxMin(other.CBoxMin), CBoxMax(other.CBoxMax) {
    ClearState();
}

void CNodeFX_Spring::ClearState() {
    PrevPosition = CurPosition = Velocity = Impulse = V3D(0, 0, 0);
    // A PeriodEnd of 0 makes the next Apply place the spring at the node's animated position and
    // begin a new period.
    PeriodStart = PeriodEnd = 0;
    LastFrame = 0;
}

void CNodeFX_Spring::SetEnabled(bool on) {
    Flags = on ? (Flags | NODEFX_ENABLED) : (Flags & ~uint32_t(NODEFX_ENABLED));
}

void CNodeFX_Spring::ConstrainToBox(V3D* x, const V3D& anchor, const M4D& W, bool bounce) {
    // Without a box, a bounce or a per-axis scale the offset stays as it is
    // (and a scaled node's offset is not scaled twice by the round trip).
    if (!bounce || Bounce == 0.0f) {
        if (MovDamp == V3D(1, 1, 1) && CBoxMin == V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX) &&
            CBoxMax == V3D(FLT_MAX, FLT_MAX, FLT_MAX))
            return;
    }
    // The offset is measured along W's axes and scaled per axis before the limits are tested, so
    // the box turns with the node.
    V3D L = Mul(IntoAxes(*x - anchor, W), MovDamp);
    if (bounce && Bounce != 0.0f) {
        // An axis beyond its limit gets a push against its velocity: 4 along the axis with a
        // Bounce of 0.5 gives -2. It goes into Impulse and so acts at the next step, while the
        // clamp below acts now.
        const V3D v = IntoAxes(Velocity, W);
        V3D B(0, 0, 0);
        for (int i = 0; i < 3; ++i)
            if (L[i] < CBoxMin[i] || L[i] > CBoxMax[i])
                B[i] = -v[i] * Bounce;
        Impulse = Impulse + OutOfAxes(B, W);
    }
    for (int i = 0; i < 3; ++i) {
        if (L[i] <= CBoxMin[i])
            L[i] = CBoxMin[i];
        else if (L[i] >= CBoxMax[i])
            L[i] = CBoxMax[i];
    }
    *x = anchor + OutOfAxes(L, W);
}

void CNodeFX_Spring::ConstrainDistance(V3D* x, const V3D& target, const V3D& parent) const {
    // The limits are factors of the animated distance: at 100, factors of 0.9 and 1.1 allow 90 to
    // 110, and an offset of 120 is shortened to 110 along its own direction. With both at 1 the
    // node can only swing around its parent.
    const float rest = LengthOf(target - parent);
    const float lo = rest * DistMin, hi = rest * DistMax;
    const V3D offset = *x - parent;
    const float d0 = LengthOf(offset);
    // On the parent itself there is no direction to keep: the node goes there.
    if (d0 == 0.0f) {
        *x = parent;
        return;
    }
    const float d = d0 < lo ? lo : d0 > hi ? hi : d0;
    *x = parent + offset * (d / d0);
}

void CNodeFX_Spring::AddWind(V3D* impulse, const V3D& position, float wind) const {
    const float w = GetNodeFXSpringVars().Wind * wind;
    // Leaves before the gust lookup when either the global or the node's own factor is 0.
    if (w == 0.0f)
        return;
    const CWind& scene = GetWind();
    // A gust of 0 still passes a quarter of the wind and a gust of 1 passes all of it.
    const float g = scene.GustAt(position);
    *impulse = *impulse + scene.vector * ((g * 0.75f + 0.25f) * w);
}

void CNodeFX_Spring::TransferToParent(CNodoR* parent, const V3D& push) {
    // The type test must precede the cast below, because a parent may carry a wheel instead.
    if (!parent || !parent->nodeEffect || parent->nodeEffect->GetType() != TYPE_SPRING)
        return;
    CNodeFX_Spring* spring = static_cast<CNodeFX_Spring*>(parent->nodeEffect);
    // Added rather than assigned, so the pushes of several children pile up until the parent's
    // next step uses them.
    spring->Impulse = spring->Impulse + push;
}

// Steps the simulation at a fixed period and, on every call, blends the last two positions, then
// turns and moves W to the result. This keeps the motion smooth when frames are shorter than the
// period. Each path returns 0.
int CNodeFX_Spring::Apply(M4D* W, CNodo3D* node, CNodoR* instance) {
    if (!IsEnabled() || !W || !instance)
        return 0;
    const NodeFXSpringVars& vars = GetNodeFXSpringVars();
    CNodoR* parent = instance->GetParentEntry();
    // T is the animated place the spring is drawn to, read before W is changed; Q is the parent's
    // place.
    const V3D T = W->GetTranslation();
    const V3D Q = parent ? parent->world.GetTranslation() : T;

    if (OverrideApplies(node)) {
        // Stays after the switch goes off: tuning by hand keeps what it found.
        Damping = vars.Damp1;
        Spring = vars.Sprng;
        Torsion = vars.Rot;
        Pivot = vars.Piv;
        Damp2 = vars.Damp2;
        Gravity = vars.Gravity;
        Bounce = vars.Bounce;
        MovDamp = ReadTriple(NodeFXSpringMovDampGvar.GetValue());
        CBoxMin = ReadTriple(NodeFXSpringBoxMinGvar.GetValue());
        CBoxMax = ReadTriple(NodeFXSpringBoxMaxGvar.GetValue());
    }

    const int32_t frame = int32_t(RenderFrameCounter());
    // After a missed frame the old positions may lie far away, so the spring restarts at T. Last
    // applied at frame 10, it goes on at 11 but restarts at 12. The menu timer is exempt from this
    // test.
    if ((LastFrame < frame - 1 && !(Flags & NODEFX_MENU_TIMER)) || PeriodEnd == 0) {
        PeriodStart = PeriodEnd = 0;
        PrevPosition = CurPosition = T;
        Impulse = V3D(0, 0, 0);
    }
    LastFrame = frame;
    const uint32_t now = GetEffectTimeMs(Flags);

    // The first test catches a clock that was set back, which would otherwise leave the spring
    // waiting for the old period to come round.
    if (now < PeriodStart || now >= PeriodEnd) {
        // Velocity is the last step's move times Spring, and 1 - Damping is the share of the gap
        // to T closed per step. With 0.7 and 0.5, a gap of 10 and a last move of 2 along it give 3
        // + 1 = 4.
        Velocity = (CurPosition - PrevPosition) * Spring;
        V3D N = CurPosition + (T - CurPosition) * (1 - Damping) + Velocity + Impulse;
        N.y -= Gravity;
        // Cleared once used and before the constraints run, since the bounce and the wind below
        // collect the push for the next step.
        Impulse = V3D(0, 0, 0);
        if (parent) {
            const V3D N0 = N;
            ConstrainToBox(&N, T, *W, true);
            ConstrainDistance(&N, T, Q);
            // Only a node that the constraints drew closer to its parent pulls on it, in
            // proportion to the displacement they took away.
            if (Transfer != 0.0f && LengthOf(N - Q) < LengthOf(N0 - Q))
                TransferToParent(parent, (N0 - N) * (Transfer * vars.Transfer));
        }
        AddWind(&Impulse, T, Wind);
        PrevPosition = CurPosition;
        CurPosition = N;
        // A period of 0 or less would divide by zero: the shortest is 1 ms.
        const uint32_t p = uint32_t(std::max(vars.MSec, 1));
        // Keeps the periods on an even grid: with an end at 1000, a period of 50 and now at 1020,
        // j is 20 and the new period runs from 1000 to 1050. After a long gap one step stands for
        // all the missed ones.
        const uint32_t j = (now - PeriodEnd) % p;
        PeriodStart = now - j;
        PeriodEnd = now - j + p;
    }

    // f is 0.4 at 1020 in a period from 1000 to 1050. The result runs up to one period behind the
    // simulation, since CurPosition is reached only at the period's end.
    const float f = float(now - PeriodStart) / float(PeriodEnd - PeriodStart);
    V3D S = PrevPosition * (1 - f) + CurPosition * f;

    // A node without a parent keeps its animated place; only the RotX turn further down can still
    // change it.
    if (parent) {
        // No bounce here: this runs on every call, and the push would be added many times per
        // step.
        ConstrainToBox(&S, T, *W, false);
        // Scales what is left of the lag: 0.15 keeps 15 percent of the offset. The distance is
        // constrained afterwards because this scaling changes it.
        S = T + (S - T) * Damp2;
        ConstrainDistance(&S, T, Q);
        // The point the node turns about: a Pivot of 0 puts it at the parent, 1 at the node and
        // 0.5 halfway.
        const V3D V = Q * (1 - Pivot) + T * Pivot;
        const V3D u1 = Unit(T - V);
        const V3D u2 = Unit(S - V);
        const float dot = Dot(u1, u2);
        // At 1 the directions agree and there is nothing to turn. For exactly opposite directions
        // the cross product is zero, so R becomes the identity.
        if (dot < 1.0f) {
            const V3D axis = Unit(Cross(u1, u2));
            float sn = 0, w = 1;
            // The negative angle is right here: R is laid out for column vectors but multiplied by
            // rows, which reverses the turn and so leads from u1 towards u2.
            HalfTurn(Torsion, std::max(dot, -1.0f), &sn, &w);
            const float x = axis.x * sn, y = axis.y * sn, z = axis.z * sn;
            const float R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                   {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                   {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
            // W x R with R's translation 0: the rotation rows turn; the
            // translation row is replaced below.
            for (int r = 0; r < 3; ++r) {
                // The row is read in full first, because the loop below overwrites it.
                const float a = W->m[r * 4], b = W->m[r * 4 + 1], c = W->m[r * 4 + 2];
                for (int k = 0; k < 3; ++k)
                    W->m[r * 4 + k] = a * R[0][k] + b * R[1][k] + c * R[2][k];
            }
        }
        W->SetTranslation(S);
    }

    // Degrees become radians by pi / 180. RX stands on the left, so the turn is about the node's
    // own x axis and its position stays. The name mask plays no part here.
    if (vars.RotX != 0.0f) {
        M4D RX;
        RX.SetRotationX(vars.RotX * 0.017453292f);
        *W = Product(RX, *W);
    }
    return 0;
}

void CNodeFX_Spring::DebugDraw(CNodoR* instance) {
    const int level = instance ? GetModelDebugVars().R_ShowNodeFX : 0;
    if (level <= 0)
        return;
    const M4D& m = instance->world;
    const V3D P = m.GetTranslation();
    CNodoR* parent = instance->GetParentEntry();
    const V3D Q = parent ? parent->world.GetTranslation() : P;
    // The marks grow with the distance to the parent, by 5 percent of it and at least 1: at 100
    // apart k is 5 and the node's sphere has a radius of 10.
    const float k = std::max((P - Q).Length() * 0.05f, 1.0f);
    const bool overridden = OverrideApplies(instance->node);
    DebugDrawSphereTo(m, V3D(0, 0, 0), 2 * k, overridden ? 0xFFFF00 : 0x0000FF, 8, 8);
    DebugDrawSphere(P + Velocity, k, 0xFFFFFF, 6, 6);
    DebugDrawLine(P, Q, 0xFFFFFF);
    DebugDrawSphere(Q, 0.8f * k, 0xFF0000, 2, 2);
    // Tested by range while the next two test for one level, so level 4 shows the tripod and the
    // name but not the box.
    if (level >= 2 || overridden)
        DebugDrawTripodTo(m, V3D(0, 0, 0), 6 * k, true);
    if (level == 3)
        DrawWireBox(m, CBoxMin, CBoxMax, 0x00FFFF);
    if (level == 4)
        if (CFuente3* font = DefaultFont(0))
            font->Printf3D(0, 0, P, 0x00FFFF, "%s", instance->node ? instance->node->GetName() : "");
}
