// Hooks from the input layer to the subsystems around it, with their neutral answers.
#include "Input/IDevice/InputHost.h"

namespace {
// Holds one table of function pointers into the surrounding subsystems. The wrappers call their
// entry when it is set and otherwise give a neutral answer such as 0, -1, false or empty text, so
// input code runs without a host. SetInputHost replaces the whole table, so entries left null fall
// back again.
InputHost g_host;
bool g_screenSaver = true;
} // namespace

void SetInputHost(const InputHost& host) {
    g_host = host;
}
const InputHost& GetInputHost() {
    return g_host;
}
float InputWorldTime() {
    return g_host.worldTime ? g_host.worldTime() : 0.0f;
}
int InputPlayerEquilibrium() {
    return g_host.playerEquilibrium ? g_host.playerEquilibrium() : -1;
}
const char* InputModalWarning() {
    const char* text = g_host.modalWarning ? g_host.modalWarning() : nullptr;
    // A missing hook and a hook that returns null both end as an empty string.
    return text ? text : "";
}
void InputClearModalWarning() {
    if (g_host.clearModalWarning)
        g_host.clearModalWarning();
}
bool InputOverlayActive() {
    return g_host.overlayActive && g_host.overlayActive();
}
bool InputLostDevice() {
    return g_host.lostDevice && g_host.lostDevice();
}
void InputScorerInputDelay(int frames) {
    if (g_host.scorerInputDelay)
        g_host.scorerInputDelay(frames);
}
int InputToolMode() {
    return g_host.toolMode ? g_host.toolMode() : 0;
}
const char* InputLanguageText(const char* key) {
    const char* text = g_host.languageText ? g_host.languageText(key) : nullptr;
    // Without a text the key itself is shown: "Accept" comes back as "Accept", a null key as an
    // empty string.
    return text ? text : (key ? key : "");
}
float InputAppTotalTime() {
    return g_host.appTotalTime ? g_host.appTotalTime() : 0.0f;
}
int InputSplitScreen() {
    return g_host.splitScreen ? g_host.splitScreen() : 0;
}
bool InputWorldExists() {
    // Without a worldExists hook, having a worldTime hook counts as having a world.
    return g_host.worldExists ? g_host.worldExists() : g_host.worldTime != nullptr;
}
bool InputNativeScriptFunction(const char* name) {
    // A null name gives false before the hook is reached.
    return g_host.nativeScriptFunction && name && g_host.nativeScriptFunction(name);
}
void SetInputScreenSaverEnabled(bool on) {
    g_screenSaver = on;
}
bool IsInputScreenSaverEnabled() {
    return g_screenSaver;
}
