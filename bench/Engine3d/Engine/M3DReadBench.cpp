// Reading a generated 10 MB labelled text scene with LoadM3DScene beside a
// one-pass plain tokenizer over the same bytes (comments cut, blank-
// separated tokens counted, no scene built), beside the floor (the file's
// values read and the scene's arithmetic done plainly into flat arrays), and
// the binary twin of the scene read by LoadM3DScene. Prints MB/s, the ratio
// of the fastest runs and the reader over its floor in the runs' medians.
// Target: the text reader at least 0.3 of the plain tokenizer's throughput,
// or within 1.5 x its floor.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

size_t g_textBytes = 0, g_binaryBytes = 0;

void Quiet(DebugChannel, const char*, void*) {}

void BM_TextScene(benchmark::State& state) {
    for (auto _ : state) {
        CEscena* s = LoadM3DScene("bench.M3D");
        benchmark::DoNotOptimize(s);
        delete s;
        GetGlobalMaterialList().DeleteAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_textBytes));
}

void BM_BinaryScene(benchmark::State& state) {
    for (auto _ : state) {
        CEscena* s = LoadM3DScene("bench_bin.M3D");
        benchmark::DoNotOptimize(s);
        delete s;
        GetGlobalMaterialList().DeleteAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_binaryBytes));
}

// The comparison: the same file read 64 KB at a time, as the line reader
// reads it, and cut into tokens the way the line reader does (blank-
// separated, a '#' cutting the rest of its line), in one pass over the bytes
// with nothing built from them. Each 64 bytes' token starts and '#' bytes
// are counted in one loop the compiler vectorises; 64 bytes holding a '#'
// (or in a comment, or at the block's end) are taken byte by byte.
void BM_PlainTokenizer(benchmark::State& state) {
    std::vector<unsigned char> block(64 * 1024);
    for (auto _ : state) {
        FILE* f = std::fopen("bench.M3D", "rb");
        size_t tokens = 0, n = 0;
        bool prevBlank = true, inComment = false;
        while (f && (n = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const unsigned char *c = block.data(), *end = c + n;
            while (c < end) {
                if (!inComment && end - c >= 64) {
                    unsigned starts = prevBlank && c[0] > 32, hashes = c[0] == '#';
                    for (int i = 1; i < 64; ++i) {
                        starts += (c[i - 1] <= 32) & (c[i] > 32);
                        hashes |= c[i] == '#';
                    }
                    if (!hashes) {
                        tokens += starts;
                        prevBlank = c[63] <= 32;
                        c += 64;
                        continue;
                    }
                }
                for (const unsigned char* stop = end - c >= 64 ? c + 64 : end; c < stop; ++c) {
                    if (inComment || *c == '#') {
                        inComment = *c != '\n';
                        prevBlank = true;
                        continue;
                    }
                    const bool blank = *c <= 32;
                    tokens += prevBlank && !blank;
                    prevBlank = blank;
                }
            }
        }
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_textBytes));
}

// The floor: the least work this file's values force on any reader that
// builds its scene, written plainly with nothing of the engine. The same file
// read 64 KB at a time (a line across a block's end carried to the next),
// every number converted as the reader converts it (indices and counts as
// integers, the rest as decimals correctly rounded to float) into flat arrays
// sized once for the scene: each vertex through its mesh's matrix into the
// mesh's box, each face's corners in the engine's order and inside their
// counts, each texture corner flipped, each normal through the normal matrix
// and made unit length; each node's two transforms composed from their axis-
// angle rotations, its placement decomposed (the sample's placements have no
// shear: row lengths and the normalised rows' quaternion) and inverted, its
// mesh's box into the scene's. Yes-no fields become flags, names are copied.
namespace plain {

inline bool Digit(char c) {
    return unsigned(c - '0') < 10u;
}

inline const char* Blanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

inline const char* Int(const char* p, int32_t* v) {
    const bool negative = *p == '-';
    p += negative;
    if (Digit(p[0]) && !Digit(p[1])) {
        *v = negative ? -(p[0] - '0') : p[0] - '0';
        return p + 1;
    }
    int32_t x = 0;
    while (Digit(*p))
        x = x * 10 + (*p++ - '0');
    *v = negative ? -x : x;
    return p;
}

// Up to 19 digits are an exact integer and their power of ten an exact
// double: one division rounds correctly, and the rounding to float is the
// float's own unless the double fell on a midpoint; the rest goes to strtof.
inline const char* Float(const char* p, float* v) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* const start = p;
    const bool negative = *p == '-';
    p += negative;
    // one digit alone, as most indices, normals and texture corners are
    if (Digit(p[0]) && !Digit(p[1]) && p[1] != '.' && (p[1] | 0x20) != 'e') {
        const float f = float(p[0] - '0');
        *v = negative ? -f : f;
        return p + 1;
    }
    uint64_t w = 0;
    int digits = 0, fraction = 0;
    for (; Digit(*p); ++digits)
        w = w * 10 + uint64_t(*p++ - '0');
    if (*p == '.')
        for (++p; Digit(*p); ++fraction)
            w = w * 10 + uint64_t(*p++ - '0');
    digits += fraction;
    double d = fraction ? double(w) / kPow10[fraction] : double(w);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    if (digits == 0 || digits > 19 || (*p | 0x20) == 'e' || w > (uint64_t(1) << 53) ||
        (bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28)) {
        char* end = nullptr;
        *v = std::strtof(start, &end);
        return end;
    }
    const float f = float(d);
    *v = negative ? -f : f;
    return p;
}

