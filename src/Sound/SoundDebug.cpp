// The sound debug screens: the summary, the channel table, the music and
// voice slots and the level meters. S_Show picks the screen, S_ShowVUMeters
// adds the meters; the debug overlay calls DrawSoundDebug every frame.
#include "Sound/SoundDebug.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Sound/Music.h"
#include "Sound/PositionalSound.h"
#include "Sound/SoundFMod.h"
#include "platform/fmod/FmodEx.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int g_show = 0;
int g_showVU = 0;
cIGvar ShowGvar("S_Show", &g_show, 0, "Show sound debug info on screen (0/1/2)");
cIGvar ShowVUGvar("S_ShowVUMeters", &g_showVU, 0, "Show sound vumeters (0/1)");

enum : unsigned {
    // Colours are 0xRRGGBB without alpha, the layout that Halved depends on.
    kYellow = 0xFFFF00,
    kGreen = 0x00FF00,
    kDarkGreen = 0x008000,
    kRed = 0xFF0000,
    kBlue = 0x0000FF,
    kLightBlue = 0x0080FF,
    kOrange = 0xFF8000,
    kTeal = 0x008080,
    kWhite = 0xFFFFFF,
    kLightSteelBlue = 0xB0C4DE,
};

const char* const kTerminal = "Terminal8";

// A line of text that goes on where the previous print ended.
struct Line {
    // Print moves x to the end of the text it drew, so successive calls build one row in several
    // colours. y never changes, and a new row needs a new Line.
    const char* style;
    float x, y;
    // The attribute counts the hidden this pointer as argument 1, which makes the format number 3
    // and its values start at 4.
    void Print(unsigned colour, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char text[256];
        va_list args;
        va_start(args, format);
        // Longer text is cut to 255 characters. The finished text is then passed on through "%s",
        // because a percent sign in it, as in "50.0%", would otherwise be read as a format.
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        x = StyleTextPrintOutlined(style, x, y, colour, "%s", text);
    }
};

unsigned Halved(unsigned colour) {
    // The mask clears the bit that each colour component shifts into the one below it. 0xFFFF00
    // becomes 0x7FFF80 after the shift and 0x7F7F00 after the mask.
    return (colour >> 1) & 0x7F7F7F;
}

unsigned Handle(const void* p) {
    // On a 64-bit build only the low 32 bits remain. That is enough to tell handles apart by eye
    // in an eight-digit column, but the value can't be turned back into a pointer.
    return unsigned(reinterpret_cast<uintptr_t>(p));
}

uint32_t NowMs() {
    // The clock value is scaled by 1000 and kept in 32 bits, so it wraps after about 49.7 days.
    return uint32_t(std::llround(FMOD_Clock_Now() * 1000.0));
}

int Kb(int bytes) {
    return bytes / 1024;
}

void MemoryLine(float x, float y) {
    int current = 0, maximum = 0;
    FMOD_Memory_GetStats(&current, &maximum);
    Line line{kTerminal, x, y};
    line.Print(kYellow, "memory: %d %d", Kb(current), Kb(maximum));
}

int Percent(unsigned position, unsigned length) {
    // The product is formed in 64 bits, since position * 100 would overflow 32 bits beyond
    // 42,949,672 ms, about 11.9 hours. A length of 0, also left by a failed query, gives 0 instead
    // of a division by zero.
    return length ? int(uint64_t(position) * 100 / length) : 0;
}

