// Animation tracks: sampling the three channel forms, compaction into
// constants and packed blocks, and the "ANI" chunk with its one data block.
//
// Packed blocks are read in place from the data block, so every length,
// count and key range is checked when the file is read; the samplers then
// trust the block. Keys are decoded only while sampling.
#include "Engine3d/Engine/animacion/Animacion.h"

#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The static is made on the first call, so the reference below and callers in other files can use
// the settings during static initialization, whatever order the files are initialized in.
AnimCompactVars& GetAnimCompactVars() {
    static AnimCompactVars vars;
    return vars;
}

namespace {

// Bound before the variables below it, which take addresses through it; within one file such
// objects are initialized in the order they are written.
AnimCompactVars& V = GetAnimCompactVars();
cIGvar OptimizeAnimsGvar("OptimizeAnims", &V.OptimizeAnims, 0, "0=none, 1=Compact anims");
cFGvar OptAnimPosErrGvar("OptAnimPosErr", &V.OptAnimPosErr, 0, "AnimPos optimization epsilon");
cFGvar OptAnimRotErrGvar("OptAnimRotErr", &V.OptAnimRotErr, 0, "AnimRot optimization epsilon (deg)");
// A tolerance is a distance or an angle: 0 keeps every frame.
GvarRange OptAnimPosErrRange(OptAnimPosErrGvar, 0.0f, 10000.0f);
GvarRange OptAnimRotErrRange(OptAnimRotErrGvar, 0.0f, 360.0f);
// The field-of-view and rotation tolerances are given in degrees, and Compact converts them to
// radians before comparing.
cFGvar OptAnimFovErrGvar("OptAnimFovErr", &V.OptAnimFovErr, 0, "AnimFOV optimization epsilon (deg)");
// Not a tolerance but a limit on packing: a track that strays farther than this from its first
// position on any axis keeps its keys as full floats, since the step of a 16-bit key grows with
// the distance it must cover.
cFGvar OptAnimPosMaxGvar("OptAnimPosMax", &V.OptAnimPosMax, 0, "AnimPos compression max dist");

// Indexed by channel slot, as kSizes is: slot 0 is position, 1 rotation, 2 field of view. The slot
// order is also the order of the channels in the data block and of the block sizes in a track
// header, so moving an entry changes the stored format.
constexpr uint32_t kBits[CAnimNodo::kChannels] = {ANIMCH_POS,       ANIMCH_ROT, ANIMCH_FOV,       ANIMCH_COLOR,
                                                  ANIMCH_INTENSITY, ANIMCH_VIS, ANIMCH_USERPARAMS};
// Bytes one frame takes in each slot, unpacked. A packed constant takes the same size once; 32 is
// the eight floats that SampleUserParams reads.
constexpr int kSizes[CAnimNodo::kChannels] = {12, 16, 4, 4, 4, 1, 32};
constexpr float kDegToRad = 0.017453292519943295f;

// The animation whose track headers are being read: their channels point into its data block.
thread_local CAnimacion* g_readingAnimation = nullptr;

// These readers and writers copy through memcpy because a value in a byte buffer may lie at any
// address; a cast pointer would need alignment. The bytes are in the machine's own order.
uint16_t U16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
V3D Vec(const uint8_t* p) {
    return V3D(F32(p), F32(p + 4), F32(p + 8));
}
V4D Quat(const uint8_t* p) {
    return V4D(F32(p), F32(p + 4), F32(p + 8), F32(p + 12));
}
void PutU16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
void PutF32(uint8_t* p, float v) {
    std::memcpy(p, &v, 4);
}
void PutVec(uint8_t* p, const V3D& v) {
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}

// Rounds up to a multiple of 4: 13 gives 16 and 16 stays 16. Writer and reader must round alike,
// or every channel after the first odd-sized one is read from the wrong place.
int Pad4(int n) {
    return (n + 3) & ~3;
}

// The key decoders run for every sample of every animated node.
#define ANIM_HOT inline __attribute__((always_inline))

// Block header fields.
int BlockKind(const uint8_t* b) {
    return U16(b + 2);
}
// The frame, counted from the track's own first frame, that key 0 belongs to. Earlier frames hold
// the first pose, and frames past the last key hold the last.
int KeyStart(const uint8_t* b) {
    return U16(b + 4);
}
int KeyCount(const uint8_t* b) {
    return U16(b + 6);
}

// Splits one word into 11, 11 and 10 bits, x in the top, each offset so that the middle value
// means zero. For x, 1024 gives 0, 2047 gives 1, and 0 gives -1024/1023, a little below -1.
V3D UnpackKey(uint32_t v) {
    return V3D(float(int(v >> 21) - 1024) / 1023.0f, float(int((v >> 10) & 0x7FF) - 1024) / 1023.0f,
               float(int(v & 0x3FF) - 512) / 511.0f);
}

// Where a kind's keys start and how many bytes each takes; position blocks first.
int KeyOffset(int kind, bool rotation) {
    // Kind 0 has its keys right after the 8-byte header. The other kinds first hold a base of
    // three floats, then one scale for a position (8 + 12 + 4 = 24) or a range per axis for a
    // rotation (8 + 12 + 12 = 32).
    if (kind == 0)
        return 8;
    return rotation ? 32 : 24;
}
// Kind 0 keys are plain floats, kind 1 three 16-bit integers, kind 2 one packed word and kind 3
// three signed bytes. Kinds 1 to 3 have the same size for positions and rotations; only kind 0
// differs, having four floats for a quaternion.
int KeySize(int kind, bool rotation) {
    switch (kind) {
    case 0:
        return rotation ? 16 : 12;
    case 1:
        return 6;
    case 2:
        return 4;
    default:
        return 3;
    }
}

// The multiplier of a key's stored integers (kinds 1 and 3) or its unpacked value (kind 2).
ANIM_HOT V3D RawKey(const uint8_t* b, int kind, int k, bool rotation) {
    const uint8_t* p = b + KeyOffset(kind, rotation) + k * KeySize(kind, rotation);
    if (kind == 1) {
        int16_t v[3];
        std::memcpy(v, p, 6);
        return V3D(v[0], v[1], v[2]);
    }
    if (kind == 2) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return UnpackKey(v);
    }
    return V3D(float(int8_t(p[0])), float(int8_t(p[1])), float(int8_t(p[2])));
}

// A packed position is base + scale * key with one scale for all three axes, where a rotation has
// a range for each axis.
ANIM_HOT V3D PosKey(const uint8_t* b, int k) {
    int kind = BlockKind(b);
    if (kind == 0)
        return Vec(b + 8 + 12 * k);
    return Vec(b + 8) + F32(b + 20) * RawKey(b, kind, k, false);
}

// Sine and cosine together, good to about one unit in the last place for the
// angles keys hold; decoding a rotation key needs three pairs, and doing them
// by the library calls would make packed sampling several times slower than
// reading quaternions.
void SinCos(float x, float* s, float* c) {
    float ax = std::fabs(x);
    // Written as a negated test so that nan also takes the library path; converting nan or a huge
    // value to int below would be undefined.
    if (!(ax < 8192.0f)) {
        *s = std::sin(x);
        *c = std::cos(x);
        return;
    }
    // The angle is counted in eighths of a turn and rounded to an even count, which leaves a rest
    // within about 45 degrees of zero for the polynomials. For x = 2, 2.546 becomes 2, then (2 +
    // 1) & ~1 = 2, and the rest is 2 - 1.5708 = 0.4292.
    int j = int(ax * 1.27323954473516f);
    j = (j + 1) & ~1;
    float y = float(j);
    // One eighth of a turn is subtracted in three parts, large to small, so that the rest keeps
    // the low bits that a single rounded constant would lose. The order of the subtractions
    // matters, and the compiler must not regroup them.
    float z = ((ax - y * 0.78515625f) - y * 2.4187564849853515625e-4f) - y * 3.77489497744594108e-8f;
    float zz = z * z;
    float sp = ((-1.9515295891e-4f * zz + 8.3321608736e-3f) * zz - 1.6666654611e-1f) * zz * z + z;
    float cp = ((2.443315711809948e-5f * zz - 1.388731625493765e-3f) * zz + 4.166664568298827e-2f) * zz * zz -
               0.5f * zz + 1.0f;
    // Octant selection by selects rather than branches: keys come in random order.
    bool swap = (j & 2) != 0;
    // In the quarters where bit 2 is set, sine and cosine change places; the next two lines set
    // the signs. For x = 2, j is 2: the sine is cos(0.4292) = 0.909 and the cosine is -sin(0.4292)
    // = -0.416. A negative x then flips only the sine.
    float rs = swap ? cp : sp, rc = swap ? sp : cp;
    rs = (j & 4) ? -rs : rs;
    rc = ((j + 2) & 4) ? -rc : rc;
    *s = x < 0.0f ? -rs : rs;
    *c = rc;
}