// Row-vector affine matrices: rows x, y, z, then the translation.
struct Affine {
    float m[12];
};

Affine Rotation(const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 2.0f * (x * y + z * w),
             1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), 2.0f * (x * z - y * w), 2.0f * (y * z + x * w),
             1.0f - 2.0f * (x * x + y * y), 0, 0, 0}};
}

Affine Scale(float x, float y, float z) {
    return {{x, 0, 0, 0, y, 0, 0, 0, z, 0, 0, 0}};
}

Affine Multiply(const Affine& a, const Affine& b) {
    Affine o;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            o.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j] +
                             (i == 3 ? b.m[9 + j] : 0.0f);
    return o;
}

bool Inverse(const Affine& a, Affine* out) {
    const float* m = a.m;
    const float c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8], c2 = m[3] * m[7] - m[4] * m[6];
    const float det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float r = 1.0f / det;
    float* o = out->m;
    o[0] = c0 * r, o[3] = c1 * r, o[6] = c2 * r;
    o[1] = (m[2] * m[7] - m[1] * m[8]) * r, o[4] = (m[0] * m[8] - m[2] * m[6]) * r;
    o[7] = (m[1] * m[6] - m[0] * m[7]) * r;
    o[2] = (m[1] * m[5] - m[2] * m[4]) * r, o[5] = (m[2] * m[3] - m[0] * m[5]) * r;
    o[8] = (m[0] * m[4] - m[1] * m[3]) * r;
    for (int j = 0; j < 3; ++j)
        o[9 + j] = -(m[9] * o[j] + m[10] * o[3 + j] + m[11] * o[6 + j]);
    return true;
}

// The translation, the rows' lengths (signed by the determinant) and the
// quaternion of the normalised rows.
void Decompose(const Affine& a, float t[3], float s[3], float q[4]) {
    const float* w = a.m;
    float r[9];
    for (int i = 0; i < 3; ++i) {
        t[i] = w[9 + i];
        s[i] = std::sqrt(w[i * 3] * w[i * 3] + w[i * 3 + 1] * w[i * 3 + 1] + w[i * 3 + 2] * w[i * 3 + 2]);
    }
    const float det = w[0] * (w[4] * w[8] - w[5] * w[7]) - w[1] * (w[3] * w[8] - w[5] * w[6]) +
                      w[2] * (w[3] * w[7] - w[4] * w[6]);
    for (int i = 0; i < 3; ++i) {
        if (det < 0)
            s[i] = -s[i];
        const float k = s[i] != 0.0f ? 1.0f / s[i] : 0.0f;
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = w[i * 3 + j] * k;
    }
    const float trace = r[0] + r[4] + r[8];
    if (trace > 0) {
        const float h = 0.5f * std::sqrt(1.0f + trace), k = 0.25f / h;
        q[0] = (r[7] - r[5]) * k, q[1] = (r[2] - r[6]) * k, q[2] = (r[3] - r[1]) * k, q[3] = h;
    } else if (r[0] >= r[4] && r[0] >= r[8]) {
        const float h = 0.5f * std::sqrt(1.0f + r[0] - r[4] - r[8]), k = 0.25f / h;
        q[0] = h, q[1] = (r[1] + r[3]) * k, q[2] = (r[2] + r[6]) * k, q[3] = (r[7] - r[5]) * k;
    } else if (r[4] >= r[8]) {
        const float h = 0.5f * std::sqrt(1.0f + r[4] - r[0] - r[8]), k = 0.25f / h;
        q[0] = (r[1] + r[3]) * k, q[1] = h, q[2] = (r[5] + r[7]) * k, q[3] = (r[2] - r[6]) * k;
    } else {
        const float h = 0.5f * std::sqrt(1.0f + r[8] - r[0] - r[4]), k = 0.25f / h;
        q[0] = (r[2] + r[6]) * k, q[1] = (r[5] + r[7]) * k, q[2] = h, q[3] = (r[3] - r[1]) * k;
    }
}

