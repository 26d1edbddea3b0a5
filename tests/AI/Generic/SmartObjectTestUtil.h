// A world for smart objects and convex triggers: named entities, enemies
// with an AI of a behaviour, recorded script handlers and method results.
#pragma once

#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

// The enemy bases' side of smart objects, as a test stand-in.
void InstallTestSmartObjectUsers();

// Every handler call as its arguments joined by spaces ("o" as the object's
// name or type).
inline std::vector<std::string>& HandlerCalls() {
    // One list shared by all test files that include this header, as the function is inline. SetUp
    // empties it.
    static std::vector<std::string> calls;
    return calls;
}

// What a handler does besides recording (a script that changes the lists).
inline void (*&HandlerAction())(cAbstractFile*) {
    // Returned by reference so that a test can assign an action to the call. SetUp and TearDown
    // set it back to null.
    static void (*action)(cAbstractFile*) = nullptr;
    return action;
}

// The kind is a template argument, so each registered name gets its own plain function. Arguments
// must be read in the order they were written, and one call adds one line.
template <int Kind> void RecordHandler(cAbstractFile* args) {
    std::string line = Kind == 0 ? "scenario" : Kind == 1 ? "entity" : "event";
    // Arguments by kind: 0 string + six floats, 1 two strings + three floats, 2 objects.
    char text[128];
    float f = 0;
    int32_t id = 0;
    if (Kind == 2) {
        // A complete id is four bytes; any other count ends the list.
        while (args->ReadInt32(&id) == 4) {
            cBaseScriptType* o = cBaseScriptType::FindScriptObject(uint32_t(id));
            // Casting null gives null, so an id that finds no object is written as "?", like an
            // object of another type.
            cEntity* e = dynamic_cast<cEntity*>(o);
            CAIConvexTrigger* t = dynamic_cast<CAIConvexTrigger*>(o);
            line += " " + std::string(e ? e->GetName() : t ? t->Name.c_str() : "?");
        }
    } else {
        for (int s = 0; s < (Kind == 0 ? 1 : 2); ++s)
            if (args->ReadString(text, sizeof(text)) >= 0)
                line += std::string(" ") + text;
        int floats = 0;
        while (args->ReadFloat(&f) == 4) {
            ++floats;
            // Fractions are cut towards zero, so expected lines hold whole numbers: 70.4 is
            // written as 70.
            line += " " + std::to_string(int(f));
        }
        // The count shows how many floats arrived, for example "#6" for a point passed twice.
        line += " #" + std::to_string(floats);
    }
    HandlerCalls().push_back(line);
    // Runs after the line is stored, so the call stays recorded whatever the action does. The
    // arguments have been read to their end by then.
    if (HandlerAction())
        HandlerAction()(args);
}

struct SmartObjectHandlers {
    SmartObjectHandlers() {
        // Several test files hold one: the entries go in once.
        static bool done = false;
        if (done)
            return;
        done = true;
        // Registration is given the addresses of these entries, and static storage keeps them
        // valid after the constructor returns.
        static NativeScriptFuncEntry a, b, c;
        RegisterNativeScriptFunc(&a, "SOScenario", &RecordHandler<0>);
        RegisterNativeScriptFunc(&b, "SOEntity", &RecordHandler<1>);
        RegisterNativeScriptFunc(&c, "SOEvent", &RecordHandler<2>);
    }
};