// The stream part of a music or voice line; true when its channel plays.
bool StreamLine(Line& line, FMOD_SOUND* sound, FMOD_CHANNEL* channel) {
    // The checks follow the life of a stream: no sound, failed, still opening, open but without a
    // channel. Each one ends the line, so the channel queries below run only with a sound that has
    // opened and a channel that is not null.
    if (!sound) {
        line.Print(kDarkGreen, "  ---");
        return false;
    }
    FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
    if (FMOD_Sound_GetOpenState(sound, &state, nullptr, nullptr) != FMOD_OK || state == FMOD_OPENSTATE_ERROR) {
        line.Print(kRed, "  failed");
        return false;
    }
    if (state == FMOD_OPENSTATE_LOADING) {
        line.Print(kBlue, "  opening...");
        return false;
    }
    if (!channel) {
        line.Print(kBlue, "  waiting...");
        return false;
    }
    // Any other open state is shown by its number, and the line still goes on with the channel's
    // values.
    if (state != FMOD_OPENSTATE_READY && state != FMOD_OPENSTATE_STREAMING)
        line.Print(kBlue, "  %d", int(state));
    float volume = 0, pan = 0, frequency = 0;
    bool playing = false;
    unsigned mode = 0;
    int loops = 0;
    // Each call stands to the left of "&& ok", so it runs even after an earlier one has failed.
    // One failure turns the rest of the line red, while the values that could be read are still
    // shown.
    bool ok = FMOD_Channel_GetVolume(channel, &volume) == FMOD_OK;
    ok = FMOD_Channel_GetPan(channel, &pan) == FMOD_OK && ok;
    ok = FMOD_Channel_GetFrequency(channel, &frequency) == FMOD_OK && ok;
    ok = FMOD_Channel_IsPlaying(channel, &playing) == FMOD_OK && ok;
    ok = FMOD_Channel_GetMode(channel, &mode) == FMOD_OK && ok;
    ok = FMOD_Channel_GetLoopCount(channel, &loops) == FMOD_OK && ok;
    unsigned position = 0, length = 0;
    // Position and length don't count towards ok. A failure just becomes 0, and a length of 0
    // prints as 0.0%.
    if (FMOD_Channel_GetPosition(channel, &position, FMOD_TIMEUNIT_MS) != FMOD_OK)
        position = 0;
    if (FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS) != FMOD_OK)
        length = 0;
    const unsigned colour = !ok ? kRed : playing ? kGreen : kDarkGreen;
    line.Print(colour, "  vpf:  %.2f  %.2f  %.1f", double(volume), double(pan), double(frequency));
    line.Print(colour, "  %.1f%%", length ? 100.0 * position / length : 0.0);
    // FMOD uses -1 for an endless loop, so a number appears only for a limited loop count.
    if (loops != -1)
        line.Print(colour, "  %d", loops);
    return ok && playing;
}

void UpdateLastLoading(FMOD_SOUND* sound, uint32_t& lastLoading) {
    // READY is the preset, so without a sound or after a failed query the stamp stays as it was.
    FMOD_OPENSTATE state = FMOD_OPENSTATE_READY;
    if (sound && FMOD_Sound_GetOpenState(sound, &state, nullptr, nullptr) == FMOD_OK &&
        state == FMOD_OPENSTATE_LOADING)
        lastLoading = NowMs();
}

void DrawMusicScreen(float x, float y) {
    Line head{kTerminal, x, y};
    head.Print(kYellow, "Music:");
    // Heading, slots and closing line take MUSIC_SLOTS + 2 rows of 10 units. DrawSoundDebug starts
    // the voice screen 60 units lower, which leaves room for six rows.
    for (int s = 0; s < MUSIC_SLOTS; ++s) {
        sMusicSlot& m = GetMusicSlot(s);
        Line line{kTerminal, x, y + 10.0f * float(s + 1)};
        // A loopCount of -1 prints as 0, and so does a slot without a sound.
        line.Print(kGreen, "%2d %08xh %u", s, Handle(m.sound), m.sound ? unsigned(m.loopCount + 1) : 0u);
        // A name that starts with '!' is shown in white, others in yellow. A slot whose sound is
        // gone keeps its name on screen at half brightness.
        unsigned colour = m.name[0] == '!' ? kWhite : kYellow;
        if (!m.sound)
            colour = Halved(colour);
        if (m.name[0])
            line.Print(colour, "  [%s]", m.name);
        // This has to come before the next print, which shows the stamp it may have just renewed.
        // The reference m makes the change land in the slot itself.
        UpdateLastLoading(m.sound, m.lastLoading);
        line.Print(colour, "  %d  %.2f  %.2f", int(m.lastLoading - m.openTime), double(m.volume), double(m.fade));
        StreamLine(line, m.sound, m.channel);
    }
    const sMusicLevels& levels = GetMusicLevels();
    Line tail{kTerminal, x, y + 10.0f * float(MUSIC_SLOTS + 1)};
    tail.Print(kYellow, "main_vol: %.2f  voiceover: %.2f", double(levels.main), double(levels.duck));
}

