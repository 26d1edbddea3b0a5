// The action controller: starting actions on the four channels, stepping
// them, firing their frame events and chaining ended actions.
#include "Actions/ActCtrl.h"

#include "Actions/ActClassList.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

extern float g_CharLegsFBL, g_CharDispFBL;
extern int g_CharLegShowLog;

namespace {
cIGvar LogActEvents("LogActEvents", 0, 0, "Drops to the console the log events.");

// A static inside a function is built on first use, whatever the initialisation order of other
// files. The map owns neither side: an entry must be removed through SetEntityActCtrl with null
// before its controller goes away.
std::map<const cEntity*, cActCtrl*>& Controllers() {
    static std::map<const cEntity*, cActCtrl*> controllers;
    return controllers;
}

// A CName may hold no text; strcmp and the name lookups get an empty string instead of null.
const char* Text(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}
} // namespace

cActCtrl* GetEntityActCtrl(const cEntity* entity) {
    auto it = Controllers().find(entity);
    return it == Controllers().end() ? nullptr : it->second;
}

void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller) {
    if (controller)
        Controllers()[entity] = controller;
    else
        Controllers().erase(entity);
}

cEntity* FindActCtrlEntity(const cActCtrl* controller) {
    // The map is keyed by entity, so this direction is a linear search.
    for (auto& [entity, c] : Controllers())
        if (c == controller)
            return const_cast<cEntity*>(entity);
    return nullptr;
}

cActCtrl* FindScriptObjectActCtrl(const cBaseScriptType* object) {
    for (auto& [entity, c] : Controllers())
        if (object && c->GetOwner() && c->GetOwner()->GetActScriptObject() == object)
            return c;
    return nullptr;
}

cEntity* FindRagdollOwner(const cEntity* part) {
    for (auto& [entity, controller] : Controllers()) {
        // Both ragdolls of each controller are searched. A container's own owner takes precedence
        // over the entity the controller is registered for.
        for (cRagdollContainer* c : {&controller->ragdoll, &controller->dynamicRagdoll})
            for (cEntity* p : c->parts)
                if (p == part)
                    return c->owner ? c->owner : const_cast<cEntity*>(entity);
    }
    return nullptr;
}

cActClass* RegisterActClass(const char* name) {
    if (!HasActClassList())
        InitActClassList();
    // An existing class is returned as it is, so registering a name twice yields the same class.
    cActClass* c = FindActClass(name ? name : "");
    return c ? c : GetActClassList()->CreateClass(name ? name : "");
}

void UnregisterActClasses() {
    if (HasActClassList())
        DoneActClassList();
}

// Life -------------------------------------------------------------------------------

cActCtrl::cActCtrl(cActCtrlOwner* owner, cActClass* c) : m_owner(owner) {
    SetActClass(c);
}

cActCtrl::~cActCtrl() {
    if (m_ragdollRef.Get())
        DetachRagdoll();
    // Links are cut in both directions: followers lose their pointer to this master, then this
    // controller leaves its own master's list. Otherwise either side would keep a dangling
    // pointer.
    DetachFollowers();
    SetMaster(this, nullptr);
    // Balances the AddRef of SetActClass.
    if (cActClass* old = GetActClass())
        old->Release();
}

// Followers ---------------------------------------------------------------------------

void cActCtrl::AttachSlave(cActCtrl* master, cActCtrl* follower) {
    if (!master || !follower || master == follower)
        return;
    // Walks up the chain of masters. If the follower is found there, the link would close a ring,
    // and CollectFollowers would recurse without end.
    for (cActCtrl* m = master; m; m = m->m_master)
        if (m == follower) {
            DebugPrintf("WARNING: cActCtrl: a controller cannot follow its own follower\n");
            return;
        }
    // Leaving the old master first keeps a controller in one follower list at most. With a null
    // master, SetMaster only unlinks and does not come back here.
    SetMaster(follower, nullptr);
    JoinMaster(master, follower);
    follower->m_master = master;
    // Inserted at the front, so the newest follower is called first.
    master->m_followers.insert(master->m_followers.begin(), follower);
}

void cActCtrl::SetMaster(cActCtrl* follower, cActCtrl* master) {
    if (!follower)
        return;
    // The old link is removed from both ends before a new one is made. If AttachSlave then refuses
    // the new master, the follower stays without any.
    if (cActCtrl* old = follower->m_master) {
        auto& list = old->m_followers;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == follower) {
                list.erase(it);
                break;
            }
        follower->m_master = nullptr;
    }
    if (master)
        AttachSlave(master, follower);
}

void cActCtrl::DetachFollowers() {
    for (cActCtrl* f : m_followers)
        f->m_master = nullptr;
    m_followers.clear();
}

// A follower that an event removes while its master calls it is deleted once the call is over.
template <class F> void cActCtrl::ForFollowers(F fn) {
    if (m_followers.empty())
        return;
    // Works on a copy, because the call may attach or detach followers and so change the member
    // list.
    const std::vector<cActCtrl*> list = m_followers;
    // A raised depth makes Destroy mark a follower instead of deleting it, so the pointers in the
    // copy stay valid through the whole pass.
    for (cActCtrl* f : list)
        ++f->m_updateDepth;
    for (cActCtrl* f : list) {
        // An earlier call in this pass may have destroyed this follower or moved it to another
        // master.
        if (f->m_destroyPending || f->m_master != this)
            continue;
        // The flag is lowered only while the master itself makes the call, and raised again right
        // after it.
        f->m_synchronised = false;
        fn(f);
        f->m_synchronised = true;
    }
    // With nested passes the depth is still above zero here, and the outermost pass does the
    // deleting.
    for (cActCtrl* f : list)
        if (--f->m_updateDepth == 0 && f->m_destroyPending)
            delete f;
}

