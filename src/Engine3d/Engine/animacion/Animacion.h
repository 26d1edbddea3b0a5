// Animations of scenes: one track per animated node, found by node id.
//
// A track holds up to seven channels, each in one of three forms: a
// per-frame array, one constant element, or a packed block (an 8-byte header
// — length in words, key kind, key start, key count — then the keys) that is
// decoded while sampling. Tracks read from a file point into the animation's
// one data block ("NABK") and own nothing but their vertex animation (bit
// 15 of the packed mask). Animation time is counted in frames.
#pragma once

#include "Engine3d/Engine/objnombre/ObjNombre.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

class cChunkStream;

enum : uint32_t {
    ANIMCH_POS = 0x1,
    ANIMCH_ROT = 0x2,
    ANIMCH_FOV = 0x4,
    ANIMCH_COLOR = 0x8,
    ANIMCH_INTENSITY = 0x10,
    ANIMCH_VIS = 0x80,
    ANIMCH_USERPARAMS = 0x100,
    ANIMCH_VERTEX = 0x1000,
};

// Bit 15 of the packed mask: the channels lie in the animation's data block.
constexpr uint16_t ANIM_NOT_OWNED = 0x8000;

struct sVertexTrack {
    uint32_t frameCount = 0;
    V3D* raw = nullptr; // one position per frame, or null
    float scale = 0.0f;
    int8_t* packed = nullptr; // three offsets per frame, or null
};

struct CAnimVertices {
    int count = 0;
    sVertexTrack* tracks = nullptr;

    CAnimVertices() = default;
    CAnimVertices(const CAnimVertices&) = delete;
    CAnimVertices& operator=(const CAnimVertices&) = delete;
    ~CAnimVertices();
    void Resize(int n);
};

// The packed rotation keys a channel decoded last, each beside the bytes it came
// from, so sampling forward through time decodes every key once. A key is
// taken from here only when its block's head (kind, base, range) and its own
// bytes are the ones it was decoded from. Playing forward past the last one
// decodes the next four together, which costs less than four apart.
constexpr int kAnimKeySlots = 5;
struct sAnimKeyCache {
    uint8_t head[32] = {};
    int32_t first = 0; // key index of slot 0: where to look, the bytes decide
    int32_t count = 0; // slots in use
    uint64_t raw[kAnimKeySlots] = {};
    V4D value[kAnimKeySlots];
};

// The two packed position keys a channel decoded last, beside their bytes and
// their block's head, as the rotation keys are kept.
struct sAnimPosKeyCache {
    uint8_t head[24] = {};
    uint64_t raw[2] = {~0ull, ~0ull};
    alignas(16) float value[2][4] = {};
};

class CAnimNodo {
public:
    static constexpr int kChannels = 7;

    uint16_t firstFrame = 0;
    uint16_t frameCount = 0;
    uint16_t packedMask = 0;
    uint16_t compressedMask = 0;
    // Position, rotation, field of view, colour, intensity, visibility, user parameters.
    uint8_t* channel[kChannels] = {};
    CAnimVertices* vertexAnim = nullptr;

    CAnimNodo() = default;
    CAnimNodo(CAnimNodo&& other) noexcept;
    CAnimNodo& operator=(CAnimNodo&& other) noexcept;
    CAnimNodo(const CAnimNodo&) = delete;
    CAnimNodo& operator=(const CAnimNodo&) = delete;
    ~CAnimNodo() { Reset(0, 0, 0); }

    static uint32_t ChannelBit(int slot);
    static int ElementSize(int slot);

    void Reset(int frames, int first, uint32_t mask);
    uint32_t GetChannelMask() const;
    int FrameOffset(int frame) const { return frame - firstFrame; }

    // Per-frame arrays as the text reader fills them (null when absent).
    V3D* Positions() const { return reinterpret_cast<V3D*>(channel[0]); }
    V4D* Rotations() const { return reinterpret_cast<V4D*>(channel[1]); }
    float* Fovs() const { return reinterpret_cast<float*>(channel[2]); }
    uint8_t* Colours() const { return channel[3]; }
    float* Intensities() const { return reinterpret_cast<float*>(channel[4]); }
    uint8_t* Visibility() const { return channel[5]; }
    float* UserParams() const { return reinterpret_cast<float*>(channel[6]); }

    bool SamplePosRot(V3D* position, V4D* rotation, int frame, float fraction) const;
    bool SampleSmoothPos(V3D* position, V3D* tangent, int frame, float fraction) const;
    bool SampleFov(float* out, int frame, float fraction) const;
    bool SampleLight(V3D* colour, float* intensity, int frame, float fraction) const;
    bool SampleVisibility(uint8_t* out, int frame, float fraction) const;
    bool SampleUserParams(float* out, int frame, float fraction) const;
    int GetKeyState(int frame, uint32_t channelBit) const;

    bool TranslatePositions(const V3D& offset);
    void ScalePositions(const V3D& factors);

    void Compact();
    void CompactVertexAnim();
    void NewVertexAnim(int n);
    sVertexTrack* GetVertexTrack(int i);

    void WriteData(cChunkStream* stream) const;
    void WriteHeader(cChunkStream* stream) const;
    int ReadHeader(cChunkStream* stream);

private:
    // Bytes of a channel as stored: one element, a block, or frame count elements.
    int ChannelBytes(int slot) const;
    int BlockBytes(int slot) const;
    bool SamplePos(V3D* out, int i, float t) const;

    // Rotation keys (sines and cosines to decode); sampling runs on one thread at a time.
    mutable sAnimKeyCache m_rotCache;
    mutable sAnimPosKeyCache m_posCache;
};

class CAnimacion : public CObjNombre {
public:
    float frameRate = 25.0f;
    int32_t firstFrame = 0;
    int32_t frameCount = 0;
    uint8_t morph = 0;
    V3D rootOffset;
    std::vector<uint16_t> nodeMap; // per node id: 0 no track, else track index + 1
    std::vector<CAnimNodo> tracks;
    std::vector<uint8_t> dataBlock; // the loaded "NABK" block
    int32_t blockUsed = 0;

    ~CAnimacion();

    void Init(int trackCount, int frames, int first);
    int TrackCount() const { return int(tracks.size()); }
    CAnimNodo* GetTrack(int i);
    CAnimNodo* GetNodeTrack(int nodeId);
    // Binds track i to a node id (the text reader's job).
    void SetNodeTrack(int nodeId, int i);
    void SwapTracks(int i, int j);
    void TrimTracks();
    void ScalePositions(const V3D& factors);
    // Compacts every track first, so the tracks stay compacted in memory.
    int Write(cChunkStream* stream);
    int Read(cChunkStream* stream);
};

// Differences b − a per angle, wrapped into [−π, π].
V3D AngleDiffWrapped(const V3D& a, const V3D& b);
// Euler angles of q1 relative to q2.
V3D RelativeEuler(const V4D& q1, const V4D& q2);

struct AnimCompactVars {
    int OptimizeAnims = 1;
    float OptAnimPosErr = 0.01f;
    float OptAnimRotErr = 0.01f;
    float OptAnimFovErr = 0.01f;
    float OptAnimPosMax = 200.0f;
};
AnimCompactVars& GetAnimCompactVars();
