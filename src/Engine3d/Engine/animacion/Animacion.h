// Animations of scenes: one track per animated node, found by node id.
//
// Minimal until the animation tracks are built: a track keeps per-frame
// position, rotation, field-of-view, light and visibility arrays and samples
// them between two frames; the "ANI" chunk holds only the frame rate and
// range. Packed channels, vertex animation and the data block come with the
// animation tracks.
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
};

class CAnimNodo {
public:
    uint16_t firstFrame = 0;
    uint16_t frameCount = 0;
    std::vector<V3D> positions;
    std::vector<V4D> rotations;
    std::vector<float> fov;
    std::vector<V3D> colours; // 0..1 per channel
    std::vector<float> intensities;
    std::vector<uint8_t> visibility;

    bool SamplePosRot(V3D* position, V4D* rotation, int frame, float fraction) const;
    bool SampleSmoothPos(V3D* position, V3D* tangent, int frame, float fraction) const;
    bool SampleFov(float* out, int frame, float fraction) const;
    bool SampleLight(V3D* colour, float* intensity, int frame, float fraction) const;
    bool SampleVisibility(uint8_t* out, int frame, float fraction) const;
    void ScalePositions(const V3D& factors);
};

class CAnimacion : public CObjNombre {
public:
    float frameRate = 25.0f;
    int32_t firstFrame = 0;
    int32_t frameCount = 0;
    std::vector<CAnimNodo> tracks;
    std::vector<uint16_t> nodeMap; // per node id: 0 no track, else track index + 1

    void Init(int trackCount, int frames, int first);
    CAnimNodo* GetTrack(int i);
    CAnimNodo* GetNodeTrack(int nodeId);
    // Binds track i to a node id (the text reader's job).
    void SetNodeTrack(int nodeId, int i);
    void ScalePositions(const V3D& factors);
    int Write(cChunkStream* stream) const;
    int Read(cChunkStream* stream);
};
