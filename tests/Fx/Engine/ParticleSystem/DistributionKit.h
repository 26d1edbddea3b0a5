// Helpers of the birth distribution and direction tests: counting the
// shared generator's draws from a seed, and reading one element from text.
#pragma once

#include "Engine3d/Util/RandomState.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ptest {

constexpr uint32_t kSeed = 4242u;

// How many draws the call took from the shared generator (-1: more than 64).
inline int DrawsOf(const std::function<void()>& call) {
    ParticleRandomSeed(kSeed);
    call();
    const int32_t after = ParticleRandomGetState();
    RandomState r(kSeed);
    for (int n = 0; n <= 64; ++n) {
        if (r.GetState() == after)
            return n;
        r.Step();
    }
    return -1;
}

// Calls read(element) on the document's root element.
inline bool ReadElementText(const std::string& text, const std::function<void(XML::Element&)>& read) {
    struct Ctx {
        const std::function<void(XML::Element&)>* read;
    } ctx{&read};
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    XML::HandlerEntry table[2] = {};
    table[0].Set(
        nullptr,
        [](XML::Element& e, void* data) {
            (*static_cast<Ctx*>(data)->read)(e);
            return int(XML_STATUS_OK);
        },
        &ctx);
    return reader.Parse(table, &ctx) == XML_STATUS_OK;
}

class TextOut : public XML::OutputStream {
public:
    int Write(const void* buffer, int count) override {
        text.append(static_cast<const char*>(buffer), size_t(count));
        return count;
    }
    std::string text;
};

inline void ExpectV3D(const V3D& a, const V3D& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

} // namespace ptest
