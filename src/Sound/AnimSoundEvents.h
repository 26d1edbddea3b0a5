// The animation sound event commands that frame events name with "!":
// "AnmStepEvent", "AnmSoundEvent", "AnmSoundEventNoRepeat",
// "AnmSoundEventIf" and "AnmSound2DEvent". Each receives the entity name,
// the event text and the event time.
//
// Minimal until the sound system is built: the commands are registered and
// count their calls with the last text; nothing plays.
#pragma once

#include <string>

// Registers the commands once (later calls do nothing).
void RegisterAnimSoundEventNatives();

struct sAnimSoundEventLog {
    int calls = 0;
    std::string lastCommand, lastEntity, lastText;
};
sAnimSoundEventLog& AnimSoundEventLog();
