// Animation event commands (see AnimEventCommands.h).
#include "Sound/World/AnimEventCommands.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/SndInterface.h"
#include "Sound/SoundSystem.h"
#include "Sound/World/AnimEventText.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the commands that animations fire by name. Each handler reads an entity name, a text and a
// frame number from the argument record through ReadArgs, looks the entity up, checks its type
// before casting, and then plays a sound, drives the action controller or writes a member. The
// sound handlers share ChooseKey for picking one of several names, and both 3D sounds and steps
// end in PlayWithParams. kCommands ties names to handlers, for registration with the script
// functions as well as for direct lookup.
enum { NAME_BUFFER = 128, TEXT_BUFFER = 128, SOUND_BUFFER = 512, IF_BUFFER = 1024 };

// A text argument: its length is bounded by the bytes the record holds; a
// longer text than the buffer is cut to it and the rest skipped.
bool ReadText(cAbstractFile* args, char* out, int size) {
    // Set first, so a failed read leaves an empty string and not old contents.
    out[0] = 0;
    int32_t length = 0;
    if (!args || args->ReadInt32(&length) != 4 || length < 0)
        return false;
    const int left = args->GetSize() - args->Tell();
    // A length reaching past the end of the record fails before anything is copied.
    if (length > left)
        return false;
    const int take = length < size - 1 ? length : size - 1;
    if (take > 0 && args->Read(out, take) != take) {
        out[0] = 0;
        return false;
    }
    out[take] = 0;
    // Without this skip the next argument would be read from the middle of this text. A length of
    // 200 with a 128-byte buffer copies 127 bytes and skips 73.
    if (length > take)
        args->Seek(args->Tell() + (length - take));
    return true;
}

struct sEventArgs {
    char entity[NAME_BUFFER];
    std::string text;
    float frame = 0.0f;
};

bool ReadArgs(cAbstractFile* args, int textSize, sEventArgs* out) {
    std::string buffer(size_t(textSize), '\0');
    if (!ReadText(args, out->entity, sizeof(out->entity)) || !ReadText(args, &buffer[0], textSize))
        return false;
    // Going through c_str() ends the text at its first zero byte instead of keeping the whole
    // padded buffer.
    out->text = buffer.c_str();
    // A missing or non-finite frame does not fail the command; the handlers here use it only in
    // error messages.
    if (args->ReadFloat(&out->frame) != 4 || !std::isfinite(out->frame))
        out->frame = 0.0f;
    return true;
}

