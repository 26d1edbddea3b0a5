// The line linker (see LineLinker.h).
#include "character/WalkChar/LineLinker.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "World/LineHelper.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps a character attached to a line of the world, as a position along the line plus an offset
// and a yaw relative to it. Linking stores the gap between the character's present placement and
// the linked one, and AddFactor fades that gap from 1 to 0 so the character glides over.
// MoveOnLine turns the action's displacement into travel, links again when the line changes and
// writes the result to the character. PlaceOnLine gives the placement with the tilts applied, and
// scripts reach the same fields through the access methods.
const float kDegToRad = 3.14159265358979f / 180.0f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

V3D RotateY(const V3D& v, float yaw) {
    V3D out;
    V3DRotateEuler(&out, v, V3D(0.0f, yaw, 0.0f));
    return out;
}

cLineHelperManager* Lines() {
    cWorld* world = GetWorld();
    return world ? world->GetLineHelperManager() : nullptr;
}

cLineHelperSegment* SegmentAt(int index) {
    cLineHelperManager* m = Lines();
    return m ? m->Segments().GetItem(index) : nullptr;
}

// Null when any link of the chain is missing; ComputeLinePlacement then sets no tilt from the
// lines.
const cActionMove* CurrentAction(cWalkCharEntity* character) {
    const cActCtrl* ctrl = character ? character->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

} // namespace

cLineHelperSegment* cLineLinker::Current() {
    if (LineIdx == -1)
        return nullptr;
    cLineHelperSegment* s = SegmentAt(LineIdx);
    if (!s || !s->HasBothEnds()) {
        DebugPrintf("WARNING : LineLinker: line %d is not a line of the world, leaving it\n", int(LineIdx));
        // Clearing the index makes the warning appear once per bad index and turns later calls
        // into the quiet -1 case. Callers must therefore expect this check to unlink.
        LineIdx = -1;
        return nullptr;
    }
    return s;
}

void cLineLinker::BeginLineBlend(float x, float y, float z, float yaw, float addTime) {
    cLineHelperSegment* s = Current();
    if (!s)
        return;
    s->RefreshNodes();
    V3D p;
    float a = 0.0f;
    s->GetPoint(LinePos, &p, &a, nullptr);
    // This inverts the formula in ComputeLinePlacement: at a factor of 1, p + RotateY(DeltaPos +
    // DeltaPosAdd, a) gives back x, y, z. The yaw below is solved in the same way.
    DeltaPosAdd = RotateY(V3D(x, y, z) - p, -a) - DeltaPos;
    DeltaAngleAdd = WrapAngle(yaw - a - DeltaAngle);
    // The tilts in force now are where the tilt blend starts, so they are saved before the next
    // placement overwrites them.
    DeltaXAnglePrev = XAngle;
    DeltaZAnglePrev = ZAngle;
    AddTime = addTime;
    AddFactor = 1.0f;
}

void cLineLinker::LinkToLine(cWalkCharEntity* character, int lineIdx, float linePos, float addTime) {
    // An index of -1 is ignored here and does not unlink the character.
    if (lineIdx == -1 || !character)
        return;
    // Line and position must be set first, because the blend measures the gap from that point.
    LinePos = linePos;
    LineIdx = lineIdx;
    const V3D p = character->GetLogicPosition();
    BeginLineBlend(p.x, p.y, p.z, character->GetAngles().y, addTime);
}

void cLineLinker::ComputeLinePlacement(cWalkCharEntity* character, V3D* point, V3D* angles) {
    cLineHelperSegment* s = Current();
    if (!s)
        return;
    s->RefreshNodes();
    cLineHelperSegment* companion = s->supportLine >= 0 ? SegmentAt(s->supportLine) : nullptr;
    if (companion && !companion->HasBothEnds())
        companion = nullptr;
    if (companion)
        companion->RefreshNodes();
    V3D p;
    float a = 0.0f, pitch = 0.0f;
    s->GetPoint(LinePos, &p, &a, &pitch);
    const cActionMove* action = CurrentAction(character);
    // The tilts are rebuilt on each call and stay 0 unless the current action asks for them.
    XAngle = action && action->LinkLineXAngle ? pitch : 0.0f;
    ZAngle = 0.0f;
    if (companion && action && action->LinkLineZAngle) {
        V3D q;
        companion->GetPoint(LinePos, &q, nullptr, nullptr);
        // The direction from the companion to this line at the same LinePos, turned into the
        // line's own frame below. A line straight above its companion gives -atan2(1, 0), a
        // quarter turn; points that coincide leave ZAngle at 0.
        V3D n = p - q;
        const float l = n.Length();
        if (l > 0.0f) {
            n = RotateY(n * (1.0f / l), -a);
            ZAngle = -std::atan2(n.y, n.z);
        }
    }
    // Only the yaw leaves through angles; the tilts stay in XAngle and ZAngle for PlaceOnLine.
    float yaw;
    if (AddFactor <= 0.0f) {
        *point = p + RotateY(DeltaPos, a);
        yaw = WrapAngle(DeltaAngle + a);
    } else {
        float f = AddFactor;
        // Smooths both ends of the fade: 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1
        // stay as they are.
        if (bSmootFactor)
            f = f * f * (3.0f - 2.0f * f);
        *point = p + RotateY(DeltaPos + DeltaPosAdd * f, a);
        yaw = WrapAngle(DeltaAngle + f * DeltaAngleAdd + a);
        // f is the weight of the old tilt, so the blend begins at the saved angles and ends at the
        // line's own.
        ZAngle = f * DeltaZAnglePrev + (1.0f - f) * ZAngle;
        XAngle = f * DeltaXAnglePrev + (1.0f - f) * XAngle;
    }
    *angles = V3D(0.0f, yaw, 0.0f);
}

