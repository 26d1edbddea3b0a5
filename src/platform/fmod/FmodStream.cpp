// Streams: opened from a path (a region of a file for pack entries) or
// through the caller's file callbacks, decoded by libsndfile on the layer's
// worker thread when the open is non-blocking. A decoded stream then plays
// like a sample; its open state tells the caller when it is ready.
// Also the wave data of the output and of a group, taken from what the
// channels play at their positions.
#include "platform/fmod/FmodInternal.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/thread/Thread.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

using namespace fmodlayer;

namespace {

// While this is true, WorkerMain returns before taking a job, so queued opens stay in the loading
// state. StreamSettle checks it too, because waiting for a held open could not succeed.
bool g_hold = false;

// Where an open job reads from: a file region or the caller's callbacks.
struct StreamSource {
    FILE* file = nullptr;
    // `at` counts from the start of the region, not of the file. With base 4096 and at 100 the
    // next byte read from the file is number 4196.
    sf_count_t base = 0, size = 0, at = 0;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    void* handle = nullptr;
    void* user = nullptr;
    bool failed = false;

    // `close` is set after useropen has succeeded, so a source deleted on a failed open makes no
    // close call.
    ~StreamSource() {
        if (file)
            std::fclose(file);
        if (close)
            close(handle, user);
    }
};

// Reports the region's length, so a pack entry looks to libsndfile like a complete file of its
// own.
sf_count_t SrcLength(void* u) {
    return static_cast<StreamSource*>(u)->size;
}

// Turns the three seek origins into a region position first. With size 1000, SEEK_END and offset
// -200 give 800.
sf_count_t SrcSeek(sf_count_t offset, int whence, void* u) {
    StreamSource* s = static_cast<StreamSource*>(u);
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = s->at + offset;
    else if (whence == SEEK_END)
        to = s->size + offset;
    // The end itself is a valid target; one past it is not. A refused or failed seek leaves `at`
    // as it was.
    if (to < 0 || to > s->size)
        return -1;
    if (s->file) {
        if (std::fseek(s->file, long(s->base + to), SEEK_SET) != 0)
            return -1;
    } else if (s->seek(s->handle, unsigned(to), s->user) != FMOD_OK) {
        return -1;
    }
    s->at = to;
    return to;
}

// Reads from wherever the last seek or read left the source, without seeking again, so the real
// file position and `at` must stay in step.
sf_count_t SrcRead(void* out, sf_count_t count, void* u) {
    StreamSource* s = static_cast<StreamSource*>(u);
    // Stops at the region's end so that a decoder reading ahead gets no bytes of the next pack
    // entry. With size 1000, at 900 and count 512 this asks for 100.
    const sf_count_t want = std::max<sf_count_t>(0, std::min(count, s->size - s->at));
    if (want == 0)
        return 0;
    sf_count_t got = 0;
    if (s->file) {
        got = sf_count_t(std::fread(out, 1, size_t(want), s->file));
    } else {
        unsigned n = 0;
        const FMOD_RESULT r = s->read(s->handle, out, unsigned(want), &n, s->user);
        // An end-of-file result may still have delivered bytes, so its count is kept; other errors
        // count as nothing read.
        if (r != FMOD_OK && r != FMOD_ERR_FILE_EOF)
            n = 0;
        // A callback that reports more than was asked for must not push `at` past the size.
        got = std::min<sf_count_t>(sf_count_t(n), want);
    }
    s->at += got;
    return got;
}

// Fills the write slot of SF_VIRTUAL_IO; streams are read only, so it accepts no bytes.
sf_count_t SrcWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t SrcTell(void* u) {
    return static_cast<StreamSource*>(u)->at;
}

// Owned by the queue, then by whoever takes it out, who deletes the source and the job. The sound
// is borrowed and can be released while the job runs; `cancelled` tells the worker not to touch it
// then.
struct StreamJob {
    FMOD_SOUND* sound = nullptr;
    StreamSource* source = nullptr;
    bool cancelled = false;
};

// Decodes one job's source into its sound; the caller holds no lock.
FMOD_RESULT DecodeJob(StreamJob& job, FMOD_SOUND& into) {
    SF_VIRTUAL_IO io{SrcLength, SrcSeek, SrcRead, SrcWrite, SrcTell};
    return DecodeVirtual(&io, job.source, into);
}

// Moves a finished decode into the sound the caller already holds. On failure the sound's data
// stays as it was and just the open state changes.
void Publish(FMOD_SOUND& sound, FMOD_SOUND& decoded, FMOD_RESULT r) {
    if (r == FMOD_OK) {
        // Counts the difference, since the swap hands the old samples to `decoded`, which frees
        // them. One second of 44100 Hz stereo is 88200 samples, so 176400 bytes.
        CountSoundMemory((int64_t(decoded.pcm.size()) - int64_t(sound.pcm.size())) * int64_t(sizeof(int16_t)));
        sound.pcm.swap(decoded.pcm);
        sound.channels = decoded.channels;
        sound.rate = decoded.rate;
        sound.frames = decoded.frames;
        sound.type = decoded.type;
    }
    // Must come last: the release store pairs with the acquire loads of the open state, so a
    // thread that sees READY also sees the samples and format written above.
    sound.openState.store(r == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR, std::memory_order_release);
}

} // namespace

