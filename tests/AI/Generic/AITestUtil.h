// A world with one entity whose AI object is a recording root component,
// recording components and states, and the AI trace lines of each test.
#pragma once

#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Generic/AIState.h"
#include "Entities/Entity.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Hook calls of every recording component, as "name:Hook".
inline std::vector<std::string>& Calls() {
    // The list lives until the program ends, so a component destroyed late in a test can still
    // record its "~".
    static std::vector<std::string> calls;
    return calls;
}

// Sits on top of either base and adds recording. Most hooks note the call and then hand it to
// Base, so the real behaviour stays in force. The two create hooks never reach Base, and
// OnChildEvent skips it once onEvent is set. The desc pointer is kept as given, so its text must
// outlive the component; name is copied.
template <class Base> class Recording : public Base {
public:
    Recording(const char* name, cEntity* owner, cAIComponent* creator = nullptr, const char* desc = "PROBE")
        : Base(owner, creator), name(name), desc(desc) {}
    // Runs before the Base destructor, so "~" comes ahead of anything the base records while it is
    // torn down.
    ~Recording() override { Note("~"); }

    const char* GetDesc() const override { return desc; }
    bool IsThisYourDesc(const char** query) override {
        return (query && AIDescEquals(*query, desc)) || Base::IsThisYourDesc(query);
    }
    bool OnActivate() override {
        Note("OnActivate");
        return Base::OnActivate();
    }
    void OnTerminate() override {
        Note("OnTerminate");
        Base::OnTerminate();
    }
    // onTick runs before Base::PeriodicTick, so what the callback changes is already in place for
    // the base tick. The object is still used afterwards, so the callback must not delete it.
    bool PeriodicTick() override {
        Note("PeriodicTick");
        if (onTick)
            onTick(this);
        return Base::PeriodicTick();
    }
    bool OnUpdateLimit() override {
        Note("OnUpdateLimit");
        return Base::OnUpdateLimit();
    }
    bool SetEnable(bool on) override {
        Note(on ? "SetEnable(1)" : "SetEnable(0)");
        return Base::SetEnable(on);
    }
    // Events go to the component's own list and not to Calls(). The event is stored before onEvent
    // or Base decides the result, so refused events are listed too.
    bool OnChildEvent(int event, cAIComponent* child) override {
        events.push_back(event);
        if (onEvent)
            return onEvent(event, child);
        return Base::OnChildEvent(event, child);
    }
    // Passes a null requester to made, which is how the callback tells this call from
    // CreateComponentFor. With no made set, nothing is created and the result is null.
    cAIComponent* CreateComponent(const char** query, void* parameters) override {
        Note(std::string("CreateComponent ") + *query);
        return made ? made(query, parameters, nullptr) : nullptr;
    }
    cAIComponent* CreateComponentFor(const char** query, void* parameters, cAIComponent* requester) override {
        Note(std::string("CreateComponentFor ") + *query);
        return made ? made(query, parameters, requester) : nullptr;
    }
    // The member name includes the component's name: one called "R" answers to "ProbeR".
    // Components with different names can thus be told apart by which probe value a lookup
    // reaches.
    bool AccessInt(const char* member, int* value, bool set) override {
        if (("Probe" + name) == member) {
            if (set)
                probe = *value;
            else
                *value = probe;
            return true;
        }
        return Base::AccessInt(member, value, set);
    }
    void Note(const std::string& what) { Calls().push_back(name + ":" + what); }

    std::string name;
    const char* desc;
    std::function<void(Recording*)> onTick;
    std::function<bool(int, cAIComponent*)> onEvent;
    std::function<cAIComponent*(const char**, void*, cAIComponent*)> made;
    std::vector<int> events;
    int probe = 0;
};

typedef Recording<cAIComponent> Probe;
typedef Recording<cAIState> ProbeState;

// An AI object that is the root of its tree.
class TestAI : public Recording<cAIComponent>, public cAIObject {
public:
    explicit TestAI(cEntity* owner, const char* name = "R") : Recording<cAIComponent>(name, owner, nullptr, "TEST AI") {}
    // Asks for destruction once idle instead of deleting at once, since Release may be called
    // while the tree is running.
    void Release() override { DestroyWhenIdle(); }
    cBaseScriptType* GetScriptObject() override { return this; }
    bool SetEnable(bool on) override { return Recording<cAIComponent>::SetEnable(on); }
    bool IsEnabled() const override { return cAIComponent::IsEnabled(); }
    bool IsTreeUpdating() const override { return IsUpdating(); }
    float GetStep() const override { return step; }
    // One step's first pass.
    bool Pass(bool reset = true) {
        // With reset false the update count carries over from the pass before.
        if (reset)
            ResetUpdateCount();
        return RunUpdate();
    }
    void Tock() { ++tocks; }
    float step = 0.1f;
    int tocks = 0;
};

class AITest : public ::testing::Test {
protected:
    // The sink and channel are set before the world exists, so trace lines from construction are
    // caught as well. Calls() is shared by all tests and must be emptied here.
    void SetUp() override {
        Calls().clear();
        SetDebugSink(&AITest::Sink, this);
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, true);
        world = new cWorld;
        SetWorld(world);
        entity = new cEntity("Guard", 0, 0, 0);
        ai = new TestAI(entity);
        entity->SetAIChar(ai);
    }
    // The world is deleted while it is still the current one and the sink is attached, so
    // destructors can use both. The script hook is global and is cleared so that it doesn't leak
    // into the next test.
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
        SetDebugSink(nullptr, nullptr);
        ScriptHooks().pushResults = nullptr;
    }
    // A plain function has no fixture, so it comes back through user. The text is copied into a
    // string, and other channels are dropped.
    static void Sink(DebugChannel channel, const char* text, void* user) {
        if (channel == DEBUG_CH_AI_TRACE)
            static_cast<AITest*>(user)->trace.push_back(text);
    }
    // Calls since the last look, then forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Calls());
        return out;
    }

    cWorld* world = nullptr;
    cEntity* entity = nullptr;
    TestAI* ai = nullptr;
    std::vector<std::string> trace;
};