// Takes the sines and cosines of half of each angle. QuatOfHalfAngles4 and DecodeRotKeys4 hold the
// same products, so a change of rotation order has to be made in all three, and in QuatAngles,
// which supplies the angles.
V4D QuatOfHalfAngles(float sx, float cx, float sy, float cy, float sz, float cz) {
    return V4D(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, sx * sy * cz + cx * cy * sz,
               cx * cy * cz - sx * sy * sz);
}

#if defined(__SSE2__)
// Four SinCos at once, lane for lane the same float operations, so the same
// results; false when an angle is too large for the reduction.
ANIM_HOT bool SinCos4(__m128 v, __m128* s, __m128* c) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 ax = _mm_andnot_ps(sign, v);
    // Lanes are accepted or refused together: one angle of 8192 or more, or a nan, fails the
    // compare and sends the whole group to the scalar path. This is why lanes without an angle
    // have to be zero.
    if (_mm_movemask_ps(_mm_cmplt_ps(ax, _mm_set1_ps(8192.0f))) != 0xF)
        return false;
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(ax, _mm_set1_ps(1.27323954473516f)));
    j = _mm_and_si128(_mm_add_epi32(j, _mm_set1_epi32(1)), _mm_set1_epi32(~1));
    const __m128 y = _mm_cvtepi32_ps(j);
    const __m128 z = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(ax, _mm_mul_ps(y, _mm_set1_ps(0.78515625f))),
                                           _mm_mul_ps(y, _mm_set1_ps(2.4187564849853515625e-4f))),
                                _mm_mul_ps(y, _mm_set1_ps(3.77489497744594108e-8f)));
    const __m128 zz = _mm_mul_ps(z, z);
    __m128 sp = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-1.9515295891e-4f), zz), _mm_set1_ps(8.3321608736e-3f));
    sp = _mm_sub_ps(_mm_mul_ps(sp, zz), _mm_set1_ps(1.6666654611e-1f));
    sp = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sp, zz), z), z);
    __m128 cp = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.443315711809948e-5f), zz), _mm_set1_ps(1.388731625493765e-3f));
    cp = _mm_add_ps(_mm_mul_ps(cp, zz), _mm_set1_ps(4.166664568298827e-2f));
    cp = _mm_mul_ps(_mm_mul_ps(cp, zz), zz);
    cp = _mm_add_ps(_mm_sub_ps(cp, _mm_mul_ps(_mm_set1_ps(0.5f), zz)), _mm_set1_ps(1.0f));
    const __m128i two = _mm_set1_epi32(2), four = _mm_set1_epi32(4);
    const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(j, two), two));
    __m128 rs = _mm_or_ps(_mm_and_ps(swap, cp), _mm_andnot_ps(swap, sp));
    __m128 rc = _mm_or_ps(_mm_and_ps(swap, sp), _mm_andnot_ps(swap, cp));
    const __m128 flipS = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(j, four), four));
    const __m128 flipC = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_add_epi32(j, two), four), four));
    rs = _mm_xor_ps(rs, _mm_and_ps(flipS, sign));
    rc = _mm_xor_ps(rc, _mm_and_ps(flipC, sign));
    *s = _mm_xor_ps(rs, _mm_and_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), sign));
    *c = rc;
    return true;
}

// QuatOfHalfAngles of lanes 0-2, all four parts at once: each part is the
// same two products of three and the same add or subtract as the scalar form.
ANIM_HOT __m128 QuatOfHalfAngles4(__m128 s, __m128 c) {
    const __m128 sc = _mm_unpacklo_ps(s, c); // sx cx sy cy
    const __m128 p = _mm_mul_ps(
        _mm_mul_ps(_mm_shuffle_ps(sc, sc, _MM_SHUFFLE(1, 0, 1, 0)), _mm_shuffle_ps(sc, sc, _MM_SHUFFLE(3, 2, 2, 3))),
        _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m128 q = _mm_mul_ps(
        _mm_mul_ps(_mm_shuffle_ps(sc, sc, _MM_SHUFFLE(0, 1, 0, 1)), _mm_shuffle_ps(sc, sc, _MM_SHUFFLE(2, 3, 3, 2))),
        _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 2, 2, 2)));
    // The sign mask turns the add into a subtract in lanes 0 and 3, which are the x and w parts; y
    // and z add their second product.
    return _mm_add_ps(p, _mm_xor_ps(q, _mm_setr_ps(-0.0f, 0.0f, 0.0f, -0.0f)));
}
#endif

// The same rotation as QuatFromEuler, with the faster sine and cosine.
V4D EulerToQuaternion(const V3D& a) {
    float sx, cx, sy, cy, sz, cz;
    SinCos(a.x * 0.5f, &sx, &cx);
    SinCos(a.y * 0.5f, &sy, &cy);
    SinCos(a.z * 0.5f, &sz, &cz);
    return QuatOfHalfAngles(sx, cx, sy, cy, sz, cz);
}

// The bytes a packed key is decoded from, as one number; the base before the
// keys (k = -1) has one no real key reaches.
constexpr uint64_t kBaseKey = 1ull << 62;
ANIM_HOT uint64_t RawBytes(const uint8_t* b, int kind, int k, bool rotation) {
    if (k < 0)
        return kBaseKey;
    const uint8_t* p = b + KeyOffset(kind, rotation) + k * KeySize(kind, rotation);
    // Whole loads put together: a narrow copy into a wider number stalls the load that follows it.
    if (kind == 3)
        return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16;
    // Four bytes lie inside a kind 1 or kind 2 key, so the load stays within the block even for
    // the last key. A kind 3 key has only three bytes and was handled above for that reason.
    uint32_t low;
    std::memcpy(&low, p, 4);
    if (kind == 2)
        return low;
    uint16_t high;
    std::memcpy(&high, p + 4, 2);
    return uint64_t(low) | uint64_t(high) << 32;
}

// RawKey of a key's bytes.
ANIM_HOT V3D KeyOfRaw(int kind, uint64_t raw) {
    // The bytes are taken apart with shifts, x lowest, and each cast to a signed type before it
    // becomes a float: 0xFFFF is -1, not 65535. The base marker must not come here, as its bits
    // would read as a key.
    if (kind == 1)
        return V3D(float(int16_t(uint16_t(raw))), float(int16_t(uint16_t(raw >> 16))),
                   float(int16_t(uint16_t(raw >> 32))));
    if (kind == 2)
        return UnpackKey(uint32_t(raw));
    return V3D(float(int8_t(uint8_t(raw))), float(int8_t(uint8_t(raw >> 8))), float(int8_t(uint8_t(raw >> 16))));
}

#if defined(__SSE2__)
// KeyOfRaw in lanes 0-2, lane 3 zero; the integers are widened in the register.
ANIM_HOT __m128 KeyOfRaw4(int kind, uint64_t raw) {
    if (kind == 2) {
        const V3D k = UnpackKey(uint32_t(raw));
        return _mm_setr_ps(k.x, k.y, k.z, 0.0f);
    }
    // Each integer is doubled up into the top of its 32-bit lane and shifted down again
    // arithmetically, which extends the sign without a branch. The unused high bytes of raw are
    // zero, so lane 3 comes out zero.
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&raw));
    if (kind == 1)
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
    v = _mm_unpacklo_epi8(v, v);
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 24));
}

ANIM_HOT __m128 LowThreeLanes(__m128 v) {
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// Position keys k and k + 1 of a kind 1-3 block in lanes 0-2, from the cache
// when their bytes and the head are the ones they were decoded from; a key is
// the base plus the scale times its integers, part for part as PosKey does it.
ANIM_HOT void CachedPosPair(sAnimPosKeyCache& c, const uint8_t* b, int kind, int k, __m128* a, __m128* bk) {
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8));
    const __m128i h0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.head));
    const __m128i h1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.head + 8));
    // Two overlapping 16-byte compares, at 0 and 8, cover the 24 bytes before the first position
    // key. On a mismatch the raw slots get a value with all bits set, which no key of at most 48
    // bits can equal.
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(b0, h0), _mm_cmpeq_epi8(b1, h1))) != 0xFFFF) {
        std::memcpy(c.head, b, sizeof c.head);
        c.raw[0] = c.raw[1] = ~0ull;
    }
    const uint64_t ra = RawBytes(b, kind, k, false), rb = RawBytes(b, kind, k + 1, false);
    if (c.raw[0] == ra && c.raw[1] == rb) {
        *a = _mm_load_ps(c.value[0]);
        *bk = _mm_load_ps(c.value[1]);
        return;
    }
    // The 16-byte load takes the base and the scale behind it; the mask clears the scale from lane
    // 3. When playback steps one frame on, the old second key is the new first one and is reused,
    // so only one key is decoded.
    const __m128 base = LowThreeLanes(_mm_loadu_ps(reinterpret_cast<const float*>(b + 8)));
    const __m128 scale = _mm_set1_ps(F32(b + 20));
    *a = c.raw[1] == ra ? _mm_load_ps(c.value[1]) : _mm_add_ps(base, _mm_mul_ps(scale, KeyOfRaw4(kind, ra)));
    *bk = _mm_add_ps(base, _mm_mul_ps(scale, KeyOfRaw4(kind, rb)));
    _mm_store_ps(c.value[0], *a);
    _mm_store_ps(c.value[1], *bk);
    c.raw[0] = ra;
    c.raw[1] = rb;
}