// Returns a pointer into the given path, just after the last '/', '\' or ':'. "voice/a:b.ogg"
// gives "b.ogg", a path without separators comes back whole, and one that ends in a separator
// gives an empty string.
const char* FileNamePart(const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            part = p + 1;
    return part;
}

void DrawVoiceScreen(float x, float y) {
    Line head{kTerminal, x, y};
    head.Print(kYellow, "Voices:");
    int playing = 0;
    for (int v = 0; v < VOICE_SLOTS; ++v) {
        sVoiceSlot& s = GetVoiceSlot(v);
        Line line{kTerminal, x, y + 10.0f * float(v + 1)};
        line.Print(kGreen, "%2d %08xh %u", v, Handle(s.sound), s.duck ? 1u : 0u);
        const unsigned colour = s.sound ? kYellow : Halved(kYellow);
        if (s.name[0])
            line.Print(colour, "  [%s]", FileNamePart(s.name));
        UpdateLastLoading(s.sound, s.lastLoading);
        // The two times are milliseconds counted from openTime: first the last frame seen loading,
        // then playTime.
        line.Print(colour, "  %d  %d  %.2f", int(s.lastLoading - s.openTime), int(s.playTime - s.openTime),
                   double(s.volume));
        // StreamLine returns true only when every channel query worked and the channel plays, so a
        // red line is not counted in the total below.
        if (StreamLine(line, s.sound, s.channel))
            ++playing;
        if (s.text[0])
            line.Print(colour, "  [%s]", s.text);
        // The attenuation range is printed only for a voice with some spatial share.
        if (s.spatial > 0.0f)
            line.Print(colour, "  [%.2f %.2f]", double(s.attenIni), double(s.attenEnd));
    }
    float total = 0;
    FMOD_System_GetCPUUsage(GetSoundLibrarySystem(), nullptr, nullptr, nullptr, nullptr, &total);
    const float below = y + 10.0f * float(VOICE_SLOTS + 1);
    Line tail{kTerminal, x, below};
    tail.Print(kYellow, "channels: %d/%d  cpu %5.02f%%", playing, VOICE_SLOTS, double(total));
    MemoryLine(x, below + 10.0f);
}

void DrawSummary(float x, float y) {
    // The cast is unchecked and relies on the sound system being a CSoundFMod. A null system stays
    // null, and the lines below then show a cutoff of 0 and a pause fade of 1.
    const CSoundFMod* sys = static_cast<const CSoundFMod*>(GetSoundSys());
    FMOD_SYSTEM* lib = GetSoundLibrarySystem();
    int current = 0, maximum = 0, playing = 0;
    FMOD_Memory_GetStats(&current, &maximum);
    FMOD_System_GetChannelsPlaying(lib, &playing);
    // FindGvar gives the base type, so the type is checked before the cast. A variable that is
    // missing or of another type shows as 0. The float version below follows the same rule.
    auto gi = [](const char* n) {
        cGvar* g = FindGvar(n);
        return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : 0;
    };
    auto gf = [](const char* n) {
        cGvar* g = FindGvar(n);
        return double(g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : 0.0f);
    };
    const float lx = x + 20.0f;
    float ly = y + 20.0f;
    StyleTextPrintOutlined("Message", lx, ly, kYellow, "memory: %d %d", Kb(current), Kb(maximum));
    // Each print moves ly down by 14 before using it, so the rows lie at y + 20, y + 34, y + 48
    // and so on. A new row can be put in anywhere without renumbering.
    StyleTextPrintOutlined("Message", lx, ly += 14, kYellow, "playing: %d", playing);
    StyleTextPrintOutlined("Message", lx, ly += 14, kYellow, "reverb: %d %.2f %.2f", gi("S_ReverbType"),
                           gf("S_ReverbLevel"), double(GetReverbMainFactor()));
    StyleTextPrintOutlined("Message", lx, ly += 14, kYellow, "filter: %.1f %.1f %.2f",
                           double(sys ? sys->GetCurrentCutoff() : 0.0f), gf("S_LowPassCutoff"),
                           gf("S_LowPassResonance"));
    StyleTextPrintOutlined("Message", lx, ly += 14, kYellow, "levels: %.2f %.2f %.2f", gf("SoundMainVolume"),
                           gf("VoiceMainVolume"), gf("MusicMainVolume"));
    StyleTextPrintOutlined("Message", lx, ly += 14, kYellow, "pause: %.2f %d",
                           double(sys ? sys->GetPauseFade() : 1.0f), gi("S_PauseGameSounds"));
}

