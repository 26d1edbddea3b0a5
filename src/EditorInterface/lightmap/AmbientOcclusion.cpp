// The ambient-occlusion sampler and the map build's occlusion pass.
#include "EditorInterface/lightmap/AmbientOcclusion.h"

#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Global/HashTable3.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The map collision's query flags of an occlusion ray: the level's own walls
// and floors are what occlude.
const uint32_t kOcclusionRayFlags = 128 | kSegmentHitsLevelGeometry;
// Bucket count of the name table that LoadSceneAmbientOcclusion builds. It sets how the corner
// keys spread and puts no limit on how many corners a map may have.
const uint32_t kTableBuckets = 3511;
const float kMinOffset = 20.0f;
const float kMaxOffset = 100.0f;
const float kTwoPi = 6.283185307179586f;

struct sOcclusionSample {
    // a1 and a3 are heights from -1 to 1, a2 and a4 fractions of a full turn. The first pair gives
    // the ray's direction, the second the place on the offset sphere where it starts.
    float a1, a2, a3, a4;
    float occlusion;
};

// The sampling in progress: read by every job, each job writing only its
// own sample's occlusion.
struct sSamplerState {
    V3D point;
    V3D normal;
    float offset = 0;
    float length = 0;
    CSuelo* collision = nullptr;
    sOcclusionSample samples[kOcclusionSamples];
};
sSamplerState g_sampler;
// Atomic, so the count can be read through AmbientOcclusionRayCount while a sampling runs. It
// grows by the whole ray count of a sampling, also when there is no collision to test against.
std::atomic<uint32_t> g_rays{0};

float Unit() {
    // Maps Rand() to 0..1, both ends included, as long as Rand() stays within 0..32767.
    return float(Rand()) / 32767.0f;
}

bool OcclusionCapable(const CMaterial* m) {
    return m && (GetMaterialShaderTypeFlags(m->shaderType) & SHADER_TYPE_FLAG_OCCLUSION);
}

bool HasCapableTriangle(const CMallaTri* mesh) {
    for (int t = 0; t < mesh->triangleCount; ++t)
        if (OcclusionCapable(mesh->triangles[t].material))
            return true;
    return false;
}

bool SkippedPart(const sMapPart* p) {
    // A light's shadow mesh alone; with other passes it is also drawn.
    return !p || !p->mesh || p->passBits == RENDERPASS_SHADOWS_OPT;
}

// A corner's floats, bit for bit: equal bits always make equal key texts.
struct sCornerBits {
    // Position first, then normal, as raw bits. Because bits are compared, 0.0 and -0.0 are
    // different keys here; the text table in LoadSceneAmbientOcclusion decides whether two such
    // entries share a number.
    uint32_t v[6];
    sCornerBits(const V3D& p, const V3D& n) {
        const float f[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        std::memcpy(v, f, sizeof(v));
    }
    bool operator==(const sCornerBits& o) const { return std::memcmp(v, o.v, sizeof(v)) == 0; }
};
struct sCornerBitsHash {
    // Mixes the six words in order. Two corners with the same hash are still told apart by
    // operator==, so a clash costs time and not correctness.
    size_t operator()(const sCornerBits& c) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t x : c.v)
            h = (h ^ x) * 1099511628211ull;
        return size_t(h);
    }
};

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The model handle's query: one point facing up.
float SampleUp(const V3D& point) {
    return SampleAmbientOcclusion(point, V3D(0.0f, 1.0f, 0.0f), 40.0f, 10, 800.0f);
}

void MapBuildPass(CMapPartList* parts) {
    LoadSceneAmbientOcclusion(parts);
}

} // namespace

float SampleAmbientOcclusion(const V3D& point, const V3D& normal, float offset, int rays, float length,
                             CSuelo* collision) {
    if (rays <= 0)
        return 0.0f;
    // The sample array has kOcclusionSamples entries, so a larger request is cut here, before the
    // fill loop could write past its end. The mean below divides by the cut number too.
    rays = std::min(rays, kOcclusionSamples);
    sSamplerState& s = g_sampler;
    s.point = point;
    s.normal = normal;
    s.offset = offset;
    s.length = length;
    s.collision = collision ? collision : CurrentMapCollision();
    // Drawn here, in order, so the answer does not depend on which worker runs which ray.
    for (int i = 0; i < rays; ++i) {
        sOcclusionSample& r = s.samples[i];
        r.a1 = 2.0f * Unit() - 1.0f;
        r.a2 = Unit();
        r.a3 = 2.0f * Unit() - 1.0f;
        r.a4 = Unit();
        r.occlusion = 0.0f;
    }
    // The jobs read g_sampler, so each input and random number must be in place before this call,
    // and the results are summed after it. Without a collision the zeros set above stand and the
    // answer is 0, fully open.
    if (s.collision)
        RunCheckLineJobs(AmbientOcclusionRayJob, rays);
    g_rays += uint32_t(rays);
    double sum = 0.0;
    for (int i = 0; i < rays; ++i)
        sum += double(s.samples[i].occlusion);
    // The state outlives the call, so the borrowed collision pointer is dropped. A job started
    // outside a sampling then finds null and returns at once.
    s.collision = nullptr;
    return float(sum / double(rays));
}

