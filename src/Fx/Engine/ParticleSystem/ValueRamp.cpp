/*
 * Builds keyed channels, finds the segment of keys around a time, and moves a ramp to and from
 * XML. The inline getters in the header answer from cached segments and come here only when a time
 * falls outside them; the walk then refills the cache for the next call. Changes to a channel's
 * keys must therefore end in ForgetSegment, or later reads would use stale keys. Reading sets the
 * channel count first, then the nested element handlers append keys through AddKey.
 */
#include "Fx/Engine/ParticleSystem/ValueRamp.h"

#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Vector.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>

namespace PS {

CValueRamp::~CValueRamp() {
    MemFree(m_name);
    FreeChannels();
}

// Keys are freed first, while the count and both arrays still stand, because ClearChannel checks
// the channel and writes its segment. The combined range is emptied again at the end, since
// GetVector4 tests only that range before it reads m_segments.
void CValueRamp::FreeChannels() {
    for (int i = 0; i < m_channelCount; ++i)
        ClearChannel(i);
    MemFree(m_channels);
    MemFree(m_segments);
    m_channels = nullptr;
    m_segments = nullptr;
    m_channelCount = 0;
    m_vectorFrom = 1.0f;
    m_vectorTo = -1.0f;
}

// With from 1 and to -1 no time can pass the range test, so the next read walks. The four-channel
// range goes too, as it may have been built from this segment.
void CValueRamp::ForgetSegment(int channel) {
    Segment& g = m_segments[channel];
    g.from = 1.0f;
    g.to = -1.0f;
    m_vectorFrom = 1.0f;
    m_vectorTo = -1.0f;
}

// The old name is freed before the text is copied, so the text must not point into this ramp's own
// name. Null text, or a failed allocation, leaves the ramp unnamed.
void CValueRamp::SetName(const char* text) {
    MemFree(m_name);
    m_name = nullptr;
    if (!text)
        return;
    const size_t n = std::strlen(text) + 1;
    m_name = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_Unknown));
    if (m_name)
        std::memcpy(m_name, text, n);
}

// Existing keys are lost on every call, even when the count is refused or equals the current one.
// Zero is accepted and leaves the ramp without arrays.
bool CValueRamp::SetChannelCount(int count) {
    FreeChannels();
    if (count < 0 || count > kMaxChannels) {
        DebugPrintf("PS: ValueRamp (%s): ChannelCount %d refused (0..%d)\n", m_name ? m_name : "", count, kMaxChannels);
        return false;
    }
    if (count == 0)
        return true;
    m_channels = static_cast<Channel*>(MEM_ALLOC_ZERO(sizeof(Channel) * size_t(count), MEMORY_TYPE_Unknown));
    m_segments = static_cast<Segment*>(MEM_ALLOC_ZERO(sizeof(Segment) * size_t(count), MEMORY_TYPE_Unknown));
    if (!m_channels || !m_segments) {
        MemFree(m_channels);
        MemFree(m_segments);
        m_channels = nullptr;
        m_segments = nullptr;
        return false;
    }
    // The count is set only once both arrays exist, so ValidChannel never admits a channel without
    // storage. The zeroed segments must then be emptied: a range of 0..0 would count as cached at
    // time 0 and hide the keys.
    m_channelCount = count;
    for (int i = 0; i < count; ++i)
        ForgetSegment(i);
    return true;
}

void CValueRamp::AddKey(int channel, float time, float value) {
    if (!ValidChannel(channel))
        return;
    Key* k = static_cast<Key*>(MEM_ALLOC(sizeof(Key), MEMORY_TYPE_Unknown));
    if (!k)
        return;
    Channel& c = m_channels[channel];
    k->time = time;
    k->value = value;
    k->prev = c.last;
    k->next = nullptr;
    if (c.last)
        c.last->next = k;
    else
        c.first = k;
    c.last = k;
    ++c.count;
    // The cached segment may no longer be the one a walk would find.
    ForgetSegment(channel);
}

