// Reader and writer of the physics stream format (see NxuStream.h).
//
// The reader walks whitespace-separated tokens. Before a count makes room it
// is held against what is left of the input (every number needs at least two
// bytes), so a damaged count can neither allocate a huge block nor read past
// the end.
#include "platform/physx/NxuStream.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a token text into a collection of meshes and one scene, and writes a collection back in
// the same format. Reading runs from the header through one record loop that hands each mesh or
// scene record to its own routine; all of them draw from one Reader and share its position and
// failure flag. The first failure sticks, so later reads do nothing and the caller gets an emptied
// collection with the first reason. Meshes must come before the scene that uses them, and actors
// before their joints, because references are checked against what has been read so far; the
// writer keeps that order.
const size_t kMaxToken = 1024;
// Measured on the decoded name. A name of 255 bytes that all need escaping takes 765 characters,
// which still fits kMaxToken.
const size_t kMaxName = 255;
// 4194304. This is only the outer bound; Reader::Count also weighs each count against the bytes
// left.
const NxU32 kMaxCount = 1u << 22;
// The limit on a number's size unless the caller of Real passes another; Pose does so for the
// rotation.
const double kMaxCoordinate = 1.0e8;

// ---------------------------------------------------------------- names

std::string EncodeName(const std::string& name) {
    // An empty name must still yield a token, or the reader would take the next field for the
    // name.
    if (name.empty())
        return "-";
    std::string out;
    for (unsigned char c : name) {
        // The byte is unsigned here, so values above 127 compare as large and are escaped. A name
        // that is just "-" becomes "%2D", which keeps it apart from the mark for the empty name,
        // and "%" itself becomes "%25".
        if (c > ' ' && c <= '~' && c != '%' && !(c == '-' && name.size() == 1)) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Answers -1 for anything that is no hex digit, which Name relies on to refuse bad escapes. Lower
// case is accepted too, although EncodeName writes upper case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// ---------------------------------------------------------------- reader

class Reader {
public:
    // The buffer is borrowed and must outlive the reader. It needs no closing zero, since every
    // step is bounded by m_end.
    Reader(const char* data, size_t size) : m_at(data), m_end(data + size) {}

    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }
    // Moves past trailing blanks first, so a final newline does not count as more data.
    bool AtEnd() {
        SkipBlanks();
        return m_at >= m_end;
    }
    size_t Left() const { return size_t(m_end - m_at); }

    // Keeps the first reason only, since later failures are mostly consequences of it. It returns
    // false so that callers can fail and leave in one statement. The format may use one %s at
    // most, and a long detail is cut to fit the text.
    bool Fail(const char* format, const char* detail = "") {
        if (!m_failed) {
            char text[256];
            std::snprintf(text, sizeof(text), format, detail);
            m_error = text;
        }
        m_failed = true;
        return false;
    }

    // Every other read goes through here, so the check of m_failed stops all reading after the
    // first failure.
    bool Token(std::string& out) {
        out.clear();
        if (m_failed)
            return false;
        SkipBlanks();
        const char* start = m_at;
        while (m_at < m_end && !IsBlank(*m_at)) {
            // Numbers are parsed from c_str(), where a zero byte would end the text early and let
            // "12", zero, "x" pass as 12.
            if (*m_at == 0)
                return Fail("a zero byte inside the data");
            ++m_at;
        }
        if (m_at == start)
            return Fail("the data ends early");
        // The number in the message is a literal and has to be changed together with kMaxToken;
        // the same holds for kMaxName in Name.
        if (size_t(m_at - start) > kMaxToken)
            return Fail("a token longer than %s bytes", "1024");
        out.assign(start, m_at);
        return true;
    }

    bool Keyword(const char* expected) {
        std::string t;
        if (!Token(t))
            return false;
        if (t != expected)
            return Fail("'%s' expected", expected);
        return true;
    }

    bool Name(std::string& out) {
        std::string t;
        if (!Token(t))
            return false;
        out.clear();
        // Tested on the raw token, before escapes are undone, so "%2D" still gives the name "-".
        if (t == "-")
            return true;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%') {
                out += t[i];
                continue;
            }
            // Both digits must lie inside the token: in "a%2" the escape starts at 1, and 1 + 2 is
            // not below the size 3, so it is refused.
            int hi = i + 2 < t.size() ? HexDigit(t[i + 1]) : -1, lo = i + 2 < t.size() ? HexDigit(t[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return Fail("a bad escape in the name '%s'", t.c_str());
            out += char(hi * 16 + lo);
            i += 2;
        }
        if (out.size() > kMaxName)
            return Fail("a name longer than %s bytes", "255");
        return true;
    }

    bool Integer(long long lo, long long hi, long long& out) {
        std::string t;
        if (!Token(t))
            return false;
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so a stale value would refuse a good
        // number. The test of *end refuses leftovers such as "12x"; in base 10 "0x10" fails the
        // same way.
        errno = 0;
        long long v = std::strtoll(t.c_str(), &end, 10);
        if (errno || !end || *end || v < lo || v > hi)
            return Fail("a bad integer '%s'", t.c_str());
        out = v;
        return true;
    }
    // An index into a list of count items.
    bool Ref(long long lowest, size_t count, int& out, const char* what) {
        // With three actors read, 0 to 2 are accepted, and -1 only when lowest is -1. An empty
        // list refuses every index from 0 up.
        long long v = 0;
        if (!Integer(-1, 0x7FFFFFFF, v))
            return false;
        if (v < lowest || v >= static_cast<long long>(count))
            return Fail("%s", what);
        out = int(v);
        return true;
    }
    // The cast loses nothing only while lo to hi fits T, so the caller must choose the range to
    // match the target field.
    template <class T> bool Int(long long lo, long long hi, T& out) {
        long long v = 0;
        if (!Integer(lo, hi, v))
            return false;
        out = T(v);
        return true;
    }

    bool Real(NxReal& out, double limit = kMaxCoordinate) {
        std::string t;
        if (!Token(t))
            return false;
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // strtod also accepts "nan" and "inf". The finite test is needed for the first, because a
        // comparison of NaN with the limit is false and would let it through.
        if (!end || *end || !std::isfinite(v) || std::fabs(v) > limit)
            return Fail("a bad number '%s'", t.c_str());
        out = NxReal(v);
        return true;
    }
    bool Vec(NxVec3& v) { return Real(v.x) && Real(v.y) && Real(v.z); }
    // Takes twelve tokens, nine for the rotation and three for the position. Rotation entries are
    // held to 1000 either way, but nothing checks that they form a true rotation.
    bool Pose(NxMat34& pose) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (!Real(pose.M.m[r][c], 1.0e3))
                    return false;
        return Vec(pose.t);
    }
    // A count of items of the given number of tokens each must fit what is left.
    bool Count(NxU32& out, size_t tokensEach) {
        if (!Int(0, kMaxCount, out))
            return false;
        // Each token still to come needs a blank and at least one character, hence the 2: 1000
        // vertices of 3 tokens need 6000 bytes. The product is widened to 64 bits before it is
        // multiplied.
        if (uint64_t(out) * tokensEach * 2 > Left())
            return Fail("a count beyond the data");
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void SkipBlanks() {
        while (m_at < m_end && IsBlank(*m_at))
            ++m_at;
    }

    const char* m_at;
    const char* m_end;
    bool m_failed = false;
    std::string m_error;
};

// A null materials pointer means the record kind has no materials flag, so none is read. On
// failure the outputs may be partly filled, and the caller drops them.
bool ReadMesh(Reader& r, std::string& name, std::vector<NxVec3>& points, std::vector<NxU32>& triangles,
              std::vector<NxU16>* materials) {
    NxU32 vertices = 0, count = 0;
    int hasMaterials = 0;
    if (!r.Name(name) || !r.Count(vertices, 3) || !r.Count(count, 3))
        return false;
    if (materials && !r.Int(0, 1, hasMaterials))
        return false;
    // Count tested each list alone; together they must fit as well, before anything is allocated.
    // For 8 vertices and 12 triangles that is 48 + 72 = 120 bytes, or 48 + 96 = 144 with
    // materials.
    if (uint64_t(vertices) * 3 * 2 + uint64_t(count) * (hasMaterials ? 4 : 3) * 2 > r.Left())
        return r.Fail("a mesh larger than the data");
    points.resize(vertices);
    for (NxVec3& p : points)
        if (!r.Vec(p))
            return false;
    triangles.resize(size_t(count) * 3);
    for (NxU32& i : triangles) {
        if (!r.Int(0, 0x7FFFFFFF, i))
            return false;
        // Each stored index names a point of this mesh. A mesh with triangles but no vertices
        // fails at its first index.
        if (i >= vertices)
            return r.Fail("a triangle index beyond the vertices of '%s'", name.c_str());
    }
    // The flag can be set only when materials is not null, so the pointer may be used here.
    if (hasMaterials) {
        materials->resize(count);
        for (NxU16& m : *materials)
            if (!r.Int(0, 0xFFFF, m))
                return false;
    }
    return true;
}

// Reads the fields common to all kinds first and then those of the kind, so an unknown kind is
// reported only after its pose. Fields the kind does not use keep their defaults.
bool ReadShape(Reader& r, const NxuPhysicsCollection& c, NxuShape& s) {
    std::string kind;
    if (!r.Keyword("shape") || !r.Token(kind))
        return false;
    if (!r.Int(0, 0xFFFF, s.material) || !r.Int(0, 31, s.group) || !r.Pose(s.localPose))
        return false;
    if (kind == "sphere") {
        s.type = NX_SHAPE_SPHERE;
        return r.Real(s.radius);
    }
    if (kind == "box") {
        s.type = NX_SHAPE_BOX;
        return r.Vec(s.dimensions);
    }
    if (kind == "capsule") {
        s.type = NX_SHAPE_CAPSULE;
        return r.Real(s.radius) && r.Real(s.height);
    }
    if (kind == "convex") {
        s.type = NX_SHAPE_CONVEX;
        // Only meshes read before this point count, so a mesh record after the scene cannot be
        // named by it.
        return r.Ref(0, c.convexMeshes.size(), s.mesh, "a shape names a missing convex mesh");
    }
    if (kind == "mesh") {
        s.type = NX_SHAPE_MESH;
        return r.Ref(0, c.triangleMeshes.size(), s.mesh, "a shape names a missing triangle mesh");
    }
    return r.Fail("an unknown shape kind '%s'", kind.c_str());
}

// Fills c.scene in place and succeeds only at "end". What a failed read leaves behind is cleared
// by NxuReadCollection.
bool ReadScene(Reader& r, NxuPhysicsCollection& c) {
    NxuScene& s = c.scene;
    if (!r.Name(s.name))
        return false;
    std::string t;
    while (r.Token(t)) {
        if (t == "end")
            return true;
        if (t == "material") {
            NxuMaterial m;
            if (!r.Int(0, 0xFFFF, m.index) || !r.Real(m.desc.dynamicFriction) || !r.Real(m.desc.staticFriction) ||
                !r.Real(m.desc.restitution))
                return false;
            s.materials.push_back(m);
        } else if (t == "actor") {
            NxuActor a;
            NxU32 shapes = 0;
            // A shape has at least 16 tokens: the word "shape", kind, material, group and twelve
            // for the pose. Its size fields come on top, so 16 is a lower bound that never refuses
            // a good count.
            if (!r.Name(a.name) || !r.Real(a.mass) || !r.Pose(a.globalPose) || !r.Count(shapes, 16))
                return false;
            a.shapes.resize(shapes);
            for (NxuShape& sh : a.shapes)
                if (!ReadShape(r, c, sh))
                    return false;
            s.actors.push_back(std::move(a));
        } else if (t == "joint") {
            NxuJoint j;
            // Joints refer to actors by their position in the list. Only the first side may be -1.
            if (!r.Ref(-1, s.actors.size(), j.actor[0], "a joint names a missing actor") ||
                !r.Ref(0, s.actors.size(), j.actor[1], "a joint names a missing actor"))
                return false;
            if (!r.Int(0, 0xFFFFFFFFll, j.flags))
                return false;
            // The order of these six vectors is part of the format and must match the joint loop
            // in NxuWriteCollection.
            for (NxVec3* v : {&j.localAnchor[0], &j.localAnchor[1], &j.localNormal[0], &j.localNormal[1],
                              &j.localAxis[0], &j.localAxis[1]})
                if (!r.Vec(*v))
                    return false;
            s.joints.push_back(j);
        } else if (t == "cloth") {
            NxuCloth cl;
            if (!r.Name(cl.name))
                return false;
            if (!r.Ref(0, c.clothMeshes.size(), cl.mesh, "a cloth names a missing cloth mesh"))
                return false;
            if (!r.Pose(cl.globalPose) || !r.Real(cl.thickness) || !r.Real(cl.density) ||
                !r.Int(0, 0xFFFFFFFFll, cl.flags))
                return false;
            s.cloths.push_back(std::move(cl));
        } else {
            return r.Fail("an unknown scene record '%s'", t.c_str());
        }
    }
    // Reached only when Token failed, which includes data that ends before "end"; the reason is
    // already recorded.
    return false;
}

// ---------------------------------------------------------------- writer

void Put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(std::string& out, const char* format, ...) {
    // names may be escaped to three bytes each: measure before writing
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        // vsnprintf also writes a closing zero, so room for it is made here and taken away again
        // after the write.
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(&out[at], size_t(n) + 1, format, again);
        out.resize(at + size_t(n));
    }
    va_end(again);
}
// The leading blank separates the number from the token before it. Nine significant digits are
// enough to bring any 32-bit float back unchanged.
void PutReal(std::string& out, NxReal v) {
    Put(out, " %.9g", double(v));
}
void PutVec(std::string& out, const NxVec3& v) {
    PutReal(out, v.x), PutReal(out, v.y), PutReal(out, v.z);
}
void PutPose(std::string& out, const NxMat34& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            PutReal(out, p.M.m[r][c]);
    PutVec(out, p.t);
}
void PutMesh(std::string& out, const std::vector<NxVec3>& points, const std::vector<NxU32>& triangles,
             const std::vector<NxU16>* materials) {
    for (const NxVec3& p : points) {
        PutVec(out, p);
        out += '\n';
    }
    // Indices left over after the last full triple are not written, in step with the header's size
    // / 3: seven indices give two triangles in both places.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        Put(out, " %u %u %u\n", triangles[i], triangles[i + 1], triangles[i + 2]);
    // The same condition as the 0 or 1 in the header. The list should hold one entry per triangle,
    // since ReadMesh takes exactly that many.
    if (materials && !materials->empty()) {
        for (NxU16 m : *materials)
            Put(out, " %u", unsigned(m));
        out += '\n';
    }
}

