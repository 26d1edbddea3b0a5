// Value ramps: evaluation, colours, their XML and the channel cases mended.
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "ParticleKit.h"

#include "Global/Math/Vector.h"

using PS::CValueRamp;

namespace {

std::string WriteRamp(const CValueRamp& r) {
    ptest::StringOutput out;
    XML::Writer w(out);
    r.WriteXML("ValueRamp", w);
    return out.text;
}

// The parser hands back the pointer registered with the table entry, so data is the ramp to fill.
int ReadRampElement(XML::Element& e, void* data) {
    static_cast<CValueRamp*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

void ReadRamp(CValueRamp& r, const std::string& text) {
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    // The second entry stays zeroed and marks the end, since Parse is given no count.
    XML::HandlerEntry table[2] = {};
    table[0].Set("ValueRamp", ReadRampElement, &r);
    reader.Parse(table, &r);
}

} // namespace

// Outside its keys a ramp holds the nearest key's value, and with no key at all it gives 0.
// Between keys the position within the segment is blended: for the last row (0.75 - 0.5) / 0.5 =
// 0.5, halfway from 4 to 0.
TEST(ValueRamp, EvaluatesKeysAsTheTableSays) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> keys;
        // Selects the curve 3u² - 2u³ instead of a straight line. At u = 0.25 that is 0.15625, so
        // a ramp from 1 to 3 gives 1 + 2 * 0.15625 = 1.3125; at 0.5 both agree.
        bool smooth;
        float t, expected;
    } cases[] = {
        {"no key", {}, false, 0.3f, 0.0f},
        {"one key", {{0.5f, 7.0f}}, false, -4.0f, 7.0f},
        {"linear middle", {{0, 1}, {1, 3}}, false, 0.5f, 2.0f},
        {"before the keys", {{0, 1}, {1, 3}}, false, -1.0f, 1.0f},
        {"after the keys", {{0, 1}, {1, 3}}, false, 5.0f, 3.0f},
        {"smooth middle", {{0, 1}, {1, 3}}, true, 0.5f, 2.0f},
        {"smooth quarter", {{0, 1}, {1, 3}}, true, 0.25f, 1.3125f},
        {"inner key", {{0, 0}, {0.5f, 4}, {1, 0}}, false, 0.5f, 4.0f},
        {"second segment", {{0, 0}, {0.5f, 4}, {1, 0}}, false, 0.75f, 2.0f},
    };
    for (const Case& c : cases) {
        CValueRamp r;
        // Channels must exist before keys are added, because AddKey drops a key for a channel
        // outside the count.
        ASSERT_TRUE(r.SetChannelCount(1));
        r.SetInterpolate(c.smooth);
        for (auto& k : c.keys)
            r.AddKey(0, k.first, k.second);
        EXPECT_FLOAT_EQ(r.GetValue(0, c.t), c.expected) << c.what;
        // The segment cache gives the same answer on a second look and after a jump back.
        EXPECT_FLOAT_EQ(r.GetValue(0, 0.9f), r.GetValue(0, 0.9f)) << c.what;
        EXPECT_FLOAT_EQ(r.GetValue(0, c.t), c.expected) << c.what;
    }
}

TEST(ValueRamp, ColorTruncatesAndWrapsEachByte) {
    CValueRamp r;
    r.SetChannelCount(4);
    r.AddKey(0, 0, 1.5f); // 382 -> 126
    r.AddKey(1, 0, 0.5f); // 127
    r.AddKey(2, 0, 0.0f);
    r.AddKey(3, 0, 1.0f);
    // Each channel is scaled by 255, cut to an integer and kept to its low byte. Channel 3 lands
    // in the top byte, then come 0, 1 and 2: FF, 7E, 7F, 00. With one key per channel the time
    // does not matter.
    EXPECT_EQ(r.GetColor(0.3f), 0xFF7E7F00u);
    V4D v;
    r.GetVector4(&v, 0.3f);
    // The vector form neither scales nor wraps, so 1.5 comes back unchanged.
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.w, 1.0f);
}

TEST(ValueRamp, RoundTripKeepsNameCountInterpolationAndKeys) {
    for (bool named : {true, false}) {
        CValueRamp a;
        if (named)
            a.SetName("Fade");
        a.SetChannelCount(2);
        a.SetInterpolate(true);
        a.AddKey(0, 0, 0.25f);
        a.AddKey(0, 1, 0.75f);
        a.AddKey(1, 0.5f, 2);
        const std::string text = WriteRamp(a);
        // An unnamed ramp must leave the attribute out rather than write an empty one, so that
        // reading it back gives a null name again.
        EXPECT_EQ(text.find("Name=") != std::string::npos, named);
        if (named) {
            // Pins the exact layout, including the tabs before each closing Key tag; a change in
            // the writer's indentation shows up here.
            EXPECT_EQ(text, "<ValueRamp Name=\"Fade\" ChannelCount=\"2\" Interpolate=\"True\">\n"
                            "\t<Channel Number=\"0\">\n"
                            "\t\t<Key Time=\"0\" Value=\"0.25\">\t\t</Key>\n"
                            "\t\t<Key Time=\"1\" Value=\"0.75\">\t\t</Key>\n"
                            "\t</Channel>\n"
                            "\t<Channel Number=\"1\">\n"
                            "\t\t<Key Time=\"0.5\" Value=\"2\">\t\t</Key>\n"
                            "\t</Channel>\n"
                            "</ValueRamp>\n");
        }
        CValueRamp b;
        ReadRamp(b, text);
        EXPECT_EQ(b.GetName() != nullptr, named);
        EXPECT_EQ(b.GetChannelCount(), 2);
        EXPECT_TRUE(b.GetInterpolate());
        EXPECT_EQ(b.GetKeyCount(0), 2);
        EXPECT_EQ(b.GetKeyCount(1), 1);
        EXPECT_EQ(WriteRamp(b), text);
    }
}

