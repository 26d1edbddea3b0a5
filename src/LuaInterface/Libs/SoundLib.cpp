// Sound library: each function reads its letters and calls the one sound
// system, the positional sounds, the world's hit sounds or combat music.
#include "LuaInterface/Libs/SoundLib.h"

#include "Entities/Entity.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/CombatMusic.h"
#include "Sound/Music.h"
#include "Sound/PositionalSound.h"
#include "Sound/SndInterface.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"

#include <lua.hpp>

#include <string>

namespace {

// The system is fetched anew on each call and may be null. The functions that use it read their
// letters first, so a wrong argument still raises a script error with no sound system, while a
// correct call then does nothing or returns a fallback.
CSoundSys* Sys() {
    return GetSoundSys();
}

int LoadSound(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    if (CSoundSys* s = Sys())
        s->LoadSound(name);
    return 0;
}

// Position, name and volume are required; the two attenuation distances default to 0 and doppler
// to 1. The null start value of position is not dereferenced, because the required 'v' either
// fills it or raises an error that leaves the function.
int PlaySound(lua_State* L) {
    float* position = nullptr;
    const char* name = "";
    double volume = 0.0, ini = 0.0, end = 0.0, doppler = 1.0;
    LuaReadArgs(L, "vsd|ddd", &position, &name, &volume, &ini, &end, &doppler);
    sSoundParams p;
    // Spatial 1 marks a placed play and Play uses 0; this one call of the sound system serves
    // both, so the flag has to be set on each path.
    p.spatial = 1.0f;
    p.pan = 0.0f;
    p.volume = float(volume);
    p.position = V3D(position[0], position[1], position[2]);
    p.attenIni = float(ini);
    p.attenEnd = float(end);
    p.doppler = float(doppler);
    if (CSoundSys* s = Sys())
        s->PlayWithParams(name, p);
    return 0;
}

// Optional values are matched by place, so a script that wants a loop must also give volume and
// pan, as in Play(name, 1, 0, true). A nil in place of the volume is an error, not a request for
// the default.
int Play(lua_State* L) {
    const char* name = "";
    double volume = 1.0, pan = 0.0;
    bool loop = false;
    LuaReadArgs(L, "s|ddb", &name, &volume, &pan, &loop);
    sSoundParams p;
    p.spatial = 0.0f;
    p.volume = float(volume);
    p.pan = float(pan);
    p.loop = loop;
    if (CSoundSys* s = Sys())
        s->PlayWithParams(name, p);
    return 0;
}

int StopAllSounds(lua_State* L) {
    // Empty letters still check the call: any argument at all raises a script error.
    LuaReadArgs(L, "");
    if (CSoundSys* s = Sys())
        s->StopAll();
    return 0;
}

// Works on the sound interfaces directly, so it does not depend on the sound system being there.
int StopWorldSoundLoops(lua_State* L) {
    LuaReadArgs(L, "");
    StopAllSoundInterfaces();
    return 0;
}

int DeleteSound(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    if (CSoundSys* s = Sys())
        s->ReleaseSound(name);
    return 0;
}

int DeleteAllSounds(lua_State* L) {
    LuaReadArgs(L, "");
    if (CSoundSys* s = Sys())
        s->ReleaseAll(false);
    return 0;
}

// Turns a missing sound into an explicit nil, so CreatePS and ObtainPS both return exactly one
// value.
int PushSound(lua_State* L, cPositionalSound* sound) {
    if (!sound) {
        lua_pushnil(L);
        return 1;
    }
    // The cast must happen here: a pointer passed through "..." gets no conversion to its base
    // class, and the reader of the letter "o" sees only the raw argument.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(sound));
}

int CreatePS(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return PushSound(L, CreatePositionalSound(name));
}

int ObtainPS(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return PushSound(L, FindPositionalSound(name));
}

// The answer is the number 1 or 0, not a boolean. Lua treats 0 as true, so scripts have to compare
// the result with a number.
int DeletePS(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return LuaPushResults(L, "i", DeletePositionalSound(FindPositionalSound(name)) ? 1 : 0);
}

// Takes a number, where 0 switches off and any other integer switches on; a Lua boolean is refused
// by the letter "i". The result is 1 in both cases.
int UsePS(lua_State* L) {
    int on = 0;
    LuaReadArgs(L, "i", &on);
    EnablePositionalSounds(on != 0);
    return LuaPushResults(L, "i", 1);
}

// Returns 1 or 0 for whether the sound took the member, and no value at all when no sound has that
// name.
int SetPS(lua_State* L) {
    const char* name = "";
    const char* member = "";
    int taken = 0;
    // The type of the third argument picks the letters, so it is looked at before anything is
    // read. A numeric string such as "5" counts as text here, although the letter "d" would have
    // accepted it.
    if (lua_type(L, 3) == LUA_TSTRING) {
        const char* text = "";
        LuaReadArgs(L, "sss", &name, &member, &text);
        cPositionalSound* sound = FindPositionalSound(name);
        if (!sound)
            return 0;
        taken = sound->AccessAny(member, true, &text, nullptr, nullptr) != 0;
    } else {
        double number = 0.0;
        LuaReadArgs(L, "ssd", &name, &member, &number);
        cPositionalSound* sound = FindPositionalSound(name);
        if (!sound)
            return 0;
        // The member's own type is not known here, so both forms are offered: 2.7 goes in as the
        // number 2.7 and as the integer 2.
        int integer = LuaNumberToInt(number);
        taken = sound->AccessAny(member, true, nullptr, &number, &integer) != 0;
    }
    return LuaPushResults(L, "i", taken);
}

// Without arguments it gives the name of the first positional sound, or nothing if there is none.
// Otherwise it needs both a name and a member, and an unknown name or member returns no value.
int GetPS(lua_State* L) {
    if (lua_gettop(L) == 0) {
        cPositionalSound* first = GetFirstPositionalSound();
        return first ? LuaPushResults(L, "s", first->GetName()) : 0;
    }
    const char* name = "";
    const char* member = "";
    LuaReadArgs(L, "ss", &name, &member);
    cPositionalSound* sound = FindPositionalSound(name);
    if (!sound)
        return 0;
    const char* text = nullptr;
    double number = 0.0;
    int integer = 0;
    // The code returned by AccessAny tells which of the three outputs was filled: 1 is text, 2 a
    // number, 3 an integer. The result must be pushed with the matching letter.
    switch (sound->AccessAny(member, false, &text, &number, &integer)) {
    case 1:
        return LuaPushResults(L, "s", text ? text : "");
    case 2:
        return LuaPushResults(L, "d", number);
    case 3:
        return LuaPushResults(L, "i", integer);
    default:
        return 0;
    }
}

// Creation and the shared values of SetPSLoop and SetPSInterval; none (with a
// log line) when the name is taken, so an existing sound is left alone.
cPositionalSound* PlacePS(const char* function, const char* name, const float* position, const char* sound,
                          const float* p) {
    // Creation comes before any setting, so a refused name leaves nothing half changed.
    cPositionalSound* ps = CreatePositionalSound(name);
    if (!ps) {
        DebugPrintf("WARNING : Sound.%s: a positional sound named '%s' exists already\n", function, name);
        return nullptr;
    }
    // Only emitter 0 receives the sound, whereas the loop below gives the attenuation and doppler
    // to all emitters.
    ps->GetEmitter(0).SetSound(sound);
    ps->Pos = V3D(position[0], position[1], position[2]);
    // The array p holds, in order, volume, pitch, attenuation start, attenuation end and doppler.
    // Both callers fill it in this order, so a change here must be made in their letters and
    // defaults too.
    ps->Volume = p[0];
    ps->Pitch = p[1];
    for (int i = 0; i < cPositionalSound::EMITTERS; ++i) {
        sSoundParams& params = ps->GetEmitter(i).params;
        params.attenIni = p[2];
        params.attenEnd = p[3];
        params.doppler = p[4];
    }
    return ps;
}

int SetPSLoop(lua_State* L) {
    const char* name = "";
    const char* sound = "";
    float* position = nullptr;
    // Defaults for the five optional values: volume 1, pitch 0, both attenuation distances 0,
    // doppler 1. They are floats because the letter "f" writes through a float pointer; "d" would
    // write a double and overrun the element.
    float p[5] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    LuaReadArgs(L, "svs|fffff", &name, &position, &sound, &p[0], &p[1], &p[2], &p[3], &p[4]);
    if (cPositionalSound* ps = PlacePS("SetPSLoop", name, position, sound, p))
        ps->Loop = true;
    return 0;
}

// Like SetPSLoop, but with two required interval bounds between the sound and the optional values.
// They are stored as minimum and maximum in the order given, without being compared or swapped.
int SetPSInterval(lua_State* L) {
    const char* name = "";
    const char* sound = "";
    float* position = nullptr;
    float first = 0.0f, second = 0.0f;
    float p[5] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    LuaReadArgs(L, "svsff|fffff", &name, &position, &sound, &first, &second, &p[0], &p[1], &p[2], &p[3], &p[4]);
    if (cPositionalSound* ps = PlacePS("SetPSInterval", name, position, sound, p)) {
        ps->Loop = false;
        ps->MinInterval = first;
        ps->MaxInterval = second;
    }
    return 0;
}

int SetMusic(lua_State* L) {
    const char* name = "";
    double volume = 1.0;
    LuaReadArgs(L, "s|d", &name, &volume);
    if (CSoundSys* s = Sys()) {
        s->PlayMusic(name);
        // The volume is applied after the music is started, with a time of 0. A call without a
        // volume therefore sets it to 1 and does not keep the earlier one.
        s->SetMusicVolume(float(volume), 0.0f);
    }
    return 0;
}

int PauseMusic(lua_State* L) {
    bool pause = false;
    // The letter "b" follows Lua's idea of truth, so PauseMusic(0) pauses; only false resumes, and
    // nil or no argument is an error.
    LuaReadArgs(L, "b", &pause);
    SetMusicPaused(pause);
    return 0;
}

int StopMusic(lua_State* L) {
    LuaReadArgs(L, "");
    ReleaseMusicStreams();
    return 0;
}

int SetMusicVolume(lua_State* L) {
    double volume = 0.0, time = 0.0;
    LuaReadArgs(L, "d|d", &volume, &time);
    if (CSoundSys* s = Sys())
        s->SetMusicVolume(float(volume), float(time));
    return 0;
}

int SetMusicLoopCount(lua_State* L) {
    int count = 0;
    LuaReadArgs(L, "i", &count);
    if (CSoundSys* s = Sys())
        s->SetMusicLoopCount(count);
    return 0;
}

int OpenVoice(lua_State* L) {
    const char* name = "";
    // The flag is read as a number and defaults to 1, so a script passes 0 to turn it off.
    int slot = 0, flag = 1;
    LuaReadArgs(L, "si|i", &name, &slot, &flag);
    if (CSoundSys* s = Sys())
        s->OpenVoice(name, slot, flag != 0);
    return 0;
}

int PlayVoice(lua_State* L) {
    int slot = 0;
    const char* text = "";
    LuaReadArgs(L, "i|s", &slot, &text);
    if (CSoundSys* s = Sys()) {
        s->PlayVoice(slot);
        // Text is handed on only when it is not empty, and after the voice has been started.
        // SetVoiceString has no such test and passes any text through.
        if (text && *text)
            s->SetVoiceString(slot, text);
    }
    return 0;
}

int StopVoice(lua_State* L) {
    int slot = 0;
    LuaReadArgs(L, "i", &slot);
    if (CSoundSys* s = Sys())
        s->StopVoice(slot);
    return 0;
}

// The script must supply the fallback. It is returned when there is no sound system or the slot
// has no remaining time to report, so the result is a number in every case.
int VoiceRemain(lua_State* L) {
    int slot = 0;
    double fallback = 0.0;
    LuaReadArgs(L, "id", &slot, &fallback);
    float seconds = 0.0f;
    CSoundSys* s = Sys();
    if (s && s->GetVoiceRemain(slot, seconds))
        return LuaPushResults(L, "d", double(seconds));
    return LuaPushResults(L, "d", fallback);
}

int SetVoiceVolume(lua_State* L) {
    int slot = 0;
    double volume = 0.0, time = 0.0;
    LuaReadArgs(L, "id|d", &slot, &volume, &time);
    if (CSoundSys* s = Sys())
        s->SetVoiceVolume(slot, float(volume), float(time));
    return 0;
}

int SetVoicePosition(lua_State* L) {
    int slot = 0;
    float* position = nullptr;
    LuaReadArgs(L, "iv", &slot, &position);
    if (CSoundSys* s = Sys())
        s->SetVoicePosition(slot, V3D(position[0], position[1], position[2]));
    return 0;
}

int SetVoiceAttenuation(lua_State* L) {
    int slot = 0;
    double ini = 0.0, end = 0.0;
    LuaReadArgs(L, "idd", &slot, &ini, &end);
    if (CSoundSys* s = Sys())
        s->SetVoiceAttenuation(slot, float(ini), float(end));
    return 0;
}

int SetVoiceString(lua_State* L) {
    int slot = 0;
    const char* text = "";
    LuaReadArgs(L, "is", &slot, &text);
    if (CSoundSys* s = Sys())
        s->SetVoiceString(slot, text);
    return 0;
}

int VoiceIsReady(lua_State* L) {
    int slot = 0;
    LuaReadArgs(L, "i", &slot);
    CSoundSys* s = Sys();
    // No sound system counts as not ready, so the script gets false, not nil.
    return LuaPushResults(L, "b", int(s && s->IsVoiceReady(slot)));
}

// Scripts number the hit kinds from 1; any other number is refused.
bool HitKind(const char* function, int n, int* kind) {
    // A refusal is only logged and leaves *kind alone, so the script runs on and the caller must
    // test the result. With an accepted number, 1 becomes 0 and SURFACE_HIT_COUNT becomes
    // SURFACE_HIT_COUNT - 1.
    if (n < 1 || n > SURFACE_HIT_COUNT) {
        DebugPrintf("ERROR : Sound.%s: hit kind %d out of range (1..%d)\n", function, n, int(SURFACE_HIT_COUNT));
        return false;
    }
    *kind = n - 1;
    return true;
}

int PlayHitInfoSound(lua_State* L) {
    int n = 0, kind = 0;
    LuaReadArgs(L, "i", &n);
    cWorld* world = GetWorld();
    // HitKind stands first in the condition so that a bad number is logged even when there is no
    // world.
    if (HitKind("PlayHitInfoSound", n, &kind) && world)
        world->PlayHitSoundAtMapHit(kind);
    return 0;
}

int PlayHitEntitySound(lua_State* L) {
    cBaseScriptType* object = nullptr;
    int n = 0, kind = 0;
    LuaReadArgs(L, "oi", &object, &n);
    // The letter "o" accepts script objects of other kinds as well. The cast gives null for those
    // and for a null object, and then no sound is played.
    cEntity* entity = dynamic_cast<cEntity*>(object);
    cWorld* world = GetWorld();
    if (HitKind("PlayHitEntitySound", n, &kind) && entity && world)
        world->PlayHitSoundOnEntity(entity, kind);
    return 0;
}

int PlayHitSurfaceSound(lua_State* L) {
    int n = 0, surface = 0, kind = 0;
    float* position = nullptr;
    LuaReadArgs(L, "iiv", &n, &surface, &position);
    cWorld* world = GetWorld();
    // Only the hit kind is shifted to start at 0; the surface number is passed on exactly as the
    // script gave it.
    if (HitKind("PlayHitSurfaceSound", n, &kind) && world)
        world->PlayHitSoundAt(kind, surface, V3D(position[0], position[1], position[2]));
    return 0;
}

// Calls add once for each name between commas. Empty pieces are dropped and spaces are kept, so
// "a,,b c" adds "a" and "b c". The pointer given to add is valid only during that call.
void AddNames(const char* list, void (*add)(const char*)) {
    std::string text = list ? list : "";
    size_t start = 0;
    // With "a,b" of size 3, start runs 0, 2, 4 and the loop ends. A trailing comma makes start
    // equal to the size, which substr still accepts and which yields an empty piece.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string name = text.substr(start, comma - start);
        if (!name.empty())
            add(name.c_str());
        start = comma + 1;
    }
}