// The description only points into the vectors, so it holds while the mesh lives and its lists are
// not resized. Empty lists give null pointers.
template <class Desc> void FillSimple(Desc& d, const std::vector<NxVec3>& points, const std::vector<NxU32>& triangles) {
    d.numVertices = NxU32(points.size());
    d.numTriangles = NxU32(triangles.size() / 3);
    d.pointStrideBytes = sizeof(NxVec3);
    d.triangleStrideBytes = 3 * sizeof(NxU32);
    d.points = points.empty() ? nullptr : points.data();
    d.triangles = triangles.empty() ? nullptr : triangles.data();
}

} // namespace

NxTriangleMeshDesc NxuTriangleMesh::Desc() const {
    NxTriangleMeshDesc d;
    FillSimple(d, points, triangles);
    if (!materials.empty())
        d.materialIndices = materials.data(), d.materialIndexStride = sizeof(NxU16);
    return d;
}

NxConvexMeshDesc NxuConvexMesh::Desc() const {
    NxConvexMeshDesc d;
    FillSimple(d, points, triangles);
    return d;
}

NxClothMeshDesc NxuClothMesh::Desc() const {
    NxClothMeshDesc d;
    FillSimple(d, points, triangles);
    return d;
}

bool NxuReadCollection(const char* data, size_t size, NxuPhysicsCollection& out, std::string* error) {
    // Cleared at the start, so nothing from an earlier read mixes with this one. Null data is read
    // as an empty stream and fails at the header.
    out = NxuPhysicsCollection();
    Reader r(data ? data : "", data ? size : 0);
    int version = 0;
    // Any version but ours sets the failure flag, and the record loop below then never runs.
    if (r.Keyword("NXUSTREAM") && r.Int(1, 1000000, version) && version != NXU_STREAM_VERSION)
        r.Fail("stream version %s is not readable", std::to_string(version).c_str());
    std::string t;
    // AtEnd is asked before Token, because Token treats the end of the data as a failure. A stream
    // with only its header is valid and gives an empty collection.
    while (!r.Failed() && !r.AtEnd() && r.Token(t)) {
        if (t == "trianglemesh") {
            NxuTriangleMesh m;
            if (ReadMesh(r, m.name, m.points, m.triangles, &m.materials))
                out.triangleMeshes.push_back(std::move(m));
        } else if (t == "convexmesh") {
            NxuConvexMesh m;
            if (ReadMesh(r, m.name, m.points, m.triangles, nullptr))
                out.convexMeshes.push_back(std::move(m));
        } else if (t == "clothmesh") {
            NxuClothMesh m;
            if (ReadMesh(r, m.name, m.points, m.triangles, nullptr))
                out.clothMeshes.push_back(std::move(m));
        } else if (t == "scene") {
            // hasScene is set only after the whole scene was read, so it also serves to detect a
            // second one.
            if (out.hasScene)
                r.Fail("a second scene");
            else if (ReadScene(r, out))
                out.hasScene = true;
        } else {
            r.Fail("an unknown record '%s'", t.c_str());
        }
    }
    // The record routines report failure only through the reader, so this one test covers them
    // all.
    if (r.Failed()) {
        if (error)
            *error = r.Error();
        out = NxuPhysicsCollection();
        return false;
    }
    return true;
}