// Results a method pushes: "o" objects, "b" flags, "s" texts.
struct PushedResults {
    std::vector<cBaseScriptType*> objects;
    // Takes both "b" and "i" results.
    std::vector<int> flags;
    std::vector<std::string> texts;
};
inline PushedResults& Pushed() {
    static PushedResults p;
    return p;
}
// Takes the place of the script side's result push: it sorts the values by letter into Pushed()
// and returns how many letters there were.
inline int CaptureResults(lua_State*, const char* letters, va_list values) {
    va_list copy;
    // Works on a copy, because on some platforms reading a va_list passed as a parameter also
    // advances the caller's.
    va_copy(copy, values);
    int n = 0;
    // Each value has to be taken with its own type, or the ones after it are read wrongly. Floats
    // arrive as double through a variadic call; they are taken and counted but not kept.
    for (const char* l = letters; *l; ++l, ++n) {
        if (*l == 'o')
            Pushed().objects.push_back(va_arg(copy, cBaseScriptType*));
        else if (*l == 'b' || *l == 'i')
            Pushed().flags.push_back(va_arg(copy, int));
        else if (*l == 's')
            Pushed().texts.push_back(va_arg(copy, const char*));
        else if (*l == 'f')
            (void)va_arg(copy, double);
    }
    va_end(copy);
    return n;
}

class SmartWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugSink(&SmartWorldTest::Sink, this);
        world = new cWorld;
        SetWorld(world);
        HandlerCalls().clear();
        HandlerAction() = nullptr;
        Pushed() = PushedResults();
        ScriptHooks().pushResults = &CaptureResults;
        // Two behaviours that differ only in case, for tests of how names are compared.
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("guards");
        InstallTestSmartObjectUsers();
    }
    void TearDown() override {
        // The lists that refer to entities go before the world that holds those entities. The
        // hooks are reset only afterwards, so they are still in place if a release calls them.
        CSmartObjectManager::ReleaseInstance();
        CAIConvexTriggerList::DestroyInstance();
        cAITeamList::Destroy();
        delete world;
        // Cleared after the deletion, so code run by the world's destructor can still reach the
        // world.
        SetWorld(nullptr);
        SmartObjectHooks() = sSmartObjectHooks{};
        UnregisterActClasses();
        cAIBehaviourManager::Destroy();
        ClearMemoryModels();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        ScriptHooks().pushResults = nullptr;
        HandlerAction() = nullptr;
        SetDebugSink(nullptr, nullptr);
    }
    // Static because the sink is a plain function; the fixture comes back through the user pointer
    // given in SetUp.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<SmartWorldTest*>(user)->log.push_back(text);
    }
    // The cast is unchecked and relies on the type hash making an entity of this class.
    cObjEntity* Obj(const char* name, const V3D& p = V3D()) {
        return static_cast<cObjEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::Obj));
    }
    // An entity with life and an AI of the behaviour, in the "ENEMIES" meta-team.
    cAI* Enemy(const char* name, const V3D& p, const char* behaviour = "Guards", bool inTeam = true) {
        auto* e = static_cast<cWithLifeEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::WithLife));
        e->SetLife(100);
        cAI* ai = new cAI(e, nullptr, behaviour);
        e->SetAIChar(ai);
        if (inTeam) {
            cAITeamList* teams = cAITeamList::GetInstance();
            // The first enemy creates the team, later ones join it.
            if (!teams->FindTeam("Squad"))
                teams->Insert("Squad", "ENEMIES");
            teams->AddMember("Squad", "ENEMIES", name);
        }
        return ai;
    }
    CSmartObjectManager& M() { return *CSmartObjectManager::GetInstance(); }
    CSmartObject* Object(const char* name, const char* rawType = "") {
        CSmartObject* o = M().CreateSmartObject();
        o->Name = name;
        o->RawType = rawType;
        return o;
    }
    // The default user matches the default behaviour of Enemy(), so the two work together without
    // further arguments.
    CSmartData* Data(CSmartObject* o, const V3D& p, const char* usableBy = "Guards") {
        CSmartData* d = o->CreateSmartData();
        d->Pos = p;
        d->UsableBy = usableBy;
        return d;
    }
    // Runs a method with arguments built by the writer.
    template <class F> int Call(cBaseScriptType* o, const char* method, F write) {
        // Starts zeroed and stays on the stack until the method returns; the writer fills it
        // through its address.
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        write(w);
        return o->CallFunction(method, &args, nullptr);
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : log)
            n += l.find(text) != std::string::npos;
        return n;
    }

    cWorld* world = nullptr;
    std::vector<std::string> log;
};
