// Traversal lines (see LineHelper.h).
#include "World/LineHelper.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps a network of straight lines between nodes, answers nearest-line and move-along-line
// queries on it, and opens it to scripts through properties and functions chosen by name.
// Positions flow from a carrier's model node matrix through the group's RefreshNodes into its
// nodes; segments hold weak references to nodes and read those positions when asked, so a query
// sees the state of the last refresh. Movement finds its next line by a shared node, whereas the
// next, previous and support indices are separate data written by scripts or LinkLines and read
// here by the debug drawing.
sLineHelperShow g_show{};
cIGvar LHelpShowGvar("LHelpShow", &g_show.show, GV_COMMAND, "Shows the helper manager data.");
// This number and the next two count from 1, so the default 0 selects nothing. They have no effect
// while LHelpShow is 0, because DrawDebug then returns at once.
cIGvar LHelpSNodeGvar("LHelpSNode", &g_show.node, GV_COMMAND, "Shows the selected node.");
cIGvar LHelpSPointGvar("LHelpSPoint", &g_show.point, GV_COMMAND, "Shows the selected Point.");
cIGvar LHelpSSegGvar("LHelpSSeg", &g_show.segment, GV_COMMAND, "Shows the selected Segment.");

const float kRadToDeg = 57.29577951308232f;
// Start value for a minimum search over squared distances: the largest finite float, so an
// ordinary distance beats it and its square root is still finite.
const float kNoDistanceSq = 3.4028235e38f;
// A move over a cyclic network ends after this many segment changes, so a
// huge distance cannot spin for ever (floats stop shrinking it).
const int kMaxSegmentChanges = 1024;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

bool IsObjEntity(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj);
}

// A script number argument given as a float or an integer.
bool ReadNumber(cScriptArgs& in, char letter, float* out) {
    // The letter picks the reader. A letter other than 'i' or 'f' fails without reading an
    // argument, and a failed integer read leaves *out as it was.
    if (letter == 'i') {
        int v = 0;
        if (!in.ReadInt(&v))
            return false;
        *out = float(v);
        return true;
    }
    return letter == 'f' && in.ReadFloat(out);
}

int ToIndex(float v) {
    return std::isfinite(v) && std::fabs(v) < 2.0e9f ? int(v) : 0;
}

void DrawBox(const V3D& c, float r, unsigned colour) {
    const V3D lo = c - V3D(r, r, r), hi = c + V3D(r, r, r);
    // Corners 0 to 3 go round the low-y face and 4 to 7 follow the same order at high y, so corner
    // i + 4 lies straight across from corner i. The edge loop depends on this order.
    const V3D p[8] = {V3D(lo.x, lo.y, lo.z), V3D(hi.x, lo.y, lo.z), V3D(hi.x, lo.y, hi.z), V3D(lo.x, lo.y, hi.z),
                      V3D(lo.x, hi.y, lo.z), V3D(hi.x, hi.y, lo.z), V3D(hi.x, hi.y, hi.z), V3D(lo.x, hi.y, hi.z)};
    // Four passes draw three edges apiece, twelve in total. The % 4 closes the ring: for i = 3 the
    // next corner is 0.
    for (int i = 0; i < 4; ++i) {
        DrawLine3D(p[i], p[(i + 1) % 4], colour);
        DrawLine3D(p[i + 4], p[(i + 1) % 4 + 4], colour);
        DrawLine3D(p[i], p[i + 4], colour);
    }
}

unsigned TypeColour(const cLineHelperSegment& s) {
    // Tested before the type, so an inactive line is grey whatever its type is.
    if (!s.active)
        return 0xFF808080;
    switch (s.type) {
    case 0:
        return 0xFFFF0000;
    case 1:
        return 0xFF00FF00;
    case 2:
        return 0xFF0000FF;
    default:
        return 0xFF000000;
    }
}

// Replaces the top byte, which holds alpha, and keeps the colour: 0xFFFF0000 becomes 0x80FF0000.
unsigned HalfAlpha(unsigned colour) {
    return (colour & 0x00FFFFFF) | 0x80000000;
}

} // namespace

sLineHelperShow& LineHelperShowVars() {
    return g_show;
}

// Nodes.

