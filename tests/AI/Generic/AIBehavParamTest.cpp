// AI parameter sections: declaring twice, unclamped values, index and name
// look-ups with their script forms, case-sensitive names, the missing-name
// log line, a renamed parameter and the level reset.
#include "AI/Generic/AIBehavParam.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the AI parameter table through its manager singleton, first by direct C++ calls and then
// through the entry points scripts use. The fixture's Sink collects debug text in log, so a test
// can compare what a look-up printed as well as what it returned. Sections live in the manager,
// which GetInstance makes on demand and TearDown destroys, so one test's sections do not reach the
// next.
class BehavParamTest : public ::testing::Test {
protected:
    // The sink is a static function, so the fixture travels as its user pointer and Sink casts it
    // back. TearDown must take it out again, or later debug output would be written into a
    // destroyed fixture.
    void SetUp() override { SetDebugSink(&BehavParamTest::Sink, this); }
    void TearDown() override {
        cAIBehavParamManager::Destroy();
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<BehavParamTest*>(user)->log.push_back(text);
    }
    // Fetched anew on each use: the first test destroys the manager and then goes on through M(),
    // where a kept reference would dangle.
    cAIBehavParamManager& M() { return *cAIBehavParamManager::GetInstance(); }
    std::vector<std::string> log;
};

TEST_F(BehavParamTest, SectionsAndParameters) {
    M().SetBehavParamValue("Guards", "HearingDetectionRadius", 500, 0, 1000);
    M().SetBehavParamValue("Guards", "HearingDetectionRadius", 2000, 10, 100); // again: overwritten, not clamped
    M().SetBehavParamValue("Guards", "Speed", 3, 0, 5);
    cAIBehavParamContainer* c = M().GetBehavParamContainer("Guards");
    ASSERT_NE(c, nullptr);
    int num = 0;
    // Three declarations give two parameters, because the second "HearingDetectionRadius"
    // overwrites the first in its place.
    EXPECT_TRUE(c->AccessInt("NumParams", &num, false));
    EXPECT_EQ(num, 2);
    const cAIBehavParam* p = c->GetParamAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName(), "HearingDetectionRadius");
    EXPECT_EQ(p->m_value, 2000.0f);
    EXPECT_EQ(p->m_min, 10.0f);
    EXPECT_EQ(p->m_max, 100.0f);
    // Valid indices are 0 and 1 here, so 2 is the first one past the end.
    EXPECT_EQ(c->GetParamAt(2), nullptr);
    EXPECT_EQ(c->GetParamAt(-1), nullptr);

    struct Case {
        const char* section;
        const char* name;
        float value;
        bool has;
        bool logs;
    };
    const Case cases[] = {
        {"Guards", "Speed", 3, true, false},
        {"Guards", "hearingdetectionradius", 0, false, true}, // names are case-sensitive
        {"guards", "Speed", 0, false, false},                 // a missing section is silent
        {"Nobody", "Speed", 0, false, false},
    };
    for (const Case& k : cases) {
        // Emptied for each row so the comparison below sees only what this row's two look-ups
        // printed; GetFloat and HasParam together may add one line at most.
        log.clear();
        EXPECT_EQ(M().GetFloat(k.section, k.name), k.value) << k.section << "/" << k.name;
        EXPECT_EQ(M().HasParam(k.section, k.name), k.has) << k.section << "/" << k.name;
        EXPECT_EQ(log, k.logs ? std::vector<std::string>{std::string("Param ") + k.name + " not found"}
                              : std::vector<std::string>{})
            << k.section << "/" << k.name;
    }

    // A script renaming a parameter leaves the table's key intact.
    const char* renamed = "Other";
    EXPECT_TRUE(c->GetParam("Speed")->AccessString("Name", &renamed, true));
    // The look-up still goes by the key given at declaration, while GetName reports the new name.
    EXPECT_EQ(M().GetFloat("Guards", "Speed"), 3.0f);
    EXPECT_STREQ(c->GetParamAt(1)->GetName(), "Other");

    // The level reset drops every section.
    cAIBehavParamManager::Destroy();
    EXPECT_FALSE(cAIBehavParamManager::Exists());
    EXPECT_EQ(M().GetBehavParamContainer("Guards"), nullptr);
}

TEST_F(BehavParamTest, ScriptMethods) {
    M().SetBehavParamValue("S", std::string(127, 'a').c_str(), 7, 0, 10);
    cAIBehavParamContainer* c = M().GetBehavParamContainer("S");
    std::vector<cBaseScriptType*> pushed;
    // The hook below has no captures, so it can reach the local vector only through a static
    // pointer.
    static std::vector<cBaseScriptType*>* out;
    out = &pushed;
    // Each letter describes one pushed value, and here each is read as a script object pointer.
    // The return value is the number of results.
    ScriptHooks().pushResults = [](lua_State*, const char* letters, va_list values) {
        for (const char* l = letters; *l; ++l)
            out->push_back(va_arg(values, cBaseScriptType*));
        return int(std::strlen(letters));
    };
    // Runs one script method with a single text or number argument. A null answer means either
    // that nothing was pushed or that a null object was.
    auto call = [&](const char* method, const char* text, float number, bool isText) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        if (isText)
            w.WriteString(text);
        else
            w.WriteFloat(number);
        pushed.clear();
        c->CallFunction(method, &args, nullptr);
        return pushed.empty() ? nullptr : pushed[0];
    };
    EXPECT_EQ(c->CallFunction("GetParamAt", nullptr, nullptr), 1);
    EXPECT_EQ(c->CallFunction("GetParam", nullptr, nullptr), 1);
    // A fractional index is cut to a whole one, so 0.5 reads parameter 0.
    EXPECT_EQ(call("GetParamAt", nullptr, 0.5f, false), c->GetParamAt(0));
    EXPECT_EQ(call("GetParamAt", nullptr, 1, false), nullptr);
    EXPECT_EQ(call("GetParamAt", nullptr, -3, false), nullptr);
    // A name longer than 127 characters is cut, and the cut name found.
    EXPECT_EQ(call("GetParam", std::string(200, 'a').c_str(), 0, true), c->GetParamAt(0));
    EXPECT_EQ(call("GetParam", "b", 0, true), nullptr);
    EXPECT_EQ(call("GetParam", nullptr, 1, false), nullptr); // wrong letter
    // Removed before the test returns, since the hook writes into a vector that ends with it.
    ScriptHooks().pushResults = nullptr;

    double value = 0;
    EXPECT_TRUE(c->GetParamAt(0)->AccessFloat("value", &value, false));
    EXPECT_EQ(value, 7.0);
    EXPECT_STREQ(c->GetParamAt(0)->GetDescription(), "AI Behaviour Param");
    EXPECT_STREQ(c->GetDescription(), "AI Behaviour Param Container");
}

} // namespace
