// The numbered streams keep their file names; nothing plays yet.
#include "Sound/SoundStreams.h"

#include <string>

namespace {
// Remembers the last file name requested for each of eight streams without playing anything:
// opening a valid stream only stores its name, while play and time queries report failure.
std::string g_names[8];
}

bool SoundOpenStream(int stream, const char* file, int) {
    if (stream < 0 || stream >= 8)
        return false;
    g_names[stream] = file ? file : "";
    return true;
}

bool SoundPlayStream(int) {
    return false;
}

bool SoundGetStreamTimeLeft(int, float* seconds) {
    if (seconds)
        *seconds = 0;
    return false;
}

const char* SoundStreamName(int stream) {
    return stream >= 0 && stream < 8 ? g_names[stream].c_str() : "";
}