void AmbientOcclusionRayJob(int sample) {
    const sSamplerState& s = g_sampler;
    if (sample < 0 || sample >= kOcclusionSamples || !s.collision)
        return;
    sOcclusionSample& r = g_sampler.samples[sample];
    // A height and an angle, both uniform, give a direction spread evenly over the unit sphere.
    // With a1 = 0.6 the circle at that height has radius sqrt(1 - 0.36) = 0.8. The max keeps
    // rounding from handing sqrt a negative number.
    const float sa = std::sqrt(std::max(0.0f, 1.0f - r.a1 * r.a1));
    V3D d1(sa * std::cos(kTwoPi * r.a2), sa * std::sin(kTwoPi * r.a2), r.a1);
    // A direction pointing behind the surface is mirrored through the point instead of being drawn
    // again, so each ray uses exactly its four random numbers and the samples stay evenly spread
    // over the hemisphere.
    if (d1.x * s.normal.x + d1.y * s.normal.y + d1.z * s.normal.z < 0.0f)
        d1 = V3D(-d1.x, -d1.y, -d1.z);
    const float sb = std::sqrt(std::max(0.0f, 1.0f - r.a3 * r.a3));
    const V3D d2(sb * std::cos(kTwoPi * r.a4), sb * std::sin(kTwoPi * r.a4), r.a3);
    // From the sphere of radius offset that touches the surface at the point.
    const V3D start = s.point + s.normal * s.offset + d2 * s.offset;
    const V3D end = s.point + d1 * s.length;
    sSegmentHitCache cache;
    V3D hit;
    float value = 0.0f;
    if (s.collision->CheckSegmentValue(start, end, &hit, 0.0f, &cache, &value, kOcclusionRayFlags)) {
        const V3D d = hit - s.point;
        // Falls off linearly with the hit's distance from the point itself, not from the shifted
        // start. With a length of 800, a hit 200 away counts 0.75 and one 600 away counts 0.25.
        r.occlusion = (s.length - std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) / s.length;
    } else {
        r.occlusion = 0.0f;
    }
}

uint32_t AmbientOcclusionRayCount() {
    return g_rays.load();
}

void AmbientOcclusionCornerKey(const V3D& p, const V3D& n, char* out, int size) {
    std::snprintf(out, size_t(size), "%f %f %f %f %f %f", double(p.x), double(p.y), double(p.z), double(n.x),
                  double(n.y), double(n.z));
}

