// Actions: animation measurement on the class model, frame events, hit
// checks, the built-in event creators and the persistent record.
#include "Actions/ActionMove.h"

#include "Actions/ActClass.h"
#include "Actions/ActionFP.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

// Read when an sActionEvent is constructed and when AddHitCheck runs, so changing it affects only
// events and hit checks made afterwards.
bool g_EventPersistenceMarker = false;
float g_DefInterpTime = 0.12f;
// Multiplies the volume only in CreateSoundEvent calls that ask for clamping, so the 2D variant
// ignores it.
float g_DefActSoundVolMult = 1.0f;
// This and the three values below stand in for trailing arguments a sound script call leaves out;
// see SoundMethod.
float g_DefActSoundPitch = 0.0f;
float g_DefActSoundAttInit = 0.0f;
float g_DefActSoundAttEnd = 0.0f;
float g_DefActSoundPitchVar = 0.0f;
cBGvar EventPersistenceMarkerGvar("EventPersistenceMarker", &g_EventPersistenceMarker, 0,
                                  "default value for the persistence of the events.");
cFGvar DefInterpTimeGvar("DefInterpTime", &g_DefInterpTime, 0, "Interpolation value by default.");
cFGvar DefActSoundVolMultGvar("DefActSoundVolMult", &g_DefActSoundVolMult, 0,
                              "Default volume multiplier for ActSound.");
cFGvar DefActSoundPitchGvar("DefActSoundPitch", &g_DefActSoundPitch, 0, "Default pitch for ActSound.");
cFGvar DefActSoundAttInitGvar("DefActSoundAttInit", &g_DefActSoundAttInit, 0, "Default AttInit for ActSound.");
cFGvar DefActSoundAttEndGvar("DefActSoundAttEnd", &g_DefActSoundAttEnd, 0, "Default AttEnd for ActSound.");
cFGvar DefActSoundPitchVarGvar("DefActSoundPitchVar", &g_DefActSoundPitchVar, 0,
                               "Default pitch variance for ActSound.");

namespace {
// Shared limit for event texts when they are built and when they are read back. snprintf cuts a
// longer text to 511 characters plus the terminator.
constexpr int kStreamText = 512;
constexpr double kDeg = 0.017453292519943295;

// A CName may hold a null pointer, which must not reach a "%s" format, so it becomes "" here.
const char* Text(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

// Compares the whole argument signature: "f" does not accept "ff", so a call with extra arguments
// is refused.
bool OneOf(const char* letters, std::initializer_list<const char*> accepted) {
    for (const char* a : accepted)
        if (!std::strcmp(letters, a))
            return true;
    return false;
}
} // namespace

// sActionEvent ------------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(sActionEvent, "cBaseScriptType") {
    // Read-only for scripts because the event list is sorted by Time only at insertion. Changing
    // it later would leave the event in the wrong place.
    SCRIPT_FIELD("Time", SCRIPT_KIND_FLOAT_RO, Time);
    SCRIPT_FIELD("Func", SCRIPT_KIND_CALLBACK, Func);
    SCRIPT_FIELD("oNext", SCRIPT_KIND_OBJECT_RO, next);
    SCRIPT_FIELD("Name", SCRIPT_KIND_NAME, Name);
    // The same byte is offered twice, as a number and as a bool, so writing one name changes what
    // the other reads. Persistent works alike.
    SCRIPT_FIELD("Discardable", SCRIPT_KIND_BYTE_INT, Discardable);
    SCRIPT_FIELD("bDiscardable", SCRIPT_KIND_BOOL, Discardable);
    SCRIPT_FIELD("Persistent", SCRIPT_KIND_BYTE_INT, Persistent);
    SCRIPT_FIELD("bPersistent", SCRIPT_KIND_BOOL, Persistent);
}

sActionEvent::sActionEvent(float time) : Time(time), Name("Noname") {
    SetScriptClass(GetScriptClass());
    // Only a starting value: scripts can change it per event, and loading sets it to 1 whatever
    // the marker says.
    Persistent = g_EventPersistenceMarker ? 1 : 0;
}

const char* sActionEvent::GetDescription() const {
    // One static buffer serves all events, so the returned text is valid only until the next call.
    // Copy it to keep it.
    static char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Action Event '%s'", Text(Name));
    return buffer;
}