TEST(ValueRamp, ChannelsOutsideTheCountAreRefusedOrIgnored) {
    std::string log;
    SetDebugSink(ptest::LogSink, &log);
    CValueRamp r;
    EXPECT_FALSE(r.SetChannelCount(17));
    // A refused count leaves the ramp as it was, here without channels.
    EXPECT_EQ(r.GetChannelCount(), 0);
    EXPECT_FALSE(r.SetChannelCount(-1));
    EXPECT_NE(log.find("ChannelCount -1 refused"), std::string::npos);
    r.SetChannelCount(2);
    // With 2 channels the valid numbers are 0 and 1, so 2 is the first one past the end.
    r.AddKey(2, 0, 5);
    r.AddKey(-1, 0, 5);
    r.ClearChannel(7);
    EXPECT_EQ(r.GetValue(2, 0), 0.0f);
    EXPECT_EQ(r.GetValue(-3, 0), 0.0f);
    r.AddKey(0, 0, 0.5f);
    r.AddKey(1, 0, 0.25f);
    // Filled with 9 so that the zeros in z and w prove GetVector4 writes the components that have
    // no channel.
    V4D v(9, 9, 9, 9);
    r.GetVector4(&v, 0);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 0.0f);

    // A channel without a Number, or past the count, drops its keys.
    CValueRamp f;
    ReadRamp(f, "<ValueRamp ChannelCount=\"1\"><Channel><Key Time=\"0\" Value=\"3\"/></Channel>"
                "<Channel Number=\"4\"><Key Time=\"0\" Value=\"3\"/></Channel>"
                "<Channel Number=\"0\"><Key Time=\"0\" Value=\"2\"/></Channel></ValueRamp>");
    EXPECT_EQ(f.GetKeyCount(0), 1);
    EXPECT_FLOAT_EQ(f.GetValue(0, 0), 2.0f);
    // The message gives the valid range for a count of 1, which is 0..0.
    EXPECT_NE(log.find("Channel Number 4 outside 0..0"), std::string::npos);
    // The sink holds a pointer to the local string, so it is detached before the string goes away.
    SetDebugSink(nullptr, nullptr);
}

TEST(ValueRamp, KeysOutOfOrderEvaluateWithoutFault) {
    CValueRamp r;
    r.SetChannelCount(1);
    r.AddKey(0, 0, 0);
    r.AddKey(0, 1, 10);
    // AddKey appends without sorting. Were the keys sorted, time 0.25 would lie between (0, 0) and
    // (0.5, 20) and give 10.
    r.AddKey(0, 0.5f, 20);
    // Walked as given: the first pair around t answers.
    EXPECT_FLOAT_EQ(r.GetValue(0, 0.25f), 2.5f);
    // The pair (0, 1) still holds 0.9; past the last key by position holds its value.
    EXPECT_FLOAT_EQ(r.GetValue(0, 0.9f), 9.0f);
    EXPECT_FLOAT_EQ(r.GetValue(0, 1.5f), 20.0f);
}

// Two ramps with the same keys are read in different ways, one as a vector and one channel by
// channel, so neither can hide an error in the other's cache.
TEST(ValueRamp, VectorSweepsMatchChannelValuesAndSeeNewKeys) {
    CValueRamp a, b;
    for (CValueRamp* r : {&a, &b}) {
        r->SetChannelCount(4);
        for (int c = 0; c < 4; ++c) {
            r->AddKey(c, 0, float(c));
            // The middle keys lie at 0.4, 0.5, 0.6 and 0.7, so the channels change segment at
            // different times and one shared segment index would fail.
            r->AddKey(c, 0.4f + 0.1f * float(c), 1);
            r->AddKey(c, 1, 0.5f);
        }
    }
    for (bool smooth : {false, true}) {
        a.SetInterpolate(smooth);
        b.SetInterpolate(smooth);
        // Starts before the first key and ends after the last, so both held ends are swept too.
        for (float t = -0.5f; t < 1.5f; t += 0.01f) {
            V4D v;
            a.GetVector4(&v, t);
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(v[c], b.GetValue(c, t)) << t << " " << c;
        }
    }
    V4D v;
    // Leaves the cache on the last segment before the keys change.
    a.GetVector4(&v, 0.95f);
    a.AddKey(2, 1.0f, 7); // ends on a jump: the cached segment must go
    b.AddKey(2, 1.0f, 7);
    a.GetVector4(&v, 0.97f);
    EXPECT_FLOAT_EQ(v.z, b.GetValue(2, 0.97f));
    a.SetChannelCount(2); // the vector cache goes with the channels
    a.GetVector4(&v, 0.5f);
    // Channel 2 no longer exists, so its component must fall to 0 and not repeat the cached curve.
    EXPECT_EQ(v.z, 0.0f);
}
