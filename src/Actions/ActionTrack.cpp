// Action tracks, their containers and the per-channel track controllers.
#include "Actions/ActionTrack.h"

#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Stores named tracks of frame ranges and calls their script callbacks as an animation frame moves
// through them. A container owns its tracks: a table finds them by name, and each also sits on one
// of two linked lists, active if it has a callback, watch otherwise. Setting a callback through
// the track makes its container relist it. A controller's Update walks the active list, turns the
// frame into a segment per track, and passes the remembered and the new segment to Notify, which
// decides what to call.
constexpr int kStreamText = 512;

// Turns a null name into an empty string, since strcmp and the "%s" format need a real pointer.
const char* Text(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

bool SameInfo(const cActionTrackSegment* a, const cActionTrackSegment* b) {
    return std::strcmp(Text(a->Info), Text(b->Info)) == 0;
}

int ToolModeOn() {
    return LuaToolMode();
}
} // namespace

// cActionTrackSegment -----------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cActionTrackSegment, "cBaseScriptType") {
    SCRIPT_FIELD("bEmpty", SCRIPT_KIND_BOOL, bEmpty);
    SCRIPT_FIELD("Info", SCRIPT_KIND_NAME, Info);
}

bool cActionTrackSegment::AccessInt(const char* name, int* value, bool set) {
    int k = -1;
    // Neighbours share a key: End of segment 2 and Init of segment 3 are both keys[3], so writing
    // one moves the other as well.
    if (name && !std::strcmp(name, "Init"))
        k = index;
    else if (name && !std::strcmp(name, "End"))
        k = index + 1;
    if (k < 0 || !keys)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        keys[k] = *value;
    else
        *value = keys[k];
    return true;
}

// cActionTrack ------------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cActionTrack, "cBaseScriptType") {
    // Without a setter the name is read-only here; the container's table is keyed by it and would
    // not follow a rename.
    SCRIPT_PROPERTY("Name", SCRIPT_KIND_STRING_ACCESSOR, &cActionTrack::GetDescription, nullptr);
    SCRIPT_PROPERTY("OnSwitch", SCRIPT_KIND_STRING_ACCESSOR, &cActionTrack::GetOnSwitch, &cActionTrack::SetOnSwitch);
    SCRIPT_PROPERTY("OnMove", SCRIPT_KIND_STRING_ACCESSOR, &cActionTrack::GetOnMove, &cActionTrack::SetOnMove);
    SCRIPT_FIELD("Info", SCRIPT_KIND_NAME, Info);
    SCRIPT_FIELD("bPersistent", SCRIPT_KIND_BOOL, bPersistent);
    SCRIPT_FIELD("oNext", SCRIPT_KIND_OBJECT_RO, next);
}

cActionTrack::cActionTrack(const char* name) : Name(name) {
    SetScriptClass(GetScriptClass());
}

cActionTrack::~cActionTrack() = default;

bool cActionTrack::AccessInt(const char* name, int* value, bool set) {
    // A refused count still returns true, so the access counts as handled and the base class never
    // gets to resize.
    if (set && name && !std::strcmp(name, "n") && !CheckScriptArrayCount("action track", *value))
        return true;
    return cBaseScriptTypeArray<cActionTrackSegment>::AccessInt(name, value, set);
}

void cActionTrack::Resize(int n) {
    if (n < 0 || n > kMaxScriptArrayCount)
        return;
    // An unchanged count keeps the keys already set; any other resize puts them all back to 0.
    if (n == GetCount() && !m_keys.empty())
        return;
    cBaseScriptTypeArray<cActionTrackSegment>::Resize(n);
    // If the base array did not take the new size, the keys stay as they are, so they cannot
    // outnumber the segments by more than one.
    if (GetCount() != n)
        return;
    // New keys start at 0; scripts set them afterwards.
    m_keys.assign(size_t(n) + 1, 0);
    // Assigning the vector may move its storage, so each segment needs its key pointer set again.
    for (int i = 0; i < n; ++i) {
        cActionTrackSegment* s = GetItem(i);
        s->keys = m_keys.data();
        s->index = i;
    }
    if (n == 0)
        m_keys.clear();
}

