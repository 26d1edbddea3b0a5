// Animation tracks: the three channel forms under the samplers, compaction
// and its settings, the "ANI" chunk round trip and damaged input.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "SceneKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

V4D Euler(float x, float y, float z) {
    V4D q;
    QuatFromEuler(&q, x, y, z);
    return q;
}

// Angle between two rotations, whatever their signs and lengths (a slerp of close keys blends linearly).
float QuatAngle(const V4D& a, const V4D& b) {
    // Both lengths are divided out below, since a blended quaternion can be shorter than 1 and
    // would otherwise read as a false angle.
    float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
    float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w);
    // The absolute value makes q and -q, which are the same rotation, give an angle of 0.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) / (la * lb);
    // Rounding can push the cosine just above 1, where acos gives nan, so it is capped first. The
    // factor 2 is there because a quaternion holds the half angle.
    return 2.0f * std::acos(std::fmin(1.0f, d));
}

// A packed block built by hand: header, then the kind data.
std::vector<uint8_t> Block(int kind, int start, int n, const std::vector<uint8_t>& data) {
    // Eight zero bytes hold the header's place; it is filled in last, once the padded length is
    // known.
    std::vector<uint8_t> b(8);
    for (uint8_t c : data)
        b.push_back(c);
    // The header counts the length in 4-byte words, so the block has to end on a word boundary.
    while (b.size() % 4)
        b.push_back(0);
    // The fields are the length in words with the header included, the key kind, the frame of the
    // first key and the number of keys. Two V3D keys of kind 0 after a V3D base would not fit
    // here: kind 0 is bare keys, so two of them give 8 + 24 = 32 bytes and a length of 8.
    uint16_t h[4] = {uint16_t(b.size() / 4), uint16_t(kind), uint16_t(start), uint16_t(n)};
    std::memcpy(b.data(), h, 8);
    return b;
}

// Appends the raw bytes of x in the host's byte order. The argument's type decides how many bytes
// go in, so callers must pass exactly the width that the key format expects.
template <class T> void Put(std::vector<uint8_t>& v, T x) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    v.insert(v.end(), b, b + sizeof(T));
}

void PutV3D(std::vector<uint8_t>& v, const V3D& p) {
    Put(v, p.x);
    Put(v, p.y);
    Put(v, p.z);
}

// Gives a track an owned packed channel.
void SetBlock(CAnimNodo& t, int slot, const std::vector<uint8_t>& b) {
    // The array already in the slot is released first, or it would leak. The replacement comes
    // from malloc so that it pairs with this kind of free.
    std::free(t.channel[slot]);
    t.channel[slot] = static_cast<uint8_t*>(std::malloc(b.size()));
    std::memcpy(t.channel[slot], b.data(), b.size());
    // Both bits are needed: the packed bit says the slot no longer holds one value per frame, and
    // the compressed bit says it starts with a block header. With the packed bit alone the slot is
    // a single constant.
    t.packedMask |= uint16_t(CAnimNodo::ChannelBit(slot));
    t.compressedMask |= uint16_t(CAnimNodo::ChannelBit(slot));
}

TEST(AnimationTrack, PerFrameArraysAndTheTrackEnds) {
    CAnimNodo t;
    // Three frames starting at frame 10, so the frames that can be sampled are 10, 11 and 12.
    t.Reset(3, 10, ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV | ANIMCH_VIS | ANIMCH_USERPARAMS);
    for (int i = 0; i < 3; ++i) {
        // The values grow linearly with the frame, so that a blend at any fraction is easy to work
        // out by hand.
        t.Positions()[i] = V3D(float(i), 0, float(2 * i));
        t.Rotations()[i] = Euler(0, 0.2f * float(i), 0);
        t.Fovs()[i] = 1.0f + float(i);
        t.Visibility()[i] = uint8_t(i == 0 ? 255 : 0);
        for (int k = 0; k < 8; ++k)
            t.UserParams()[8 * i + k] = float(k + 10 * i);
    }
    EXPECT_EQ(t.GetChannelMask(), uint32_t(ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV | ANIMCH_VIS | ANIMCH_USERPARAMS));
    // These marker values must survive the two refused samples, which shows that a refusal writes
    // nothing to its outputs.
    V3D p(7, 7, 7);
    V4D q(1, 2, 3, 4);
    EXPECT_FALSE(t.SamplePosRot(&p, &q, 9, 0.5f));  // before the first frame
    EXPECT_FALSE(t.SamplePosRot(&p, &q, 13, 0.0f)); // first frame + frame count
    EXPECT_V3D_NEAR(p, V3D(7, 7, 7), 0.0f);
    EXPECT_EQ(q.w, 4.0f);
    // A quarter of the way from frame 10 to 11: x goes 0 to 1 and gives 0.25, z goes 0 to 2 and
    // gives 0.5, and the turn goes 0 to 0.2 and gives 0.05.
    ASSERT_TRUE(t.SamplePosRot(&p, &q, 10, 0.25f));
    EXPECT_V3D_NEAR(p, V3D(0.25f, 0, 0.5f), 1e-6f);
    EXPECT_NEAR(QuatAngle(q, Euler(0, 0.05f, 0)), 0.0f, 1e-3f);
    ASSERT_TRUE(t.SamplePosRot(&p, &q, 12, 0.75f)); // the last frame ignores its fraction
    EXPECT_V3D_NEAR(p, V3D(2, 0, 4), 0.0f);
    float fov = 0;
    // Frames 11 and 12 hold 2 and 3, so halfway gives 2.5.
    ASSERT_TRUE(t.SampleFov(&fov, 11, 0.5f));
    EXPECT_FLOAT_EQ(fov, 2.5f);
    uint8_t vis = 0;
    ASSERT_TRUE(t.SampleVisibility(&vis, 10, 0.5f));
    EXPECT_EQ(vis, 128); // 255 + trunc(-127.5)
    float user[8];
    // Eight values are stored per frame. Value 3 is 13 at frame 11 and 23 at frame 12, hence 18
    // halfway.
    ASSERT_TRUE(t.SampleUserParams(user, 11, 0.5f));
    EXPECT_FLOAT_EQ(user[3], 18.0f);
    V3D colour;
    float intensity;
    // The track was reset without colour or intensity channels, so a light sample is refused.
    EXPECT_FALSE(t.SampleLight(&colour, &intensity, 10, 0.0f));

    // Smooth position passes through the keys and leaves along the neighbours' line.
    V3D sp, tangent;
    ASSERT_TRUE(t.SampleSmoothPos(&sp, &tangent, 11, 0.0f));
    EXPECT_V3D_NEAR(sp, V3D(1, 0, 2), 1e-6f);
    // Fraction 1 of frame 11 must land on the key of frame 12. The tangent may be null; passing
    // null here also keeps the tangent of the first call for the checks below.
    ASSERT_TRUE(t.SampleSmoothPos(&sp, nullptr, 11, 1.0f));
    EXPECT_V3D_NEAR(sp, V3D(2, 0, 4), 1e-5f);
    EXPECT_GT(tangent.x, 0.0f);
    // The keys lie on a line along (1, 0, 2), so the tangent's z must be twice its x.
    EXPECT_NEAR(tangent.z, 2.0f * tangent.x, 1e-4f);
}