struct Parts {
    float position[3], sign, rotation[4], stretchRotation[4], scale[3];
};

// The file's axis (x, y, z swapped to x, z, y) and angle as a quaternion of the negated axis.
void AxisAngle(const float v[4], float q[4]) {
    const float s = std::sin(v[3] * 0.5f);
    q[0] = -v[0] * s, q[1] = -v[2] * s, q[2] = -v[1] * s, q[3] = std::cos(v[3] * 0.5f);
}

Affine Stretch(const Parts& p) {
    const float inverse[4] = {-p.stretchRotation[0], -p.stretchRotation[1], -p.stretchRotation[2],
                              p.stretchRotation[3]};
    Affine out = Multiply(Rotation(inverse), Scale(p.scale[0], p.scale[1], p.scale[2]));
    return Multiply(out, Rotation(p.stretchRotation));
}

struct Scene {
    // sized once for the scene; the counts say how much a read filled
    std::vector<float> vertices, uvs, normals, values, nodes;
    std::vector<int32_t> faces, ints;
    std::vector<uint8_t> flags;
    std::vector<char> names;
    size_t vertexCount = 0, uvCount = 0, faceCount = 0, valueCount = 0, intCount = 0, nodeCount = 0, flagCount = 0,
           nameBytes = 0;
    float bounds[6];
    bool ok = true;
};

// A node's record in Scene::nodes: position, rotation, scale, bind inverse.
constexpr size_t kNodeFloats = 3 + 4 + 3 + 12;

// Past the array's end a value is counted, not kept, and the read fails.
template <class T> inline void Keep(std::vector<T>& a, size_t* count, T v) {
    if (*count < a.size())
        a[*count] = v;
    ++*count;
}

enum RowKind { kVertex, kFace, kUV, kUVFace, kNormal };

struct Reader {
    Scene* s;
    Parts parts{};
    Affine world{}, mesh{}, normal{};
    float box[6] = {};
    int nv = 0, nt = 0, nf = 0, meshFaces = 0;
    size_t firstVertex = 0, firstUV = 0, firstFace = 0, row = 0;
    int kinds[5] = {}, left[5] = {}, blocks = 0, block = 0;
    bool pivot = true;

    void Fail() { s->ok = false; }

    void Transform() {
        if (pivot) {
            // the node: its placement, decomposed once and inverted; the mesh's stretch
            const size_t n = s->nodeCount++;
            if (s->nodeCount * kNodeFloats > s->nodes.size())
                return Fail();
            world = Rotation(parts.rotation);
            for (int j = 0; j < 3; ++j)
                world.m[9 + j] = parts.position[j];
            float* out = &s->nodes[n * kNodeFloats];
            Decompose(world, out, out + 7, out + 3);
            Affine inverse;
            if (!Inverse(world, &inverse))
                inverse = Scale(1, 1, 1);
            std::memcpy(out + 10, inverse.m, sizeof(inverse.m));
            mesh = Multiply(Stretch(parts), Scale(parts.sign, parts.sign, parts.sign));
        } else {
            Affine local = Multiply(Stretch(parts), Rotation(parts.rotation));
            local = Multiply(local, Scale(parts.sign, parts.sign, parts.sign));
            for (int j = 0; j < 3; ++j)
                local.m[9 + j] += parts.position[j];
            mesh = Multiply(local, mesh);
            Affine inverse;
            if (!Inverse(mesh, &inverse))
                inverse = Scale(1, 1, 1);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    normal.m[i * 3 + j] = inverse.m[j * 3 + i];
        }
    }

