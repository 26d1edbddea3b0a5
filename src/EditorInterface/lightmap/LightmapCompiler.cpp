// The light-map compiler: charts, pages, outputs and the direct pass.
#include "EditorInterface/lightmap/LightmapCompiler.h"

#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "EditorInterface/lightmap/TxfWorkSet.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/FilePak/StdFile.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Bakes a map's light into texture pages and rebuilds the map's parts to use them. One
// program-wide compiler object holds the work: map parts become triangles, triangles that share
// edges become charts, and each chart gets float images with one pixel per light-map texel.
// CompileSteps fixes the order: charts, direct light or ambient occlusion, optional area lights
// and bounces, brightness and gamma, packing into pages, corner openness, merging. The texel
// scale, settings and light list are shared by the passes and must not change between them. At the
// end ConvertChartsToMapParts writes the new parts and destroys the compiler.
cLightmapCompiler* g_compiler = nullptr;
// Counts the segments tested since the program started. DirectLightingPass takes the difference
// around each chart to find the peak, so this one is not reset per compile as the hit and miss
// counters are.
std::atomic<uint64_t> g_segments{0};
// The summary's counters: segments blocked and open, and the most segments one chart tested.
uint64_t g_hits = 0, g_misses = 0, g_peak = 0;
// Bounce segments from another sector that no portal led into the receiver's.
uint64_t g_portalRefusals = 0;
const uint32_t kShadowRayFlags = 128 | kSegmentHitsLevelGeometry;
const uint32_t kLightmapSeed = 30757;
const int kCompilerVersion = 8814;

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Length(const V3D& v) {
    return std::sqrt(Dot(v, v));
}
// A zero vector comes back unchanged instead of being divided by zero. Callers such as NormalAt
// test the length afterwards to notice this case.
V3D Normalised(const V3D& v) {
    const float l = Length(v);
    return l > 0.0f ? v * (1.0f / l) : v;
}
float Axis(const V3D& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
// The two axes of a chart's texel plane.
void PlaneAxes(int axis, int* a, int* b) {
    *a = axis == 0 ? 1 : 0;
    *b = axis == 2 ? 1 : 2;
}

// Sets the unit plane, the projection axis and the padded extent. It returns false and leaves the
// plane unset for a triangle with no usable area; AddMapPartTriangles relies on that to drop
// slivers.
bool ComputePlane(sLmTriangle* t) {
    const V3D n = Cross(t->corners[1] - t->corners[0], t->corners[2] - t->corners[0]);
    const float l = Length(n);
    if (!(l > 1e-12f))
        return false;
    const V3D u = n * (1.0f / l);
    t->plane[0] = u.x;
    t->plane[1] = u.y;
    t->plane[2] = u.z;
    t->plane[3] = -Dot(u, t->corners[0]);
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    // Projects along the largest component of the normal, with ties going to x, then y. In a unit
    // normal that component is at least about 0.577, so TexelToWorld can divide by it and the
    // projection does not collapse.
    t->axis = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    int a, b;
    PlaneAxes(t->axis, &a, &b);
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const V3D& c : t->corners)
        for (int k = 0; k < 2; ++k) {
            const float v = Axis(c, k == 0 ? a : b);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    // The inside test lets points 1e-5 of the triangle's size outside pass.
    const float margin = 1e-3f * std::max(hi[0] - lo[0], hi[1] - lo[1]) + 1e-3f;
    t->extent[0] = lo[0] - margin;
    t->extent[1] = lo[1] - margin;
    t->extent[2] = hi[0] + margin;
    t->extent[3] = hi[1] + margin;
    t->hasExtent = true;
    return true;
}

// Barycentric weights of p in the triangle, in its texel plane.
bool Barycentric(const sLmTriangle* t, const V3D& p, float w[3]) {
    int a, b;
    PlaneAxes(t->axis, &a, &b);
    const float x0 = Axis(t->corners[0], a), y0 = Axis(t->corners[0], b);
    const float x1 = Axis(t->corners[1], a), y1 = Axis(t->corners[1], b);
    const float x2 = Axis(t->corners[2], a), y2 = Axis(t->corners[2], b);
    const float px = Axis(p, a), py = Axis(p, b);
    const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    // A triangle seen edge-on in the texel plane has no weights. The outputs are then left unset,
    // so callers must check the result before reading them.
    if (std::fabs(det) < 1e-20f)
        return false;
    w[0] = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
    w[1] = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
    w[2] = 1.0f - w[0] - w[1];
    return true;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Turns the byte colours into 0..1. Without a material the surface counts as white and not
// glowing. The fourth components are fixed, so a material's alpha does not reach the light sums.
void MaterialColours(const CMaterial* m, float diffuse[4], float ambient[4], float emissive[4]) {
    for (int k = 0; k < 4; ++k) {
        diffuse[k] = m ? float(m->diffuse[k]) / 255.0f : 1.0f;
        ambient[k] = m ? float(m->ambient[k]) / 255.0f : 1.0f;
        emissive[k] = m ? float(m->selfIllum[k]) / 255.0f : 0.0f;
    }
    diffuse[3] = ambient[3] = 1.0f;
    emissive[3] = 0.0f;
}

// One list reused by each TexelCoverage call to avoid an allocation per texel. It is shared, so
// TexelCoverage must not run on two threads or call itself.
std::vector<const sLmTriangle*>& TexelCoverageScratch() {
    static std::vector<const sLmTriangle*> list;
    return list;
}

// A negative selection means the whole map. Charts of other sectors keep their texels and base
// light but get no light from the map's lights.
bool ChartInSelectedSector(const sLmTriangle* chart) {
    const int selected = GetLightmapSettings().selectedSector;
    return selected < 0 || chart->sector == selected;
}

// The triangle owning chart texel (x, y), or null.
const sLmTriangle* OwnerOf(const sLmTriangle* chart, int x, int y) {
    // Owner entries are member numbers plus one, so 0 is left to mean that no triangle covers the
    // texel. An unlit chart has an empty owner table and answers null for each texel.
    const uint32_t id = chart->owner.empty() ? 0 : chart->owner[size_t(y) * size_t(chart->width) + size_t(x)];
    return id ? chart->members[id - 1] : nullptr;
}

// Whether the triangle's inside test can pass anywhere within r of (cx, cy)
// on its plane's axes: false only when one barycentric weight stays below the
// test's tolerance all over that disc.
bool MayReach(const sLmTriangle* t, float cx, float cy, float r) {
    int a, b;
    PlaneAxes(t->axis, &a, &b);
    const float x0 = Axis(t->corners[0], a), y0 = Axis(t->corners[0], b);
    const float x1 = Axis(t->corners[1], a), y1 = Axis(t->corners[1], b);
    const float x2 = Axis(t->corners[2], a), y2 = Axis(t->corners[2], b);
    const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (std::fabs(det) < 1e-20f)
        return false;
    const float w0 = ((y1 - y2) * (cx - x2) + (x2 - x1) * (cy - y2)) / det;
    const float w1 = ((y2 - y0) * (cx - x2) + (x0 - x2) * (cy - y2)) / det;
    const float w2 = 1.0f - w0 - w1;
    // Each barycentric weight changes linearly over the plane, so the most it can rise within the
    // disc is the length of its gradient times r. If even that leaves one weight below the
    // tolerance, no point of the disc is inside.
    const float k = r / std::fabs(det), slack = 1e-3f;
    return w0 + std::hypot(y1 - y2, x2 - x1) * k >= -slack && w1 + std::hypot(y2 - y0, x0 - x2) * k >= -slack &&
           w2 + std::hypot(y1 - y0, x0 - x1) * k >= -slack;
}

// The share of the texel's 7 x 7 samples inside t or another member of the
// chart; nearby lists the members that can reach the texel. Triangles that
// cannot touch the texel's square are left out before any sample is taken.
float TexelCoverage(const sLmTriangle* chart, const sLmTriangle* t, int ax, int ay, float s,
                    const std::vector<uint32_t>& nearby) {
    // 0.7072 / s is half the diagonal of a texel, so the disc around the centre holds the texel's
    // whole square.
    const float cx = (float(ax) + 0.5f) / s, cy = (float(ay) + 0.5f) / s, r = 0.7072f / s;
    const bool own = MayReach(t, cx, cy, r);
    std::vector<const sLmTriangle*>& others = TexelCoverageScratch();
    others.clear();
    for (uint32_t m : nearby) {
        const sLmTriangle* o = chart->members[m];
        if (o != t && MayReach(o, cx, cy, r))
            others.push_back(o);
    }
    if (!own && others.empty())
        return 0.0f;
    // A triangle holding the square's four corners well inside holds every sample.
    auto holdsSquare = [&](const sLmTriangle* o) {
        // A triangle is convex, so holding the four corners means holding what lies between them.
        // The corner bits of k give the offsets (0,0), (1,0), (0,1) and (1,1). The 1e-4 margin
        // leaves borderline texels to the full sampling.
        for (int k = 0; k < 4; ++k) {
            float w[3];
            const V3D p = TexelToWorld(o, float(ax + (k & 1)), float(ay + (k >> 1)), s);
            if (!Barycentric(o, p, w) || w[0] < 1e-4f || w[1] < 1e-4f || w[2] < 1e-4f)
                return false;
        }
        return true;
    };
    if (own && holdsSquare(t))
        return 1.0f;
    for (const sLmTriangle* o : others)
        if (holdsSquare(o))
            return 1.0f;
    int in = 0;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            // Steps of one sixth put samples on both edges of the texel as well as inside it. A
            // sample counts once however many triangles hold it, so the result does not exceed 49
            // / 49.
            const V3D p = TexelToWorld(t, float(ax) + float(i) / 6.0f, float(ay) + float(j) / 6.0f, s);
            bool inside = own && PointInTriangle(t, p);
            for (size_t k = 0; !inside && k < others.size(); ++k)
                inside = PointInTriangle(others[k], p);
            in += inside ? 1 : 0;
        }
    return float(in) / 49.0f;
}

// The triangle's interpolated normal at a point of its plane.
V3D NormalAt(const sLmTriangle* t, const V3D& point) {
    float w[3];
    V3D n(t->plane[0], t->plane[1], t->plane[2]);
    if (Barycentric(t, point, w))
        n = Normalised(t->normals[0] * w[0] + t->normals[1] * w[1] + t->normals[2] * w[2]);
    // The interpolated normal has length 1, or about 0 when the three corner normals cancel out.
    // The 0.5 test tells these apart and falls back to the plane's normal.
    if (Length(n) < 0.5f)
        n = V3D(t->plane[0], t->plane[1], t->plane[2]);
    return n;
}

// The point and normal a texel is lit at: its centre, or with subSamples the
// mean of its covered samples, borrowing the best neighbour's when less than
// 0.2 of it is covered.
bool TexelPoint(const sLmTriangle* chart, int x, int y, bool subSamples, V3D* point, V3D* normal) {
    // No owner means nothing to light: the function returns false and the outputs are untouched.
    // The passes skip such texels and leave the fill colour in the image.
    const sLmTriangle* t = OwnerOf(chart, x, y);
    if (!t)
        return false;
    const float s = LightmapTexelScale();
    const int ax = chart->x0 + x, ay = chart->y0 + y;
    *point = TexelToWorld(t, float(ax) + 0.5f, float(ay) + 0.5f, s);
    if (subSamples) {
        auto meanPoint = [&](const sLmTriangle* o, int px, int py, V3D* out) {
            int n = 0;
            V3D sum(0, 0, 0);
            for (int j = 0; j < 7; ++j)
                for (int i = 0; i < 7; ++i) {
                    const V3D p = TexelToWorld(o, float(px) + float(i) / 6.0f, float(py) + float(j) / 6.0f, s);
                    if (PointInTriangle(o, p)) {
                        sum = sum + p;
                        ++n;
                    }
                }
            if (n)
                *out = sum * (1.0f / float(n));
            return float(n) / 49.0f;
        };
        V3D p = *point;
        // With 49 samples, 0.2 is reached at 10 of them (10 / 49 = 0.204). Below that the mean
        // would sit on a thin edge strip, so a better covered neighbour is looked for.
        if (meanPoint(t, ax, ay, &p) >= 0.2f) {
            *point = p;
        } else {
            // Looks at the up to eight neighbours inside the chart and keeps the best covered
            // one's mean point. The normal below is still taken from this texel's own triangle,
            // evaluated at the borrowed point.
            float best = 0.0f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= chart->width || ny >= chart->height)
                        continue;
                    const sLmTriangle* o = OwnerOf(chart, nx, ny);
                    V3D q;
                    const float c = o ? meanPoint(o, chart->x0 + nx, chart->y0 + ny, &q) : 0.0f;
                    if (c > best) {
                        best = c;
                        *point = q;
                    }
                }
            if (best == 0.0f && p.x != point->x)
                *point = p;
        }
    }
    *normal = NormalAt(t, *point);
    return true;
}