float AmbientOcclusionOffset(const V3D& a, const V3D& b, const V3D& c, float resolution) {
    auto len = [](const V3D& u, const V3D& v) {
        const V3D d = u - v;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    // With a resolution of 0.1, a longest edge of 300 gives 30, one of 50 gives 5 and is raised to
    // 20, and one of 2000 gives 200 and is cut to 100.
    const float longest = std::max(len(a, b), std::max(len(b, c), len(c, a)));
    return std::min(std::max(longest * resolution, kMinOffset), kMaxOffset);
}

void LoadSceneAmbientOcclusion(CMapPartList* parts) {
    const sMapBuildSettings& settings = GetMapBuildSettings();
    LoadSceneAmbientOcclusion(parts, settings.numRays != 0, settings.distRays, settings.resolution, nullptr);
}

void LoadSceneAmbientOcclusion(CMapPartList* parts, bool moreRays, float distance, float resolution,
                               CSuelo* collision) {
    if (!parts)
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the sampler divides by this length.
    if (!(distance > 0.0f)) {
        DebugPrintf("WARNING : ambient occlusion: ray distance %.1f, occlusion skipped\n", double(distance));
        return;
    }
    const int rays = moreRays ? kOcclusionSamples : 100;
    const auto start = std::chrono::steady_clock::now();
    if (!collision && !CurrentMapCollision())
        DebugPrintf("WARNING : ambient occlusion: no map collision, every corner is open\n");

    // Corner keys: each distinct key text gets a number, the offset table
    // (the largest offset of all triangles around the key) and the result
    // table (the key's occlusion byte, -1 until sampled) are indexed by it.
    // Corners of identical floats share their text, so the text is made once
    // per distinct float sextuple.
    CHashTable3 names(kTableBuckets, true); // the table keeps pointers to its names
    // The name table holds pointers into these strings. A deque does not move its elements when it
    // grows at the end, while a vector would leave the table with dangling names.
    std::deque<std::string> keys;
    std::vector<float> offsets;
    std::unordered_map<sCornerBits, int, sCornerBitsHash> byBits;
    char key[160];
    // Looks a corner up by its bits first and formats the text when the bits are new. Different
    // bits that print alike, such as positions differing past the sixth decimal, end at the same
    // number and so share one sample.
    auto keyOf = [&](const V3D& position, const V3D& normal) {
        const sCornerBits bits(position, normal);
        auto found = byBits.find(bits);
        if (found != byBits.end())
            return found->second;
        AmbientOcclusionCornerKey(position, normal, key, int(sizeof(key)));
        void* slot = nullptr;
        int index;
        if (names.Lookup(key, &slot)) {
            index = int(reinterpret_cast<uintptr_t>(slot));
        } else {
            index = int(offsets.size());
            keys.emplace_back(key);
            offsets.push_back(kMinOffset);
            names.Insert(keys.back().c_str(), names.Hash(keys.back().c_str()), reinterpret_cast<void*>(uintptr_t(index)));
        }
        byBits.emplace(bits, index);
        return index;
    };
    // The first pass settles the offsets. A corner is shared by triangles of different sizes and
    // must be sampled with the largest of their offsets, which is known once all the parts have
    // been walked, so no ray is cast here.
    for (sMapPart* p : *parts) {
        if (SkippedPart(p))
            continue;
        const CMallaTri* mesh = p->mesh;
        for (int t = 0; t < mesh->triangleCount; ++t) {
            const TriangleRecord& tri = mesh->triangles[t];
            if (!OcclusionCapable(tri.material))
                continue;
            const float offset =
                AmbientOcclusionOffset(mesh->positions[tri.vertices[0]], mesh->positions[tri.vertices[1]],
                                       mesh->positions[tri.vertices[2]], resolution);
            for (int k = 0; k < 3; ++k) {
                float& kept = offsets[size_t(keyOf(mesh->positions[tri.vertices[k]], tri.normals[k]))];
                kept = std::max(kept, offset);
            }
        }
    }

    // Sized after the first pass. The second pass skips the same parts and triangles, so keyOf
    // finds each corner it is given and no index falls outside this table.
    std::vector<int> results(offsets.size(), -1);
    int sampled = 0;
    for (sMapPart* p : *parts) {
        if (SkippedPart(p) || !HasCapableTriangle(p->mesh))
            continue;
        CMallaTri* mesh = p->mesh;
        if (!mesh->GetChannel(1))
            mesh->CreateChannel(1);
        const CornerChannel* channel = mesh->GetChannel(1);
        if (!channel || !channel->entries)
            continue;
        for (int t = 0; t < mesh->triangleCount; ++t) {
            const TriangleRecord& tri = mesh->triangles[t];
            if (!OcclusionCapable(tri.material))
                continue;
            for (int k = 0; k < 3; ++k) {
                const V3D& position = mesh->positions[tri.vertices[k]];
                const size_t index = size_t(keyOf(position, tri.normals[k]));
                int& b = results[index];
                // The first corner of a key pays for the rays, and later ones reuse its byte. An
                // occlusion of 0.5 is kept as 127 and is written to the corner as 127 / 255 =
                // 0.498.
                if (b < 0) {
                    const float o = Clamp01(
                        SampleAmbientOcclusion(position, tri.normals[k], offsets[index], rays, distance, collision));
                    b = int(o * 255.0f);
                    ++sampled;
                }
                float& stored = channel->entries[t][k].x;
                // Takes the larger of the two values, so occlusion that the channel already holds
                // is not lightened by this pass.
                stored = Clamp01(std::max(float(b) / 255.0f, stored));
            }
        }
    }
    const long ms = long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    DebugPrintf("ambient occlusion: %d corners sampled with %d rays each\n", sampled, rays);
    DebugPrintf("time (ao): %d ms\n", int(ms));
}

void InstallAmbientOcclusionHooks() {
    // Fills in function pointers that the layers below call, which lets them reach the sampler
    // without depending on this code. A build that runs before this call does not find these hooks
    // set.
    MapBuildHooks& h = GetMapBuildHooks();
    h.ambientOcclusion = MapBuildPass;
    h.rayCounter = AmbientOcclusionRayCount;
    GetModelHandleHooks().sampleOcclusion = SampleUp;
}
