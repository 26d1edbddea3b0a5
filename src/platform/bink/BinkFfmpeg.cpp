// The FFmpeg backend: whatever container libavformat probes (Bink files
// through its Bink demuxer and decoders, our own samples in formats FFmpeg's
// encoders write), decoded by libavcodec into the caller's Y, Cr, Cb (and A)
// planes; libswscale converts other pixel formats. A video without chroma is
// grayscale and gets neutral chroma planes.
//
// Sound tracks are audio streams numbered by the stream's "sound_track" tag
// when it has one, else by the stream id (the Bink demuxer's track ids).
// Audio of the requested tracks is decoded as its packets arrive and handed,
// with the track's volume, to the sound sink; other audio is discarded.
// Frames are decoded in order; a jump seeks back to the key frame before the
// target and decodes forward to it. The frame count is the stream's own, or
// its duration times its rate when the container does not store one.
#include "platform/bink/BinkVideo.h"

#include "Main/Debug/DebugOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace {

// FFmpeg and the hundred libraries it pulls in take longer to map than the
// rest of the program, so they are opened when the first video opens (or
// ahead of it on a thread of their own, PreloadVideoLibraries) rather than
// by the program's start.
#define FFMPEG_FUNCTIONS(X)                                                                                           \
    X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input) X(av_find_best_stream)                 \
    X(av_read_frame) X(av_seek_frame) X(avcodec_alloc_context3) X(avcodec_free_context)                                \
    X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_find_decoder) X(avcodec_send_packet)                   \
    X(avcodec_receive_frame) X(avcodec_flush_buffers) X(av_packet_alloc) X(av_packet_free)                             \
    X(av_packet_unref) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)                                            \
    X(av_frame_get_buffer) X(av_strerror) X(av_pix_fmt_desc_get) X(av_dict_get)                                        \
    X(av_rescale_q) X(av_sample_fmt_is_planar) X(av_get_packed_sample_fmt) X(sws_getCachedContext)                     \
    X(sws_scale) X(sws_freeContext)

// One pointer for each name in the list above, typed from FFmpeg's own header declaration, so a
// call through the table is checked like a direct one. A function used below has to be in that
// list, or g_ff has no member for it.
struct FfmpegCalls {
#define FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    FFMPEG_FUNCTIONS(FFMPEG_POINTER)
#undef FFMPEG_POINTER
};

FfmpegCalls g_ff;
// Shared by the preload thread and the first open: whichever comes first loads, and the other
// waits for it to end.
std::once_flag g_ffOnce;
// Why the libraries are missing; empty once they are loaded.
char g_ffError[256];

// Copies the text, since the string from dlerror may be overwritten by a later call; anything past
// 255 characters is cut.
void SetFfmpegError(const char* why) {
    std::snprintf(g_ffError, sizeof(g_ffError), "%s", why);
}

// Runs once per process, so a failure is final: later opens report the same text without trying
// again. The library handles are not closed, because the pointers in g_ff lead into them.
void LoadFfmpeg() {
    // The names carry the major versions of the headers compiled against. The code below reads
    // fields of AVFrame, AVStream and others directly, and their layout is only kept within a
    // major version.
    const char* const names[] = {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                                 "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                 "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                 "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
    void* handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, rather than in
        // the middle of a decode. RTLD_LOCAL keeps the symbols out of the global scope, so they
        // are looked up through the handles.
        handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            SetFfmpegError(why ? why : names[i]);
            return;
        }
    }
    // Filled aside and copied to g_ff only when complete, so a missing function leaves the whole
    // table null instead of half set.
    FfmpegCalls calls;
    auto find = [&handles](const char* name) -> void* {
        for (void* h : handles)
            if (void* f = dlsym(h, name))
                return f;
        return nullptr;
    };