int CombatMusicSongsLists(lua_State* L) {
    const char* first = "";
    const char* second = "";
    LuaReadArgs(L, "ss", &first, &second);
    // Both lists are emptied first because the names are then added one at a time; without this
    // the new songs would join the old ones.
    CombatMusicClearSongList();
    CombatMusicClearSongList2();
    AddNames(first, CombatMusicSetSongList);
    AddNames(second, CombatMusicSetSongList2);
    return 0;
}

// The suffix Fn keeps this wrapper apart from the combat music function it calls; scripts see the
// name without it.
int CombatMusicStartFn(lua_State* L) {
    LuaReadArgs(L, "");
    CombatMusicStart();
    return 0;
}

int CombatMusicEndFn(lua_State* L) {
    LuaReadArgs(L, "");
    CombatMusicEnd();
    return 0;
}

int CombatMusicSetActiveFn(lua_State* L) {
    int on = 0;
    LuaReadArgs(L, "i", &on);
    CombatMusicSetActive(on != 0);
    return 0;
}

int CombatMusicForceNoCombatMusicFn(lua_State* L) {
    int on = 0;
    LuaReadArgs(L, "i", &on);
    CombatMusicForceNoCombatMusic(on != 0);
    return 0;
}

int CombatMusicTimeFadeFn(lua_State* L) {
    float seconds = 0.0f;
    LuaReadArgs(L, "f", &seconds);
    CombatMusicTimeFade(seconds);
    return 0;
}