void CValueRamp::ClearChannel(int channel) {
    if (!ValidChannel(channel))
        return;
    Channel& c = m_channels[channel];
    for (Key* k = c.first; k;) {
        Key* next = k->next;
        MemFree(k);
        k = next;
    }
    c.first = c.last = nullptr;
    c.count = 0;
    ForgetSegment(channel);
}

int CValueRamp::GetKeyCount(int channel) const {
    return ValidChannel(channel) ? m_channels[channel].count : 0;
}

// The channel must be valid, as GetValue has already checked. Whichever case applies, the segment
// is stored with the range of times it serves.
float CValueRamp::GetValueWalk(int channel, float t) {
    const Channel& c = m_channels[channel];
    Segment& g = m_segments[channel];
    constexpr float kLargest = 3.4028235e38f;
    const Key* s = nullptr;
    const Key* e = nullptr;
    if (c.count < 2) {
        // No key reads 0 and one key its value, at every time.
        g = Segment{-kLargest, kLargest, 0.0f, c.first ? c.first->value : 0.0f, 0.0f, 0.0f};
        return g.v0;
    }
    if (t <= c.first->time) {
        s = e = c.first;
        g.from = -kLargest;
        g.to = s->time;
    } else if (t >= c.last->time) {
        s = e = c.last;
        g.from = s->time;
        g.to = kLargest;
    } else {
        // Takes the first neighbouring pair that encloses t. With keys at 0, 0.5 and 1, t = 0.7
        // fails on 0..0.5 and stops at 0.5..1.
        s = c.first;
        e = s->next;
        while (e && !(s->time <= t && t <= e->time)) {
            s = e;
            e = e->next;
        }
        // Keys out of time order may leave no pair around t: hold the last value.
        if (!e) {
            // The range is the single time t, so any other time walks again.
            g = Segment{t, t, t, c.last->value, 0.0f, 0.0f};
            return g.v0;
        }
        g.from = s->time;
        g.to = e->time;
    }
    g.t0 = s->time;
    g.v0 = s->value;
    const float span = e->time - s->time;
    if (s == e || span == 0.0f) {
        // The segment that ends at an inner key of equal times: that key's value.
        g.v0 = e->value;
        g.dv = 0.0f;
        g.inv = 0.0f;
    } else {
        g.dv = e->value - s->value;
        g.inv = 1.0f / span;
    }
    // For keys (0, 12) and (1, 32) at t = 0.25, straight gives 12 + 0.25 * 20 = 17 and smooth
    // gives 12 + 20 * 0.15625 = 15.125. The segment holds nothing about the mode, so switching it
    // needs no ForgetSegment.
    return Blend(g, t);
}

V4D* CValueRamp::GetVector4Walk(V4D* out, float time) {
    out->x = GetValue(0, time);
    out->y = GetValue(1, time);
    out->z = GetValue(2, time);
    out->w = GetValue(3, time);
    // The reads above have just cached segments around this time, so their overlap can be kept:
    // 0..0.5 and 0.2..1 give 0.2..0.5. With fewer than four channels the range stays empty, which
    // keeps GetVector4 from indexing past m_segments.
    if (m_channelCount >= 4) {
        m_vectorFrom = m_segments[0].from;
        m_vectorTo = m_segments[0].to;
        for (int i = 1; i < 4; ++i) {
            m_vectorFrom = std::max(m_vectorFrom, m_segments[i].from);
            m_vectorTo = std::min(m_vectorTo, m_segments[i].to);
        }
    }
    return out;
}