cEntity* Find(const char* name) {
    cWorld* world = GetWorld();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

cActCtrl* ActCtrlOf(cEntity* e) {
    // The type hash has to be checked before the static cast; a null or unsuitable entity gives
    // null.
    return e && e->IsTypeHash(EntityType::WithLife) ? static_cast<cWithLifeEntity*>(e)->GetActCtrl() : nullptr;
}

cWalkCharEntity* WalkChar(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

float Rand01() {
    return float(Rand()) / 32767.0f;
}

// The HUD's counters by name (0 while the HUD has not declared them).
int ConfigInt(const char* name) {
    cGvar* v = FindGvar(name);
    int value = 0;
    // The integer form is tried first, then the float form cut to a whole number, so the counter
    // may be declared as either.
    if (v && v->AccessInt("Value", &value, false))
        return value;
    double number = 0.0;
    if (v && v->AccessFloat("Value", &number, false))
        return int(number);
    return 0;
}

// The key among the alternatives; without repetition the world's table keeps the last index per text.
void ChooseKey(const char* names, bool noRepeat, char* key, int size) {
    const int count = AnmCountAlternatives(names);
    int index = AnmAlternativeIndex(count, Rand01());
    cWorld* world = GetWorld();
    if (noRepeat && count >= 2 && world) {
        // The memory is keyed by the whole list of names, so entities using the same text share it
        // and do not repeat one another.
        auto found = world->SoundNoRepeat.find(names);
        if (found != world->SoundNoRepeat.end()) {
            // Draws again until the index differs from the last one. The bound prevents an endless
            // loop, and the step after it still forces a change: with 3 names and last index 2 it
            // takes 0.
            for (int tries = 0; index == found->second && tries < 1000; ++tries)
                index = AnmAlternativeIndex(count, Rand01());
            if (index == found->second)
                index = (index + 1) % count;
            found->second = uint8_t(index);
        } else {
            world->SoundNoRepeat[names] = uint8_t(index);
        }
    }
    AnmAlternativeAt(names, index, key, size);
}

void PlaySound3D(cEntity* e, const char* text, bool noRepeat) {
    sAnmSound3D s;
    CSoundSys* sound = GetSoundSys();
    if (!sound || !AnmParseSound3D(text, &s))
        return;
    sSoundParams p;
    p.loop = false;
    p.spatial = 1.0f;
    // The entity is used without a test, so callers must have found it first. The position is
    // taken once, when the sound starts.
    e->GetPosition(&p.position);
    p.volume = s.volume;
    p.pan = 0.0f;
    if (s.hasPitch) {
        float semitones = s.pitch;
        // The variance is in semitones and counts only together with a pitch: pitch 0 with
        // variance 12 gives ratios from 0.5 to 2.
        if (s.hasVariance)
            semitones += RandRange(-s.variance, s.variance);
        p.pitch = SemitonesToRatio(semitones);
    } else {
        p.pitch = 1.0f;
    }
    // When the text gives no distance both stay 0, which Mix3D reads as the default range.
    if (s.hasAttenIni) {
        p.attenIni = s.attenIni;
        p.attenEnd = s.hasAttenEnd ? s.attenEnd : 0.0f;
    }
    char key[SOUND_BUFFER];
    ChooseKey(s.names, noRepeat, key, sizeof(key));
    sound->PlayWithParams(key, p);
}

void NotFound(const char* command, const sEventArgs& a) {
    DebugPrintf("ERROR!:%s('%s','%s',%f):\n\tEntity Not found!\n", command, a.entity, a.text.c_str(), double(a.frame));
}

// Sound events.

void AnmSoundEvent(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, SOUND_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e) {
        NotFound("AnmSoundEvent", a);
        return;
    }
    PlaySound3D(e, a.text.c_str(), false);
}

void AnmSoundEventNoRepeat(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, IF_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e) {
        NotFound("AnmSoundEvent", a);
        return;
    }
    PlaySound3D(e, a.text.c_str(), true);
}

bool ConditionHolds(cEntity* e, const char* condition) {
    // Limits the sound to one per quarter second of world time, remembered on the action class:
    // after a sound at 10.0, one at 10.2 is refused and one at 10.25 plays. Without an action
    // class there is nowhere to keep the time, so it plays.
    if (!std::strcmp(condition, "SEMIQUAVER")) {
        cActCtrl* ctrl = ActCtrlOf(e);
        cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
        cWorld* world = GetWorld();
        const float now = world ? world->GetTimer().GetTime() : 0.0f;
        if (!cls)
            return true;
        if (now - cls->LastSemiquaverTime < 0.25f)
            return false;
        cls->LastSemiquaverTime = now;
        return true;
    }
    const int dark = ConfigInt("ScorerDarkPowerUse"), light = ConfigInt("ScorerLightPowerUse");
    // Needs both counters at 0 or below; undeclared counters read as 0, so the sound then plays.
    if (!std::strcmp(condition, "NOMAGIC"))
        return dark <= 0 && light <= 0;
    if (!std::strcmp(condition, "DARK"))
        return dark > 0;
    if (!std::strcmp(condition, "LIGHT"))
        return light > 0;
    if (!std::strcmp(condition, "NOTALK")) {
        char voice[NAME_BUFFER] = "";
        CSoundSys* sound = GetSoundSys();
        // Blocks the sound while the string of voice slot 2 equals this entity's name. When the
        // slot gives no string, the sound is allowed.
        if (sound && sound->GetVoiceString(2, voice, sizeof(voice)))
            return std::strcmp(voice, e->GetName()) != 0;
        return true;
    }
    // An unknown condition does not suppress the sound.
    return true;
}