ANIM_HOT void StoreVec(V3D* out, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&out->x), v);
    _mm_store_ss(&out->z, _mm_movehl_ps(v, v));
}
#endif

// The angles a rotation key's bytes stand for in a kind 1-3 block.
ANIM_HOT V3D RotAnglesOfRaw(const uint8_t* b, int kind, uint64_t raw) {
    V3D base = Vec(b + 8);
    if (raw == kBaseKey)
        return base;
    V3D range = Vec(b + 20), key = KeyOfRaw(kind, raw);
    float unit = kind == 1 ? 1.0f / 32767.0f : (kind == 3 ? 1.0f / 127.0f : 1.0f);
    return V3D(base.x + key.x * unit * range.x, base.y + key.y * unit * range.y, base.z + key.z * unit * range.z);
}

// The rotation a kind 1-3 key's bytes stand for, written to out.
ANIM_HOT void DecodeRotKey(const uint8_t* b, int kind, uint64_t raw, V4D* out) {
#if defined(__SSE2__)
    // Angles, sines and cosines and the quaternion stay in registers: the
    // parts written one float at a time and read back as a vector stall.
    // Lane 3 is zero, as no angle there may send the whole key to the slow path.
    __m128 angles = LowThreeLanes(_mm_loadu_ps(reinterpret_cast<const float*>(b + 8))); // base
    if (raw != kBaseKey) {
        const __m128 tail = _mm_loadu_ps(reinterpret_cast<const float*>(b + 16)); // base z, range xyz
        // The shuffle moves lanes 1, 2 and 3 of the load down to 0, 1 and 2 and puts the base's z
        // in lane 3, where the mask removes it.
        const __m128 range = LowThreeLanes(_mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 3, 2, 1)));
        const float unit = kind == 1 ? 1.0f / 32767.0f : (kind == 3 ? 1.0f / 127.0f : 1.0f);
        angles = _mm_add_ps(angles, _mm_mul_ps(_mm_mul_ps(KeyOfRaw4(kind, raw), _mm_set1_ps(unit)), range));
    }
    __m128 s, c;
    if (SinCos4(_mm_mul_ps(angles, _mm_set1_ps(0.5f)), &s, &c)) {
        _mm_storeu_ps(&out->x, QuatOfHalfAngles4(s, c));
        return;
    }
#endif
    *out = EulerToQuaternion(RotAnglesOfRaw(b, kind, raw));
}

V4D RotKey(const uint8_t* b, int k) {
    int kind = BlockKind(b);
    if (kind == 0)
        return Quat(b + 8 + 16 * k);
    // k must be a real key or -1, which decodes the base alone. In a block made by Compact the
    // base is the first pose, so -1 and key 0 give the same rotation.
    V4D q;
    DecodeRotKey(b, kind, RawBytes(b, kind, k, true), &q);
    return q;
}

// Four rotation keys of a kind 1-3 block decoded together: each angle
// across the four keys in one register, so three sine-cosine passes serve
// four keys; lane for lane the same operations as DecodeRotKey.
void DecodeRotKeys4(const uint8_t* b, int kind, const uint64_t raw[4], V4D out[4]) {
#if defined(__SSE2__)
    // All four keys must be real ones: the base marker has no decoding here. A caller with fewer
    // than four keys fills the rest with a copy of a real key.
    __m128 k0 = KeyOfRaw4(kind, raw[0]), k1 = KeyOfRaw4(kind, raw[1]), k2 = KeyOfRaw4(kind, raw[2]),
           k3 = KeyOfRaw4(kind, raw[3]);
    _MM_TRANSPOSE4_PS(k0, k1, k2, k3); // k0: x of every key, k1: y, k2: z
    const __m128 unit = _mm_set1_ps(kind == 1 ? 1.0f / 32767.0f : (kind == 3 ? 1.0f / 127.0f : 1.0f));
    const __m128 half = _mm_set1_ps(0.5f);
    auto angle = [&](__m128 key, int axis) {
        const __m128 a = _mm_add_ps(_mm_set1_ps(F32(b + 8 + 4 * axis)),
                                    _mm_mul_ps(_mm_mul_ps(key, unit), _mm_set1_ps(F32(b + 20 + 4 * axis))));
        return _mm_mul_ps(a, half);
    };
    __m128 sx, cx, sy, cy, sz, cz;
    // If any of the twelve angles is out of the fast range, nothing is written here and the loop
    // at the end decodes the keys one by one.
    if (SinCos4(angle(k0, 0), &sx, &cx) && SinCos4(angle(k1, 1), &sy, &cy) && SinCos4(angle(k2, 2), &sz, &cz)) {
        __m128 qx = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(sx, cy), cz), _mm_mul_ps(_mm_mul_ps(cx, sy), sz));
        __m128 qy = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(cx, sy), cz), _mm_mul_ps(_mm_mul_ps(sx, cy), sz));
        __m128 qz = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sx, sy), cz), _mm_mul_ps(_mm_mul_ps(cx, cy), sz));
        __m128 qw = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(cx, cy), cz), _mm_mul_ps(_mm_mul_ps(sx, sy), sz));
        // Until here each register holds one part of all four quaternions; the transpose leaves
        // one whole quaternion in each, ready to be stored.
        _MM_TRANSPOSE4_PS(qx, qy, qz, qw);
        _mm_storeu_ps(&out[0].x, qx);
        _mm_storeu_ps(&out[1].x, qy);
        _mm_storeu_ps(&out[2].x, qz);
        _mm_storeu_ps(&out[3].x, qw);
        return;
    }
#endif
    for (int i = 0; i < 4; ++i)
        DecodeRotKey(b, kind, raw[i], &out[i]);
}

// Makes the cache answer for this block: a different head empties it.
ANIM_HOT void UseHead(sAnimKeyCache& c, const uint8_t* b) {
#if defined(__SSE2__)
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
    const __m128i h0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.head));
    const __m128i h1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.head + 16));
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(b0, h0), _mm_cmpeq_epi8(b1, h1))) == 0xFFFF)
        return;
#else
    if (std::memcmp(c.head, b, sizeof c.head) == 0)
        return;
#endif
    std::memcpy(c.head, b, sizeof c.head);
    c.count = 0;
}

// The decoded key of these bytes when a slot holds it.
ANIM_HOT const V4D* Slot(const sAnimKeyCache& c, uint64_t raw) {
    for (int s = 0; s < c.count; ++s)
        if (c.raw[s] == raw)
            return &c.value[s];
    return nullptr;
}

// Rotation key k (or the base for k = -1) of a kind 1-3 block.
ANIM_HOT const V4D& CachedRotKey(sAnimKeyCache& c, const uint8_t* b, int kind, int k) {
    UseHead(c, b);
    const uint64_t raw = RawBytes(b, kind, k, true);
    if (const V4D* q = Slot(c, raw))
        return *q;
    DecodeRotKey(b, kind, raw, &c.value[0]);
    c.raw[0] = raw;
    c.first = k;
    c.count = 1;
    return c.value[0];
}

// Rotation keys k and k + 1 of a block of n kind 1-3 keys: the slot of key k,
// key k + 1 in the next.
ANIM_HOT int CachedRotPair(sAnimKeyCache& c, const uint8_t* b, int kind, int k, int n) {
    UseHead(c, b);
    const uint64_t ra = RawBytes(b, kind, k, true), rb = RawBytes(b, kind, k + 1, true);
    // Slot i should hold key first + i. The bytes are compared as well, since the keys may have
    // been changed while the head stayed the same.
    const int i = k - c.first;
    if (i >= 0 && i + 1 < c.count && c.raw[i] == ra && c.raw[i + 1] == rb)
        return i;
    if (i >= 0 && i + 1 == c.count && c.raw[i] == ra) {
        // Stepped on past the last slot: keep key k, decode the next four.
        const int ahead = n - 1 - k < kAnimKeySlots - 1 ? n - 1 - k : kAnimKeySlots - 1;
        uint64_t raws[4];
        for (int j = 0; j < 4; ++j)
            raws[j] = j < ahead ? (j == 0 ? rb : RawBytes(b, kind, k + 1 + j, true)) : rb;
        // Key k has to move to slot 0 before the decode, which writes slots 1 to 4 and may
        // overwrite slot i.
        c.value[0] = c.value[i];
        c.raw[0] = ra;
        DecodeRotKeys4(b, kind, raws, &c.value[1]);
        for (int j = 0; j < ahead; ++j)
            c.raw[1 + j] = raws[j];
        c.first = k;
        c.count = 1 + ahead;
        return 0;
    }
    // Anywhere else: the two keys alone, each from a slot when one holds it
    // (only worth looking next to the slots: a jump far off finds nothing).
    const bool near = i >= -1 && i <= c.count;
    const V4D *ha = near ? Slot(c, ra) : nullptr, *hb = near ? Slot(c, rb) : nullptr;
    if (!ha && !hb) {
        DecodeRotKey(b, kind, ra, &c.value[0]);
        DecodeRotKey(b, kind, rb, &c.value[1]);
    } else {
        // Both keys go through locals because ha and hb may point at the very slots being filled;
        // writing slot 0 directly could destroy the value still needed for slot 1.
        V4D qa, qb;
        if (ha)
            qa = *ha;
        else
            DecodeRotKey(b, kind, ra, &qa);
        if (hb)
            qb = *hb;
        else
            DecodeRotKey(b, kind, rb, &qb);
        c.value[0] = qa;
        c.value[1] = qb;
    }
    c.raw[0] = ra;
    c.raw[1] = rb;
    c.first = k;
    c.count = 2;
    return 0;
}