TEST(AnimationTrack, LightChannelInterpolatesColourAndIntensity) {
    CAnimNodo t;
    t.Reset(2, 0, ANIMCH_COLOR | ANIMCH_INTENSITY);
    // Each key takes four bytes, of which the first three are the colour. Halfway between (255, 0,
    // 51) and (0, 255, 51) is (127.5, 127.5, 51), which divided by 255 gives (0.5, 0.5, 0.2).
    const uint8_t c[8] = {255, 0, 51, 0, 0, 255, 51, 0};
    std::memcpy(t.Colours(), c, 8);
    t.Intensities()[0] = 1.0f;
    t.Intensities()[1] = 3.0f;
    V3D colour;
    float intensity;
    ASSERT_TRUE(t.SampleLight(&colour, &intensity, 0, 0.5f));
    EXPECT_V3D_NEAR(colour, V3D(0.5f, 0.5f, 0.2f), 1e-6f);
    EXPECT_FLOAT_EQ(intensity, 2.0f);
}

TEST(AnimationTrack, ConstantAndPackedPositionsOfEveryKind) {
    // Keys for frames 2..3 of a 6-frame track, each kind giving (0,0,0) then (2,4,-2) around base (1,1,1).
    const V3D base(1, 1, 1);
    std::vector<uint8_t> k0, k1, k2, k3;
    // Kind 0 has no scale: its keys are complete vectors, so the base is simply the first key.
    PutV3D(k0, base);
    PutV3D(k0, V3D(3, 5, -1));
    PutV3D(k1, base);
    // Kind 1 stores the size of one integer step after the base, so a stored 32767 decodes to an
    // offset of 2 and -32767 to -2.
    Put(k1, 2.0f / 32767.0f);
    for (int16_t v : {0, 0, 0, 32767, -32767, 0}) // second key: (1, -1, 0) × 32767
        Put(k1, v);
    PutV3D(k2, base);
    // Kind 2 stores the scale itself, because its bit fields already decode to roughly -1..1
    // before scaling.
    Put(k2, 2.0f);
    // Kind 2 keys: (1024, 1024, 512) unpacks to 0; (2047, 0, 1023) to (1, −1024/1023, 1).
    Put(k2, uint32_t(1024u << 21 | 1024u << 10 | 512u));
    // x takes the top 11 bits, y the middle 11 and z the low 10. So x is (2047 - 1024) / 1023 = 1,
    // y is (0 - 1024) / 1023, slightly below -1, and z is (1023 - 512) / 511 = 1.
    Put(k2, uint32_t(2047u << 21 | 0u << 10 | 1023u));
    PutV3D(k3, base);
    // Kind 3 works like kind 1 with signed bytes. Its data is 12 + 4 + 6 = 22 bytes, so with the
    // header it makes 30 and Block pads it to 32.
    Put(k3, 2.0f / 127.0f);
    for (int8_t v : {0, 0, 0, 127, 127, -127})
        Put(k3, v);
    struct Case {
        int kind;
        std::vector<uint8_t>* data;
        V3D last;
    } cases[] = {
        {0, &k0, V3D(3, 5, -1)},
        {1, &k1, V3D(3, -1, 1)},
        {2, &k2, V3D(3, 1 - 2.0f * 1024 / 1023, 3)},
        {3, &k3, V3D(3, 3, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CAnimNodo t;
        t.Reset(6, 0, ANIMCH_POS);
        // The two keys belong to frames 2 and 3, which leaves frames on both sides of the key
        // range to test.
        SetBlock(t, 0, Block(c.kind, 2, 2, *c.data));
        V3D p;
        V4D q;
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 0, 0.9f)); // before the keys: the value at byte 8
        EXPECT_V3D_NEAR(p, base, 1e-6f);
        // Halfway between the two keys, so the expected value is the mean of the base and the
        // kind's last key.
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 2, 0.5f));
        EXPECT_V3D_NEAR(p, 0.5f * (base + c.last), 1e-4f);
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 5, 0.5f)); // after the keys: the last key
        EXPECT_V3D_NEAR(p, c.last, 1e-4f);
        // The state tells where a frame lies relative to the keys: 1 before them, 2 among them and
        // 3 after them. Frame 3 still counts as among them because it is the last key, at 2 + 2 -
        // 1.
        EXPECT_EQ(t.GetKeyState(1, ANIMCH_POS), 1);
        EXPECT_EQ(t.GetKeyState(3, ANIMCH_POS), 2);
        EXPECT_EQ(t.GetKeyState(4, ANIMCH_POS), 3);
    }

    CAnimNodo t;
    t.Reset(4, 0, ANIMCH_POS);
    std::vector<uint8_t> one;
    PutV3D(one, V3D(4, 5, 6));
    std::free(t.channel[0]);
    // The constant form is one bare V3D with no header, which is why only packedMask is set below
    // and compressedMask stays clear.
    t.channel[0] = static_cast<uint8_t*>(std::malloc(12));
    std::memcpy(t.channel[0], one.data(), 12);
    t.packedMask = ANIMCH_POS;
    V3D p;
    V4D q;
    for (int f : {0, 3}) {
        ASSERT_TRUE(t.SamplePosRot(&p, &q, f, 0.5f));
        EXPECT_V3D_NEAR(p, V3D(4, 5, 6), 0.0f);
    }
    // State 4 stands for a constant channel and 0 for a channel the track does not have.
    EXPECT_EQ(t.GetKeyState(2, ANIMCH_POS), 4);
    EXPECT_EQ(t.GetKeyState(2, ANIMCH_ROT), 0);
    EXPECT_EQ(t.GetKeyState(2, ANIMCH_VIS), 0);
    // A constant channel has a single stored value to move, and the shift must then show at every
    // frame: (4, 5, 6) becomes (5, 6, 7).
    EXPECT_TRUE(t.TranslatePositions(V3D(1, 1, 1)));
    ASSERT_TRUE(t.SamplePosRot(&p, &q, 1, 0.0f));
    EXPECT_V3D_NEAR(p, V3D(5, 6, 7), 0.0f);
}