void AnmSoundEventIf(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, IF_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e) {
        NotFound("AnmSoundEvent", a);
        return;
    }
    // The text is a condition, a colon and the sound: "DARK:rest" plays "rest" only if DARK holds.
    // Without a colon nothing plays.
    const size_t colon = a.text.find(':');
    if (colon == std::string::npos)
        return;
    const std::string condition = a.text.substr(0, colon);
    if (ConditionHolds(e, condition.c_str()))
        PlaySound3D(e, a.text.c_str() + colon + 1, false);
}

void AnmSound2DEvent(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    // A 2D sound takes nothing from the entity, yet the entity must exist for the sound to play.
    cEntity* e = Find(a.entity);
    if (!e) {
        NotFound("AnmSound2DEvent", a);
        return;
    }
    sAnmSound2D s;
    CSoundSys* sound = GetSoundSys();
    if (!sound || !AnmParseSound2D(a.text.c_str(), &s))
        return;
    sSoundParams p;
    p.spatial = 0.0f;
    p.loop = false;
    p.volume = s.volume;
    p.pan = s.pan;
    p.pitch = SemitonesToRatio(s.pitch + RandRange(-s.variance, s.variance));
    p.filterShare = s.filterShare;
    p.reverb = s.reverb;
    char key[SOUND_BUFFER];
    ChooseKey(s.names, false, key, sizeof(key));
    sound->PlayWithParams(key, p);
}

void AnmSoundLoopEvent(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e) {
        NotFound("AnmSoundLoopEvent", a);
        return;
    }
    sAnmLoopItem s;
    // The sound table belongs to object entities, so the type is tested before the cast below.
    if (!e->IsTypeHash(EntityType::Obj) || !AnmParseLoopItem(a.text.c_str(), &s))
        return;
    cSndInterface& snd = static_cast<cObjEntity*>(e)->GetSoundInterface();
    cSndInterface::Item* item = snd.SoundTableAt(s.item);
    if (!item)
        return;
    // Volume and pitch are written on every event, so a later event can retune a running loop;
    // playback is started only if the item is not looping yet.
    item->vol = s.volume;
    item->pitch = s.pitch;
    if (!item->IsLoop())
        snd.PlayItem(item);
}

void AnmStepEvent(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    cWalkCharEntity* w = WalkChar(e);
    // Null both for a missing entity and for one of another type; the message tells the two apart
    // by e.
    if (!w) {
        DebugPrintf("ERROR!:AnmStepEvent('%s','%s',%f):\n%s", a.entity, a.text.c_str(), double(a.frame),
                    e ? "\tnot WalkChar Entity!\n" : "\tEntity Not found!\n");
        return;
    }
    sAnmStep s;
    if (!AnmParseStep(a.text.c_str(), &s))
        return;
    cActCtrl* ctrl = w->GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    // Foot step types count from 1, and 1 also serves when there is no action class.
    const int kind = cls ? cls->FootStepType : 1;
    V3D position;
    w->GetPosition(&position);
    const float floorDist = w->GetFloorDist();
    V3D direction(0.0f, -1.0f, 0.0f);
    float miss = floorDist;
    if (s.mode == ANM_STEP_WALL) {
        // A wall step looks horizontally along the yaw instead of down: yaw 0 gives the direction
        // (0, 0, -1).
        const float yaw = w->GetAngles().y;
        direction = V3D(-std::sin(yaw), 0.0f, -std::cos(yaw));
        miss = w->GetRadius();
    }
    // The line is twice the floor distance long in both modes, so a floor distance of 100 tests
    // 200 units from the entity's position.
    const V3D end = position + direction * (2.0f * floorDist);
    V3D point;
    sPhysicsLineHit hit{};
    int surfaceIndex = 0;
    if (WorldLine3DPhysicsTest(position, end, &point, &hit, w->IsPlayer(), 6u)) {
        surfaceIndex = hit.material;
    } else {
        // With no hit the step still sounds: surface 0 is used, at a point estimated from the
        // floor distance or, for a wall, the radius.
        point = position + direction * miss;
    }
    tSurfaceData* surface = GetSurfaceData(surfaceIndex);
    if (!surface)
        return;
    // Turns the type into an index from 0: type 3 uses entry 2, and a type outside the table falls
    // back to entry 0.
    const int entry = kind >= 1 && kind <= SURFACE_HIT_COUNT ? kind - 1 : 0;
    const cSurfaceHitData& step = surface->stepHits.items[entry];
    const char* base = step.file.c_str() ? step.file.c_str() : "";
    CSoundSys* sound = GetSoundSys();
    if (sound && *base) {
        char key[NAME_BUFFER];
        // Picks one of count numbered files beginning at foot: foot 1 with count 3 gives suffixes
        // 1 to 3. The remainder requires a count other than 0, and the sum is done in 64 bits to
        // avoid overflow.
        const int variant = int((long long)(s.foot) + (long long)(Rand() % s.count));
        std::snprintf(key, sizeof(key), "%s%d", base, variant);
        sSoundParams p;
        p.loop = false;
        p.spatial = 1.0f;
        p.position = point;
        // The event's volume is added to the surface's random volume; it does not replace it.
        p.volume = RandRange(step.minvol, step.maxvol) + (s.hasVolume ? s.volume : 0.0f);
        p.pan = 0.0f;
        p.pitch = SemitonesToRatio(RandRange(step.minpitch, step.maxpitch));
        sound->PlayWithParams(key, p);
    }
    // Recorded even when the surface has no step sound.
    if (cWorld* world = GetWorld())
        world->LastFootStepPos = point;
    const char* effect = surface->footStep.c_str();
    CModeloHandle* model = w->GetModelHandle();
    CEffectSystem* fx = CEffectSystem::GetInstance();
    // The effect is for floor steps only, and is spared when the model is not loaded or was not
    // rendered.
    if (s.mode == ANM_STEP_FLOOR && effect && *effect && model && model->IsLoaded() && model->WasRendered() && fx) {
        std::string text = "EFFECT_IMPACT";
        // Appended as a single byte value, so the text does not depend on the encoding of the
        // source.
        text += char(0xB7);
        text += effect;
        fx->BeginEffect(text.c_str(), nullptr, "DoFootStep");
    }
}