void cActCtrl::Destroy(cActCtrl* ctrl) {
    if (!ctrl)
        return;
    // The owner is dropped at once, since it may be gone before a postponed delete. Code that can
    // run in between must therefore test m_owner.
    ctrl->m_owner = nullptr;
    if (ctrl->m_updateDepth > 0)
        ctrl->m_destroyPending = true;
    else
        delete ctrl;
}

// Forgets every action and event pointer, since they belong to the class being replaced, and
// restarts the displacement average. The class reference itself is not touched.
void cActCtrl::Reset() {
    for (int i = 0; i < NUM_CHANNELS; ++i) {
        cActChannel& ch = m_channels[i];
        ch.time = ch.animTime = 0.0f;
        ch.action = nullptr;
        ch.nextEvent = nullptr;
        ch.active = 0;
        ch.fading = 0;
        ch.priority = 0;
        ch.animFinished = false;
        ch.weight = ch.weightTarget = 1.0f;
        ch.weightRate = 0.0f;
        ch.modelAnim = -1;
    }
    m_defLoop = m_prevAction = nullptr;
    m_dispSum = m_dispVel = m_addDispVel = V3D();
    m_dispTime = 0.0f;
}

void cActCtrl::SetActClass(cActClass* c) {
    if (cActClass* old = GetActClass())
        old->Release();
    m_class = c;
    Reset();
    if (m_nodeMods)
        for (int i = 0; i < 4; ++i)
            m_nodeMods[i].owner = c;
    if (!c)
        return;
    c->AddRef();
    // Needs the channels emptied by Reset and the new class already stored, because it takes the
    // default action from it.
    StartDefault();
    m_legs[LEG_1].speed = m_legs[LEG_0].speed = g_CharLegsFBL;
    m_legs[LEG_HEIGHT].speed = g_CharDispFBL;
    if (m_owner && m_owner->IsActWalkChar())
        m_owner->ApplyActClassToWalkChar(c);
    // The node modifiers are requested here only for walking characters whose class names both
    // feet; -1 means no node.
    if (m_owner && m_owner->IsActWalkChar() && c->LeftFootNode != -1 && c->RightFootNode != -1) {
        if (g_CharLegShowLog >= 3)
            DebugPrintf("LEGS! at %s\n", c->GetName());
        GetNodeModifier(0);
    }
}

void cActCtrl::StartDefault() {
    cActClass* c = GetActClass();
    cActionMove* a = c ? c->DefAction : nullptr;
    if (!a)
        return; // a class without a default action leaves channel 0 idle
    // The channel is filled directly instead of through StartAction: after a reset there are no
    // old events to fire, no priority to compare and nothing to blend from.
    cActChannel& ch = m_channels[0];
    ch.active = 1;
    ch.action = a;
    ch.nextEvent = a->GetFirstEvent();
    ch.priority = a->PriorityLevel;
    m_defLoop = a;
    defLoop = a->GetName();
    ActionRotSpeed = a->RotSpeed;
    PlayChannelAnim(0, a, false);
}

// Model channels ---------------------------------------------------------------------

void cActCtrl::PlayChannelAnim(int channel, cActionMove* a, bool setBlend) {
    cActChannel& ch = m_channels[channel];
    ch.animTime = 0.0f;
    ch.animFinished = false;
    ch.animLoop = a && a->isLoop;
    ch.loopCount = 0;
    // Stays -1 until the model has accepted the clip. As long as it is -1, ClockModel returns null
    // and the channel runs on StepClock instead of the model's time.
    ch.modelAnim = -1;
    CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
    if (!model || !a || !model->IsLoaded())
        return;
    const int index = model->FindAnimation(a->GetAnmName());
    if (!model->GetModel() || index < 0) {
        model->PlayAnimation(index, channel);
        return;
    }
    // An action starts at its first frame even where the channel already plays its animation
    // (two actions of one clip): the model would carry on from the old action's time.
    if (model->GetChannelAnimation(channel) == index)
        model->StopAnimation(channel);
    if (setBlend)
        model->SetAnimationBlendTime(index, ch.blendIn);
    model->SetAnimationLoop(index, ch.animLoop);
    if (model->PlayAnimation(index, channel))
        ch.modelAnim = index;
}

void cActCtrl::StopChannelAnim(int channel) {
    cActChannel& ch = m_channels[channel];
    if (CModeloHandle* model = ClockModel(channel))
        model->StopAnimation(channel);
    ch.modelAnim = -1;
    ch.animTime = 0.0f;
    ch.animFinished = false;
    ch.loopCount = 0;
}

// Returns the model only while it still plays the clip this channel started there. In every other
// case the result is null and callers keep the time themselves.
CModeloHandle* cActCtrl::ClockModel(int channel) const {
    const cActChannel& ch = m_channels[channel];
    if (ch.modelAnim < 0 || !m_owner)
        return nullptr;
    CModeloHandle* model = m_owner->GetActModel();
    // Something else may have put another clip on the channel, or the model may have been replaced.
    return model && model->GetModel() && model->GetChannelAnimation(channel) == ch.modelAnim ? model : nullptr;
}

