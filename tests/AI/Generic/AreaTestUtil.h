// A world with the area manager's services and the "Area" class, a player
// ("Kestrel", Alpha, on the player's side), trigger areas from box texts,
// helper points and recording natives for the manager's events.
#pragma once

#include "AI/Generic/AreaManager.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Generic/TriggerArea.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives an area manager inside a real world and collects what its events and debug output
// produce. A test places areas, helpers and the player, arms a manager event with the name of a
// native, and then steps the world. When the event fires, the native appends a line to this one
// static list, which TakeEvents hands over and empties. Debug text takes a separate path through
// the sink into the fixture's own lines. The list outlives each test, so SetUp clears it.
inline std::vector<std::string>& AreaEvents() {
    static std::vector<std::string> events;
    return events;
}

// "!AText" records "<tag>:<text>", "!AInt" "<tag>:<int>", "!APlain" "<tag>";
// the tag is the text set by the test before it arms the event.
struct AreaNatives {
    // Entries are registered by address, so they must outlive every use of the natives; SetUp
    // keeps the one instance static for that reason.
    NativeScriptFuncEntry entries[4];
    AreaNatives() {
        auto add = [](NativeScriptFuncEntry* e, const char* name, PyNativeFunc f) {
            // A name that is already registered is left alone.
            if (!FindNativeScriptFunc(name))
                RegisterNativeScriptFunc(e, name, f);
        };
        add(&entries[0], "AText", [](cAbstractFile* a) {
            std::string line = "text:";
            char text[128] = {};
            a->ReadString(text, sizeof(text));
            line += text;
            // A second string is read only if bytes remain. Arguments "Kestrel" and "B" give
            // "text:Kestrel,B", while "Kestrel" alone gives "text:Kestrel".
            if (a->Tell() < a->GetSize() && a->ReadString(text, sizeof(text)) > 0)
                line += std::string(",") + text;
            AreaEvents().push_back(line);
        });
        add(&entries[1], "AInt", [](cAbstractFile* a) {
            // Starts at -1, so a read that stores nothing shows up as "int:-1".
            int32_t v = -1;
            a->ReadInt32(&v);
            AreaEvents().push_back("int:" + std::to_string(v));
        });
        add(&entries[2], "APlain", [](cAbstractFile*) { AreaEvents().push_back("plain"); });
    }
};

class AreaTest : public ::testing::Test {
protected:
    // Services and classes are installed before the world is created, because the manager is
    // fetched from the finished world and the helpers below create entities of those classes. A
    // test may call TearDown and SetUp again to start afresh between cases.
    void SetUp() override {
        static AreaNatives natives;
        AreaEvents().clear();
        SetDebugSink(&AreaTest::Sink, this);
        WorldServices() = sWorldServices{};
        InstallAreaManagerWorldServices();
        InstallTriggerAreaClass();
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        manager = world->GetAreaManager();
    }
    // The world goes first, while its services and the sink are still in place.
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<AreaTest*>(user)->lines.push_back(text);
    }
    // Matches any part of a single line, so a text split over two sink calls is not found.
    bool Logged(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    // An area of one box: centre x (y 0, z 0), half size h in x, 200 in y and z.
    cTriggerAreaEntity* Area(const char* name, float x, float h = 500) {
        auto* a = static_cast<cTriggerAreaEntity*>(world->CreateEntity(name, x, 0, 0, AreaTypeHash));
        // The text holds centre, a zero triple and half sizes, split by "#". With x 2000 and the
        // default h it is "2000,0,0#0,0,0#500,200,200", covering x from 1500 to 2500. Fractions of
        // x and h are cut off.
        const std::string box = std::to_string(int(x)) + ",0,0#0,0,0#" + std::to_string(int(h)) + ",200,200";
        EXPECT_TRUE(a->SetBoxesString(box.c_str()));
        return a;
    }
    // The default 63 sets the lowest six mask bits; 0 makes a helper with none.
    cHelperFPS* Helper(float x, int member = 63) {
        cHelperFPS* h = manager->CreateHelper();
        h->memberMask = uint32_t(member);
        h->SetPosition(V3D(x, 0, 0));
        return h;
    }
    // Kestrel, player 0 of the Alpha list, on the player's side.
    cWalkCharEntity* Player(float x) {
        auto* p = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", x, 0, 0, EntityType::WalkChar));
        p->SetPlayerIndex(0);
        p->GetArrowIndicator().TgType = 2;
        // The list is created before the player joins it by name.
        world->CreateEntityList("Alpha");
        p->SetEntityList("Alpha");
        return p;
    }
    // At the default 0.2 one step is enough for a manager pass; at 0.1 it takes two. Step(3)
    // advances 0.6 s.
    void Step(int n = 1, float dt = 0.2f) {
        for (int i = 0; i < n; ++i)
            world->Update(dt);
    }
    // A failed assertion here leaves only this function, and the test runs on.
    void Arm(const char* event, const char* native) {
        const char* v = native;
        ASSERT_TRUE(manager->AccessString(event, &v, true));
    }
    // A null text reads as "(null)", which keeps it apart from an empty one.
    std::string Text(cBaseScriptType* o, const char* member) {
        const char* v = nullptr;
        EXPECT_TRUE(o->AccessString(member, &v, false)) << member;
        return v ? v : "(null)";
    }
    cBaseScriptType* Object(cBaseScriptType* o, const char* member) {
        cBaseScriptType* v = nullptr;
        EXPECT_TRUE(o->AccessObject(member, &v, false)) << member;
        return v;
    }
    int Int(cBaseScriptType* o, const char* member) {
        // An unlikely start value, so a member that was not written stands out in the failure
        // message.
        int v = -99;
        EXPECT_TRUE(o->AccessInt(member, &v, false)) << member;
        return v;
    }
    bool Bool(cBaseScriptType* o, const char* member) {
        bool v = false;
        EXPECT_TRUE(o->AccessBool(member, &v, false)) << member;
        return v;
    }
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> out;
        out.swap(AreaEvents());
        return out;
    }

    cWorld* world = nullptr;
    cAreaManager* manager = nullptr;
    std::vector<std::string> lines;
};
