// Spline curves: the segments' ends, middles and clamping, the closed loop,
// the rules for missing attributes and a file that cannot be read.
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/BSpline.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace spline_test {

// A scratch folder made current, in loose-file mode.
struct ScratchFolder {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array, and its result
    // is copied into path before that array goes out of scope. The old folder is read before
    // chdir, since the destructor needs it to get back.
    ScratchFolder() {
        char t[] = "/tmp/splineXXXXXX";
        path = mkdtemp(t);
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(path.c_str()), 0);
        MountGamePacks("", "");
        // The tests use bare names such as path.xml, so a cached entry from an earlier folder
        // could answer for the same name in this one.
        XML::FlushXmlFileCache();
    }
    ~ScratchFolder() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        // The process leaves the folder before it is removed; path is absolute, so the removal
        // works from any current folder.
        EXPECT_EQ(chdir(old), 0);
        EXPECT_EQ(system(("rm -rf " + path).c_str()), 0);
    }
    // The ASSERT here returns from Write alone, so a failed open is reported but the calling test
    // goes on.
    void Write(const char* name, const std::string& text) {
        FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string path;
    char old[4096];
};

void ExpectNear(const V3D& a, const V3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

V3D At(const BSpline& s, float t) {
    V3D v;
    s.Evaluate(&v, t);
    return v;
}

void LogSink(DebugChannel, const char* text, void* user) {
    static_cast<std::string*>(user)->append(text);
}

} // namespace spline_test

using namespace spline_test;

TEST(BSpline, SegmentEndsMiddlesClampingAndTheClosedLoop) {
    const BSpline::Knot a{V3D(0, 0, 0), V3D(-1, 0, 0), V3D(1, 2, 0)};
    const BSpline::Knot b{V3D(4, 0, 0), V3D(3, 2, 0), V3D(5, -2, 0)};
    const BSpline::Knot c{V3D(8, 0, 4), V3D(7, 0, 2), V3D(9, 0, 6)};
    BSpline two;
    const BSpline::Knot ab[2] = {a, b};
    ASSERT_TRUE(two.Build(ab, 2, false));
    // An open curve has one segment fewer than knots, and a closed one has as many segments as
    // knots.
    EXPECT_EQ(two.GetSegmentCount(), 1);
    ExpectNear(At(two, 0), a.point, "two knots at 0");
    ExpectNear(At(two, 1), b.point, "two knots at 1");
    // At the middle of a cubic Bezier segment the weights are 1/8, 3/8, 3/8 and 1/8. The in and
    // out values enter as positions of their own, not as offsets from the knot.
    ExpectNear(At(two, 0.5f), (1.0f / 8) * (a.point + 3 * a.out + 3 * b.in + b.point), "two knots at 0.5");
    ExpectNear(At(two, -3), a.point, "below 0");
    ExpectNear(At(two, 7), b.point, "above 1");

    BSpline three;
    const BSpline::Knot abc[3] = {a, b, c};
    ASSERT_TRUE(three.Build(abc, 3, false));
    EXPECT_EQ(three.GetSegmentCount(), 2);
    // The segments share the range 0 to 1 equally, so with two of them 0.5 is the joint and 0.25
    // is the middle of the first, which must match the two-knot curve at its own 0.5.
    ExpectNear(At(three, 0.5f), b.point, "three knots at 0.5");
    ExpectNear(At(three, 0.25f), At(two, 0.5f), "three knots at 0.25");
    ExpectNear(At(three, 1), c.point, "three knots at 1");

    BSpline closed;
    ASSERT_TRUE(closed.Build(abc, 3, true));
    EXPECT_EQ(closed.GetSegmentCount(), 3);
    // The third segment leads from c back to a, so 1 lands on the first knot again and each joint
    // lies a third further on.
    ExpectNear(At(closed, 1), a.point, "closed at 1");
    ExpectNear(At(closed, 1.0f / 3), b.point, "closed at a third");

    BSpline single, empty;
    // Build accepts one knot or none, even with a null array, and Evaluate must then still write a
    // result.
    ASSERT_TRUE(single.Build(&c, 1, false));
    ASSERT_TRUE(empty.Build(nullptr, 0, false));
    ExpectNear(At(single, 0.7f), c.point, "one knot: its point");
    ExpectNear(At(empty, 0.7f), V3D(0, 0, 0), "no knots: the origin");
}

TEST(BSpline, FileReadingMissingAttributesAndUnreadableFiles) {
    ScratchFolder folder;
    std::string log;
    // The sink holds the address of a local string, so it is taken off again before the test
    // returns.
    SetDebugSink(LogSink, &log);
    // KnotCount claims 9 and an unrelated element sits between the knots, yet the three Knot
    // elements alone decide the result: two segments.
    folder.Write("path.xml", "<Spline KnotCount=\"9\" Closed=\"false\">"
                             "<Knot point=\"(0,0,0)\" in=\"(0,0,0)\" out=\"(0,3,0)\"/>"
                             "<Other/>"
                             "<Knot point=\"(6,0,0)\" in=\"(6,3,0)\"/>"
                             "<Knot in=\"(9,9,9)\" out=\"(9,9,9)\"/></Spline>");
    // Starting from true shows that a successful load writes false itself.
    bool failed = true;
    BSpline* s = BSpline::ParseFromXML("path.xml", &failed);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(s->GetSegmentCount(), 2);
    // The second knot's missing "out" lies on its point; the third's missing point is the origin.
    ExpectNear(At(*s, 0.5f), V3D(6, 0, 0), "second knot");
    ExpectNear(At(*s, 1), V3D(0, 0, 0), "third knot without a point");
    // With the missing out taken as the knot's own point, the first segment's middle is ((0,0,0) +
    // (0,9,0) + (18,9,0) + (6,0,0)) / 8 = (3, 2.25, 0).
    ExpectNear(At(*s, 0.25f), (1.0f / 8) * (V3D(0, 0, 0) + 3 * V3D(0, 3, 0) + 3 * V3D(6, 3, 0) + V3D(6, 0, 0)),
               "first middle");
    // The parsed curve belongs to the caller.
    delete s;
    EXPECT_NE(log.find("BSpline: ParseFromXML (path.xml)"), std::string::npos) << log;

    folder.Write("none.xml", "<Curve/>");
    // Null comes back both here and after an error, so a caller has to look at the flag to tell
    // the two apart.
    EXPECT_EQ(BSpline::ParseFromXML("none.xml", &failed), nullptr);
    EXPECT_FALSE(failed) << "a document without a curve is not an error";

    folder.Write("broken.xml", "<Spline>\n<Knot point=\"(1,1,1)\"/>\n<Knot point=\"(2,2,2)/></Spline>");
    log.clear();
    EXPECT_EQ(BSpline::ParseFromXML("broken.xml", &failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_NE(log.find("ERROR : BSpline: broken.xml: "), std::string::npos) << log;
    EXPECT_NE(log.find(" at line 3"), std::string::npos) << log;

    EXPECT_EQ(BSpline::ParseFromXML("missing.xml", &failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_NE(log.find("ERROR : BSpline: missing.xml could not be read"), std::string::npos) << log;
    SetDebugSink(nullptr, nullptr);
}