uint8_t PackChannel(float v) {
    const float c = v * 255.0f;
    // The fraction is cut off, not rounded: 0.5 becomes 127. Values above 1 stop at 255. The
    // negated test sends NaN to 0 before the conversion to a byte, which would be undefined for
    // it.
    if (!(c > 0.0f)) // NaN from a damaged work file included
        return 0;
    return uint8_t(std::min(c, 255.0f));
}

bool SaveTga(const CImageRGBA& image, const std::string& path) {
    // Another process may write the same page: it appears whole or not at all.
    std::vector<uint8_t> bytes;
    if (!image.SaveToMemory(&bytes, IMAGE_FILE_TGA, IMAGE_SAVE_REPLACE))
        return false;
    // The temporary name is fresh and made exclusively, so nothing placed
    // at a guessable name beside the page is written through.
    char temp[4096];
    // The 5 is the length of \".part\", the suffix that mkostemps must leave alone behind the
    // XXXXXX. A path too long for the buffer skips the creation and ends in the error branch
    // below.
    const int fd = std::snprintf(temp, sizeof(temp), "%s.XXXXXX.part", path.c_str()) < int(sizeof(temp))
                       ? ::mkostemps(temp, 5, O_CLOEXEC)
                       : -1;
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        // When fdopen fails, the descriptor and the empty temporary file still belong to this
        // function, so both are cleaned up here. Once fdopen succeeds, fclose closes the
        // descriptor.
        if (fd >= 0) {
            ::close(fd);
            std::remove(temp);
        }
        DebugPrintf("ERROR : Lightmap: cannot write '%s'\n", path.c_str());
        ++LightmapFailureCount();
        return false;
    }
    ::fchmod(fd, 0644);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write, and because
    // buffered data may fail to reach the disk only at that point. The rename puts the finished
    // file in place in one step.
    if (std::fclose(f) != 0 || !ok || std::rename(temp, path.c_str()) != 0) {
        std::remove(temp);
        DebugPrintf("ERROR : Lightmap: cannot write '%s'\n", path.c_str());
        ++LightmapFailureCount();
        return false;
    }
    return true;
}

void FreePages(CLightmapPage* p) {
    // The next pointer is read before the page is deleted. A second page belongs to its first page
    // and is deleted with it; its own next pointer is not followed.
    while (p) {
        CLightmapPage* next = p->next;
        delete p->second;
        delete p;
        p = next;
    }
}

} // namespace

namespace {

LightmapProgressSink g_progressSink = nullptr;
// Seconds between two progress lines of one stage.
const double kProgressEvery = 5.0;

struct sProgressState {
    std::string stage;
    long long done = -1;
    std::chrono::steady_clock::time_point start, last;
};

} // namespace

// With a sink set, progress lines go there instead of the debug log. Passing null brings the log
// back.
void SetLightmapProgressSink(LightmapProgressSink sink) {
    g_progressSink = sink;
}

void LightmapProgressLine(const char* line) {
    if (g_progressSink)
        g_progressSink(line);
    else
        DebugPrintf("%s", line);
}

// Keeps the state of a single stage, so stages must report one after another and not interleaved.
// Repeated counts are silent, and between the first and the last line of a stage at least
// kProgressEvery seconds pass.
void LightmapProgress(const char* stage, const char* unit, long long done, long long total) {
    static sProgressState state;
    const auto now = std::chrono::steady_clock::now();
    // A stage starts when it is named first or counts from the start again (a
    // second sweep); a start already told is not told twice.
    const bool fresh = state.stage != stage || done < state.done;
    if (fresh) {
        state.stage = stage;
        state.start = now;
    } else if (done == state.done ||
               (done < total && std::chrono::duration<double>(now - state.last).count() < kProgressEvery)) {
        return;
    }
    state.done = done;
    state.last = now;
    // The estimate assumes a steady pace: 10 seconds for 200 of 1000 texels gives 10 / 200 * 800 =
    // 40 seconds left. The first and last lines leave it out, which also avoids a division by a
    // zero count.
    const double gone = std::chrono::duration<double>(now - state.start).count();
    char line[256];
    if (done >= total || done <= 0)
        std::snprintf(line, sizeof(line), "Lightmap: %s %lld/%lld %s, %.0f s\n", stage, done, total, unit, gone);
    else
        std::snprintf(line, sizeof(line), "Lightmap: %s %lld/%lld %s, %.0f s, about %.0f s left\n", stage, done, total,
                      unit, gone, gone / double(done) * double(total - done));
    LightmapProgressLine(line);
}

// Texels per world unit. With a scale of 0.2 and a resolution of 1 it is 0.2, so a texel is 5
// units wide. Charts, rasterising, lighting and patches each compute it anew, so the settings must
// stay fixed during a compile.
float LightmapTexelScale() {
    const cLightmapSettings& s = GetLightmapSettings();
    return s.scale * s.resolution;
}

// Program-wide list, filled by CollectMapLights and read for each texel of the direct pass. It is
// cleared when ambient light is computed instead, and again at the end of the conversion.
std::vector<sLmLight>& LightmapLights() {
    static std::vector<sLmLight> lights;
    return lights;
}

uint64_t LightmapSegmentCount() {
    return g_segments.load();
}

// Without a collision the segment counts as open and is left out of the counters. The tolerance is
// passed through to the collision query; callers give 0.8 / s, which is 0.8 of a texel in world
// units.
bool LightmapSegmentBlocked(CSuelo* collision, const V3D& a, const V3D& b, float tolerance) {
    if (!collision)
        return false;
    ++g_segments;
    sSegmentHitCache cache;
    V3D hit;
    const bool blocked = collision->CheckSegment(a, b, &hit, tolerance, &cache, kShadowRayFlags);
    ++(blocked ? g_hits : g_misses);
    return blocked;
}

// Pages ----------------------------------------------------------------------

void CLightmapPage::Init(int width, int height, bool debugImage) {
    colour.Resize(width, height);
    // An alpha of 0xFF marks a free texel, and FindFreePageSpot looks for exactly that. Filling a
    // page with a lower alpha would make it look full from the start.
    colour.Fill(0xFFFF0000u);
    if (debugImage) {
        debug.Resize(width, height);
        debug.Fill(0x00100020u);
    }
    // No size has failed yet. One more than the page's size makes sure that PlaceChart's early
    // refusal does not stop the first chart that fits the page.
    failWidth = width + 1;
    failHeight = height + 1;
}

std::string LightmapPagePath(const char* levelPath, int n, const char* suffix) {
    char base[1024];
    ExpandFileNameTemplate(base, levelPath ? levelPath : "", "&u&d&n", int(sizeof(base)));
    char out[1200];
    // The page number is padded to four digits: page 3 with the suffix \".LMAP1.tga\" ends in
    // \".0003.LMAP1.tga\".
    std::snprintf(out, sizeof(out), "%s.%04d%s", base, n, suffix);
    return out;
}

bool ChartIsFlat(const sLmTriangle* chart) {
    // Compares each member's plane, normal and distance alike, with the first member's. One
    // coefficient off by more than 0.0001 makes the chart curved, and GatherTexelPoint then leaves
    // its texel centres where they are.
    const sLmTriangle* first = chart->members.empty() ? chart : chart->members.front();
    for (const sLmTriangle* t : chart->members)
        for (int k = 0; k < 4; ++k)
            if (std::fabs(t->plane[k] - first->plane[k]) > 0.0001f)
                return false;
    return true;
}

// The point a gather lights a texel at: its centre; on a flat chart a centre
// outside every triangle of the chart moves to the mean of the texel's corners
// inside the owning triangle, so edge texels do not gather from off the surface.
bool GatherTexelPoint(const sLmTriangle* chart, bool flat, int x, int y, V3D* point, V3D* normal) {
    const sLmTriangle* t = OwnerOf(chart, x, y);
    if (!t)
        return false;
    const float s = LightmapTexelScale();
    const float ax = float(chart->x0 + x), ay = float(chart->y0 + y);
    *point = TexelToWorld(t, ax + 0.5f, ay + 0.5f, s);
    if (flat && !PointInTriangle(t, *point)) {
        // A centre outside the owner may still lie on a neighbouring member. On a flat chart that
        // is the same surface, so the point is kept and nothing has to move.
        bool inChart = false;
        for (const sLmTriangle* o : chart->members)
            if (o != t && PointInTriangle(o, *point)) {
                inChart = true;
                break;
            }
        if (!inChart) {
            V3D sum(0, 0, 0);
            int n = 0;
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    const V3D c = TexelToWorld(t, ax + float(i), ay + float(j), s);
                    if (PointInTriangle(t, c)) {
                        sum = sum + c;
                        ++n;
                    }
                }
            // If none of the four corners is inside the owner either, the centre stays, although
            // it lies off the triangles.
            if (n)
                *point = sum * (1.0f / float(n));
        }
    }
    *normal = NormalAt(t, *point);
    return true;
}

// Compiler state ---------------------------------------------------------------

cLightmapCompiler::cLightmapCompiler(const char* path) : levelPath(path ? path : "") {}

// Charts are triangles themselves, so deleting the list of all triangles frees the charts as well.
// The member, chart and unlit lists just point into it. The collision is not deleted here, so it
// stays the caller's.
cLightmapCompiler::~cLightmapCompiler() {
    for (sLmTriangle* t : all)
        delete t;
    FreePages(pages);
}

// The compiler owns each triangle from this point on. Triangles are allocated one by one, so
// pointers to them stay valid while the list grows.
sLmTriangle* cLightmapCompiler::NewTriangle() {
    sLmTriangle* t = new sLmTriangle();
    all.push_back(t);
    return t;
}

cLightmapCompiler* LightmapCompiler() {
    return g_compiler;
}

void DestroyLightmapCompiler() {
    delete g_compiler;
    g_compiler = nullptr;
}

// Replaces any earlier compiler, so pointers into the old one are invalid after this call. The
// collision is borrowed and must live until the compile ends.
void CreateLightmapCompiler(CMapPartList* parts, const char* levelPath, CSuelo* collision) {
    DestroyLightmapCompiler();
    g_compiler = new cLightmapCompiler(levelPath);
    g_compiler->collision = collision;
    cLightmapSettings& s = GetLightmapSettings();
    // Must come before the parts are filtered below: a sector left over from an earlier selection
    // would otherwise drop most of the map.
    if (!s.selectionOnly)
        s.selectedSector = -1;
    if (!parts)
        return;
    for (sMapPart* p : *parts)
        if (p && (s.selectedSector < 0 || p->sector == s.selectedSector))
            AddMapPartTriangles(p);
}

// Copies what the compile needs out of the part's mesh: corners, records, material, flags and the
// set of channels. Does nothing without a compiler or a mesh.
void AddMapPartTriangles(const sMapPart* part) {
    cLightmapCompiler* c = g_compiler;
    if (!c || !part || !part->mesh)
        return;
    const CMallaTri* mesh = part->mesh;
    uint32_t mask = 0;
    for (int n = 0; n < MALLATRI_CHANNELS; ++n)
        if (mesh->GetChannel(n))
            mask |= 1u << n;
    for (int i = 0; i < mesh->triangleCount; ++i) {
        CornerRecord r[3];
        for (int k = 0; k < 3; ++k)
            r[k] = mesh->GetCorner(i, k);
        V3D p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = V3D(r[k].position[0], r[k].position[1], r[k].position[2]);
        // Triangles with two equal corners are dropped, and ComputePlane then refuses those whose
        // corners lie on a line. Both would have no plane to project on.
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        // The plane is tried out on a local triangle first, so that a refused one is not added to
        // the compiler's list.
        sLmTriangle probe;
        for (int k = 0; k < 3; ++k)
            probe.corners[k] = p[k];
        if (!ComputePlane(&probe))
            continue;
        sLmTriangle* t = c->NewTriangle();
        const TriangleRecord& tr = mesh->triangles[i];
        for (int k = 0; k < 3; ++k) {
            t->corners[k] = p[k];
            t->normals[k] = V3D(r[k].normal[0], r[k].normal[1], r[k].normal[2]);
            t->uv[k][0] = r[k].uv[0];
            t->uv[k][1] = r[k].uv[1];
            t->vertex[k] = tr.vertices[k];
            t->records[k] = r[k];
        }
        std::memcpy(t->plane, probe.plane, sizeof(t->plane));
        t->axis = probe.axis;
        t->material = tr.material;
        t->sourceMesh = const_cast<CMallaTri*>(mesh);
        t->nodeFlags = part->nodeFlags;
        t->passBits = part->passBits;
        t->sector = part->sector;
        t->channelMask = mask;
        // A missing material counts as shader type 0. Triangles with one of the three listed
        // shader types, and without the node flag tested here, get the light-map pass; the others
        // get flag 1, the same one BuildLightmapCharts sets on charts over the limit.
        const int shader = t->material ? t->material->shaderType : 0;
        if ((part->nodeFlags & 0x8000000u) ||
            (shader != SHADER_TYPE_STANDARD && shader != SHADER_TYPE_MULTITEXTURE && shader != SHADER_TYPE_SNOW))
            t->flags |= 1;
        else
            t->passBits |= RENDERPASS_LIGHTMAP;
        // Materials are numbered in the order they first appear. Sorting by this number instead of
        // by pointer keeps the chart order, and with it the packing, the same from run to run.
        auto it = std::find(c->orderOf.begin(), c->orderOf.end(), t->material);
        if (it == c->orderOf.end()) {
            c->orderOf.push_back(t->material);
            t->materialOrder = int(c->orderOf.size()) - 1;
        } else {
            t->materialOrder = int(it - c->orderOf.begin());
        }
        t->inputOrder = int(c->input.size());
        c->input.push_back(t);
    }
}