// `lock` guards the queue, `running` and the `cancelled` flag of the running job. It is not held
// during a decode.
struct StreamWorker {
    CThread thread;
    std::mutex lock;
    std::deque<StreamJob*> queue;
    StreamJob* running = nullptr;
    bool started = false;
};

namespace {

// Works the queue until it is empty or held, then returns. Queue and FMOD_Debug_HoldStreamOpens
// call Go to have it look again.
void WorkerMain(CThread* t) {
    StreamWorker* w = static_cast<StreamWorker*>(t->GetUserData());
    for (;;) {
        StreamJob* job = nullptr;
        {
            std::lock_guard<std::mutex> g(w->lock);
            if (g_hold || w->queue.empty())
                return;
            job = w->queue.front();
            w->queue.pop_front();
            // Set under the same lock as the pop, so StreamForget finds a job either in the queue
            // or here, with no gap between.
            w->running = job;
        }
        // Decoding goes into a local sound because the job's own may be released meanwhile.
        FMOD_SOUND decoded;
        const FMOD_RESULT r = DecodeJob(*job, decoded);
        // Closes the file, or calls the caller's close callback, before the lock is taken again.
        delete job->source;
        job->source = nullptr;
        std::lock_guard<std::mutex> g(w->lock);
        // The flag is tested under the lock that StreamForget takes, so the sound cannot be
        // deleted between this test and the publish.
        if (!job->cancelled)
            Publish(*job->sound, decoded, r);
        w->running = nullptr;
        delete job;
    }
}

// Takes ownership of the job. The worker and its thread are made on the first non-blocking open.
void Queue(FMOD_SYSTEM& s, StreamJob* job) {
    if (!s.worker)
        s.worker = new StreamWorker;
    StreamWorker* w = s.worker;
    if (!w->started) {
        w->started = w->thread.Start("FmodStream", WorkerMain, w);
        if (!w->started) { // no thread: open in place
            FMOD_SOUND decoded;
            // `decoded` is passed by reference, so Publish sees the finished decode whichever
            // argument is evaluated first.
            Publish(*job->sound, decoded, DecodeJob(*job, decoded));
            delete job->source;
            delete job;
            return;
        }
    }
    {
        std::lock_guard<std::mutex> g(w->lock);
        w->queue.push_back(job);
    }
    // Go follows the push, so the woken worker finds the job, and comes after the lock is dropped,
    // so it need not wait for it.
    w->thread.Go();
}

// The system that last opened a stream; FMOD_Debug_HoldStreamOpens takes no system and finds the
// worker through this.
FMOD_SYSTEM* g_lastSystem = nullptr;

} // namespace

