// Shared by the level machinery tests: a log of native handler calls with
// their arguments as text, recording natives under "T" names, and a world
// fixture with walking characters, cameras and physics services.
#pragma once

#include "Actions/ActCtrl.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <string>
#include <vector>

// Turns script events into text that tests can compare. An entity's handler text such as "!TTake"
// leads to a native registered here, which reads its arguments and appends one line to a single
// log shared by the whole program. MachineryTest registers the natives before a test body runs and
// starts it with an empty log, and Take() hands over the lines gathered so far.
inline std::vector<std::string>& MachineryCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// The arguments of a native call by letters ('o' reads an object id as "obj").
inline std::string ReadNativeArgs(cAbstractFile* a, const char* letters) {
    std::string out;
    for (const char* c = letters; *c; ++c) {
        // The comma depends on the text so far, not on the argument's position: "Gem" and "Near"
        // give "Gem,Near", but an empty first string adds no leading comma.
        if (!out.empty())
            out += ",";
        if (*c == 's') {
            char text[256] = {};
            a->ReadString(text, sizeof(text));
            out += text;
        } else {
            // Object ids are read too, so that later arguments stay in step, but they are logged
            // as "obj" to keep expected texts independent of id values.
            int32_t v = 0;
            a->ReadInt32(&v);
            out += *c == 'i' ? std::to_string(v) : "obj";
        }
    }
    return out;
}

// "!TEnter", "!TExit" … record "<Event>:<arguments>".
struct MachineryNatives {
    // Eleven names are added below, so one slot is left. Enlarge the array before adding more than
    // one.
    NativeScriptFuncEntry entries[12];
    MachineryNatives() {
        int i = 0;
        auto add = [&](const char* name, PyNativeFunc f) {
            // A name that is already registered keeps its handler and uses up no slot.
            if (!FindNativeScriptFunc(name))
                RegisterNativeScriptFunc(&entries[i++], name, f);
        };
        // The letters must match the event's arguments in order and type, as each letter consumes
        // one value.
        add("TEnter", [](cAbstractFile* a) { MachineryCalls().push_back("Enter:" + ReadNativeArgs(a, "sis")); });
        add("TExit", [](cAbstractFile* a) { MachineryCalls().push_back("Exit:" + ReadNativeArgs(a, "sis")); });
        add("TAll", [](cAbstractFile* a) { MachineryCalls().push_back("All:" + ReadNativeArgs(a, "s")); });
        add("TCamIn", [](cAbstractFile* a) { MachineryCalls().push_back("CamIn:" + ReadNativeArgs(a, "sis")); });
        add("TCamOut", [](cAbstractFile* a) { MachineryCalls().push_back("CamOut:" + ReadNativeArgs(a, "sis")); });
        add("TView", [](cAbstractFile* a) { MachineryCalls().push_back("View:" + ReadNativeArgs(a, "s")); });
        add("TInside", [](cAbstractFile* a) { MachineryCalls().push_back("Inside:" + ReadNativeArgs(a, "oo")); });
        add("TTake", [](cAbstractFile* a) { MachineryCalls().push_back("Take:" + ReadNativeArgs(a, "ss")); });
        add("TReset", [](cAbstractFile* a) { MachineryCalls().push_back("Reset:" + ReadNativeArgs(a, "s")); });
        add("THit", [](cAbstractFile* a) { MachineryCalls().push_back("Hit:" + ReadNativeArgs(a, "oo")); });
        add("TCalledFrom", [](cAbstractFile*) { MachineryCalls().push_back("CalledFrom"); });
    }
};

class MachineryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        // Static, so the natives are registered once, at the first SetUp, and the entries handed
        // over by address outlive every test.
        static MachineryNatives natives;
        MachineryCalls().clear();
    }
    void TearDown() override {
        UnregisterActClasses();
        WorldTest::TearDown();
    }
    template <class T> T* Create(const char* name, uint32_t hash, float x = 0, float y = 0, float z = 0) {
        // The cast is unchecked: the hash must belong to T or to a class derived from it.
        return static_cast<T*>(world->CreateEntity(name, x, y, z, hash));
    }
    cWalkCharEntity* Walker(const char* name, float x, float y, float z, int player = -1) {
        auto* w = new cWalkCharEntity(name, x, y, z);
        // Index 0 is a real player slot, so -1 is what marks a walker without one.
        if (player >= 0)
            w->SetPlayerIndex(player);
        return w;
    }
    void SetText(cBaseScriptType* e, const char* member, const char* text) {
        // A failed ASSERT leaves only this helper. The test goes on, already marked as failed.
        ASSERT_TRUE(e->AccessString(member, &text, true)) << member;
    }
    std::string Text(cBaseScriptType* e, const char* member) {
        const char* text = nullptr;
        EXPECT_TRUE(e->AccessString(member, &text, false)) << member;
        return text ? text : "";
    }
    void SetNumber(cBaseScriptType* e, const char* member, double v) {
        ASSERT_TRUE(e->AccessFloat(member, &v, true)) << member;
    }
    double Number(cBaseScriptType* e, const char* member) {
        // An unlikely start value, so a failed read does not pass for a plausible result such as
        // 0.
        double v = -999;
        EXPECT_TRUE(e->AccessFloat(member, &v, false)) << member;
        return v;
    }
    void SetBoolean(cBaseScriptType* e, const char* member, bool v) {
        ASSERT_TRUE(e->AccessBool(member, &v, true)) << member;
    }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i)
            world->Update(dt);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // Swapping empties the log while returning it, so a second call in a row gives an empty
        // list.
        out.swap(MachineryCalls());
        return out;
    }
};