void cLineLinker::UpdateOnLine(cWalkCharEntity* character, float dt) {
    const cActCtrl* ctrl = character ? character->GetActCtrl() : nullptr;
    MoveOnLine(character, ctrl ? ctrl->GetDispVel() : V3D(), dt);
}

void cLineLinker::MoveOnLine(cWalkCharEntity* character, const V3D& dispVel, float dt) {
    cLineHelperManager* lines = Lines();
    if (!character || !lines || !Current())
        return;
    // A paused clock: nothing moves and no blend runs down.
    if (!(dt > 0.0f))
        return;
    // PrevLineIdx is updated after this check, to the line held before the move. A change made by
    // the move below is therefore reported on the next call.
    if (LineIdx != PrevLineIdx && onSwitch.IsSet()) {
        onSwitch.PushObject(character);
        onSwitch.PushObject(SegmentAt(LineIdx));
        onSwitch.Call(false);
    }
    // Turned into the line's frame, z is travel along the line and y is height. The sideways x is
    // not used.
    const V3D v = RotateY(dispVel, DeltaAngle);
    const float l0 = LinePos;
    const int previous = PrevLineIdx = LineIdx;
    lines->MoveAlongLinesWithMargin(&LineIdx, &LinePos, v.z * dt, Radius, JumpAble > 0);
    // Height goes into the fading offset, not into DeltaPos, so it wears off with AddFactor.
    DeltaPosAdd.y += v.y * dt;
    V3D point, angles;
    if (LineIdx != previous) {
        // Without tilt the character is put on the new line at once and only the remaining turn is
        // blended.
        if (XAngle == 0.0f && ZAngle == 0.0f) {
            ComputeLinePlacement(character, &point, &angles);
            character->MoveTo(point);
        } else {
            // With a tilt, the old line is restored for one last placement. That call also
            // refreshes XAngle and ZAngle, which the new link saves as the start of its tilt
            // blend; computed on the new line, they would jump.
            const int newIdx = LineIdx;
            const float newPos = LinePos;
            LineIdx = previous;
            LinePos = l0;
            ComputeLinePlacement(character, &point, &angles);
            character->MoveTo(point);
            character->SetLogicAngles(angles);
            LineIdx = newIdx;
            LinePos = newPos;
        }
        // This reads the character's position and yaw, so it has to come after the MoveTo above.
        LinkToLine(character, LineIdx, LinePos, 0.2f);
        const float turn = std::fabs(DeltaAngleAdd);
        // Larger turns get more time, within limits: a turn of 0.6 radians takes 0.3, one of 0.1
        // is raised to 0.1, and anything above 1 stays at 0.5.
        if (turn >= 0.05f)
            AddTime = std::fmin(std::fmax(turn / 2.0f, 0.1f), 0.5f);
        const cLineHelperSegment* s = SegmentAt(LineIdx);
        // JumpAble steps down with the line's type: 2 lasts until a line of type 2 is reached and
        // becomes 1, and 1 becomes 0 on leaving for another type.
        const bool jumpKind = s && s->type == 2;
        if (JumpAble == 1 && !jumpKind)
            JumpAble = 0;
        else if (JumpAble == 2 && jumpKind)
            JumpAble = 1;
    }
    if (AddFactor > 0.0f) {
        // With AddTime 0.2 and dt 0.05 the factor drops by 0.25 a step. It may end below 0, which
        // the placement treats as finished; an AddTime of 0 ends the blend at once.
        AddFactor = AddTime > 0.0f ? AddFactor - dt / AddTime : 0.0f;
    } else if (onFactorZero.IsSet()) {
        // Reached on a step that begins with the blend already over, not on the one that ends it.
        onFactorZero.PushObject(character);
        onFactorZero.Call(true);
    }
    // A handler can change LineIdx through the script access, so the line is checked again before
    // it is used.
    if (!Current())
        return;
    ComputeLinePlacement(character, &point, &angles);
    character->MoveTo(point);
    character->SetLogicAngles(angles);
}

