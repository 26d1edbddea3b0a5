// The calls an editor host peer makes into the engine ("engine" lines of
// docs/editor-host.md): select a helper by name, move it as a gizmo drag
// would (recorded for undo), step the undo history, and every call of the
// engine caller's table by its name (EditorEngineCaller.h).
#pragma once

#include <string>
#include <vector>

class CEditorHelper;

// Runs one call; false with a reason when it cannot.
bool RunEditorEngineCall(const std::string& operation, const std::vector<std::string>& args,
                         std::vector<std::string>* answer, std::string* reason);
// Sets a helper's property from its value text as the host's set does (a
// button's text refused), then queues the helper's change function; false
// with a reason when it cannot. The undo history restores through it.
bool SetHelperPropertyText(CEditorHelper* helper, const std::string& name, const std::string& value,
                           std::string* reason);
// The peer connected (a caller is made) or left (it goes).
void OnEditorHostPeer(bool connected);
// Hands the table to the remote host (from InstallEditorHooks).
void InstallEditorEngineCalls();
