// Shared fixture of the action tests: a fresh class list, an in-memory
// character model with the role nodes and whip nodes, an in-memory walk
// animation (2 s at 25 frames per second, moving 100 units a second along
// -z), captured log lines and the persistent data written to bytes.
#pragma once

#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The event commands live above the actions; stand-ins under their names let
// "!" events resolve here. The step command's stand-in records what it got.
inline std::string& LastStepCall() {
    static std::string call;
    return call;
}
inline void RecordStepCall(cAbstractFile* args) {
    char entity[128] = "", text[128] = "";
    args->ReadString(entity, sizeof(entity));
    args->ReadString(text, sizeof(text));
    LastStepCall() = std::string("AnmStepEvent ") + entity + " " + text;
}
// One function each: a handle names its native by the function it holds.
template <int N> void IgnoreEventCall(cAbstractFile*) {}
inline void RegisterEventCommandStandIns() {
    static const char* const names[] = {"AnmStepEvent", "AnmSoundEvent", "AnmSoundEventNoRepeat", "AnmSoundEventIf",
                                        "AnmSound2DEvent"};
    static const PyNativeFunc functions[] = {&RecordStepCall, &IgnoreEventCall<1>, &IgnoreEventCall<2>,
                                             &IgnoreEventCall<3>, &IgnoreEventCall<4>};
    static NativeScriptFuncEntry entries[5];
    for (int i = 0; i < 5; ++i)
        if (!FindNativeScriptFunc(names[i]))
            RegisterNativeScriptFunc(&entries[i], names[i], functions[i]);
}

class ActionsTest : public ::testing::Test {
protected:
    static constexpr const char* kModel = "Models/Test/Walker.M3D";
    static constexpr const char* kWalk = "Models/Test/Walk.ANI";

    static std::string& Log() {
        static std::string text;
        return text;
    }
    static void Sink(DebugChannel, const char* text, void*) { Log() += text; }
    bool Logged(const char* fragment) const { return Log().find(fragment) != std::string::npos; }

    static M4D At(float x, float y, float z) {
        M4D m;
        m.SetIdentity();
        m.SetTranslation(V3D(x, y, z));
        return m;
    }

    void SetUp() override {
        RegisterEventCommandStandIns();
        RegisterMemoryModel(kModel, {{"DC_Root", At(0, 100, 0)},
                                     {"DC_Floor", At(0, 10, 0)},
                                     {"DC_Camera", At(0, 160, 20)},
                                     {"Whip01", At(10, 0, 0)},
                                     {"Whip02", At(20, 0, 0)},
                                     {"Whip03", At(30, 0, 0)},
                                     {"Whip04", At(40, 0, 0)},
                                     {"Spine", At(0, 120, 0)},
                                     {"Arm", At(30, 140, 0)}});
        RegisterMemoryModel("Models/Test/Bare.M3D", {{"Spine", At(0, 120, 0)}});
        RegisterMemoryAnimation(kWalk, 51, 25.0f, 0, V3D(0, 0, -100));
        RegisterMemoryAnimation("Models/Test/Run.ANI", 21, 25.0f, 10, V3D(0, 0, -300));
        if (HasActClassList())
            DoneActClassList();
        InitActClassList();
        Log().clear();
        SetDebugSink(Sink, nullptr);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        if (HasActClassList())
            DoneActClassList();
        ClearMemoryModels();
    }

    cActClass* NewClass(const char* name, bool withModel = true) {
        cActClass* c = GetActClassList()->CreateClass(name);
        if (withModel)
            c->SetModelFilePath(kModel);
        return c;
    }

    // The class's persistent data as the shared stream writes it (ending with the exit tag).
    static std::vector<uint8_t> SaveBytes(cActClass* c) {
        // A data name: the single table writes no absolute path.
        char path[] = "actions_testXXXXXX";
        const int fd = mkstemp(path);
        close(fd);
        cSingleTable& t = SharedSingleTable();
        t.TargetFile = path;
        t.BeginWrite();
        c->SavePersistentEvents(t);
        t.EndWrite();
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(path, "rb")) {
            int ch;
            while ((ch = std::fgetc(f)) != EOF)
                bytes.push_back(uint8_t(ch));
            std::fclose(f);
        }
        std::remove(path);
        return bytes;
    }
    static bool LoadBytes(cActClass* c, const std::vector<uint8_t>& bytes) {
        cSingleTable& t = SharedSingleTable();
        t.LoadMemory(bytes.data(), int(bytes.size()));
        const bool ok = c->LoadPersistentEvents(t);
        t.FreeInput();
        return ok;
    }
};