bool cActionTrack::SetOnSwitch(const char* text) {
    const bool ok = OnSwitch.SetFunc(text);
    // The callback may have been set or cleared, which decides the list the track belongs on. A
    // track outside a container has no list to change.
    if (container)
        container->Relist(this);
    return ok;
}

bool cActionTrack::SetOnMove(const char* text) {
    const bool ok = OnMove.SetFunc(text);
    if (container)
        container->Relist(this);
    return ok;
}

// The stream order is name, Info, OnSwitch, OnMove, segment count, a bEmpty and Info pair per
// segment, then the keys. LoadDefinition reads the same order from Info on, so both must change
// together.
void cActionTrack::SaveDefinition(cSingleTable& table) {
    table.WriteString(Text(Name));
    table.WriteString(Text(Info));
    std::string onSwitch = OnSwitch.GetName(); // the name buffer is shared
    table.WriteString(onSwitch.c_str());
    table.WriteString(OnMove.GetName());
    const int n = GetCount();
    table.WriteInt(n);
    for (int i = 0; i < n; ++i) {
        table.WriteBool(GetItem(i)->bEmpty != 0);
        table.WriteString(Text(GetItem(i)->Info));
    }
    // Two segments write three keys; a track without segments writes none.
    for (int i = 0; i <= n && n > 0; ++i)
        table.WriteInt(GetKey(i));
}

bool cActionTrack::LoadDefinition(cSingleTable& table) {
    char info[kStreamText], onSwitch[kStreamText], onMove[kStreamText];
    int n = 0;
    // The header goes into locals first, so a stream that breaks here leaves the track unchanged.
    // A break further down leaves it partly loaded.
    if (!table.ReadString(info, kStreamText) || !table.ReadString(onSwitch, kStreamText) ||
        !table.ReadString(onMove, kStreamText) || !table.ReadInt(&n))
        return false;
    // Resize ignores a count out of range without a word, and the loops below would then run past
    // the segments.
    if (n < 0 || n > kMaxScriptArrayCount) {
        DebugPrintf("ERROR : track '%s': %d segments refused\n", Text(Name), n);
        return false;
    }
    Info = info;
    Resize(n);
    for (int i = 0; i < n; ++i) {
        bool empty = false;
        char text[kStreamText];
        if (!table.ReadBool(&empty) || !table.ReadString(text, kStreamText))
            return false;
        GetItem(i)->bEmpty = empty ? 1 : 0;
        GetItem(i)->Info = text;
    }
    for (int i = 0; i <= n && n > 0; ++i) {
        int key = 0;
        if (!table.ReadInt(&key))
            return false;
        SetKey(i, key);
    }
    bPersistent = 1;
    // Callbacks come last, so the track joins the active list only once its segments and keys are
    // complete.
    SetOnSwitch(onSwitch);
    SetOnMove(onMove);
    return true;
}

// cTrackContainer ---------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cTrackContainer, "cBaseScriptType") {
    SCRIPT_METHOD("Add", &cTrackContainer::ScriptAdd);
    SCRIPT_METHOD("Get", &cTrackContainer::ScriptGet);
    SCRIPT_METHOD("Del", &cTrackContainer::ScriptDel);
    SCRIPT_PROPERTY("oFirstActive", SCRIPT_KIND_OBJECT_ACCESSOR, &cTrackContainer::GetFirstActiveObject, nullptr);
    SCRIPT_PROPERTY("oFirstWatch", SCRIPT_KIND_OBJECT_ACCESSOR, &cTrackContainer::FirstWatch, nullptr);
    SCRIPT_PROPERTY("Num", SCRIPT_KIND_INT_ACCESSOR, &cTrackContainer::GetNum, nullptr);
    SCRIPT_PROPERTY("NumActive", SCRIPT_KIND_INT_ACCESSOR, &cTrackContainer::GetNumActive, nullptr);
}