V4D Slerp(const V4D& a, const V4D& b, float t) {
    V4D q;
    QuatSlerp(&q, a, b, t);
    return q;
}

V3D MatrixToEuler(const M4D& m) {
    return m.GetEuler();
}

// The angles the compactor stores for a quaternion (those EulerToQuaternion takes back).
V3D QuatAngles(const V4D& q) {
    M4D m;
    QuatToMatrix(&m, q);
    return -MatrixToEuler(m);
}

// p0 and p1 are the ends and c1 and c2 the control points; t = 0 gives p0 exactly and t = 1 gives
// p1.
V3D BezierCubic(const V3D& p0, const V3D& c1, const V3D& c2, const V3D& p1, float t) {
    float s = 1.0f - t;
    return (s * s * s) * p0 + (3.0f * s * s * t) * c1 + (3.0f * s * t * t) * c2 + (t * t * t) * p1;
}

// The derivative of BezierCubic by t, so its length is distance per frame step and not 1. At t = 0
// it is 3 * (c1 - p0).
V3D BezierTangent(const V3D& p0, const V3D& c1, const V3D& c2, const V3D& p1, float t) {
    float s = 1.0f - t;
    return (3.0f * s * s) * (c1 - p0) + (6.0f * s * t) * (c2 - c1) + (3.0f * t * t) * (p1 - c2);
}

// A zero vector stays zero instead of dividing by zero; SampleSmoothPos relies on this when
// neighbouring frames are equal.
V3D Unit(const V3D& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? (1.0f / len) * v : V3D();
}

// Memory from here must be released with std::free, as Reset and Compact do, and never with
// delete. A size of zero still asks for one byte.
uint8_t* NewBytes(size_t n) {
    return static_cast<uint8_t*>(std::malloc(n ? n : 1));
}

// Key range of a steady-ended channel; lead and trail count the steady frames.
// The first and last frames are steady with themselves even where no frame
// meets the tolerance (0, or nan), so the range stays inside the frames.
void KeyRange(int frames, int lead, int trail, int* start, int* n) {
    lead = std::max(1, std::min(lead, frames));
    trail = std::max(1, std::min(trail, frames));
    *start = lead - 1;
    *n = frames - trail - *start + 1;
    // The two steady runs can overlap when the first and last poses lie close together. With 10
    // frames and 6 steady at each end, n would be 0, so one key at frame 0 stands for the whole
    // track.
    if (*n < 2) {
        *start = 0;
        *n = 1;
    }
}

// The header is four 16-bit numbers: length in 4-byte words, kind, start frame and key count. For
// 46 data bytes the total is 54 padded to 56, stored as 14. The block is zeroed first so that its
// padding bytes, which are written to the file, have a fixed value.
uint8_t* NewBlock(int dataBytes, int kind, int start, int n, int* total) {
    *total = Pad4(8 + dataBytes);
    uint8_t* b = NewBytes(size_t(*total));
    std::memset(b, 0, size_t(*total));
    PutU16(b, uint16_t(*total / 4));
    PutU16(b + 2, uint16_t(kind));
    PutU16(b + 4, uint16_t(start));
    PutU16(b + 6, uint16_t(n));
    return b;
}

// Marks the stream as failed as well as printing, so callers further out see the error in its
// status. It returns false, and the readers that return a number use it with a comma and -1.
bool Fail(cChunkStream* s, const char* why) {
    DebugPrintf("ERROR : ANI: %s\n", why);
    s->SetError();
    return false;
}

// Reads n bytes in pieces, so a damaged count fails at the end of the input
// instead of asking for memory up front.
bool ReadGrowing(cChunkStream* s, std::vector<uint8_t>* out, uint64_t n) {
    // The old contents go first. The vector may be reallocated for every piece, so no pointer into
    // it may be kept across this call.
    out->clear();
    constexpr uint64_t kPiece = 65536;
    while (n > 0) {
        uint64_t piece = n < kPiece ? n : kPiece;
        size_t at = out->size();
        out->resize(at + size_t(piece));
        if (s->ReadBytes(out->data() + at, int(piece)) != 0 || s->GetStatus() != 0)
            return false;
        n -= piece;
    }
    return s->GetStatus() == 0;
}

// A packed block in the data block: its length, kind and keys must lie inside it.
bool BlockFits(const uint8_t* b, int bytes, int slot) {
    // The length in the header must equal the length the track header gave, since BlockBytes later
    // trusts the former. The 16-bit fields are read only after at least 8 bytes are known to be
    // there.
    if (bytes < 8 || bytes % 4 != 0 || U16(b) * 4 != bytes)
        return false;
    int kind = BlockKind(b), n = KeyCount(b);
    // At least one key is required because the samplers read key n - 1. Field of view has only the
    // plain float form. The start frame is not tested: a large one only makes every frame fall
    // before the first key, which reads the first pose.
    if (kind > 3 || n < 1 || (slot == 2 && kind != 0))
        return false;
    bool rotation = slot == 1;
    int keySize = slot == 2 ? 4 : KeySize(kind, rotation);
    int keyOffset = slot == 2 ? 8 : KeyOffset(kind, rotation);
    // The keys may end before the block does, because of padding: five kind 3 rotation keys take
    // 32 + 15 = 47 bytes in a block of 48.
    return int64_t(keyOffset) + int64_t(n) * keySize <= bytes;
}

} // namespace

// Gives b - a per axis, taking the short way round. From 3.0 to -3.0 the plain difference is -6.0,
// which becomes about 0.283. One turn is added or removed at most, enough when both angles lie
// within half a turn of zero.
V3D AngleDiffWrapped(const V3D& a, const V3D& b) {
    V3D d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (d[i] > 3.14159265f)
            d[i] -= 6.2831855f;
        else if (d[i] < -3.14159265f)
            d[i] += 6.2831855f;
    }
    return d;
}

V3D RelativeEuler(const V4D& q1, const V4D& q2) {
    M4D m1, m2, t, r;
    QuatToMatrix(&m1, q1);
    QuatToMatrix(&m2, q2);
    // The transpose of a rotation matrix is its inverse, so the product is what is left of one
    // rotation after undoing the other: no rotation when they agree. Going through matrices also
    // makes q and -q equal, as both stand for the same rotation.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            t(row, col) = m2(col, row);
    M4DMultiply(m1, &r, t);
    return MatrixToEuler(r);
}

// ---------------------------------------------------------------------------
// Vertex animation

CAnimVertices::~CAnimVertices() {
    Resize(0);
}

// Frees every track's arrays and starts again with new ones; nothing is carried over, even when
// the size stays the same. Zero or a negative count leaves no tracks.
void CAnimVertices::Resize(int n) {
    for (int i = 0; i < count; ++i) {
        delete[] tracks[i].raw;
        delete[] tracks[i].packed;
    }
    delete[] tracks;
    tracks = n > 0 ? new sVertexTrack[size_t(n)] : nullptr;
    count = n > 0 ? n : 0;
}

// ---------------------------------------------------------------------------
// Tracks

CAnimNodo::CAnimNodo(CAnimNodo&& o) noexcept {
    *this = std::move(o);
}

CAnimNodo& CAnimNodo::operator=(CAnimNodo&& o) noexcept {
    if (this == &o)
        return *this;
    // The old channels have to go while this track's own packedMask is still in place, since it
    // tells Reset whether they may be freed. The mask copied next brings along whether the new
    // pointers are owned.
    Reset(0, 0, 0);
    firstFrame = o.firstFrame;
    frameCount = o.frameCount;
    packedMask = o.packedMask;
    compressedMask = o.compressedMask;
    for (int c = 0; c < kChannels; ++c) {
        channel[c] = o.channel[c];
        o.channel[c] = nullptr;
    }
    vertexAnim = o.vertexAnim;
    o.vertexAnim = nullptr;
    // The source ends as an empty track with owned, null channels, so it can be reset, refilled or
    // destroyed as usual. The key caches are not moved, as they check the block's bytes on every
    // use.
    o.firstFrame = o.frameCount = o.packedMask = o.compressedMask = 0;
    return *this;
}

