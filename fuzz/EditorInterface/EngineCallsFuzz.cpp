// Feeds the editor peer's engine calls with arbitrary arguments: the input
// is tab-separated fields, the first picks one of the calls below (those
// that neither write files, open dialogs nor run scripts), the rest are its
// arguments as the channel hands them over. A call may refuse; it must not
// crash, and no helper may end outside the world or at a non-finite place.
// With FUZZ_WRITE_SEEDS=<folder> it writes its seeds instead.
#include "EditorInterface/EditorClipBoard.h"
#include "EditorInterface/EditorEngineCalls.h"
#include "EditorInterface/EditorHelperManager.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/InputLib.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kCalls[] = {
    "SelectHelper",
    "MoveHelper",
    "SetHelperProperty",
    "GetHelperProperties",
    "Undo",
    "Redo",
    "GetIntVariable",
    "SetIntVariable",
    "GetShaderPresetCount",
    "GetShaderPresetName",
    "GetShaderPresetParamCount",
    "GetShaderPresetParamName",
    "GetShaderPresetChoiceCount",
    "GetShaderPresetChoiceText",
    "GetSectorLayerValue",
    "SetSectorLayerState",
    "ListMaterials",
    "ListShaderTypes",
    "GetEnvironmentPropertyCount",
    "GetEnvironmentPropertyInfo",
    "GetEnvironmentValue",
    "SetEnvironmentFloat",
    "SetEnvironmentInt",
    "SwitchEnvironmentPreset",
    "GetBatchCount",
    "AddBatch",
    "RemoveBatch",
    "SetBatchRenderer",
    "AddBatchEmitter",
    "ChangeBatchPart",
    "NewSystem",
    "ReleaseSystem",
    "NewCallback",
    "GetCallback",
    "NextCallback",
    "ResetCallbackIterator",
};
constexpr size_t kCallCount = sizeof(kCalls) / sizeof(kCalls[0]);

void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const char* folder, const char* name, const std::string& text) {
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        // the first field is the call's place in the table, as one byte
        WriteSeed(folder, "move", std::string(1, char(1)) + "\tTorch01\t0\t0\t1e12");
        WriteSeed(folder, "select", std::string(1, char(0)) + "\tTorch02");
        WriteSeed(folder, "shader-count", std::string(1, char(8)) + "\t2147483647");
        WriteSeed(folder, "shader-name", std::string(1, char(9)) + "\t-1\t2147483647");
        WriteSeed(folder, "set-property", std::string(1, char(2)) + "\tTorch01\tRadius\tnan");
        WriteSeed(folder, "batch-part",
                  std::string(1, char(29)) + "\t/ParticleBatch\xB7"
                                             "1/ParticleEmitter\xB7"
                                             "1\tBirthRate\t1e30");
        std::exit(0);
    }
    SetDebugSink(Quiet, nullptr);
    LuaInstallGameLibrary();
    LuaInstallInputLibrary();
    LuaStart();
    CEditorClipBoard::GetInstance()->SetSavingScripts(false);
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    const float a[3] = {1, 2, 3}, b[3] = {-40, 0, 12};
    manager->CreateHelper("Torch01", "Torch", a);
    manager->CreateHelper("Torch02", "Torch", b);
    OnEditorHostPeer(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::vector<std::string> fields(1);
    for (size_t i = 1; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.front().empty())
        fields.erase(fields.begin()); // the tab after the call's byte
    const std::string operation = kCalls[data[0] % kCallCount];
    std::vector<std::string> answer;
    std::string reason;
    RunEditorEngineCall(operation, fields, &answer, &reason);
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    for (const char* name : {"Torch01", "Torch02"}) {
        CEditorHelper* h = manager->GetHelperByName(name);
        if (!h)
            continue;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(h->Pos()[k]) || std::fabs(h->Pos()[k]) > 1.0e7f)
                std::abort();
    }
    return 0;
}
