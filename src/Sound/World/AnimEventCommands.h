// The sixteen animation event commands: frame events whose function is "!"
// and one of these names run them with the entity name, the event text and
// the event's frame. Sound events (3D, 2D, conditional, without repetition,
// looping items, foot steps) and action-control events (play, choose and
// stop actions, default loop, member values, node visibility, displacement
// angle, model commands).
#pragma once

class cAbstractFile;

// Registers the commands once (later calls do nothing). Actions resolve "!"
// names when their events are set, so this runs at start-up, before any level.
void RegisterAnimEventCommands();

// The commands by name, for the tests and the fuzz target.
typedef void (*AnimEventCommand)(cAbstractFile* args);
AnimEventCommand FindAnimEventCommand(const char* name);
int GetAnimEventCommandCount();
const char* GetAnimEventCommandName(int index);