// Charts ---------------------------------------------------------------------

V3D TexelToWorld(const sLmTriangle* t, float tx, float ty, float s) {
    int a, b;
    PlaneAxes(t->axis, &a, &b);
    float v[3] = {0, 0, 0};
    v[a] = tx / s;
    v[b] = ty / s;
    const float n[3] = {t->plane[0], t->plane[1], t->plane[2]};
    // Solves the plane equation for the axis that was projected away. For the plane y = 10, with
    // normal (0, 1, 0) and distance -10, each texel position gets y = -(-10) / 1 = 10.
    v[t->axis] = -(t->plane[3] + n[a] * v[a] + n[b] * v[b]) / n[t->axis];
    return V3D(v[0], v[1], v[2]);
}

bool PointInTriangle(const sLmTriangle* t, const V3D& p) {
    // A cheap rejection in the texel plane, made when the triangle has an extent. The extent is
    // padded beyond the tolerance below, so it does not refuse a point that the weights would
    // accept.
    if (t->hasExtent) {
        int a, b;
        PlaneAxes(t->axis, &a, &b);
        const float pa = Axis(p, a), pb = Axis(p, b);
        if (pa < t->extent[0] || pb < t->extent[1] || pa > t->extent[2] || pb > t->extent[3])
            return false;
    }
    float w[3];
    // Small negative weights pass, so a point on an edge shared by two triangles is not lost
    // between them through rounding. The test looks along the projection axis and ignores how far
    // p is from the plane.
    const float e = -1e-5f;
    return Barycentric(t, p, w) && w[0] >= e && w[1] >= e && w[2] >= e;
}

void TexelRect(const sLmTriangle* t, float s, int* x0, int* y0, int* x1, int* y1) {
    int a, b;
    PlaneAxes(t->axis, &a, &b);
    float mina = 1e30f, minb = 1e30f, maxa = -1e30f, maxb = -1e30f;
    for (const V3D& p : t->corners) {
        mina = std::min(mina, Axis(p, a));
        maxa = std::max(maxa, Axis(p, a));
        minb = std::min(minb, Axis(p, b));
        maxb = std::max(maxb, Axis(p, b));
    }
    *x0 = int(std::floor(s * mina - 0.5f));
    *y0 = int(std::floor(s * minb - 0.5f));
    *x1 = int(std::floor(s * maxa + 0.5f));
    *y1 = int(std::floor(s * maxb + 0.5f));
}

namespace {

struct sBox {
    // Starts inside out, so the first corner added sets all four sides.
    float mina = 1e30f, minb = 1e30f, maxa = -1e30f, maxb = -1e30f;
};

void GrowBounds(sBox* box, const sLmTriangle* t, int axis) {
    int a, b;
    PlaneAxes(axis, &a, &b);
    for (const V3D& p : t->corners) {
        box->mina = std::min(box->mina, Axis(p, a));
        box->maxa = std::max(box->maxa, Axis(p, a));
        box->minb = std::min(box->minb, Axis(p, b));
        box->maxb = std::max(box->maxb, Axis(p, b));
    }
}

void BoxRect(const sBox& box, float s, int* x0, int* y0, int* x1, int* y1) {
    *x0 = int(std::floor(s * box.mina - 0.5f));
    *y0 = int(std::floor(s * box.minb - 0.5f));
    *x1 = int(std::floor(s * box.maxa + 0.5f));
    *y1 = int(std::floor(s * box.maxb + 0.5f));
}

// The tolerance is per component. Corners whose normals differ more than this form a hard edge,
// and charts do not grow across it.
bool SameNormal(const V3D& a, const V3D& b) {
    return std::fabs(a.x - b.x) <= 1e-4f && std::fabs(a.y - b.y) <= 1e-4f && std::fabs(a.z - b.z) <= 1e-4f;
}

bool SharesCorner(const sLmTriangle* chartTri, int k, const sLmTriangle* candidate) {
    for (int j = 0; j < 3; ++j) {
        // Vertex numbers mean something within one mesh only, hence the check of the mesh beside
        // the number. Corners at the same place under different numbers are caught by the position
        // test.
        const bool sameVertex =
            chartTri->sourceMesh == candidate->sourceMesh && chartTri->vertex[k] == candidate->vertex[j];
        const V3D d = chartTri->corners[k] - candidate->corners[j];
        const bool samePlace = chartTri->corners[k] == candidate->corners[j] ||
                               (j == 2 && std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f && std::fabs(d.z) < 1e-3f);
        if ((sameVertex || samePlace) && SameNormal(chartTri->normals[k], candidate->normals[j]))
            return true;
    }
    return false;
}

void SetChartRect(sLmTriangle* chart, int x0, int y0, int x1, int y1) {
    const cLightmapSettings& s = GetLightmapSettings();
    chart->x0 = x0;
    chart->y0 = y0;
    chart->x1 = x1;
    chart->y1 = y1;
    // The rectangle itself is kept whole, while the stored size is cut to the page. This matters
    // for a single triangle larger than a page: its texels beyond the cut get no light-map pixel.
    chart->width = std::min(std::max(x1 - x0 + 1, 0), s.pageWidth);
    chart->height = std::min(std::max(y1 - y0 + 1, 0), s.pageHeight);
}

// Cells of this many texels square list the members whose texel rectangles
// (a texel wider on each side) reach them, so that a texel's coverage tests
// its neighbours only, not every member of a large chart.
const int kOwnerCell = 8;

// Fills the chart's owner table, which gives each texel the member covering it best. Lighting,
// patches and packing all read this table, so it has to exist before any of them run.
void RasterizeChartOwnership(sLmTriangle* chart) {
    const float s = LightmapTexelScale();
    const size_t n = size_t(chart->width) * size_t(chart->height);
    chart->owner.assign(n, 0);
    std::vector<int> coverage(n, -1);
    const int cellsX = (chart->width + kOwnerCell - 1) / kOwnerCell;
    const int cellsY = (chart->height + kOwnerCell - 1) / kOwnerCell;
    std::vector<std::vector<uint32_t>> cells(size_t(std::max(cellsX, 0)) * size_t(std::max(cellsY, 0)));
    for (size_t m = 0; m < chart->members.size(); ++m) {
        int x0, y0, x1, y1;
        TexelRect(chart->members[m], s, &x0, &y0, &x1, &y1);
        // Cells are counted from the chart's corner. A member covering chart columns 7 to 9 is
        // widened to 6 to 10 and listed in cells 6 / 8 = 0 and 10 / 8 = 1. The max and min keep
        // the range on the grid.
        const int cx0 = std::max((x0 - 1 - chart->x0) / kOwnerCell, 0);
        const int cy0 = std::max((y0 - 1 - chart->y0) / kOwnerCell, 0);
        const int cx1 = std::min((x1 + 1 - chart->x0) / kOwnerCell, cellsX - 1);
        const int cy1 = std::min((y1 + 1 - chart->y0) / kOwnerCell, cellsY - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                cells[size_t(cy) * size_t(cellsX) + size_t(cx)].push_back(uint32_t(m));
    }
    for (size_t m = 0; m < chart->members.size(); ++m) {
        const sLmTriangle* t = chart->members[m];
        int x0, y0, x1, y1;
        TexelRect(t, s, &x0, &y0, &x1, &y1);
        // Clipped to the chart's stored size, which may be smaller than its rectangle, so that the
        // table is not indexed outside its bounds.
        x0 = std::max(x0, chart->x0);
        y0 = std::max(y0, chart->y0);
        x1 = std::min(x1, chart->x0 + chart->width - 1);
        y1 = std::min(y1, chart->y0 + chart->height - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int c;
                // If one triangle holds all four texel corners, the texel is fully covered and the
                // 49 samples can be skipped. This is the common case inside large triangles.
                if (PointInTriangle(t, TexelToWorld(t, float(x), float(y), s)) &&
                    PointInTriangle(t, TexelToWorld(t, float(x + 1), float(y), s)) &&
                    PointInTriangle(t, TexelToWorld(t, float(x), float(y + 1), s)) &&
                    PointInTriangle(t, TexelToWorld(t, float(x + 1), float(y + 1), s)))
                    c = 255;
                else
                    c = int(TexelCoverage(chart, t, x, y, s,
                                          cells[size_t((y - chart->y0) / kOwnerCell) * size_t(cellsX) +
                                                size_t((x - chart->x0) / kOwnerCell)]) *
                            255.0f);
                // An uncovered texel stays free for other charts.
                if (c <= 0)
                    continue;
                const size_t i = size_t(y - chart->y0) * size_t(chart->width) + size_t(x - chart->x0);
                // On equal coverage the later member wins. Coverage counts neighbouring members
                // too, so ties are usual along inner edges and this rule decides them the same way
                // each time.
                if (c >= coverage[i]) {
                    coverage[i] = c;
                    // Stored plus one because 0 means free; OwnerOf takes the one off again.
                    chart->owner[i] = uint32_t(m + 1);
                }
            }
    }
}

} // namespace

// Grows charts greedily. Each unused triangle starts a chart, which takes in edge neighbours with
// the same projection axis, material and lit state until none fits any more. The starting triangle
// becomes the chart object and is also its own first member.
void BuildLightmapCharts() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    const cLightmapSettings& set = GetLightmapSettings();
    const float s = LightmapTexelScale();
    std::vector<sLmTriangle*> chain = c->input;
    size_t head = 0;
    std::vector<bool> used(chain.size(), false);
    const long long triangles = (long long)chain.size();
    LightmapProgress("charts", "triangles", 0, triangles);
    while (head < chain.size()) {
        LightmapProgress("charts", "triangles", (long long)head, triangles);
        if (used[head]) {
            ++head;
            continue;
        }
        sLmTriangle* chart = chain[head];
        used[head] = true;
        chart->members.assign(1, chart);
        sBox box;
        GrowBounds(&box, chart, chart->axis);
        // The member list grows inside this loop, so newly added triangles are searched for
        // neighbours in turn. It is walked by index because push_back may move the list's storage.
        for (size_t m = 0; m < chart->members.size(); ++m) {
            const sLmTriangle* ct = chart->members[m];
            for (size_t i = head + 1; i < chain.size(); ++i) {
                if (used[i])
                    continue;
                sLmTriangle* cand = chain[i];
                // Stops the search instead of skipping ahead: the triangles of a part were added
                // in one run, so a different mesh means that the run is over.
                if (cand->sourceMesh != chart->sourceMesh)
                    break;
                if (cand->axis != chart->axis || cand->material != chart->material || cand->Unlit() != chart->Unlit())
                    continue;
                int shared = 0;
                for (int k = 0; k < 3; ++k)
                    shared += SharesCorner(ct, k, cand) ? 1 : 0;
                // Two matching corners are one shared edge. Touching at a single corner is not
                // enough to join a chart.
                if (shared < 2)
                    continue;
                sBox grown = box;
                GrowBounds(&grown, cand, chart->axis);
                int x0, y0, x1, y1;
                BoxRect(grown, s, &x0, &y0, &x1, &y1);
                // A neighbour that would make the chart reach the page's size is left unused. It
                // may still join through another member or start a chart of its own.
                if (x1 - x0 + 1 >= set.pageWidth || y1 - y0 + 1 >= set.pageHeight)
                    continue;
                box = grown;
                used[i] = true;
                // Members are also linked through next. The new triangle has to be hooked onto the
                // last member before push_back makes it the last one itself.
                chart->members.back()->next = cand;
                chart->members.push_back(cand);
            }
        }
        int x0, y0, x1, y1;
        BoxRect(box, s, &x0, &y0, &x1, &y1);
        SetChartRect(chart, x0, y0, x1, y1);
        RasterizeChartOwnership(chart);
        for (sLmTriangle* t : chart->members) {
            int a, b;
            PlaneAxes(chart->axis, &a, &b);
            for (int k = 0; k < 3; ++k) {
                // Coordinates are relative to the chart's own corner for now; PlaceChart adds the
                // position on the page. With s = 0.2, a corner at 100 and x0 = 19, the corner lies
                // (20 - 19) = 1 texel into the chart.
                t->lightmapUV[k][0] = (s * Axis(t->corners[k], a) - float(x0)) / float(set.pageWidth);
                t->lightmapUV[k][1] = (s * Axis(t->corners[k], b) - float(y0)) / float(set.pageHeight);
            }
        }
        if (chart->Unlit()) {
            // Swapping with an empty vector releases the memory, which clear() would keep. From
            // here on the chart reads as having no owned texel.
            std::vector<uint32_t>().swap(chart->owner);
            c->unlit.push_back(chart);
        } else if (int(c->charts.size()) >= kMaxLightmapCharts) {
            DebugPrintf("WARNING : Lightmap: more than %d charts, the rest stay unlit\n", kMaxLightmapCharts);
            std::vector<uint32_t>().swap(chart->owner);
            // Each member is marked, not just the chart, so that the flag still holds whichever
            // triangle's state is read later.
            for (sLmTriangle* t : chart->members)
                t->flags |= 1;
            c->unlit.push_back(chart);
        } else {
            c->charts.push_back(chart);
        }
        ++head;
    }
    LightmapProgress("charts", "triangles", triangles, triangles);
}

