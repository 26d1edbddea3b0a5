// Minimal animation sound event commands (see AnimSoundEvents.h).
#include "Sound/AnimSoundEvents.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"

namespace {

// Handles the animation sound commands by logging them: RegisterAnimSoundEventNatives adds one
// Command instance per name, and each call reads two length-prefixed strings with ReadText into
// the shared log. A failed read or a length above 511 gives an empty string, not a partial one.
std::string ReadText(cAbstractFile* args) {
    uint32_t length = 0;
    if (!args || args->Read(&length, 4) != 4 || length > 511)
        return std::string();
    std::string text(length, '\0');
    if (length && args->Read(&text[0], int(length)) != int(length))
        return std::string();
    return text;
}

// The handler receives only its arguments, so the template parameter tells it which command it is.
// The entity name must be read before the text, as they follow each other in the stream.
template <const char* const* Name> void Command(cAbstractFile* args) {
    sAnimSoundEventLog& log = AnimSoundEventLog();
    ++log.calls;
    log.lastCommand = *Name;
    log.lastEntity = ReadText(args);
    log.lastText = ReadText(args);
}

const char* const kStep = "AnmStepEvent";
const char* const kSound = "AnmSoundEvent";
const char* const kNoRepeat = "AnmSoundEventNoRepeat";
const char* const kIf = "AnmSoundEventIf";
const char* const k2D = "AnmSound2DEvent";

} // namespace

sAnimSoundEventLog& AnimSoundEventLog() {
    static sAnimSoundEventLog log;
    return log;
}

void RegisterAnimSoundEventNatives() {
    struct Row {
        const char* name;
        PyNativeFunc function;
    };
    static const Row rows[] = {{kStep, &Command<&kStep>},
                               {kSound, &Command<&kSound>},
                               {kNoRepeat, &Command<&kNoRepeat>},
                               {kIf, &Command<&kIf>},
                               {k2D, &Command<&k2D>}};
    // Static, because registration is handed the addresses of these entries.
    static NativeScriptFuncEntry entries[sizeof(rows) / sizeof(rows[0])];
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        if (!FindNativeScriptFunc(rows[i].name))
            RegisterNativeScriptFunc(&entries[i], rows[i].name, rows[i].function);
}
