// Script behaviours and the behaviour manager.
#include "AI/Generic/AIBehaviour.h"

#include "Global/Script/BaseScriptType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks script behaviours by their script-visible members and checks the manager that owns them
// by name. Tests create behaviours through M(), then read and write members with Read and Write,
// which go through the same AccessString call with its last argument false or true. The manager is
// a singleton that comes back empty after Destroy, and TearDown destroys it so that names taken in
// one test are free in the next.
class BehaviourTest : public ::testing::Test {
protected:
    void TearDown() override { cAIBehaviourManager::Destroy(); }
    cAIBehaviourManager& M() { return *cAIBehaviourManager::GetInstance(); }
    // The pointer starts as null and the result tells a null text from an empty one: "(null)"
    // against "". An unset handler is expected to read as the empty text.
    static std::string Read(cBaseScriptType* b, const char* member) {
        const char* value = nullptr;
        EXPECT_TRUE(b->AccessString(member, &value, false)) << member;
        return value ? value : "(null)";
    }
    static bool Write(cBaseScriptType* b, const char* member, const char* text) {
        return b->AccessString(member, &text, true);
    }
};

TEST_F(BehaviourTest, ATakenNameCreatesNothing) {
    cAICharBehaviour* first = M().CreateAIBehav("Guards");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(M().CreateAIBehav("Guards"), nullptr);
    EXPECT_EQ(M().GetAIBehav("Guards"), first);
    // The refused second "Guards" must leave no entry behind, so the count stays at 1.
    EXPECT_EQ(M().GetCount(), 1);
    // Names are exact.
    EXPECT_EQ(M().GetAIBehav("guards"), nullptr);
    EXPECT_NE(M().CreateAIBehav("guards"), nullptr);
    EXPECT_EQ(M().GetAIBehav(nullptr), nullptr);
    EXPECT_EQ(M().CreateAIBehav(nullptr), nullptr);

    // An enemies' behaviour made by its caller: refused under a taken name, and still the caller's.
    auto guards = std::make_unique<cAICharBehaviour>("Guards");
    // A refused behaviour is not taken over, which is why it sits in a unique_ptr and only its raw
    // pointer is passed.
    EXPECT_FALSE(M().CreateAIBehavSpec(guards.get()));
    EXPECT_EQ(M().GetAIBehav("Guards"), first);
    // An accepted behaviour belongs to the manager from then on, so it is made with a plain new
    // and not deleted here.
    cAICharBehaviour* other = new cAICharBehaviour("Archers");
    EXPECT_TRUE(M().CreateAIBehavSpec(other));
    EXPECT_EQ(M().GetAIBehav("Archers"), other);
    EXPECT_FALSE(M().CreateAIBehavSpec(nullptr));
}

