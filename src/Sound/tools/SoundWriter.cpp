// Sample sound synthesis and writers (see SoundWriter.h).
#include "Sound/tools/SoundWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Synthesises a set of sample sounds as 16-bit PCM and encodes sample buffers as WAV or Ogg
// Vorbis, in memory or to a file. WAV bytes are laid out by hand; Ogg goes through libsndfile,
// whose callbacks work on a Growing buffer, and WriteOggFile then gives the pages a fixed serial
// and new checksums. Noise comes from Lcg generators, so a given seed repeats its sequence.
// MakeSampleSounds only fills a list of path, samples and rate; writing them is a separate step.
constexpr double kPi = 3.14159265358979323846;

// Low byte first whatever the machine's byte order, as RIFF requires: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    // Byte by byte: gcc's -O3 misreads a ranged insert here as an overflow.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

struct Lcg {
    uint32_t state;
    double Next() { // -1..1
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in such a generator, and scales
        // the other 24: 0 gives -1, 2^23 gives 0, and 2^24 - 1 gives just under 1.
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// The clamp comes first so that a loud mix flattens instead of wrapping in int16_t. Full scale is
// 32767 both ways, so -1 gives -32767 and -32768 does not occur.
int16_t ToPcm(double v) {
    v = std::max(-1.0, std::min(v, 1.0));
    return int16_t(std::lround(v * 32767.0));
}

// Ogg through libsndfile's virtual I/O into a growing buffer.
struct Growing {
    std::vector<uint8_t> data;
    sf_count_t at = 0;
};
sf_count_t GLength(void* u) {
    return sf_count_t(static_cast<Growing*>(u)->data.size());
}
sf_count_t GSeek(sf_count_t offset, int whence, void* u) {
    Growing* g = static_cast<Growing*>(u);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? g->at + offset : sf_count_t(g->data.size()) + offset;
    // A target before the start fails and leaves the position alone. One past the end is accepted:
    // GRead then returns 0, and GWrite fills the gap with zeros.
    if (to < 0)
        return -1;
    g->at = to;
    return to;
}
sf_count_t GRead(void* out, sf_count_t n, void* u) {
    Growing* g = static_cast<Growing*>(u);
    const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(g->data.size()) - g->at);
    n = std::min(n, left);
    if (n > 0)
        std::memcpy(out, g->data.data() + g->at, size_t(n));
    g->at += n;
    return n;
}
sf_count_t GWrite(const void* in, sf_count_t n, void* u) {
    Growing* g = static_cast<Growing*>(u);
    if (size_t(g->at + n) > g->data.size())
        g->data.resize(size_t(g->at + n));
    std::memcpy(g->data.data() + g->at, in, size_t(n));
    g->at += n;
    return n;
}
sf_count_t GTell(void* u) {
    return static_cast<Growing*>(u)->at;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs before ok is tested, so the file is closed even after a short write, and an
    // error in flushing buffered bytes also gives false. A failed write can leave a partial file.
    return std::fclose(f) == 0 && ok;
}

} // namespace

std::vector<uint8_t> MakeWavImage(const std::vector<int16_t>& pcm, int rate, int channels) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data header make 36. One second of mono at 22050 has 44100 data bytes, so 44136 is
    // stored here in a 44144-byte image.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, unsigned(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, unsigned(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : pcm)
        Put16(out, unsigned(uint16_t(s)));
    return out;
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
    return WriteAll(path, MakeWavImage(pcm, rate, channels));
}

std::vector<uint8_t> MakeOggImage(const std::vector<int16_t>& pcm, int rate, int channels, double quality) {
    Growing g;
    SF_VIRTUAL_IO io{GLength, GSeek, GRead, GWrite, GTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &g);
    if (!f)
        return {};
    // The quality has to be set before the first samples are written, since the encoder is fixed
    // from then on.
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const sf_count_t frames = sf_count_t(pcm.size()) / channels;
    const bool ok = sf_writef_short(f, pcm.data(), frames) == frames;
    // Closing flushes the encoder's last pages into g, so g.data is complete only after this call.
    sf_close(f);
    return ok ? g.data : std::vector<uint8_t>();
}