TEST(AnimationTrack, PackedRotationsOfEveryKind) {
    // The range is the last key's angles minus the first's: (0.5, 1.0, 0.1) - (0.1, 0.2, 0.3). A
    // full-scale stored fraction therefore lands on the last key in every component.
    const V3D base(0.1f, 0.2f, 0.3f), range(0.4f, 0.8f, -0.2f);
    std::vector<uint8_t> k0, k1, k2, k3;
    // Kind 0 rotations are whole quaternions. The other three kinds store Euler angles as a base,
    // a range for each axis, and integer fractions of that range.
    Put(k0, Euler(0.1f, 0.2f, 0.3f));
    Put(k0, Euler(0.5f, 1.0f, 0.1f));
    PutV3D(k1, base);
    PutV3D(k1, range);
    for (int16_t v : {0, 0, 0, 32767, 32767, 32767})
        Put(k1, v);
    PutV3D(k2, base);
    PutV3D(k2, range);
    Put(k2, uint32_t(1024u << 21 | 1024u << 10 | 512u));
    Put(k2, uint32_t(2047u << 21 | 2047u << 10 | 1023u));
    PutV3D(k3, base);
    PutV3D(k3, range);
    for (int8_t v : {0, 0, 0, 127, 127, 127})
        Put(k3, v);
    std::vector<uint8_t>* data[] = {&k0, &k1, &k2, &k3};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        CAnimNodo t;
        t.Reset(5, 0, ANIMCH_ROT);
        // The keys sit on frames 1 and 2 of five, so frame 0 must return the first key and frame 4
        // the last.
        SetBlock(t, 1, Block(kind, 1, 2, *data[kind]));
        V3D p;
        V4D q;
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 0, 0.3f));
        EXPECT_NEAR(QuatAngle(q, Euler(0.1f, 0.2f, 0.3f)), 0.0f, 1e-3f);
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 4, 0.0f));
        EXPECT_NEAR(QuatAngle(q, Euler(0.5f, 1.0f, 0.1f)), 0.0f, 2e-3f);
        V4D mid;
        // Between keys the result must follow the slerp of the two rotations, whichever way the
        // keys are stored. The tolerance is wider than for the first key because it also covers
        // the coarse integer kinds.
        QuatSlerp(&mid, Euler(0.1f, 0.2f, 0.3f), Euler(0.5f, 1.0f, 0.1f), 0.5f);
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 1, 0.5f));
        EXPECT_NEAR(QuatAngle(q, mid), 0.0f, 2e-3f);
    }
}

TEST(AnimationTrack, DecodedAnglesMatchTheQuaternionOfTheirEulerAngles) {
    // The bases include angles beyond half a turn and beyond a full turn in both directions, as
    // well as quarter and eighth turns.
    const V3D bases[] = {V3D(3.1f, -3.1f, 0.7f), V3D(-6.0f, 5.5f, -1.2f), V3D(0.0f, 1.5707964f, -0.7853982f),
                         V3D(12.0f, -40.0f, 100.0f)};
    for (const V3D& base : bases) {
        std::vector<uint8_t> d;
        PutV3D(d, base);
        PutV3D(d, V3D(1, 1, 1));
        // With all fractions zero the key decodes to exactly the base, so the range has no
        // influence on the result.
        for (int16_t v : {0, 0, 0})
            Put(d, v);
        CAnimNodo t;
        t.Reset(2, 0, ANIMCH_ROT);
        SetBlock(t, 1, Block(1, 1, 1, d));
        V3D p;
        V4D q, want;
        ASSERT_TRUE(t.SamplePosRot(&p, &q, 0, 0.0f));
        QuatFromEuler(&want, base.x, base.y, base.z);
        // The components are compared one by one rather than through QuatAngle, so a result with
        // the opposite sign fails even though it is the same rotation.
        EXPECT_NEAR(q.x, want.x, 1e-6f);
        EXPECT_NEAR(q.y, want.y, 1e-6f);
        EXPECT_NEAR(q.z, want.z, 1e-6f);
        EXPECT_NEAR(q.w, want.w, 1e-6f);
    }
}

