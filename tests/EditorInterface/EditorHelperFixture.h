// A script machine with a fresh helper manager, an empty undo history and
// an "EditorIni" whose availability calls are recorded in order.
#pragma once

#include "../LuaInterface/Libs/LibTestMachine.h"
#include "RecordingHost.h"

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorServices.h"
#include "EditorInterface/Host/EditorHost.h"

// SetUp starts the machine, drops the old helper manager and has the script fetch one as M, then
// the C++ side fetches its own pointer. TearDown goes the other way: host, manager, machine last.
class EditorHelperFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m.Start();
        CEditorHelperManager::DeleteInstance();
        ASSERT_EQ(m.Run("EditorIni = {} notes = '' "
                        "function EditorIni.EnableUndo(n) notes = notes .. 'undo' .. n .. ' ' end "
                        "function EditorIni.EnableRedo(n) notes = notes .. 'redo' .. n .. ' ' end "
                        "M = Game.GetEditorHelperManager()"),
                  "");
        clip = CEditorClipBoard::GetInstance();
        ASSERT_NE(clip, nullptr);
        clip->SetSavingScripts(false);
        clip->ResetClipBoard();
        // Read only after DeleteInstance, so the pointer cannot be that of the manager just
        // deleted.
        manager = CEditorHelperManager::GetInstance();
        ClearNotes();
    }
    void TearDown() override {
        // A test's RecordingHost lives on the stack of its body and is already gone here, so the
        // pointer to it is dropped before the manager is deleted.
        SetEditorHost(nullptr);
        CEditorHelperManager::DeleteInstance();
        m.Stop();
    }
    std::string Notes() { return m.Eval("notes"); }
    void ClearNotes() { m.Run("notes = ''"); }
    CEditorHelper* Make(const char* name, const char* type = "Torch", float x = 0, float y = 0, float z = 0) {
        const float at[3] = {x, y, z};
        return manager->CreateHelper(name, type, at);
    }

    LibTestMachine m;
    CEditorClipBoard* clip = nullptr;
    CEditorHelperManager* manager = nullptr;
};
