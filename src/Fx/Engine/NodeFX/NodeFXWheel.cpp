// The wheel node effect (see NodeFXKinds.h).
#include "Fx/Engine/NodeFX/NodeFXKinds.h"

#include "Engine3d/Engine/DebugDisplays.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"

#include <algorithm>
#include <cmath>

namespace {

const float kTwoPi = 6.2831855f;

// The render passes own the wheel's two multipliers; found once by name
// (a program without them reads 1).
cFGvar* FindFloatGvar(const char* name) {
    return dynamic_cast<cFGvar*>(FindGvar(name));
}

float WheelRadiusScale() {
    // The lookup runs once and keeps its result, even a null one, so the variable has to be
    // registered before the first wheel is applied. Its value is still read at each call.
    static cFGvar* g = FindFloatGvar("NodeFXWheelRadius");
    return g ? g->GetValue() : 1.0f;
}

float WheelSlide() {
    static cFGvar* g = FindFloatGvar("NodeFXWheelSlide");
    return g ? g->GetValue() : 1.0f;
}

// v times the upper 3 x 3 of m's transpose: world directions into m's own axes.
V3D IntoAxes(const V3D& v, const M4D& m) {
    // Each component is the dot product of v with one row of m. This is the inverse of OutOfAxes
    // only while those rows are perpendicular unit vectors.
    return V3D(v.x * m.m[0] + v.y * m.m[1] + v.z * m.m[2], v.x * m.m[4] + v.y * m.m[5] + v.z * m.m[6],
               v.x * m.m[8] + v.y * m.m[9] + v.z * m.m[10]);
}

// v times the upper 3 x 3 of m: m's axes into world directions.
V3D OutOfAxes(const V3D& v, const M4D& m) {
    return V3D(v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
               v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]);
}

float Wrap(float a) {
    // Takes off at most one turn per call: 7.0 becomes about 0.717, while 15.0 still reads 8.717
    // and loses another turn in the next frame.
    if (a > kTwoPi)
        a -= kTwoPi;
    if (a < -kTwoPi)
        a += kTwoPi;
    return a;
}

} // namespace

CNodeFX_Wheel::CNodeFX_Wheel(int kind, CNodo3D* node) {
    // Kind 1 starts from its own values, other kinds from the member defaults. Both must be in
    // place before the ini is read, because a missing key falls back to what the member already
    // holds.
    if (kind == 1) {
        Radius = 0;
        Rotation = Translation = V3D(0, 0, 0);
        Roll = V3D(1, 1, 1);
    }
    if (CIniFile* ini = node ? node->properties : nullptr) {
        Radius = ini->GetFloat("NodeEffect", "Radius", Radius);
        Rotation = ini->GetV3D("NodeEffect", "Rotation", Rotation);
        Translation = ini->GetV3D("NodeEffect", "Translation", Translation);
        Roll = ini->GetV3D("NodeEffect", "Roll", Roll);
        NoiseVel = ini->GetV3D("NodeEffect", "NoiseVel", NoiseVel);
        NoiseAmt = ini->GetV3D("NodeEffect", "NoiseAmt", NoiseAmt);
        if (ini->GetInt("NodeEffect", "SystemTimer", 0))
            Flags |= NODEFX_SYSTEM_TIMER;
        if (ini->GetInt("NodeEffect", "MenuTimer", 0))
            Flags |= NODEFX_MENU_TIMER;
    }
    ResetNoise();
}

CNodeFX_Wheel::CNodeFX_Wheel(const CNodeFX_Wheel& other)
    : INodeFX(), Flags(other.Flags), Radius(other.Radius), Rotation(other.Rotation),
      Translation(other.Translation), Roll(other.Roll), NoiseVel(other.NoiseVel), NoiseAmt(other.NoiseAmt) {
    // A copy takes the settings but draws its own noise start, so clones of one wheel need not
    // sway in step.
    ResetNoise();
}

void CNodeFX_Wheel::ResetNoise() {
    LastAngles = V3D(0, 0, 0);
    // Puts the start 0 to 19999 ms ahead of now as a random phase. With the clock at 5000 and a
    // draw of 12000 it is 17000, and Apply then begins at 5000 + 20000 - 17000 = 8000 ms.
    NoiseStart = GetEffectTimeMs(Flags) + uint32_t(Rand() % 20000);
}

void CNodeFX_Wheel::SetEnabled(bool on) {
    Flags = on ? (Flags | NODEFX_ENABLED) : (Flags & ~uint32_t(NODEFX_ENABLED));
}

