// The model mover (see ModMover.h).
#include "Entities/Camera/ObjParts/ModMover.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Draws an owner's model away from its own pose, toward a target pose taken from a node of another
// object, from a view camera or from values set by script. Update moves a progress between 0 (own
// pose) and 1 (target pose) by a rate and calls the end function when either end is reached.
// Movers that follow the same object form a doubly linked list headed in that object's mover;
// StepLinked uses it to carry along those that are fully attached. The hooks are one shared set,
// and an empty hook is skipped.
sModMoverHooks& ModMoverHooks() {
    static sModMoverHooks h;
    return h;
}

namespace {

const double kDegToRad = 0.017453292519943295;
const float kPi = 3.14159265358979323846f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

V3D Lerp(const V3D& a, const V3D& b, float t) {
    return V3D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

} // namespace

// The mover leaves its target's list and then lets its own followers go; otherwise either side
// would keep a pointer to a destroyed mover.
cModMover::~cModMover() {
    m_onEnd.Clear();
    m_calling.Clear();
    Unlink();
    ReleaseLinked();
}

// Takes this mover out of its target's list and forgets the target. The progress and the last
// target pose stay, so a running blend goes on toward the place last seen.
void cModMover::Unlink() {
    if (m_targetMover) {
        // Without a predecessor this mover is the head, which lives in the target's mover and has
        // to be moved on.
        if (m_prev)
            m_prev->m_next = m_next;
        else if (m_targetMover->m_linkedHead == this)
            m_targetMover->m_linkedHead = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
    }
    m_prev = m_next = nullptr;
    m_target = nullptr;
    m_targetMover = nullptr;
    m_node = -1;
    m_nodeName[0] = 0;
}

// Unlink moves m_linkedHead on to the next mover each time, which ends the loop.
void cModMover::ReleaseLinked() {
    // Each linked mover leaves the list before it forgets its target, so none
    // reads this owner after it is gone.
    while (m_linkedHead)
        m_linkedHead->Unlink();
}

int cModMover::LinkedCount() const {
    int n = 0;
    for (const cModMover* m = m_linkedHead; m; m = m->m_next)
        ++n;
    return n;
}

// The old link goes first in every case, so an empty or unknown entity name leaves the mover
// unlinked. An object can't be linked to itself.
void cModMover::SetTargetNode(const char* entity, const char* node) {
    Unlink();
    if (!entity || !*entity)
        return;
    sModMoverHooks& h = ModMoverHooks();
    iModMoverOwner* target = h.findObject ? h.findObject(entity) : nullptr;
    if (!target || target == m_owner) {
        DebugPrintf("WARNING : LinkModel: '%s' is no object to link to\n", entity);
        return;
    }
    m_target = target;
    CModeloHandle* model = target->MoverModel();
    // A node that isn't found still leaves the link in place, with -1 and an empty node name;
    // Update then takes no pose from the model.
    m_node = model && node ? model->FindNode(node) : -1;
    if (m_node >= 0)
        std::snprintf(m_nodeName, sizeof(m_nodeName), "%s", node);
    m_targetMover = &target->MoverOf();
    // The mover goes in at the front; Unlink has already cleared m_prev, as the head requires.
    m_next = m_targetMover->m_linkedHead;
    if (m_next)
        m_next->m_prev = this;
    m_targetMover->m_linkedHead = this;
    target->MoverLinkedTo();
}

// The end function works once: it is used up by the call and has to be set again for another.
void cModMover::CallEnd() {
    if (!m_onEnd.IsSet() || !m_owner)
        return;
    // The end function moves to a handle of its own and is cleared before the
    // call: a script that sets a new one from inside keeps it.
    const std::string name = m_onEnd.GetName();
    m_onEnd.Clear(false);
    if (!m_calling.SetFunc(name.c_str()))
        return;
    m_calling.PushString(m_owner->MoverName());
    m_calling.Call(true);
}

void cModMover::Update(float dt) {
    if (!m_owner)
        return;
    iModMoverOwner& o = *m_owner;
    // Saved before anything moves, so RestoreAbsPos can undo the absolute mode.
    m_startPosition = o.MoverDrawPosition();
    m_startAngles = o.MoverDrawAngles();
    if (m_absolutePosition) {
        V3D root;
        CModeloHandle* model = o.MoverModel();
        if (model && model->GetChannelRootPosition(0, &root, true)) {
            V3D turned;
            // The root position is in the model's own axes and is turned by the drawn angles
            // before it is added.
            V3DRotateEuler(&turned, root, m_startAngles);
            o.MoverSetDrawPosition(
                V3D(m_startPosition.x + turned.x, m_startPosition.y + turned.y, m_startPosition.z + turned.z));
        }
        return;
    }
    // Here the offset is the drawn position itself; the progress stands still and no target is
    // read.
    if (m_offsetAsPosition) {
        o.MoverSetDrawPosition(m_offset);
        return;
    }
    // The old progress tells arriving at an end from resting there. From 0.05 a step of -0.1 stops
    // at 0 and calls the end function; the next update starts at 0 and doesn't.
    const float p0 = m_progress;
    m_progress += m_rate * dt;
    if (m_progress <= 0.0f) {
        m_progress = 0.0f;
        m_targetView = -1;
        if (p0 > 0.0f)
            CallEnd();
        return;
    }
    CModeloHandle* model = m_target ? m_target->MoverModel() : nullptr;
    M4D matrix;
    V3D camPosition, camAngles;
    sModMoverHooks& h = ModMoverHooks();
    // A node comes before a view camera. If neither gives a pose, the last one or one set by
    // script stays in use.
    if (model && model->IsLoaded() && m_node >= 0 && model->GetNodeMatrix(&matrix, m_node, nullptr)) {
        const V3D t = matrix.GetTranslation();
        // The offset is added along the world axes and doesn't turn with the node.
        m_targetPosition = V3D(t.x + m_offset.x, t.y + m_offset.y, t.z + m_offset.z);
        if (m_modelAlign) {
            const V3D a = m_target->MoverDrawAngles();
            // Half a turn about y makes the owner face against the target's own direction.
            m_targetAngles = V3D(a.x, a.y + kPi, a.z);
        } else {
            m_targetAngles = matrix.GetEuler();
        }
    } else if (m_targetView >= 0 && h.viewCamera && h.viewCamera(m_targetView, &camPosition, &camAngles)) {
        m_targetPosition = V3D(camPosition.x, camPosition.y + m_viewHeight, camPosition.z);
        m_targetAngles = camAngles;
    }
    if (m_progress >= 1.0f) {
        m_progress = 1.0f;
        // The call comes before the pose is applied, so a target or flag that the end function
        // changes already counts in this update.
        if (p0 < 1.0f)
            CallEnd();
        if (m_linkPosition)
            o.MoverSetDrawPosition(m_targetPosition);
        if (m_linkAngles)
            o.MoverSetDrawAngles(m_targetAngles);
    } else {
        const float p = m_progress;
        // The blend starts from the owner's own position and not from the drawn one, so steps
        // don't build on each other: from 100 to 200 a progress of 0.25 gives 125.
        if (m_linkPosition)
            o.MoverSetDrawPosition(Lerp(o.MoverPosition(), m_targetPosition, p));
        if (m_linkAngles) {
            const V3D a = o.MoverAngles();
            V3D d;
            // Wrapping the difference takes the short way round: from 170 to -170 degrees the step
            // is 20 and not -340.
            V3DWrapAngles(&d, V3D(m_targetAngles.x - a.x, m_targetAngles.y - a.y, m_targetAngles.z - a.z));
            o.MoverSetDrawAngles(V3D(a.x + p * d.x, a.y + p * d.y, a.z + p * d.z));
        }
    }
    if (m_linkAngles)
        o.MoverSetDirection(o.MoverDrawAngles());
}

void cModMover::StepLinked() {
    // Objects linked in a ring would follow each other for ever.
    if (m_stepping)
        return;
    m_stepping = true;
    for (cModMover* m = m_linkedHead; m;) {
        // Read before the step, which may take m out of the list.
        cModMover* next = m->m_next;
        // Only movers at full progress are stepped again, with no time passing, so they follow
        // this object's new pose. Those still blending wait for their own update.
        if (m->m_progress >= 1.0f && m->m_owner)
            m->m_owner->MoverStep(0.0f);
        m = next;
    }
    m_stepping = false;
}

// Starts fully at fromAngles, so a negative rate fades back to the owner's own angles: -2 takes
// half a second. The position is left alone, and an end function that is still set is called when
// the progress reaches zero.
void cModMover::BeginAngleBlend(const V3D& fromAngles, float rate) {
    SetTargetNode("", "");
    m_targetView = -1;
    m_targetAngles = fromAngles;
    m_progress = 1.0f;
    m_rate = rate;
    m_linkAngles = true;
    m_linkPosition = false;
    m_offsetAsPosition = false;
    m_absolutePosition = false;
}

// Puts back the pose that the last Update saved; in the other modes it does nothing.
void cModMover::RestoreAbsPos() {
    if (!m_absolutePosition || !m_owner)
        return;
    m_owner->MoverSetDrawPosition(m_startPosition);
    m_owner->MoverSetDrawAngles(m_startAngles);
}

bool cModMover::AccessBool(const char* name, bool* value, bool set) {
    bool* b = nullptr;
    if (Is(name, "bUseLinkAng"))
        b = &m_linkAngles;
    else if (Is(name, "bUseLinkPos"))
        b = &m_linkPosition;
    else if (Is(name, "bOffModPosAsPos"))
        b = &m_offsetAsPosition;
    else if (Is(name, "bUseAbsPos"))
        b = &m_absolutePosition;
    else if (Is(name, "bUseModelAlign"))
        b = &m_modelAlign;
    if (!b)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *b = *value;
    else
        *value = *b;
    return true;
}

// The same five flags as in AccessBool, here as numbers without the leading b: nonzero sets, and
// reading gives 0 or 1.
bool cModMover::AccessInt(const char* name, int* value, bool set) {
    bool* b = nullptr;
    if (Is(name, "UseLinkAng"))
        b = &m_linkAngles;
    else if (Is(name, "UseLinkPos"))
        b = &m_linkPosition;
    else if (Is(name, "OffModPosAsPos"))
        b = &m_offsetAsPosition;
    else if (Is(name, "UseAbsPos"))
        b = &m_absolutePosition;
    else if (Is(name, "UseModelAlign"))
        b = &m_modelAlign;
    if (b) {
        if (set)
            *b = *value != 0;
        else
            *value = *b ? 1 : 0;
        return true;
    }
    // A negative number means no view camera; Update also sets -1 when the progress reaches zero.
    if (Is(name, "TgiCamera")) {
        if (set)
            m_targetView = *value;
        else
            *value = m_targetView;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cModMover::AccessFloat(const char* name, double* value, bool set) {
    float* f = nullptr;
    if (Is(name, "TgiCamYDisp"))
        f = &m_viewHeight;
    else if (Is(name, "OffMul"))
        f = &m_progress;
    else if (Is(name, "DeltaOffMul"))
        f = &m_rate;
    if (!f)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set) {
        if (!std::isfinite(*value))
            return false;
        *f = float(*value);
    } else {
        *value = *f;
    }
    return true;
}

bool cModMover::AccessString(const char* name, const char** value, bool set) {
    // Read only: the node is set together with its entity through LinkModel.
    if (Is(name, "LinkedNode")) {
        if (set)
            return false;
        *value = m_nodeName;
        return true;
    }
    if (Is(name, "ModOnEnd")) {
        if (set)
            return m_onEnd.SetFunc(*value);
        *value = m_onEnd.GetName();
        return true;
    }
    if (Is(name, "LinkModel")) {
        if (!set)
            return false;
        const char* text = *value ? *value : "";
        const char* comma = std::strchr(text, ',');
        // Only an empty text may lack the comma, and it unlinks. Any other such text is refused
        // and the present link stays.
        if (!comma) {
            if (*text)
                DebugPrintf("WARNING : LinkModel '%s': expected \"entity,node\"\n", text);
            else
                SetTargetNode("", "");
            return *text == 0;
        }
        // The first comma splits the text, so "door,hand" links to node "hand" of "door". The
        // result is true even when no such object is found.
        const std::string entity(text, size_t(comma - text));
        SetTargetNode(entity.c_str(), comma + 1);
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cModMover::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    V3D* v = nullptr;
    // Scripts give the target angles in degrees while the field holds radians: 180 is stored as
    // about 3.1416 and divided back on reading. Positions use a scale of 1.
    double scale = 1.0;
    if (Is(name, "TgModelPos"))
        v = &m_targetPosition;
    else if (Is(name, "TgModelAngle")) {
        v = &m_targetAngles;
        scale = kDegToRad;
    } else if (Is(name, "OffModPos"))
        v = &m_offset;
    if (!v)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (set) {
        // All three parts are checked before the write, so a bad one leaves the whole vector as it
        // was.
        if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
            return false;
        *v = V3D(float(*x * scale), float(*y * scale), float(*z * scale));
    } else {
        *x = v->x / scale;
        *y = v->y / scale;
        *z = v->z / scale;
    }
    return true;
}