// The return in this macro leaves LoadFfmpeg itself, with the first missing name as the error.
#define FFMPEG_FIND(name)                                                                                              \
    calls.name = reinterpret_cast<decltype(calls.name)>(find(#name));                                                  \
    if (!calls.name) {                                                                                                 \
        SetFfmpegError("no " #name " in the FFmpeg libraries");                                                        \
        return;                                                                                                        \
    }
    FFMPEG_FUNCTIONS(FFMPEG_FIND)
#undef FFMPEG_FIND
    g_ff = calls;
}

// The error when the libraries did not load; nullptr once they are ready.
const char* FfmpegMissing() {
    // call_once also makes the loader's writes visible to each caller that returns from it, which
    // is why g_ff and g_ffError are read without a lock.
    std::call_once(g_ffOnce, LoadFfmpeg);
    return g_ffError[0] ? g_ffError : nullptr;
}

// A plain record that is copied into m_audio; it does not free its decoder, the destructor of
// FfmpegVideo does.
struct AudioStream {
    int stream = -1;
    AVCodecContext* decoder = nullptr;
    uint32_t slot = 0; // index into the track table
};

// Copies the part that picture, plane size and pitch have in common, row by row because the two
// pitches may differ. A picture 321 wide in a plane 322 wide copies 321 bytes a row and leaves the
// last column as it was. The source pitch is signed, as FFmpeg allows negative line sizes for
// pictures stored bottom-up.
void CopyPlane(const BINKPLANE& plane, const uint8_t* src, int srcPitch, uint32_t width, uint32_t height,
               uint32_t maxWidth, uint32_t maxHeight) {
    if (!plane.Allocate || !plane.Buffer || !src)
        return;
    uint32_t w = width < maxWidth ? width : maxWidth;
    uint32_t h = height < maxHeight ? height : maxHeight;
    if (w > plane.BufferPitch)
        w = plane.BufferPitch;
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(plane.Buffer) + size_t(y) * plane.BufferPitch, src + ptrdiff_t(y) * srcPitch,
                    w);
}

// Covers the full plane size rather than the picture's, cut to the pitch so that a row never runs
// into the next.
void FillPlane(const BINKPLANE& plane, uint32_t width, uint32_t height, uint8_t value) {
    if (!plane.Allocate || !plane.Buffer)
        return;
    uint32_t w = width < plane.BufferPitch ? width : plane.BufferPitch;
    for (uint32_t y = 0; y < height; ++y)
        std::memset(static_cast<uint8_t*>(plane.Buffer) + size_t(y) * plane.BufferPitch, value, w);
}

// One sample of any planar or packed format as a float.
float SampleAt(const AVFrame* f, int format, int channel, int index, int channels) {
    bool planar = g_ff.av_sample_fmt_is_planar(AVSampleFormat(format)) != 0;
    // Planar audio has one buffer per channel. extended_data is used because data only has room
    // for a fixed number of channels.
    const uint8_t* base = planar ? f->extended_data[channel] : f->extended_data[0];
    // Packed samples are interleaved: in stereo, channel 1 of sample 3 lies at 3 * 2 + 1 = 7.
    int at = planar ? index : index * channels + channel;
    // Mapping to the packed twin lets one case serve both layouts of a sample type.
    switch (g_ff.av_get_packed_sample_fmt(AVSampleFormat(format))) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255 becomes about
        // 0.992.
        return (float(base[at]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
        return float(reinterpret_cast<const int16_t*>(base)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return float(reinterpret_cast<const int32_t*>(base)[at]) / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(base)[at];
    case AV_SAMPLE_FMT_DBL:
        return float(reinterpret_cast<const double*>(base)[at]);
    default:
        // Other sample types come out as silence, yet still count as decoded samples.
        return 0.0f;
    }
}

// One open file. Open fills info and lists the audio streams in the track table; the shared code
// then replaces that table with the requested tracks, and the first DecodeFrame opens the audio
// decoders for them. The packet, the frames and the sample buffer are reused from call to call, so
// only one decode may run on an object at a time.
class FfmpegVideo final : public BinkVideo {
public:
    // Also cleans up after an Open that failed half way: FFmpeg's free functions accept pointers
    // that are still null.
    ~FfmpegVideo() override {
        for (AudioStream& a : m_audio)
            g_ff.avcodec_free_context(&a.decoder);
        g_ff.avcodec_free_context(&m_video);
        g_ff.sws_freeContext(m_sws);
        g_ff.av_frame_free(&m_frame);
        g_ff.av_frame_free(&m_converted);
        g_ff.av_frame_free(&m_audioFrame);
        g_ff.av_packet_free(&m_packet);
        g_ff.avformat_close_input(&m_format);
    }

    // On failure it just returns false and leaves what was already allocated to the destructor.
    bool Open(const char* path) {
        int r = g_ff.avformat_open_input(&m_format, path, nullptr, nullptr);
        if (r < 0) {
            char why[AV_ERROR_MAX_STRING_SIZE];
            g_ff.av_strerror(r, why, sizeof(why));
            DebugPrintf("WARNING : video \"%s\" does not open: %s\n", path, why);
            return false;
        }
        if (g_ff.avformat_find_stream_info(m_format, nullptr) < 0) {
            DebugPrintf("WARNING : video \"%s\": no stream information\n", path);
            return false;
        }
        const AVCodec* codec = nullptr;
        m_stream = g_ff.av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec) {
            DebugPrintf("WARNING : video \"%s\" holds no video stream we can decode\n", path);
            return false;
        }
        AVStream* st = m_format->streams[m_stream];
        m_video = g_ff.avcodec_alloc_context3(codec);
        if (!m_video || g_ff.avcodec_parameters_to_context(m_video, st->codecpar) < 0) {
            DebugPrintf("WARNING : video \"%s\": decoder set-up failed\n", path);
            return false;
        }
        // Decoding stays on the thread that calls DecodeFrame, with no worker threads that could
        // outlive the close.
        m_video->thread_count = 1;
        if (g_ff.avcodec_open2(m_video, codec, nullptr) < 0) {
            DebugPrintf("WARNING : video \"%s\": decoder does not open\n", path);
            return false;
        }
        // Checked before the sizes become unsigned, where a negative one would turn huge; the
        // upper bound also limits the planes the shared code sizes from them.
        if (m_video->width <= 0 || m_video->height <= 0 || m_video->width > 16384 || m_video->height > 16384) {
            DebugPrintf("WARNING : video \"%s\" has no usable picture size\n", path);
            return false;
        }
        m_frame = g_ff.av_frame_alloc();
        m_converted = g_ff.av_frame_alloc();
        m_audioFrame = g_ff.av_frame_alloc();
        m_packet = g_ff.av_packet_alloc();
        if (!m_frame || !m_converted || !m_audioFrame || !m_packet)
            return false;

        info.width = uint32_t(m_video->width);
        info.height = uint32_t(m_video->height);
        // The average rate is preferred, then FFmpeg's guess, then 25. It stays a fraction so that
        // a rate such as 30000/1001 is not rounded: the shared clock makes 33366 microseconds a
        // frame of it.
        AVRational rate =
            st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{25, 1};
        info.rate = uint32_t(rate.num);
        info.rateDiv = uint32_t(rate.den);
        m_rate = rate;
        int64_t frames = st->nb_frames;
        // Zero here means that the container does not say. The stream's duration is tried before
        // the file's, and rounding absorbs small errors: 10.01 seconds at 30000/1001 gives 300
        // frames.
        if (frames <= 0) {
            double seconds = 0;
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
                seconds = double(st->duration) * av_q2d(st->time_base);
            else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
                seconds = double(m_format->duration) / AV_TIME_BASE;
            frames = int64_t(std::lround(seconds * av_q2d(rate)));
        }
        // At least one frame, since the shared code only decodes numbers from 1 to the count and a
        // jump is clamped to the count.
        if (frames <= 0)
            frames = 1;
        info.frames = uint32_t(frames > 0x7FFFFFFF ? 0x7FFFFFFF : frames);
        // In the stream's time base; Seek adds it because the first picture need not have
        // timestamp 0.
        m_start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

        const AVPixFmtDescriptor* desc = g_ff.av_pix_fmt_desc_get(m_video->pix_fmt);
        if (desc) {
            // One component is plain gray and two are gray with alpha. Both count as grayscale,
            // and the alpha is then dropped, because Store converts such pictures to a format
            // without an alpha plane.
            info.grayscale = desc->nb_components < 3;
            info.alpha = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0 && !info.grayscale;
        }
        OpenAudio();
        return true;
    }

    bool DecodeFrame(uint32_t frame, const BINKFRAMEPLANESET& set, const BINKFRAMEBUFFERS& sizes) override {
        // Playing in order never seeks. Any other number does, including the return to frame 1 of
        // a looping video.
        if (frame != m_next && !Seek(frame))
            return false;
        if (!NextPicture())
            return false;
        // Advanced before Store, because the picture has left the decoder whether or not it can be
        // stored.
        m_next = frame + 1;
        return Store(set, sizes);
    }

private:
    void OpenAudio() {
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            AVStream* st = m_format->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
                // Further video streams, subtitles and the like are dropped by the demuxer, so
                // their packets do not reach NextPicture.
                if (int(i) != m_stream)
                    st->discard = AVDISCARD_ALL;
                continue;
            }
            long number = st->id;
            if (AVDictionaryEntry* tag = g_ff.av_dict_get(st->metadata, "sound_track", nullptr, 0)) {
                char* end = nullptr;
                long parsed = std::strtol(tag->value, &end, 10);
                // A tag without leading digits or with a negative number is ignored and the stream
                // id stands; "12abc" counts as 12.
                if (end != tag->value && parsed >= 0)
                    number = parsed;
            }
            // Reported to the shared code, which keeps only the requested tracks.
            if (trackCount < uint32_t(BINK_MAX_TRACKS)) {
                tracks[trackCount].number = uint32_t(number);
                tracks[trackCount].present = true;
                // Same index as the track table entry, which OpenFfmpegVideo later copies to
                // m_trackNumbers. Audio streams beyond the table's size are not recorded and so
                // stay discarded.
                m_trackStream[trackCount] = int(i);
                ++trackCount;
            }
        }
    }

    // The shared code has merged the track table by now; open decoders for
    // the requested tracks that exist, and drop the other audio.
    void BindAudio() {
        // Set first, so the binding is tried once per video even if a decoder fails to open.
        m_audioBound = true;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            AVStream* st = m_format->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            // All audio is switched off here, then switched on again below for each stream that
            // gets a decoder.
            st->discard = AVDISCARD_ALL;
        }
        for (uint32_t slot = 0; slot < trackCount; ++slot) {
            if (!tracks[slot].present)
                continue;
            int stream = -1;
            // Unused entries have number 0 and stream -1, so without the stream test they would
            // match a request for track 0. If two streams share a number, the later one wins.
            for (int k = 0; k < BINK_MAX_TRACKS; ++k)
                if (m_trackNumbers[k] == tracks[slot].number && m_trackStream[k] >= 0)
                    stream = m_trackStream[k];
            if (stream < 0)
                continue;
            AVStream* st = m_format->streams[stream];
            const AVCodec* codec = g_ff.avcodec_find_decoder(st->codecpar->codec_id);
            AudioStream a;
            a.stream = stream;
            a.slot = slot;
            a.decoder = codec ? g_ff.avcodec_alloc_context3(codec) : nullptr;
            if (a.decoder)
                a.decoder->thread_count = 1; // no decoder threads of FFmpeg's own to outlive the close
            if (!a.decoder || g_ff.avcodec_parameters_to_context(a.decoder, st->codecpar) < 0 ||
                g_ff.avcodec_open2(a.decoder, codec, nullptr) < 0) {
                g_ff.avcodec_free_context(&a.decoder);
                // From here on BinkTrackHasSound answers false for this track, though it may have
                // answered true before the first decode.
                tracks[slot].present = false;
                continue;
            }
            st->discard = AVDISCARD_DEFAULT;
            m_audio.push_back(a);
        }
    }

    void DecodeAudio(AudioStream& a, const AVPacket* packet) {
        if (g_ff.avcodec_send_packet(a.decoder, packet) < 0)
            return;
        // A packet may give no frame or several; taking them all leaves the decoder ready for the
        // next packet.
        while (g_ff.avcodec_receive_frame(a.decoder, m_audioFrame) == 0) {
            BinkTrackState& t = tracks[a.slot];
            int channels = m_audioFrame->ch_layout.nb_channels;
            int count = m_audioFrame->nb_samples;
            if (sink && channels > 0 && count > 0) {
                // The buffer is overwritten by the next audio frame, so a sink that needs the
                // samples after its call has to copy them.
                m_samples.resize(size_t(channels) * size_t(count));
                for (int s = 0; s < count; ++s)
                    for (int c = 0; c < channels; ++c)
                        m_samples[size_t(s) * channels + c] =
                            SampleAt(m_audioFrame, m_audioFrame->format, c, s, channels);
                // Runs on whichever thread decodes the video. The volume is passed along, not
                // applied to the samples, and is read anew for each frame, so a change takes
                // effect from the next one.
                sink(t.number, m_samples.data(), count, channels, m_audioFrame->sample_rate, t.volume.load(), sinkUser);
            }
            // Counted per channel and with or without a sink: 1024 stereo sample frames add 1024,
            // not 2048.
            if (count > 0)
                t.samples += uint64_t(count);
            g_ff.av_frame_unref(m_audioFrame);
        }
    }

    // The next picture in decode order into m_frame; false at the end of the
    // data or on an error that leaves no picture.
    bool NextPicture() {
        if (!m_audioBound)
            BindAudio();
        // Asks the decoder first and reads a packet only when it wants more input, as one packet
        // need not yield exactly one picture.
        for (;;) {
            g_ff.av_frame_unref(m_frame);
            int r = g_ff.avcodec_receive_frame(m_video, m_frame);
            if (r == 0) {
                int64_t pts = m_frame->best_effort_timestamp;
                // After a seek the decoder starts at an earlier key frame, and the pictures before
                // the target are only decoded because later ones depend on them. A picture without
                // a timestamp cannot be compared and is taken as it is.
                if (m_skipBefore != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < m_skipBefore)
                    continue;
                m_skipBefore = AV_NOPTS_VALUE;
                return true;
            }
            // EAGAIN alone means that input is needed. Once drained there is none left to give, so
            // this ends the loop.
            if (r != AVERROR(EAGAIN) || m_drained)
                return false;
            r = g_ff.av_read_frame(m_format, m_packet);
            if (r < 0) {
                // The null packet makes the decoder give out the pictures it still holds back for
                // reordering; without it the last frames would be lost. A read error is handled
                // like the end of the file.
                g_ff.avcodec_send_packet(m_video, nullptr);
                m_drained = true;
                continue;
            }
            if (m_packet->stream_index == m_stream) {
                // A damaged packet is dropped; the decoder goes on with the next.
                g_ff.avcodec_send_packet(m_video, m_packet);
            } else {
                // Audio is decoded on the way to the next picture, so sound advances only as video
                // frames are asked for.
                for (AudioStream& a : m_audio)
                    if (a.stream == m_packet->stream_index)
                        DecodeAudio(a, m_packet);
            }
            g_ff.av_packet_unref(m_packet);
        }
    }

    bool Seek(uint32_t frame) {
        AVStream* st = m_format->streams[m_stream];
        // Frame 26 at 25 frames a second with a time base of 1/1000 is 25 frames in, so 1000 units
        // after m_start.
        int64_t target = m_start + g_ff.av_rescale_q(int64_t(frame) - 1, av_inv_q(m_rate), st->time_base);
        // If the target cannot be reached, it goes back to the start; the target still stands, so
        // NextPicture decodes forward to it from there.
        if (g_ff.av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
            g_ff.av_seek_frame(m_format, m_stream, m_start, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops pictures of the old position and lets a drained decoder accept packets again,
        // which is why m_drained is cleared with it.
        g_ff.avcodec_flush_buffers(m_video);
        for (AudioStream& a : m_audio)
            g_ff.avcodec_flush_buffers(a.decoder);
        m_drained = false;
        // For frame 1 nothing is skipped: the first picture that comes out is taken, whatever its
        // timestamp.
        m_skipBefore = frame > 1 ? target : AV_NOPTS_VALUE;
        return true;
    }

    bool Store(const BINKFRAMEPLANESET& set, const BINKFRAMEBUFFERS& sizes) {
        const AVFrame* src = m_frame;
        AVPixelFormat want = info.grayscale ? AV_PIX_FMT_GRAY8 : info.alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
        if (src->width != m_video->width || src->height != m_video->height)
            return false; // a size change mid-stream does not fit the planes
        if (AVPixelFormat(src->format) != want) {
            // The call returns the same context while the parameters match, else frees it and
            // makes a new one. The result therefore has to replace m_sws even when it is null.
            m_sws = g_ff.sws_getCachedContext(m_sws, src->width, src->height, AVPixelFormat(src->format), src->width,
                                         src->height, want, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!m_sws)
                return false;
            if (m_converted->width != src->width || m_converted->height != src->height || m_converted->format != want) {
                // Unreferencing also resets the size and format fields, so they are set after it;
                // av_frame_get_buffer needs them to size the planes.
                g_ff.av_frame_unref(m_converted);
                m_converted->width = src->width;
                m_converted->height = src->height;
                m_converted->format = want;
                if (g_ff.av_frame_get_buffer(m_converted, 0) < 0)
                    return false;
            }
            g_ff.sws_scale(m_sws, src->data, src->linesize, 0, src->height, m_converted->data, m_converted->linesize);
            src = m_converted;
        }
        uint32_t w = uint32_t(src->width), h = uint32_t(src->height);
        CopyPlane(set.YPlane, src->data[0], src->linesize[0], w, h, sizes.YABufferWidth, sizes.YABufferHeight);
        // Chroma is rounded up for odd sizes: 321 gives 161, which matches the plane width of 322
        // / 2.
        uint32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
        if (info.grayscale) {
            // Written at each decode, since the caller may point to other buffers between frames.
            FillPlane(set.cRPlane, sizes.cRcBBufferWidth, sizes.cRcBBufferHeight, 128);
            FillPlane(set.cBPlane, sizes.cRcBBufferWidth, sizes.cRcBBufferHeight, 128);
        } else {
            // FFmpeg keeps Cb in plane 1 and Cr in plane 2, while the plane set lists Cr first;
            // mixing them up would swap blue and red.
            CopyPlane(set.cBPlane, src->data[1], src->linesize[1], cw, ch, sizes.cRcBBufferWidth,
                      sizes.cRcBBufferHeight);
            CopyPlane(set.cRPlane, src->data[2], src->linesize[2], cw, ch, sizes.cRcBBufferWidth,
                      sizes.cRcBBufferHeight);
        }
        if (info.alpha)
            CopyPlane(set.APlane, src->data[3], src->linesize[3], w, h, sizes.YABufferWidth, sizes.YABufferHeight);
        return true;
    }

public:
    // The file's audio streams by track number (the table OpenAudio filled
    // before the shared code replaced it with the requested tracks).
    int m_trackStream[BINK_MAX_TRACKS];
    // Entry k names the track carried by stream m_trackStream[k]. Public because OpenFfmpegVideo
    // fills both arrays.
    uint32_t m_trackNumbers[BINK_MAX_TRACKS];

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    SwsContext* m_sws = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_converted = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVPacket* m_packet = nullptr;
    std::vector<AudioStream> m_audio;
    std::vector<float> m_samples;
    AVRational m_rate{25, 1};
    int m_stream = -1;
    int64_t m_start = 0;
    // Pictures with an earlier timestamp are dropped; AV_NOPTS_VALUE means that none are.
    int64_t m_skipBefore = AV_NOPTS_VALUE;
    // The frame the decoder yields without a seek.
    uint32_t m_next = 1;
    bool m_drained = false;
    bool m_audioBound = false;
};

// The preload thread. A thread still mapping libraries while the program
// exits races the C library's and the leak checker's teardown, so it is
// joined at the latest when this goes at exit.
struct Preload {
    std::mutex lock;
    std::thread thread;
    ~Preload() { Join(); }
    bool Join() {
        // Held during the join, so a preload or a second join meanwhile waits until loading ends.
        // The preload thread does not take this lock and cannot block the join.
        std::lock_guard<std::mutex> guard(lock);
        if (thread.joinable()) {
            thread.join();
            BinkCountThread(-1);
        }
        return true;
    }
};
Preload g_preload;

} // namespace