// Lights ---------------------------------------------------------------------

sLmLight MakeLightRecord(const CLuz& l) {
    // Flattens a scene light into the plain record that EvaluateLight reads for each texel. Types
    // are 1 for omni, 2 for spot and 3 for directional.
    sLmLight r;
    r.position = l.GetWorldPosition();
    r.direction = Normalised(l.GetWorldDirection());
    if (l.kind == CLuz::KIND_OMNI)
        r.direction = Normalised(V3D(2, -1, 1));
    r.positional = l.kind != CLuz::KIND_DIRECTIONAL;
    r.castsShadows = l.castsShadow != 0;
    r.bounceFactor = l.radiusCoef;
    r.type = l.kind == CLuz::KIND_SPOT ? 2 : l.kind == CLuz::KIND_DIRECTIONAL ? 3 : 1;
    const float tint = l.tint.intensity;
    // Colour, multiplier and tint are multiplied into one value, so a full-white light with both
    // intensities at 1 and a multiplier of 1 gives 1.0 per channel. Larger factors can push it
    // above 1.
    for (int k = 0; k < 3; ++k)
        r.diffuse[k] = float(l.colour.rgba[k]) / 255.0f * l.colour.intensity * l.multiplier * float(l.tint.rgba[k]) /
                       255.0f * tint;
    r.diffuse[3] = 1.0f;
    r.range = l.range > 0.0f ? l.range : 1000.0f;
    // With this factor the quadratic term reaches 1 at the end of the range, whatever the range
    // is.
    r.c2 = 1.0f / (r.range * r.range);
    r.inner = l.hotspot * 3.14159265f / 180.0f;
    r.outer = l.falloff * 3.14159265f / 180.0f;
    // Stored as a share of the range: a start of 50 in a range of 200 gives 0.25. EvaluateLight
    // multiplies it by the range again.
    r.linearStart = r.range > 0.0f ? Clamp(l.attenuationStart / r.range, 0.0f, 1.0f) : 0.0f;
    r.boxLight = l.boxLight != 0;
    r.boxSize = l.boxSize;
    // The box is the light's own frame: its node's placement when it has one
    // (a compile does not run the lights' updates), else its last update's.
    const M4D& world = l.node ? l.node->world : l.world;
    // A placement that cannot be inverted falls back to the identity, so the box is then taken as
    // aligned with the world.
    if (!M4DInverseAffine(&r.worldToBox, world))
        r.worldToBox.SetIdentity();
    // A light with a fixed direction is turned into a directional one that casts shadows, whatever
    // its kind. The stored direction is the reverse of the override, because direction runs from
    // the light to the surface.
    if (l.fixedDirection && !(l.fixedDir == V3D(0, 0, 0))) {
        r.overrideDirection = Normalised(l.fixedDir);
        r.castsShadows = true;
        r.positional = false;
        r.type = 3;
        r.direction = r.overrideDirection * -1.0f;
    }
    return r;
}

const std::vector<V3D>& LoadRadiosityNormals(const char* path) {
    // A table of more directions than this is damage.
    const int kMaxNormals = 65536;
    // Read once per program run. Later calls return the same table and ignore their path, and
    // since the flag is set before the file is opened, a missing file is not tried again.
    static std::vector<V3D> table;
    static bool loaded = false;
    if (loaded)
        return table;
    loaded = true;
    // Read as the area-light tables are: from the working folder.
    FILE* f = path ? OpenLocalFile(path, "rb", 0) : nullptr;
    if (!f) {
        DebugPrintf("WARNING : Lightmap: no direction table '%s'\n", path ? path : "");
        return table;
    }
    char line[256];
    int count = -1;
    while (std::fgets(line, int(sizeof(line)), f)) {
        if (count < 0) {
            if (const char* label = std::strstr(line, "rad_normales:")) {
                count = std::atoi(label + std::strlen("rad_normales:"));
                // The count sizes the table, so it is checked before anything is allocated. A bad
                // count leaves the table empty and ends the reading.
                if (count < 0 || count > kMaxNormals) {
                    DebugPrintf("ERROR : Lightmap: '%s' gives %d directions\n", path, count);
                    count = 0;
                    break;
                }
                table.assign(size_t(count), V3D(0, 0, 0));
            }
            continue;
        }
        int index = -1;
        float x = 0, y = 0, z = 0;
        if (std::sscanf(line, "%d:%f%f%f", &index, &x, &y, &z) != 4)
            continue;
        // The index comes from the file and is used to write into the table, so it must lie within
        // the announced count. Entries that no line sets stay zero vectors.
        if (index < 0 || index >= count) {
            DebugPrintf("WARNING : Lightmap: '%s': direction %d outside 0..%d\n", path, index, count - 1);
            continue;
        }
        const V3D v(x, y, z);
        table[size_t(index)] = Length(v) > 0.0f ? Normalised(v) : v;
    }
    std::fclose(f);
    if (count < 0)
        DebugPrintf("ERROR : Lightmap: '%s' has no \"rad_normales:\" label\n", path);
    return table;
}

// Rebuilds the light list from the scene's nodes, up to kMaxLmLights. It returns false only when
// no light was found and the user chose to cancel, and the shared cancel flag is then set as well.
bool CollectMapLights(CEscena* scene) {
    std::vector<sLmLight>& lights = LightmapLights();
    lights.clear();
    if (scene)
        for (CNodo3D* n = scene->first; n; n = n->next) {
            if (n->GetObjectType() != OBJ3D_LUZ || !n->object)
                continue;
            if (int(lights.size()) >= kMaxLmLights) {
                DebugPrintf("WARNING : Lightmap: more than %d lights, the rest left out\n", kMaxLmLights);
                break;
            }
            lights.push_back(MakeLightRecord(*static_cast<CLuz*>(n->object)));
        }
    if (lights.empty() && MessageBox("No non-area lights in scene. Cancel?", "Message",
                                     MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES) {
        LightmapCompileCancelled() = true;
        return false;
    }
    return true;
}

int EvaluateLight(float acc[4], const V3D& P, const V3D& n, const float md[4], const float ma[4], const sLmLight& l,
                  bool linear, V3D* outL) {
    // L runs from the light towards the surface and u collects the fade. Each early return of 1
    // means the light does not reach the point, and acc is then left untouched; 0 means light was
    // added.
    V3D L;
    float u = 1.0f;
    if (l.boxLight) {
        V3D q;
        M4DTransformPoint(&q, P, l.worldToBox);
        float f = 1e30f;
        for (int k = 0; k < 3; ++k) {
            // The fade runs from 1 at the box's centre to 0 at its nearest side. With a size of 10
            // and a point 4 from the centre on that axis it is (5 - 4) / 5 = 0.2. The smallest of
            // the three axes counts.
            const float half = Axis(l.boxSize, k) * 0.5f;
            f = std::min(f, half > 0.0f ? (half - std::fabs(Axis(q, k))) / half : 0.0f);
        }
        if (f <= 0.0f)
            return 1;
        L = Normalised(P - l.position);
        u = f;
    } else if (l.type == 3) {
        L = l.direction;
    } else {
        const V3D d3 = P - l.position;
        const float d = Length(d3);
        // Outside the range there is no light, and a point exactly at the light has no direction
        // to divide by.
        if (d > l.range || d == 0.0f)
            return 1;
        if (linear) {
            const float s0 = l.linearStart * l.range;
            // Full strength up to the start, then a smooth curve to zero. With a range of 100 and
            // a start at 50, distance 75 gives w = 0.5 and u = 0.25 * 2 = 0.5.
            if (d > s0) {
                const float w = (l.range - d) / (l.range - s0);
                u = w * w * (3.0f - 2.0f * w);
            }
        } else {
            u = 1.0f / (l.c0 + l.c1 * d + l.c2 * d * d);
        }
        L = d3 * (1.0f / d);
    }
    if (l.type == 2) {
        const float c = Dot(L, l.direction);
        // The record's angles cover the full cone, so half of each is compared. Cosines shrink as
        // angles grow: a cosine at or below the outer one is outside, one at or above the inner
        // one has full strength.
        const float co = std::cos(l.outer * 0.5f), ci = std::cos(l.inner * 0.5f);
        if (c <= co)
            return 1;
        if (c < ci) {
            float C = (c - co) / (ci - co);
            if (l.falloff != 1.0f)
                C = std::pow(C, l.falloff);
            u *= linear ? C * C * (3.0f - 2.0f * C) : C;
        }
    }
    // Applied after the fades, so range and cone still follow the light's position while the
    // shading uses the fixed direction.
    if (!(l.overrideDirection == V3D(0, 0, 0)))
        L = l.overrideDirection * -1.0f;
    const float v = -Dot(n, L);
    // The surface faces away from the light, or the light just grazes it.
    if (v <= 0.0f)
        return 1;
    for (int k = 0; k < 4; ++k)
        acc[k] += u * (l.diffuse[k] * v * md[k] + l.ambient[k] * ma[k]);
    if (outL)
        *outL = L;
    return 0;
}

// Passes ---------------------------------------------------------------------

float ShadowVisibility(const V3D* starts, int count, const V3D& L, const sLmLight& l, CSuelo* collision, float reach,
                       float scale, float s) {
    int open = 0;
    for (int i = 0; i < count; ++i) {
        // Stepping against L moves the start towards the light, so the segment does not hit the
        // surface it starts on. With a scale of 0.2 the step is 1.5 units.
        const V3D start = starts[i] - L * (0.3f / scale);
        // A directional light has no position to aim at, so the segment runs reach units against
        // its direction; CompileLightmaps sets that to twice the diagonal of the scene box.
        const V3D end = l.type == 3 ? starts[i] - L * reach : l.position;
        open += LightmapSegmentBlocked(collision, start, end, 0.8f / s) ? 0 : 1;
    }
    // With five starts each open one counts a fifth: three open give 0.6. A single start gives
    // fully lit or fully dark. The factor fits counts of 1 and 5, the two that ComputeChart
    // passes.
    return count == 1 ? float(open) : 0.2f * float(open);
}

namespace {

// The direct pass's texels: those of the charts before the one computed, and all.
long long g_directBefore = 0, g_directTexels = 0;

void ComputeChart(cLightmapCompiler* c, sLmTriangle* chart, int index) {
    const cLightmapSettings& set = GetLightmapSettings();
    const float s = LightmapTexelScale();
    // Each chart draws from its own stream, so which process computes it does not matter.
    SRand(kLightmapSeed + uint32_t(index));
    float md[4], ma[4], me[4];
    MaterialColours(chart->material, md, ma, me);
    const float level = set.noAmbientLight ? 0.0f : 0.8f;
    // The fill is magenta with zero alpha. Texels without an owner keep it, while each owned texel
    // is overwritten below.
    chart->image1.CreateFilled(chart->width, chart->height, 1, 0, 1, 0);
    chart->image2.CreateFilled(chart->width, chart->height, 1, 0, 1, 0);
    const bool linear = LightmapLinealAttenVar().GetValue() != 0;
    const sMapBuildSettings& build = GetMapBuildSettings();
    const int rays = build.numRays ? 1000 : 100;
    for (int y = 0; y < chart->height; ++y)
        for (int x = 0; x < chart->width; ++x) {
            if (x == 0)
                LightmapProgress("direct light", "texels", g_directBefore + (long long)y * chart->width,
                                 g_directTexels);
            V3D P, n;
            if (!TexelPoint(chart, x, y, false, &P, &n))
                continue;
            float first[4], second[4] = {0, 0, 0, 0}, fourth[4];
            // image1 starts from ambient and glow, image2 from zero and collects direct light
            // alone, and image4 is what the surface passes on to bounces. FinishLightmaps later
            // relies on the difference between the first two.
            for (int k = 0; k < 3; ++k)
                first[k] = level * ma[k] + me[k];
            first[3] = 0.0f;
            for (int k = 0; k < 4; ++k)
                fourth[k] = first[k];
            if (ChartInSelectedSector(chart))
                for (const sLmLight& l : LightmapLights()) {
                    float cl[4] = {0, 0, 0, 0};
                    V3D L;
                    if (EvaluateLight(cl, P, n, md, ma, l, linear, &L) != 0)
                        continue;
                    float b = 1.0f;
                    // A light without shadows, or a chart whose node flag 0x40 is set, keeps b = 1
                    // and skips the segment tests.
                    if (l.castsShadows && !(chart->nodeFlags & 0x40)) {
                        V3D starts[5] = {P, P, P, P, P};
                        int count = 1;
                        // Soft shadows test the four texel corners besides the centre and so blur
                        // the shadow edge over one texel. The corners are taken on the owning
                        // triangle's plane even where they lie outside the triangle.
                        if (set.softShadows) {
                            const sLmTriangle* t = OwnerOf(chart, x, y);
                            const float ax = float(chart->x0 + x), ay = float(chart->y0 + y);
                            starts[1] = TexelToWorld(t, ax, ay, s);
                            starts[2] = TexelToWorld(t, ax + 1, ay, s);
                            starts[3] = TexelToWorld(t, ax, ay + 1, s);
                            starts[4] = TexelToWorld(t, ax + 1, ay + 1, s);
                            count = 5;
                        }
                        b = ShadowVisibility(starts, count, L, l, c->collision, c->reach, set.scale, s);
                    }
                    for (int k = 0; k < 4; ++k) {
                        first[k] += b * cl[k];
                        second[k] += b * cl[k];
                        // The bounce factor changes what the light contributes to later bounces
                        // and leaves the directly visible light as it is.
                        fourth[k] += b * cl[k] * l.bounceFactor;
                    }
                }
            if (!set.noAmbientLight) {
                // Occlusion replaces the first image's colour, including the light summed above.
                // It is sampled at the mean of the covered part instead of the centre, so that
                // edge texels do not test from a point beside the surface.
                V3D q, qn;
                TexelPoint(chart, x, y, true, &q, &qn);
                // The page keeps occlusion (0 open, 1 closed), as the map build's corners do.
                const float o = SampleAmbientOcclusion(q, qn, 0.8f / s, rays, build.distRays, c->collision);
                first[0] = first[1] = first[2] = first[3] = o;
            }
            chart->image1.SetPixel(x, y, first[0], first[1], first[2], first[3]);
            chart->image2.SetPixel(x, y, second[0], second[1], second[2], second[3]);
            (void)fourth;
            if (!chart->image4.IsEmpty())
                chart->image4.SetPixel(x, y, fourth[0], fourth[1], fourth[2], fourth[3]);
        }
}

} // namespace

// Lights the charts claimed here and takes the others' images from the work sets. It returns -1
// when cancelled and 0 otherwise, also when the pass is skipped.
int DirectLightingPass() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return 0;
    const cLightmapSettings& set = GetLightmapSettings();
    cTxfWorkSet d0, d1, d9;
    d0.Init(c->levelPath.c_str(), "dir", 0, true);
    d1.Init(c->levelPath.c_str(), "dir", 1, set.secondLightmap);
    d9.Init(c->levelPath.c_str(), "dir", 9, set.globalIllumination);
    const int count = int(c->charts.size());
    // One entry per chart, holding pointers to its images so that Gather can fill them. The chart
    // list must keep its order and size until the loop ends.
    std::vector<sTxfObject> objects(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        sLmTriangle* ch = c->charts[size_t(i)];
        objects[size_t(i)].images[1] = &ch->image1;
        objects[size_t(i)].images[2] = &ch->image2;
        objects[size_t(i)].images[4] = &ch->image4;
        objects[size_t(i)].width = ch->width;
        objects[size_t(i)].height = ch->height;
    }
    // Counts whole rectangles, covered or not, because progress is reported by rows and not by
    // owned texels.
    long long texels = 0;
    for (const sLmTriangle* ch : c->charts)
        texels += (long long)ch->width * ch->height;
    // Without "&Calcular" no page image is written: the light is computed for
    // nobody, and at the dialog's resolution it would take hours. The charts
    // keep empty images, which the packing reads as unlit.
    if (!set.compute) {
        LightmapProgressLine("Lightmap: direct light skipped: \"&Calcular\" is off, no page is written\n");
        return 0;
    }
    g_directTexels = texels;
    int sweeps = 0;
    do {
        // Cleared before each sweep. Another sweep follows while one of the three sets is marked
        // pending, the mode is 0 and nobody cancelled.
        d0.pending = d1.pending = d9.pending = false;
        long long done = 0;
        LightmapProgress("direct light", "texels", 0, texels);
        if (TxfCompileMode() == 0)
            for (int i = 0; i < count; ++i) {
                sLmTriangle* ch = c->charts[size_t(i)];
                LightmapProgress("direct light", "texels", done, texels);
                g_directBefore = done;
                done += (long long)ch->width * ch->height;
                const bool a = d0.Claim(i, true);
                const bool b = d1.Claim(i, a);
                const bool e = d9.Claim(i, false);
                if (LightmapCompileCancelled())
                    return -1;
                // Skips a chart when none of the three sets wants it. One claim is enough to
                // compute it, since ComputeChart makes the images together, and each is then
                // stored under its own claim.
                if (!(a || a != b || e))
                    continue;
                // ComputeChart writes the fourth image only where one exists, so it must be
                // created first. Without global illumination it stays empty and costs nothing.
                if (set.globalIllumination)
                    ch->image4.CreateFilled(ch->width, ch->height, 1, 0, 1, 0);
                const uint64_t before = LightmapSegmentCount();
                ComputeChart(c, ch, i);
                g_peak = std::max(g_peak, LightmapSegmentCount() - before);
                if (a)
                    d0.Store(ch->image1);
                if (b)
                    d1.Store(ch->image2);
                if (e)
                    d9.Store(ch->image4);
            }
        LightmapProgress("direct light", "texels", texels, texels);
        // The numbers 1, 2 and 4 choose the image slots filled in above. This runs in the other
        // modes too, where no chart is computed and images can come from the sets alone.
        d0.Gather(objects.data(), count, 1);
        d1.Gather(objects.data(), count, 2);
        d9.Gather(objects.data(), count, 4);
        ++sweeps;
    } while (TxfCompileMode() == 0 && (d0.pending || d1.pending || d9.pending) && !LightmapCompileCancelled());
    DebugPrintf("Lightmap: direct pass, %d charts, %d sweeps (stored %d, taken %d, stale %d)\n", count, sweeps,
                d0.stored, d0.taken, d0.stale);
    return LightmapCompileCancelled() ? -1 : 0;
}

