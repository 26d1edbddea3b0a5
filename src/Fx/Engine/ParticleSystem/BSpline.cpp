/*
 * Loads a cubic curve from XML and finds points along it. ParseFromXML runs the reader, which
 * calls ReadSpline for a "Spline" element, and that calls ReadKnot for its "Knot" children. Both
 * handlers share one SplineRead, where the knots pile up until Build turns them into segments.
 * Evaluate then works from the finished segments alone, so the knots can be dropped after Build.
 */
#include "Fx/Engine/ParticleSystem/BSpline.h"

#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct SplineRead {
    // Owned through a plain pointer that nothing here frees by itself: ParseFromXML either returns
    // it or deletes it.
    BSpline* current = nullptr;
    std::vector<BSpline::Knot> knots;
};

int ReadKnot(XML::Element& element, void* data) {
    SplineRead* r = static_cast<SplineRead*>(data);
    BSpline::Knot k;
    ParseV3D(&k.point, element.GetAttribute("point", nullptr));
    // A missing handle lies on the knot itself.
    k.in = k.point;
    k.out = k.point;
    ParseV3D(&k.in, element.GetAttribute("in", nullptr));
    ParseV3D(&k.out, element.GetAttribute("out", nullptr));
    r->knots.push_back(k);
    static const XML::HandlerEntry none[1] = {};
    return element.ParseChildren(none, nullptr);
}

int ReadSpline(XML::Element& element, void* data) {
    SplineRead* r = static_cast<SplineRead*>(data);
    element.GetAttributeInt("KnotCount", nullptr, 0);
    const bool closed = element.GetAttributeBool("Closed", nullptr, false);
    r->knots.clear();
    // The table is passed without a count, so the second entry stays empty to mark its end.
    XML::HandlerEntry table[2] = {};
    table[0].Set("Knot", ReadKnot, r);
    const int status = element.ParseChildren(table, r);
    if (status != XML_STATUS_OK)
        return status;
    BSpline* curve = new (std::nothrow) BSpline;
    if (!curve)
        return XML_STATUS_OK;
    curve->Build(r->knots.data(), int(r->knots.size()), closed);
    delete r->current;
    r->current = curve;
    return XML_STATUS_OK;
}

} // namespace

BSpline::~BSpline() {
    MemFree(m_segments);
}

BSpline* BSpline::ParseFromXML(const char* fileName, bool* failed) {
    if (failed)
        *failed = false;
    const char* name = fileName ? fileName : "";
    DebugPrintf("BSpline: ParseFromXML (%s)\n", name);
    XML::FileInputMemory input(name, nullptr);
    if (!input.IsOpen()) {
        DebugPrintf("ERROR : BSpline: %s could not be read\n", name);
        if (failed)
            *failed = true;
        return nullptr;
    }
    SplineRead read;
    XML::Reader reader(input);
    XML::HandlerEntry table[2] = {};
    table[0].Set("Spline", ReadSpline, &read);
    const int status = reader.Parse(table, &read);
    if (status != XML_STATUS_OK) {
        XML::ParseException error(reader.GetContext(), status);
        DebugPrintf("ERROR : BSpline: %s: %s at line %d, column %d\n", name, error.What(), error.GetLine(),
                    error.GetColumn());
        // A "Spline" completed before the error has already left its curve here, and the caller
        // will get null.
        delete read.current;
        if (failed)
            *failed = true;
        return nullptr;
    }
    return read.current;
}

bool BSpline::Build(const Knot* knots, int count, bool closed) {
    MemFree(m_segments);
    m_segments = nullptr;
    m_segmentCount = 0;
    // Kept apart from the segments because an open curve with a single knot has none, and Evaluate
    // then answers with this point.
    m_first = count > 0 ? knots[0].point : V3D(0, 0, 0);
    if (count <= 0)
        return true;
    // Room for one segment per knot: a closed curve has as many as knots.
    m_segments = static_cast<Segment*>(MEM_ALLOC(sizeof(Segment) * size_t(count), MEMORY_TYPE_Unknown));
    if (!m_segments)
        return false;
    // Four knots give four segments when closed and three when open. Only the closed curve's last
    // step wraps, with (3 + 1) % 4 = 0.
    const int last = closed ? count : count - 1;
    for (int i = 0; i < last; ++i) {
        const Knot& p = knots[i];
        const Knot& k = knots[(i + 1) % count];
        Segment& s = m_segments[m_segmentCount++];
        s.w[0] = p.point;
        s.w[1] = V3D(p.out.x * 3, p.out.y * 3, p.out.z * 3);
        s.w[2] = V3D(k.in.x * 3, k.in.y * 3, k.in.z * 3);
        s.w[3] = k.point;
    }
    return true;
}

V3D* BSpline::Evaluate(V3D* out, float t) const {
    if (m_segmentCount <= 0) {
        *out = m_first;
        return out;
    }
    t = std::min(std::max(t, 0.0f), 1.0f);
    const int n = m_segmentCount;
    const int i = std::min(std::max(int(t * float(n)), 0), n - 1);
    // With four segments, t = 0.6 falls in segment 2 and u is (0.6 - 0.5) * 4 = 0.4. At t = 1 the
    // index is held at 3, so u becomes 1 and the curve ends on its last point.
    const float u = (t - float(i) / float(n)) * float(n);
    const float v = 1.0f - u;
    // The usual factor 3 of the middle terms is missing here because Build has already put it into
    // w[1] and w[2].
    const float b[4] = {v * v * v, u * v * v, u * u * v, u * u * u};
    const Segment& s = m_segments[i];
    V3D r(0, 0, 0);
    for (int j = 0; j < 4; ++j) {
        r.x += s.w[j].x * b[j];
        r.y += s.w[j].y * b[j];
        r.z += s.w[j].z * b[j];
    }
    *out = r;
    return out;
}