unsigned NameColour(FMOD_SOUND* sound, FMOD_CHANNEL* channel) {
    // The presets are one channel and FMOD's default priority of 128, so if both queries fail the
    // name is yellow like an ordinary mono sound.
    int channels = 1, priority = 128;
    FMOD_Sound_GetFormat(sound, nullptr, nullptr, &channels, nullptr);
    FMOD_Channel_GetPriority(channel, &priority);
    // Mono sounds are yellow and those with more channels orange. The blue shades mark priority 0,
    // the most important in FMOD.
    if (channels <= 1)
        return priority == 0 ? kBlue : kYellow;
    return priority == 0 ? kLightBlue : kOrange;
}

void DrawChannelScreen(float x, float y) {
    FMOD_SYSTEM* lib = GetSoundLibrarySystem();
    const float lx = x + 20.0f;
    StyleTextPrintOutlined(kTerminal, lx, y, kYellow, "SoundFMod:");
    unsigned version = 0;
    int sw = 0, hw = 0;
    FMOD_System_GetVersion(lib, &version);
    FMOD_System_GetSoftwareChannels(lib, &sw);
    FMOD_System_GetHardwareChannels(lib, &hw);
    // FMOD packs its version number in hexadecimal digits, hence %x.
    StyleTextPrintOutlined(kTerminal, lx, y + 10, kGreen, "Version: %x", version);
    StyleTextPrintOutlined(kTerminal, lx, y + 20, kGreen, "NumSWChannels: %d", sw);
    StyleTextPrintOutlined(kTerminal, lx, y + 30, kGreen, "NumHWChannels: %d", hw);
    const int count = CSoundFMod::CHANNELS;
    int playingCount = 0;
    // The first pass draws a compact strip, 5 units per channel: a star for playing, a dot for
    // idle and a V underneath for a virtual channel. It also gathers playingCount for the closing
    // line.
    for (int i = 0; i < count; ++i) {
        FMOD_CHANNEL* c = nullptr;
        FMOD_System_GetChannel(lib, i, &c);
        bool playing = false, isVirtual = false;
        FMOD_Channel_IsPlaying(c, &playing);
        FMOD_Channel_IsVirtual(c, &isVirtual);
        playingCount += playing ? 1 : 0;
        const float gx = x + 50.0f + 5.0f * float(i);
        StyleTextPrintOutlined(kTerminal, gx, y + 50, kGreen, "%s", playing ? "*" : ".");
        if (isVirtual)
            StyleTextPrintOutlined(kTerminal, gx, y + 60, kGreen, "V");
    }
    for (int i = 0; i < count; ++i) {
        // The table has two columns, with the second half of the channels on the right. With a
        // count of 64, for example, channel 40 would be in row 8 of the right column, at y + 150.
        const bool second = i >= count / 2;
        Line line{kTerminal, second ? x + 330.0f : x + 30.0f, y + 70.0f + 10.0f * float(second ? i - count / 2 : i)};
        line.Print(kGreen, "%2d", i);
        FMOD_CHANNEL* c = nullptr;
        FMOD_System_GetChannel(lib, i, &c);
        FMOD_SOUND* sound = nullptr;
        // A channel without a current sound gets a dash and is skipped, since the queries below
        // need both handles.
        if (!c || FMOD_Channel_GetCurrentSound(c, &sound) != FMOD_OK || !sound) {
            line.Print(kDarkGreen, "  ---");
            continue;
        }
        void* user = nullptr;
        char name[129] = "-";
        // The name comes from the sample's key if the sound carries user data, otherwise from
        // FMOD, and failing that it is a dash. The cast treats any non-null user data as a
        // CSoundFMod::Sample, so a sound played on these channels must not store anything else
        // there.
        if (FMOD_Sound_GetUserData(sound, &user) == FMOD_OK && user)
            std::snprintf(name, sizeof(name), "%s", static_cast<const CSoundFMod::Sample*>(user)->key);
        else if (FMOD_Sound_GetName(sound, name, sizeof(name)) != FMOD_OK)
            std::strcpy(name, "-");
        line.Print(NameColour(sound, c), "  [%s]", name);
        int priority = 128;
        float volume = 0, pan = 0, frequency = 0;
        bool playing = false, isVirtual = false;
        unsigned mode = 0;
        bool ok = FMOD_Channel_GetPriority(c, &priority) == FMOD_OK;
        ok = FMOD_Channel_GetVolume(c, &volume) == FMOD_OK && ok;
        ok = FMOD_Channel_GetPan(c, &pan) == FMOD_OK && ok;
        ok = FMOD_Channel_GetFrequency(c, &frequency) == FMOD_OK && ok;
        ok = FMOD_Channel_IsPlaying(c, &playing) == FMOD_OK && ok;
        ok = FMOD_Channel_IsVirtual(c, &isVirtual) == FMOD_OK && ok;
        ok = FMOD_Channel_GetMode(c, &mode) == FMOD_OK && ok;
        // The order decides the colour: a failed query wins over virtual, and virtual over
        // playing. FMOD can report a virtual channel as playing, so testing for playing first
        // would hide the teal state.
        const unsigned colour = !ok ? kRed : isVirtual ? kTeal : playing ? kGreen : kDarkGreen;
        if (mode & FMOD_LOOP_NORMAL)
            line.Print(colour, "  L");
        line.Print(colour, "  %.3f  %.1f", double(volume), double(frequency));
        // Only a priority other than FMOD's default of 128 is worth the space.
        if (priority != 128)
            line.Print(colour, "  %d", priority);
        // The results are not checked. Values left at 0 make Percent return 0.
        unsigned position = 0, length = 0;
        FMOD_Channel_GetPosition(c, &position, FMOD_TIMEUNIT_MS);
        FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS);
        line.Print(colour, "  %d%%", Percent(position, length));
    }
    float dsp = 0, stream = 0, geometry = 0, update = 0, total = 0;
    FMOD_System_GetCPUUsage(lib, &dsp, &stream, &geometry, &update, &total);
    // The closing lines start below the count / 2 rows of the table.
    const float below = y + 70.0f + 10.0f * float(count / 2);
    StyleTextPrintOutlined(kTerminal, lx, below, kYellow,
                           "channels: %d/%d  cpu_dsp %5.02f%%  cpu_stream %5.02f%%  cpu_geometry %5.02f%%  "
                           "cpu_update %5.02f%%  cpu_total %5.02f%%",
                           playingCount, count, double(dsp), double(stream), double(geometry), double(update),
                           double(total));
    MemoryLine(lx, below + 10.0f);
}

} // namespace