void FinishLightmaps() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    const cLightmapSettings& set = GetLightmapSettings();
    auto finish = [&](CImageFloat& im) {
        if (im.IsEmpty())
            return;
        im.Multiply(set.brightness);
        // A gamma of 0 means no correction and also avoids dividing by zero. Brightness goes in
        // first, so the curve acts on the brightened values.
        if (set.gamma != 0.0f)
            im.Gamma(1.0f / set.gamma, 1.0f);
    };
    for (sLmTriangle* ch : c->charts) {
        // Turns the second image from direct light into what is left without it: a texel with 0.9
        // in total and 0.6 direct keeps 0.3. This has to happen before the first image is
        // finished, since brightness and gamma would spoil the difference.
        if (!ch->image2.IsEmpty() && set.secondLightmap) {
            for (int y = 0; y < ch->height; ++y)
                for (int x = 0; x < ch->width; ++x) {
                    float* p2 = ch->image2.PixelAddress(x, y);
                    const float* p1 = ch->image1.PixelAddress(x, y);
                    for (int k = 0; k < 4; ++k)
                        p2[k] = p1[k] - p2[k];
                }
            finish(ch->image2);
        }
        finish(ch->image1);
    }
}

// Samples each distinct corner once and keeps its openness in the top byte of the corner word. It
// runs after MoveUnlitCharts, so the corners of unlit charts get a value as well.
void CornerOpennessPass() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    const float s = LightmapTexelScale();
    const sMapBuildSettings& build = GetMapBuildSettings();
    const int rays = build.numRays ? 1000 : 100;
    std::unordered_map<std::string, uint32_t> cache;
    cache.reserve(3511);
    // One stream for the whole pass. The result of a corner depends on how many were sampled
    // before it, so the order of the charts matters here.
    SRand(kLightmapSeed);
    const long long charts = (long long)c->charts.size();
    long long done = 0;
    LightmapProgress("corner openness", "charts", 0, charts);
    for (sLmTriangle* ch : c->charts) {
        LightmapProgress("corner openness", "charts", done++, charts);
        for (sLmTriangle* t : ch->members)
            for (int k = 0; k < 3; ++k) {
                char key[256];
                AmbientOcclusionCornerKey(t->corners[k], t->normals[k], key, int(sizeof(key)));
                // Corners that print alike share one sample. That saves rays and also gives
                // triangles meeting at a corner the same value, so no seam shows between them.
                auto it = cache.find(key);
                if (it == cache.end()) {
                    const float o = Clamp(1.0f - SampleAmbientOcclusion(t->corners[k], t->normals[k], 0.8f / s, rays,
                                                                        build.distRays, c->collision),
                                          0.0f, 1.0f);
                    // An openness of 0.5 is stored as 127 in the top byte. ConvertChartsToMapParts
                    // turns it back into occlusion.
                    it = cache.emplace(key, uint32_t(o * 255.0f) << 24).first;
                }
                t->cornerWords[k] = it->second;
            }
    }
    LightmapProgress("corner openness", "charts", charts, charts);
}

// Packing --------------------------------------------------------------------

bool CompareCharts(const sLmTriangle* a, const sLmTriangle* b) {
    // Before packing no chart has a page and this part compares equal. Afterwards it groups charts
    // by page, which is why PackCharts sorts twice.
    auto pageNo = [](const CLightmapPage* p) { return p ? p->number : 0; };
    if (a->materialOrder != b->materialOrder)
        return a->materialOrder < b->materialOrder;
    if (pageNo(a->page) != pageNo(b->page))
        return pageNo(a->page) < pageNo(b->page);
    if (a->sector != b->sector)
        return a->sector < b->sector;
    // Larger charts come first, because small ones still fit into the gaps left later. The input
    // order settles the last ties and keeps the result repeatable.
    const int areaA = a->width * a->height, areaB = b->width * b->height;
    if (areaA != areaB)
        return areaA > areaB;
    return a->inputOrder < b->inputOrder;
}

// Finds the first free block of w by h texels by trying each position. It returns false, with the
// outputs unset, for an empty size, one larger than the page, or a full page.
bool FindFreePageSpot(const CImageRGBA& page, int w, int h, int* outX, int* outY) {
    const int pw = page.GetWidth(), ph = page.GetHeight();
    if (w <= 0 || h <= 0 || w > pw || h > ph)
        return false;
    auto freeBlock = [&](int x, int y) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if ((page.GetPixel(x + i, y + j) >> 24) != 0xFF)
                    return false;
        return true;
    };
    // Tall charts are tried row by row and wide ones column by column, so the two shapes fill the
    // page along different sides.
    if (h >= w) {
        for (int y = 0; y + h <= ph; ++y)
            for (int x = 0; x + w <= pw; ++x)
                if (freeBlock(x, y)) {
                    *outX = x;
                    *outY = y;
                    return true;
                }
    } else {
        for (int x = 0; x + w <= pw; ++x)
            for (int y = 0; y + h <= ph; ++y)
                if (freeBlock(x, y)) {
                    *outX = x;
                    *outY = y;
                    return true;
                }
    }
    return false;
}

void BlitChartColours(const sLmTriangle* chart, const CImageFloat& image, CImageRGBA* page, int px, int py) {
    const cLightmapSettings& set = GetLightmapSettings();
    const float coef = set.ModulateCoef(), cap = set.ModulateMax();
    for (int y = 0; y < chart->height; ++y)
        for (int x = 0; x < chart->width; ++x) {
            // A texel with no image value shows as magenta. That happens when the image is empty,
            // as after a direct pass that was skipped.
            float r = 1, g = 0, b = 1;
            if (!image.IsEmpty() && x < image.GetWidth() && y < image.GetHeight()) {
                const float* p = image.GetPixel(x, y);
                r = p[0];
                g = p[1];
                b = p[2];
            }
            r *= coef;
            g *= coef;
            b *= coef;
            const float top = std::max(r, std::max(g, b));
            // Scales the three channels together, so an overly bright texel keeps its hue. With a
            // cap of 1, (2, 1, 0.5) becomes (1, 0.5, 0.25); cutting each channel alone would turn
            // it paler.
            if (top > cap) {
                r *= cap / top;
                g *= cap / top;
                b *= cap / top;
            }
            uint32_t R = PackChannel(r), G = PackChannel(g), B = PackChannel(b);
            uint32_t A = 0;
            // Texels without an owner are written inverted and with alpha 255, the mark of a free
            // texel. A later chart whose whole rectangle fits into such a gap may be placed there.
            if (chart->owner.empty() || !chart->owner[size_t(y) * size_t(chart->width) + size_t(x)]) {
                R = 255 - R;
                G = 255 - G;
                B = 255 - B;
                A = 255;
            }
            page->SetPixel(px + x, py + y, A << 24 | B << 16 | G << 8 | R);
        }
}