TEST_F(BehaviourTest, Members) {
    cAICharBehaviour* b = M().CreateAIBehav("Guards");
    EXPECT_EQ(Read(b, "OnDamageEvent"), "");
    EXPECT_EQ(Read(b, "Name"), "Guards");
    EXPECT_TRUE(Write(b, "Name", "Other")); // accepted, changes nothing
    EXPECT_EQ(Read(b, "Name"), "Guards");
    for (const char* handler : {"OnDeathEvent", "OnCreateEvent", "OnActivateEvent", "OnDamageEvent",
                                "OnAssignToEntEvent", "OnWithoutAmmoEvent", "OnGoToEndEvent",
                                "OnGoToObjectiveReachedEvent", "OnViewTargetEvent", "OnNoViewTargetEvent"}) {
        EXPECT_TRUE(Write(b, handler, "Lib.Fn")) << handler;
        EXPECT_EQ(Read(b, handler), "Lib.Fn");
    }
    EXPECT_TRUE(b->GetHandler(cAIBehaviour::ON_DEATH)->IsSet());
    // Writing an empty text is how a script takes a handler off again: IsSet turns false and the
    // member reads as empty.
    EXPECT_TRUE(Write(b, "OnDeathEvent", ""));
    EXPECT_FALSE(b->GetHandler(cAIBehaviour::ON_DEATH)->IsSet());
    EXPECT_EQ(Read(b, "OnDeathEvent"), "");

    double radius = 0;
    EXPECT_TRUE(b->AccessFloat("HearingDetectionRadius", &radius, false));
    // 400 is the radius a new behaviour starts with, before any script writes it.
    EXPECT_EQ(radius, 400.0);
    radius = 250;
    EXPECT_TRUE(b->AccessFloat("HearingDetectionRadius", &radius, true));
    // Scripts pass a double while the member is a float; 250 is exact in both, so the values can
    // be compared for equality.
    EXPECT_EQ(b->hearingDetectionRadius, 250.0f);

    // Unknown names, other kinds and other cases answer false.
    const char* text = nullptr;
    bool flag = false;
    int number = 0;
    EXPECT_FALSE(b->AccessString("ondeathevent", &text, false));
    EXPECT_FALSE(b->AccessString("Nothing", &text, false));
    EXPECT_FALSE(b->AccessBool("bEnable", &flag, false));
    EXPECT_FALSE(b->AccessInt("Name", &number, false));
    EXPECT_FALSE(b->AccessFloat("hearingdetectionradius", &radius, false));

    // The plain behaviour knows only its own five handlers.
    cAIBehaviour plain("Plain");
    EXPECT_FALSE(plain.AccessString("OnGoToEndEvent", &text, false));
    EXPECT_FALSE(plain.AccessFloat("HearingDetectionRadius", &radius, false));
    // Asking the plain kind for a handler it lacks gives null, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(plain.GetHandler(cAIBehaviour::ON_GO_TO_END), nullptr);
}

TEST_F(BehaviourTest, AHandlerWithoutAFunctionFailsInsideTheCall) {
    cAICharBehaviour* b = M().CreateAIBehav("Guards");
    ASSERT_TRUE(Write(b, "OnDeathEvent", "NoLib.NoFunction"));
    cPy_Function* handler = b->GetHandler(cAIBehaviour::ON_DEATH);
    ASSERT_TRUE(handler->IsSet());
    handler->PushString("Guard");
    handler->PushString("Hero");
    // The name is only resolved when the call is made: the write above accepted it, and the failed
    // call returns 0 and leaves the handler set.
    EXPECT_EQ(handler->Call(false), 0);
    EXPECT_TRUE(handler->IsSet());
}

TEST_F(BehaviourTest, NoAIPointsAtADeletedBehaviour) {
    cWeakRef kept(M().CreateAIBehav("Guards"));
    cWeakRef dropped(M().CreateAIBehav("Scouts"));
    EXPECT_FALSE(M().DelAIBehav("Nobody"));
    EXPECT_TRUE(M().DelAIBehav("Scouts"));
    EXPECT_FALSE(M().DelAIBehav("Scouts"));
    // Deleting a behaviour clears the weak references to it, so the holder reads null instead of a
    // stale pointer; the other reference is untouched.
    EXPECT_EQ(AIBehaviourOf(dropped), nullptr);
    ASSERT_NE(AIBehaviourOf(kept), nullptr);
    EXPECT_STREQ(AIBehaviourOf(kept)->GetName(), "Guards");

    // A level reset deletes the rest; behaviours live for one level.
    cAIBehaviourManager::Destroy();
    EXPECT_FALSE(cAIBehaviourManager::Exists());
    EXPECT_EQ(AIBehaviourOf(kept), nullptr);
    // M() makes a new, empty manager here, so the old name is unknown and the count is 0.
    EXPECT_EQ(M().GetAIBehav("Guards"), nullptr);
    EXPECT_EQ(M().GetCount(), 0);
    // This call removes the manager that the look-ups above brought back; the next one runs with
    // none.
    cAIBehaviourManager::Destroy();
    cAIBehaviourManager::Destroy(); // nothing left: harmless
}

} // namespace