TEST(AnimationTrack, PackedFieldOfView) {
    CAnimNodo t;
    t.Reset(6, 0, ANIMCH_FOV);
    std::vector<uint8_t> d;
    Put(d, 1.0f);
    Put(d, 2.0f);
    SetBlock(t, 2, Block(0, 2, 2, d));
    float f = 0;
    // The keys are 1 at frame 2 and 2 at frame 3. Frame 2 at 0.25 gives 1.25, while frame 3 at 0.5
    // stays at 2 because no later key exists to blend with.
    struct {
        int frame;
        float t, want;
    } cases[] = {{0, 0.5f, 1.0f}, {2, 0.25f, 1.25f}, {3, 0.5f, 2.0f}, {5, 0.0f, 2.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(t.SampleFov(&f, c.frame, c.t));
        EXPECT_FLOAT_EQ(f, c.want) << c.frame;
    }
}

// A track of n frames moving along x by step per frame, with a turn about y.
void Moving(CAnimNodo& t, int n, float step, float turn, uint32_t extra = 0) {
    t.Reset(n, 0, ANIMCH_POS | ANIMCH_ROT | extra);
    for (int i = 0; i < n; ++i) {
        t.Positions()[i] = V3D(step * float(i), 1, 0);
        t.Rotations()[i] = Euler(0, turn * float(i), 0);
        // Of the extra channels only the field of view is filled in here, with a steady 1; a
        // caller that asks for others has to write them itself.
        if (extra & ANIMCH_FOV)
            t.Fovs()[i] = 1.0f;
    }
}

struct CompactSettings : ::testing::Test {
    // The settings are one shared object returned by reference. The copy is taken before a test
    // body runs and put back by the destructor, so a failed assertion cannot carry changed values
    // into the next test.
    AnimCompactVars saved = GetAnimCompactVars();
    ~CompactSettings() override { GetAnimCompactVars() = saved; }
};

TEST_F(CompactSettings, ChannelsBecomeConstantsOrBlocks) {
    CAnimNodo still;
    // The node drifts only 9 × 0.001 = 0.009 over the track, little enough to count as standing
    // still.
    Moving(still, 10, 0.001f, 0.0f, ANIMCH_FOV);
    still.Compact();
    EXPECT_EQ(still.packedMask, ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV);
    // Packed bits without compressed bits mean that each channel shrank to a single constant.
    EXPECT_EQ(still.compressedMask, 0);

    // A moving node: kind-1 position and rotation keys that sample close to the originals.
    CAnimNodo walk, original;
    Moving(walk, 20, 0.5f, 0.05f);
    Moving(original, 20, 0.5f, 0.05f);
    walk.Compact();
    EXPECT_EQ(walk.compressedMask, ANIMCH_POS | ANIMCH_ROT);
    // Byte 2 of a block is the low byte of the second 16-bit header field, the key kind, on a
    // little-endian host.
    EXPECT_EQ(walk.channel[0][2], 1);
    EXPECT_EQ(walk.channel[1][2], 1);
    // The times cover the first and last frames and two points between keys. The whole part picks
    // the frame and the rest is the fraction, so 3.5 is frame 3 at 0.5.
    for (float time : {0.0f, 3.5f, 12.25f, 19.0f}) {
        V3D p, po;
        V4D q, qo;
        ASSERT_TRUE(walk.SamplePosRot(&p, &q, int(time), time - float(int(time))));
        ASSERT_TRUE(original.SamplePosRot(&po, &qo, int(time), time - float(int(time))));
        EXPECT_V3D_NEAR(p, po, 0.001f);
        EXPECT_LT(QuatAngle(q, qo), 0.001f);
    }

    // A camera keeps quaternion keys; far positions keep full vectors.
    CAnimNodo camera;
    Moving(camera, 8, 50.0f, 0.1f, ANIMCH_FOV);
    camera.Compact();
    EXPECT_EQ(camera.channel[1][2], 0);
    EXPECT_EQ(camera.channel[0][2], 0); // 350 units > "OptAnimPosMax"
    // The first byte is the low half of the length in words: 8 + 12 × 8 = 104 bytes is 26 words,
    // which fits in it.
    EXPECT_EQ(camera.channel[0][0] * 4, 8 + 12 * 8);
    EXPECT_EQ(camera.packedMask & ANIMCH_FOV, ANIMCH_FOV); // steady field of view

    // With the switch off, even this motionless track, which would otherwise become constants,
    // must keep its per-frame arrays.
    GetAnimCompactVars().OptimizeAnims = 0;
    CAnimNodo raw;
    Moving(raw, 8, 0.0f, 0.0f);
    raw.Compact();
    EXPECT_EQ(raw.packedMask, 0);
}

TEST_F(CompactSettings, KeyRangeCutsSteadyEndsAndQuantizes) {
    CAnimNodo t;
    t.Reset(8, 0, ANIMCH_POS);
    // Steady for frames 0..2, moving 3..5, steady 5..7.
    const float xs[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    for (int i = 0; i < 8; ++i)
        t.Positions()[i] = V3D(xs[i], 0, 0);
    t.Compact();
    const uint8_t* b = t.channel[0];
    // The header is copied into an array of its own instead of being read through a cast pointer,
    // which avoids aliasing trouble.
    uint16_t h[4];
    std::memcpy(h, b, 8);
    EXPECT_EQ(h[1], 1);
    EXPECT_EQ(h[2], 2); // key start = lead − 1
    EXPECT_EQ(h[3], 4); // frames 2..5
    // The header takes 8 bytes, the base and step 12 + 4, and each of the four keys three 16-bit
    // integers, 48 bytes in all. The keys therefore start at byte 24.
    EXPECT_EQ(h[0] * 4, 8 + 16 + 4 * 6);
    int16_t keys[12];
    std::memcpy(keys, b + 24, sizeof keys);
    // Each key takes three entries, so entries 0, 3 and 9 are the x values of frames 2, 3 and 5.
    // These are 0, 1 and 3 within a range of 3, and the last reaches full scale.
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[3], 10922); // 1 × 32767 / 3 truncated
    EXPECT_EQ(keys[9], 32767);
    EXPECT_EQ(t.GetKeyState(0, ANIMCH_POS), 1);
    EXPECT_EQ(t.GetKeyState(7, ANIMCH_POS), 3);
    V3D p;
    V4D q;
    ASSERT_TRUE(t.SamplePosRot(&p, &q, 7, 0.0f));
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);

    // A field of view steady for at most five frames at each end stays an array.
    CAnimNodo cam;
    // Frames 0..3 hold 1.0 and frames 7..11 hold 1.4, so four frames are steady at the start and
    // five at the end.
    cam.Reset(12, 0, ANIMCH_FOV);
    for (int i = 0; i < 12; ++i)
        cam.Fovs()[i] = i < 4 ? 1.0f : (i < 8 ? 1.0f + 0.1f * float(i - 3) : 1.4f);
    cam.Compact();
    EXPECT_EQ(cam.packedMask, 0);
}

