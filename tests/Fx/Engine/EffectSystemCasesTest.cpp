// The effect system's edge cases and messages, the base step's timing table
// and the debug listing, with a scripted test type.
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Effects;

namespace {

// A global, because the factory is a plain function that can't hand a fixture to the effects it
// makes. It is null while no fixture is set up, and Log then drops the line.
std::vector<std::string>* g_journal = nullptr;
// The walk's trace ("step a", "end a") and a callback run inside each frame
// update; the callback's answer is the step's.
std::vector<std::string>* g_walk = nullptr;
std::function<bool(const std::string& name)> g_onFrame;

void Log(const std::string& line) {
    if (g_journal)
        g_journal->push_back(line);
}

// The test type behind "EFFECT_RAY": records its calls; its Begin fails on
// the text "fail", its frame update ends it on "end".
class Scripted : public CEffectBase {
public:
    // Both answers must fit the registry: the fixture installs the factory under 22, and the keys
    // in the tests find it by the text EFFECT_RAY.
    int GetType() const override { return 22; }
    const char* GetTypeName() const override { return "EFFECT_RAY"; }
    bool Init() override {
        LifeTime = kEffectForever;
        SlotTimeStep = kEffectForever;
        return true;
    }
    bool Begin(const char* params) override {
        CEffectBase::Begin(params);
        // Instances go back to a pool and are begun again, so an end asked for in one life must be
        // cleared before the next.
        endNext = false;
        return !(params && std::string(params) == "fail");
    }
    bool UpdateFrame(float) override {
        // Copied because the callback may end this very effect, and the text it was given must
        // outlast that.
        const std::string name = Name;
        if (g_walk)
            g_walk->push_back("step " + name);
        // The callback runs before endNext is looked at, so a request made during it still ends
        // the effect in this step.
        const bool goesOn = g_onFrame ? g_onFrame(name) : true;
        return goesOn && !endNext;
    }
    bool End() override {
        Log("End");
        // Traced ahead of the base's End, while Name still belongs to the life being ended.
        if (g_walk)
            g_walk->push_back("end " + Name);
        return CEffectBase::End();
    }
    bool SetParam(const char* command) override {
        if (std::string(command) == "end")
            endNext = true;
        return true;
    }
    bool GetParam(const char* query, char* answer) override {
        std::snprintf(answer, 256, "answer to %s", query);
        return true;
    }
    void Release() override { Log("Release"); }
    void ReleaseLast() override { Log("ReleaseLast"); }
    bool endNext = false;
};

CEffectBase* MakeScripted() {
    return new Scripted;
}

struct Sink {
    std::string text;
    // The user pointer carries the Sink given to SetDebugSink. Lines are joined without a
    // separator, so the messages must bring their own newline.
    static void Take(DebugChannel, const char* line, void* user) { static_cast<Sink*>(user)->text += line; }
};

struct DrawnLine {
    float x, y;
    unsigned colour;
    std::string text;
};
std::vector<DrawnLine>* g_drawn = nullptr;
void RecordText(float x, float y, unsigned colour, const char* text) {
    if (g_drawn)
        g_drawn->push_back({x, y, colour, text});
}

void SetText(const char* name, const char* value) {
    cGvar* g = FindGvar(name);
    ASSERT_NE(g, nullptr) << name;
    static_cast<cSGvar*>(g)->SetValue(value);
}

class EffectCases : public ::testing::Test {
protected:
    void SetUp() override {
        SetEffectTypeFactory(22, MakeScripted);
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        g_journal = &journal;
        SetDebugSink(Sink::Take, &log);
    }
    void TearDown() override {
        // The system goes first: effects it ends on the way out may still log or journal into
        // members of this fixture. The hooks are cleared afterwards, so none of them points at the
        // fixture once it is gone.
        CEffectSystem::DestroyInstance();
        SetDebugSink(nullptr, nullptr);
        SetEffectTypeFactory(22, nullptr);
        g_journal = nullptr;
    }
    bool Logged(const std::string& line) const { return log.text.find(line) != std::string::npos; }
    CEffectSystem* fx = nullptr;
    Sink log;
    std::vector<std::string> journal;
};

// Type and pool name, joined by the byte 0xB7. The literal is split because a hex escape takes in
// the hex digits that follow, and the B, e and a of Beam would count as digits.
const char* const kRay = "EFFECT_RAY\xB7" "Beam";

// One step of 1.0 with slot period 0.25 must catch up with four slot calls. In the last row eight
// steps of 0.125 reach 1.0: slots fall at 0.25, 0.5 and 0.75, and the life time ends the effect at
// 1.0 before a fourth. Both periods are exact in binary, so no rounding shifts the count.
TEST(EffectStep, TimingTable) {
    struct Case {
        const char* what;
        float slot, life, dt;
        int steps;
        int slotCalls;      // over all steps
        bool lastResult;
    } cases[] = {
        {"slot period 0", 0.0f, kEffectForever, 0.5f, 4, 0, true},
        {"negative slot period", -1.0f, kEffectForever, 0.5f, 4, 0, true},
        {"life time 0", 0.25f, 0.0f, 0.1f, 1, 0, false},
        {"one long step", 0.25f, kEffectForever, 1.0f, 1, 4, true},
        {"0.25/0.125 schedule", 0.25f, 1.0f, 0.125f, 8, 3, false},
    };
    struct Counter : CEffectBase {
        bool Init() override { return true; }
        bool UpdateStep(float) override {
            ++slots;
            return true;
        }
        void Release() override {}
        int slots = 0;
    };
    for (const Case& c : cases) {
        Counter e;
        e.Begin(nullptr);
        e.SlotTimeStep = c.slot;
        e.LifeTime = c.life;
        bool result = true;
        for (int i = 0; i < c.steps; ++i)
            result = e.Step(c.dt);
        EXPECT_EQ(e.slots, c.slotCalls) << c.what;
        EXPECT_EQ(result, c.lastResult) << c.what;
        // Without slots no time may pile up, or a period set later could start with a burst of
        // calls.
        if (c.slot <= 0) {
            EXPECT_EQ(e.SlotAccumulator, 0.0f) << c.what;
        }
    }
    // Lowering the life time to the slot time reached ends the next step.
    Counter e;
    e.Begin(nullptr);
    e.SlotTimeStep = 0.25f;
    e.LifeTime = kEffectForever;
    // 0.5 holds two periods of 0.25, so SlotTime reaches 0.5. The 0.01 step completes no further
    // slot; it returns false because SlotTime already equals the lowered life time.
    ASSERT_TRUE(e.Step(0.5f));
    EXPECT_FLOAT_EQ(e.SlotTime, 0.5f);
    e.LifeTime = 0.5f;
    EXPECT_FALSE(e.Step(0.01f));
}

TEST(EffectRegistry, FactoryTableAndNames) {
    CreateEffectTypeRegistry();
    // Types count from 1. Each must survive the round trip from number to name to number, and the
    // object made must report the same pair, since effects are asked for by name and built by
    // number.
    for (int type = 1; type <= kEffectTypeCount; ++type) {
        char name[24];
        WriteEffectTypeName(type, name);
        EXPECT_EQ(GetEffectTypeByName(name), type) << name;
        CEffectBase* e = CreateEffectByType(type);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_EQ(e->GetType(), type);
        EXPECT_STREQ(e->GetTypeName(), name);
        delete e;
    }
    SetEffectTypeFactory(22, MakeScripted);
    CEffectBase* ray = CreateEffectByType(22);
    EXPECT_NE(dynamic_cast<Scripted*>(ray), nullptr);
    delete ray;
    SetEffectTypeFactory(22, nullptr);
    ray = CreateEffectByType(22);
    EXPECT_NE(dynamic_cast<CEffectCommandLog*>(ray), nullptr) << "unset again: the stand-in";
    delete ray;
    DestroyEffectTypeRegistry();
}

TEST_F(EffectCases, ABeginThatFailsIsNotReportedAsLive) {
    fx->InitEffect(kRay, 1, nullptr);
    // The base Begin has already run when the failure is reported, so the system must still call
    // End and put the instance back. The pool holds just one, so the last Begin below depends on
    // that return.
    EXPECT_FALSE(fx->BeginEffect(kRay, "x", "fail"));
    EXPECT_TRUE(Logged("Effects CEffectSystem::BeginEffect - Effect can't Begin (EFFECT_RAY\xB7" "Beam)\n")) << log.text;
    EXPECT_EQ(journal, std::vector<std::string>({"End"}));
    EXPECT_EQ(fx->FindByName("x"), nullptr);
    EXPECT_EQ(fx->LiveCount(), 0u);
    int waiting = 0;
    ASSERT_TRUE(fx->PoolEffect(kRay, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 1) << "back in its pool";
    EXPECT_TRUE(fx->BeginEffect(kRay, "x", ""));
}

TEST_F(EffectCases, EveryMessageOnItsLine) {
    fx->InitEffect(kRay, 1, nullptr);
    fx->InitEffect("EFFECT_RAY", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRay, "a"));
    // The calls run in order while the table is filled, before the loop looks at the log. The
    // duplicate name is reported although the pool is empty too; b then meets the empty pool. The
    // two getters may pass null, since there is no effect to answer.
    struct Case {
        bool result;
        const char* message;
    } cases[] = {
        {fx->BeginEffect(kRay, "a"), "Effects CEffectSystem::BeginEffect - Duplicated Effect (EFFECT_RAY\xB7" "Beam)/(a)\n"},
        {fx->BeginEffect("EFFECT_RAY\xB7" "None", "b"), "Effects CEffectSystem::BeginEffect - Effect not Initialized (EFFECT_RAY\xB7" "None)\n"},
        {fx->BeginEffect(kRay, "b"), "Effects CEffectSystem::BeginEffect - Out of Pool (EFFECT_RAY\xB7" "Beam)\n"},
        {fx->EndEffect(kRay, "zz"), "Effects CEffectSystem::EndEffect - Not Found (EFFECT_RAY\xB7" "Beam)/(zz)\n"},
        {fx->EffectSet(kRay, "zz", "x"), "Effects CEffectSystem::EffectSet - Not Found (EFFECT_RAY\xB7" "Beam)/(zz)\n"},
        {fx->EffectGet(kRay, "zz", "x", nullptr), "Effects CEffectSystem::EffectGet - Not Found (EFFECT_RAY\xB7" "Beam)/(zz)\n"},
        {fx->EffectGetFrameTime(kRay, "zz", nullptr), "Effects CEffectSystem::EffectGetFrameTime - Not Found (EFFECT_RAY\xB7" "Beam)/(zz)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result) << c.message;
        EXPECT_TRUE(Logged(c.message)) << c.message << log.text;
    }
    // The mismatch is logged and the command still applied.
    EXPECT_TRUE(fx->EffectSet("EFFECT_RAY", "a", "x"));
    EXPECT_TRUE(Logged("Effects CEffectSystem::EffectSet - Mismatched Effect Found (EFFECT_RAY)/(a) (Beam)\n")) << log.text;
    char answer[256] = {};
    EXPECT_TRUE(fx->EffectGet(kRay, "a", "Q", answer));
    EXPECT_STREQ(answer, "answer to Q");
}

TEST_F(EffectCases, KeysThatSelectNoPool) {
    const std::string longPool = std::string("EFFECT_RAY\xB7") + std::string(64, 'p');
    const std::string longType = std::string(64, 'E') + "\xB7" "Beam";
    const std::string utf8Dot = "EFFECT_RAY\xC2\xB7" "Beam"; // 0xC2 stays on the type part
    for (const std::string& key : {longPool, longType, utf8Dot, std::string("EFFECT_MADEUP")}) {
        log.text.clear();
        // An unknown type still returns true and shows up as a message; false is the answer to a
        // count past the ceiling, as in APoolNeverGrowsPastItsCeiling.
        EXPECT_TRUE(fx->InitEffect(key.c_str(), 2, nullptr));
        EXPECT_EQ(log.text, "Effects CEffectSystem::InitEffect - Unknown Effect Type (" + key + ")\n");
        EXPECT_FALSE(fx->PoolEffect(key.c_str(), nullptr, nullptr, nullptr)) << key;
        EXPECT_FALSE(fx->BeginEffect(key.c_str(), "n")) << key;
    }
    // A 63-character pool name is still a pool, and not the cut 64-character one.
    const std::string pool63 = std::string("EFFECT_RAY\xB7") + std::string(63, 'p');
    fx->InitEffect(pool63.c_str(), 1, nullptr);
    EXPECT_TRUE(fx->PoolEffect(pool63.c_str(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(fx->PoolEffect(longPool.c_str(), nullptr, nullptr, nullptr));
}

TEST_F(EffectCases, OwnEndFreesTheNameInTheSameStepAndKeepsTheLastEffect) {
    fx->InitEffect(kRay, 2, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRay, "a"));
    ASSERT_TRUE(fx->EffectSet(kRay, "a", "end"));
    fx->UpdateAll(0.1f);
    EXPECT_EQ(fx->FindByName("a"), nullptr);
    EXPECT_EQ(journal, std::vector<std::string>({"End"}));
    char key[256] = {};
    EXPECT_TRUE(fx->IsEffect("", key)) << "the last effect, waiting in its pool";
    EXPECT_STREQ(key, kRay);
    EXPECT_TRUE(fx->BeginEffect(kRay, "a")) << "the name is free again";
}

TEST_F(EffectCases, EffectsEndedDuringTheWalkAreSteppedAndEndedOnce) {
    // Callbacks run inside the frame update of the effect named first; three
    // effects a, b, c are live in that order, d waits in the pool. One begun
    // during the walk takes its first step in the next one.
    struct Case {
        const char* what;
        const char* stepping;
        // The comma in each callback runs the system calls first and then yields the step's
        // answer.
        std::function<bool(CEffectSystem*)> callback;
        std::vector<std::string> walk;
        size_t liveAfter;
    };
    // Where b ends itself and its step also returns false, two paths ask to retire it, yet "end b"
    // may appear once. When a ends them all through a null name, b and c are ended unstepped. With
    // d begun during the walk three effects are live, d among them, but "step d" is absent.
    const Case cases[] = {
        {"a ends the next", "a", [](CEffectSystem* s) { return s->EndEffect(kRay, "b"), true; },
         {"step a", "end b", "step c"}, 2},
        {"b ends the last", "b", [](CEffectSystem* s) { return s->EndEffect(kRay, "c"), true; },
         {"step a", "step b", "end c"}, 2},
        {"b ends itself, step goes on", "b", [](CEffectSystem* s) { return s->EndEffect(kRay, "b"), true; },
         {"step a", "step b", "end b", "step c"}, 2},
        {"b ends itself, step false", "b", [](CEffectSystem* s) { return s->EndEffect(kRay, "b"), false; },
         {"step a", "step b", "end b", "step c"}, 2},
        {"a ends every effect", "a", [](CEffectSystem* s) { return s->EndEffect(kRay, nullptr), false; },
         {"step a", "end a", "end b", "end c"}, 0},
        {"c ends the first", "c", [](CEffectSystem* s) { return s->EndEffect(kRay, "a"), true; },
         {"step a", "step b", "step c", "end a"}, 2},
        {"b ends c and begins d", "b",
         [](CEffectSystem* s) { return s->EndEffect(kRay, "c"), s->BeginEffect(kRay, "d"), true; },
         {"step a", "step b", "end c"}, 3},
        {"b ends itself, begins d, step false", "b",
         [](CEffectSystem* s) { return s->EndEffect(kRay, "b"), s->BeginEffect(kRay, "d"), false; },
         {"step a", "step b", "end b", "step c"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four instances for each round; CleanUpEffect at its end removes the pool, or the total
        // would be 8 in the second round.
        fx->InitEffect(kRay, 4, nullptr);
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(fx->BeginEffect(kRay, name));
        std::vector<std::string> walk;
        bool fired = false;
        CEffectSystem* system = fx;
        g_onFrame = [&](const std::string& name) {
            if (fired || name != c.stepping)
                return true;
            fired = true;
            return c.callback(system);
        };
        g_walk = &walk;
        fx->UpdateAll(0.1f);
        // Both are unset before the next UpdateAll and the clean-up, whose steps and ends don't
        // belong in the expected walk. g_onFrame also holds references to locals of this round and
        // must not outlive them.
        g_walk = nullptr;
        g_onFrame = nullptr;
        EXPECT_EQ(walk, c.walk);
        EXPECT_EQ(fx->LiveCount(), c.liveAfter);
        int inUse = 0, waiting = 0, total = 0;
        ASSERT_TRUE(fx->PoolEffect(kRay, &inUse, &waiting, &total));
        EXPECT_EQ(total, 4) << "an effect retired twice waits twice";
        EXPECT_EQ(size_t(inUse), c.liveAfter);
        fx->UpdateAll(0.1f) /* the list stays walkable */;
        EXPECT_TRUE(fx->CleanUpEffect(kRay));
    }
}

TEST_F(EffectCases, CleanUpEndsTheLiveOnesAndReleasesTheLastOneLast) {
    fx->InitEffect(kRay, 3, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRay, "a"));
    ASSERT_TRUE(fx->BeginEffect(kRay, "b"));
    EXPECT_TRUE(fx->CleanUpEffect(kRay));
    // Both live effects end before anything is released. Of the three instances two get Release
    // and the final one gets ReleaseLast in its place.
    EXPECT_EQ(journal, std::vector<std::string>({"End", "End", "Release", "Release", "ReleaseLast"}));
    EXPECT_EQ(fx->LiveCount(), 0u);
    EXPECT_FALSE(fx->BeginEffect(kRay, "c"));
    EXPECT_TRUE(Logged("Effect not Initialized")) << log.text;
}

TEST_F(EffectCases, PreloadedPoolsSurviveTheLevelEndAndKeepGrowing) {
    cGvar* preload = FindGvar("PreloadMode");
    if (!preload) {
        // Static, so the variable outlives this test and a later FindGvar doesn't meet a dead
        // local.
        static cIGvar mode("PreloadMode", 0, 0, "test");
        preload = &mode;
    }
    // Pools made while the mode is 1 count as preloaded; the plain pool below is made at 0 and
    // belongs to the level.
    static_cast<cIGvar*>(preload)->SetValue(1);
    fx->InitEffect(kRay, 2, nullptr);
    fx->InitEffect(kRay, 1, nullptr);
    EXPECT_TRUE(Logged("Effects CEffectSystem::InitEffect - Preloaded Effect ReInit (EFFECT_RAY\xB7" "Beam) (poolsize: 2) (count: 1)\n"))
        << log.text;
    static_cast<cIGvar*>(preload)->SetValue(0);
    fx->InitEffect("EFFECT_RAY", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRay, "a"));
    fx->EndLevel();
    // End is the live beam going back to its pool; ReleaseLast is the single instance of the plain
    // pool. No release comes from the preloaded pool.
    EXPECT_EQ(journal, std::vector<std::string>({"End", "ReleaseLast"}));
    fx->Reset();
    int waiting = 0;
    ASSERT_TRUE(fx->PoolEffect(kRay, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 3);
    EXPECT_FALSE(fx->PoolEffect("EFFECT_RAY", nullptr, nullptr, nullptr)) << "the level's own pool went";
    // The mode is 0 by now, yet the preloaded pool still grows: 2 + 1 from the first calls, plus
    // 1, gives 4.
    fx->InitEffect(kRay, 1, nullptr);
    ASSERT_TRUE(fx->PoolEffect(kRay, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 4);
}

TEST_F(EffectCases, DebugListingDrawsPoolsAndChosenEffects) {
    std::vector<DrawnLine> drawn;
    g_drawn = &drawn;
    SetEffectDebugTextSink(RecordText);
    fx->InitEffect(kRay, 2, nullptr);
    fx->InitEffect("EFFECT_RAY", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRay, "beam1"));
    ASSERT_TRUE(fx->BeginEffect("EFFECT_RAY", "other"));
    fx->FindByName("beam1")->LifeTime = 2.5f;
    fx->UpdateAll(0.25f);
    // fx_showpool picks the entry of the pool section. fx_show accepts effects of any name with *
    // and fx_showtype narrows that to Beam, so the effect named "other" isn't drawn.
    SetText("fx_showpool", "Beam");
    SetText("fx_show", "*");
    SetText("fx_showtype", "Beam");
    EXPECT_TRUE(EffectDebugInfoWanted());
    float next = 0;
    fx->DrawDebugInfo(10, 100, &next);
    // Variables and sinks are global and are put back before the ASSERT, which leaves the test on
    // failure; g_drawn would otherwise point to a dead local.
    SetText("fx_showpool", "");
    SetText("fx_show", "");
    SetText("fx_showtype", "");
    EXPECT_FALSE(EffectDebugInfoWanted());
    SetEffectDebugTextSink(nullptr);
    g_drawn = nullptr;
    ASSERT_EQ(drawn.size(), 6u);
    // Rows are 10 apart: title at 100, its entry at 110. The next section starts 20 below at 130,
    // with its entry at 140, and the same gap gives next = 160. The pool counts read 1 live, 1
    // waiting, 2 in total.
    const DrawnLine expected[] = {
        {10, 100, 0xFFFF20, "Effect System Pool Info (Type) (InList/InPool/Total):"},
        {20, 110, 0xC0C0DE, "(EFFECT_RAY\xB7" "Beam)"},
        {230, 110, 0xA4A4C0, "   1    1    2"},
        {10, 130, 0xFFFF20, "Effect System Effect Info (Type/ID) (LifeTime/FrameTime/SlotTimeStep/SlotTime):"},
        {20, 140, 0xC0C0DE, "(EFFECT_RAY\xB7" "Beam) / (beam1)"},
        {390, 140, 0xA4A4C0, "   2.50    0.25    0.00    0.00"},
    };
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(drawn[i].y, expected[i].y) << i;
        EXPECT_EQ(drawn[i].colour, expected[i].colour) << i;
        EXPECT_EQ(drawn[i].text, expected[i].text) << i;
    }
    EXPECT_FLOAT_EQ(next, 160);
}

} // namespace

TEST_F(EffectCases, APoolNeverGrowsPastItsCeiling) {
    cIGvar* most = static_cast<cIGvar*>(FindGvar("fx_poolmax"));
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(most->GetValue(), 1024);
    most->SetValue(4);
    // A count past the ceiling is refused whole; live effects count too.
    EXPECT_FALSE(fx->InitEffect(kRay, 1000000000, nullptr));
    EXPECT_TRUE(Logged("Effects CEffectSystem::InitEffect - count 1000000000 refused (EFFECT_RAY\xB7" "Beam): the pool holds 0, fx_poolmax is 4\n"))
        << log.text;
    EXPECT_TRUE(fx->InitEffect(kRay, 3, nullptr));
    ASSERT_TRUE(fx->BeginEffect(kRay, "a"));
    // 1 live and 2 waiting make 3; 2 more would be 5, past the ceiling of 4, while the 1 more
    // asked for next fits exactly.
    EXPECT_FALSE(fx->InitEffect(kRay, 2, nullptr));
    EXPECT_TRUE(fx->InitEffect(kRay, 1, nullptr));
    int waiting = 0;
    ASSERT_TRUE(fx->PoolEffect(kRay, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 3);
    EXPECT_FALSE(fx->InitEffect(kRay, 1, nullptr));
    // The variable is shared by the whole test program, so the ceiling is set back for tests that
    // run later.
    most->SetValue(1024);
}