// Action-control events.

void AnmSetActionIf(cAbstractFile* args) {
    sEventArgs a;
    if (ReadArgs(args, TEXT_BUFFER, &a))
        SetActionIfStick(WalkChar(Find(a.entity)), a.text.c_str());
}

void AnmSetDefaultLoop(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    cActCtrl* ctrl = ActCtrlOf(e);
    if (!ctrl)
        return;
    const char* text = a.text.c_str();
    // Both '>' and '!' pass true to SetDefLoop and are removed from the name; '>' also ends the
    // falling state of a walking character.
    if (text[0] == '>') {
        ctrl->SetDefLoop(text + 1, true);
        if (cWalkCharEntity* w = WalkChar(e))
            w->SetFalling(false, false);
    } else if (text[0] == '!') {
        ctrl->SetDefLoop(text + 1, true);
    } else {
        ctrl->SetDefLoop(text, false);
    }
}

void AnmSetAction(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    cActCtrl* ctrl = ActCtrlOf(e);
    if (!ctrl)
        return;
    const char* text = a.text.c_str();
    float blend = 1.0f;
    bool reference = false;
    // The prefixes are read in this order: "!#run" sets both options, while in "#!run" the '!'
    // stays part of the name. '!' plays with a blend of 0 instead of 1.
    if (*text == '!') {
        blend = 0.0f;
        ++text;
    }
    if (*text == '#') {
        reference = true;
        ++text;
    }
    int n = 1;
    for (const char* p = text; *p; ++p)
        if (*p == ',')
            ++n;
    const float r = float(Rand()) / 32767.0f;
    // The small subtraction keeps r = 1 inside the list: with 3 names, 1 gives 2.999 and index 2,
    // and 0.5 gives 1.499 and index 1. The limits below cover the remaining cases.
    int index = int(r * float(n) - 0.001f);
    if (index < 0)
        index = 0;
    if (index >= n)
        index = n - 1;
    const char* p = text;
    // index is below the number of names, so a comma is found on each pass and strchr cannot
    // return null here.
    for (int i = 0; i < index; ++i)
        p = std::strchr(p, ',') + 1;
    const char* comma = std::strchr(p, ',');
    const std::string name = comma ? std::string(p, size_t(comma - p)) : std::string(p);
    // An empty name is a way to do nothing: "jump," plays the action about half the time.
    if (name.empty())
        return;
    ctrl->PlayAction(name.c_str(), true, blend);
    if (reference)
        if (cWalkCharEntity* w = WalkChar(e))
            w->SetExtraWalkAction(name.c_str());
}

