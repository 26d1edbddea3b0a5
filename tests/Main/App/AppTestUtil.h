// A CApp with a hand-driven clock, recorded world steps and a recorder of
// the service calls, the front end's steps and "minimal:" log notes, in the
// order they happen.
#pragma once

#include <cstring>

#include "Engine3d/Engine/Engine3D.h"
#include "Main/App/App.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldServices.h"

#include <string>
#include <vector>

struct CallRecorder {
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    static CallRecorder*& Current() {
        static CallRecorder* r = nullptr;
        return r;
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        auto* self = static_cast<CallRecorder*>(user);
        std::string t = text;
        self->lines.push_back(t);
        if (t.rfind("minimal: ", 0) == 0)
            self->calls.push_back(t.substr(9, t.size() - 10));
        else if (t.rfind("ProgressBarCount:", 0) == 0)
            self->calls.push_back("LoadingScreenEnd");
        else if (t.rfind("Level loaded in", 0) == 0)
            self->calls.push_back("LevelLoaded");
        else if (t == "Sound system initialized\n")
            self->calls.push_back("SoundSystemInit");
        else if (t == "Sound system closed\n")
            self->calls.push_back("SoundSystemShutdown");
        else if (t == "Sound: level reset\n")
            self->calls.push_back("SoundLevelReset");
        else if (t == "INFO: ActClassList created\n")
            self->calls.push_back("InitActClassList");
        else if (t == "INFO: ActClassList deleted\n")
            self->calls.push_back("DoneActClassList");
        else if (t.rfind("INFO: InitPhysics:", 0) == 0)
            self->calls.push_back("InitPhysics");
        else if (t.rfind("INFO: ShutdownPhysics:", 0) == 0)
            self->calls.push_back("ShutdownPhysics");
        else if (t.rfind("INFO: ", 0) == 0 && t.find(':', 6) != std::string::npos && t.size() > 6) {
            // the physics calls and the HUD set-up note themselves as "INFO: <call>: ..."
            static const char* const kPhysics[] = {"CreateSurfaceTable", "DestroySurfaceTable", "CreatePhysicsScene",
                                                   "ReleasePhysicsScene", "LoadLevelCollision",
                                                   "InitScorerSystem", "ShutdownScorerSystem", "CMenu::LoadModels",
                                                   "CMenu::CreateCameras", "CMenu::CloseIntroBook", "CMenu", "~CMenu",
                                                   "StoreTimeStamp"};
            for (const char* c : kPhysics)
                if (t.compare(6, std::strlen(c) + 1, std::string(c) + ":") == 0)
                    self->calls.push_back(c);
        } else if (t.rfind("CollisionGrid Size:", 0) == 0)
            self->calls.push_back("cWorld"); // the world sets up its grid when it is made
    }
    CallRecorder() {
        Current() = this;
        SetDebugSink(Sink, this);
        GetFrontEndHooks().trace = NoteEngineCall;
    }
    ~CallRecorder() {
        GetFrontEndHooks().trace = nullptr;
        SetDebugSink(nullptr, nullptr);
        Current() = nullptr;
    }
    // The front end's start and level calls (its per-frame steps are not the shell's).
    static void NoteEngineCall(const char* name) {
        static const char* const kCalls[] = {"InitEngine3D", "SetMapPath", "LevelInitEngine3D", "LevelEndEngine3D",
                                             "LevelReloadEngine3D"};
        for (const char* c : kCalls)
            if (std::string(c) == name)
                Note(name);
    }
    static void Note(const char* name) {
        if (Current())
            Current()->calls.push_back(name);
    }
    // Position of name in the calls, from index start; -1 when absent.
    int Find(const std::string& name, int start = 0) const {
        for (size_t i = size_t(start); i < calls.size(); ++i)
            if (calls[i] == name)
                return int(i);
        return -1;
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

class TestApp : public CApp {
public:
    TestApp() : CApp("") {}
    double clock = 0;
    std::vector<float> steps;
    double GetTime() override { return clock; }
    void SetWindowed(bool) override {}
    void PlatformHook1() override {}
    int PlatformHook2() override { return 0; }
    void Update(float step) override {
        steps.push_back(step);
        CApp::Update(step);
    }
    // Puts the frame driver's clock history where a test wants it.
    void SetLast(double t) { m_last = t; }
};

// Fresh settings and hooks for each test.
inline void ResetAppState() {
    ResetAppVars();
    ResetAppServices();
    // The world's clearing shows in the recorder through one of its services.
    WorldServices() = sWorldServices{};
    WorldServices().releaseCameraManagers = [] { CallRecorder::Note("cWorld::ClearAll"); };
}