void cLineLinker::PlaceOnLine(cWalkCharEntity* character, V3D* point, V3D* angles) {
    // Without a valid line the outputs keep what the caller put in them.
    if (!character || !Current())
        return;
    ComputeLinePlacement(character, point, angles);
    const float yaw = angles->y;
    // The offset from the line to the model, turned from the line's frame into the character's own
    // so that the yaw can be applied to it as a whole.
    const V3D o = RotateY(V3D(DeltaPos.x, character->GetYModelDisp() + DeltaPos.y, DeltaPos.z), -DeltaAngle);
    // The order matters: ZAngle goes into the x component and XAngle into z.
    const V3D tilt(ZAngle, yaw, XAngle);
    V3D tilted;
    // The upright offset is swapped for the tilted one, so the character leans about the line
    // instead of its own origin. With both tilts 0 the two cancel out.
    V3DRotateEuler(&tilted, o, tilt);
    *point = *point - RotateY(o, yaw) + tilted;
    *angles = tilt;
}

bool cLineLinker::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bSmootFactor"))
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        bSmootFactor = *value;
    else
        *value = bSmootFactor;
    return true;
}

bool cLineLinker::AccessInt(const char* name, int* value, bool set) {
    int32_t* field = Is(name, "LineIdx") ? &LineIdx : Is(name, "JumpAble") ? &JumpAble : nullptr;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cLineLinker::AccessFloat(const char* name, double* value, bool set) {
    struct Row {
        const char* name;
        float* field;
        bool degrees;
    };
    // Rows marked true are degrees for scripts and radians in the fields: writing 90 stores about
    // 1.571, and reading divides by the same scale.
    const Row rows[] = {
        {"LinePos", &LinePos, false},           {"DeltaAngle", &DeltaAngle, true},
        {"Radius", &Radius, false},             {"AddTime", &AddTime, false},
        {"AddFactor", &AddFactor, false},       {"DeltaAngleAdd", &DeltaAngleAdd, true},
        {"DeltaXAnglePrev", &DeltaXAnglePrev, true}, {"DeltaZAnglePrev", &DeltaZAnglePrev, true},
        {"XAngle", &XAngle, true},              {"ZAngle", &ZAngle, true},
    };
    for (const Row& r : rows) {
        if (!Is(name, r.name))
            continue;
        const double scale = r.degrees ? double(kDegToRad) : 1.0;
        if (!set) {
            *value = *r.field / scale;
            return true;
        }
        // A NaN or infinity stored here would spread into later placements, so the field keeps its
        // old value.
        if (!std::isfinite(*value)) {
            DebugPrintf("WARNING : LineLinker %s: bad number\n", name);
            return false;
        }
        *r.field = float(*value * scale);
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cLineLinker::AccessString(const char* name, const char** value, bool set) {
    cPy_Function* f = Is(name, "onFactorZero") ? &onFactorZero : Is(name, "onSwitch") ? &onSwitch : nullptr;
    if (!f)
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        return f->SetFunc(*value);
    *value = f->GetName();
    return true;
}

bool cLineLinker::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    V3D* field = Is(name, "DeltaPos") ? &DeltaPos : Is(name, "DeltaPosAdd") ? &DeltaPosAdd : nullptr;
    if (!field)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (!set) {
        *x = field->x;
        *y = field->y;
        *z = field->z;
        return true;
    }
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
        DebugPrintf("WARNING : LineLinker %s: bad number\n", name);
        return false;
    }
    *field = V3D(float(*x), float(*y), float(*z));
    return true;
}

int cLineLinker::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "SetLineGPos"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    // The letters must hold a terminating zero within their array before they are matched as text.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    if (!in.Match("fffff"))
        return 0;
    // All five numbers are read and checked before the blend starts, so a bad one leaves the link
    // unchanged. They are x, y, z, the yaw in degrees and the blend time.
    float f[5];
    for (float& v : f)
        if (!in.ReadFloat(&v) || !std::isfinite(v)) {
            DebugPrintf("WARNING : LineLinker SetLineGPos: bad number argument\n");
            return 0;
        }
    BeginLineBlend(f[0], f[1], f[2], f[3] * kDegToRad, f[4]);
    return 0;
}