namespace fmodlayer {

// Drops waiting jobs, marks their sounds as failed, then ends the thread. A decode under way runs
// to its end, but its result is discarded.
void StreamWorkerStop(FMOD_SYSTEM& s) {
    if (g_lastSystem == &s)
        g_lastSystem = nullptr;
    StreamWorker* w = s.worker;
    if (!w)
        return;
    {
        std::lock_guard<std::mutex> g(w->lock);
        for (StreamJob* job : w->queue) {
            job->sound->openState.store(FMOD_OPENSTATE_ERROR);
            delete job->source;
            delete job;
        }
        w->queue.clear();
        // A job that is already cancelled may point to a released sound, so its sound is left
        // alone.
        if (w->running && !w->running->cancelled) {
            w->running->cancelled = true;
            w->running->sound->openState.store(FMOD_OPENSTATE_ERROR);
        }
    }
    // The lock is free by now, since the worker needs it to finish its current job; stopping the
    // thread while holding it could hang.
    if (w->started)
        w->thread.Stop();
    delete w;
    s.worker = nullptr;
}

// Must run before a stream sound is deleted. Once it returns, no job will write to that sound.
void StreamForget(FMOD_SYSTEM& s, FMOD_SOUND* sound) {
    StreamWorker* w = s.worker;
    if (!w)
        return;
    std::lock_guard<std::mutex> g(w->lock);
    for (auto it = w->queue.begin(); it != w->queue.end();) {
        if ((*it)->sound == sound) {
            delete (*it)->source;
            delete *it;
            it = w->queue.erase(it);
        } else {
            ++it;
        }
    }
    if (w->running && w->running->sound == sound)
        w->running->cancelled = true;
}

// Acts when a clock is installed: polls up to 10000 times with 1 ms sleeps, so at least ten
// seconds, then lets the caller see the sound still loading.
void StreamSettle(FMOD_SOUND* sound) {
    if (!sound || !sound->stream || g_hold || !ClockInstalled())
        return;
    // A test's or a recording's clock must not race the worker: the open
    // is given the real time it needs (bounded).
    for (int i = 0; i < 10000 && sound->openState.load(std::memory_order_acquire) == FMOD_OPENSTATE_LOADING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Adds the n frames that end at the play position to `out`, filled from the back, so out[n - 1] is
// the frame playing now. Queued streams keep no decoded frames and add nothing.
void AddChannelWave(const FMOD_SYSTEM& s, int index, float* out, int n, int speaker) {
    const Channel& c = s.channels[index];
    if (!c.used || !c.sound || c.sound->queued || c.sound->frames <= 0 || EffectivePaused(s, c))
        return;
    const FMOD_SOUND& sound = *c.sound;
    double position = c.position;
    // The state's position is the starting value, which the OpenAL output can replace with its
    // own.
    AlChannelPosition(const_cast<FMOD_SYSTEM&>(s), index, &position);
    const int64_t frames = sound.frames;
    int64_t at = int64_t(position) % frames;
    // Dividing by 32768 brings 16-bit samples to -1..1: sample 16384 at volume 0.5 and level 1
    // gives 0.25.
    const float gain = EffectiveVolume(s, c) * c.levels[speaker] / 32768.0f;
    const bool looping = (c.mode & FMOD_LOOP_NORMAL) != 0;
    // Stereo sounds feed left speakers from the left, right from the right,
    // centre and LFE from both.
    const bool left = speaker == 0 || speaker == 4 || speaker == 6;
    const bool right = speaker == 1 || speaker == 5 || speaker == 7;
    for (int i = n - 1; i >= 0; --i) {
        // Before the sound's start a loop continues from its end, otherwise the older slots stay
        // silent. With 1000 frames, at 2 and n 4, a loop reads frames 2, 1, 0 and 999.
        if (at < 0) {
            if (!looping)
                break;
            at += frames;
        }
        const int16_t* f = &sound.pcm[size_t(at) * size_t(sound.channels)];
        float v = f[0];
        if (sound.channels == 2)
            v = left ? f[0] : right ? f[1] : 0.5f * (float(f[0]) + float(f[1]));
        out[i] += v * gain;
        --at;
    }
}

} // namespace fmodlayer

void FMOD_Debug_HoldStreamOpens(bool hold) {
    FMOD_SYSTEM* s = g_lastSystem;
    bool release = false;
    if (s && s->worker) {
        std::lock_guard<std::mutex> g(s->worker->lock);
        // Just the change from held to free needs a wake-up; the flag changes under the lock
        // because the worker reads it there.
        release = g_hold && !hold;
        g_hold = hold;
    } else {
        g_hold = hold;
    }
    if (release && s->worker->started)
        s->worker->thread.Go();
}

// Registers the sound before decoding it. A non-blocking open returns FMOD_OK at once and reports
// a bad file through the open state; a blocking one returns the decode's own result.
FMOD_RESULT FMOD_System_CreateStream(FMOD_SYSTEM* s, const char* name, unsigned mode, FMOD_CREATESOUNDEXINFO* info,
                                     FMOD_SOUND** sound) {
    if (!s || !sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name || (info && info->cbsize < int(sizeof(FMOD_CREATESOUNDEXINFO))))
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    g_lastSystem = s;
    StreamSource* src = new StreamSource;
    // The four callbacks count as a set; if one is missing, the name is opened as a path.
    const bool callbacks = info && info->useropen && info->userclose && info->userread && info->userseek;
    if (callbacks) {
        unsigned size = 0;
        void* handle = nullptr;
        void* user = info->fileuserdata;
        const FMOD_RESULT r = info->useropen(name, 0, &size, &handle, &user);
        if (r != FMOD_OK) {
            delete src;
            return r;
        }
        src->handle = handle;
        src->user = user;
        src->close = info->userclose;
        src->read = info->userread;
        src->seek = info->userseek;
        src->size = size;
    } else {
        src->file = std::fopen(name, "rb");
        if (!src->file) {
            delete src;
            return FMOD_ERR_FILE_NOTFOUND;
        }
        std::fseek(src->file, 0, SEEK_END);
        const long total = std::ftell(src->file);
        const sf_count_t offset = info ? sf_count_t(info->fileoffset) : 0;
        // An offset equal to the file size passes and gives an empty region, which is left to the
        // decoder to judge.
        if (total < 0 || offset > total) {
            delete src;
            return FMOD_ERR_FILE_BAD;
        }
        src->base = offset;
        src->size = sf_count_t(total) - offset;
        // Length 0 means up to the file's end. For a 10000 byte file, offset 4000 and length 8000
        // leave 6000.
        if (info && info->length > 0)
            src->size = std::min<sf_count_t>(src->size, sf_count_t(info->length));
        // SrcRead does not seek, so the file must stand at the region's start while `at` is 0.
        std::fseek(src->file, long(offset), SEEK_SET);
    }
    FMOD_SOUND* out = new FMOD_SOUND;
    out->system = s;
    out->stream = true;
    out->loopMode = (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
    out->name = name;
    // Set before the job is queued; later it could overwrite the worker's READY.
    out->openState.store(FMOD_OPENSTATE_LOADING);
    s->sounds.push_back(out);
    *sound = out;
    StreamJob* job = new StreamJob;
    job->sound = out;
    job->source = src;
    (void)mode;
    if (mode & FMOD_NONBLOCKING) {
        Queue(*s, job);
        return FMOD_OK;
    }
    FMOD_SOUND decoded;
    const FMOD_RESULT r = DecodeJob(*job, decoded);
    delete src;
    delete job;
    Publish(*out, decoded, r);
    if (r != FMOD_OK) {
        // Also takes the sound off the system's list; the caller's pointer is cleared so it does
        // not keep a freed sound.
        FMOD_Sound_Release(out);
        *sound = nullptr;
        return r;
    }
    return FMOD_OK;
}

namespace {

int OutputChannels(const FMOD_SYSTEM& s) {
    switch (s.speakerMode) {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}

// A null group or the master takes in the channels of the whole system. `speaker` is an index into
// the channel's levels, bounded by the speaker mode.
FMOD_RESULT WaveData(FMOD_SYSTEM* s, const FMOD_CHANNELGROUP* group, float* out, int n, int speaker) {
    if (!s || !out || n <= 0 || n > 16384 || speaker < 0 || speaker >= OutputChannels(*s))
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // Brings positions up to now and ends channels that have run out before they are read.
    AdvanceClock(*s);
    std::fill(out, out + n, 0.0f);
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s->channels[i].used && (!group || group->master || s->channels[i].group == group))
            AddChannelWave(*s, i, out, n, speaker);
    return FMOD_OK;
}

} // namespace

FMOD_RESULT FMOD_System_GetWaveData(FMOD_SYSTEM* s, float* wavearray, int numvalues, int channeloffset) {
    return WaveData(s, nullptr, wavearray, numvalues, channeloffset);
}

FMOD_RESULT FMOD_ChannelGroup_GetWaveData(FMOD_CHANNELGROUP* g, float* wavearray, int numvalues, int channeloffset) {
    if (!g || !g->system)
        return FMOD_ERR_INVALID_HANDLE;
    return WaveData(g->system, g, wavearray, numvalues, channeloffset);
}

namespace fmodlayer {

// Drops played frames from the front. `pending` holds interleaved samples, so 3 stereo frames are
// 6 samples; a negative count removes none and too large a count empties it.
void ConsumeQueued(FMOD_SOUND& sound, int64_t frames) {
    const size_t n = std::min(sound.pending.size(), size_t(std::max<int64_t>(frames, 0)) * size_t(sound.channels));
    sound.pending.erase(sound.pending.begin(), sound.pending.begin() + std::ptrdiff_t(n));
}

} // namespace fmodlayer

// Has no source and no open job: its data comes from FMOD_Sound_QueuePCM and waits in `pending`.
FMOD_RESULT FMOD_System_CreateQueuedStream(FMOD_SYSTEM* s, int channels, int rate, FMOD_SOUND** sound) {
    if (!s || !sound || channels < 1 || channels > 2 || rate < 1000 || rate > 192000)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_SOUND* out = new FMOD_SOUND;
    out->system = s;
    out->stream = true;
    out->queued = true;
    out->channels = channels;
    out->rate = rate;
    out->name = "queued";
    s->sounds.push_back(out);
    *sound = out;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_QueuePCM(FMOD_SOUND* sound, const int16_t* pcm, unsigned frames) {
    if (!sound || !sound->queued || (!pcm && frames))
        return FMOD_ERR_INVALID_PARAM;
    // At most ten seconds wait; a stalled channel drops the oldest.
    const size_t limit = size_t(sound->rate) * 10 * size_t(sound->channels);
    // Appends first and trims after, so the newest data survives. At 48000 Hz stereo the limit is
    // 960000 samples; both sizes are whole frames, so left and right stay in order.
    sound->pending.insert(sound->pending.end(), pcm, pcm + size_t(frames) * size_t(sound->channels));
    if (sound->pending.size() > limit)
        sound->pending.erase(sound->pending.begin(),
                             sound->pending.begin() + std::ptrdiff_t(sound->pending.size() - limit));
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetQueuedFrames(FMOD_SOUND* sound, unsigned* frames) {
    if (!sound || !sound->queued || !frames)
        return FMOD_ERR_INVALID_PARAM;
    *frames = unsigned(sound->pending.size() / size_t(sound->channels));
    return FMOD_OK;
}
