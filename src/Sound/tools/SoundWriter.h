// Writes 16-bit PCM WAV images and files, Ogg Vorbis files (libsndfile's
// encoder), and synthesises the sample sounds from fixed seeds so a second
// run gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A RIFF WAV image of interleaved 16-bit samples.
std::vector<uint8_t> MakeWavImage(const std::vector<int16_t>& pcm, int rate, int channels);
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels);
// Ogg Vorbis at the given quality (0..1); false when the encoder refuses.
bool WriteOggFile(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels, double quality);
// Ogg Vorbis image in memory (empty on failure).
std::vector<uint8_t> MakeOggImage(const std::vector<int16_t>& pcm, int rate, int channels, double quality);

// Test and sample signals (mono).
std::vector<int16_t> SineTone(int rate, double seconds, double frequency, double amplitude);
std::vector<int16_t> WhiteNoise(int rate, double seconds, double amplitude, uint32_t seed);

struct SampleSound {
    const char* path; // data name below the data root; ".ogg" names are written as Ogg Vorbis
    std::vector<int16_t> pcm;
    int rate;
};
// The sample sounds the sample data names ("Sounds/Chars/Walker/Step.wav", …,
// the music "Music/Relax01.ogg" and "Music/Action01.ogg", the voice
// "Sounds/Voices/Gate.ogg", the crypt's loading voice-over
// "Sounds/Loading/Loading_Crypt.ogg").
std::vector<SampleSound> MakeSampleSounds();

// Sets every page's stream serial number and recomputes the page checksums,
// so an encoded file does not depend on the encoder's random serial.
void FixOggSerial(std::vector<uint8_t>& image, uint32_t serial);