void DrawSoundDebug(int x, int y) {
    // Screens 1 and 3 and the meters belong to the sound system object and are drawn through this
    // virtual call.
    if (CSoundSys* sys = GetSoundSys())
        sys->DrawDebug(x, y);
    // The free positional sounds' spheres and labels while a sound screen is on.
    if (g_show)
        DrawPositionalSoundsDebug();
    // Screen 2 is drawn here and not in CSoundFMod::DrawDebug. It needs only a created library, as
    // the music and voice slots are reached through free functions.
    if (g_show == 2 && GetSoundLibraryCreated() == 1 && GetSoundLibrarySystem()) {
        DrawMusicScreen(float(x), float(y + 20));
        DrawVoiceScreen(float(x), float(y + 80));
    }
}

void CSoundFMod::DrawDebug(int x, int y) {
    // The screens and meters below pass this handle straight to FMOD, so nothing is drawn without
    // it.
    if (!GetSoundLibrarySystem())
        return;
    // The meters have their own switch and can appear together with any screen or with none. They
    // stand 50 units apart, and each is 32 wide (eight columns of 4).
    if (g_showVU) {
        DrawWaveMeter(-1, x, y + 280, "output");
        DrawWaveMeter(SG_FILTERED, x + 50, y + 280, "sfx");
        DrawWaveMeter(SG_MUSIC, x + 100, y + 280, "music");
        DrawWaveMeter(SG_VOICE, x + 150, y + 280, "voice");
    }
    if (g_show == 3)
        DrawSummary(float(x), float(y));
    else if (g_show == 1)
        DrawChannelScreen(float(x), float(y));
}