// The push order is the argument order the function receives: entity name, event text, event time.
// An event without a function does nothing.
void sActionEvent::Fire(const char* entityName) {
    if (!Func.IsSet())
        return;
    Func.PushString(entityName ? entityName : "");
    Func.PushString(Text(Name));
    Func.PushFloat(Time);
    Func.Call(false);
}

// cActionMove -------------------------------------------------------------------------

cActionMove::cActionMove(cActClass* owner, const char* name) : Name(name), Group("Default"), m_owner(owner) {
    SetScriptClass(GetScriptClass());
    // Angles are stored in radians, so the 360 degrees here become about 6.283.
    AngRotLimit = float(360 * kDeg);
    ZRotSpeed = float(720 * kDeg);
    ZMinRotLimit = float(180 * kDeg);
    MinCamHAng = float(-360 * kDeg);
    MaxCamHAng = float(360 * kDeg);
    // Copied at construction: a later change of DefInterpTime reaches only actions created after
    // it.
    InterpTime = g_DefInterpTime;
    m_ai = new cAIActionMove(this);
}

cActionMove::~cActionMove() {
    delete m_ai;
    delete m_fp;
    // The action owns its events. The next pointer is read before the delete because it lives
    // inside the event being freed.
    for (sActionEvent* e = m_firstEvent; e;) {
        sActionEvent* next = e->next;
        delete e;
        e = next;
    }
    m_firstEvent = m_lastCreated = nullptr;
}

cBaseScriptType* cActionMove::GetAIObject() const {
    return m_ai;
}

const char* cActionMove::GetDescription() const {
    static char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Action move '%s'", GetName());
    return buffer;
}

cActionFP* cActionMove::GetActFP() {
    if (!m_fp)
        m_fp = new cActionFP;
    return m_fp;
}

cBaseScriptType* cActionMove::GetActFPObject() {
    return GetActFP();
}

cBaseScriptType* cActionMove::GetNextObject() const {
    return next;
}

// Animation ---------------------------------------------------------------------------

bool cActionMove::SetAnimFile(const char* path) {
    // The animation can be assigned only once. A second path is logged and refused, and the first
    // one stays in force.
    if (!m_animFile.IsNull()) {
        DebugPrintf("WARNING: '%s' action already has assigned '%s' as animation.\n '%s' can't be assigned.\n",
                    GetName(), Text(m_animFile), path ? path : "");
        return false;
    }
    if (!path || !*path)
        return false;
    // Takes the bare file name as the animation name: "a/b.c/Run.x" gives "Run". The dot is
    // searched from the file name on, so a dot in a folder name does not cut it short.
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            start = p + 1;
    const char* dot = std::strrchr(start, '.');
    m_anmName.Set(start, dot ? int(dot - start) : int(std::strlen(start)));
    CModeloHandle& model = m_owner->GetModel();
    // The model is asked by name first, so actions of one class that use the same file name share
    // one animation index. The file is added only when that lookup fails.
    animation = model.FindAnimation(Text(m_anmName));
    if (animation < 0)
        animation = model.AddAnimation(path);
    float length = -1.0f, fps = -1.0f;
    int first = 0;
    // On failure the length and rate keep their earlier values, initially -1, and the path is
    // still stored below. The function then returns true and later frame lookups fail in
    // TimeOfFrame.
    if (model.GetAnimationInfo(animation, &length, &fps, &first)) {
        AnmTotalTime = length;
        AnmFPS = fps;
        FirstFrame = first;
    } else {
        DebugPrintf("WARNING: (%s)->%s: no animation information in '%s'\n", m_owner->GetName(), GetName(), path);
    }
    m_animFile = path;
    // Must come after the length is known, since the whole displacement is measured at the end
    // time. Without a length it is measured at time 0.
    Displacement = GetDisplacementAt(AnmTotalTime > 0.0f ? AnmTotalTime : 0.0f);
    return true;
}

// Poses the model shared by the whole class, not a copy, and stops whatever it was playing. The
// callers stop the animations again once they have read the pose.
void cActionMove::PoseClassModel(float time, bool absolute) const {
    CModeloHandle& model = m_owner->GetModel();
    model.StopAllAnimations();
    model.PlayAnimation(animation, 0);
    // Absolute root motion keeps the root's rise and fall in the pose.
    if (model.GetModel())
        model.UpdateAnimation(time, nullptr, nullptr, absolute);
    else
        model.UpdateAnimation(time);
}

