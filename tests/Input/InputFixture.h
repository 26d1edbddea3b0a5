// Shared set-up for the input tests: a fresh device list (keyboard and four
// pads) on the headless backend, default bindings, and a recording script caller.
#pragma once

#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/PcKeyboard.h"
#include "Input/IDevice/PcPad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One script call as the fixture received it. strings runs parallel to args: strings[i] is a copy
// of a text argument and is empty for other kinds, so it stays readable after the caller's pointer
// is gone.
struct ScriptCall {
    std::string name;
    std::vector<InputScriptArg> args;
    std::vector<std::string> strings;
};

class InputTest : public ::testing::Test {
protected:
    // Caller and Sink are static and get no object, so they find the running test here. It is
    // valid from the start of SetUp to the end of TearDown.
    static InputTest* s_current;
    std::vector<ScriptCall> calls;
    std::vector<std::string> log;
    // Run for every script call, after it is recorded.
    std::function<void(const ScriptCall&)> onCall;

    static int Caller(const char* name, const InputScriptArg* args, int count, void*) {
        ScriptCall call;
        call.name = name;
        for (int i = 0; i < count; ++i) {
            call.args.push_back(args[i]);
            call.strings.push_back(args[i].letter == 's' ? args[i].s : "");
        }
        // The list gets a copy and onCall is given the local one, so a callback that causes
        // further script calls can grow the list without spoiling its own reference.
        s_current->calls.push_back(call);
        if (s_current->onCall)
            s_current->onCall(call);
        return 0;
    }
    static void Sink(DebugChannel, const char* text, void*) { s_current->log.push_back(text); }

    void SetUp() override {
        // Must come before the callbacks are installed, as they use the pointer without a null
        // check.
        s_current = this;
        PlatformInputSelectBackend(PlatformInputBackend::Headless);
        PlatformClearKeyboard();
        PlatformSetWindowActive(true);
        ClearKeyboardState();
        SetInputHost(InputHost());
        SetInputScreenSaverEnabled(true);
        ResetInputGvars();
        SetInputScriptCaller(Caller, nullptr);
        SetDebugSink(Sink, nullptr);
        SetInputActionFilter(nullptr);
        CancelListenToDefine();
        // The input layer's state is global and outlives a test, so the old devices go first, then
        // new ones are made, and the default bindings are applied once those exist.
        ShutdownInputDevices();
        InputReset();
        CreateInputDevices();
        ResetAllBindings();
        for (int a = 0; a < GetActionSet(ACTIONSET_WALK)->count; ++a)
            for (int k = 0; k < 4; ++k)
                GetAction(ACTIONSET_WALK, a)->slotCallback[k].Clear();
        cVirtualKeyboard::SetDefaultCharSet();
        for (int k = 0; k < VIRTUAL_KEYBOARD_COUNT; ++k) {
            GetVirtualKeyboard(k).SetText("");
            GetVirtualKeyboard(k).ClearCallback();
            GetVirtualKeyboard(k).BeginFrame();
            GetVirtualKeyboard(k).BeginFrame();
        }
    }
    void TearDown() override {
        // The callbacks are taken out before s_current becomes null; a message after that would
        // otherwise go through a null pointer.
        SetDebugSink(nullptr, nullptr);
        SetInputScriptCaller(nullptr, nullptr);
        SetInputActionFilter(nullptr);
        PlatformClearKeyboard();
        s_current = nullptr;
    }

    void Key(int vk, bool down) { PlatformSetKeyState(vk, down); }
    void Frame(float dt = 0.016f) { InputUpdate(dt); }
    cInputAction* Walk(int index) { return GetAction(ACTIONSET_WALK, index); }
    cInputAction* Menu(int index) { return GetAction(ACTIONSET_MENU, index); }
    // True if a message logged so far contains the fragment, case included. The log starts empty
    // with each test, but a test that loops over cases must clear it itself.
    bool Logged(const char* fragment) const {
        for (const std::string& line : log)
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }
};