bool cLineHelperNode::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // The name selects a field once so that reading and writing share the code below; other names
    // go to the base class. In a group with a working carrier, a written "Pos" lasts until the
    // next refresh, which computes position again from delta.
    V3D* v = Is(name, "Pos")               ? &position
             : Is(name, "Delta")           ? &delta
             : Is(name, "DeltaNodeEntity") ? &entityDelta
                                           : nullptr;
    if (!v)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (!set) {
        *x = v->x;
        *y = v->y;
        *z = v->z;
        return true;
    }
    // The check comes after narrowing to float, so a double such as 1e300, which overflows to
    // infinity, is refused as well. A refused write keeps the old vector.
    const V3D w{float(*x), float(*y), float(*z)};
    if (!V3DIsFinite(w))
        return false;
    *v = w;
    return true;
}

bool cLineHelperNode::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "NodeEntity"))
        return cBaseScriptType::AccessString(name, value, set);
    if (!set) {
        *value = entityName.c_str() ? entityName.c_str() : "";
        return true;
    }
    // Only the name of an entity that exists is kept.
    cWorld* world = GetWorld();
    // Null text is looked up as an empty name. When the world or the entity is missing, the stored
    // name is cleared and the call still returns true, so a script has to read the name back to
    // learn whether it was kept.
    const char* text = *value ? *value : "";
    entityName = world && world->FindEntity(text) ? text : "";
    return true;
}

// Groups.

void cLineHelperNodeGroup::Resize(int n) {
    // The back pointers are set after the base call, once the items exist, and up to GetCount() so
    // that they cover what the array really holds. A segment finds its nodes' groups through them;
    // a node without one is skipped by the segment's refresh.
    cBaseScriptTypeArray<cLineHelperNode>::Resize(n);
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->group = this;
}

cEntity* cLineHelperNodeGroup::GetCarrier() {
    cEntity* e = m_entity.Get();
    // The kind of entity is tested on every call, not just on assignment. A wrong one is dropped
    // from the reference, so later calls find it empty.
    if (e && !IsObjEntity(e)) {
        m_entity.Reset();
        return nullptr;
    }
    return e;
}

bool cLineHelperNodeGroup::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oEntity"))
        return cBaseScriptTypeArray<cLineHelperNode>::AccessObject(name, value, set);
    if (!set) {
        *value = GetCarrier();
        return true;
    }
    cBaseScriptType* object = *value;
    // Writing null detaches the group. Its nodes then stay where the last refresh put them.
    if (!object) {
        m_entity.Reset();
        return true;
    }
    // The type name is tested first because the cast to cEntity is valid only for an object that
    // really is one; || keeps that order.
    if (!Is(object->GetTypeName(), "Entity") || !IsObjEntity(static_cast<cEntity*>(object)))
        return false;
    static_cast<cEntity*>(object)->AttachRef(&m_entity);
    return true;
}

bool cLineHelperNodeGroup::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "Node"))
        return cBaseScriptTypeArray<cLineHelperNode>::AccessString(name, value, set);
    cEntity* e = GetCarrier();
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    // A handle whose model is not loaded counts as no model, so no node is searched or named in
    // it.
    if (model && !model->IsLoaded())
        model = nullptr;
    if (set) {
        // The name is resolved to an index in the carrier's present model, so the carrier has to
        // be set before the node. Without a loaded model the index becomes -1, which turns
        // refreshing off. The name itself is not kept: a later change of carrier leaves the index
        // as it is.
        m_node = model ? model->FindNode(*value ? *value : "") : -1;
        return true;
    }
    *value = model && m_node >= 0 ? model->GetNodeName(m_node) : "";
    return true;
}