// Const for the action but not for the class model, which is reposed on each call and left with
// its animations stopped.
V3D cActionMove::GetDisplacementAt(float time) const {
    CModeloHandle& model = m_owner->GetModel();
    PoseClassModel(time, true);
    const V3D d = model.GetAnimationDisplacement(animation, time);
    model.StopAllAnimations();
    return d;
}

float cActionMove::TimeOfFrame(float frame) const {
    // Written as a negated test so that the initial rate of -1, zero and NaN are all turned away
    // before the division.
    if (!(AnmFPS > 0.0f)) {
        DebugPrintf("The frame %f doesn´t exist at action (%s)->%s \n", frame, m_owner->GetName(), GetName());
        return -1.0f;
    }
    // With FirstFrame 10 and 30 frames per second, frame 25 lies at (25 - 10) / 30 = 0.5 seconds.
    const float t = (frame - float(FirstFrame)) / AnmFPS;
    // The small tolerance lets the last frame through when rounding puts it just past the end. A
    // frame further out is logged and pulled back to the end time, so it still yields a usable
    // time.
    if (t < 0.0f || t > AnmTotalTime + 0.0001f) {
        DebugPrintf("The frame %f doesn´t exist at action (%s)->%s \n", frame, m_owner->GetName(), GetName());
        // A frame before the first has no time: callers make nothing of it.
        return t < 0.0f ? -1.0f : AnmTotalTime;
    }
    return t;
}

int cActionMove::GetLastFrame() const {
    // The 0.1 keeps a product such as 29.9999 from being truncated to 29. At 30 frames per second,
    // one second and FirstFrame 10, the result is 40.
    return int(AnmFPS * AnmTotalTime + 0.1f) + FirstFrame;
}

V3D cActionMove::GetAnmVel() const {
    // Average velocity over the whole animation: a displacement of 3 units in 1.5 seconds gives 2
    // units per second. An unknown or zero length gives the default vector instead of a division
    // by zero.
    return AnmTotalTime > 0.0f ? Displacement * (1.0f / AnmTotalTime) : V3D();
}

void cActionMove::ComputeDesplacementFrames() {
    // Marked done before the early return, so an animation too short to measure also counts as
    // computed, with a result of 0.
    displacementFramesDone = 1;
    displacementFrames = 0;
    float distance = 0.0f;
    const int n = int(AnmFPS * AnmTotalTime);
    if (n < 1)
        return;
    // Each sample reposes the class model, and the loop below takes two per frame, so the cost
    // grows with the animation length.
    auto at = [&](int frame) { return GetDisplacementAt(TimeOfFrame(float(frame))); };
    const V3D d0 = at(FirstFrame), d1 = at(FirstFrame + n - 1);
    // The threshold is twice the straight start-to-end distance divided by the frame count. In an
    // even, straight motion roughly every second frame therefore adds one to the count.
    const float step = 2.0f * (d1 - d0).Length() / float(n);
    for (int i = 0; i <= n - 2; ++i) {
        distance += (at(FirstFrame + i + 1) - at(FirstFrame + i)).Length();
        // Only one step is taken off per frame, and the remainder carries over to the next. A
        // motionless root gives step 0 and distance 0, and the strict comparison then counts
        // nothing.
        if (distance > step) {
            ++displacementFrames;
            distance -= step;
        }
    }
}

// Events ------------------------------------------------------------------------------

sActionEvent* cActionMove::AddEventAtTime(float time, bool afterEqual, sActionEvent* position) {
    // Holding the address of the link rather than the event makes insertion at the head the same
    // as insertion elsewhere.
    sActionEvent** link = &m_firstEvent;
    // The time search starts at this event, so those before it are not compared. The list stays
    // sorted only if none of them is later than the new time.
    if (position) {
        // Start the walk at the given event of this list.
        while (*link && *link != position)
            link = &(*link)->next;
        // The position was not found in this action's list, so the search falls back to the head.
        if (!*link)
            link = &m_firstEvent;
    }
    // With events at 0.2, 0.5 and 0.9, a new one at 0.5 goes before the existing 0.5 by default
    // and after it when afterEqual is set.
    while (*link && ((*link)->Time < time || (afterEqual && (*link)->Time == time)))
        link = &(*link)->next;
    sActionEvent* e = new sActionEvent(time);
    e->owner = this;
    e->next = *link;
    *link = e;
    // Script names starting with "Event" reach this event until another one is created or it is
    // removed.
    m_lastCreated = e;
    return e;
}