// A tolerance no frame meets (0, which the settings allow, or a nan reaching
// the variables' storage) keeps every frame as a key, inside the frames.
TEST_F(CompactSettings, ToleranceNoFrameMeetsKeepsEveryFrame) {
    // Every ordered comparison with nan is false, so a test of the form "error below tolerance"
    // can never pass with it.
    const float tolerances[] = {0.0f, std::nanf("")};
    for (float tolerance : tolerances) {
        GetAnimCompactVars().OptAnimPosErr = tolerance;
        GetAnimCompactVars().OptAnimRotErr = tolerance;
        CAnimNodo walk, original;
        Moving(walk, 12, 0.5f, 0.05f);
        Moving(original, 12, 0.5f, 0.05f);
        walk.Compact();
        // Fraction 0 puts each frame's own pose up for comparison, so a key dropped or shifted at
        // either end of the track would show as a wrong pose.
        for (int frame = 0; frame < 12; ++frame) {
            V3D p, po;
            V4D q, qo;
            ASSERT_TRUE(walk.SamplePosRot(&p, &q, frame, 0.0f)) << tolerance;
            ASSERT_TRUE(original.SamplePosRot(&po, &qo, frame, 0.0f));
            EXPECT_V3D_NEAR(p, po, 0.01f);
            EXPECT_LT(QuatAngle(q, qo), 0.01f) << tolerance << " frame " << frame;
        }
    }
}

TEST(AnimationTrack, VertexAnimationCompaction) {
    CAnimNodo t;
    t.Reset(3, 0, ANIMCH_VERTEX);
    t.NewVertexAnim(2);
    for (int v = 0; v < 2; ++v) {
        sVertexTrack* vt = t.GetVertexTrack(v);
        vt->frameCount = 3;
        // The array is handed over to the vertex track, and the test never frees it itself.
        vt->raw = new V3D[3];
        // Vertex 0 drifts by only 0.00008 in total and has to count as still. Vertex 1 travels
        // from the origin to (0, 2, -4).
        for (int i = 0; i < 3; ++i)
            vt->raw[i] = v == 0 ? V3D(1, 1, 1) + V3D(0.00004f * float(i), 0, 0) : V3D(0, float(i), -2.0f * float(i));
    }
    t.CompactVertexAnim();
    ASSERT_NE(t.GetVertexTrack(1), nullptr);
    // A still vertex keeps neither its raw positions nor packed keys.
    EXPECT_EQ(t.GetVertexTrack(0)->raw, nullptr);
    EXPECT_EQ(t.GetVertexTrack(0)->packed, nullptr);
    const sVertexTrack* moving = t.GetVertexTrack(1);
    // The step comes from the largest extent on any axis, here 4 along z, spread over 127. Packed
    // keys take three bytes a frame, so index 3 × 2 + 1 is the y of frame 2.
    EXPECT_FLOAT_EQ(moving->scale, 4.0f / 127.0f);
    EXPECT_EQ(moving->packed[3 * 2 + 1], 63); // 2 × 127 / 4 truncated
    EXPECT_EQ(moving->packed[3 * 2 + 2], -127);

    CAnimNodo still;
    still.Reset(2, 0, ANIMCH_VERTEX);
    still.NewVertexAnim(1);
    still.GetVertexTrack(0)->frameCount = 2;
    still.GetVertexTrack(0)->raw = new V3D[2];
    still.CompactVertexAnim();
    // When its only vertex does not move, the track loses the vertex channel altogether and ends
    // up with no channels.
    EXPECT_EQ(still.GetChannelMask(), 0u);
}