int cActCtrl::StepModelClock(int channel, CModeloHandle* model, float dt) {
    cActChannel& ch = m_channels[channel];
    // Speed and looping are handed over on each step, because UpdateChannels computes them anew
    // from the action and its tracks.
    model->SetAnimationSpeed(ch.modelAnim, ch.speed);
    model->SetAnimationLoop(ch.modelAnim, ch.animLoop);
    const bool absolute = channel == 0 && ch.action && ch.action->AnimAbsMove;
    int laps = 0;
    model->UpdateAnimationChannel(channel, dt, nullptr, &laps, absolute);
    float t = 0.0f;
    // The model's clock and weight are the authority and are copied back; the channel's old values
    // stay when the model has none to give.
    if (model->GetChannelTime(channel, &t))
        ch.animTime = t;
    float w = ch.weight;
    if (model->GetChannelWeight(channel, &w))
        ch.weight = w;
    if (ch.weight == ch.weightTarget)
        ch.weightRate = 0.0f;
    // A loop counts its wraps and never finishes; a one-shot reports its end through animFinished
    // and gives zero laps.
    if (ch.animLoop)
        ch.loopCount += laps;
    else
        ch.animFinished = model->IsChannelDone(channel);
    return ch.animLoop ? laps : 0;
}

void cActCtrl::SetChannelWeight(int channel, float weight, float target, float rate) {
    cActChannel& ch = m_channels[channel];
    ch.weight = weight;
    ch.weightTarget = target;
    ch.weightRate = rate;
    if (CModeloHandle* model = ClockModel(channel)) {
        // Two calls: the first puts the weight in place at once, the second starts the move
        // towards the target. The rate is weight per second, so 4 takes a weight from 0 to 1 in a
        // quarter of a second.
        model->SetChannelWeight(channel, weight, 0.0f);
        if (rate > 0.0f)
            model->SetChannelWeight(channel, target, rate);
    }
}

// Advances the channel clock; returns the root displacement of the step through rootDisp.
inline float cActCtrl::AdvanceChannel(int channel, float dt, V3D* rootDisp) {
    cActChannel& ch = m_channels[channel];
    cActionMove* a = ch.action;
    const float len = Length(a);
    // Taken before the clock moves, since RootMoved needs both ends of the step.
    const float before = ch.animTime;
    CModeloHandle* model = ClockModel(channel);
    const int laps = model ? StepModelClock(channel, model, dt) : StepClock(ch, len, dt);
    cActClass* c = GetActClass();
    if (len <= 0.0f || !rootDisp || !c || !a)
        return ch.animTime;
    // A root that never moves gives no displacement: nothing to sample.
    const int generation = ModelCounters().loads + ModelCounters().animationAdds;
    const sRootStillness& still = ch.cache.still;
    // Stillness is worked out once for an action, animation and generation, and asked again only
    // when one of them changes.
    if (still.action != a || still.animation != a->animation || still.generation != generation)
        ch.cache.still = sRootStillness{a, a->animation, generation, c->GetModel().IsAnimationRootStill(a->animation)};
    if (!still.still)
        *rootDisp = *rootDisp + RootMoved(ch, c, generation, before, laps);
    return ch.animTime;
}

// The root displacement of a channel's step from the clock value before it, over laps wraps.
V3D cActCtrl::RootMoved(cActChannel& ch, cActClass* c, int generation, float before, int laps) {
    cActionMove* a = ch.action;
    const float len = Length(a), t = ch.animTime;
    // Each step asks for the clock value the previous step ended at: sampling the root track twice
    // as often as needed was most of the controller's cost.
    auto disp = [&](float at, sDisplacementSample* slot) {
        // One slot keeps the latest clock value, the other the clip's end. Time is compared
        // exactly, which works because a step begins at the very value the previous one stored.
        for (const sDisplacementSample* k : {&ch.cache.last, &ch.cache.length})
            if (k->at == at && k->action == a && k->animation == a->animation && k->generation == generation)
                return k->value;
        const V3D value = c->GetModel().GetAnimationDisplacement(a->animation, at);
        *slot = sDisplacementSample{a, a->animation, generation, at, value};
        return value;
    };
    // Must be read first: the sample at the new time overwrites the same slot, where the next step
    // then finds it as its starting value.
    const V3D atBefore = disp(before, &ch.cache.last);
    // A wrapped step adds the whole clip once for each lap. With a 1 s clip moving 2 units per
    // second, going from 0.9 to 0.1 over one lap gives 0.2 - 1.8 + 2.0 = 0.4.
    if (ch.animLoop) {
        const V3D atEnd = laps > 0 ? disp(len, &ch.cache.length) : V3D();
        return disp(t, &ch.cache.last) - atBefore + atEnd * float(laps);
    }
    return disp(t, &ch.cache.last) - atBefore;
}

float cActCtrl::ChannelFrame(int channel) const {
    const cActChannel& ch = m_channels[channel];
    // Seconds become a frame of the clip: 0.5 s at 30 frames per second with a first frame of 10
    // gives 25.
    return ch.action ? ch.time * ch.action->AnmFPS + float(ch.action->FirstFrame) : 0.0f;
}

float cActCtrl::TrackNumber(cActionMove* a, const char* track, float frame, bool* found) {
    *found = false;
    // found separates a real 0 from a missing value. Text that is not a number still counts as
    // found, and atof turns it into 0.
    cActionTrackSegment* s = a ? GetSegmentAt(&a->GetTracks(), track, frame) : nullptr;
    if (!s || s->bEmpty || !s->Info.c_str() || !*s->Info.c_str())
        return 0.0f;
    *found = true;
    return float(std::atof(s->Info.c_str()));
}