bool cActionMove::RemoveEvent(sActionEvent* event) {
    // The event is matched by address only, so a pointer that is not in this list is neither read
    // nor freed, and the result is false.
    for (sActionEvent** link = &m_firstEvent; *link; link = &(*link)->next)
        if (*link == event) {
            *link = event->next;
            // Must be cleared before the delete, or the "Event..." script names would reach freed
            // memory.
            if (m_lastCreated == event)
                m_lastCreated = nullptr;
            delete event;
            return true;
        }
    return false;
}

sActionEvent* cActionMove::GetEventAt(int index) const {
    sActionEvent* e = m_firstEvent;
    // Walks from the head, so an index is a position in time order and shifts when an earlier
    // event is added. An index past the end gives null.
    for (int i = 0; e && i < index; ++i)
        e = e->next;
    return index >= 0 ? e : nullptr;
}

int cActionMove::GetEventCount() const {
    int n = 0;
    for (sActionEvent* e = m_firstEvent; e; e = e->next)
        ++n;
    return n;
}

sActionEvent* cActionMove::CreateStepEvent(float frame, int sound, float value, int variants, const char* surface) {
    const float time = TimeOfFrame(frame);
    // Null only when the frame lies before the first one or the rate is unknown. A frame past the
    // end gets an event at the end time.
    if (time < 0.0f)
        return nullptr;
    sActionEvent* e = AddEventAtTime(time, false);
    e->SetFunc("!AnmStepEvent");
    char text[kStreamText];
    // Sound 3, value 0.5, 2 variants and FLOOR give "3:0.500000;2!FLOOR". The separators belong to
    // the text handed to the event function, so changing them changes what it has to parse.
    std::snprintf(text, sizeof(text), "%d:%f;%d!%s", sound, double(value), variants, surface ? surface : "");
    e->Name = text;
    return e;
}

sActionEvent* cActionMove::CreateSoundEvent(const char* function, const char* condition, float frame, const char* sound,
                                            float volume, float pitch, float attInit, float attEnd, float pitchVar,
                                            bool clampVolume) {
    const float time = TimeOfFrame(frame);
    if (time < 0.0f)
        return nullptr;
    // The default multiplier is applied first and the product then limited: 0.8 with a multiplier
    // of 1.5 is 1.2 and becomes 1.0.
    if (clampVolume)
        volume = std::clamp(volume * g_DefActSoundVolMult, 0.0f, 1.0f);
    sActionEvent* e = AddEventAtTime(time, false);
    e->SetFunc(function);
    // The text is the sound followed by volume, pitch, attInit, attEnd and pitchVar, split by
    // colons. A condition, when given, goes in front as one more field.
    char text[kStreamText];
    if (condition)
        std::snprintf(text, sizeof(text), "%s:%s:%f:%f:%f:%f:%f", condition, sound, double(volume), double(pitch),
                      double(attInit), double(attEnd), double(pitchVar));
    else
        std::snprintf(text, sizeof(text), "%s:%f:%f:%f:%f:%f", sound, double(volume), double(pitch), double(attInit),
                      double(attEnd), double(pitchVar));
    e->Name = text;
    return e;
}

// Hit checks --------------------------------------------------------------------------

