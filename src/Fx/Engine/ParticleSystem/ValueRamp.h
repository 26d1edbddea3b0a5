// A value ramp: named keyframed curves a particle system carries for its
// particles. Each channel maps a time to a float through its keys (kept in
// the order added; ascending times are expected), straight or smooth between
// two keys, holding the first and last values outside them. Each channel
// remembers the segment it used last, so slowly moving times skip the walk.
// Evaluation writes that cache: one thread evaluates a ramp at a time.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include <cstdint>

struct V4D;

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
    float GetValue(int channel, float time);
    // Channels 0..3; those the ramp lacks read 0.
    V4D* GetVector4(V4D* out, float time);
    uint32_t GetColor(float time);

    void WriteXML(const char* name, XML::Writer& writer) const;
    void ReadXML(XML::Element& element);

private:
    void FreeChannels();
    bool ValidChannel(int channel) const { return channel >= 0 && channel < m_channelCount; }

    char* m_name = nullptr;
    int32_t m_channelCount = 0;
    int32_t m_readingChannel = -1;
    Channel* m_channels = nullptr;
    bool m_interpolate = false;
    const Key** m_segmentStart = nullptr;
    const Key** m_segmentEnd = nullptr;

    static int ReadChannel(XML::Element& element, void* data);
    static int ReadKey(XML::Element& element, void* data);
};

// The first ramp of the system being read (the last constructed) whose name
// equals the text exactly; null when there is none.
CValueRamp* FindValueRamp(const char* name);

} // namespace PS