    void StartMesh() {
        if (s->vertexCount + size_t(nv) > s->vertices.size() / 3 || s->uvCount + size_t(nt) > s->uvs.size() / 2 ||
            s->faceCount + size_t(nf) > s->faces.size() / 6)
            return Fail();
        firstVertex = s->vertexCount, firstUV = s->uvCount, firstFace = s->faceCount;
        s->vertexCount += size_t(nv), s->uvCount += size_t(nt), s->faceCount += size_t(nf);
        meshFaces = nf;
        blocks = block = 0;
        auto add = [&](RowKind k, int n) {
            kinds[blocks] = k;
            left[blocks++] = n;
        };
        add(kVertex, nv);
        add(kFace, nf);
        add(kUV, nt);
        add(kUVFace, nt > 0 ? nf : 0);
        add(kNormal, nf * 3);
        row = 0;
        box[0] = box[1] = box[2] = FLT_MAX;
        box[3] = box[4] = box[5] = -FLT_MAX;
    }

    // The mesh's box through the node's placement into the scene's.
    void EndVertices() {
        for (int c = 0; c < 8; ++c) {
            const float x = box[c & 1 ? 3 : 0], y = box[c & 2 ? 4 : 1], z = box[c & 4 ? 5 : 2];
            for (int j = 0; j < 3; ++j) {
                const float v = x * world.m[j] + y * world.m[3 + j] + z * world.m[6 + j] + world.m[9 + j];
                s->bounds[j] = std::min(s->bounds[j], v);
                s->bounds[3 + j] = std::max(s->bounds[3 + j], v);
            }
        }
    }

    const char* Row(const char* p) {
        while (block < blocks && left[block] == 0)
            ++block;
        if (block == blocks)
            return Fail(), p;
        --left[block];
        int32_t index;
        p = Blanks(Int(p, &index));
        if (*p != ':')
            return Fail(), p;
        ++p;
        const size_t i = row++;
        switch (kinds[block]) {
        case kVertex: {
            float v[3];
            for (float& x : v)
                p = Float(Blanks(p), &x);
            float* out = &s->vertices[(firstVertex + i) * 3];
            const float* m = mesh.m;
            for (int j = 0; j < 3; ++j) {
                out[j] = v[0] * m[j] + v[2] * m[3 + j] + v[1] * m[6 + j] + m[9 + j];
                box[j] = std::min(box[j], out[j]);
                box[3 + j] = std::max(box[3 + j], out[j]);
            }
            if (left[block] == 0) {
                EndVertices();
                row = 0;
            }
            break;
        }
        case kFace: {
            int32_t k[4];
            for (int32_t& x : k)
                p = Int(Blanks(p), &x);
            int32_t* out = &s->faces[(firstFace + i) * 6];
            if (unsigned(k[0]) < unsigned(nv) && unsigned(k[1]) < unsigned(nv) && unsigned(k[2]) < unsigned(nv))
                out[0] = k[0], out[1] = k[2], out[2] = k[1];
            else
                Fail();
            Keep(s->ints, &s->intCount, k[3]);
            if (left[block] == 0)
                row = 0;
            break;
        }
        case kUV: {
            float v[2];
            for (float& x : v)
                p = Float(Blanks(p), &x);
            float* out = &s->uvs[(firstUV + i) * 2];
            out[0] = v[0], out[1] = 1.0f - v[1];
            if (left[block] == 0)
                row = 0;
            break;
        }
        case kUVFace: {
            int32_t k[3];
            for (int32_t& x : k)
                p = Int(Blanks(p), &x);
            int32_t* out = &s->faces[(firstFace + i) * 6 + 3];
            if (unsigned(k[0]) < unsigned(nt) && unsigned(k[1]) < unsigned(nt) && unsigned(k[2]) < unsigned(nt))
                out[0] = k[0], out[1] = k[2], out[2] = k[1];
            else
                Fail();
            if (left[block] == 0)
                row = 0;
            break;
        }
        case kNormal: {
            float v[3];
            for (float& x : v)
                p = Float(Blanks(p), &x);
            const float* m = normal.m;
            float n[3];
            for (int j = 0; j < 3; ++j)
                n[j] = v[0] * m[j] + v[2] * m[3 + j] + v[1] * m[6 + j];
            const double square = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
            if (square != 1.0) {
                const float length = float(std::sqrt(square));
                const float k = length != 0.0f ? 1.0f / length : 1.0f;
                for (float& x : n)
                    x *= k;
            }
            static const int kSlot[3] = {0, 2, 1};
            float* out = &s->normals[((firstFace + i / 3) * 3 + size_t(kSlot[i % 3])) * 3];
            out[0] = n[0], out[1] = n[1], out[2] = n[2];
            break;
        }
        }
        return p;
    }