void cActionMove::AddHitCheck(float time, float p1, float p2, float p3, float p4, float p5) {
    sHitCheck h;
    h.persistent = g_EventPersistenceMarker ? 1 : 0;
    h.time = time;
    // The first four arguments are stored in reverse. Arguments 1, 2, 3, 4 after the time give
    // values 4, 3, 2, 1, with the fifth kept at index 4.
    h.values[0] = ScriptNumberToInt(p4);
    h.values[1] = ScriptNumberToInt(p3);
    h.values[2] = ScriptNumberToInt(p2);
    h.values[3] = ScriptNumberToInt(p1);
    h.values[4] = ScriptNumberToInt(p5);
    CModeloHandle& model = m_owner->GetModel();
    // The pose is taken right now, so the animation and AnimAbsMove must be set before the hit
    // check is added. Later changes do not update the stored positions.
    PoseClassModel(time, AnimAbsMove != 0);
    for (int k = 0; k < 4; ++k) {
        M4D m;
        const int node = m_owner->GetWhipNode(k);
        // A missing whip node or matrix leaves that position at its default, and the hit check is
        // still added.
        if (node >= 0 && model.GetNodeMatrix(&m, node, nullptr))
            h.whip[k] = m.GetTranslation();
    }
    model.StopAllAnimations();
    // upper_bound keeps the list sorted and puts a check behind those already stored for the same
    // time.
    auto it = std::upper_bound(m_hitChecks.begin(), m_hitChecks.end(), time,
                               [](float t, const sHitCheck& c) { return t < c.time; });
    m_hitChecks.insert(it, h);
}

// Persistent record -------------------------------------------------------------------

bool cActionMove::HasPersistentData() const {
    for (sActionEvent* e = m_firstEvent; e; e = e->next)
        if (e->Persistent)
            return true;
    for (cActionTrack* t : {m_tracks.FirstActive(), m_tracks.FirstWatch()})
        for (; t; t = t->next)
            if (t->bPersistent)
                return true;
    return false;
}

void cActionMove::SavePersistentEvents(cSingleTable& table) {
    // An action without persistent events or tracks writes nothing, not even its name.
    if (!HasPersistentData())
        return;
    // Written ahead of the first table. LoadPersistentEvents starts at the begin tag, so its
    // caller must already have read this name.
    table.WriteString(GetName());
    table.WriteBegin();
    for (const sHitCheck& h : m_hitChecks) {
        // The order of these writes is the file format: time, fifth value, then position and value
        // for each whip node. It must match the reads in LoadPersistentEvents.
        table.WriteFloat(h.time);
        table.WriteInt(h.values[4]);
        for (int k = 0; k < 4; ++k) {
            table.WriteFloat(h.whip[k].x);
            table.WriteFloat(h.whip[k].y);
            table.WriteFloat(h.whip[k].z);
            table.WriteInt(h.values[k]);
        }
    }
    table.WriteEnd();
    // The begin and end tags are written even when no event qualifies, because the loader expects
    // three tables in a row.
    table.WriteBegin();
    for (sActionEvent* e = m_firstEvent; e; e = e->next) {
        if (!e->Persistent)
            continue;
        table.WriteFloat(e->Time);
        table.WriteString(Text(e->Name));
        table.WriteString(e->GetFuncName());
        table.WriteBool(e->Discardable != 0);
    }
    table.WriteEnd();
    table.WriteBegin();
    // An active track must also hold something to be saved, while a watch track needs only its
    // persistent flag.
    for (cActionTrack* t = m_tracks.FirstActive(); t; t = t->next)
        if (t->bPersistent && t->GetCount() > 0)
            t->SaveDefinition(table);
    for (cActionTrack* t = m_tracks.FirstWatch(); t; t = t->next)
        if (t->bPersistent)
            t->SaveDefinition(table);
    table.WriteEnd();
}