float SoundMeterLevel(float peak) {
    // This equals log2(peak) / 8. A peak of 1 gives 0, 0.5 gives -0.125, and 1/256 gives -1. The
    // floor of 1e-7 keeps the logarithm finite for silence, which the clamp below then raises to
    // -1.
    const float l = 6.0f * std::log2(std::max(peak, 1e-7f)) / 48.0f;
    return std::max(-1.0f, std::min(l, 0.125f));
}

void CSoundFMod::DrawWaveMeter(int group, int x, int y, const char* label) {
    FMOD_SYSTEM* lib = GetSoundLibrarySystem();
    if (!lib)
        return;
    // A negative group stands for the whole output, marked by a null g from here on. A real group
    // that does not exist is left out without a label.
    FMOD_CHANNELGROUP* g = group < 0 ? nullptr : GetSoundGroup(group);
    if (group >= 0 && !g)
        return;
    std::vector<float> wave(2048);
    float largest = 0.0f;
    // One column per output channel, up to eight. A channel whose wave data can't be read leaves a
    // gap, and the others keep their places because cx depends on n alone.
    for (int n = 0; n < 8; ++n) {
        const FMOD_RESULT r = g ? FMOD_ChannelGroup_GetWaveData(g, wave.data(), 2048, n)
                                : FMOD_System_GetWaveData(lib, wave.data(), 2048, n);
        if (r != FMOD_OK)
            continue;
        float peak = 0.0f;
        for (float v : wave)
            peak = std::max(peak, std::fabs(v));
        largest = std::max(largest, peak);
        const float cx = float(x + 4 * n);
        // The backdrop uses the meter's scale: 60 units up to full scale (0 dB), then 7.5 more for
        // the 6 dB above it. Heights are negative because y grows downwards and the bar rises from
        // its base.
        DrawGradientRect2D(cx, float(y), 4, -60, 0x80007000u, 0x80008000u, 0x80007800u);
        DrawGradientRect2D(cx, float(y) - 60.0f, 4, -7.5f, 0x80707000u, 0x80808000u, 0x80787800u);
        // Level -1 maps to 0 units and level 0 to 60. A peak of 0.5 gives (-0.125 + 1) * 60 =
        // 52.5, and a peak of 2 or more gives 67.5, exactly the top of the backdrop.
        const float height = (SoundMeterLevel(peak) + 1.0f) * 60.0f;
        if (height > 0.0f)
            DrawGradientRect2D(cx, float(y), 4, -height, 0xDCFFFF00u, 0xC0FFFF00u, 0xA0FFFF00u);
    }
    // The label turns red when a sample in any of the channels read this frame goes beyond full
    // scale. Nothing is held over, so the colour returns with the next frame that stays within it.
    StyleTextPrintOutlined(nullptr, float(x), float(y), largest > 1.0f ? kRed : kLightSteelBlue, "%s",
                           label ? label : "");
}