    // Every value of a labelled line: numbers, yes or no, a quoted name; other words are skipped.
    const char* Values(const char* p, float* out = nullptr, int room = 0) {
        for (;;) {
            p = Blanks(p);
            const char c = *p;
            if (c == '\n' || c == '\r' || c == 0)
                return p;
            if (c == '"') {
                const char* q = ++p;
                while (*q != '"' && *q != '\n')
                    ++q;
                const size_t n = size_t(q - p);
                if (s->nameBytes + n + 1 > s->names.size())
                    return Fail(), q;
                std::memcpy(&s->names[s->nameBytes], p, n);
                s->names[s->nameBytes + n] = 0;
                s->nameBytes += n + 1;
                p = q + (*q == '"');
            } else if (Digit(c) || c == '-') {
                float v;
                const char* q = Float(p, &v);
                if (q == p) { // not a number after all: skipped as a word
                    while (*q > ' ')
                        ++q;
                    p = q;
                    continue;
                }
                p = q;
                Keep(s->values, &s->valueCount, v);
                if (room > 0)
                    *out++ = v, --room;
            } else {
                const char* q = p;
                while (*q > ' ')
                    ++q;
                if (q - p == 2 && ((p[0] | 0x20) == 's' || (p[0] | 0x20) == 'n'))
                    Keep(s->flags, &s->flagCount, uint8_t((p[0] | 0x20) == 's'));
                p = q;
            }
        }
    }

    // Where the line's reading stopped: its end, or before it on a value it could not take.
    const char* Line(const char* p) {
        p = Blanks(p);
        if (Digit(*p))
            return Row(p);
        const char* label = p;
        while (*p != ':' && *p > ' ')
            ++p;
        const size_t n = size_t(p - label);
        p += *p == ':';
        auto is = [&](const char* word) { return std::strlen(word) == n && !std::memcmp(label, word, n); };
        if (label[0] == 'M' && label[1] == 'T') {
            if (n == 2) {
                pivot = Blanks(p)[0] == 'p';
                return p;
            }
            float v[4] = {};
            if (is("MT_Pos")) {
                p = Values(p, v, 3);
                parts.position[0] = v[0], parts.position[1] = v[2], parts.position[2] = v[1];
            } else if (is("MT_Signo")) {
                p = Values(p, &parts.sign, 1);
            } else if (is("MT_Rot")) {
                p = Values(p, v, 4);
                AxisAngle(v, parts.rotation);
            } else if (is("MT_RotEsc")) {
                p = Values(p, v, 4);
                AxisAngle(v, parts.stretchRotation);
            } else if (is("MT_Esc")) {
                p = Values(p, v, 3);
                parts.scale[0] = v[0], parts.scale[1] = v[2], parts.scale[2] = v[1];
                Transform();
            } else {
                p = Values(p);
            }
            return p;
        }
        if (label[0] == 'N' && label[1] == 'u' && label[2] == 'm') {
            int32_t v = 0;
            p = Int(Blanks(p), &v);
            if (is("NumVerts"))
                nv = v;
            else if (is("NumTVerts"))
                nt = v;
            else if (is("NumCaras"))
                nf = v;
            Keep(s->ints, &s->intCount, v);
            return p;
        }
        p = Values(p);
        if (is("ColorMalla"))
            StartMesh();
        return p;
    }
};