bool cActionMove::LoadPersistentEvents(cSingleTable& table) {
    // The current tag must already be the first table's begin tag. On success the stream is left
    // just past the third table's end tag.
    if (table.GetTag() != ST_TAG_BEGIN)
        return false;
    table.NextTag();
    while (table.GetTag() != ST_TAG_END) {
        sHitCheck h;
        if (!table.ReadFloat(&h.time) || !table.ReadInt(&h.values[4]))
            return false;
        for (int k = 0; k < 4; ++k)
            if (!table.ReadFloat(&h.whip[k].x) || !table.ReadFloat(&h.whip[k].y) || !table.ReadFloat(&h.whip[k].z) ||
                !table.ReadInt(&h.values[k]))
                return false;
        // Set regardless of the global marker, since the check came from the persistent record.
        h.persistent = 1;
        auto it = std::upper_bound(m_hitChecks.begin(), m_hitChecks.end(), h.time,
                                   [](float t, const sHitCheck& c) { return t < c.time; });
        m_hitChecks.insert(it, h);
    }
    table.NextTag();
    if (table.GetTag() != ST_TAG_BEGIN)
        return false;
    table.NextTag();
    while (table.GetTag() != ST_TAG_END) {
        float time = 0;
        char text[kStreamText], func[kStreamText];
        bool discardable = true;
        if (!table.ReadFloat(&time) || !table.ReadString(text, kStreamText) || !table.ReadString(func, kStreamText) ||
            !table.ReadBool(&discardable))
            return false;
        // Insertion sorts by time again and makes this the last created event, so after a load the
        // "Event..." script names reach the last event read.
        sActionEvent* e = AddEventAtTime(time, false);
        e->Name = text;
        e->SetFunc(func);
        e->Discardable = discardable ? 1 : 0;
        // The constructor took this flag from the global marker. Setting it here makes sure a
        // loaded event is written out again by the next save.
        e->Persistent = 1;
    }
    table.NextTag();
    if (table.GetTag() != ST_TAG_BEGIN)
        return false;
    table.NextTag();
    while (table.GetTag() != ST_TAG_END) {
        char name[kStreamText];
        // The name is read before the definition because the track has to be created, or found to
        // exist, before it can load anything.
        if (!table.ReadString(name, kStreamText))
            return false;
        if (cActionTrack* t = m_tracks.AddTrack(name)) {
            if (!t->LoadDefinition(table))
                return false;
        } else {
            // The action has that track already: keep it and consume the definition.
            DebugPrintf("WARNING : (%s)->%s: track '%s' exists, its saved definition is skipped\n", m_owner->GetName(),
                        GetName(), name);
            // The temporary track exists only to read past the definition, so the stream is at the
            // next track name when the loop goes round.
            cActionTrack scratch(name);
            if (!scratch.LoadDefinition(table))
                return false;
        }
    }
    table.NextTag();
    return true;
}

// Generic member names ----------------------------------------------------------------

sActionEvent* cActionMove::FindNEvent(const char* name, const char** member) const {
    // "NEvent", two digits, one separator character, then the event member name.
    if (!std::isdigit(static_cast<unsigned char>(name[6])) || !std::isdigit(static_cast<unsigned char>(name[7])) ||
        !name[8] || !name[9])
        return nullptr;
    *member = name + 9;
    // In "NEvent03.Time" the digits give index 3 and the member is "Time". Two digits limit this
    // form to the first 100 events, and an index past the end gives null.
    return GetEventAt((name[6] - '0') * 10 + (name[7] - '0'));
}

// The result tells which output was used: 1 for text, 2 for number, 3 for integer and 0 for no
// answer. The typed accessors in the class compare against these codes.
int cActionMove::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    if (!name)
        return 0;
    if (!strncasecmp(name, "NEvent", 6)) {
        const char* member = nullptr;
        sActionEvent* e = FindNEvent(name, &member);
        return e ? ScriptAccessAny(e, member, set, text, number, integer) : 0;
    }
    // "EventTime" means the member "Time" of the last created event. Longer names with this prefix
    // never reach the member table, so an action member called "Event..." would be hidden.
    if (!strncasecmp(name, "Event", 5) && name[5])
        return m_lastCreated ? ScriptAccessAny(m_lastCreated, name + 5, set, text, number, integer) : 0;
    // Write-only: assigning a time creates an event there, which the "Event..." names can then
    // fill in.
    if (!strcasecmp(name, "AddEventAtTime")) {
        if (!set || !number)
            return 0;
        AddEventAtTime(float(*number), false);
        return 2;
    }
    const bool timeOfFrame = !strncasecmp(name, "TimeOfFrame", 11);
    // The argument is part of the name. With FirstFrame 10 and 30 frames per second,
    // "TimeOfFrame25" reads 0.5 and "FrameOfTime0.5" reads 25.
    if (!set && number && (timeOfFrame || !strncasecmp(name, "FrameOfTime", 11))) {
        char* end = nullptr;
        const double v = std::strtod(name + 11, &end);
        if (end == name + 11)
            return 0;
        const double r = timeOfFrame ? TimeOfFrame(float(v)) : v * AnmFPS + FirstFrame;
        // Rejects the -1 that TimeOfFrame returns for a failed lookup, and NaN as well, leaving
        // the caller's number untouched.
        if (!(r >= 0.0))
            return 0;
        *number = r;
        return 2;
    }
    return cBaseScriptType::AccessAny(name, set, text, number, integer);
}