// Tries to put a chart on one page. On success it draws the images, records the place, moves the
// chart's coordinates and frees its images, so a chart can be placed only once.
bool PlaceChart(sLmTriangle* chart, CLightmapPage* page, int w, int h) {
    // A page only fills up, so a size that failed once fails for good, and so does any size at
    // least as large both ways. The scan over the page is skipped for those.
    if (w >= page->failWidth && h >= page->failHeight)
        return false;
    int x = 0, y = 0;
    if (!FindFreePageSpot(page->colour, w, h, &x, &y)) {
        page->failWidth = w;
        page->failHeight = h;
        return false;
    }
    const cLightmapSettings& set = GetLightmapSettings();
    BlitChartColours(chart, chart->image1, &page->colour, x, y);
    if (set.secondLightmap) {
        // The second page is made when the first chart needs it, at the first page's size. Both
        // hold the chart at the same place, so one set of coordinates serves both.
        if (!page->second) {
            page->second = new CLightmapPage();
            page->second->Init(page->colour.GetWidth(), page->colour.GetHeight(), set.debugImages);
        }
        BlitChartColours(chart, chart->image2, &page->second->colour, x, y);
    }
    if (page->debug.GetPixels()) {
        const uint32_t colour = 0xFF000000u | (uint32_t(chart->sector + 1) * 0x3F1F7Fu & 0xFFFFFFu);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                page->debug.SetPixel(x + i, y + j, colour);
    }
    chart->page = page;
    chart->pageX = x;
    chart->pageY = y;
    chart->image1.Free();
    chart->image2.Free();
    for (sLmTriangle* t : chart->members)
        for (int k = 0; k < 3; ++k) {
            // Adds the place on the page to the coordinates made in BuildLightmapCharts. At x = 64
            // on a page 512 wide, each u grows by 0.125.
            t->lightmapUV[k][0] += float(x) / float(set.pageWidth);
            t->lightmapUV[k][1] += float(y) / float(set.pageHeight);
        }
    return true;
}

void PackCharts() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    const cLightmapSettings& set = GetLightmapSettings();
    FreePages(c->pages);
    c->pages = new CLightmapPage();
    c->pages->Init(set.pageWidth, set.pageHeight, set.debugImages);
    // Brings charts of the same material and sector together, which the loop below relies on when
    // it chooses the page to start from.
    std::stable_sort(c->charts.begin(), c->charts.end(), CompareCharts);
    CLightmapPage* start = c->pages;
    const sLmTriangle* previous = nullptr;
    int pageCount = 1;
    const long long charts = (long long)c->charts.size();
    long long packed = 0;
    LightmapProgress("packing", "charts", 0, charts);
    for (sLmTriangle* ch : c->charts) {
        LightmapProgress("packing", "charts", packed++, charts);
        // A new material or sector starts its search at the last page, so earlier pages are not
        // reopened for it. Charts of the same group search from that page onwards, which keeps the
        // group on few pages.
        if (!previous || previous->materialOrder != ch->materialOrder || previous->sector != ch->sector) {
            start = c->pages;
            while (start->next)
                start = start->next;
        }
        previous = ch;
        bool placed = false;
        for (CLightmapPage* p = start; p && !placed; p = p->next) {
            placed = PlaceChart(ch, p, ch->width, ch->height);
            if (!placed && !p->next) {
                // Each page may need two materials, one for itself and one for its second page, so
                // half the material limit is the most pages allowed. A chart refused here keeps no
                // page.
                if (pageCount >= kMaxLightmapMaterials / 2) {
                    DebugPrintf("WARNING : Lightmap: more than %d pages, a chart is left without one\n", pageCount);
                    break;
                }
                p->next = new CLightmapPage();
                p->next->Init(set.pageWidth, set.pageHeight, set.debugImages);
                ++pageCount;
            }
        }
    }
    static const uint32_t palette[15] = {0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
                                         0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    LightmapProgress("packing", "charts", charts, charts);
    int n = 1;
    for (CLightmapPage* p = c->pages; p; p = p->next, ++n) {
        LightmapProgress("pages", "pages", n - 1, pageCount);
        // Pages get their numbers here, after all charts are placed. File names and the second
        // sort both use them.
        p->number = n;
        const std::string path1 = LightmapPagePath(c->levelPath.c_str(), n, ".LMAP1.tga");
        if (set.compute)
            SaveTga(p->colour, path1);
        p->material = CreateLightmapMaterial(path1.c_str(), 1);
        if (set.secondLightmap && p->second) {
            const std::string path2 = LightmapPagePath(c->levelPath.c_str(), n, ".LMAP2.tga");
            if (set.compute)
                SaveTga(p->second->colour, path2);
            p->second->material = CreateLightmapMaterial(path2.c_str(), 2);
        }
        if (set.debugImages && set.compute) {
            const uint32_t e = palette[(n - 1) % 15];
            // The palette is written with red in the high byte, while page pixels keep red in the
            // low one, so the two are exchanged: 0x000080 becomes 0x800000. Page 16 starts the
            // palette over.
            const uint32_t swapped = (e & 0xFF00u) | ((e & 0xFFu) << 16) | ((e >> 16) & 0xFFu);
            if (p->second && !p->second->debug.GetPixels())
                p->second->debug.Resize(set.pageWidth, set.pageHeight);
            if (p->second)
                p->second->debug.Fill(0xFF000000u | swapped);
            SaveTga(p->debug, LightmapPagePath(c->levelPath.c_str(), n, ".LMAP1.INFO.tga"));
            if (p->second)
                SaveTga(p->second->debug, LightmapPagePath(c->levelPath.c_str(), n, ".LMAP2.INFO.tga"));
        }
        // The pixels are no longer needed once they are written. The page objects stay, because
        // charts still point to them for their number and materials.
        p->colour.Free();
        p->debug.Free();
        if (p->second) {
            p->second->colour.Free();
            p->second->debug.Free();
        }
    }
    LightmapProgress("pages", "pages", pageCount, pageCount);
    std::stable_sort(c->charts.begin(), c->charts.end(), CompareCharts);
}

// Puts the unlit charts behind the packed ones so that they reach the new map parts too. It must
// follow PackCharts, which would otherwise give them room on a page.
void MoveUnlitCharts() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    for (sLmTriangle* ch : c->unlit) {
        ch->image1.Free();
        ch->image2.Free();
        c->charts.push_back(ch);
    }
    c->unlit.clear();
}

// Joins charts that can be drawn together, so that each becomes one map part. Their coordinates
// already refer to the page, so members of different charts can share a mesh without further
// change.
void MergeCharts() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    std::vector<sLmTriangle*> merged;
    for (sLmTriangle* ch : c->charts) {
        sLmTriangle* into = nullptr;
        for (sLmTriangle* m : merged)
            if (m->material == ch->material && m->page == ch->page && m->sector == ch->sector &&
                m->channelMask == ch->channelMask && m->Unlit() == ch->Unlit() &&
                // A part keeps one set of passes and node flags: a shadow-only mesh stays apart.
                m->passBits == ch->passBits && m->nodeFlags == ch->nodeFlags &&
                m->members.size() + ch->members.size() < size_t(kMaxChartTriangles)) {
                into = m;
                break;
            }
        if (!into) {
            merged.push_back(ch);
            continue;
        }
        // Works because a chart is the first of its own members: linking to it appends its whole
        // chain.
        into->members.back()->next = ch;
        into->members.insert(into->members.end(), ch->members.begin(), ch->members.end());
        // The absorbed chart gives up its members, so no triangle appears in two charts. The
        // object stays in the compiler's list of all triangles and is freed with it.
        ch->members.clear();
    }
    c->charts = merged;
    std::stable_sort(c->charts.begin(), c->charts.end(), CompareCharts);
}

// Lists the page materials, each first page's before its second's, and returns how many there are.
// It has to be called before ConvertChartsToMapParts, which destroys the pages.
int CollectLightmapMaterials(std::vector<CMaterial*>* list) {
    cLightmapCompiler* c = g_compiler;
    if (!c || !list)
        return 0;
    list->clear();
    for (CLightmapPage* p = c->pages; p; p = p->next) {
        for (CMaterial* m : {p->material, p->second ? p->second->material : nullptr}) {
            if (!m)
                continue;
            if (int(list->size()) >= kMaxLightmapMaterials) {
                DebugPrintf("WARNING : Lightmap: more than %d light-map materials\n", kMaxLightmapMaterials);
                return int(list->size());
            }
            // Takes one reference for the list, so whoever receives it has to give that reference
            // back.
            ++m->refCount;
            list->push_back(m);
        }
    }
    return int(list->size());
}

void ConvertChartsToMapParts(CMapPartList* parts) {
    cLightmapCompiler* c = g_compiler;
    if (!c || !parts)
        return;
    // The old parts can go first, since AddMapPartTriangles copied the corner records the new
    // meshes are built from.
    parts->Clear();
    parts->Reserve(std::max(2048, int(c->charts.size())));
    for (sLmTriangle* ch : c->charts) {
        if (ch->members.empty())
            continue;
        CMallaTri* mesh = new CMallaTri();
        // A new mesh gets the channels its source had, and always channel 1 for occlusion. Lit
        // charts also get channel 3 for the light-map coordinates.
        for (int n = 0; n < MALLATRI_CHANNELS; ++n)
            if ((ch->channelMask & (1u << n)) || n == 1 || (n == 3 && !ch->Unlit()))
                mesh->CreateChannel(n);
        for (sLmTriangle* t : ch->members) {
            CornerRecord r[3];
            for (int k = 0; k < 3; ++k) {
                r[k] = t->records[k];
                for (int j = 0; j < 3; ++j)
                    r[k].normal[j] = std::round(r[k].normal[j] * 1000.0f) / 1000.0f;
                // The corner word keeps openness; channel 1 holds occlusion, as the
                // map build's own pass stores it and the world mesh reads it.
                r[k].channel[1][0] = 1.0f - float(t->cornerWords[k] >> 24) / 255.0f;
                r[k].channel[1][1] = r[k].channel[1][2] = 0.0f;
                r[k].channel[3][0] = ch->Unlit() ? 0.0f : t->lightmapUV[k][0];
                r[k].channel[3][1] = ch->Unlit() ? 0.0f : t->lightmapUV[k][1];
                r[k].channel[3][2] = 0.0f;
            }
            mesh->AddTriangle(r[0], r[1], r[2], t->material, 0);
        }
        sMapPart* part = new sMapPart();
        part->mesh = mesh;
        part->sector = ch->sector;
        part->nodeFlags = ch->nodeFlags;
        part->passBits = ch->passBits;
        part->lightmap1 = ch->page ? ch->page->material : nullptr;
        part->lightmap2 = ch->page && ch->page->second ? ch->page->second->material : nullptr;
        parts->Append(part);
    }
    // The compile ends here. After this call LightmapCompiler() returns null and pointers to
    // charts or pages are invalid.
    LightmapLights().clear();
    DestroyLightmapCompiler();
}

std::string LightmapSummaryText(int seconds) {
    char text[2048];
    const char* path = g_compiler ? g_compiler->levelPath.c_str() : "";
    const int mode = TxfCompileMode();
    if (mode >= 1 && mode <= 3)
        std::snprintf(text, sizeof(text), "TFX loading finished (%d)\n\n%s\n\npath: %s\n\nExit now?", mode,
                      "written .EMI .TGA and .INI files", path);
    else
        std::snprintf(text, sizeof(text),
                      "Map compilation finished in %dh %02dm %02ds\n\npath: %s\n\nhit: %d  miss: %d  peak: %d",
                      seconds / 3600, (seconds / 60) % 60, seconds % 60, path, int(g_hits), int(g_misses), int(g_peak));
    return text;
}

void ShowCompileSummary(int seconds) {
    const std::string text = LightmapSummaryText(seconds);
    DebugPrintf("%s\n", text.c_str());
    MessageBox(text.c_str(), "Message", MB_OK | MB_ICONQUESTION | MB_TASKMODAL);
}

namespace {
int CompileSteps(cLightmapCompiler* c, std::chrono::steady_clock::time_point start);
} // namespace

// Runs all steps on the compiler made by CreateLightmapCompiler. It returns 0 when done or when
// there is no compiler, and -1 when a step was cancelled; the compiler then still exists and the
// caller destroys it.
int CompileLightmaps() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    if (c->collision) {
        // Twice the diagonal of the scene box is longer than any line inside it, so the segment
        // towards a directional light leaves the map from wherever it starts.
        c->reach = 2.0f * Length(c->collision->sceneBox[1] - c->collision->sceneBox[0]);
    }
    // Shadows come from the map collision only: models and props cast none.
    ReportEngineErrorText(0, "USE_COLLIDE_VIS not defined, objects will not cast shadows");
    DebugPrintf("Compiling Map [%s] - Version %d\n", c->levelPath.c_str(), kCompilerVersion);
    // The console's title (there is no main window in the tool).
    if (::isatty(2))
        std::fprintf(stderr, "\033]0;%s\007", c->levelPath.c_str());
    g_hits = g_misses = g_peak = 0;
    if (TXFCheckFilesVar().GetValue())
        ChooseTxfCompileMode();
    const int priority = LowerCurrentThreadPriority();
    // The steps live in a function of their own so that any early return in them still comes back
    // here and the thread's priority is restored.
    const int result = CompileSteps(c, start);
    if (!RestoreCurrentThreadPriority(priority))
        DebugPrintf("Lightmap: the thread's priority could not be restored\n");
    return result;
}