void AnmStopChan(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cActCtrl* ctrl = ActCtrlOf(Find(a.entity));
    const int channel = AnmInteger(a.text.c_str());
    // The channel number comes from the event text, so it is checked against the controller's
    // range first.
    if (ctrl && channel >= 0 && channel < cActCtrl::NUM_CHANNELS)
        ctrl->ClearChannel(channel);
}

void AnmCommand(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    if (cActCtrl* ctrl = ActCtrlOf(Find(a.entity))) {
        const char* text = a.text.c_str();
        ctrl->AccessString("AnimCommand", &text, true);
    }
}

void AnmSetDisplAng(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    if (cWalkCharEntity* w = WalkChar(Find(a.entity)))
        w->DisplAng = AnmNumber(a.text.c_str());
}

void AnmSetRndAction(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    cActCtrl* ctrl = ActCtrlOf(e);
    const size_t colon = a.text.find(':');
    if (!ctrl || colon == std::string::npos)
        return;
    const float n = AnmNumber(a.text.c_str());
    // r below 1, so one chance in one always plays.
    const float r = float(Rand()) / 32768.0f;
    // A text starting with 3 plays when r is below 1/3. The negated test also refuses NaN, while 0
    // or a negative number always plays.
    if (!(r * n < 1.0f))
        return;
    const char* name = a.text.c_str() + colon + 1;
    if (*name != '>') {
        ctrl->PlayAction(name, false, 1.0f);
        return;
    }
    ++name;
    cActClass* cls = ctrl->GetActClass();
    // Only names marked with '>' are subject to the action class's condition; without an action
    // class the test is skipped and the action plays.
    if (cls && !cls->TestCondition(e))
        return;
    ctrl->PlayAction(name, false, 1.0f);
    if (cWalkCharEntity* w = WalkChar(e))
        w->SetExtraWalkAction(name);
}

void AnmSetNumVal(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e)
        return;
    char member[TEXT_BUFFER], value[TEXT_BUFFER];
    if (!AnmSplitAssignment(a.text.c_str(), member, sizeof(member), value, sizeof(value))) {
        DebugPrintf("ERROR in AnmSetNumVal:\n (%s)->%s  missing '=' in EventName \n", a.entity, a.text.c_str());
        return;
    }
    double number = AnmNumber(value);
    bool done = false;
    // A declared script member decides by its kind how the number is written. The integer and bool
    // forms drop the fraction first, so 0.5 becomes 0 or false.
    if (cBaseScriptValue* declared = FindScriptMember(e, member)) {
        switch (declared->GetBaseKind()) {
        case SCRIPT_KIND_BOOL_ACCESSOR: {
            bool b = int(number) != 0;
            done = declared->AccessBool(e, &b, true);
            break;
        }
        case SCRIPT_KIND_INT_ACCESSOR: {
            int i = int(number);
            done = declared->AccessInt(e, &i, true);
            break;
        }
        case SCRIPT_KIND_FLOAT_ACCESSOR:
            done = declared->AccessFloat(e, &number, true);
            break;
        default:
            break;
        }
    } else {
        int i = int(number);
        bool b = i != 0;
        // For an undeclared member the entity is asked for float, then int, then bool access; the
        // first that accepts ends the chain, so only one write succeeds.
        done = e->AccessFloat(member, &number, true) || e->AccessInt(member, &i, true) || e->AccessBool(member, &b, true);
    }
    if (!done)
        DebugPrintf("ERROR in AnmSetNumVal:\n (%s)->%s = %s\n", a.entity, member, value);
}