namespace {

inline void ResolveStepTracks(sChannelStepCache& k, cActionMove* a) {
    cTrackContainer* tracks = &a->GetTracks();
    // The cached track pointers hold only for this container and layout stamp. When either differs
    // all three are looked up again; a null pointer means the action has no such track.
    if (k.container == tracks && k.stamp == TrackLayoutStamp())
        return;
    k.container = tracks;
    k.stamp = TrackLayoutStamp();
    k.animSpeed = tracks->FindTrack("AnimSpeed");
    k.repetitionInc = tracks->FindTrack("AnimRepetitionSpeedInc");
    k.animDisp = tracks->FindTrack("AnimDisp");
}

// Equal texts (strcmp's zero) without a library call for a few characters.
inline bool SameText(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b)
        if (!*a)
            return true;
    return false;
}

const sParsedTrackText* ParseText(const char* text, sParsedTrackText* cache, bool vector) {
    sParsedTrackText parsed;
    if (vector) {
        // sscanf may fill fewer than three numbers; fields records how many, and the AnimDisp
        // reader accepts only three.
        parsed.fields = std::sscanf(text, "%f,%f,%f", &parsed.v[0], &parsed.v[1], &parsed.v[2]);
    } else {
        parsed.v[0] = float(std::atof(text));
        parsed.fields = 1;
    }
    const size_t n = std::strlen(text);
    // Text too long for the buffer is parsed and returned but not marked valid, so it is parsed
    // again on each use.
    parsed.valid = n < sizeof(parsed.text);
    if (parsed.valid)
        std::memcpy(parsed.text, text, n + 1);
    *cache = parsed;
    return cache;
}

// The segment's text parsed as one number (atof) or three ("%f,%f,%f"), reusing the last parse of
// the same text; null when the track has no non-empty segment with text at the frame.
inline const sParsedTrackText* ParsedSegment(cActionTrack* track, float frame, sParsedTrackText* cache, bool vector) {
    cActionTrackSegment* s = track->SegmentAt(frame);
    const char* text = s && !s->bEmpty ? s->Info.c_str() : nullptr;
    if (!text || !*text)
        return nullptr;
    // Only the text is compared, not the way it was parsed, so one cache slot must always be used
    // with the same vector flag.
    if (cache->valid && SameText(cache->text, text))
        return cache;
    return ParseText(text, cache, vector);
}

} // namespace

inline float cActCtrl::ChannelSpeed(int channel, cActionMove* a, float frame) const {
    // AnimSpeed blends between the action's limits: with MinSpeed 0.5, MaxSpeed 1.5 and AnimSpeed
    // 0.25 the speed is 0.375 + 0.375 = 0.75.
    const float speed = a->MinSpeed * (1.0f - AnimSpeed) + a->MaxSpeed * AnimSpeed;
    sChannelStepCache& k = m_channels[channel].cache;
    ResolveStepTracks(k, a);
    return k.animSpeed || k.repetitionInc ? TrackedSpeed(k, speed, frame) : speed;
}

float cActCtrl::TrackedSpeed(sChannelStepCache& k, float speed, float frame) const {
    if (k.animSpeed)
        if (const sParsedTrackText* mul = ParsedSegment(k.animSpeed, frame, &k.speedText, false))
            speed *= mul->v[0];
    // Added after the multiplication, so the AnimSpeed track does not scale it. The first
    // repetition adds nothing; the third with an increment of 0.1 adds 0.2.
    if (k.repetitionInc)
        if (const sParsedTrackText* inc = ParsedSegment(k.repetitionInc, frame, &k.incText, false))
            speed += inc->v[0] * float((m_owner ? m_owner->GetActRepetitionCount() : 1) - 1);
    return speed;
}

// True means refused, with a warning that names the calling method.
bool cActCtrl::RefuseChannel(int channel, const char* what) const {
    if (channel >= 0 && channel < NUM_CHANNELS)
        return false;
    cActClass* c = GetActClass();
    DebugPrintf("WARNING: cActCtrl::%s (%s): no channel %d\n", what, c ? c->GetName() : "", channel);
    return true;
}

// Starting ---------------------------------------------------------------------------

bool cActCtrl::PlayAction(const char* name, bool force, float blend) {
    ++plays;
    cActClass* c = GetActClass();
    if (!c) {
        // Without a class only the name is recorded, replacing the previous one; IsActionPlaying
        // answers from this list in that case.
        playing.assign(1, name ? name : "");
        return true;
    }
    cActionMove* a = c->FindAction(name ? name : "");
    return a && PlayActionPtr(a, force, blend);
}

bool cActCtrl::PlayActionPtr(cActionMove* a, bool force, float blend) {
    if (!a || a->Chanel < 0 || a->Chanel >= NUM_CHANNELS)
        return false;
    // An action already on its channel is not started again. StartAction has no such test, which
    // RestartAction relies on.
    if (m_channels[a->Chanel].action == a)
        return false;
    return StartAction(a, force, true, blend);
}

