// Music and voice-over streams. Music rotates through three slots so a new
// piece starts while the previous one fades out; voices use eight numbered
// slots (0..5 in the "voice" group with reverb, 6..7 in "story" without)
// that can be placed in the world, faded, labelled and can duck the music.
// The game pause lowers the music to a pause level.
//
// Streams open without blocking; a music stream starts no sooner than 1 s
// after its open. Every wait for a stream is bounded by 5 s of the layer's
// clock, after which the stream is treated as failed.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct FMOD_SOUND;
struct FMOD_CHANNEL;

enum { MUSIC_SLOTS = 3, VOICE_SLOTS = 8, STREAM_NAME_SIZE = 260, VOICE_TEXT_SIZE = 128 };

struct sMusicSlot {
    char name[STREAM_NAME_SIZE] = "";
    FMOD_SOUND* sound = nullptr;
    FMOD_CHANNEL* channel = nullptr;
    float volume = 1.0f, volumeTarget = 1.0f, volumeRate = 1.0f;
    float fade = 1.0f, fadeTarget = 1.0f, fadeRate = 1.0f;
    int loopCount = -1;
    uint32_t openTime = 0; // ms of the layer's clock
    uint32_t lastLoading = 0;
};

struct sVoiceSlot {
    char name[STREAM_NAME_SIZE] = "";
    FMOD_SOUND* sound = nullptr;
    FMOD_CHANNEL* channel = nullptr;
    float volume = 1.0f, volumeTarget = 1.0f, volumeRate = 1.0f;
    float spatial = 0.0f, attenIni = 0.0f, attenEnd = 0.0f;
    V3D position;
    bool duck = false;
    char text[VOICE_TEXT_SIZE] = "";
    uint32_t openTime = 0, lastLoading = 0, playTime = 0;
};

struct sMusicLevels {
    int current = 0;
    float duck = 1.0f, duckTarget = 1.0f, duckSpeed = 1.0f;
    float main = 0.0f; // follows MusicMainVolume
    int duckCounter = 0;
    int openVoices = 0;
    bool paused = false;
};

sMusicSlot& GetMusicSlot(int index); // index 0..2
sVoiceSlot& GetVoiceSlot(int slot); // slot 0..7
sMusicLevels& GetMusicLevels();
// Empties every slot's record (the library's objects must be gone already).
void ResetMusicState();

// Music on the current slot.
bool PlayMusicByName(const char* name);
bool SetMusicPaused(bool paused);
bool ReleaseMusicStreams();
void SetMusicVolumeNow(float volume);
void SetMusicVolumeFade(float volume, float seconds);
void SetMusicLoopCountNow(int count);

// A stream's path through the stream work copy: paths of 128 characters or
// more are left as they are.
void CopyStreamPath(char* path);

// Per frame, inside SoundSystemUpdateAll: starts, fades and releases music,
// follows the duck and main levels, fades and ends voices.
void UpdateMusicStreams(float frameStep, float frameRate);
void UpdateVoiceStreams(float frameStep);
// The game pause's effect on the duck level.
void SetMusicPauseLevel(bool paused);
// Every world step: voices whose text names an object entity follow it.
void PlaceVoicesByEntity();
// Voice slot operations (CSoundFMod forwards to them).
bool VoiceOpen(const char* name, int slot, bool duck);
bool VoicePlay(int slot);
bool VoiceStop(int slot);
bool VoiceRemain(int slot, float& seconds);
bool VoiceSetVolume(int slot, float volume, float time);
bool VoiceSetPosition(int slot, const V3D& position);
bool VoiceSetAttenuation(int slot, float ini, float end);
bool VoiceSetString(int slot, const char* text);
bool VoiceGetString(int slot, char* out, int size);
bool VoiceIsReady(int slot);
// Music slot readiness: 0 ready, 1 loading (also in the first second), 2 error.
int MusicSlotReadiness(int index);