void cLineHelperNodeGroup::RefreshNodes(cLineHelperNode* first, cLineHelperNode* second) {
    // With no model node chosen, the nodes keep the positions that scripts gave them; this is how
    // a fixed group stays in place.
    if (GetCount() == 0 || m_node == -1)
        return;
    cEntity* e = GetCarrier();
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    M4D matrix;
    // Without a carrier, a model or a matrix, the nodes keep their last positions.
    if (!model || !model->GetNodeMatrix(&matrix, m_node, nullptr))
        return;
    cWorld* world = GetWorld();
    auto refresh = [&](cLineHelperNode* n) {
        // delta is a point in the model node's space, so it moves and turns with the node.
        // entityDelta is added afterwards in world axes and does not turn: (0, 10, 0) puts the
        // parked entity 10 units along world y from the node, however the model is rotated.
        M4DTransformPoint(&n->position, n->delta, matrix);
        const char* parked = n->entityName.c_str();
        if (!parked || !*parked)
            return;
        // The entity is looked up by name at each refresh, so no pointer to it is held between
        // frames. Once the lookup fails, the name is cleared and later refreshes skip the search.
        if (cEntity* p = world ? world->FindEntity(parked) : nullptr)
            p->SetPosition(n->position + n->entityDelta);
        else
            n->entityName = "";
    };
    // Two nulls, the default arguments, mean the whole group; the manager's Update uses this form.
    if (!first && !second) {
        for (int i = 0; i < GetCount(); ++i)
            refresh(GetItem(i));
        return;
    }
    if (first)
        refresh(first);
    if (second && second != first)
        refresh(second);
}

// Segments.

void cLineHelperSegment::SetNodes(cLineHelperNode* first, cLineHelperNode* second) {
    // Giving the same node twice stores it as the first end alone. HasBothEnds is then false, and
    // the queries pass over the segment.
    m_p1 = first;
    m_p2 = second != first ? second : nullptr;
}

bool cLineHelperSegment::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const bool p1 = Is(name, "oP1");
    if (!p1 && !Is(name, "oP2"))
        return cBaseScriptType::AccessObject(name, value, set);
    cWeakRef& end = p1 ? m_p1 : m_p2;
    const cWeakRef& other = p1 ? m_p2 : m_p1;
    if (!set) {
        *value = end.Get();
        return true;
    }
    cBaseScriptType* object = *value;
    // GetFirstNode and GetSecondNode cast the stored reference without a check, so an object of
    // another type must be refused here.
    if (object && !Is(object->GetTypeName(), "LineHelperNode"))
        return false;
    // A segment never joins a node to itself.
    if (!object || object == other.Get())
        end.Reset();
    else
        end = object;
    return true;
}

bool cLineHelperSegment::AccessInt(const char* name, int* value, bool set) {
    // The three line fields are 0-based indices with -1 for none, unlike the 1-based numbers
    // LinkLines takes. Values are stored without a range check, so code that reads them must cope
    // with an index that has no segment.
    int* field = Is(name, "Type")          ? &type
                 : Is(name, "NextLine")    ? &nextLine
                 : Is(name, "PrevLine")    ? &prevLine
                 : Is(name, "SupportLine") ? &supportLine
                                           : nullptr;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cLineHelperSegment::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bActive"))
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        active = *value;
    else
        *value = active;
    return true;
}

bool cLineHelperSegment::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "Info"))
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        info = *value ? *value : "";
    else
        *value = info.c_str() ? info.c_str() : "";
    return true;
}

int cLineHelperSegment::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "GetFPos"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    // Makes sure the letters end inside their array before strlen runs over them.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    float t = 0.0f;
    const char* letters = in.GetLetters();
    // Anything but exactly one readable number is passed to the base class, as an unknown name
    // would be.
    if (std::strlen(letters) != 1 || !ReadNumber(in, letters[0], &t))
        return cBaseScriptType::CallFunction(name, args, state);
    V3D p;
    float yaw = 0.0f, pitch = 0.0f;
    if (!GetPoint(t, &p, &yaw, &pitch))
        return 0;
    // Scripts receive x, y, z, yaw and pitch, with the angles turned from radians into degrees: a
    // yaw of 1.5708 arrives as about 90.
    return ScriptPushResults(state, "fffff", double(p.x), double(p.y), double(p.z), double(yaw * kRadToDeg),
                             double(pitch * kRadToDeg));
}