uint32_t CAnimNodo::ChannelBit(int slot) {
    return kBits[slot];
}

int CAnimNodo::ElementSize(int slot) {
    return kSizes[slot];
}

// Leaves the track unpacked, with one array for each channel named in mask. The arrays are not
// filled, so the caller must write every frame before sampling. Zero frames or an empty mask gives
// a track without channels.
void CAnimNodo::Reset(int frames, int first, uint32_t mask) {
    for (int c = 0; c < kChannels; ++c) {
        // A track read from a file points into the animation's data block, and those addresses
        // must not reach free. The mask is therefore tested here, before it is cleared below.
        if (!(packedMask & ANIM_NOT_OWNED))
            std::free(channel[c]);
        channel[c] = nullptr;
    }
    delete vertexAnim;
    vertexAnim = nullptr;
    firstFrame = uint16_t(first);
    frameCount = uint16_t(frames);
    packedMask = compressedMask = 0;
    if (frames == 0 || mask == 0)
        return;
    for (int c = 0; c < kChannels; ++c)
        if (mask & kBits[c])
            channel[c] = NewBytes(size_t(frames) * size_t(kSizes[c]));
    if (mask & ANIMCH_VERTEX)
        vertexAnim = new CAnimVertices();
}

uint32_t CAnimNodo::GetChannelMask() const {
    uint32_t m = vertexAnim ? uint32_t(ANIMCH_VERTEX) : 0u;
    for (int c = 0; c < kChannels; ++c)
        if (channel[c])
            m |= kBits[c];
    return m;
}

int CAnimNodo::BlockBytes(int slot) const {
    return U16(channel[slot]) * 4;
}

// A channel has one of three forms: a block that knows its own length, a single constant, or one
// element per frame. For 30 frames of rotation the last two are 16 and 480 bytes. Padding is not
// counted.
int CAnimNodo::ChannelBytes(int slot) const {
    if (packedMask & kBits[slot])
        return (compressedMask & kBits[slot]) ? BlockBytes(slot) : kSizes[slot];
    return int(frameCount) * kSizes[slot];
}

// i counts from the track's first frame and t is the fraction towards the next one. The last frame
// has no next and is held, whatever t is.
bool CAnimNodo::SamplePos(V3D* out, int i, float t) const {
    const uint8_t* p = channel[0];
    if (!p || i < 0 || i >= frameCount)
        return false;
    if (!(packedMask & ANIMCH_POS)) {
        const V3D* a = Positions();
        *out = i + 1 == frameCount ? a[i] : a[i] + t * (a[i + 1] - a[i]);
    } else if (!(compressedMask & ANIMCH_POS)) {
        *out = Vec(p);
    } else {
        // Kept like the rotation keys, so playing forward decodes each once.
        int g = i - KeyStart(p), n = KeyCount(p);
        // For kind 0 these bytes are key 0, and for the other kinds the base, so one read serves
        // all kinds.
        if (g < 0) {
            *out = Vec(p + 8);
        } else if (g + 1 >= n) {
            *out = PosKey(p, n - 1);
        } else {
#if defined(__SSE2__)
            // Kind 0 keys need no decoding and skip the cache. Although this method is const it
            // fills the cache, so one track must not be sampled by two threads at once.
            if (const int kind = BlockKind(p)) {
                __m128 a, b;
                CachedPosPair(m_posCache, p, kind, g, &a, &b);
                StoreVec(out, _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(b, a))));
                return true;
            }
#endif
            V3D a = PosKey(p, g), b = PosKey(p, g + 1);
            *out = a + t * (b - a);
        }
    }
    return true;
}

bool CAnimNodo::SamplePosRot(V3D* position, V4D* rotation, int frame, float t) const {
    int i = frame - firstFrame;
    if ((!channel[0] && !channel[1]) || i < 0 || i >= frameCount)
        return false;
    // A track may have only one of the two channels; the output of the missing one is left as the
    // caller set it, so defaults have to be filled in beforehand.
    SamplePos(position, i, t);
    if (const uint8_t* r = channel[1]) {
        if (!(packedMask & ANIMCH_ROT)) {
            const V4D* q = Rotations();
            *rotation = i + 1 == frameCount ? q[i] : Slerp(q[i], q[i + 1], t);
        } else if (!(compressedMask & ANIMCH_ROT)) {
            *rotation = Quat(r);
        } else {
            int g = i - KeyStart(r), n = KeyCount(r), kind = BlockKind(r);
            if (kind == 0) {
                if (g < 0)
                    *rotation = Quat(r + 8);
                else if (g + 1 >= n)
                    *rotation = RotKey(r, n - 1);
                else
                    *rotation = Slerp(RotKey(r, g), RotKey(r, g + 1), t);
            } else if (g < 0 || g + 1 >= n) {
                *rotation = CachedRotKey(m_rotCache, r, kind, g < 0 ? -1 : n - 1);
            } else {
                // The pair is always in neighbouring slots, and the interpolation reads it before
                // anything else can touch the cache.
                const int s = CachedRotPair(m_rotCache, r, kind, g, n);
                QuatSlerp(rotation, m_rotCache.value[s], m_rotCache.value[s + 1], t);
            }
        }
    }
    return true;
}

bool CAnimNodo::SampleSmoothPos(V3D* position, V3D* tangent, int frame, float t) const {
    int i = frame - firstFrame;
    V3D p0, pm, p1, p2;
    if (!SamplePos(&p0, i, 0.0f))
        return true;
    // Missing neighbours are replaced by the nearest frame there is, so at the first frame the
    // curve leaves straight towards p1, and at the last frame all points are equal and the
    // position stays put.
    if (!SamplePos(&pm, i - 1, 0.0f))
        pm = p0;
    if (!SamplePos(&p1, i + 1, 0.0f))
        p1 = p0;
    if (!SamplePos(&p2, i + 2, 0.0f))
        p2 = p1;
    V3D d = p1 - p0;
    // The control points lie 0.6 of the distance between the frames away from the ends, along the
    // line through each end's neighbours. With p0 and p1 10 apart that is 6. When they coincide
    // the weight is 0 and the curve shrinks to the point.
    float w = 0.6f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    V3D c1 = p0 + w * Unit(p1 - pm);
    V3D c2 = p1 + w * Unit(p0 - p2);
    if (position)
        *position = BezierCubic(p0, c1, c2, p1, t);
    if (tangent)
        *tangent = BezierTangent(p0, c1, c2, p1, t);
    return true;
}

bool CAnimNodo::SampleFov(float* out, int frame, float t) const {
    int i = frame - firstFrame;
    const uint8_t* p = channel[2];
    if (!p || i < 0 || i >= frameCount)
        return false;
    if (!(packedMask & ANIMCH_FOV)) {
        const float* v = Fovs();
        *out = i + 1 == frameCount ? v[i] : v[i] + (v[i + 1] - v[i]) * t;
    } else if (!(compressedMask & ANIMCH_FOV)) {
        *out = F32(p);
    } else {
        // Outside the keys the first or last value is held; between them, the weights 1 - t and t
        // mix two neighbouring floats. p + 12 + 4 * g is simply the key after g.
        int g = i - KeyStart(p), n = KeyCount(p);
        if (g < 0)
            *out = F32(p + 8);
        else if (g + 1 < n)
            *out = F32(p + 8 + 4 * g) * (1.0f - t) + F32(p + 12 + 4 * g) * t;
        else
            *out = F32(p + 8 + 4 * (n - 1));
    }
    return true;
}