int CombatMusicMinMusicTimeAfterFadeFn(lua_State* L) {
    float seconds = 0.0f;
    LuaReadArgs(L, "f", &seconds);
    CombatMusicMinMusicTimeAfterFade(seconds);
    return 0;
}

// The strings are the names scripts use, and a function left out of this table cannot be reached
// from them. The null pair at the end stops the registration loop and must stay last.
const luaL_Reg kSoundFunctions[] = {
    {"LoadSound", LoadSound},
    {"PlaySound", PlaySound},
    {"Play", Play},
    {"StopAllSounds", StopAllSounds},
    {"StopWorldSoundLoops", StopWorldSoundLoops},
    {"DeleteSound", DeleteSound},
    {"DeleteAllSounds", DeleteAllSounds},
    {"CreatePS", CreatePS},
    {"ObtainPS", ObtainPS},
    {"DeletePS", DeletePS},
    {"UsePS", UsePS},
    {"SetPS", SetPS},
    {"GetPS", GetPS},
    {"SetPSLoop", SetPSLoop},
    {"SetPSInterval", SetPSInterval},
    {"SetMusic", SetMusic},
    {"PauseMusic", PauseMusic},
    {"StopMusic", StopMusic},
    {"SetMusicVolume", SetMusicVolume},
    {"SetMusicLoopCount", SetMusicLoopCount},
    {"OpenVoice", OpenVoice},
    {"PlayVoice", PlayVoice},
    {"StopVoice", StopVoice},
    {"VoiceRemain", VoiceRemain},
    {"SetVoiceVolume", SetVoiceVolume},
    {"SetVoicePosition", SetVoicePosition},
    {"SetVoiceAttenuation", SetVoiceAttenuation},
    {"SetVoiceString", SetVoiceString},
    {"VoiceIsReady", VoiceIsReady},
    {"PlayHitInfoSound", PlayHitInfoSound},
    {"PlayHitEntitySound", PlayHitEntitySound},
    {"PlayHitSurfaceSound", PlayHitSurfaceSound},
    {"CombatMusicSongsLists", CombatMusicSongsLists},
    {"CombatMusicStart", CombatMusicStartFn},
    {"CombatMusicEnd", CombatMusicEndFn},
    {"CombatMusicSetActive", CombatMusicSetActiveFn},
    {"CombatMusicForceNoCombatMusic", CombatMusicForceNoCombatMusicFn},
    {"CombatMusicTimeFade", CombatMusicTimeFadeFn},
    {"CombatMusicMinMusicTimeAfterFade", CombatMusicMinMusicTimeAfterFadeFn},
    {nullptr, nullptr},
};

} // namespace

// Registering through the finite library puts a check in front of every function above: a call
// with an infinite or NaN argument is logged and returns nothing, so these functions need no such
// test.
void LuaOpenSoundLib(lua_State* state) {
    LuaOpenFiniteLibrary(state, "Sound", kSoundFunctions);
}

void LuaInstallSoundLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Sound, LuaOpenSoundLib);
}