TEST(Animation, NodeMapTrimAndSwap) {
    CAnimacion a;
    // Four tracks of ten frames starting at frame 0. Only track 1 is given a channel; the other
    // three stay empty.
    a.Init(4, 10, 0);
    a.GetTrack(1)->Reset(2, 0, ANIMCH_POS);
    // The node id comes first and the track index second, so node 3 uses track 1 and node 5 uses
    // track 3.
    a.SetNodeTrack(3, 1);
    a.SetNodeTrack(5, 3);
    EXPECT_EQ(a.GetNodeTrack(3), a.GetTrack(1));
    EXPECT_EQ(a.GetNodeTrack(2), nullptr); // entry 0
    EXPECT_EQ(a.GetNodeTrack(9), nullptr); // beyond the map
    // The swap brings the one used track to index 0, so the three empty ones follow it and
    // trimming takes the count from 4 to 1.
    a.SwapTracks(1, 0);
    EXPECT_EQ(a.GetTrack(0)->GetChannelMask(), uint32_t(ANIMCH_POS));
    a.TrimTracks();
    EXPECT_EQ(a.TrackCount(), 1);
    EXPECT_EQ(a.GetNodeTrack(5), nullptr); // entry beyond the track count
}

struct AnimationFile : ::testing::Test {
    LooseDataFolder folder;

    // Returns -1 when the file cannot be opened or closed, and otherwise what the animation's own
    // writer returned.
    static int Write(CAnimacion& a, const char* path) {
        cChunkStream s;
        if (s.Open(path, "wb") != 0)
            return -1;
        int r = a.Write(&s);
        // Close runs before r is returned and its failure counts as well, since buffered data may
        // only reach the disk at that point.
        return s.Close() != 0 ? -1 : r;
    }
    static int Read(CAnimacion& a, const char* path) {
        cChunkStream s;
        if (s.Open(path, "rb") != 0)
            return -1;
        int r = a.Read(&s);
        s.Close();
        return r;
    }
};

// Moving, steady, camera and light tracks, an empty track and a morph track.
void BuildAnimation(CAnimacion& a) {
    a.frameRate = 30.0f;
    // Six tracks, 20 frames, first frame 5. Track 4 is deliberately left untouched further down,
    // so that the file also holds an empty track.
    a.Init(6, 20, 5);
    a.morph = 1;
    a.rootOffset = V3D(1, 2, 3);
    // Moving starts its tracks at frame 0 while the light track starts at 5, so the file has to
    // carry a first frame for each track.
    Moving(*a.GetTrack(0), 20, 0.5f, 0.05f);
    Moving(*a.GetTrack(1), 20, 0.0f, 0.0f);
    Moving(*a.GetTrack(2), 20, 30.0f, 0.1f, ANIMCH_FOV);
    for (int i = 0; i < 20; ++i)
        a.GetTrack(2)->Fovs()[i] = i < 10 ? 1.0f : 1.0f + 0.05f * float(i - 9);
    CAnimNodo& light = *a.GetTrack(3);
    light.Reset(20, 5, ANIMCH_COLOR | ANIMCH_INTENSITY | ANIMCH_VIS | ANIMCH_USERPARAMS);
    for (int i = 0; i < 20; ++i) {
        // The colour bytes stay within range, the largest being 10 × 19 + 2 = 192, and the fourth
        // byte of every key is 0.
        for (int k = 0; k < 4; ++k)
            light.Colours()[4 * i + k] = uint8_t(k == 3 ? 0 : 10 * i + k);
        light.Intensities()[i] = float(i);
        light.Visibility()[i] = uint8_t(255 - i); // 20 bytes: no padding needed; 19 would need it
        for (int k = 0; k < 8; ++k)
            light.UserParams()[8 * i + k] = float(i * k);
    }
    CAnimNodo& morph = *a.GetTrack(5);
    morph.Reset(3, 0, ANIMCH_VIS | ANIMCH_VERTEX);
    for (int i = 0; i < 3; ++i)
        morph.Visibility()[i] = uint8_t(i); // 3 bytes, padded to 4
    morph.NewVertexAnim(2);
    // Only vertex 1 gets positions; vertex 0 stays empty so that the file covers a vertex without
    // keys.
    morph.GetVertexTrack(1)->frameCount = 3;
    morph.GetVertexTrack(1)->raw = new V3D[3]{V3D(0, 0, 0), V3D(1, 0, 0), V3D(2, 0, 1)};
    morph.CompactVertexAnim();
    // Nodes 0, 2, 4 up to 10 get a track each, leaving the odd ids in between as unused map
    // entries.
    for (int id = 0; id < 6; ++id)
        a.SetNodeTrack(id * 2, id);
}