bool cLineHelperSegment::GetPoint(float t, V3D* point, float* yaw, float* pitch) const {
    const cLineHelperNode* a = GetFirstNode();
    const cLineHelperNode* b = GetSecondNode();
    if (!a || !b)
        return false;
    // Written as a negated test so that NaN, for which comparisons are false, also becomes 0.
    if (!(t >= 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    // t is the weight of the second node: 0.25 gives three quarters of the first position plus one
    // quarter of the second. Each output pointer may be null when the caller does not need that
    // value.
    if (point)
        *point = (1.0f - t) * a->position + t * b->position;
    V3D angles;
    // The angles describe the direction from first to second node, so they are the same for every
    // t, and swapping the ends reverses them.
    V3DToAngles(&angles, b->position - a->position);
    if (yaw)
        *yaw = angles.y;
    if (pitch)
        *pitch = -angles.x;
    return true;
}

float cLineHelperSegment::GetLength() const {
    const cLineHelperNode* a = GetFirstNode();
    const cLineHelperNode* b = GetSecondNode();
    // Computed from the present positions on each call, since ends in different groups can move
    // apart. A missing end gives 0.
    return a && b ? (b->position - a->position).Length() : 0.0f;
}

void cLineHelperSegment::RefreshNodes() {
    cLineHelperNode* a = GetFirstNode();
    cLineHelperNode* b = GetSecondNode();
    // Brings one line up to date outside the manager's Update. An inactive line or one lacking an
    // end is left alone.
    if (!a || !b || !active)
        return;
    // Ends in the same group are refreshed in one call, which fetches the carrier's matrix once
    // for both.
    if (a->group && a->group == b->group) {
        a->group->RefreshNodes(a, b);
        return;
    }
    // A single node is passed with null as the second argument. The tests above guarantee that the
    // first is not null, which would otherwise mean the whole group.
    if (a->group)
        a->group->RefreshNodes(a, nullptr);
    if (b->group)
        b->group->RefreshNodes(b, nullptr);
}

// Manager.

bool cLineHelperManager::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    cBaseScriptType* array = Is(name, "oSegment") ? static_cast<cBaseScriptType*>(&m_segments)
                             : Is(name, "oNodes") ? static_cast<cBaseScriptType*>(&m_groups)
                                                  : nullptr;
    if (!array)
        return cBaseScriptType::AccessObject(name, value, set);
    // The two arrays belong to the manager: scripts can fetch them and change their contents, but
    // cannot put another array in their place.
    if (set)
        return false;
    *value = array;
    return true;
}

int cLineHelperManager::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "LinkLines"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    const size_t count = std::strlen(letters);
    float v[4] = {0, 0, 0, 0};
    // The count is tested before the loop because v has four slots; with another count nothing is
    // read or written.
    bool numbers = count == 3 || count == 4;
    for (size_t i = 0; numbers && i < count; ++i)
        numbers = ReadNumber(in, letters[i], &v[i]);
    if (!numbers)
        return cBaseScriptType::CallFunction(name, args, state);
    // With three numbers the support number is the first.
    const int support = ToIndex(count == 4 ? v[3] : v[0]);
    // The third number is the link flag, and 0 unlinks. LinkLines(1, 2, 1) from a script uses 1 as
    // the support number too, so the second line gets index 0 as both previous and support line.
    return ScriptPushResults(state, "b", int(LinkLines(ToIndex(v[0]), ToIndex(v[1]), v[2] != 0.0f, support)));
}

void cLineHelperManager::Update(float) {
    // Segments need no pass of their own, as they read node positions. The elapsed time is unused
    // because positions follow from the carrier's present matrix alone.
    for (int i = 0; i < m_groups.GetCount(); ++i)
        m_groups.GetItem(i)->RefreshNodes();
}

float cLineHelperManager::FindNearestSegment(const V3D& point, int* index, float* fraction, int type) {
    // Squared distances are compared, with a single root at the end. When no line fits, *index is
    // -1 and *fraction is not written, so callers must test the index first.
    float best = kNoDistanceSq;
    *index = -1;
    for (int i = 0; i < m_segments.GetCount(); ++i) {
        cLineHelperSegment* s = m_segments.GetItem(i);
        if (!s->active || s->type != type || !s->HasBothEnds())
            continue;
        const V3D a = s->GetFirstNode()->position, b = s->GetSecondNode()->position;
        V3D closest;
        const float d = PointToSegmentDistanceSq(a, b, point, &closest);
        // The strict comparison lets the lowest index win when two lines are equally near.
        if (d < best) {
            best = d;
            *index = i;
            // On a line from (0, 0, 0) to (10, 0, 0) with the closest point at (4, 0, 0), the
            // fraction is 0.4. A line without length gives 0 instead of dividing by zero.
            const float length = (b - a).Length();
            *fraction = length > 0.0f ? (closest - a).Length() / length : 0.0f;
        }
    }
    return std::sqrt(best);
}

