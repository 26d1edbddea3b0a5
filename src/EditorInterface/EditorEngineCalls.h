// The calls an editor host peer makes into the engine ("engine" lines of
// docs/editor-host.md): select a helper by name, move it as a gizmo drag
// would (recorded for undo), and step the undo history.
#pragma once

#include <string>
#include <vector>

// Runs one call; false with a reason when it cannot.
bool RunEditorEngineCall(const std::string& operation, const std::vector<std::string>& args,
                         std::vector<std::string>* answer, std::string* reason);
// Hands the table to the remote host (from InstallEditorHooks).
void InstallEditorEngineCalls();