// One read of the file; false for a file it cannot read or values that do not fit.
bool Read(const char* path, Scene* s, std::vector<char>& block) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    s->vertexCount = s->uvCount = s->faceCount = s->valueCount = s->intCount = s->nodeCount = s->flagCount =
        s->nameBytes = 0;
    s->ok = true;
    for (int j = 0; j < 3; ++j)
        s->bounds[j] = FLT_MAX, s->bounds[3 + j] = -FLT_MAX;
    Reader r{s};
    const size_t kBlock = 64 * 1024;
    size_t carried = 0;
    for (;;) {
        const size_t n = std::fread(block.data() + carried, 1, kBlock, f);
        char* const end = block.data() + carried + n;
        *end = 0;
        const char* line = block.data();
        // the lines the block ends; the header's bracket line is the first
        const char* last = static_cast<const char*>(memrchr(line, '\n', size_t(end - line)));
        while (last && line <= last) {
            const char* p = line[0] == '[' ? line : r.Line(line);
            while (*p != '\n')
                ++p;
            line = p + 1;
        }
        carried = size_t(end - line);
        if (n == 0) {
            if (carried) {
                end[0] = '\n', end[1] = 0;
                r.Line(line);
            }
            break;
        }
        if (carried > kBlock / 2)
            return std::fclose(f), false;
        std::memmove(block.data(), line, carried);
    }
    std::fclose(f);
    return s->ok && s->valueCount <= s->values.size() && s->intCount <= s->ints.size() &&
           s->flagCount <= s->flags.size();
}

} // namespace plain

plain::Scene g_floor;
std::vector<char> g_floorBlock;

void BM_PlainFloor(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        ok = plain::Read("bench.M3D", &g_floor, g_floorBlock) && ok;
        benchmark::DoNotOptimize(g_floor.vertices.data());
        benchmark::ClobberMemory();
    }
    if (!ok)
        state.SkipWithError("the floor could not read the scene");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_textBytes));
}

// Sizes the floor's arrays from the scene the reader loads and holds the
// floor's values to the reader's: the same counts, and the same vertices,
// texture corners, normals, node placements and bounds.
bool FloorMatchesReader() {
    CEscena* s = LoadM3DScene("bench.M3D");
    if (!s) {
        std::printf("floor check: the reader loaded no scene\n");
        return false;
    }
    size_t nodes = 0, vertices = 0, uvs = 0, faces = 0;
    double vertexSum = 0, uvSum = 0, normalSum = 0, placementSum = 0;
    std::vector<const CNodo3D*> meshNodes;
    for (const CNodo3D* n = s->first; n; n = n->next) {
        if (n->GetObjectType() != OBJ3D_MALLATRI)
            continue;
        const auto* mesh = static_cast<const CMallaTri*>(n->object);
        ++nodes;
        vertices += size_t(mesh->GetVertexCount());
        uvs += size_t(mesh->GetUVCount());
        faces += size_t(mesh->GetTriangleCount());
        for (int i = 0; i < mesh->GetVertexCount(); ++i) {
            const V3D v = mesh->GetVertex(i);
            vertexSum += double(v.x) + 2.0 * v.y + 3.0 * v.z;
        }
        for (int i = 0; i < mesh->GetUVCount(); ++i)
            uvSum += double(mesh->uvs[i][0]) + 2.0 * mesh->uvs[i][1];
        for (int f = 0; f < mesh->GetTriangleCount(); ++f)
            for (int j = 0; j < 3; ++j) {
                const V3D& v = mesh->GetTriangle(f).normals[j];
                normalSum += double(j + 1) * (double(v.x) + 2.0 * v.y + 3.0 * v.z);
            }
        placementSum += double(n->position.x) + 2.0 * n->position.y + 3.0 * n->position.z +
                        std::fabs(n->restWorldRotation.w) + n->bindInverse.m[12] + n->bindInverse.m[13];
    }
    const BBox3D bounds = s->bounds;
    delete s;
    GetGlobalMaterialList().DeleteAll();

    g_floor.vertices.assign(vertices * 3, 0);
    g_floor.uvs.assign(uvs * 2, 0);
    g_floor.faces.assign(faces * 6, 0);
    g_floor.normals.assign(faces * 9, 0);
    g_floor.nodes.assign((nodes + 16) * plain::kNodeFloats, 0);
    g_floor.values.assign(g_textBytes / 16, 0);
    g_floor.ints.assign(g_textBytes / 16, 0);
    g_floor.flags.assign(g_textBytes / 16, 0);
    g_floor.names.assign(g_textBytes / 16, 0);
    g_floorBlock.assign(96 * 1024, 0);
    if (!plain::Read("bench.M3D", &g_floor, g_floorBlock)) {
        std::printf("floor check: the floor could not read the scene\n");
        return false;
    }
    const plain::Scene& f = g_floor;
    double fVertex = 0, fUV = 0, fNormal = 0, fPlacement = 0;
    for (size_t i = 0; i < f.vertexCount; ++i)
        fVertex += double(f.vertices[i * 3]) + 2.0 * f.vertices[i * 3 + 1] + 3.0 * f.vertices[i * 3 + 2];
    for (size_t i = 0; i < f.uvCount; ++i)
        fUV += double(f.uvs[i * 2]) + 2.0 * f.uvs[i * 2 + 1];
    for (size_t i = 0; i < f.faceCount * 3; ++i)
        fNormal += double(i % 3 + 1) *
                   (double(f.normals[i * 3]) + 2.0 * f.normals[i * 3 + 1] + 3.0 * f.normals[i * 3 + 2]);
    for (size_t i = 0; i < f.nodeCount; ++i) {
        const float* n = &f.nodes[i * plain::kNodeFloats];
        fPlacement += double(n[0]) + 2.0 * n[1] + 3.0 * n[2] + std::fabs(n[6]) + n[19] + n[20];
    }
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); };
    const bool counts = f.nodeCount == nodes && f.vertexCount == vertices && f.uvCount == uvs && f.faceCount == faces;
    const bool values = near(vertexSum, fVertex) && near(uvSum, fUV) && near(normalSum, fNormal) &&
                        near(placementSum, fPlacement) && near(bounds.min.x, f.bounds[0]) &&
                        near(bounds.min.y, f.bounds[1]) && near(bounds.min.z, f.bounds[2]) &&
                        near(bounds.max.x, f.bounds[3]) && near(bounds.max.y, f.bounds[4]) &&
                        near(bounds.max.z, f.bounds[5]);
    std::printf("floor check: %zu meshes, %zu vertices, %zu texture corners, %zu faces; %zu numbers, %zu flags "
                "and %zu name bytes besides: %s\n",
                nodes, vertices, uvs, faces, f.valueCount + f.intCount, f.flagCount, f.nameBytes,
                counts && values ? "the reader's counts and values" : "DIFFERENT from the reader's");
    if (!(counts && values))
        std::printf("  reader %zu %zu %zu %zu %.9g %.9g %.9g %.9g, floor %zu %zu %zu %zu %.9g %.9g %.9g %.9g\n", nodes,
                    vertices, uvs, faces, vertexSum, uvSum, normalSum, placementSum, f.nodeCount, f.vertexCount,
                    f.uvCount, f.faceCount, fVertex, fUV, fNormal, fPlacement);
    return counts && values;
}