void AnmSetStrVal(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e)
        return;
    char member[TEXT_BUFFER], value[TEXT_BUFFER];
    if (!AnmSplitAssignment(a.text.c_str(), member, sizeof(member), value, sizeof(value))) {
        DebugPrintf("ERROR in AnmSetStrVal:\n (%s)->%s  missing '=' in EventName \n", a.entity, a.text.c_str());
        return;
    }
    const char* text = value;
    // Strings go through one script access call, without the choice by kind that numbers need.
    if (!ScriptAccessString(e, member, &text, true))
        DebugPrintf("ERROR in AnmSetStrVal:\n (%s)->%s = %s\n", a.entity, member, value);
}

void AnmSetNodeStatus(cAbstractFile* args) {
    sEventArgs a;
    if (!ReadArgs(args, TEXT_BUFFER, &a))
        return;
    cEntity* e = Find(a.entity);
    if (!e || !e->IsTypeHash(EntityType::Obj))
        return;
    char nodes[TEXT_BUFFER], value[TEXT_BUFFER];
    if (!AnmSplitAssignment(a.text.c_str(), nodes, sizeof(nodes), value, sizeof(value))) {
        DebugPrintf("ERROR in AnmSetNodeStatus:\n (%s)->%s  missing '=' in EventName \n", a.entity, a.text.c_str());
        return;
    }
    // Only the first character counts: "1" shows the nodes, anything else, including an empty
    // value, hides them.
    const bool visible = value[0] == '1';
    cObjEntity* o = static_cast<cObjEntity*>(e);
    // Cuts the list in place by writing zeros over the commas, which is possible because nodes is
    // a local copy. "a,b" gives two calls, each with the same visibility.
    char* rest = nodes;
    while (rest) {
        char* comma = std::strchr(rest, ',');
        if (comma)
            *comma = 0;
        o->SetNodeVisibleByName(rest, visible);
        rest = comma ? comma + 1 : nullptr;
    }
}

struct sCommandRow {
    const char* name;
    PyNativeFunc function;
};

// Handlers must take just the argument record to fit this table. Adding a row is enough for
// registration, lookup and the count.
const sCommandRow kCommands[] = {
    {"AnmSetActionIf", &AnmSetActionIf},
    {"AnmSetDefaultLoop", &AnmSetDefaultLoop},
    {"AnmSetAction", &AnmSetAction},
    {"AnmStopChan", &AnmStopChan},
    {"AnmCommand", &AnmCommand},
    {"AnmSetDisplAng", &AnmSetDisplAng},
    {"AnmSetRndAction", &AnmSetRndAction},
    {"AnmSetNumVal", &AnmSetNumVal},
    {"AnmSetStrVal", &AnmSetStrVal},
    {"AnmStepEvent", &AnmStepEvent},
    {"AnmSetNodeStatus", &AnmSetNodeStatus},
    {"AnmSoundLoopEvent", &AnmSoundLoopEvent},
    {"AnmSound2DEvent", &AnmSound2DEvent},
    {"AnmSoundEvent", &AnmSoundEvent},
    {"AnmSoundEventIf", &AnmSoundEventIf},
    {"AnmSoundEventNoRepeat", &AnmSoundEventNoRepeat},
};
const int kCommandCount = int(sizeof(kCommands) / sizeof(kCommands[0]));

} // namespace

void RegisterAnimEventCommands() {
    // Static because registration is given pointers to these entries, which must not vanish when
    // the function returns.
    static NativeScriptFuncEntry entries[kCommandCount];
    // Names already registered are left alone, so a second call changes nothing and an earlier
    // function of the same name keeps its place.
    for (int i = 0; i < kCommandCount; ++i)
        if (!FindNativeScriptFunc(kCommands[i].name))
            RegisterNativeScriptFunc(&entries[i], kCommands[i].name, kCommands[i].function);
}

AnimEventCommand FindAnimEventCommand(const char* name) {
    // Matches the whole name, case included; a null name finds nothing.
    for (const sCommandRow& row : kCommands)
        if (name && !std::strcmp(row.name, name))
            return row.function;
    return nullptr;
}

int GetAnimEventCommandCount() {
    return kCommandCount;
}

const char* GetAnimEventCommandName(int index) {
    return index >= 0 && index < kCommandCount ? kCommands[index].name : nullptr;
}