// Channels 0 to 3 are red, green, blue and alpha, packed with alpha in the top byte: (1, 0.5, 0,
// 1) gives 0xFFFF7F00, as 127.5 truncates to 127. A ramp without channel 3 gives alpha 0.
uint32_t CValueRamp::GetColor(float time) {
    // Truncation toward zero, then the low byte: values above 1 wrap.
    const uint32_t r = uint32_t(int32_t(GetValue(0, time) * 255.0f)) & 0xFF;
    const uint32_t g = uint32_t(int32_t(GetValue(1, time) * 255.0f)) & 0xFF;
    const uint32_t b = uint32_t(int32_t(GetValue(2, time) * 255.0f)) & 0xFF;
    const uint32_t a = uint32_t(int32_t(GetValue(3, time) * 255.0f)) & 0xFF;
    return a << 24 | r << 16 | g << 8 | b;
}

void CValueRamp::WriteXML(const char* name, XML::Writer& writer) const {
    writer.BeginElement(name);
    if (m_name)
        writer.WriteAttribute("Name", m_name);
    writer.WriteAttributeInt("ChannelCount", m_channelCount);
    writer.WriteAttributeBool("Interpolate", m_interpolate);
    writer.CloseStartTag(0);
    for (int i = 0; i < m_channelCount; ++i) {
        writer.BeginElement("Channel");
        writer.WriteAttributeInt("Number", i);
        writer.CloseStartTag(0);
        for (const Key* k = m_channels[i].first; k; k = k->next) {
            writer.BeginElement("Key");
            writer.WriteAttributeFloat("Time", k->time);
            writer.WriteAttributeFloat("Value", k->value);
            writer.CloseStartTag(1);
            writer.EndElement(0);
        }
        writer.EndElement(0);
    }
    writer.EndElement(0);
}

// The key goes to the channel ReadChannel stored in m_readingChannel just before parsing its
// children.
int CValueRamp::ReadKey(XML::Element& element, void* data) {
    CValueRamp* ramp = static_cast<CValueRamp*>(data);
    ramp->AddKey(ramp->m_readingChannel, element.GetAttributeFloat("Time", nullptr, 0.0f),
                 element.GetAttributeFloat("Value", nullptr, 0.0f));
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
    return XML_STATUS_OK;
}

int CValueRamp::ReadChannel(XML::Element& element, void* data) {
    CValueRamp* ramp = static_cast<CValueRamp*>(data);
    ramp->m_readingChannel = element.GetAttributeInt("Number", nullptr, -1);
    if (!ramp->ValidChannel(ramp->m_readingChannel)) {
        DebugPrintf("PS: ValueRamp (%s): Channel Number %d outside 0..%d; its keys dropped\n",
                    ramp->m_name ? ramp->m_name : "", ramp->m_readingChannel, ramp->m_channelCount - 1);
        static const XML::HandlerEntry none[1] = {};
        return element.ParseChildren(none, nullptr);
    }
    XML::HandlerEntry table[2] = {};
    table[0].Set("Key", ReadKey, ramp);
    return element.ParseChildren(table, ramp);
}

// The name is set before the count so that a refusal can log it, and the channels must exist
// before the children are parsed, because ReadChannel drops keys for channels outside the count.
// An absent or empty name keeps the present one.
void CValueRamp::ReadXML(XML::Element& element) {
    const char* name = element.GetAttribute("Name", nullptr);
    if (name && *name)
        SetName(name);
    const int count = element.GetAttributeInt("ChannelCount", nullptr, 0);
    m_interpolate = element.GetAttributeBool("Interpolate", nullptr, false);
    SetChannelCount(count);
    XML::HandlerEntry table[2] = {};
    table[0].Set("Channel", ReadChannel, this);
    element.ParseChildren(table, this);
}

CValueRamp* FindValueRamp(const char* name) {
    CParticleSystem* system = LastConstructedSystem();
    if (!system || !name)
        return nullptr;
    for (PtrList::Node* n = system->ramps.First(); n; n = n->next) {
        CValueRamp* ramp = static_cast<CValueRamp*>(n->value);
        // Unnamed ramps are skipped, since strcmp needs a string.
        if (ramp->GetName() && std::strcmp(ramp->GetName(), name) == 0)
            return ramp;
    }
    return nullptr;
}

} // namespace PS