bool cActCtrl::StartAction(cActionMove* a, bool force, bool fireOldEvents, float blend) {
    if (!a || IsBlockedBySync())
        return false;
    const int n = a->Chanel;
    if (RefuseChannel(n, "StartAction"))
        return false;
    // In the first 0.2 s of world time actions start without blending.
    if (m_owner && m_owner->GetActWorldTime() < 0.2f)
        blend = 0.0f;
    cActChannel& ch = m_channels[n];
    cActionMove* r = ch.action;
    // Only a strictly higher running priority blocks: a channel at 5 refuses an action of 3 but
    // takes one of 5. An empty channel ignores the priority left in it.
    if (r && !force && ch.priority > a->PriorityLevel)
        return false;
    // Passing the old action's full length makes all its remaining events due, so they run before
    // the channel is overwritten; discardable ones are skipped.
    if (fireOldEvents)
        FireChannelEvents(n, r ? Length(r) : -1.0f, true);
    bool fadeIn = false;
    if (n == 0) {
        const float now = m_owner ? m_owner->GetActClockTime() : 0.0f;
        if (!r) {
            m_prevAction = a;
            m_prevActionTime = now;
        } else if (now - m_prevActionTime > 0.05f && (a != m_prevAction || now - m_prevActionTime > a->InterpTime)) {
            m_prevAction = r;
            m_prevActionTime = now;
        }
        m_addDispVel = V3D();
    } else {
        // A weight fade is needed only when the channel was empty or already fading out. Replacing
        // a fully running action relies on the clip blend alone.
        fadeIn = !r || ch.fading;
        ch.fading = 0;
    }
    // Followers start their own action whose name is the prefix plus this one, forced past their
    // priorities. A follower without such an action, or already playing it, carries on.
    const std::string synced = SyncPrefix + a->GetName();
    ForFollowers([&](cActCtrl* f) {
        cActClass* fc = f->GetActClass();
        cActionMove* fa = fc ? fc->FindAction(synced.c_str()) : nullptr;
        if (fa && fa->Chanel >= 0 && fa->Chanel < NUM_CHANNELS && f->m_channels[fa->Chanel].action != fa)
            f->StartAction(fa, true, true, 1.0f);
    });
    ch.time = 0.0f;
    ch.active = 1;
    ch.action = a;
    CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
    // Kept for actions of displacement type 2, whose velocity is turned by the difference between
    // this and the current rotation.
    ch.startRotation = model ? model->GetRotation() : V3D();
    const float clockSpeed = m_owner ? m_owner->GetActClockSpeed() : 1.0f;
    // Blend time is divided by the owner's clock speed: an InterpTime of 0.2 at double speed gives
    // 0.1. A zero speed skips both the division and the blend.
    if (clockSpeed > 0.0f)
        ch.blendIn = a->InterpTime * blend / clockSpeed;
    PlayChannelAnim(n, a, clockSpeed > 0.0f);
    ch.priority = a->PriorityLevel;
    if (n == 0)
        ActionRotSpeed = a->RotSpeed;
    if (m_execEvents)
        ch.nextEvent = a->GetFirstEvent();
    if (fadeIn) {
        // A fade of 0.2 s becomes a rate of 5 per second. Times near zero set full weight
        // directly, which also avoids dividing by zero.
        const float t = a->InterpTime * blend;
        if (t > 0.000001f)
            SetChannelWeight(n, 0.0f, 1.0f, 1.0f / t);
        else
            SetChannelWeight(n, 1.0f, 1.0f, 0.0f);
    }
    cActClass* c = GetActClass();
    // The callback gets the owner's name, the old action and the new one, in that order, and runs
    // after the channel is fully set up.
    if (r && c && c->OnSwitchAnmGroup.IsSet() && std::strcmp(Text(r->Group), Text(a->Group)) != 0) {
        c->OnSwitchAnmGroup.PushString(m_owner ? m_owner->GetActOwnerName() : "");
        c->OnSwitchAnmGroup.PushObject(r);
        c->OnSwitchAnmGroup.PushObject(a);
        c->OnSwitchAnmGroup.Call(false);
    }
    return true;
}

bool cActCtrl::SetDefLoop(const char* name, bool force) {
    cActClass* c = GetActClass();
    if (!c) {
        defLoop = name ? name : "";
        return true;
    }
    cActionMove* a = c->FindAction(name ? name : "");
    if (!a) {
        DebugPrintf("WARNING: cActCtrl::SetDefLoop '%s' has no action '%s'\n", c->GetName(), name ? name : "");
        return false;
    }
    if (IsBlockedBySync())
        return false;
    // A default loop of higher priority stays unless forced; equal priority is replaced.
    if (m_defLoop && !force && m_defLoop->PriorityLevel > a->PriorityLevel)
        return false;
    if (m_defLoop == a)
        return false;
    // Nothing starts playing here: EndChannelAction picks the loop up when a one-shot on channel 0
    // ends without a next action.
    m_defLoop = a;
    defLoop = a->GetName();
    const std::string synced = SyncPrefix + (name ? name : "");
    ForFollowers([&](cActCtrl* f) { f->SetDefLoop(synced.c_str(), true); });
    return true;
}

const char* cActCtrl::GetDefLoopName() const {
    if (!GetActClass())
        return defLoop.c_str();
    return m_defLoop ? m_defLoop->GetName() : "";
}

bool cActCtrl::ClearChannel(int channel) {
    if (RefuseChannel(channel, "ClearChannel"))
        return false;
    cActChannel& ch = m_channels[channel];
    // The priority stays behind but has no effect, because StartAction compares it only when the
    // channel holds an action.
    ch.time = 0.0f;
    ch.active = 0;
    ch.action = nullptr;
    ch.nextEvent = nullptr;
    StopChannelAnim(channel);
    return true;
}

bool cActCtrl::RestartAction() {
    if (IsBlockedBySync())
        return false;
    ForFollowers([](cActCtrl* f) { f->RestartAction(); });
    cActionMove* r = m_channels[0].action;
    // Emptying the channel first drops its pending events, so StartAction does not fire them and
    // sees no old action.
    ClearChannel(0);
    m_addDispVel = m_dispVel = m_dispSum = V3D();
    m_dispTime = 0.0f;
    // StartAction returns false for null, so the second test makes restarting an idle channel a
    // success.
    return StartAction(r, true, true, 0.0f) || !r;
}