int CNodeFX_Wheel::Apply(M4D* W, CNodo3D*, CNodoR* instance) {
    if (!IsEnabled() || !W || !instance)
        return 0;
    const uint32_t frame = RenderFrameCounter();
    // Apply adds to a stored angle, so an instance already built in this frame must not be
    // advanced again.
    if (instance->matrixFrame == frame)
        return 0;
    if (instance->matrixFrame + 1 < frame)
        ResetNoise();

    sNodeModifier* record = instance->SetModifierKind(1);
    EulerRotation& angles = record->rotations[0];
    V3D A(angles.x, angles.y, angles.z);
    A = A + Roll * RenderClock().scaledElapsed;

    const float r = Radius * WheelRadiusScale();
    // The stored position is only last frame's when the instance was built
    // then: after a gap (off screen, or a node read without being drawn) the
    // way travelled meanwhile would be rolled again at every call.
    const bool builtLastFrame = instance->matrixFrame + 1 == frame;
    if (r != 0.0f && builtLastFrame) {
        // W is the new matrix while instance->world still holds the one last built, so the
        // difference is the way travelled.
        V3D d = W->GetTranslation() - instance->world.GetTranslation();
        // A wheel on a root node measures its motion in world axes.
        if (CNodoR* parent = instance->GetParentEntry())
            d = IntoAxes(d, parent->world);
        const float s = WheelSlide();
        // Translation splits the motion by axis: its share rolls fully, the rest is scaled by the
        // slide factor. With Translation (0, 0, 1), d (3, 0, 4) and slide 1, a is 4 long and b is
        // 3, so the distance is 7; a radius of 2 gives an angle of 3.5.
        const V3D a(Translation.x * d.x, Translation.y * d.y, Translation.z * d.z);
        const V3D b((1 - Translation.x) * d.x * s, (1 - Translation.y) * d.y * s, (1 - Translation.z) * d.z * s);
        float distance = a.Length() + b.Length();
        // Lengths carry no sign, so the direction comes from the sum of a; a sum of zero turns
        // backwards.
        if (!(a.x + a.y + a.z > 0))
            distance = -distance;
        const float angle = distance / r;
        A = A + V3D(angle * Rotation.x, angle * Rotation.y, angle * Rotation.z);
    }
    A = V3D(Wrap(A.x), Wrap(A.y), Wrap(A.z));
    LastAngles = A;
    angles.SetAngles(A.x, A.y, A.z);

    if (NoiseVel == V3D(0, 0, 0))
        return 0;
    // The added 20000 outweighs the largest random start, so t begins above zero. Unsigned
    // subtraction keeps it right when the millisecond clock wraps.
    const float t = float(uint32_t(GetEffectTimeMs(Flags) + 20000u - NoiseStart));
    const V3D offset(NoiseAmt.x * std::sin(NoiseVel.x * t * 0.001f), NoiseAmt.y * std::sin(NoiseVel.y * t * 0.001f),
                     NoiseAmt.z * std::sin(NoiseVel.z * t * 0.001f));
    W->SetTranslation(W->GetTranslation() + OutOfAxes(offset, instance->world));
    return 0;
}

void CNodeFX_Wheel::DebugDraw(CNodoR* instance) {
    const int level = instance ? GetModelDebugVars().R_ShowNodeFX : 0;
    if (level <= 0)
        return;
    const M4D& m = instance->world;
    const V3D P = m.GetTranslation();
    CNodoR* parent = instance->GetParentEntry();
    const V3D Q = parent ? parent->world.GetTranslation() : P;
    // Marker size is 5% of the distance to the parent, but at least 1: a parent 100 units away
    // gives 5, and a root instance gives 1.
    const float k = std::max((P - Q).Length() * 0.05f, 1.0f);
    DebugDrawSphereTo(m, V3D(0, 0, 0), 2 * k, 0x98FB98, 8, 8);
    DebugDrawLine(P, Q, 0xFFFFFF);
    DebugDrawSphere(Q, 0.8f * k, 0xFF0000, 2, 2);
    if (level >= 2)
        DebugDrawTripodTo(m, V3D(0, 0, 0), 6 * k, true);
    if (level >= 3)
        DebugDrawSphereTo(m, V3D(0, 0, 0), Radius, 0xFF9912, 12, 12);
    CFuente3* font = DefaultFont(0);
    if (!font)
        return;
    if (level >= 4)
        font->Printf3D(0, 0, P, 0x00FFFF, "%s", instance->node ? instance->node->GetName() : "");
    if (level >= 5) {
        V3D recorded;
        if (instance->modifier)
            recorded = V3D(instance->modifier->rotations[0].x, instance->modifier->rotations[0].y,
                           instance->modifier->rotations[0].z);
        font->Printf3D(0, 12, P, 0x00FF00, "r1: %s", FormatAnglesDegrees(m.GetEuler(), 0, 2));
        font->Printf3D(0, 24, P, 0x00FF00, "r2: %s", FormatAnglesDegrees(recorded, 1, 2));
    }
}
