// Point tracks and their "EVA" chunk. Counts read from a chunk are checked
// against the frames a track may have, so a damaged file cannot ask for an
// allocation out of all measure.
#include "Engine3d/Util/PointTrack.h"

#include "FileSys/FilePak/ChunkStream.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
// Holds per-frame points for a set of tracks, packs them to signed bytes and moves the packed form
// through a chunk stream. SetPositions gives a track full positions; Compress replaces them with
// offsets from the first frame plus one shared scale, dropping that first point. Sample therefore
// overwrites the caller's point for full positions but adds to it for packed ones.
// WritePointTracks compresses the set before writing, and ReadPointTracks fills in only the packed
// form.
constexpr uint32_t kMaxTracks = 1u << 20;
constexpr uint32_t kMaxFrames = 1u << 24;
} // namespace

PointTrack::~PointTrack() {
    Free();
}

void PointTrack::Free() {
    delete[] positions;
    delete[] offsets;
    positions = nullptr;
    offsets = nullptr;
    count = 0;
    scale = 0.0f;
}

// The old data goes first, so points must not lie in this track's own array. Empty input gives an
// empty track and true; a failed allocation also leaves the track empty.
bool PointTrack::SetPositions(const V3D* points, uint32_t n) {
    Free();
    if (n == 0 || !points)
        return true;
    positions = new (std::nothrow) V3D[n];
    if (!positions)
        return false;
    memcpy((void*)positions, points, sizeof(V3D) * n);
    count = n;
    return true;
}

void PointTrack::Compress() {
    if (!positions)
        return;
    const V3D first = positions[0];
    float m = 0.0f;
    bool moves = false;
    for (uint32_t i = 0; i < count; ++i) {
        const float d[3] = {positions[i].x - first.x, positions[i].y - first.y, positions[i].z - first.z};
        for (float v : d) {
            if (std::fabs(v) > 0.0001f)
                moves = true;
            m = std::fmax(m, std::fabs(v));
        }
    }
    // A track that stays within 0.0001 of its first frame on every axis is emptied; this also
    // keeps m above zero for the division below.
    if (!moves) {
        Free();
        return;
    }
    int8_t* packed = new (std::nothrow) int8_t[(size_t)count * 3];
    if (!packed)
        return;
    // m is the largest offset on any axis, so the products fit in -127..127. With m = 2, k is
    // 63.5: an offset of 1 is cut to 63, and the scale of about 0.01575 brings back 0.992.
    const float k = 127.0f / m;
    for (uint32_t i = 0; i < count; ++i) {
        packed[i * 3 + 0] = (int8_t)((positions[i].x - first.x) * k);
        packed[i * 3 + 1] = (int8_t)((positions[i].y - first.y) * k);
        packed[i * 3 + 2] = (int8_t)((positions[i].z - first.z) * k);
    }
    delete[] positions;
    positions = nullptr;
    offsets = packed;
    scale = m * 0.007874016f;
}

void PointTrack::Sample(uint32_t index, float t, V3D* point) const {
    if (index >= count || !point)
        return;
    // The last frame blends with itself, so t has no effect there and nothing past the end is
    // read.
    const bool last = index + 1 >= count;
    if (positions) {
        const V3D& a = positions[index];
        const V3D& b = last ? a : positions[index + 1];
        point->Set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        return;
    }
    if (!offsets)
        return;
    const int8_t* a = offsets + (size_t)index * 3;
    const int8_t* b = last ? a : a + 3;
    point->x += scale * (a[0] + (b[0] - a[0]) * t);
    point->y += scale * (a[1] + (b[1] - a[1]) * t);
    point->z += scale * (a[2] + (b[2] - a[2]) * t);
}

// Blends two packed frames, adjacent or not, and adds the result to the point; t is not clamped. A
// track holding full positions leaves the point alone.
void PointTrack::AddBlend(uint32_t a, uint32_t b, float t, V3D* point) const {
    if (!offsets || !point || a >= count || b >= count)
        return;
    const int8_t* pa = offsets + (size_t)a * 3;
    const int8_t* pb = offsets + (size_t)b * 3;
    if (a == b) {
        point->x += scale * pa[0];
        point->y += scale * pa[1];
        point->z += scale * pa[2];
        return;
    }
    point->x += scale * (pa[0] + (pb[0] - pa[0]) * t);
    point->y += scale * (pa[1] + (pb[1] - pa[1]) * t);
    point->z += scale * (pa[2] + (pb[2] - pa[2]) * t);
}