// Works only when both the colour and intensity channels exist. These channels are never packed,
// so frames are read directly. Colour bytes 0 to 255 become 0 to 1; the fourth byte of each frame
// is not read.
bool CAnimNodo::SampleLight(V3D* colour, float* intensity, int frame, float t) const {
    int i = frame - firstFrame;
    if (!channel[3] || !channel[4] || i < 0 || i >= frameCount)
        return false;
    const uint8_t* c = Colours() + 4 * i;
    const float* v = Intensities();
    V3D col(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
    float in = v[i];
    if (i + 1 < frameCount) {
        const uint8_t* c2 = c + 4;
        V3D next(c2[0] / 255.0f, c2[1] / 255.0f, c2[2] / 255.0f);
        col = col + t * (next - col);
        in = in + (v[i + 1] - in) * t;
    }
    *colour = col;
    *intensity = in;
    return true;
}

bool CAnimNodo::SampleVisibility(uint8_t* out, int frame, float t) const {
    int i = frame - firstFrame;
    const uint8_t* v = Visibility();
    if (!v || i < 0 || i >= frameCount)
        return false;
    // The cast cuts towards zero, so a 0 to 1 or 1 to 0 step holds the old value for all t below 1
    // and no half-visible value appears. Wider steps do blend: from 0 to 255 at t = 0.5 gives 127.
    int value = v[i];
    if (i + 1 < frameCount && v[i + 1] != v[i])
        value += int((int(v[i + 1]) - int(v[i])) * t);
    *out = uint8_t(value);
    return true;
}


bool CAnimNodo::SampleUserParams(float* out, int frame, float t) const {
    int i = frame - firstFrame;
    const float* v = UserParams();
    if (!v || i < 0 || i >= frameCount)
        return false;
    for (int k = 0; k < 8; ++k) {
        float a = v[8 * i + k];
        out[k] = i + 1 < frameCount ? a + (v[8 * (i + 1) + k] - a) * t : a;
    }
    return true;
}

// Takes exactly one channel bit. The result is 0 for no channel or a frame outside the track, 1
// before the first key, 2 on a key, 3 after the last key and 4 when one value serves the whole
// track.
int CAnimNodo::GetKeyState(int frame, uint32_t bit) const {
    int slot = bit == ANIMCH_POS ? 0 : (bit == ANIMCH_ROT ? 1 : (bit == ANIMCH_FOV ? 2 : -1));
    int i = frame - firstFrame;
    if (slot < 0 || !channel[slot] || i < 0 || i >= frameCount)
        return 0;
    if (!(packedMask & bit))
        return 2;
    if (!(compressedMask & bit) || KeyCount(channel[slot]) == 1)
        return 4;
    int g = i - KeyStart(channel[slot]);
    return g < 0 ? 1 : (g >= KeyCount(channel[slot]) ? 3 : 2);
}

bool CAnimNodo::TranslatePositions(const V3D& offset) {
    uint8_t* p = channel[0];
    if (!p)
        return false;
    if (!(packedMask & ANIMCH_POS)) {
        for (int i = 0; i < frameCount; ++i)
            Positions()[i] = Positions()[i] + offset;
    } else if (!(compressedMask & ANIMCH_POS)) {
        PutVec(p, Vec(p) + offset);
    } else if (BlockKind(p) == 0) {
        for (int k = 0; k < KeyCount(p); ++k)
            PutVec(p + 8 + 12 * k, Vec(p + 8 + 12 * k) + offset);
    } else {
        PutVec(p + 8, Vec(p + 8) + offset); // the base moves every key
    }
    return true;
}

// Unpacked and constant positions use each factor on its own axis. Packed keys share one
// multiplier between the axes, which takes f.x, as does the scale of a vertex track.
void CAnimNodo::ScalePositions(const V3D& f) {
    auto scale = [&f](const V3D& v) { return V3D(v.x * f.x, v.y * f.y, v.z * f.z); };
    if (uint8_t* p = channel[0]) {
        if (!(packedMask & ANIMCH_POS)) {
            for (int i = 0; i < frameCount; ++i)
                Positions()[i] = scale(Positions()[i]);
        } else if (!(compressedMask & ANIMCH_POS)) {
            PutVec(p, scale(Vec(p)));
        } else if (BlockKind(p) == 0) {
            for (int k = 0; k < KeyCount(p); ++k)
                PutVec(p + 8 + 12 * k, scale(Vec(p + 8 + 12 * k)));
        } else {
            PutVec(p + 8, scale(Vec(p + 8)));
            PutF32(p + 20, F32(p + 20) * f.x);
        }
    }
    if (vertexAnim) {
        for (int v = 0; v < vertexAnim->count; ++v) {
            sVertexTrack& vt = vertexAnim->tracks[v];
            if (vt.raw)
                for (uint32_t i = 0; i < vt.frameCount; ++i)
                    vt.raw[i] = scale(vt.raw[i]);
            vt.scale *= f.x;
        }
    }
}

// Turns each unpacked position, rotation and field-of-view channel into a constant or a block. A
// channel already packed is skipped, so a second call changes nothing. Tracks read from a file are
// left alone, because their channels lie in the data block and cannot be freed one by one.
void CAnimNodo::Compact() {
    const AnimCompactVars& cv = GetAnimCompactVars();
    if (cv.OptimizeAnims == 0 || frameCount == 0 || (packedMask & ANIM_NOT_OWNED))
        return;
    int frames = frameCount;

    if (channel[0] && !(packedMask & ANIMCH_POS)) {
        V3D* p = Positions();
        float e = cv.OptAnimPosErr;
        if (!(e >= 0.0f))
            e = 0.0f; // a nan tolerance keeps every frame, as 0 does
        auto differs = [e](const V3D& a, const V3D& b) {
            return std::fabs(a.x - b.x) >= e || std::fabs(a.y - b.y) >= e || std::fabs(a.z - b.z) >= e;
        };
        V3D range;
        // The farthest distance from the first frame on each axis, measured before the edge frames
        // are overwritten below. It decides between exact and 16-bit keys and sets the step size.
        for (int i = 0; i < frames; ++i)
            for (int k = 0; k < 3; ++k)
                range[k] = std::fmax(range[k], std::fabs(p[i][k] - p[0][k]));
        int lead = 0;
        while (lead < frames && !differs(p[lead], p[0]))
            ++lead;
        uint8_t* block;
        if (lead == frames) {
            block = NewBytes(12);
            PutVec(block, p[0]);
            packedMask |= ANIMCH_POS;
        } else {
            int trail = 0;
            while (trail < frames && !differs(p[frames - 1 - trail], p[frames - 1]))
                ++trail;
            int start, n;
            KeyRange(frames, lead, trail, &start, &n);
            // The edge keys take the exact first and last poses in place of the almost equal ones
            // there. The copy is needed when there is one key: that store replaces p[0] by the
            // last pose, and the next line puts the first one back.
            V3D first = p[0];
            p[start + n - 1] = p[frames - 1];
            p[start] = first;
            float s = std::fmax(range.x, std::fmax(range.y, range.z));
            int total;
            if (s <= cv.OptAnimPosMax) {
                // The lower bound keeps the division further down away from zero when no frame
                // moves at all, as happens with a tolerance of 0.
                s = std::fmax(s, 0.00001f);
                block = NewBlock(16 + 6 * n, 1, start, n, &total);
                PutVec(block + 8, first);
                PutF32(block + 20, s / 32767.0f);
                for (int k = 0; k < n; ++k)
                    for (int a = 0; a < 3; ++a) {
                        // The quotient is at most 1 in size, so the result fits 16 bits; the cast
                        // cuts towards zero. With s = 2 an offset of 0.5 becomes 8191, and the
                        // sampler gets back 8191 * 2 / 32767, about 0.49995.
                        int16_t q = int16_t((p[start + k][a] - first[a]) * 32767.0f / s);
                        std::memcpy(block + 24 + 6 * k + 2 * a, &q, 2);
                    }
            } else {
                block = NewBlock(12 * n, 0, start, n, &total);
                std::memcpy(block + 8, p + start, size_t(12 * n));
            }
            packedMask |= ANIMCH_POS;
            compressedMask |= ANIMCH_POS;
        }
        std::free(channel[0]);
        channel[0] = block;
    }

    if (channel[1] && !(packedMask & ANIMCH_ROT)) {
        V4D* q = Rotations();
        float e = cv.OptAnimRotErr * kDegToRad;
        if (!(e >= 0.0f))
            e = 0.0f;
        // Compares rotations by the angles between them, each of which must stay under the
        // tolerance. A tolerance of 0 makes even a frame compared with itself fail, which KeyRange
        // allows for.
        auto steady = [e](const V4D& a, const V4D& b) {
            V3D r = RelativeEuler(a, b);
            return std::fabs(r.x) < e && std::fabs(r.y) < e && std::fabs(r.z) < e;
        };
        int lead = 0;
        while (lead < frames && steady(q[lead], q[0]))
            ++lead;
        uint8_t* block;
        if (lead == frames) {
            block = NewBytes(16);
            std::memcpy(block, &q[0], 16);
            packedMask |= ANIMCH_ROT;
        } else {
            int trail = 0;
            while (trail < frames && steady(q[frames - 1 - trail], q[frames - 1]))
                ++trail;
            int start, n;
            KeyRange(frames, lead, trail, &start, &n);
            V4D first = q[0];
            q[start + n - 1] = q[frames - 1];
            q[start] = first;
            int total;
            if (!channel[2]) {
                V3D base = QuatAngles(first), range;
                // Wrapped differences are taken both ways so that the larger of the two is their
                // size. The range is found over all frames and serves as the divisor for the keys,
                // so no key can exceed 32767.
                for (int i = 0; i < frames; ++i) {
                    V3D a = QuatAngles(q[i]);
                    V3D d1 = AngleDiffWrapped(base, a), d2 = AngleDiffWrapped(a, base);
                    for (int k = 0; k < 3; ++k)
                        range[k] = std::fmax(range[k], std::fmax(d1[k], d2[k]));
                }
                for (int k = 0; k < 3; ++k)
                    range[k] = std::fmax(range[k], 0.00001f);
                block = NewBlock(24 + 6 * n, 1, start, n, &total);
                PutVec(block + 8, base);
                PutVec(block + 20, range);
                for (int k = 0; k < n; ++k) {
                    V3D d = AngleDiffWrapped(base, QuatAngles(q[start + k]));
                    for (int a = 0; a < 3; ++a) {
                        // Rounds to the nearest step. With a range of 0.5 an offset of 0.1 gives
                        // 6553.4, stored as 6553, and decodes to just under 0.1. RotAnglesOfRaw
                        // and its vector forms undo exactly this, so they have to change together.
                        int16_t v = int16_t(std::floor(d[a] / range[a] * 32767.0f + 0.5f));
                        std::memcpy(block + 32 + 6 * k + 2 * a, &v, 2);
                    }
                }
            } else {
                // A camera keeps exact quaternions: its view shows every small error.
                block = NewBlock(16 * n, 0, start, n, &total);
                std::memcpy(block + 8, q + start, size_t(16 * n));
            }
            packedMask |= ANIMCH_ROT;
            compressedMask |= ANIMCH_ROT;
        }
        std::free(channel[1]);
        channel[1] = block;
    }

    if (channel[2] && !(packedMask & ANIMCH_FOV)) {
        float* v = Fovs();
        float e = cv.OptAnimFovErr * kDegToRad;
        int lead = 0;
        while (lead < frames && std::fabs(v[lead] - v[0]) <= e)
            ++lead;
        if (lead == frames) {
            uint8_t* block = NewBytes(4);
            PutF32(block, v[0]);
            std::free(channel[2]);
            channel[2] = block;
            packedMask |= ANIMCH_FOV;
        } else {
            int trail = 0;
            while (trail < frames && std::fabs(v[frames - 1 - trail] - v[frames - 1]) <= e)
                ++trail;
            // Unless one end is steady for more than five frames the plain array stays. With 100
            // frames, 6 steady at the start and 1 at the end, 95 keys are left: 388 bytes with the
            // header instead of 400.
            if (lead > 5 || trail > 5) {
                int start, n, total;
                KeyRange(frames, lead, trail, &start, &n);
                uint8_t* block = NewBlock(4 * n, 0, start, n, &total);
                std::memcpy(block + 8, v + start, size_t(4 * n));
                std::free(channel[2]);
                channel[2] = block;
                packedMask |= ANIMCH_FOV;
                compressedMask |= ANIMCH_FOV;
            }
        }
    }
}

void CAnimNodo::NewVertexAnim(int n) {
    delete vertexAnim;
    vertexAnim = new CAnimVertices();
    vertexAnim->Resize(n);
}

sVertexTrack* CAnimNodo::GetVertexTrack(int i) {
    if (!vertexAnim || i < 0 || i >= vertexAnim->count)
        return nullptr;
    return &vertexAnim->tracks[i];
}

// Packs each vertex's raw positions as signed bytes measured from its frame 0, then frees the raw
// array. Only the movement is kept, not the position of frame 0, so the vertex's resting place has
// to come from elsewhere.
void CAnimNodo::CompactVertexAnim() {
    if (!vertexAnim)
        return;
    bool any = false;
    for (int v = 0; v < vertexAnim->count; ++v) {
        sVertexTrack& vt = vertexAnim->tracks[v];
        if (vt.raw) {
            float m = 0.0f;
            bool moves = false;
            for (uint32_t i = 0; i < vt.frameCount; ++i)
                for (int a = 0; a < 3; ++a) {
                    float d = std::fabs(vt.raw[i][a] - vt.raw[0][a]);
                    m = std::fmax(m, d);
                    moves = moves || d > 0.0001f;
                }
            if (moves) {
                delete[] vt.packed;
                vt.packed = new int8_t[size_t(vt.frameCount) * 3];
                // The farthest offset maps to 127. With m = 2 an offset of 1 becomes 63 and reads
                // back as 63 * 2 / 127, about 0.99. The movement test above guarantees that m is
                // not zero.
                vt.scale = m / 127.0f;
                for (uint32_t i = 0; i < vt.frameCount; ++i)
                    for (int a = 0; a < 3; ++a)
                        vt.packed[3 * i + a] = int8_t((vt.raw[i][a] - vt.raw[0][a]) * 127.0f / m);
            }
            // A vertex that moves no more than 0.0001 loses its raw data without getting a packed
            // form. When no vertex has data left, the whole object goes and the channel bit
            // disappears from the mask.
            delete[] vt.raw;
            vt.raw = nullptr;
        }
        any = any || vt.raw || vt.packed;
    }
    if (!any) {
        delete vertexAnim;
        vertexAnim = nullptr;
    }
}

// Writes the channels in slot order, each padded to 4 bytes and with no mark between them.
// ReadHeader finds them again only by walking the same order and sizes.
void CAnimNodo::WriteData(cChunkStream* s) const {
    static const uint8_t zeros[4] = {};
    for (int c = 0; c < kChannels; ++c) {
        if (!channel[c])
            continue;
        int bytes = ChannelBytes(c);
        s->WriteBytes(channel[c], bytes);
        if (Pad4(bytes) != bytes)
            s->WriteBytes(zeros, Pad4(bytes) - bytes);
    }
}

void CAnimNodo::WriteHeader(cChunkStream* s) const {
    uint32_t mask = GetChannelMask();
    s->BeginUnsizedChunk("NAM");
    s->WriteInt(1);
    s->WriteInt(firstFrame);
    s->WriteInt(frameCount);
    s->WriteInt(int32_t(mask));
    // Whether the memory is owned concerns only this run of the program, so that bit is not
    // stored; ReadHeader sets it again.
    s->WriteInt(packedMask & ~ANIM_NOT_OWNED);
    s->WriteInt(compressedMask);
    // Only blocks need their length stored. A constant's size follows from its slot, and an
    // array's from its slot and the frame count.
    for (int c = 0; c < kChannels; ++c)
        if (channel[c] && (packedMask & kBits[c]) && (compressedMask & kBits[c]))
            s->WriteInt(BlockBytes(c));
    if (mask & ANIMCH_VERTEX) {
        s->BeginUnsizedChunk("EVA");
        s->WriteInt(1);
        s->WriteInt(vertexAnim->count);
        for (int v = 0; v < vertexAnim->count; ++v) {
            const sVertexTrack& vt = vertexAnim->tracks[v];
            // Just the packed form is stored. A vertex track with raw positions is written as
            // empty, so CompactVertexAnim has to run before the animation is written.
            if (!vt.packed) {
                s->WriteInt(0);
                continue;
            }
            s->WriteInt(1);
            s->WriteInt(int32_t(vt.frameCount));
            s->WriteFloat(vt.scale);
            s->WriteBytes(vt.packed, int(vt.frameCount * 3));
        }
        s->EndChunk("EVA");
    }
    s->EndChunk("NAM");
}

// Must run for the tracks in the order they were written, inside CAnimacion::Read: each call takes
// its channels from the data block at blockUsed and moves that on for the next track. The channels
// stay pointers into the block, which must not be resized while they are in use.
int CAnimNodo::ReadHeader(cChunkStream* s) {
    CAnimacion* anim = g_readingAnimation;
    s->ReadChunkHeader("NAM");
    s->ReadInt();
    int32_t first = s->ReadInt();
    int32_t frames = s->ReadInt();
    uint32_t mask = uint32_t(s->ReadInt());
    uint32_t packed = uint32_t(s->ReadInt());
    uint32_t compressed = uint32_t(s->ReadInt());
    if (s->GetStatus() != 0)
        return -1;
    if (!anim)
        return Fail(s, "track read without its animation"), -1;
    if (first < 0 || first > 0xFFFF || frames < 0 || frames > 0xFFFF)
        return Fail(s, "track frame range out of bounds"), -1;
    const uint32_t packable = ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV;
    // Only position, rotation and field of view have packed forms, and a block must also be marked
    // packed; the samplers test the two masks in that order.
    if ((packed & 0x7FFF & ~packable) || (compressed & ~packed & 0x7FFF))
        return Fail(s, "track masks name channels that cannot be packed"), -1;
    // Reset frees by the old mask, so it comes before the new one is set. The not-owned bit is
    // then set before any channel points into the block, so a failure halfway leaves nothing that
    // would be freed wrongly.
    Reset(frames, first, 0);
    compressedMask = uint16_t(compressed);
    packedMask = uint16_t(packed | ANIM_NOT_OWNED);
    std::vector<uint8_t>& block = anim->dataBlock;
    for (int c = 0; c < kChannels; ++c) {
        if (!(mask & kBits[c]))
            continue;
        bool isPacked = packed & kBits[c], isBlock = isPacked && (compressed & kBits[c]);
        int64_t count = isPacked ? 1 : frames;
        int64_t size = isBlock ? int64_t(s->ReadInt()) : kSizes[c];
        if (s->GetStatus() != 0)
            return -1;
        // Computed in 64 bits so that a large size from the file cannot wrap round and pass the
        // test below.
        int64_t bytes = count * size;
        if (size < 0 || int64_t(anim->blockUsed) + bytes > int64_t(block.size()))
            return Fail(s, "channel data passes the end of the data block"), -1;
        if (bytes == 0)
            continue; // an array of no frames holds nothing, as Reset makes none
        uint8_t* at = block.data() + anim->blockUsed;
        if (isBlock && !BlockFits(at, int(bytes), c))
            return Fail(s, "damaged packed channel"), -1;
        channel[c] = at;
        // Moves past the padding too: 13 bytes of visibility advance it by 16. The limit covers a
        // block whose last channel lacks its padding.
        int64_t used = int64_t(anim->blockUsed) + ((bytes + 3) & ~int64_t(3));
        anim->blockUsed = int32_t(used < int64_t(block.size()) ? used : int64_t(block.size()));
    }
    if (mask & ANIMCH_VERTEX) {
        s->ReadChunkHeader("EVA");
        s->ReadInt();
        int32_t n = s->ReadInt();
        if (s->GetStatus() != 0)
            return -1;
        if (n < 0)
            return Fail(s, "negative vertex count"), -1;
        std::vector<sVertexTrack> read;
        std::vector<uint8_t> bytes;
        bool ok = true;
        // Tracks are collected one at a time instead of allocating n at once, so a damaged count
        // stops at the end of the input.
        for (int32_t v = 0; v < n && ok; ++v) {
            sVertexTrack vt;
            if (s->ReadInt() != 0 && s->GetStatus() == 0) {
                uint32_t f = uint32_t(s->ReadInt());
                float scale = 0.0f;
                s->Read4(&scale);
                if (s->GetStatus() != 0 || f > 0xFFFF) {
                    ok = false;
                    break;
                }
                if (!ReadGrowing(s, &bytes, uint64_t(f) * 3)) {
                    ok = false;
                    break;
                }
                vt.frameCount = f;
                vt.scale = scale;
                vt.packed = new int8_t[size_t(f) * 3 + 1];
                if (!bytes.empty())
                    std::memcpy(vt.packed, bytes.data(), bytes.size());
            }
            if (s->GetStatus() != 0)
                ok = false;
            read.push_back(vt);
        }
        vertexAnim = new CAnimVertices();
        vertexAnim->Resize(int(read.size()));
        // The array pointers pass to vertexAnim before ok is tested, so the tracks read so far are
        // freed with it even when the read failed.
        for (size_t v = 0; v < read.size(); ++v)
            vertexAnim->tracks[v] = read[v];
        if (!ok)
            return Fail(s, "damaged vertex animation"), -1;
    }
    return s->GetStatus();
}

// ---------------------------------------------------------------------------
// Animations

CAnimacion::~CAnimacion() {
    tracks.clear();
    SetName(nullptr);
}

// Discards the old tracks and makes empty ones. The node map and the data block are not touched;
// Read replaces both afterwards.
void CAnimacion::Init(int trackCount, int frames, int first) {
    firstFrame = first;
    frameCount = frames;
    morph = 0;
    rootOffset = V3D();
    tracks.clear();
    if (trackCount > 0)
        tracks.resize(size_t(trackCount));
}

CAnimNodo* CAnimacion::GetTrack(int i) {
    return i >= 0 && size_t(i) < tracks.size() ? &tracks[size_t(i)] : nullptr;
}

CAnimNodo* CAnimacion::GetNodeTrack(int nodeId) {
    if (nodeId < 0 || size_t(nodeId) >= nodeMap.size())
        return nullptr;
    // The map holds the track index plus one, so 0, the value new entries get, means no track: it
    // becomes -1, for which GetTrack returns null. Node 7 on track 2 is stored as 3.
    return GetTrack(int(nodeMap[size_t(nodeId)]) - 1);
}

// Grows the map as needed, with entries in between meaning no track. An index of -1 stores 0 and
// so detaches the node.
void CAnimacion::SetNodeTrack(int nodeId, int i) {
    if (nodeId < 0)
        return;
    if (size_t(nodeId) >= nodeMap.size())
        nodeMap.resize(size_t(nodeId) + 1, 0);
    nodeMap[size_t(nodeId)] = uint16_t(i + 1);
}

// Moves the contents only. The node map keeps its indices, so a node mapped to i plays afterwards
// what was in j.
void CAnimacion::SwapTracks(int i, int j) {
    if (!GetTrack(i) || !GetTrack(j) || i == j)
        return;
    CAnimNodo t = std::move(tracks[size_t(i)]);
    tracks[size_t(i)] = std::move(tracks[size_t(j)]);
    tracks[size_t(j)] = std::move(t);
}

// Removes empty tracks from the end only, since removing one in the middle would shift the indices
// the node map holds. Entries for removed tracks then find null. Pointers from GetTrack may be
// invalid after this, as the storage can move.
void CAnimacion::TrimTracks() {
    while (!tracks.empty() && tracks.back().GetChannelMask() == 0)
        tracks.pop_back();
    tracks.shrink_to_fit();
}

void CAnimacion::ScalePositions(const V3D& factors) {
    for (CAnimNodo& t : tracks)
        t.ScalePositions(factors);
}

int CAnimacion::Write(cChunkStream* s) {
    s->BeginUnsizedChunk("ANI");
    s->WriteInt(5);
    s->WriteFloat(frameRate);
    s->WriteInt(firstFrame);
    s->WriteInt(frameCount);
    s->WriteInt(TrackCount());
    s->WriteInt(morph ? 1 : 0);
    s->WriteFloat(rootOffset.x);
    s->WriteFloat(rootOffset.y);
    s->WriteFloat(rootOffset.z);
    s->WriteInt(int32_t(nodeMap.size()));
    if (!nodeMap.empty())
        s->WriteBytes(nodeMap.data(), int(nodeMap.size() * 2));
    s->BeginChunk("NABK", true);
    // Each track is compacted before its data is written, and the headers follow only after all
    // data, because masks and block sizes are known only then. This changes the tracks in memory:
    // after a write, their packed channels have the reduced precision of the file.
    for (CAnimNodo& t : tracks) {
        t.Compact();
        t.WriteData(s);
    }
    s->EndChunk("NABK");
    for (const CAnimNodo& t : tracks)
        t.WriteHeader(s);
    s->EndChunk("ANI");
    return s->GetStatus();
}

int CAnimacion::Read(cChunkStream* s) {
    s->ReadChunkHeader("ANI");
    s->ReadInt();
    float rate = 25.0f;
    s->Read4(&rate);
    int32_t first = s->ReadInt();
    int32_t frames = s->ReadInt();
    int32_t trackCount = s->ReadInt();
    bool isMorph = s->ReadInt() != 0;
    uint8_t offset[12] = {};
    s->ReadBytes(offset, 12);
    int32_t mapCount = s->ReadInt();
    if (s->GetStatus() != 0)
        return -1;
    // Map entries hold track index + 1 in 16 bits, so more tracks could never be reached.
    if (trackCount < 0 || trackCount > 0xFFFF)
        return Fail(s, "track count out of bounds"), -1;
    if (mapCount < 0)
        return Fail(s, "negative node map count"), -1;
    frameRate = rate;
    // Clears the old tracks before the data block is read below, so none of them still points into
    // the block when it is replaced.
    Init(trackCount, frames, first);
    morph = isMorph ? 1 : 0;
    rootOffset = Vec(offset);
    std::vector<uint8_t> mapBytes;
    if (!ReadGrowing(s, &mapBytes, uint64_t(mapCount) * 2))
        return Fail(s, "node map passes the end of the chunk"), -1;
    nodeMap.assign(size_t(mapCount), 0);
    if (mapCount > 0)
        std::memcpy(nodeMap.data(), mapBytes.data(), mapBytes.size());
    int32_t blockSize = -1;
    s->ReadChunkHeader("NABK", &blockSize);
    if (s->GetStatus() != 0 || blockSize < 0)
        return Fail(s, "missing data block"), -1;
    if (!ReadGrowing(s, &dataBlock, uint64_t(blockSize)))
        return Fail(s, "data block passes the end of the chunk"), -1;
    blockUsed = 0;
    // Tells ReadHeader which data block to use. The loop has no return inside, so the pointer is
    // always cleared again, and being thread-local it lets several threads load different
    // animations.
    g_readingAnimation = this;
    for (CAnimNodo& t : tracks)
        if (t.ReadHeader(s) != 0)
            break;
    g_readingAnimation = nullptr;
    return s->GetStatus();
}
