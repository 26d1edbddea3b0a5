// Fuzz target: a sound file (WAV, Ogg Vorbis or anything else the decoder
// is offered) decoded from memory the way the game loads its samples. The
// first input byte picks the type the caller suggests.
#include "platform/fmod/FmodEx.h"

#include <cstdint>
#include <cstring>

// libvorbis (under libsndfile) leaks its stream state on some damaged Ogg
// headers; the leak is the system library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FMOD_SYSTEM* system = [] {
        FMOD_SYSTEM* s = nullptr;
        FMOD_System_Create(&s);
        return s;
    }();
    if (!system || size < 2)
        return 0;
    static const int kTypes[] = {FMOD_SOUND_TYPE_UNKNOWN, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_TYPE_OGGVORBIS};
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = unsigned(size - 1);
    info.suggestedsoundtype = kTypes[data[0] % 3];
    FMOD_SOUND* sound = nullptr;
    if (FMOD_System_CreateSound(system, reinterpret_cast<const char*>(data + 1),
                                FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_SOFTWARE | FMOD_2D, &info,
                                &sound) == FMOD_OK &&
        sound) {
        unsigned length = 0;
        FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS);
        FMOD_Sound_Release(sound);
    }
    return 0;
}