namespace {

// The Ogg page checksum: polynomial 0x04C11DB7, highest bit first, starting at 0 with no final
// inversion. zlib's CRC-32 uses the same polynomial but reflected and inverted, so it gives other
// values.
uint32_t OggCrc(const uint8_t* data, size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

} // namespace

// Walks the image page by page. A page that is cut short ends the walk and is left unchanged with
// all that follows; an empty image does nothing.
void FixOggSerial(std::vector<uint8_t>& image, uint32_t serial) {
    size_t at = 0;
    while (at + 27 <= image.size() && std::memcmp(&image[at], "OggS", 4) == 0) {
        const size_t segments = image[at + 26];
        if (at + 27 + segments > image.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += image[at + 27 + i];
        // Header, segment table and body: two segments of 255 and 10 bytes make 27 + 2 + 265 =
        // 294, which is also the step to the next page.
        const size_t size = 27 + segments + body;
        if (at + size > image.size())
            return;
        // The checksum covers the whole page with its own field taken as zero, so that field is
        // cleared here and filled only after the new serial is in place.
        for (int i = 0; i < 4; ++i) {
            image[at + 14 + size_t(i)] = uint8_t(serial >> (8 * i));
            image[at + 22 + size_t(i)] = 0;
        }
        const uint32_t crc = OggCrc(&image[at], size);
        for (int i = 0; i < 4; ++i)
            image[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
        at += size;
    }
}

bool WriteOggFile(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels, double quality) {
    std::vector<uint8_t> image = MakeOggImage(pcm, rate, channels, quality);
    // An empty image passes through unchanged and is refused below, so a failed encoding creates
    // no file.
    FixOggSerial(image, 0x44534B4Du);
    return !image.empty() && WriteAll(path, image);
}

std::vector<int16_t> SineTone(int rate, double seconds, double frequency, double amplitude) {
    std::vector<int16_t> out(size_t(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ToPcm(amplitude * std::sin(2.0 * kPi * frequency * double(i) / rate));
    return out;
}

std::vector<int16_t> WhiteNoise(int rate, double seconds, double amplitude, uint32_t seed) {
    Lcg rng{seed};
    std::vector<int16_t> out(size_t(rate * seconds));
    for (int16_t& s : out)
        s = ToPcm(amplitude * rng.Next());
    return out;
}

// Builds each sound sample by sample from filtered noise, sines and envelopes, with ToPcm clamping
// the mix. Every generator is local to its sound and has a fixed seed, so editing one sound leaves
// the noise of the others as it was.
std::vector<SampleSound> MakeSampleSounds() {
    const int rate = 22050;
    std::vector<SampleSound> sounds;
    // Step: a short scuff of noise, fast attack, quick decay.
    {
        Lcg rng{101};
        std::vector<int16_t> pcm(size_t(rate * 0.18));
        double low = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            // A one-pole low-pass: low moves 35% of the way to each new noise value. A smaller
            // factor gives a duller and quieter result.
            low += 0.35 * (rng.Next() - low);
            // The ramp t * 400 reaches 1 after 2.5 ms, so the start does not click; by 0.18 s the
            // decay has brought the level down to about 0.6%.
            pcm[i] = ToPcm(0.7 * low * std::exp(-t * 28.0) * std::min(1.0, t * 400.0));
        }
        sounds.push_back({"Sounds/Chars/Walker/Step.wav", pcm, rate});
    }
    // Breath: soft noise that swells and fades.
    {
        Lcg rng{202};
        std::vector<int16_t> pcm(size_t(rate * 0.8));
        double low = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / 0.8 / rate;
            low += 0.12 * (rng.Next() - low);
            pcm[i] = ToPcm(0.5 * low * std::sin(kPi * t));
        }
        sounds.push_back({"Sounds/Chars/Walker/Breath.wav", pcm, rate});
    }
    // Wind: slowly wandering low noise that starts and ends near zero so it loops.
    {
        Lcg rng{303};
        std::vector<int16_t> pcm(size_t(rate * 0.95));
        double low = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / pcm.size();
            low += 0.05 * (rng.Next() - low);
            // One full cycle over the sound, so the gust stands at 0.6 at both ends and its level
            // matches where the loop joins.
            const double gust = 0.6 + 0.4 * std::sin(2.0 * kPi * t);
            // Ramps over the first and last 5% of the sound: t = 0.025 gives 0.5.
            const double edge = std::min(1.0, std::min(t, 1.0 - t) * 20.0);
            pcm[i] = ToPcm(1.6 * low * gust * edge);
        }
        sounds.push_back({"Sounds/Ambient/Wind.wav", pcm, rate});
    }
    // Stone steps: three scuffs with a short knock, each a little brighter.
    static const char* const kStepNames[] = {"Sounds/Chars/Steps/StepStone1.wav", "Sounds/Chars/Steps/StepStone2.wav",
                                             "Sounds/Chars/Steps/StepStone3.wav"};
    for (int v = 0; v < 3; ++v) {
        Lcg rng{uint32_t(505 + v)};
        std::vector<int16_t> pcm(size_t(rate * 0.16));
        double low = 0.0;
        const double f = 90.0 + 15.0 * v;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            low += (0.45 + 0.1 * v) * (rng.Next() - low);
            const double knock = std::sin(2.0 * kPi * f * t) * std::exp(-t * 40.0);
            pcm[i] = ToPcm((0.5 * low + 0.4 * knock) * std::exp(-t * 30.0) * std::min(1.0, t * 500.0));
        }
        sounds.push_back({kStepNames[v], pcm, rate});
    }
    // Drip: a drop's falling blip and its small splash.
    {
        Lcg rng{606};
        std::vector<int16_t> pcm(size_t(rate * 0.3));
        double phase = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            // The phase is summed step by step because the pitch changes. Using sin(2 * kPi * f *
            // t) with this falling f would drop twice as fast, reaching -100 Hz at 0.3 s instead
            // of 650 Hz.
            phase += 2.0 * kPi * (1400.0 - 2500.0 * t) / rate;
            const double blip = std::sin(phase) * std::exp(-t * 25.0);
            const double splash = rng.Next() * std::exp(-t * 60.0) * 0.2;
            pcm[i] = ToPcm(0.5 * blip + splash);
        }
        sounds.push_back({"Sounds/Ambient/Drip.wav", pcm, rate});
    }
    // The grenade's beep: a short bright tone that stops clean.
    {
        std::vector<int16_t> pcm(size_t(rate * 0.08));
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            // 0.08 s holds 176 whole cycles of 2200 Hz, so the cut falls close to a zero crossing,
            // and the decay is down to about 9% by then.
            pcm[i] = ToPcm(0.6 * std::sin(2.0 * kPi * 2200.0 * t) * std::exp(-t * 30.0));
        }
        sounds.push_back({"Sounds/FX/GrenadeBeep.wav", pcm, rate});
    }
    // Box hits: a low knock with a click, two pitches.
    for (int v = 0; v < 2; ++v) {
        Lcg rng{uint32_t(404 + v)};
        const double f = v == 0 ? 110.0 : 135.0;
        std::vector<int16_t> pcm(size_t(rate * 0.35));
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            const double knock = std::sin(2.0 * kPi * f * t) * std::exp(-t * 14.0);
            const double click = rng.Next() * std::exp(-t * 90.0);
            pcm[i] = ToPcm(0.6 * knock + 0.3 * click);
        }
        sounds.push_back({v == 0 ? "Sounds/Props/BoxHit1.wav" : "Sounds/Props/BoxHit2.wav", pcm, rate});
    }
    // Glass breaking: a crack of noise and a few high ringing shards, four variants.
    for (int v = 0; v < 4; ++v) {
        Lcg rng{uint32_t(512 + v)};
        const double shards[3] = {2900.0 + 310.0 * v, 4100.0 + 170.0 * v, 5300.0 - 230.0 * v};
        std::vector<int16_t> pcm(size_t(rate * 0.6));
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            double ring = 0;
            for (int k = 0; k < 3; ++k) {
                const double at = 0.04 * k + 0.015 * v;
                // Shards enter 40 ms apart, at 15, 55 and 95 ms for v = 1. Without this test a
                // negative t - at would push the exponential above 1 before the shard's start.
                if (t >= at)
                    ring += std::sin(2.0 * kPi * shards[k] * (t - at)) * std::exp(-(t - at) * (9.0 + 3.0 * k));
            }
            const double crack = rng.Next() * std::exp(-t * 40.0);
            pcm[i] = ToPcm(0.25 * ring + 0.45 * crack);
        }
        static const char* const kGlassNames[] = {"Sounds/Props/cristal_broke1.wav", "Sounds/Props/cristal_broke2.wav",
                                                  "Sounds/Props/cristal_broke3.wav", "Sounds/Props/cristal_broke4.wav"};
        sounds.push_back({kGlassNames[v], pcm, rate});
    }
    // Music: slow swelling A minor chords, and a pulsing E chord for fights.
    auto chords = [&](double seconds, const std::vector<std::vector<double>>& progression, double pulse) {
        std::vector<int16_t> pcm(size_t(rate * seconds));
        const double each = seconds / double(progression.size());
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            // Three chords in 6 s last 2 s each, so t = 4.5 picks index 2. The min keeps the index
            // valid if rounding lifts t / each to the count; the progression must not be empty.
            const std::vector<double>& chord = progression[std::min(progression.size() - 1, size_t(t / each))];
            const double local = std::fmod(t, each);
            double v = 0.0;
            for (double f : chord)
                v += std::sin(2.0 * kPi * f * t) + 0.3 * std::sin(4.0 * kPi * f * t);
            // Fades over the first and last quarter second of each chord, so the notes change
            // while the level is at zero.
            double env = std::min(1.0, local * 4.0) * std::min(1.0, (each - local) * 4.0);
            if (pulse > 0.0)
                env *= 0.55 + 0.45 * std::cos(2.0 * kPi * pulse * t);
            // Three notes of at most 1.3 each, times 0.18, peak at about 0.70, so the chords below
            // stay under the clamp.
            pcm[i] = ToPcm(0.18 * v * env);
        }
        return pcm;
    };
    sounds.push_back({"Music/Relax01.ogg",
                      chords(6.0, {{220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}}, 0.0),
                      rate});
    sounds.push_back({"Music/Action01.ogg", chords(4.0, {{164.81, 207.65, 246.94}, {146.83, 185.0, 220.0}}, 4.0), rate});
    // A voice: a gliding buzz through two formants, like a short call.
    {
        std::vector<int16_t> pcm(size_t(rate * 1.5));
        double phase = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            const double f0 = 140.0 + 40.0 * std::sin(kPi * t / 1.5);
            phase += 2.0 * kPi * f0 / rate;
            double v = 0.0;
            for (int h = 1; h <= 12; ++h) {
                const double f = f0 * h;
                // Weights each harmonic by its distance from 700 and 1200 Hz. With f0 = 140 the
                // fifth, at 700 Hz, gets about 1.04 and the twelfth, at 1680 Hz, about 0.05.
                const double formant = std::exp(-std::pow((f - 700.0) / 250.0, 2)) + 0.6 * std::exp(-std::pow((f - 1200.0) / 300.0, 2));
                v += formant * std::sin(phase * h);
            }
            const double env = std::min(1.0, t * 10.0) * std::min(1.0, (1.5 - t) * 6.0);
            pcm[i] = ToPcm(0.35 * v * env);
        }
        sounds.push_back({"Sounds/Voices/Gate.ogg", pcm, rate});
    }
    // The crypt's loading voice-over: four seconds of murmured syllables, a
    // low voice whose pitch sinks through each phrase.
    {
        const double length = 4.0;
        std::vector<int16_t> pcm(size_t(rate * length));
        double phase = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            const double phrase = std::fmod(t, 2.0);
            // The base pitch falls 24 Hz over each two-second phrase and jumps back at the next;
            // the summed phase below keeps the wave unbroken across the jump.
            const double f0 = 120.0 - 12.0 * phrase + 10.0 * std::sin(2.0 * kPi * 1.3 * t);
            phase += 2.0 * kPi * f0 / rate;
            // Syllables five times a second, the vowel moving between them.
            const double syllable = std::fmod(t * 5.0, 1.0);
            const double vowel = 600.0 + 250.0 * std::sin(2.0 * kPi * 0.7 * t);
            double v = 0.0;
            for (int h = 1; h <= 14; ++h) {
                const double f = f0 * h;
                const double formant = std::exp(-std::pow((f - vowel) / 220.0, 2)) +
                                       0.5 * std::exp(-std::pow((f - 1700.0) / 350.0, 2));
                v += formant * std::sin(phase * h);
            }
            const double syllableEnv = std::sin(kPi * syllable);
            // The last 0.2 s of each phrase, its tenth syllable, drops to a fifth of the level.
            // The switch falls on a syllable edge, where syllableEnv is 0, so it makes no click.
            const double env = std::min(1.0, t * 8.0) * std::min(1.0, (length - t) * 4.0) *
                               (phrase < 1.8 ? 1.0 : 0.2);
            pcm[i] = ToPcm(0.3 * v * syllableEnv * env);
        }
        sounds.push_back({"Sounds/Loading/Loading_Crypt.ogg", pcm, rate});
    }
    // The menu book: page rustles (three each way, forward ones rising, back
    // ones falling), a soft thud for opening and closing, and airy swells for
    // the fades.
    for (int v = 0; v < 6; ++v) {
        const bool forward = v < 3;
        Lcg rng{uint32_t(707 + v)};
        std::vector<int16_t> pcm(size_t(rate * (0.35 + 0.03 * (v % 3))));
        double low = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / double(pcm.size());
            // The filter factor moves from 0.2 to 0.7 for forward pages and from 0.7 to 0.2 for
            // the others, so the noise brightens or dulls through the turn.
            const double bright = forward ? 0.2 + 0.5 * t : 0.7 - 0.5 * t;
            low += bright * (rng.Next() - low);
            pcm[i] = ToPcm(0.6 * low * std::sin(kPi * t));
        }
        static const char* const kPageNames[] = {"Sounds/Menu/PageFwd0.wav",  "Sounds/Menu/PageFwd1.wav",
                                                 "Sounds/Menu/PageFwd2.wav",  "Sounds/Menu/PageBack0.wav",
                                                 "Sounds/Menu/PageBack1.wav", "Sounds/Menu/PageBack2.wav"};
        sounds.push_back({kPageNames[v], pcm, rate});
    }
    for (int v = 0; v < 2; ++v) {
        Lcg rng{uint32_t(720 + v)};
        const double f = v == 0 ? 95.0 : 80.0;
        std::vector<int16_t> pcm(size_t(rate * 0.4));
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / rate;
            const double thud = std::sin(2.0 * kPi * f * t) * std::exp(-t * 12.0);
            pcm[i] = ToPcm(0.6 * thud + 0.15 * rng.Next() * std::exp(-t * 40.0));
        }
        sounds.push_back({v == 0 ? "Sounds/Menu/OpenBook.wav" : "Sounds/Menu/CloseBook.wav", pcm, rate});
    }
    struct Swell {
        const char* name;
        double seconds;
        bool rising;
    };
    for (const Swell& w : {Swell{"Sounds/Menu/BookFadeIn.wav", 0.6, true}, Swell{"Sounds/Menu/BookFadeOut.wav", 0.6, false},
                           Swell{"Sounds/Menu/BookFadeInLarge.wav", 1.2, true}}) {
        // The seeds come to 737, 736 and 743, so the three differ. Changing a length also changes
        // its noise.
        Lcg rng{uint32_t(730 + int(w.seconds * 10) + (w.rising ? 1 : 0))};
        std::vector<int16_t> pcm(size_t(rate * w.seconds));
        double low = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            const double t = double(i) / double(pcm.size());
            low += 0.08 * (rng.Next() - low);
            // The rising curve is 4t²(1 - t): it peaks at about 0.59 two thirds of the way through
            // and returns to 0 at the end. The falling one starts at 1 and ends at 0.
            const double env = w.rising ? t * (1.0 - t) * 4.0 * t : (1.0 - t) * (1.0 - t);
            pcm[i] = ToPcm(1.4 * low * env);
        }
        sounds.push_back({w.name, pcm, rate});
    }
    // The weather: the rain's two loops of filtered noise (a near patter and a
    // distant hiss), rolling thunders and the storm's rumble, and the seven
    // sharper lightning cracks. Low-rate noise keeps them small.
    {
        // Here low is the sample rate, not the filter state it names in the blocks above; filtered
        // takes that part.
        const int low = 11025;
        struct Noise {
            const char* name;
            // smooth is the filter factor, crack the extra level at the start and decay the rate
            // of the fall per second. A decay of 0 turns the envelope off, and crack then has no
            // effect.
            double seconds, smooth, crack, decay;
            uint32_t seed;
        };
        const Noise weather[] = {
            {"Sounds/Weather/Rain.wav", 1.0, 0.6, 0, 0, 901},       {"Sounds/Weather/BackRain.wav", 1.0, 0.15, 0, 0, 902},
            {"Sounds/Weather/Thunder1.wav", 0.9, 0.04, 0.5, 3, 911}, {"Sounds/Weather/Thunder2.wav", 0.8, 0.03, 0.4, 4, 912},
            {"Sounds/Weather/Thunder3.wav", 1.0, 0.05, 0.6, 2.5, 913}, {"Sounds/Weather/Storm1.wav", 1.0, 0.02, 0, 2, 921},
        };
        std::vector<Noise> all(std::begin(weather), std::end(weather));
        static const char* const kCracks[] = {
            "Sounds/Weather/LightningThunder00.wav", "Sounds/Weather/LightningThunder01.wav",
            "Sounds/Weather/LightningThunder02.wav", "Sounds/Weather/LightningThunder03.wav",
            "Sounds/Weather/LightningThunder04.wav", "Sounds/Weather/LightningThunder05.wav",
            "Sounds/Weather/LightningThunder06.wav"};
        for (int v = 0; v < 7; ++v)
            all.push_back({kCracks[v], 0.5 + 0.05 * v, 0.1 + 0.02 * v, 0.9, 5, uint32_t(930 + v)});
        for (const Noise& n : all) {
            Lcg rng{n.seed};
            std::vector<int16_t> pcm(size_t(low * n.seconds));
            double filtered = 0.0;
            for (size_t i = 0; i < pcm.size(); ++i) {
                const double t = double(i) / low;
                filtered += n.smooth * (rng.Next() - filtered);
                // Loops stay level; the rest crack and roll away.
                const double env = n.decay > 0 ? std::exp(-t * n.decay) * (1.0 + n.crack * std::exp(-t * 40.0)) : 1.0;
                // With Thunder1's crack of 0.5 and decay of 3, env is 1.5 at the start and about
                // 0.75 after 0.1 s.
                pcm[i] = ToPcm(0.7 * filtered * env);
            }
            // These sounds must carry their own rate: stored with 22050 they would play twice as
            // fast and an octave higher.
            sounds.push_back({n.name, pcm, low});
        }
    }
    return sounds;
}