bool cActionMove::AccessAnmVel(double* x, double* y, double* z, double*, bool set) {
    // Derived from the measured displacement and the length, so it can be read but not assigned.
    if (set)
        return false;
    const V3D v = GetAnmVel();
    *x = v.x;
    *y = v.y;
    *z = v.z;
    return true;
}

bool cActionMove::AccessDisplacement(double* x, double* y, double* z, double*, bool set) {
    if (set)
        return false;
    *x = Displacement.x;
    *y = Displacement.y;
    *z = Displacement.z;
    return true;
}

// Script methods ----------------------------------------------------------------------

int cActionMove::ScriptTimeFrame(const sArgCollection* args, lua_State* state) {
    // A call without an argument collection returns 1 and does nothing else. The other script
    // methods below follow the same rule.
    if (!args)
        return 1;
    cScriptArgs in(args);
    float frame = 0;
    if (!in.Match("f") || !in.ReadFloat(&frame))
        return 0;
    return ScriptPushResults(state, "f", double(TimeOfFrame(frame)));
}

int cActionMove::ScriptGetTimDisp(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float time = 0;
    if (!in.Match("f") || !in.ReadFloat(&time))
        return 0;
    const V3D d = GetDisplacementAt(time);
    float v[4] = {d.x, d.y, d.z, 0.0f};
    return ScriptPushResults(state, "v", v);
}

int cActionMove::ScriptGetDisp(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float frame = 0;
    if (!in.Match("f") || !in.ReadFloat(&frame))
        return 0;
    const V3D d = GetDisplacementAt(TimeOfFrame(frame));
    float v[4] = {d.x, d.y, d.z, 0.0f};
    return ScriptPushResults(state, "v", v);
}

int cActionMove::ScriptNewEvent(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    float time = 0;
    int after = 0;
    // The second letter is tested before the integer is read, so with "f" alone the new event goes
    // before others of equal time.
    if (!OneOf(letters, {"f", "fi"}) || !in.ReadFloat(&time) || (letters[1] && !in.ReadInt(&after)))
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(AddEventAtTime(time, after != 0)));
}

int cActionMove::ScriptDeleteEvent(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    cBaseScriptType* object = nullptr;
    // The type name is checked before the cast below, because a script can pass an object of
    // another type.
    if (!in.Match("o") || !in.ReadObject(&object) || !object || std::strcmp(object->GetTypeName(), "ActEvent"))
        return 0;
    sActionEvent* e = static_cast<sActionEvent*>(object);
    // An event that belongs to another action is left alone.
    if (e->owner == this)
        RemoveEvent(e);
    return 0;
}

int cActionMove::ScriptStepEvent(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    if (!OneOf(letters, {"fff", "ffff", "ffffs"}))
        return 0;
    // Numbers arrive as floats and are converted to integers afterwards. The initial values here
    // are the defaults for the optional variants and surface.
    float frame = 0, sound = 0, value = 0, variants = 1;
    char surface[128] = "FLOOR";
    in.ReadFloat(&frame);
    in.ReadFloat(&sound);
    in.ReadFloat(&value);
    if (letters[3])
        in.ReadFloat(&variants);
    // The fourth letter is tested first: with "fff" it is the terminator, and looking at the fifth
    // would read past the string.
    if (letters[3] && letters[4])
        in.ReadString(surface, sizeof(surface));
    sActionEvent* e = CreateStepEvent(frame, ScriptNumberToInt(sound), value, ScriptNumberToInt(variants), surface);
    return e ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(e)) : 0;
}

namespace {
// "fsf" followed by up to four "f" (after an optional leading condition text).
bool SoundLetters(const char* letters, bool condition) {
    // The condition text adds one leading "s"; after it both forms share the same check.
    if (condition) {
        if (letters[0] != 's')
            return false;
        ++letters;
    }
    if (std::strncmp(letters, "fsf", 3))
        return false;
    int extra = 0;
    for (const char* p = letters + 3; *p; ++p, ++extra)
        if (*p != 'f')
            return false;
    // Accepts from "fsf" to "fsfffff". The limit matches the four-element array SoundMethod fills,
    // so raising it alone would overrun that array.
    return extra <= 4;
}
} // namespace

