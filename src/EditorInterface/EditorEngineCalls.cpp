// The engine calls of the editor host peer.
#include "EditorInterface/EditorEngineCalls.h"

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorServices.h"
#include "EditorInterface/Host/RemoteEditorHost.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool ParseReal(const std::string& text, float* value) {
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end || errno || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::string Real(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(v));
    return text;
}

void AnswerPosition(const CEditorHelper* helper, std::vector<std::string>* answer) {
    answer->push_back(helper->GetName());
    for (int i = 0; i < 3; ++i)
        answer->push_back(Real(helper->Pos()[i]));
}

// Undo or Redo, then where the helper it moved (now selected) stands.
bool Step(bool undo, std::vector<std::string>* answer) {
    CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance();
    if (!clipBoard)
        return false;
    if (undo)
        clipBoard->Undo();
    else
        clipBoard->Redo();
    answer->push_back(std::to_string(clipBoard->Cursor()));
    const CEditorHelper* selected = CEditorHelperManager::GetInstance()->GetSelectedHelper();
    if (!selected) {
        DebugPrintf("Editor: host %s, nothing selected\n", undo ? "undo" : "redo");
        return true;
    }
    AnswerPosition(selected, answer);
    DebugPrintf("Editor: host %s, %s at (%g, %g, %g)\n", undo ? "undo" : "redo", selected->GetName(),
                double(selected->Pos()[0]), double(selected->Pos()[1]), double(selected->Pos()[2]));
    return true;
}

} // namespace

bool RunEditorEngineCall(const std::string& operation, const std::vector<std::string>& args,
                         std::vector<std::string>* answer, std::string* reason) {
    answer->clear();
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    if (operation == "SelectHelper" || operation == "MoveHelper") {
        const size_t wanted = operation == "SelectHelper" ? 1 : 4;
        if (args.size() != wanted) {
            *reason = "bad arguments";
            return false;
        }
        CEditorHelper* helper = manager->GetHelperByName(args[0].c_str());
        if (!helper) {
            *reason = "no helper " + args[0];
            return false;
        }
        if (operation == "SelectHelper") {
            manager->SetHelperSelected(helper);
            const bool selected = manager->GetSelectedHelper() == helper;
            DebugPrintf("Editor: host selected %s%s\n", helper->GetName(), selected ? "" : " (refused)");
            answer->push_back(selected ? "1" : "0");
            return true;
        }
        float d[3];
        for (int i = 0; i < 3; ++i) {
            if (!ParseReal(args[size_t(i) + 1], &d[i])) {
                *reason = "bad arguments";
                return false;
            }
        }
        // As a gizmo drag: the start kept, the move made, then recorded.
        for (int i = 0; i < 3; ++i)
            helper->OldPos[i] = helper->Pos()[i];
        helper->MovePos(d);
        if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
            clipBoard->AddAction(CEditorClipBoard::ACTION_MOVE, helper, V3D(d[0], d[1], d[2]));
        AnswerPosition(helper, answer);
        DebugPrintf("Editor: host moved %s to (%g, %g, %g)\n", helper->GetName(), double(helper->Pos()[0]),
                    double(helper->Pos()[1]), double(helper->Pos()[2]));
        return true;
    }
    if (operation == "Undo" || operation == "Redo") {
        if (!args.empty()) {
            *reason = "bad arguments";
            return false;
        }
        return Step(operation == "Undo", answer);
    }
    *reason = "unknown operation";
    return false;
}

void InstallEditorEngineCalls() {
    SetEditorEngineCalls(RunEditorEngineCall);
}
