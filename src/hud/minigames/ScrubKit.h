// What the mini-games that scrub a character's animation share: finding the
// named character and its action controller, playing and placing its
// channel-0 action, and the bounded name fields their settings live in.
#pragma once

#include <cstddef>
#include <string>

class cActCtrl;
class cActionMove;
class cEntity;

// The living entity of that name in the current world, null without one.
cEntity* FindScrubEntity(const char* name);
// The entity's action controller, null for none (or no entity).
cActCtrl* ScrubCtrl(const cEntity* entity);
// The action running on channel 0, null when idle (or no controller).
cActionMove* ScrubAction(const cActCtrl* ctrl);
// The name of the channel-0 action ("" when idle or without a controller).
const char* ScrubActionName(const cActCtrl* ctrl);
// Whether channel 0 runs the named action (an empty name never runs).
bool ScrubRuns(const cActCtrl* ctrl, const std::string& name);
// The length in seconds of an action (0 for none or an unloaded one).
float ScrubLength(const cActionMove* action);
// Channel 0's time in seconds (0 without a controller).
float ScrubTime(const cActCtrl* ctrl);
// PlayAction(name, force, blend 1.0); nothing for an empty name or no controller.
void ScrubPlay(cActCtrl* ctrl, const std::string& name, bool force = true);
// Starts channel 0's action again and places it at t (through the blending path).
void ScrubTo(cActCtrl* ctrl, float t);
// Clears the controller's restart-pending flag (lets it run on by itself).
void ScrubRelease(cActCtrl* ctrl);

// A name field of at most max characters: a longer text is cut to it with
// one log line naming the member.
void SetBoundedName(std::string* field, const char* text, size_t max, const char* member);
