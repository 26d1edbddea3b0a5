// The numbered streams over the sound system's voice slots (see SoundStreams.h).
#include "Sound/SoundStreams.h"

#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"

#include <string>

namespace {

std::string g_names[VOICE_SLOTS];

bool Valid(int stream) {
    return stream >= 0 && stream < VOICE_SLOTS;
}

} // namespace

bool SoundOpenStream(int stream, const char* file, int flag) {
    if (!Valid(stream)) {
        DebugPrintf("SOUND ERROR: stream %d does not exist (0..%d)\n", stream, VOICE_SLOTS - 1);
        return false;
    }
    g_names[stream] = file ? file : "";
    CSoundSys* sys = GetSoundSys();
    if (!sys || !file || !*file)
        return false;
    // A level without its voice-over is no fault: the stream stays empty.
    char path[STREAM_NAME_SIZE];
    ExpandFileNameTemplate(path, file, "&U&D&N.ogg", int(sizeof(path)));
    if (!DataFileExists(path[0] == '!' ? path + 1 : path)) {
        DebugPrintfCh(DEBUG_CH_DETAIL, "Sound: stream %d has no file '%s'\n", stream, path);
        return false;
    }
    return sys->OpenVoice(file, stream, flag != 0);
}

bool SoundPlayStream(int stream) {
    CSoundSys* sys = GetSoundSys();
    // A slot without a sound "plays" at once; the stream has nothing to play.
    if (!Valid(stream) || !sys || !GetVoiceSlot(stream).sound || !sys->PlayVoice(stream))
        return false;
    DebugPrintf("Sound: stream %d plays '%s'\n", stream, GetVoiceSlot(stream).name);
    return true;
}

bool SoundGetStreamTimeLeft(int stream, float* seconds) {
    float left = 0;
    CSoundSys* sys = GetSoundSys();
    const bool known = Valid(stream) && sys && sys->GetVoiceRemain(stream, left);
    if (seconds)
        *seconds = left;
    return known;
}

const char* SoundStreamName(int stream) {
    return Valid(stream) ? g_names[stream].c_str() : "";
}