// Meshes are written before the scene because the reader checks the scene's mesh numbers against
// the lists it already holds.
std::string NxuWriteCollection(const NxuPhysicsCollection& c) {
    std::string out;
    Put(out, "NXUSTREAM %d\n", NXU_STREAM_VERSION);
    for (const NxuTriangleMesh& m : c.triangleMeshes) {
        Put(out, "trianglemesh %s %zu %zu %d\n", EncodeName(m.name).c_str(), m.points.size(), m.triangles.size() / 3,
            m.materials.empty() ? 0 : 1);
        PutMesh(out, m.points, m.triangles, &m.materials);
    }
    for (const NxuConvexMesh& m : c.convexMeshes) {
        Put(out, "convexmesh %s %zu %zu\n", EncodeName(m.name).c_str(), m.points.size(), m.triangles.size() / 3);
        PutMesh(out, m.points, m.triangles, nullptr);
    }
    for (const NxuClothMesh& m : c.clothMeshes) {
        Put(out, "clothmesh %s %zu %zu\n", EncodeName(m.name).c_str(), m.points.size(), m.triangles.size() / 3);
        PutMesh(out, m.points, m.triangles, nullptr);
    }
    if (!c.hasScene)
        return out;
    const NxuScene& s = c.scene;
    Put(out, "scene %s\n", EncodeName(s.name).c_str());
    for (const NxuMaterial& m : s.materials) {
        Put(out, "  material %u", unsigned(m.index));
        PutReal(out, m.desc.dynamicFriction), PutReal(out, m.desc.staticFriction), PutReal(out, m.desc.restitution);
        out += '\n';
    }
    // Picked by the number of the shape type, so the order of the words has to follow NxShapeType.
    static const char* const kKinds[] = {"plane", "sphere", "box", "capsule", "wheel", "convex", "mesh"};
    for (const NxuActor& a : s.actors) {
        Put(out, "  actor %s", EncodeName(a.name).c_str());
        PutReal(out, a.mass);
        PutPose(out, a.globalPose);
        Put(out, " %zu\n", a.shapes.size());
        for (const NxuShape& sh : a.shapes) {
            Put(out, "    shape %s %u %u", kKinds[int(sh.type) % 7], unsigned(sh.material), unsigned(sh.group));
            PutPose(out, sh.localPose);
            // The fields after the pose must come in the order ReadShape takes them, for a capsule
            // the radius and then the height.
            switch (sh.type) {
            case NX_SHAPE_BOX:
                PutVec(out, sh.dimensions);
                break;
            case NX_SHAPE_CAPSULE:
                PutReal(out, sh.radius), PutReal(out, sh.height);
                break;
            case NX_SHAPE_CONVEX:
            case NX_SHAPE_MESH:
                Put(out, " %d", sh.mesh);
                break;
            default:
                PutReal(out, sh.radius);
                break;
            }
            out += '\n';
        }
    }
    for (const NxuJoint& j : s.joints) {
        Put(out, "  joint %d %d %u", j.actor[0], j.actor[1], j.flags);
        for (const NxVec3* v : {&j.localAnchor[0], &j.localAnchor[1], &j.localNormal[0], &j.localNormal[1],
                                &j.localAxis[0], &j.localAxis[1]})
            PutVec(out, *v);
        out += '\n';
    }
    for (const NxuCloth& cl : s.cloths) {
        Put(out, "  cloth %s %d", EncodeName(cl.name).c_str(), cl.mesh);
        PutPose(out, cl.globalPose);
        PutReal(out, cl.thickness), PutReal(out, cl.density);
        Put(out, " %u\n", cl.flags);
    }
    // ReadScene accepts the scene only once it meets this word.
    out += "end\n";
    return out;
}
