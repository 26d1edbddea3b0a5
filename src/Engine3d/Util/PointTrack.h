// Compressed point tracks: one position per animation frame.
//
// A track is compressed to three signed bytes per position and a scale,
// offsets from its first position; the first position itself is kept by the
// track's owner (a node's rest position) and passed in when sampling. Track
// sets travel in chunk files as the chunk "EVA", always compressed.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class cChunkStream;

struct PointTrack {
    uint32_t count;
    V3D* positions;
    float scale;
    int8_t* offsets; // count x 3

    PointTrack() : count(0), positions(nullptr), scale(0.0f), offsets(nullptr) {}
    ~PointTrack();
    PointTrack(const PointTrack&) = delete;
    PointTrack& operator=(const PointTrack&) = delete;

    bool HasData() const { return positions || offsets; }
    // Takes a copy of count positions (the uncompressed form); false without memory.
    bool SetPositions(const V3D* points, uint32_t n);
    void Free();
    void Compress();
    // point: in/out; compressed tracks expect the first position in it.
    void Sample(uint32_t index, float t, V3D* point) const;
    void AddBlend(uint32_t a, uint32_t b, float t, V3D* point) const;
    void Scale(float sx, float sy, float sz);
};

struct PointTrackSet {
    uint32_t count;
    PointTrack* tracks;

    PointTrackSet() : count(0), tracks(nullptr) {}
    ~PointTrackSet() { Free(); }
    PointTrackSet(const PointTrackSet&) = delete;
    PointTrackSet& operator=(const PointTrackSet&) = delete;

    bool Create(uint32_t n);
    void Free();
    void Compress();
    uint32_t CountWithData() const;
    void Scale(float sx, float sy, float sz);
    // Bytes of the set when written uncompressed and compressed (buffer sizing).
    uint32_t SerializedSize() const;
};

// The "EVA" chunk; nothing is written when flag is 0. The set is compressed first.
int WritePointTracks(cChunkStream* stream, int flag, PointTrackSet* set);
int ReadPointTracks(cChunkStream* stream, PointTrackSet* set);