uint32_t g_trackLayoutStamp = 1;

cTrackContainer::~cTrackContainer() {
    ++g_trackLayoutStamp;
    // The two lists together hold every track once, so walking them frees all; the table only
    // refers to them.
    for (cActionTrack* t : {m_active, m_watch})
        while (t) {
            cActionTrack* next = t->next;
            delete t;
            t = next;
        }
}

// Walks the links themselves rather than the tracks, so removing the head needs no special case.
// Only a removal from the active list lowers m_numActive.
void cTrackContainer::Unlink(cActionTrack* track) {
    for (cActionTrack** head : {&m_active, &m_watch})
        for (cActionTrack** p = head; *p; p = &(*p)->next)
            if (*p == track) {
                *p = track->next;
                track->next = nullptr;
                if (head == &m_active)
                    --m_numActive;
                return;
            }
}

void cTrackContainer::Relist(cActionTrack* track) {
    // The track's callbacks have already changed by now, so they cannot tell which list it is on;
    // Unlink searches both.
    Unlink(track);
    if (track->HasCallbacks()) {
        track->next = m_active;
        m_active = track;
        ++m_numActive;
    } else {
        track->next = m_watch;
        m_watch = track;
    }
}

cActionTrack* cTrackContainer::AddTrack(const char* name) {
    // A name already taken gives null and leaves the existing track alone.
    if (!name || m_table.count(name))
        return nullptr;
    cActionTrack* t = new cActionTrack(name);
    ++g_trackLayoutStamp;
    t->container = this;
    t->bPersistent = 0;
    // A new track has no callbacks yet, so it starts on the watch list and m_numActive stays the
    // same.
    t->next = m_watch;
    m_watch = t;
    m_table.emplace(name, t);
    ++m_num;
    return t;
}

cActionTrack* cTrackContainer::FindTrack(const char* name) const {
    if (!name)
        return nullptr;
    auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : it->second;
}

bool cTrackContainer::DeleteTrack(const char* name) {
    cActionTrack* t = FindTrack(name);
    if (!t)
        return false;
    // The name is last used before the track is deleted, so a caller may pass the track's own
    // name.
    m_table.erase(name);
    ++g_trackLayoutStamp;
    Unlink(t);
    --m_num;
    delete t;
    return true;
}

int cTrackContainer::ScriptAdd(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    cActionTrack* t = AddTrack(name);
    return t ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(t)) : 0;
}

int cTrackContainer::ScriptGet(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    cActionTrack* t = FindTrack(name);
    return t ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(t)) : 0;
}

int cTrackContainer::ScriptDel(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    // An unknown name gives a false result here, where ScriptAdd and ScriptGet push nothing on
    // failure.
    return ScriptPushResults(state, "b", int(DeleteTrack(name)));
}

cActionTrackSegment* GetSegmentAt(cTrackContainer* container, const char* name, float frame) {
    cActionTrack* t = container ? container->FindTrack(name) : nullptr;
    return t ? t->SegmentAt(frame) : nullptr;
}

// cTrackController --------------------------------------------------------------------

void cTrackController::Grow(int count) {
    // Only grows, and new slots hold -1, meaning no segment.
    if (int(m_index.size()) < count)
        m_index.resize(size_t(count), -1);
}