namespace {

int CompileSteps(cLightmapCompiler* c, std::chrono::steady_clock::time_point start) {
    BuildLightmapCharts();
    DebugPrintf("Lightmap: %d charts, %d unlit\n", int(c->charts.size()), int(c->unlit.size()));
    // The charts must exist first, because each work-set entry belongs to a chart. A cancel here
    // ends the compile before any page is written.
    if (DirectLightingPass() != 0)
        return -1;
    const cLightmapSettings& set = GetLightmapSettings();
    // Area lights come before the bounces: that pass builds the patches and fills the third images
    // that the first bounce starts from.
    if (set.compute && set.radiosity && (AreaLightPass() != 0 || RadiosityBounces() != 0))
        return -1;
    // Brightness and gamma go in after the last light has been added, since light must be summed
    // in linear values, and before packing, which frees the images.
    FinishLightmaps();
    PackCharts();
    MoveUnlitCharts();
    CornerOpennessPass();
    MergeCharts();
    const int seconds =
        int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    ShowCompileSummary(seconds);
    return 0;
}

} // namespace

namespace {

int RunCompile(CMapPartList* parts, CEscena* scene, std::vector<CMaterial*>* materials, const char* levelPath,
               CSuelo* collision, bool ambientOnly) {
    cLightmapSettings& set = GetLightmapSettings();
    LightmapCompileCancelled() = false;
    // The ambient-only build overwrites the dialog's settings with the map build's. The texel
    // scale becomes 0.8 / build.resolution, so the sampling offset 0.8 / s is build.resolution
    // itself: at 16 the resolution is 0.25, the scale 0.05 and the offset 16.
    if (ambientOnly) {
        const sMapBuildSettings& build = GetMapBuildSettings();
        set.compute = build.occlusion != 0;
        set.scale = 0.2f;
        set.resolution = 0.8f / (0.2f * build.resolution);
        set.noAmbientLight = false;
    }
    CreateLightmapCompiler(parts, levelPath, collision);
    // Without a scene the light list is left as it is and no question is asked. A refusal ends the
    // compile with the caller's parts unchanged.
    if (scene && !CollectMapLights(scene)) {
        DestroyLightmapCompiler();
        return -1;
    }
    // A build with ambient light bakes occlusion alone, so the lights just collected are dropped
    // again.
    if (!set.noAmbientLight) {
        LightmapLights().clear();
        RadiosityMinDistVar().SetValue(16.0f);
    }
    if (CompileLightmaps() != 0) {
        DestroyLightmapCompiler();
        return -1;
    }
    // The materials are collected while the pages still exist; the conversion on the next step
    // destroys the compiler and them.
    if (materials)
        CollectLightmapMaterials(materials);
    ConvertChartsToMapParts(parts);
    return 0;
}

} // namespace

int RunLightmapCompile(CMapPartList* parts, CEscena* scene, std::vector<CMaterial*>* materials, const char* levelPath,
                       CSuelo* collision) {
    return RunCompile(parts, scene, materials, levelPath, collision, true);
}

int RunLightmapCompileWithSettings(CMapPartList* parts, CEscena* scene, std::vector<CMaterial*>* materials,
                                   const char* levelPath, CSuelo* collision) {
    return RunCompile(parts, scene, materials, levelPath, collision, false);
}

// Area lights and radiosity -----------------------------------------------------

cAreaLightTable& AreaLightTable() {
    static cAreaLightTable table;
    return table;
}

void cAreaLightTable::Clear() {
    files.clear();
}

void cAreaLightTable::Load(const char* levelPath) {
    Clear();
    char paths[3][1024];
    ExpandFileNameTemplate(paths[0], levelPath ? levelPath : "", "&u&d&n.rad", int(sizeof(paths[0])));
    ExpandFileNameTemplate(paths[1], levelPath ? levelPath : "", "&u&dluces.rad", int(sizeof(paths[1])));
    std::snprintf(paths[2], sizeof(paths[2]), "luces.rad");
    // The order is the order of preference, because Has and Read take the first table with the
    // wanted section. Tables that cannot be read or loaded are left out without an error.
    for (const char* p : paths) {
        if (::access(p, R_OK) != 0)
            continue;
        auto ini = std::make_unique<CIniFile>();
        if (ini->Load(p, nullptr, false) == 0)
            files.push_back(std::move(ini));
    }
}

bool cAreaLightTable::Has(const char* name) {
    for (auto& f : files)
        if (f->FindSection(name, 0) > 0)
            return true;
    return false;
}

// Fills the record from the first table that has the section and does not look into later ones.
// Keys that are missing or malformed leave the record's value alone, so the caller sets defaults
// first.
void cAreaLightTable::Read(const char* name, sAreaLightRecord* r) {
    for (auto& f : files) {
        if (f->FindSection(name, 0) <= 0)
            continue;
        char text[128];
        int cr, cg, cb;
        float v, e;
        // Takes four numbers separated by spaces or commas, as in \"255, 200, 100, 300\". All four
        // must parse before any of them is used. The colours are clamped to a byte, the intensity
        // is taken as it stands.
        if (f->ReadString(name, "rgbi", text, int(sizeof(text))) == 0 &&
            std::sscanf(text, " %d%*[ ,] %d%*[ ,] %d%*[ ,] %f", &cr, &cg, &cb, &v) == 4) {
            r->rgb[0] = uint8_t(std::min(std::max(cr, 0), 255));
            r->rgb[1] = uint8_t(std::min(std::max(cg, 0), 255));
            r->rgb[2] = uint8_t(std::min(std::max(cb, 0), 255));
            r->intensity = v;
        }
        if (f->ReadString(name, "aten", text, int(sizeof(text))) == 0 &&
            std::sscanf(text, " %f%*[ ,] %f", &v, &e) == 2) {
            r->attenuationStart = v;
            r->attenuationEnd = e;
        }
        float falloff;
        if (f->ReadFloat(name, "falloff", &falloff) == 0)
            r->falloff = falloff;
        return;
    }
}

// Looks for a light's name in a material name, as in \"wall (+lamp)\" or \"wall (+area_light:
// lamp)\". A bracket without the plus sign, or with a name no table knows, is passed over and the
// next one tried.
bool ParseAreaLightName(const char* name, const uint8_t rgb[3], sAreaLightRecord* record) {
    if (!name)
        return false;
    for (const char* p = std::strchr(name, '('); p; p = std::strchr(p + 1, '(')) {
        const char* q = p + 1;
        while (*q == ' ')
            ++q;
        if (*q != '+')
            continue;
        ++q;
        if (strncasecmp(q, "area_light:", 11) == 0)
            q += 11;
        while (*q == ' ')
            ++q;
        char light[64];
        int n = 0;
        // The name ends at a space or a closing bracket and is cut at 63 characters, leaving room
        // for the terminating zero.
        while (q[n] && q[n] != ' ' && q[n] != ')' && n < 63) {
            light[n] = q[n];
            ++n;
        }
        light[n] = 0;
        if (n == 0 || !AreaLightTable().Has(light))
            continue;
        *record = sAreaLightRecord();
        std::snprintf(record->name, sizeof(record->name), "%s", light);
        // The material's colour is the default and white stands in when there is none. Read comes
        // after this, so a colour in the table replaces it.
        for (int k = 0; k < 3; ++k)
            record->rgb[k] = rgb ? rgb[k] : 255;
        AreaLightTable().Read(light, record);
        return true;
    }
    return false;
}

// Picks how coarse the emitter's patches may be at a distance: 0 is finest, 3 coarsest. With t = 5
// and c = 1 the limits are 25, 50 and 100 units. A brighter emitter has a larger c and keeps fine
// patches farther out.
int SelectPatchLevel(float distance, float t, float c) {
    c = Clamp(c, 0.25f, 10.0f);
    return distance < 5.0f * t * c ? 0 : distance < 10.0f * t * c ? 1 : distance < 20.0f * t * c ? 2 : 3;
}

// Rebuilds levels 1 to 3 from level 0, joining cells of 2, 4 and 8 texels square. It must run
// again whenever the energy of level 0 changes.
void CoarsenPatches(sLmTriangle* chart) {
    for (int level = 1; level < 4; ++level) {
        std::vector<sLmPatch>& out = chart->patches[level];
        out.clear();
        std::unordered_map<uint32_t, size_t> cell;
        std::vector<int> counts;
        for (const sLmPatch& p : chart->patches[0]) {
            // The cell's column fills the high 16 bits and its row the low ones. At level 2, texel
            // (13, 6) falls into cell (3, 1).
            const uint32_t key = uint32_t(p.tx >> level) << 16 | uint32_t(p.ty >> level);
            auto it = cell.find(key);
            if (it == cell.end()) {
                it = cell.emplace(key, out.size()).first;
                out.push_back(sLmPatch());
                out.back().position = V3D(0, 0, 0);
                counts.push_back(0);
            }
            sLmPatch& m = out[it->second];
            m.position = m.position + p.position;
            // Energy and position are divided by the count below and become means, while the area
            // stays a sum. A joined patch thus stands for the whole surface of its parts at their
            // average brightness.
            m.energy += p.energy;
            m.area += p.area;
            m.tx = int16_t(m.tx + p.tx);
            m.ty = int16_t(m.ty + p.ty);
            ++counts[it->second];
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const float n = float(counts[i]);
            out[i].position = out[i].position * (1.0f / n);
            out[i].energy /= n;
            out[i].tx = int16_t(out[i].tx / counts[i]);
            out[i].ty = int16_t(out[i].ty / counts[i]);
        }
    }
}

// Makes one patch for each owned texel, then the coarser levels. Energies are not set here;
// RadiosityBounces fills them from the light of the previous step.
void BuildRadiosityPatches() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return;
    const float res = GetLightmapSettings().resolution;
    for (sLmTriangle* ch : c->charts) {
        for (sLmTriangle* t : ch->members) {
            t->centre = (t->corners[0] + t->corners[1] + t->corners[2]) * (1.0f / 3.0f);
            t->radius = 0.0f;
            for (const V3D& p : t->corners)
                t->radius = std::max(t->radius, Length(p - t->centre));
            t->area = 0.5f * Length(Cross(t->corners[1] - t->corners[0], t->corners[2] - t->corners[0]));
        }
        ch->patches[0].clear();
        const float s = LightmapTexelScale();
        for (int y = 0; y < ch->height; ++y)
            for (int x = 0; x < ch->width; ++x) {
                const sLmTriangle* t = OwnerOf(ch, x, y);
                if (!t)
                    continue;
                V3D p, n;
                TexelPoint(ch, x, y, true, &p, &n);
                int in = 0;
                for (int j = 0; j < 7; ++j)
                    for (int i = 0; i < 7; ++i)
                        in += PointInTriangle(t, TexelToWorld(t, float(ch->x0 + x) + float(i) / 6.0f,
                                                              float(ch->y0 + y) + float(j) / 6.0f, s))
                                  ? 1
                                  : 0;
                sLmPatch patch;
                patch.position = p;
                // The covered share of a texel divided by the resolution squared. The scale is
                // left out on purpose: GatherChart's divisor contains it squared, and the two
                // together give the area in world units.
                patch.area = (float(in) / 49.0f) / (res * res);
                patch.tx = int16_t(x);
                patch.ty = int16_t(y);
                ch->patches[0].push_back(patch);
            }
        CoarsenPatches(ch);
    }
}

