// A fresh world per test with camera classes and physics services installed,
// a recorder of log lines and of method results, and a test entity whose
// Update and destructor run what the test asks.
#pragma once

#include "Entities/Camera/CameraEntities.h"
#include "Entities/Entity.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

// A static local in an inline function is one list for all the test sources, so names stay in it
// from test to test until SetUp clears it.
inline std::vector<std::string>& DestroyLog() {
    static std::vector<std::string> log;
    return log;
}

class TestEntity : public cEntity {
public:
    TestEntity(const char* name, float x = 0, float y = 0, float z = 0) : cEntity(name, x, y, z) {}
    ~TestEntity() override {
        // The name goes in before the hook runs, so onDestroy already finds its own entity at the
        // end of the log. The members are still alive here, as they are destroyed after this body.
        DestroyLog().push_back(GetName());
        if (onDestroy)
            onDestroy(this);
    }
    void Update() override {
        // Counted before the hook, so onUpdate reads 1 during the first update.
        ++updates;
        if (onUpdate)
            onUpdate(this);
    }
    void UpdateInactive() override { ++inactiveUpdates; }

    std::function<void(TestEntity*)> onUpdate;
    std::function<void(TestEntity*)> onDestroy;
    int updates = 0;
    int inactiveUpdates = 0;
};

// Values a method pushed, as texts.
inline std::vector<std::string>& PushedResults() {
    static std::vector<std::string> results;
    return results;
}

// Stands in for the push of results to Lua. The letters decide which type is taken from the
// va_list, and a float arrives promoted to double, so 1.5 is kept as "1.500000". Each call clears
// the list, which leaves the results of the last call only.
inline int CapturePush(lua_State*, const char* letters, va_list values) {
    PushedResults().clear();
    int n = 0;
    for (const char* c = letters; *c; ++c, ++n) {
        switch (*c) {
        case 'b':
        case 'i':
            PushedResults().push_back(std::to_string(va_arg(values, int)));
            break;
        case 'f':
            PushedResults().push_back(std::to_string(va_arg(values, double)));
            break;
        case 's':
            PushedResults().push_back(va_arg(values, const char*));
            break;
        default:
            break;
        }
    }
    return n;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugSink(&WorldTest::Sink, this);
        // Starts from empty services, and the two installers below must follow this reset or it
        // would wipe what they put there.
        WorldServices() = sWorldServices{};
        RegisterCameraEntities();
        InstallPhysicsWorldServices();
        ScriptHooks().pushResults = &CapturePush;
        DestroyLog().clear();
        world = new cWorld;
        SetWorld(world);
    }
    void TearDown() override {
        // The sink and the world pointer stay in place while the world is destroyed, so lines
        // logged by destructors still reach the fixture.
        delete world;
        SetWorld(nullptr);
        ScriptHooks().pushResults = nullptr;
        WorldServices() = sWorldServices{};
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<WorldTest*>(user)->lines.push_back(text);
    }
    int CountLines(const std::string& prefix) const {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // counts prefixes and not later occurrences.
        for (const std::string& l : lines)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    TestEntity* Make(const char* name, float x = 0, float y = 0, float z = 0) { return new TestEntity(name, x, y, z); }
    // Calls a script method with the given letters and values written in order.
    int Call(cEntity* e, const char* method, const char* letters, std::vector<std::string> values = {}) {
        sArgCollection args{};
        cScriptArgsWriter writer(&args);
        size_t v = 0;
        // Needs one value for each letter. The texts are converted by letter, so "nan" under 'f'
        // becomes a real NaN argument.
        for (const char* c = letters; *c; ++c, ++v) {
            if (*c == 's')
                writer.WriteString(values[v].c_str());
            else if (*c == 'f')
                writer.WriteFloat(std::stof(values[v]));
            else if (*c == 'i')
                writer.WriteInt(std::stoi(values[v]));
        }
        return e->CallFunction(method, &args, nullptr);
    }

    cWorld* world = nullptr;
    std::vector<std::string> lines;
};