static int SoundMethod(cActionMove* self, const sArgCollection* args, lua_State* state, const char* function,
                       bool condition) {
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    if (!SoundLetters(letters, condition))
        return 0;
    char cond[128] = "", sound[128] = "";
    float frame = 0, volume = 0;
    // Prefilled with the global defaults, which are read at the time of the call. Arguments that
    // are given overwrite them from the left.
    float extra[4] = {g_DefActSoundPitch, g_DefActSoundAttInit, g_DefActSoundAttEnd, g_DefActSoundPitchVar};
    if (condition)
        in.ReadString(cond, sizeof(cond));
    in.ReadFloat(&frame);
    in.ReadString(sound, sizeof(sound));
    in.ReadFloat(&volume);
    // Counts the optional numbers: "sfsfff" has 6 letters, less 4 required, so pitch and attInit
    // are read while attEnd and pitchVar keep their defaults.
    const int n = int(std::strlen(letters)) - (condition ? 4 : 3);
    for (int i = 0; i < n; ++i)
        in.ReadFloat(&extra[i]);
    sActionEvent* e = self->CreateSoundEvent(function, condition ? cond : nullptr, frame, sound, volume, extra[0],
                                             extra[1], extra[2], extra[3], true);
    return e ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(e)) : 0;
}

int cActionMove::ScriptActSound(const sArgCollection* args, lua_State* state) {
    return args ? SoundMethod(this, args, state, "!AnmSoundEvent", false) : 1;
}

int cActionMove::ScriptActSoundNoRepeat(const sArgCollection* args, lua_State* state) {
    return args ? SoundMethod(this, args, state, "!AnmSoundEventNoRepeat", false) : 1;
}

int cActionMove::ScriptActSoundIf(const sArgCollection* args, lua_State* state) {
    return args ? SoundMethod(this, args, state, "!AnmSoundEventIf", true) : 1;
}

int cActionMove::ScriptActSound2D(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    // Unlike the other sound methods this one requires all seven arguments, so no global default
    // fills a gap.
    if (!in.Match("fsfffff"))
        return 0;
    char sound[128] = "";
    float frame = 0, volume = 0, v[4] = {};
    in.ReadFloat(&frame);
    in.ReadString(sound, sizeof(sound));
    in.ReadFloat(&volume);
    for (float& x : v)
        in.ReadFloat(&x);
    // The final false passes the volume on as given, neither multiplied nor limited to 0..1.
    sActionEvent* e =
        CreateSoundEvent("!AnmSound2DEvent", nullptr, frame, sound, volume, v[0], v[1], v[2], v[3], false);
    return e ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(e)) : 0;
}

int cActionMove::ScriptAddHitCheck(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    const int n = int(std::strlen(letters));
    // Accepts one to six numbers and nothing else, which also keeps the reads below inside the
    // array.
    if (n < 1 || n > 6 || std::strspn(letters, "f") != size_t(n))
        return 0;
    // Index 0 is the time. The rest are the defaults for omitted arguments and repeat those in the
    // declaration of AddHitCheck, so the two should change together.
    float v[6] = {0, -1, -1, -1, -1, 0};
    for (int i = 0; i < n; ++i)
        in.ReadFloat(&v[i]);
    AddHitCheck(v[0], v[1], v[2], v[3], v[4], v[5]);
    return 0;
}

int cActionMove::ScriptComputeDesplacementFrames(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        ComputeDesplacementFrames();
    return 0;
}

int cActionMove::ScriptSavePersistentEvents(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        SavePersistentEvents(SharedSingleTable());
    return 0;
}

int cActionMove::ScriptLoadPersistentEvents(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    // Loading runs only when the call has no arguments; with arguments nothing is read and nothing
    // is logged.
    if (cScriptArgs(args).Match("") && !LoadPersistentEvents(SharedSingleTable()))
        DebugPrintf("ERROR : (%s)->%s: damaged persistent data\n", m_owner->GetName(), GetName());
    return 0;
}