void PointTrack::Scale(float sx, float sy, float sz) {
    for (uint32_t i = 0; positions && i < count; ++i) {
        positions[i].x *= sx;
        positions[i].y *= sy;
        positions[i].z *= sz;
    }
    scale *= sx;
}

bool PointTrackSet::Create(uint32_t n) {
    Free();
    if (n == 0)
        return true;
    tracks = new (std::nothrow) PointTrack[n];
    if (!tracks)
        return false;
    count = n;
    return true;
}

void PointTrackSet::Free() {
    delete[] tracks;
    tracks = nullptr;
    count = 0;
}

void PointTrackSet::Compress() {
    for (uint32_t i = 0; i < count; ++i)
        tracks[i].Compress();
    // With no data left the whole set is dropped, so count may be 0 afterwards and pointers into
    // tracks are gone.
    if (CountWithData() == 0)
        Free();
}

uint32_t PointTrackSet::CountWithData() const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i)
        n += tracks[i].HasData() ? 1 : 0;
    return n;
}

void PointTrackSet::Scale(float sx, float sy, float sz) {
    for (uint32_t i = 0; i < count; ++i)
        tracks[i].Scale(sx, sy, sz);
}

// The result depends on the form held now: one track of ten frames counts 8 + 16 + 120 = 144 with
// full positions and 8 + 16 + 30 = 54 once packed.
uint32_t PointTrackSet::SerializedSize() const {
    uint32_t size = 8;
    for (uint32_t i = 0; i < count; ++i) {
        size += 16;
        if (tracks[i].positions)
            size += 12 * tracks[i].count;
        if (tracks[i].offsets)
            size += 3 * tracks[i].count;
    }
    return size;
}

int WritePointTracks(cChunkStream* stream, int flag, PointTrackSet* set) {
    if (!stream)
        return -1;
    if (!flag)
        return stream->GetStatus();
    // This changes the caller's set and must come before count is read, because Compress may free
    // the tracks.
    if (set)
        set->Compress();
    stream->BeginUnsizedChunk("EVA");
    stream->WriteInt(1);
    uint32_t n = set ? set->count : 0;
    stream->WriteInt((int32_t)n);
    for (uint32_t i = 0; i < n; ++i) {
        const PointTrack& t = set->tracks[i];
        if (!t.offsets) {
            stream->WriteInt(0); // tracks are only ever written compressed
            continue;
        }
        stream->WriteInt(1);
        stream->WriteInt((int32_t)t.count);
        stream->WriteFloat(t.scale);
        stream->WriteBytes(t.offsets, (int)(t.count * 3));
    }
    stream->EndChunk("EVA");
    return stream->GetStatus();
}

int ReadPointTracks(cChunkStream* stream, PointTrackSet* set) {
    if (!stream || !set)
        return -1;
    set->Free();
    stream->ReadChunkHeader("EVA");
    stream->ReadInt();
    int32_t n = stream->ReadInt();
    if (stream->GetStatus() != 0)
        return -1;
    if (n < 0 || (uint32_t)n > kMaxTracks) {
        DebugPrintf("WARNING : EVA chunk with %d tracks\n", n);
        return stream->SetError();
    }
    if (!set->Create((uint32_t)n))
        return stream->SetError();
    for (int32_t i = 0; i < n && stream->GetStatus() == 0; ++i) {
        if (stream->ReadInt() != 1)
            continue;
        int32_t frames = stream->ReadInt();
        float scale = 0.0f;
        stream->Read4(&scale);
        if (stream->GetStatus() != 0)
            break;
        // The limit also keeps frames * 3 inside an int: 3 * 2^24 is 50331648.
        if (frames <= 0 || (uint32_t)frames > kMaxFrames) {
            DebugPrintf("WARNING : EVA track %d with %d frames\n", i, frames);
            stream->SetError();
            break;
        }
        PointTrack& t = set->tracks[i];
        t.offsets = new (std::nothrow) int8_t[(size_t)frames * 3];
        if (!t.offsets) {
            stream->SetError();
            break;
        }
        t.count = (uint32_t)frames;
        t.scale = scale;
        stream->ReadBytes(t.offsets, frames * 3);
    }
    // A failure part way leaves some tracks filled; they are all dropped, so the caller gets the
    // whole set or an empty one.
    if (stream->GetStatus() != 0)
        set->Free();
    return stream->GetStatus();
}
