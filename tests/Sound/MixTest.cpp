// The library-independent half: the 3D mix, pitch ratios, sample keys and
// the emitter's record.
#include "Sound/SoundEmitter.h"
#include "Sound/SoundFMod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Exercises the mix arithmetic, the pitch ratio, the key extraction and the emitter record on
// plain local objects; nothing here calls SoundSystemInit. A mix test places listeners in a
// CSoundFMod, fills an sSoundParams, calls Mix3D and reads the results back from that same record.
// Each case builds its own CSoundFMod, so listeners set for one case cannot reach the next.
// Expected values are written out as numbers, so a change to a default distance or to the falloff
// shows up here.
constexpr float kPi = 3.14159265f;

struct Listener {
    V3D position, angles, velocity;
};

// The rows below are aggregate initialisers, so the order of these fields must match them: label,
// listeners, inputs, then expected results.
struct MixCase {
    const char* what;
    std::vector<Listener> listeners;
    float pan, spatial, attenIni, attenEnd, doppler;
    V3D position, velocity;
    // A negative volume means the row does not check it.
    float volume, freqFactor; // expected
    // Speakers left out are not checked, so an empty list checks none.
    std::vector<std::pair<int, float>> levels; // expected speaker levels (index, value)
};

TEST(SoundMix, Mix3DCases) {
    const V3D o;
    // Two front speakers at h carry the power of one at full level, as h * h + h * h = 1.
    const float h = std::sqrt(0.5f);
    // With both distances 0 the rows fit a straight fall from 100 to 1500: at 800 the volume is
    // (1500 - 800) / 1400 = 0.5. With the start beyond the end (500, 200) there is no ramp: full
    // volume at 200, silence at 201. A listener approaching at 340 raises the frequency by 0.01.
    const MixCase cases[] = {
        {"2D pan left", {}, -1, 0, 0, 0, 1, o, o, 1, 1,
         {{SPK_FL, 1}, {SPK_FR, 0}, {SPK_C, 0}, {SPK_LFE, 0.5f}, {SPK_BL, 0.5f}, {SPK_SL, 0.5f}, {SPK_BR, 0}, {SPK_SR, 0}}},
        {"2D centre", {}, 0, 0, 0, 0, 1, o, o, 1, 1, {{SPK_FL, 0.5f}, {SPK_FR, 0.5f}, {SPK_BR, 0.25f}}},
        {"no listener", {}, 0, 1, 0, 0, 1, V3D(0, 0, 50), o, 0, 1, {{SPK_FL, 1}, {SPK_FR, 1}, {SPK_BL, 0}}},
        {"default distances, near: spread over all", {{o, o, o}}, 0, 1, 0, 0, 0, V3D(0, 0, 100), o, 1, 1,
         {{SPK_FL, h}, {SPK_FR, h}, {SPK_BL, 0.5f * h}, {SPK_SR, 0.5f * h}, {SPK_LFE, 0.5f}}},
        {"default distances, halfway", {{o, o, o}}, 0, 1, 0, 0, 0, V3D(0, 0, 800), o, 0.5f, 1, {}},
        {"default distances, beyond 1500", {{o, o, o}}, 0, 1, 0, 0, 0, V3D(0, 1501, 0), o, 0, 1, {}},
        {"inverted distances at 200", {{o, o, o}}, 0, 1, 500, 200, 0, V3D(200, 0, 0), o, 1, 1, {}},
        {"inverted distances past 200", {{o, o, o}}, 0, 1, 500, 200, 0, V3D(0, 0, 201), o, 0, 1, {}},
        {"far right follows its direction", {{o, o, o}}, 0, 1, 0, 0, 0, V3D(1499, 0, 0), o, 0.0f, 1,
         {{SPK_FR, 1}, {SPK_FL, 0}, {SPK_BL, 0}}},
        {"turned to face +x: ahead becomes left", {{o, V3D(0, kPi / 2, 0), o}}, 0, 1, 10, 2000, 0,
         V3D(0, 0, 1900), o, -1, 1, {{SPK_FR, 0}, {SPK_FL, 1}}},
        {"equal listeners: the first wins", {{V3D(-300, 0, 0), o, o}, {V3D(300, 0, 0), o, o}}, 0, 1, 0, 0, 0, o, o,
         -1, 1, {{SPK_FL, 0.502f}, {SPK_FR, 0.865f}}},
        {"listener moving toward the sound", {{o, o, V3D(0, 0, 340)}}, 0, 1, 0, 0, 1, V3D(0, 0, 1000), o, -1, 1.01f,
         {}},
        {"sound moving toward the listener", {{o, o, o}}, 0, 2, 0, 0, 1, V3D(0, 0, 1000), V3D(0, 0, -340), -1,
         1.02f, {}},
    };
    for (const MixCase& c : cases) {
        // A fresh system per row keeps the "no listener" row free of earlier listeners.
        CSoundFMod sys;
        for (size_t i = 0; i < c.listeners.size(); ++i)
            sys.SetListener(int(i), c.listeners[i].position, c.listeners[i].angles, c.listeners[i].velocity);
        sSoundParams p;
        p.pan = c.pan;
        p.spatial = c.spatial;
        p.attenIni = c.attenIni;
        p.attenEnd = c.attenEnd;
        p.doppler = c.doppler;
        p.position = c.position;
        p.velocity = c.velocity;
        sys.Mix3D(p);
        EXPECT_TRUE(p.mixed) << c.what;
        // The placement is carried by the speaker levels alone: even the row with pan -1 ends with
        // an outPan of 0.
        EXPECT_EQ(p.outPan, 0.0f) << c.what;
        if (c.volume >= 0) {
            EXPECT_NEAR(p.outVolume, c.volume, 0.002f) << c.what;
        }
        EXPECT_NEAR(p.freqFactor, c.freqFactor, 1e-5f) << c.what;
        for (const auto& l : c.levels)
            EXPECT_NEAR(p.levels[l.first], l.second, 0.01f) << c.what << " speaker " << l.first;
    }
}