TEST_F(AnimationFile, WrittenReadAndRewrittenByteForByte) {
    CAnimacion a;
    BuildAnimation(a);
    ASSERT_EQ(Write(a, "a.ani"), 0);
    CAnimacion back;
    ASSERT_EQ(Read(back, "a.ani"), 0);
    // Writing the tracks just read must not pack or change them again, or the two files would
    // differ.
    ASSERT_EQ(Write(back, "b.ani"), 0);
    EXPECT_EQ(FileBytes("a.ani"), FileBytes("b.ani"));

    EXPECT_EQ(back.frameRate, 30.0f);
    EXPECT_EQ(back.firstFrame, 5);
    EXPECT_EQ(back.frameCount, 20);
    EXPECT_EQ(back.morph, 1);
    EXPECT_V3D_NEAR(back.rootOffset, V3D(1, 2, 3), 0.0f);
    ASSERT_EQ(back.TrackCount(), 6);
    EXPECT_EQ(back.nodeMap, a.nodeMap);
    for (int i = 0; i < 6; ++i) {
        const CAnimNodo& w = *a.GetTrack(i);
        const CAnimNodo& r = *back.GetTrack(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.GetChannelMask(), w.GetChannelMask());
        // The tracks read back carry the written bits plus ANIM_NOT_OWNED, because their channels
        // lie inside the animation's one data block and must not be freed one by one.
        EXPECT_EQ(r.packedMask, w.packedMask | ANIM_NOT_OWNED);
        EXPECT_EQ(r.compressedMask, w.compressedMask);
        for (int f = w.firstFrame; f < w.firstFrame + w.frameCount; ++f) {
            V3D pw, pr;
            V4D qw, qr;
            // All outputs start at equal values, so a channel that both tracks lack, and that both
            // samplers refuse, still compares equal.
            float fw = 0, fr = 0;
            uint8_t vw = 0, vr = 0;
            EXPECT_EQ(w.SamplePosRot(&pw, &qw, f, 0.5f), r.SamplePosRot(&pr, &qr, f, 0.5f));
            EXPECT_V3D_NEAR(pr, pw, 0.0f);
            EXPECT_EQ(w.SampleFov(&fw, f, 0.5f), r.SampleFov(&fr, f, 0.5f));
            EXPECT_EQ(fr, fw);
            EXPECT_EQ(w.SampleVisibility(&vw, f, 0.5f), r.SampleVisibility(&vr, f, 0.5f));
            EXPECT_EQ(vr, vw);
        }
    }
    const CAnimNodo& morph = *back.GetTrack(5);
    ASSERT_NE(morph.vertexAnim, nullptr);
    ASSERT_EQ(morph.vertexAnim->count, 2);
    EXPECT_EQ(morph.vertexAnim->tracks[0].packed, nullptr);
    EXPECT_EQ(morph.vertexAnim->tracks[1].frameCount, 3u);
    // Byte 3 is the x of frame 1: position 1 in an extent of 2 gives 127 / 2 = 63.5, truncated to
    // 63.
    EXPECT_EQ(morph.vertexAnim->tracks[1].packed[3], 63);
    V3D colour;
    float intensity;
    // The light track starts at frame 5, so frame 7 at 0.5 lies between its entries 2 and 3. Red
    // goes from 20 to 30 and gives 25, and the intensity from 2 to 3 gives 2.5.
    ASSERT_TRUE(back.GetTrack(3)->SampleLight(&colour, &intensity, 7, 0.5f));
    EXPECT_NEAR(colour.x, 25.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(intensity, 2.5f);
}

TEST_F(AnimationFile, WithoutOptimizationEveryChannelIsAnArray) {
    AnimCompactVars saved = GetAnimCompactVars();
    // The switch has to be off while the file is written, because no track is compacted explicitly
    // in BuildAnimation apart from the vertex keys.
    GetAnimCompactVars().OptimizeAnims = 0;
    CAnimacion a;
    BuildAnimation(a);
    ASSERT_EQ(Write(a, "raw.ani"), 0);
    GetAnimCompactVars() = saved;
    CAnimacion back;
    ASSERT_EQ(Read(back, "raw.ani"), 0);
    for (int i = 0; i < back.TrackCount(); ++i)
        EXPECT_EQ(back.GetTrack(i)->packedMask, ANIM_NOT_OWNED);
    // Three tracks hold 20 frames of position and rotation (12 + 16 bytes), and one adds 20 fields
    // of view. The light track has 4 + 4 + 1 + 32 bytes a frame, and the three visibility bytes
    // are padded to 4, which makes 2584. The vertex keys are not part of this block.
    EXPECT_EQ(back.dataBlock.size(), size_t(3 * 20 * 28 + 20 * 4 + 20 * (4 + 4 + 1 + 32) + 4));
}

// Offsets inside a file of BuildAnimation written with one moving track.
struct Layout {
    std::string bytes;
    // These are the offsets of the data block's length field, of its first byte, and of the chunk
    // that follows it.
    size_t blockSizeAt, blockAt, firstNamAt;
};

Layout OneTrackFile() {
    CAnimacion a;
    a.Init(1, 4, 0);
    Moving(*a.GetTrack(0), 4, 1.0f, 0.1f);
    a.SetNodeTrack(0, 0);
    {
        cChunkStream s;
        s.Open("one.ani", "wb");
        a.Write(&s);
        s.Close();
    }
    Layout l;
    l.bytes = FileBytes("one.ani");
    // This comes to 8 + 36 + 4 + 2 + 4 = 54, which is not a multiple of 4, so the length is copied
    // out with memcpy and not read through an int pointer.
    l.blockSizeAt = 8 + 4 * 9 + 4 + 2 + 4; // header, fields, map count, one entry, "NABK"
    l.blockAt = l.blockSizeAt + 4;
    int32_t size;
    std::memcpy(&size, &l.bytes[l.blockSizeAt], 4);
    l.firstNamAt = l.blockAt + size_t(size);
    return l;
}

TEST_F(AnimationFile, DamagedInputFailsWithALogLine) {
    Layout l = OneTrackFile();
    // Each call patches its own copy of the good bytes, so every case has exactly one kind of
    // damage.
    auto patched = [&](size_t at, uint32_t v) {
        std::string b = l.bytes;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The block header's fields are 16 bits wide; a 32-bit write would also change the
    // neighbouring field and blur what the case tests.
    auto patched16 = [&](size_t at, uint16_t v) {
        std::string b = l.bytes;
        std::memcpy(&b[at], &v, 2);
        return b;
    };
    // The track's fields start after an 8-byte chunk header. The cases use its frame count at 8,
    // its channel mask at 16 and a block length at 24. Offsets 2 and 6 from blockAt are the kind
    // and key count of the first block.
    const size_t headerBase = l.firstNamAt + 8;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", l.bytes.substr(0, l.bytes.size() - 3)},
        {"huge track count", patched(8 + 16, 0x7FFFFFFF)},
        {"huge node map", patched(8 + 36, 0x40000000)},
        {"frame count beyond 16 bits", patched(headerBase + 8, 70000)},
        {"packed colour", patched(headerBase + 16, ANIMCH_POS | ANIMCH_ROT | ANIMCH_COLOR)},
        {"block length not a multiple of 4", patched(headerBase + 24, 30)},
        {"block past the data block", patched(headerBase + 24, 4096)},
        {"block shorter than its keys", patched16(l.blockAt + 6, 200)},
        {"unknown key kind", patched16(l.blockAt + 2, 7)},
        {"zero keys", patched16(l.blockAt + 6, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("bad.ani", c.bytes);
        // A new capture for every case starts the count from zero, so exactly one error line has
        // to come from this read.
        LogCapture log;
        CAnimacion a;
        EXPECT_EQ(Read(a, "bad.ani"), -1);
        if (std::string(c.what) != "cut short") {
            EXPECT_EQ(log.Count("ERROR : ANI: "), 1);
        }
    }
    // The unpatched bytes must load, which shows that the failures above come from the patches and
    // not from the file itself.
    WriteFileBytes("good.ani", l.bytes);
    CAnimacion a;
    EXPECT_EQ(Read(a, "good.ani"), 0);
}

} // namespace

// Sampling keeps decoded keys between calls: the order of the samples must
// never show in their values (forward, backward, jumping, across the key range's
// ends), nor whether keys were decoded one at a time or several together, for
// compacted keys and for angles too large for the fast sine.
TEST(AnimationTrack, PackedValuesDoNotDependOnSamplingOrder) {
    constexpr int kFrames = 40;
    // The lambda captures nothing, so it can turn into a plain function pointer; kFrames is a
    // constexpr and needs no capture.
    auto compacted = [](CAnimNodo* t) {
        t->Reset(kFrames, 0, ANIMCH_POS | ANIMCH_ROT);
        for (int i = 0; i < kFrames; ++i) {
            const float f = float(i);
            t->Positions()[i] = V3D(std::sin(0.3f * f) * 50.0f, f * 2.0f, std::cos(0.2f * f) * 30.0f);
            t->Rotations()[i] = Euler(0.1f * f, std::sin(0.25f * f), -0.05f * f);
        }
        t->Compact();
    };
    auto largeAngles = [](CAnimNodo* t) {
        t->Reset(kFrames, 0, ANIMCH_ROT);
        std::vector<uint8_t> d;
        PutV3D(d, V3D(9000.0f, -0.5f, 20000.0f));
        PutV3D(d, V3D(3.0f, 2.0f, 1.0f));
        // The keys cover frames 1..38, leaving frame 0 before them and frame 39 after them. The
        // stored values run from -32768 for the first up to 37 × 977 + 2 × 4001 - 32768 = 11383,
        // so they all fit in 16 bits.
        for (int k = 0; k < kFrames - 2; ++k)
            for (int a = 0; a < 3; ++a)
                Put(d, int16_t((k * 977 + a * 4001) % 65536 - 32768));
        SetBlock(*t, 1, Block(1, 1, kFrames - 2, d));
    };
    // The unary plus turns both lambdas into the same function pointer type, without which the
    // list could not hold the two together.
    for (auto make : {+compacted, +largeAngles}) {
        CAnimNodo walked, fresh;
        make(&walked);
        make(&fresh);
        // Without a compressed rotation block nothing would be decoded, and the comparison below
        // would prove nothing.
        ASSERT_NE(walked.compressedMask & ANIMCH_ROT, 0); // a block of keys, decoded while sampling
        const float fractions[] = {0.0f, 0.25f, 0.9f};
        std::vector<std::pair<int, float>> order;
        for (int f = 0; f < kFrames; ++f)
            for (float t : fractions)
                order.push_back({f, t});
        for (int f = kFrames - 1; f >= 0; f -= 3)
            order.push_back({f, 0.5f});
        // 17 and 40 have no common factor, so the first 40 of these jumps already visit every
        // frame once: 0, 17, 34, 11 and so on.
        for (int s = 0; s < 60; ++s)
            order.push_back({(s * 17) % kFrames, fractions[s % 3]});
        for (const auto& [frame, t] : order) {
            SCOPED_TRACE(frame);
            V3D p, pFresh;
            V4D q, qFresh;
            ASSERT_TRUE(walked.SamplePosRot(&p, &q, frame, t));
            // The other track jumps far away first, so nothing it kept fits this sample.
            ASSERT_TRUE(fresh.SamplePosRot(&pFresh, &qFresh, (frame + kFrames / 2) % kFrames, 0.5f));
            ASSERT_TRUE(fresh.SamplePosRot(&pFresh, &qFresh, frame, t));
            // The bytes are compared without a tolerance, since even a difference in the last bit
            // would mean that the order of samples shows in the result.
            EXPECT_EQ(std::memcmp(&p, &pFresh, sizeof p), 0);
            EXPECT_EQ(std::memcmp(&q, &qFresh, sizeof q), 0);
        }
    }
}
