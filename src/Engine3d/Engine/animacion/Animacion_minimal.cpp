// Minimal animation tracks (see Animacion.h).
#include "Engine3d/Engine/animacion/Animacion.h"

#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Math/Quaternion.h"

#include <cstddef>

namespace {
// Element index of a frame and of the one after it, both inside the array.
bool Span(int frame, int first, size_t count, int* i, int* j) {
    // An empty array has no element to clamp to, so i and j stay unset and the caller must not use
    // them after false.
    if (count == 0)
        return false;
    int n = int(count);
    // Frames outside the array are held at its ends. With first 10 and count 5, frame 12 gives i 2
    // and j 3, frame 20 gives 4 and 4, and frame 8 gives 0 and 1.
    int k = frame - first;
    *i = k < 0 ? 0 : (k >= n ? n - 1 : k);
    *j = *i + 1 < n ? *i + 1 : *i;
    return true;
}
} // namespace

bool CAnimNodo::SamplePosRot(V3D* position, V4D* rotation, int frame, float t) const {
    int i, j;
    // Rotations are indexed with the i and j worked out from the positions, so both arrays must
    // have the same length. On false neither output is written.
    if (!Span(frame, firstFrame, positions.size(), &i, &j) || rotations.size() != positions.size())
        return false;
    *position = positions[i] + t * (positions[j] - positions[i]);
    QuatSlerp(rotation, rotations[i], rotations[j], t);
    return true;
}

bool CAnimNodo::SampleSmoothPos(V3D* position, V3D* tangent, int frame, float t) const {
    int i, j;
    // Without positions this still returns true and leaves both outputs as they were, so the
    // caller must fill them beforehand.
    if (!Span(frame, firstFrame, positions.size(), &i, &j))
        return true;
    if (position)
        *position = positions[i] + t * (positions[j] - positions[i]);
    // The tangent is the step from one frame to the next, not normalised. It is zero on the last
    // frame, where i equals j.
    if (tangent)
        *tangent = positions[j] - positions[i];
    return true;
}

bool CAnimNodo::SampleFov(float* out, int frame, float t) const {
    int i, j;
    if (!Span(frame, firstFrame, fov.size(), &i, &j))
        return false;
    *out = fov[i] + t * (fov[j] - fov[i]);
    return true;
}

bool CAnimNodo::SampleLight(V3D* colour, float* intensity, int frame, float t) const {
    int i, j;
    if (!Span(frame, firstFrame, colours.size(), &i, &j) || intensities.size() != colours.size())
        return false;
    *colour = colours[i] + t * (colours[j] - colours[i]);
    *intensity = intensities[i] + t * (intensities[j] - intensities[i]);
    return true;
}

// Blends as float, then adds 0.5 so that the cast rounds to the nearest value: halfway from 0 to
// 255 is 127.5, which gives 128.
bool CAnimNodo::SampleVisibility(uint8_t* out, int frame, float t) const {
    int i, j;
    if (!Span(frame, firstFrame, visibility.size(), &i, &j))
        return false;
    *out = uint8_t(float(visibility[i]) + t * (float(visibility[j]) - float(visibility[i])) + 0.5f);
    return true;
}

void CAnimNodo::ScalePositions(const V3D& s) {
    for (V3D& p : positions)
        p = V3D(p.x * s.x, p.y * s.y, p.z * s.z);
}

// Replaces every track with an empty one but leaves nodeMap alone, so earlier bindings keep their
// indices.
void CAnimacion::Init(int trackCount, int frames, int first) {
    firstFrame = first;
    frameCount = frames;
    tracks.assign(trackCount > 0 ? size_t(trackCount) : 0, CAnimNodo());
}

CAnimNodo* CAnimacion::GetTrack(int i) {
    return i >= 0 && size_t(i) < tracks.size() ? &tracks[i] : nullptr;
}

CAnimNodo* CAnimacion::GetNodeTrack(int nodeId) {
    if (nodeId < 0 || size_t(nodeId) >= nodeMap.size())
        return nullptr;
    // The map holds the track index plus one, so an unbound node's 0 becomes -1, which GetTrack
    // turns into null.
    return GetTrack(int(nodeMap[nodeId]) - 1);
}

void CAnimacion::SetNodeTrack(int nodeId, int i) {
    if (nodeId < 0)
        return;
    // Ids skipped while growing are filled with 0 and so read as having no track.
    if (size_t(nodeId) >= nodeMap.size())
        nodeMap.resize(size_t(nodeId) + 1, 0);
    // Passing -1 for i stores 0 and unbinds the node. The entry has 16 bits, so i can be 65534 at
    // most.
    nodeMap[nodeId] = uint16_t(i + 1);
}

void CAnimacion::ScalePositions(const V3D& factors) {
    for (CAnimNodo& t : tracks)
        t.ScalePositions(factors);
}

int CAnimacion::Write(cChunkStream* stream) const {
    stream->BeginUnsizedChunk("ANI");
    stream->WriteInt(1);
    stream->WriteFloat(frameRate);
    stream->WriteInt(firstFrame);
    stream->WriteInt(frameCount);
    stream->EndChunk("ANI");
    return stream->GetStatus();
}

int CAnimacion::Read(cChunkStream* stream) {
    stream->ReadChunkHeader("ANI");
    // The leading integer is read only to step past it, as the fields must be read in the order
    // Write puts them.
    stream->ReadInt();
    float rate = 0.0f;
    stream->ReadBytes(&rate, 4);
    int32_t first = stream->ReadInt();
    int32_t count = stream->ReadInt();
    // The values wait in locals until the status is known, so a failed read leaves the animation's
    // fields unchanged.
    if (stream->GetStatus() != 0)
        return -1;
    frameRate = rate;
    firstFrame = first;
    frameCount = count;
    return 0;
}