BENCHMARK(BM_TextScene)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainTokenizer)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainFloor)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_BinaryScene)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

bool Save(const char* name, const std::string& bytes) {
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::Scene scene = m3dw::SampleLarge(10u << 20);
    std::string text = m3dw::Write(scene, {false, true, "TXT"});
    std::string binary = m3dw::Write(scene, {true, false, "TXT"});
    g_textBytes = text.size();
    g_binaryBytes = binary.size();
    if (!Save("bench.M3D", text) || !Save("bench_bin.M3D", binary))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (!FloorMatchesReader())
        std::printf("warning: the plain floor's scene differs from the reader's\n");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double t = reporter.Fastest("BM_TextScene"), p = reporter.Fastest("BM_PlainTokenizer");
    double b = reporter.Fastest("BM_BinaryScene");
    const double fl = reporter.Fastest("BM_PlainFloor");
    if (t > 0 && p > 0) {
        double mb = double(g_textBytes) / (1 << 20);
        double r = p / t;
        std::printf("text scene %.1f MB: reader %.1f MB/s, plain tokenizer %.1f MB/s, ratio %.2f (target >= 0.3) %s\n",
                    mb, mb / t, mb / p, r, r >= 0.3 ? "ok" : "MISSED");
        if (fl > 0)
            std::printf("text scene floor: %.1f MB/s (%.2f of the plain tokenizer; the values read and the scene's "
                        "arithmetic done plainly into flat arrays), reader %.2f x the floor\n",
                        mb / fl, p / fl, t / fl);
    }
    const double tm = reporter.Median("BM_TextScene"), fm = reporter.Median("BM_PlainFloor");
    if (tm > 0 && fm > 0)
        std::printf("text scene reader / its floor: %.2f in the medians of the runs (at most 1.5) %s\n", tm / fm,
                    tm / fm <= 1.5 ? "ok" : "MISSED");
    if (b > 0)
        std::printf("binary twin %.1f MB: reader %.1f MB/s, %.1f x the text read time\n",
                    double(g_binaryBytes) / (1 << 20), double(g_binaryBytes) / (1 << 20) / b, t > 0 ? t / b : 0.0);
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