void cTrackController::Notify(cBaseScriptType* entity, cActionTrack* track, cActionTrackSegment* oldSegment,
                              cActionTrackSegment* newSegment, float frame) {
    // Empty segments count as gaps: moving from an empty one into a filled one is reported as
    // entering from null, and moving between two empty ones is not reported.
    if (oldSegment && oldSegment->bEmpty)
        oldSegment = nullptr;
    if (newSegment && newSegment->bEmpty)
        newSegment = nullptr;
    if (!oldSegment && !newSegment)
        return;
    if (track->OnMove.IsSet()) {
        track->OnMove.PushObject(entity);
        track->OnMove.PushObject(track);
        track->OnMove.PushFloat(frame);
        // On leaving the last segment OnMove gets three arguments instead of four.
        if (newSegment)
            track->OnMove.PushObject(newSegment);
        track->OnMove.Call(false);
    }
    // Neighbouring segments with the same Info text act as one, so crossing their shared key runs
    // OnMove but not OnSwitch.
    if (track->OnSwitch.IsSet() && oldSegment != newSegment &&
        !(oldSegment && newSegment && SameInfo(oldSegment, newSegment))) {
        track->OnSwitch.PushObject(entity);
        track->OnSwitch.PushObject(track);
        track->OnSwitch.PushFloat(frame);
        track->OnSwitch.PushObject(oldSegment);
        track->OnSwitch.PushObject(newSegment);
        track->OnSwitch.Call(false);
    }
}

void cTrackController::Update(cBaseScriptType* entity, cTrackContainer* container, float frame) {
    if (!container)
        return;
    cTrackContainer* last = static_cast<cTrackContainer*>(m_last.Get());
    if (last && container != last) {
        int i = 0;
        // Slot i of m_index belongs to the i-th active track of the last container. These slots
        // must be read before the loop below overwrites them for the new one.
        for (cActionTrack* t = last->FirstActive(); t; t = t->next, ++i) {
            const int stored = i < int(m_index.size()) ? m_index[size_t(i)] : -1;
            cActionTrackSegment* oldSegment = t->GetItem(stored);
            // Tracks are matched by name across containers. If the new one has no such track, the
            // old track's own callbacks hear that its segment ended.
            cActionTrack* other = container->FindTrack(t->GetDescription());
            cActionTrackSegment* newSegment = other ? other->SegmentAt(frame) : nullptr;
            if (oldSegment || newSegment)
                Notify(entity, other ? other : t, oldSegment, newSegment, frame);
        }
        // The loop below writes its slots without a bounds check.
        Grow(container->GetNumActive());
        i = 0;
        for (cActionTrack* t = container->FirstActive(); t; t = t->next, ++i) {
            if (t->GetCount() < 1)
                continue;
            const int index = t->SegmentIndexAt(frame);
            m_index[size_t(i)] = index;
            // Names the last container also has are left out, so a pair the first loop handled is
            // not reported twice.
            if (!last->FindTrack(t->GetDescription()) && t->GetItem(index))
                Notify(entity, t, nullptr, t->GetItem(index), frame);
        }
        m_lastFrame = frame;
        m_last = container;
        return;
    }
    if (ToolModeOn())
        Grow(container->GetNumActive());
    if (!last) {
        // No container yet, or the last one is gone: no segment is remembered.
        std::fill(m_index.begin(), m_index.end(), -1);
        Grow(container->GetNumActive());
        m_last = container;
    } else if (frame == m_lastFrame) {
        return;
    }
    m_lastFrame = frame;
    int i = 0;
    for (cActionTrack* t = container->FirstActive(); t; t = t->next, ++i) {
        if (t->GetCount() < 1)
            continue;
        Grow(i + 1);
        // This is a reference into m_index, so growing has to come first; a later resize could
        // leave it dangling.
        int& index = m_index[size_t(i)];
        cActionTrackSegment* oldSegment = t->GetItem(index);
        cActionTrackSegment* newSegment = oldSegment;
        const float f = frame;
        // Outside the keys the slot holds -1 before and the count after. Both yield no segment
        // next time, which forces a fresh lookup once the frame is back in range.
        if (f < float(t->GetKey(0))) {
            newSegment = nullptr;
            index = -1;
        } else if (f > float(t->GetKey(t->GetCount()))) {
            newSegment = nullptr;
            index = t->GetCount();
        } else if (!oldSegment || f < float(t->GetKey(index)) || f > float(t->GetKey(index + 1))) {
            index = t->SegmentIndexAt(f);
            newSegment = t->GetItem(index);
        }
        Notify(entity, t, oldSegment, newSegment, frame);
    }
}
