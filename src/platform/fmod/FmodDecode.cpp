// Samples decoded whole from a memory image through libsndfile's virtual I/O
// (WAV, Ogg Vorbis and whatever else it reads); reads stay inside the image.
#include "platform/fmod/FmodInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

struct MemoryImage {
    const char* data;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t ImageLength(void* user) {
    return static_cast<MemoryImage*>(user)->size;
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
    MemoryImage* m = static_cast<MemoryImage*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = m->at + offset;
    else if (whence == SEEK_END)
        to = m->size + offset;
    if (to < 0 || to > m->size)
        return -1;
    m->at = to;
    return m->at;
}

sf_count_t ImageRead(void* out, sf_count_t count, void* user) {
    MemoryImage* m = static_cast<MemoryImage*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->at));
    if (n > 0)
        std::memcpy(out, m->data + m->at, size_t(n));
    m->at += n;
    return n;
}

sf_count_t ImageWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t ImageTell(void* user) {
    return static_cast<MemoryImage*>(user)->at;
}

// Longest sample we decode whole (ten minutes at 48 kHz stereo).
constexpr sf_count_t kMaxSamples = sf_count_t(48000) * 600 * 2;
// Frames decoded at a time.
constexpr sf_count_t kDecodeBlockFrames = 65536;

} // namespace

namespace fmodlayer {

FMOD_RESULT DecodeSound(const char* data, size_t size, FMOD_SOUND& out) {
    MemoryImage image{data, sf_count_t(size), 0};
    SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
    return DecodeVirtual(&io, &image, out);
}

FMOD_RESULT DecodeVirtual(void* ioPtr, void* user, FMOD_SOUND& out) {
    SF_VIRTUAL_IO& io = *static_cast<SF_VIRTUAL_IO*>(ioPtr);
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, user);
    if (!file)
        return FMOD_ERR_FORMAT;
    FMOD_RESULT result = FMOD_OK;
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 || info.samplerate > 192000 ||
        info.frames <= 0 || info.frames > kMaxSamples / info.channels) {
        result = FMOD_ERR_FORMAT;
    } else {
        out.channels = info.channels;
        out.rate = info.samplerate;
        // The header's frame count is only a claim: the samples grow with
        // what really decodes, so a short file never takes the memory of a
        // long one.
        const size_t channels = size_t(info.channels);
        sf_count_t got = 0;
        while (got < info.frames) {
            const sf_count_t want = std::min<sf_count_t>(kDecodeBlockFrames, info.frames - got);
            out.pcm.resize(size_t(got + want) * channels);
            const sf_count_t n = sf_readf_short(file, out.pcm.data() + size_t(got) * channels, want);
            if (n <= 0)
                break;
            got += n;
            if (n < want)
                break;
        }
        if (got <= 0) {
            result = FMOD_ERR_FILE_BAD;
        } else {
            out.frames = got;
            out.pcm.resize(size_t(got) * size_t(info.channels));
            const int major = info.format & SF_FORMAT_TYPEMASK;
            out.type = major == SF_FORMAT_WAV ? FMOD_SOUND_TYPE_WAV
                       : major == SF_FORMAT_OGG ? FMOD_SOUND_TYPE_OGGVORBIS
                                                : FMOD_SOUND_TYPE_UNKNOWN;
        }
    }
    sf_close(file);
    return result;
}

} // namespace fmodlayer