void cActCtrl::ResetChannels() {
    restartPending = true;
    m_addDispVel = m_dispVel = m_dispSum = V3D();
    m_dispTime = 0.0f;
}

void cActCtrl::SetExecEvents(bool on) {
    m_execEvents = on;
    // Pending events are dropped, not postponed: switching execution on again fires nothing until
    // an action starts or a loop wraps.
    if (!on)
        for (cActChannel& ch : m_channels)
            ch.nextEvent = nullptr;
}

cActionMove* cActCtrl::SetChannelTime(int channel, float time, bool advance) {
    if (RefuseChannel(channel, "SetChannelTime"))
        return nullptr;
    cActChannel& ch = m_channels[channel];
    if (!ch.action || IsBlockedBySync())
        return nullptr;
    ForFollowers([&](cActCtrl* f) { f->SetChannelTime(channel, time, true); });
    // The speed is set to 1 for this call so that time is taken unscaled, and put back at the end.
    const float speed = ch.speed;
    ch.speed = 1.0f;
    // With advance, time is a step added to the current position; without it, time is an absolute
    // position limited to the clip.
    if (advance) {
        AdvanceChannel(channel, time, nullptr);
    } else {
        const float len = Length(ch.action);
        ch.animTime = std::fmax(0.0f, std::fmin(time, len));
        ch.animFinished = !ch.animLoop && ch.animTime >= len;
        if (CModeloHandle* model = ClockModel(channel)) {
            model->SetChannelTime(channel, ch.animTime, channel == 0 && ch.action->AnimAbsMove);
            float t = ch.animTime;
            // The time is read back, since the model decides which position it really took.
            if (model->GetChannelTime(channel, &t))
                ch.animTime = t;
        }
    }
    ch.time = ch.animTime;
    if (m_execEvents)
        FireChannelEvents(channel, ch.time, true);
    ch.speed = speed;
    return ch.action;
}

// Events -----------------------------------------------------------------------------