int cLineHelperManager::FindSegmentAtNode(const cLineHelperNode* node, int excluded) {
    // A null node must stop here: it would compare equal to the missing end of an incomplete
    // segment.
    if (!node)
        return -1;
    for (int i = 0; i < m_segments.GetCount(); ++i) {
        cLineHelperSegment* s = m_segments.GetItem(i);
        // The excluded index is the line being left, which also touches the node and would
        // otherwise find itself. Where several lines meet, the lowest index is returned; the type
        // is not tested here but in Usable.
        if (i == excluded || !s->active)
            continue;
        if (s->GetFirstNode() == node || s->GetSecondNode() == node)
            return i;
    }
    return -1;
}

cLineHelperSegment* cLineHelperManager::Usable(int index, bool allowType2) {
    cLineHelperSegment* s = m_segments.GetItem(index);
    if (!s || !s->HasBothEnds() || !s->active || (s->type == 2 && !allowType2))
        return nullptr;
    // A line without length leads nowhere: treating it as one would divide by zero.
    return s->GetLength() > 0.0f ? s : nullptr;
}

float cLineHelperManager::MoveAlongLines(int* segment, float* t, float distance, bool allowType2) {
    cLineHelperSegment* s = Usable(*segment, allowType2);
    // When no move is possible, the whole distance comes back as not travelled, and *segment and
    // *t stay unchanged.
    if (!s || !std::isfinite(distance) || !std::isfinite(*t))
        return distance;
    float length = s->GetLength();
    // Distance is in world units and t is a fraction of the line: 3 units on a line of length 10
    // add 0.3.
    float f = *t + distance / length;
    for (int changes = 0;; ++changes) {
        if (f >= 0.0f && f <= 1.0f) {
            *t = f;
            return 0.0f;
        }
        const bool forward = f > 1.0f;
        // Turns the overshoot back into signed world units, because the next line may have another
        // length. On a length of 10, f = 1.3 leaves 3 and f = -0.2 leaves -2.
        const float leftover = forward ? (f - 1.0f) * length : f * length;
        const cLineHelperNode* shared = forward ? s->GetSecondNode() : s->GetFirstNode();
        const int n = changes < kMaxSegmentChanges ? FindSegmentAtNode(shared, *segment) : -1;
        cLineHelperSegment* next = n >= 0 ? Usable(n, allowType2) : nullptr;
        // *segment already names the last line entered, so the position rests on the end of that
        // line.
        if (!next) {
            *t = forward ? 1.0f : 0.0f;
            return leftover;
        }
        *segment = n;
        s = next;
        length = s->GetLength();
        // The leftover counts from 0 going forward and from 1 going back. On a new line of length
        // 12, a leftover of 3 gives 0.25 and -3 gives 0.75. A result outside 0 to 1 takes another
        // turn of the loop.
        f = forward ? leftover / length : 1.0f + leftover / length;
    }
}

float cLineHelperManager::MoveAlongLinesWithMargin(int* segment, float* t, float distance, float margin,
                                                   bool allowType2) {
    if (!(margin > 0.0f))
        return MoveAlongLines(segment, t, distance, false);
    // The margin takes the sign of the movement, so it lies ahead in either direction.
    if (distance < 0.0f)
        margin = -margin;
    // Moving too far by the margin and then back keeps the position that far from a dead end. With
    // length 10, t = 0.5, distance 4 and margin 2, the first move stops at t = 1 with 1 unit left,
    // the second returns to 0.8, and the answer is 1: 3 of the 4 units were travelled.
    const float answer = MoveAlongLines(segment, t, distance + margin, allowType2);
    MoveAlongLines(segment, t, -margin, allowType2);
    return answer;
}

bool cLineHelperManager::LinkLines(int first, int second, bool link, int support) {
    const int count = m_segments.GetCount();
    auto valid = [&](int k) { return k >= 1 && k <= count && m_segments.GetItem(k - 1)->HasBothEnds(); };
    // The second line receives the previous and support indices, so without it there is nothing to
    // write.
    if (!valid(second))
        return true;
    cLineHelperSegment* b = m_segments.GetItem(second - 1);
    if (valid(first)) {
        cLineHelperSegment* a = m_segments.GetItem(first - 1);
        // Script numbers become 0-based indices here: LinkLines(3, 5, true, 2) sets nextLine of
        // the third line to 4, and prevLine and supportLine of the fifth to 2 and 1.
        a->nextLine = link ? second - 1 : -1;
        b->prevLine = link ? first - 1 : -1;
    }
    // Handled apart from the first line, so either can be set alone. A support number out of
    // range, such as 0, leaves the old supportLine in place even when unlinking.
    if (valid(support))
        b->supportLine = link ? support - 1 : -1;
    return true;
}

