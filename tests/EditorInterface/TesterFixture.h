// A world with a walker on an in-memory action class and a script machine
// whose functions record their calls in the global "notes".
#pragma once

#include "../LuaInterface/Libs/LibTestMachine.h"
#include "../World/WorldTestUtil.h"
#include "RecordingHost.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/EditorSceneTester.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Entities/Camera/SceneController.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/WithLifeEntity.h"
#include "LuaInterface/Libs/EditorLib.h"

#include <initializer_list>
#include <string>

class TesterFixture : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LuaInstallEditorLibrary();
        m.Start();
        // ActionFilterAll accepts whatever it is given. OnActionChange and T.Note append to
        // "notes" and close each entry with ";", so T.Note('up', 'left') adds "up left;".
        // T.Walking returns 1 for a name containing "Walk", else 0.
        ASSERT_EQ(m.Run("notes = '' "
                        "EditorEventTypes = {} function EditorEventTypes.ActionFilterAll(c, a) return 1 end "
                        "EditorAnimTester = {} function EditorAnimTester.OnActionChange(c, a) "
                        "  notes = notes .. 'change ' .. c .. ' ' .. a .. ';' end "
                        "T = {} function T.Note(...) notes = notes .. table.concat({...}, ' ') .. ';' end "
                        "function T.Walking(c, a) if string.find(a, 'Walk') then return 1 end return 0 end"),
                  "");
    }
    void TearDown() override {
        // A RecordingHost made in a test body is already destroyed here, so the global pointer is
        // cleared before the releases below could reach it.
        SetEditorHost(nullptr);
        CEditorAnimTester::Release();
        CEditorSceneTester::Release();
        CTrackTimingManager::DestroyInstance();
        DeleteSceneController();
        DeletePresetManagers();
        m.Stop();
        UnregisterActClasses();
        // The testers were given entities of this world, so they are released before the base
        // class takes it down.
        WorldTest::TearDown();
    }
    // A class of actions at 30 frames a second from frame 10, one second long.
    static cActClass* MakeClass(const char* name, std::initializer_list<const char*> actions) {
        cActClass* c = RegisterActClass(name);
        for (const char* a : actions) {
            cActionMove* m = c->CreateAction(a);
            // One second at 30 frames from frame 10 covers frames 10 to 40; the tests place their
            // events and ranges inside that span.
            m->AnmTotalTime = 1.0f;
            m->AnmFPS = 30.0f;
            m->FirstFrame = 10;
        }
        return c;
    }
    cWithLifeEntity* MakeCharacter(const char* name, const char* cls) {
        auto* e = static_cast<cWithLifeEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::WithLife));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a pointer.
        EXPECT_TRUE(e->AccessString("ActCtrl", &cls, true));
        return e;
    }
    std::string Notes() { return m.Eval("notes"); }
    void ClearNotes() { m.Run("notes = ''"); }
    // The event stays null for a record that is to be added; changing or deleting one needs the
    // pointer the controller holds.
    static sTesterEventRecord Record(int frame, const char* text, const char* function, void* event = nullptr) {
        sTesterEventRecord r;
        r.frame = frame;
        testers::Copy(r.text, text);
        testers::Copy(r.function, function);
        r.event = event;
        return r;
    }

    LibTestMachine m;
};