// SOUND_LISTENERS is one past the last index. Both bad indices must be ignored, which leaves the
// highest listener at -1, meaning none.
TEST(SoundMix, ListenersOutsideTheTableAndTheirReset) {
    CSoundFMod sys;
    sys.SetListener(SOUND_LISTENERS, V3D(1, 2, 3), V3D(), V3D());
    sys.SetListener(-1, V3D(1, 2, 3), V3D(), V3D());
    EXPECT_EQ(sys.GetHighestListener(), -1);
    sys.SetListener(3, V3D(1, 2, 3), V3D(), V3D());
    EXPECT_EQ(sys.GetHighestListener(), 3);
    EXPECT_EQ(sys.GetListener(3).position, V3D(1, 2, 3));
    sys.BeginListeners();
    sSoundParams p;
    p.spatial = 1;
    sys.Mix3D(p);
    // Silence shows that listener 3 is gone, as a spatial sound with no listener mixes to 0.
    EXPECT_EQ(p.outVolume, 0.0f);
}

// Twelve semitones double the frequency, so 7 gives 2^(7/12) = 1.4983. The ratio is held between
// 1/256 and 256, which is 96 semitones either way, so 200 and -500 land on the limits.
TEST(SoundMix, SemitonesAndKeys) {
    const struct {
        float semitones, ratio;
    } ratios[] = {{0, 1}, {12, 2}, {-12, 0.5f}, {200, 256}, {-500, 1.0f / 256}, {7, 1.4983071f}};
    for (const auto& r : ratios)
        EXPECT_FLOAT_EQ(SemitonesToRatio(r.semitones), r.ratio) << r.semitones;

    // The key is what follows the last slash of either kind, less the last extension:
    // "a.b/c.d.wav" gives "c.d". The size counts the terminator, so 3 leaves room for "St" and 1
    // for an empty string.
    const struct {
        const char* path;
        int size;
        const char* key;
    } keys[] = {
        {"Sounds/Chars\\Walker/Step.wav", 32, "Step"},
        {"Sounds\\Chars/Walker\\Breath.ogg", 32, "Breath"},
        {"Wind", 32, "Wind"},
        {"a.b/c.d.wav", 32, "c.d"},
        {"Sounds/ThisNameIsMuchLongerThanThirtyOneCharacters.wav", 32, "ThisNameIsMuchLongerThanThirtyO"},
        {"Sounds/Step.wav", 3, "St"},
        {"Sounds/Step.wav", 1, ""},
    };
    CSoundFMod sys;
    for (const auto& k : keys) {
        char out[40];
        // The filler makes a write past the given size visible; the largest size is 32, so
        // out[k.size] stays inside the 40 bytes.
        std::memset(out, '#', sizeof(out));
        sys.GetSoundKey(k.path, out, k.size);
        EXPECT_STREQ(out, k.key) << k.path;
        EXPECT_EQ(out[k.size], '#') << "wrote past the size for " << k.path;
    }
}

TEST(SoundMix, ParamsDefaultsAndEmitterKeys) {
    sSoundParams p;
    p.volume = 3;
    p.Reset();
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_EQ(p.pitch, 1.0f);
    EXPECT_EQ(p.reverb, 1.0f);
    EXPECT_EQ(p.filterShare, 1.0f);
    EXPECT_EQ(p.priority, 128);
    EXPECT_EQ(p.groupKind, 1);
    EXPECT_EQ(p.spatial, 0.0f);
    EXPECT_EQ(p.doppler, 1.0f);
    EXPECT_FALSE(p.loop);
    sSoundEmitter e;
    EXPECT_STREQ(e.GetName(), "");
    e.SetSound("ThisKeyIsFarLongerThanTheThirtyOneCharacterField");
    // The name field cuts a long key to 31 characters and still terminates it.
    EXPECT_EQ(std::strlen(e.GetName()), 31u);
    e.SetSound(nullptr);
    EXPECT_STREQ(e.GetName(), "");
    EXPECT_FALSE(e.Play()); // no sound system
}

} // namespace