void cLineHelperManager::DrawDebug(float hudTime) {
    if (!g_show.show)
        return;
    // The parity of six steps a second switches the selection marks on and off three times a
    // second.
    const bool blink = int(6.0f * hudTime) % 2 == 0;
    for (int i = 0; i < m_segments.GetCount(); ++i) {
        cLineHelperSegment* s = m_segments.GetItem(i);
        if (!s->HasBothEnds())
            continue;
        const V3D a = s->GetFirstNode()->position, b = s->GetSecondNode()->position;
        const V3D mid = 0.5f * (a + b);
        const unsigned colour = TypeColour(*s);
        DrawLine3D(a, b, colour);
        DebugFontPrint3D(mid, colour, "%s", s->info.c_str() ? s->info.c_str() : "");
        // A previous line that is also the support is left to the support drawing below.
        cLineHelperSegment* prev = s->prevLine != s->supportLine ? m_segments.GetItem(s->prevLine) : nullptr;
        if (prev && prev->HasBothEnds()) {
            const V3D pm = 0.5f * (prev->GetFirstNode()->position + prev->GetSecondNode()->position);
            // The connector between the two midpoints is split in half so that each half shows the
            // colour of the line it touches.
            const V3D half = 0.5f * (mid + pm);
            DrawLine3D(mid, half, HalfAlpha(colour));
            DrawLine3D(half, pm, HalfAlpha(TypeColour(*prev)));
        }
        cLineHelperSegment* support = m_segments.GetItem(s->supportLine);
        if (support && support->HasBothEnds()) {
            const unsigned c = HalfAlpha(TypeColour(*support));
            const V3D c1 = support->GetFirstNode()->position, c2 = support->GetSecondNode()->position;
            // The two lines' four ends form a tetrahedron, listed as its four faces. Neighbouring
            // faces share an edge, so its six edges are drawn twice.
            const V3D tri[4][3] = {{a, b, c1}, {b, c2, c1}, {a, c1, c2}, {a, b, c2}};
            for (const auto& t : tri) {
                DrawLine3D(t[0], t[1], c);
                DrawLine3D(t[1], t[2], c);
                DrawLine3D(t[2], t[0], c);
            }
        }
        if (i + 1 == g_show.segment) {
            // The fraction of the current second runs from 0 to 1, so the box travels from first
            // to second node once a second and shows the line's direction.
            const float f = hudTime - std::floor(hudTime);
            V3D p;
            s->GetPoint(f, &p, nullptr, nullptr);
            DrawBox(p, 4.0f, colour);
            // A second box runs half a line apart and wraps round: f = 0.7 puts it at 0.2.
            s->GetPoint(f + 0.5f > 1.0f ? f - 0.5f : f + 0.5f, &p, nullptr, nullptr);
            DrawBox(p, 4.0f, colour);
        }
    }
    for (int g = 0; g < m_groups.GetCount(); ++g) {
        cLineHelperNodeGroup* group = m_groups.GetItem(g);
        cEntity* e = group->GetCarrier();
        CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
        M4D matrix;
        if (group->GetModelNode() == -1 || !model || !model->GetNodeMatrix(&matrix, group->GetModelNode(), nullptr))
            break;
        DrawBox(matrix.GetTranslation(), 30.0f, 0xFFFF00FF);
        const bool selected = g + 1 == g_show.node;
        if (selected && blink)
            DrawBox(matrix.GetTranslation(), 40.0f, 0xFFFFFFFF);
        for (int k = 0; k < group->GetCount(); ++k) {
            const V3D p = group->GetItem(k)->position;
            DrawBox(p, 2.0f, 0xFFFFFF00);
            // The point number counts from 1 inside the selected group, so the same number in
            // other groups is not marked.
            if (selected && blink && k + 1 == g_show.point)
                DrawBox(p, 4.0f, 0xFFFFFFFF);
        }
    }
}
