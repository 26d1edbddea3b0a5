// A value ramp: named keyframed curves a particle system carries for its
// particles. Each channel maps a time to a float through its keys (kept in
// the order added; ascending times are expected), straight or smooth between
// two keys, holding the first and last values outside them. Each channel
// remembers the segment it used last, so slowly moving times skip the walk.
// Evaluation writes that cache: one thread evaluates a ramp at a time.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include "Global/Math/Vector.h"

#include <cstdint>

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {

class CValueRamp : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    static constexpr int kMaxChannels = 16;

    struct Key {
        float time;
        float value;
        Key* prev;
        Key* next;
    };
    struct Channel {
        Key* first;
        Key* last;
        int32_t count;
    };

    CValueRamp() = default;
    ~CValueRamp();
    CValueRamp(const CValueRamp&) = delete;
    CValueRamp& operator=(const CValueRamp&) = delete;

    void SetName(const char* text);
    const char* GetName() const { return m_name; }
    // Refused (no channels, a log line) outside 0..kMaxChannels.
    bool SetChannelCount(int count);
    int GetChannelCount() const { return m_channelCount; }
    void SetInterpolate(bool smooth) { m_interpolate = smooth; }
    bool GetInterpolate() const { return m_interpolate; }
    // Outside the channels: nothing happens.
    void AddKey(int channel, float time, float value);
    void ClearChannel(int channel);
    int GetKeyCount(int channel) const;
    // Outside the channels: 0.
    float GetValue(int channel, float time) {
        if (channel < 0 || channel >= m_channelCount)
            return 0.0f;
        const Segment& g = m_segments[channel];
        if (g.from <= time && time <= g.to)
            return Blend(g, time);
        return GetValueWalk(channel, time);
    }
    // Channels 0..3; those the ramp lacks read 0.
    V4D* GetVector4(V4D* out, float time) {
        // Times where all four cached segments hold: one test for the four.
        if (m_vectorFrom <= time && time <= m_vectorTo) {
            const Segment* g = m_segments;
            if (!m_interpolate) {
                out->x = g[0].v0 + (time - g[0].t0) * g[0].inv * g[0].dv;
                out->y = g[1].v0 + (time - g[1].t0) * g[1].inv * g[1].dv;
                out->z = g[2].v0 + (time - g[2].t0) * g[2].inv * g[2].dv;
                out->w = g[3].v0 + (time - g[3].t0) * g[3].inv * g[3].dv;
            } else {
                out->x = Blend(g[0], time);
                out->y = Blend(g[1], time);
                out->z = Blend(g[2], time);
                out->w = Blend(g[3], time);
            }
            return out;
        }
        return GetVector4Walk(out, time);
    }
    uint32_t GetColor(float time);

    void WriteXML(const char* name, XML::Writer& writer) const;
    void ReadXML(XML::Element& element);

private:
    // The cached segment of a channel, ready to evaluate: keys (t0, v0) and
    // (t0 + span, v0 + dv), inv = 1 / span (0 for one key). It is used for
    // times in from..to: the keys' times, widened to infinity for the
    // constant stretches before the first and after the last key. An empty
    // range (from > to) means no segment is cached.
    struct Segment {
        float from, to;
        float t0, v0, dv, inv;
    };
    float Blend(const Segment& g, float t) const {
        const float a = (t - g.t0) * g.inv;
        if (!m_interpolate)
            return g.v0 + a * g.dv;
        // Hermite with zero tangents: v0 (2a^3 - 3a^2 + 1) + v1 (3a^2 - 2a^3).
        return g.v0 + g.dv * (a * a * (3.0f - 2.0f * a));
    }
    float GetValueWalk(int channel, float time);
    V4D* GetVector4Walk(V4D* out, float time);
    void ForgetSegment(int channel);
    void FreeChannels();
    bool ValidChannel(int channel) const { return channel >= 0 && channel < m_channelCount; }

    char* m_name = nullptr;
    int32_t m_channelCount = 0;
    int32_t m_readingChannel = -1;
    Channel* m_channels = nullptr;
    bool m_interpolate = false;
    Segment* m_segments = nullptr;
    // The intersection of channels 0..3's cached ranges (empty: none).
    float m_vectorFrom = 1.0f, m_vectorTo = -1.0f;

    static int ReadChannel(XML::Element& element, void* data);
    static int ReadKey(XML::Element& element, void* data);
};

// The first ramp of the system being read (the last constructed) whose name
// equals the text exactly; null when there is none.
CValueRamp* FindValueRamp(const char* name);

} // namespace PS