bool cActCtrl::IsFilteredOut(const char* name) const {
    // The filter is a comma-separated list of the functions that may run; an empty filter or an
    // event without a function name lets the event pass.
    if (m_eventFilter.empty() || !name || !*name)
        return false;
    const size_t len = std::strlen(name);
    size_t start = 0;
    while (start <= m_eventFilter.size()) {
        size_t end = m_eventFilter.find(',', start);
        if (end == std::string::npos)
            end = m_eventFilter.size();
        // Whole names must match, with their case and any spaces: "Jump,Land" lets "Land" through
        // but filters out "Lan".
        if (end - start == len && m_eventFilter.compare(start, len, name) == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void cActCtrl::FireChannelEvents(int channel, float time, bool skipDiscardable) {
    if (channel < 0 || channel >= NUM_CHANNELS)
        return;
    cActChannel& ch = m_channels[channel];
    const float len = ch.action ? Length(ch.action) : -1.0f;
    // Events are compared with a strict less-than, so one placed exactly at the end would be
    // missed. Reaching the length therefore makes everything left due.
    if (len <= time)
        time = FLT_MAX;
    while (sActionEvent* e = ch.nextEvent) {
        if (!(e->Time < time))
            break;
        // Moved on before the event fires, so a script that comes back into this channel does not
        // fire the same event twice.
        ch.nextEvent = e->next;
        if (skipDiscardable && e->Discardable)
            continue;
        cActionMove* action = ch.action;
        const char* owner = m_owner ? m_owner->GetActOwnerName() : "";
        if (!IsFilteredOut(e->GetFuncName()))
            e->Fire(owner);
        if (LogActEvents.GetValue() != 0)
            DebugPrintf("Event \"%s\" (%i,%s)\n", owner, channel, Text(e->Name));
        // The event may have started another action or moved the event pointer; the rest of the
        // old list must then not run.
        if (ch.nextEvent != e->next || ch.action != action)
            break;
    }
}

// Stepping ---------------------------------------------------------------------------

void cActCtrl::Update(float dt) {
    if (IsBlockedBySync())
        return;
    ++updates;
    advanced += dt;
    // Scripts run by events may destroy this controller during the step; the raised depth turns
    // that into a mark handled at the end.
    ++m_updateDepth;
    if (!m_followers.empty())
        StepFollowers(dt);
    if (!m_destroyPending)
        UpdateChannels(dt);
    --m_updateDepth;
    // Must stay the last statement. A caller has to expect that the controller no longer exists
    // after Update.
    if (m_updateDepth == 0 && m_destroyPending)
        delete this;
}

namespace {
// Deepest first: each follower's own followers before it, in list order.
void CollectFollowers(const cActCtrl* c, std::vector<cActCtrl*>* out) {
    // The recursion ends because AttachSlave refuses rings.
    for (cActCtrl* f : c->GetFollowers()) {
        CollectFollowers(f, out);
        out->push_back(f);
    }
}
} // namespace

// Followers of followers are stepped by the first master too, each before its own master.
void cActCtrl::StepFollowers(float dt) {
    std::vector<cActCtrl*> all;
    // The whole tree is gathered before anything runs, so events that change the follower lists do
    // not disturb the pass.
    CollectFollowers(this, &all);
    for (cActCtrl* f : all)
        ++f->m_updateDepth;
    for (cActCtrl* f : all) {
        if (m_destroyPending)
            break;
        // An earlier follower's events may have destroyed this one or detached it.
        if (f->m_destroyPending || !f->m_master)
            continue;
        f->m_synchronised = false;
        // UpdateChannels is called and not Update, because the followers of this one already stand
        // earlier in the list and would be stepped twice.
        f->UpdateChannels(dt);
        f->m_synchronised = true;
    }
    for (cActCtrl* f : all)
        if (--f->m_updateDepth == 0 && f->m_destroyPending)
            delete f;
}

// A one-shot action that ran out: its last events, then channel 0 chains to the next action or the
// default loop and the other channels fade out (or clear).
void cActCtrl::EndChannelAction(int i, cActionMove* a) {
    cActChannel& ch = m_channels[i];
    if (m_execEvents)
        FireChannelEvents(i, Length(a), false);
    // The last events may have started another action, in which case there is nothing left to
    // chain.
    if (i == 0 && ch.action == a) {
        cActClass* c = GetActClass();
        cActionMove* next = c ? c->FindAction(Text(a->NextToLaunch)) : nullptr;
        float start = 0.0f;
        // A named next action wins over the default loop. When the default loop itself ends and
        // names none, nothing is started.
        if (!next && a != m_defLoop) {
            if (m_owner && m_defLoop && c) {
                // The owner may put another name in place of the default loop; it is adopted only
                // if the class has such an action.
                cActionMove* valid = c->FindAction(m_owner->ValidateDefLoop(m_defLoop->GetName()));
                if (valid)
                    m_defLoop = valid;
            }
            next = m_defLoop;
            // The loop can begin part way in: a length of 2 s with a factor of 0.5 starts it at 1
            // s.
            start = Length(next) * a->DefLoopRunFactor;
        }
        if (next) {
            if (next->animation == a->animation)
                StopChannelAnim(0);
            // Old events are not fired again, as this method has already run them. The start
            // offset is applied only once the action has really started.
            if (StartAction(next, true, false, 1.0f) && start > 0.0f)
                SetChannelTime(0, start, true);
        }
    } else if (i > 0 && ch.action == a) {
        cActClass* c = GetActClass();
        const float interp = c ? c->ChanInterp : 0.0f;
        // The first pass after the end starts a fade of ChanInterp seconds, 0.25 s being a rate of
        // 4. Later passes come here again and clear the channel once the weight is down to zero;
        // without a fade time it is cleared at once.
        if (!ch.fading && interp > 0.000001f) {
            SetChannelWeight(i, ch.weight, 0.0f, 1.0f / interp);
            ch.fading = 1;
        } else if (!ch.fading || ch.weight <= 0.000001f) {
            ClearChannel(i);
            ch.fading = 0;
        }
    }
}

// The displacement velocity of an action that sets it by time (1) or by time and turn (2).
V3D cActCtrl::TimedDispVel(const cActionMove* a0, float time0, const V3D& rot0) {
    const float len = Length(a0);
    // The velocity runs evenly from InitVel to EndVel: at 0.5 s of a 2 s action r is 0.25, so
    // going from 0 to 8 gives 2. An action without length keeps InitVel.
    const float r = len > 0.0f ? std::fmax(0.0f, std::fmin(1.0f, time0 / len)) : 0.0f;
    V3D v = a0->InitVel + (a0->EndVel - a0->InitVel) * r;
    if (a0->DispType == 2) {
        CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
        const V3D turn = rot0 - (model ? model->GetRotation() : V3D());
        V3D out;
        V3DRotateEuler(&out, v, turn);
        v = out;
    }
    return v;
}

void cActCtrl::UpdateChannels(float dt) {
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!GetActClass() || !(dt > 0.0f))
        return;
    for (int i = 0; i < NUM_CHANNELS; ++i) {
        cActChannel& ch = m_channels[i];
        cActionMove* a = ch.action;
        if (!ch.active || !a)
            continue;
        // A follower's channel 0 borrows its master's speed and runs no tracks of its own.
        // Followers are stepped before their master, so this is the speed the master last had.
        const bool lent = i == 0 && m_master;
        const float frame = ch.time * a->AnmFPS + float(a->FirstFrame);
        ch.speed = lent ? m_master->m_channels[0].speed : ChannelSpeed(i, a, frame);
        ch.animLoop = a->isLoop;
        ch.loopCount = 0;
        if (m_execTracks && !lent) {
            cTrackContainer* tracks = &a->GetTracks();
            // The quiet update is tried first, and the full one with the script object runs only
            // when it reports false.
            if (!ch.tracks.UpdateQuiet(tracks, frame))
                ch.tracks.Update(m_owner ? m_owner->GetActScriptObject() : nullptr, tracks, frame);
        }
    }
    // While a restart is pending only the speeds and tracks above are refreshed; clocks, events
    // and displacement stand still.
    if (restartPending)
        return;
    // Saved before any event runs, since an event or the end of the action can replace what
    // channel 0 holds, while this step's displacement belongs to the old action.
    const float time0 = m_channels[0].time;
    cActionMove* a0 = m_channels[0].action;
    const V3D rot0 = m_channels[0].startRotation;
    V3D rootDisp;
    // Only channel 0 yields root displacement; holding it stops its clock but not those of the
    // other channels.
    if (m_channels[0].active && !m_holdPrimary)
        AdvanceChannel(0, dt, &rootDisp);
    for (int i = 1; i < NUM_CHANNELS; ++i)
        if (m_channels[i].active)
            AdvanceChannel(i, dt, nullptr);
    for (int i = 0; i < NUM_CHANNELS && !m_destroyPending; ++i) {
        cActChannel& ch = m_channels[i];
        if (cActionMove* a = ch.active ? ch.action : nullptr) {
            ch.time = ch.animTime;
            // On a wrap the events left before the end fire first, then the list is rewound, and
            // the next test fires those before the new time. Several laps in one step still run
            // the list only once.
            if (a->isLoop && ch.loopCount > 0 && m_execEvents) {
                FireChannelEvents(i, Length(a), false);
                if (ch.action == a)
                    ch.nextEvent = a->GetFirstEvent();
            }
            if (m_execEvents && EventsDue(i, ch.time))
                FireChannelEvents(i, ch.time, false);
            // The action is compared again because an event may have replaced it; edition mode
            // leaves a finished action in place.
            if (!a->isLoop && ch.action == a && ch.animFinished && !m_editionMode)
                EndChannelAction(i, a);
        }
        // Done within the pass for channel 0, so the velocity is up to date before the events of
        // the other channels run.
        if (i == 0 && m_channels[0].active && a0) {
            if (a0->DispType == 1 || a0->DispType == 2) {
                m_dispVel = TimedDispVel(a0, time0, rot0);
            } else {
                sChannelStepCache& k = m_channels[0].cache;
                ResolveStepTracks(k, a0);
                const sParsedTrackText* d =
                    k.animDisp ? ParsedSegment(k.animDisp, ChannelFrame(0), &k.dispText, true) : nullptr;
                // The track's three numbers are a velocity, hence the multiplication by dt. Text
                // with fewer numbers is ignored.
                if (d && d->fields == 3)
                    m_dispSum = m_dispSum + V3D(d->v[0], d->v[1], d->v[2]) * dt;
                m_dispSum = m_dispSum + m_addDispVel * dt + rootDisp;
                m_dispTime += dt;
                // The result is an average since the sum was last reset: 0.4 units over 0.2 s
                // gives 2 per second. The time cannot be zero, because dt was checked to be
                // positive.
                m_dispVel = m_dispSum * (1.0f / m_dispTime);
            }
        }
    }
    if (!m_destroyPending)
        UpdateLegs(dt);
}

// Queries ----------------------------------------------------------------------------

const char* cActCtrl::GetChannelActionName(int i) const {
    if (i < 0 || i >= NUM_CHANNELS || !m_channels[i].active || !m_channels[i].action)
        return "";
    return m_channels[i].action->GetName();
}

bool cActCtrl::IsActionPlaying(const char* action) const {
    if (!action)
        return false;
    if (!GetActClass()) {
        for (const std::string& a : playing)
            if (a == action)
                return true;
        return false;
    }
    for (const cActChannel& ch : m_channels)
        if (ch.active && ch.action && std::strcmp(ch.action->GetName(), action) == 0)
            return true;
    return false;
}

bool cActCtrl::IsPlayingActionPtr(const cActionMove* action) const {
    for (const cActChannel& ch : m_channels)
        if (ch.active && action && ch.action == action)
            return true;
    return false;
}

int cActCtrl::GetFrame(int i) const {
    if (i < 0 || i >= NUM_CHANNELS || !m_channels[i].action)
        return 0;
    const cActChannel& ch = m_channels[i];
    // Rounds to the nearest frame, while GetAnimFrame cuts off: at 14.7 frames with a first frame
    // of 0 this gives 15 and the other 14.
    return int(ch.time * ch.action->AnmFPS + 0.5f + float(ch.action->FirstFrame));
}

int cActCtrl::GetAnimFrame() const {
    const cActChannel& ch = m_channels[0];
    return ch.action ? int(ch.time * ch.action->AnmFPS) + ch.action->FirstFrame : 0;
}

float cActCtrl::GetAnimPos() const {
    const float len = Length(m_channels[0].action);
    // The fraction of the action played, limited to 0 to 1; an action without length, or none,
    // gives 0.
    return len > 0.0f ? std::fmax(0.0f, std::fmin(1.0f, m_channels[0].time / len)) : 0.0f;
}

void cActCtrl::SetAnimDisp(float x, float y, float z) {
    const float len = Length(m_channels[0].action);
    // The total displacement is stored as a velocity over the action's length: 10 units over 2 s
    // is kept as 5. GetAnimDisp multiplies by the length again.
    if (len > 0.0f)
        m_addDispVel = V3D(x, y, z) * (1.0f / len);
}

V3D cActCtrl::GetAnimDisp() const {
    return m_addDispVel * Length(m_channels[0].action);
}

const char* cActCtrl::GetPrevActionName() const {
    return m_prevAction ? m_prevAction->GetName() : "";
}

const char* cActCtrl::GetTrackInfoAt(int channel, const char* key, float frame) const {
    if (!key || channel < 0 || channel >= NUM_CHANNELS)
        return nullptr;
    cActionMove* a = m_channels[channel].action;
    if (!a) {
        // Without an action, channel 0 answers from the stored name and text pairs; the other
        // channels have no such fallback.
        if (channel == 0)
            for (const auto& info : trackInfo)
                if (info.first == key)
                    return info.second.c_str();
        return nullptr;
    }
    // A negative frame asks for the channel's current one.
    cActionTrackSegment* s = GetSegmentAt(&a->GetTracks(), key, frame < 0.0f ? ChannelFrame(channel) : frame);
    if (!s || s->bEmpty)
        return nullptr;
    // The pointer leads into the segment's own text, so it must not be kept beyond a change of the
    // track.
    return s->Info.c_str();
}

bool cActCtrl::HasTrack(int channel, const char* name) const {
    if (!name || channel < 0 || channel >= NUM_CHANNELS || !m_channels[channel].action)
        return false;
    cActionTrack* t = m_channels[channel].action->GetTracks().FindTrack(name);
    // A track that carries callbacks does not count here, even though it exists under that name.
    return t && !t->HasCallbacks();
}