void PreloadVideoLibraries() {
    std::lock_guard<std::mutex> guard(g_preload.lock);
    // Stays true after the thread has finished, until it is joined, so repeated calls start no
    // second thread.
    if (g_preload.thread.joinable())
        return;
    // Counted before the start, so that BinkLiveThreads does not miss a thread already running;
    // taken back if the start throws.
    BinkCountThread(+1);
    try {
        // The result is dropped here: a failure stays in g_ffError and is logged by each open that
        // meets it.
        g_preload.thread = std::thread([] { FfmpegMissing(); });
    } catch (...) {
        BinkCountThread(-1);
        DebugPrintf("WARNING : the video libraries are loaded when the first video opens\n");
    }
}

bool JoinVideoLibraryPreload() {
    return g_preload.Join();
}

std::unique_ptr<BinkVideo> OpenFfmpegVideo(const char* path) {
    if (const char* missing = FfmpegMissing()) {
        DebugPrintf("WARNING : video \"%s\" does not open: FFmpeg is missing (%s)\n", path, missing);
        return nullptr;
    }
    auto v = std::make_unique<FfmpegVideo>();
    // Has to come before Open, which records the stream of each audio track in m_trackStream.
    for (int k = 0; k < BINK_MAX_TRACKS; ++k) {
        v->m_trackStream[k] = -1;
        v->m_trackNumbers[k] = 0;
    }
    if (!v->Open(path))
        return nullptr;
    // Saved now because BinkOpen overwrites the track table with the requested tracks as soon as
    // it has the video; BindAudio needs the file's own numbers to find the streams again.
    for (uint32_t k = 0; k < v->trackCount; ++k)
        v->m_trackNumbers[k] = v->tracks[k].number;
    return v;
}