namespace {

struct sEmitter {
    sLmTriangle* chart;
    V3D centre;
    float radius;
    V3D normal;
    float d;
};

// Encloses the chart in a sphere around its bounding box, used to judge distance. The plane is
// that of the chart's first triangle and stands for the whole chart.
sEmitter MakeEmitter(sLmTriangle* ch) {
    sEmitter e{ch, V3D(0, 0, 0), 0.0f, V3D(ch->plane[0], ch->plane[1], ch->plane[2]), ch->plane[3]};
    V3D lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const sLmTriangle* t : ch->members)
        for (const V3D& p : t->corners) {
            lo = V3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = V3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    e.centre = (lo + hi) * 0.5f;
    e.radius = Length(hi - lo) * 0.5f;
    return e;
}

// Whether some corner of the emitter lies in front of the receiver's plane.
bool InFrontOf(const sEmitter& e, const sLmTriangle* receiver, float margin) {
    for (const sLmTriangle* t : e.chart->members)
        for (const V3D& p : t->corners)
            if (receiver->plane[0] * p.x + receiver->plane[1] * p.y + receiver->plane[2] * p.z + receiver->plane[3] >
                margin)
                return true;
    return false;
}

// Adds all four channels pixel by pixel. Does nothing when either image is empty or the sizes
// differ, so callers need not check whether a chart has light to add.
void AddImage(CImageFloat* to, const CImageFloat& from) {
    if (to->IsEmpty() || from.IsEmpty() || to->GetWidth() != from.GetWidth() || to->GetHeight() != from.GetHeight())
        return;
    const size_t n = size_t(to->GetWidth()) * size_t(to->GetHeight()) * 4u;
    for (size_t i = 0; i < n; ++i)
        to->Data()[i] += from.Data()[i];
}

// One receiver chart's gather from the emitters into its third image.
void GatherChart(cLightmapCompiler* c, sLmTriangle* r, const std::vector<sEmitter>& emitters, bool areaLights) {
    const cLightmapSettings& set = GetLightmapSettings();
    const float s = LightmapTexelScale(), t = 1.0f / s;
    // The smallest squared distance used in the falloff, so that patches very near do not give
    // extreme light. A setting of 16 with s = 0.2 gives 400, which is 20 units or 4 texels.
    const float m = RadiosityMinDistVar().GetValue() / (s * s);
    const bool bySector = RadSkipBySectorsVar().GetValue() != 0;
    const bool portals = !areaLights && RadiosityPortalsVar().GetValue() != 0;
    const bool flat = ChartIsFlat(r);
    float md[4], ma[4], me[4];
    MaterialColours(r->material, md, ma, me);
    r->image3.CreateFilled(r->width, r->height, 1, 0, 1, 0);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            V3D P, n;
            if (!GatherTexelPoint(r, flat, x, y, &P, &n))
                continue;
            // A light's own surface shows its colour directly and gathers nothing from the other
            // area lights.
            if (areaLights && r->isAreaLight) {
                const float k = r->areaLight.intensity / 255.0f * 2.0f;
                r->image3.SetPixel(x, y, r->areaLight.rgb[0] * k, r->areaLight.rgb[1] * k, r->areaLight.rgb[2] * k, 0);
                continue;
            }
            float acc[4] = {0, 0, 0, 0};
            for (const sEmitter& e : emitters) {
                const sLmTriangle* E = e.chart;
                if (E == r || (bySector && E->sector != r->sector))
                    continue;
                const float lift = areaLights ? 0.1f * t : 0.25f * t;
                const float dist = Dot(e.normal, P) + e.d;
                // Points more than a texel behind the emitter's plane get nothing from it. Those
                // just behind or on it are kept, because texels along a shared edge often fall
                // there.
                if (dist < -t)
                    continue;
                // Lifts a point lying too close to the emitter's plane to a minimum height above
                // it. With t = 5 a bounce needs 1.25 units, so a point at 0.25 is moved up by 1.
                const V3D Pp = dist < lift ? P + e.normal * (lift - dist) : P;
                if (!InFrontOf(e, r, 0.02f * t))
                    continue;
                // The distance to the emitter's enclosing sphere, or to its plane if that is
                // larger. It picks the patch level, so a large emitter close by is still read
                // finely.
                const float D = std::max(Length(Pp - e.centre) - e.radius, dist);
                int level;
                if (areaLights)
                    level = D < 20.0f * t ? 0 : D < 40.0f * t ? 1 : D < 80.0f * t ? 2 : 3;
                else
                    level = SelectPatchLevel(D, t, E->maxPatch);
                const float intensity = areaLights ? E->areaLight.intensity : 0.0f;
                // Light from another known sector comes in through the portals only.
                const bool throughPortals = portals && r->sector >= 0 && E->sector >= 0 && r->sector != E->sector;
                for (const sLmPatch& q : E->patches[level]) {
                    const V3D d = Pp - q.position;
                    const float r2 = Dot(d, d);
                    // a is positive when the patch lies in front of the receiver, b when the
                    // receiver lies in front of the patch. Each is a cosine times the distance,
                    // which is why the divisor holds the squared distance twice.
                    const float a = -Dot(d, n), b = Dot(d, e.normal);
                    if (a < 0.001f || b < 0.001f)
                        continue;
                    const float Dd = r2 * std::max(r2, m) * set.scale * set.scale * 0.2f;
                    // Drops patches whose contribution would be too faint before the costly portal
                    // and segment tests. The negated form also drops NaN.
                    if (!(Dd * 1.25e-6f < a * b * (areaLights ? intensity : q.energy)))
                        continue;
                    const float len = std::sqrt(r2);
                    const V3D dh = d * (1.0f / len);
                    const float lead = 0.3f / set.scale;
                    // Both ends are drawn in from their surfaces along the line, the receiver's
                    // much further than the patch's, so the segment does not hit the surfaces it
                    // connects.
                    const V3D from = Pp - dh * lead, to = q.position + dh * (0.01f * lead);
                    // The path from the receiver has to arrive in the emitter's own sector. The
                    // test applies when portals are on for a bounce and both sectors are known and
                    // different.
                    if (throughPortals && Portal_calc_corte(r->sector, from, to, false) != E->sector) {
                        ++g_portalRefusals;
                        continue;
                    }
                    if (LightmapSegmentBlocked(c->collision, from, to, 0.8f / s))
                        continue;
                    if (areaLights) {
                        // a / len is the cosine at the receiver. A falloff of 1 makes the general
                        // formula equal a * b / Dd, so that case is written without pow; larger
                        // values narrow the light.
                        const float w = E->areaLight.falloff == 1.0f
                                            ? 2.0f * q.area * a * b / Dd
                                            : 2.0f * q.area * std::pow(a / len, E->areaLight.falloff) * b * len / Dd;
                        for (int k = 0; k < 3; ++k)
                            acc[k] += float(E->areaLight.rgb[k]) / 255.0f * intensity * md[k] * w;
                    } else {
                        const float w = q.area * a * b / Dd * set.radiosityCoef;
                        // The colour is read from the emitter's fourth image at the patch's texel.
                        // For a joined patch that is the mean position of its parts, so one texel
                        // stands for all of them.
                        const float* src = E->image4.IsEmpty() ? nullptr : E->image4.GetPixel(q.tx, q.ty);
                        for (int k = 0; k < 3 && src; ++k)
                            acc[k] += src[k] * md[k] * w;
                        acc[3] += md[3] * w;
                    }
                }
            }
            r->image3.SetPixel(x, y, acc[0], acc[1], acc[2], acc[3]);
        }
}

// Sweeps of one gather pass over the work set; -1 when cancelled.
int GatherSweeps(cLightmapCompiler* c, const char* setName, int setNumber, const std::vector<sEmitter>& emitters,
                 bool areaLights) {
    cTxfWorkSet work;
    work.Init(c->levelPath.c_str(), setName, setNumber, true);
    const int count = int(c->charts.size());
    std::vector<sTxfObject> objects(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        objects[size_t(i)].images[3] = &c->charts[size_t(i)]->image3;
        objects[size_t(i)].width = c->charts[size_t(i)]->width;
        objects[size_t(i)].height = c->charts[size_t(i)]->height;
    }
    long long texels = 0;
    for (const sLmTriangle* ch : c->charts)
        texels += (long long)ch->width * ch->height;
    // Each bounce has its own stage name, counted from 1, so that LightmapProgress starts its
    // clock afresh for each.
    const std::string stage =
        std::string(areaLights ? "area lights" : "bounce ") + (areaLights ? "" : std::to_string(setNumber + 1));
    do {
        work.pending = false;
        long long done = 0;
        LightmapProgress(stage.c_str(), "texels", 0, texels);
        if (TxfCompileMode() == 0)
            for (int i = 0; i < count; ++i) {
                LightmapProgress(stage.c_str(), "texels", done, texels);
                done += (long long)c->charts[size_t(i)]->width * c->charts[size_t(i)]->height;
                // Offered for bounces when the work set is not enabled. Skipping leaves the
                // remaining charts with the black third image they were given before the sweep, so
                // they add nothing.
                if (!areaLights && !work.enabled && LightmapCancelKeysHeld() &&
                    MessageBox("Skip current pass?", "Message", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES)
                    break;
                const bool mine = work.Claim(i, true);
                if (LightmapCompileCancelled())
                    return -1;
                if (!mine)
                    continue;
                GatherChart(c, c->charts[size_t(i)], emitters, areaLights);
                work.Store(c->charts[size_t(i)]->image3);
            }
        LightmapProgress(stage.c_str(), "texels", texels, texels);
        work.Gather(objects.data(), count, 3);
    } while (TxfCompileMode() == 0 && work.pending && !LightmapCompileCancelled());
    return LightmapCompileCancelled() ? -1 : 0;
}

} // namespace

// Finds the charts whose material names a known area light and gathers their light into each
// chart's third image. It also builds the patches that the bounces need, so RadiosityBounces
// relies on this call coming first.
int AreaLightPass() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return 0;
    AreaLightTable().Load(c->levelPath.c_str());
    std::vector<sEmitter> emitters;
    for (sLmTriangle* ch : c->charts) {
        ch->isAreaLight = false;
        if (ch->material) {
            const uint8_t rgb[3] = {ch->material->diffuse[0], ch->material->diffuse[1], ch->material->diffuse[2]};
            ch->isAreaLight = ParseAreaLightName(ch->material->GetName(), rgb, &ch->areaLight);
        }
        // A black image for each chart, so that the later additions are harmless when there are no
        // area lights to gather.
        ch->image3.CreateFilled(ch->width, ch->height, 0, 0, 0, 0);
    }
    BuildRadiosityPatches();
    for (sLmTriangle* ch : c->charts)
        if (ch->isAreaLight)
            emitters.push_back(MakeEmitter(ch));
    DebugPrintf("Lightmap: %d area lights from %d tables\n", int(emitters.size()), AreaLightTable().Files());
    if (emitters.empty())
        return 0;
    return GatherSweeps(c, "loc", 0, emitters, true);
}

// Adds the gathered light to the first images and, with global illumination, runs the bounces.
// Each round emits what the round before gathered; the light of the last one is added after the
// loop.
int RadiosityBounces() {
    cLightmapCompiler* c = g_compiler;
    if (!c)
        return 0;
    const cLightmapSettings& set = GetLightmapSettings();
    if (set.globalIllumination && set.bounces >= 1) {
        for (int k = 0; k < set.bounces; ++k) {
            for (sLmTriangle* ch : c->charts) {
                // The third image holds the area lights' result at first and the last bounce's
                // later. In the first round it joins the direct light already in the fourth image;
                // after that it replaces it, or old light would be sent out again.
                AddImage(&ch->image1, ch->image3);
                if (k == 0)
                    AddImage(&ch->image4, ch->image3);
                else if (!ch->image3.IsEmpty())
                    ch->image4.Assign(ch->image3);
            }
            std::vector<sEmitter> emitters;
            for (sLmTriangle* ch : c->charts) {
                // UpdatePatchEnergy and SumChartPatchLight
                ch->sumColour[0] = ch->sumColour[1] = ch->sumColour[2] = 0.0f;
                ch->maxPatch = 0.0f;
                ch->patchCount = int(ch->patches[0].size());
                for (sLmPatch& p : ch->patches[0]) {
                    const float* src = ch->image4.IsEmpty() ? nullptr : ch->image4.GetPixel(p.tx, p.ty);
                    if (!src)
                        continue;
                    // The mean of the three channels times 0.05: (0.9, 0.6, 0.3) gives 0.03.
                    // GatherChart uses this value to drop faint patches, while the light itself
                    // comes from the image.
                    p.energy = (src[0] + src[1] + src[2]) / 3.0f * 0.05f;
                    for (int j = 0; j < 3; ++j) {
                        ch->sumColour[j] += src[j];
                        ch->maxPatch = std::max(ch->maxPatch, src[j]);
                    }
                }
                // The joined levels take their energy from level 0, which has just changed.
                CoarsenPatches(ch);
                // Dark charts have nothing to send out. Area lights are left out because their
                // light was gathered in the pass before.
                if (!ch->isAreaLight && ch->maxPatch != 0.0f)
                    emitters.push_back(MakeEmitter(ch));
                // Cleared once its light has been taken over above, so that a chart the sweep
                // skips does not add the same light twice.
                ch->image3.CreateFilled(ch->width, ch->height, 0, 0, 0, 0);
            }
            g_portalRefusals = 0;
            if (GatherSweeps(c, "rad", k, emitters, false) != 0)
                return -1;
            if (RadiosityPortalsVar().GetValue() != 0)
                DebugPrintf("Lightmap: bounce %d: %llu patches of other sectors refused, no portal leads to them\n",
                            k + 1, (unsigned long long)g_portalRefusals);
        }
        const int mode = TxfCompileMode();
        // In these modes the run ends after the checking. Setting the cancel flag and returning -1
        // stops CompileSteps before it packs or writes pages.
        if (mode == 1 || mode == 2) {
            DebugPrintf("TFX checking finished\n");
            MessageBox("TFX checking finished", "Message", MB_OK | MB_TASKMODAL);
            LightmapCompileCancelled() = true;
            return -1;
        }
    }
    for (sLmTriangle* ch : c->charts) {
        AddImage(&ch->image1, ch->image3);
        ch->image3.Free();
        ch->image4.Free();
    }
    return 0;
}
