// The shared steps of the animation-scrubbing mini-games.
#include "hud/minigames/ScrubKit.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/Entity.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstring>

// Thin steps around one entity's action controller, mostly on channel 0. A caller goes from name
// to entity to controller to action, and each step accepts the null the step before may return, so
// the chain needs no checks in between. SetBoundedName stands apart and only fills a string.
cEntity* FindScrubEntity(const char* name) {
    cWorld* w = GetWorld();
    return w && name && *name ? w->FindEntity(name) : nullptr;
}

cActCtrl* ScrubCtrl(const cEntity* entity) {
    return entity ? GetEntityActCtrl(entity) : nullptr;
}

cActionMove* ScrubAction(const cActCtrl* ctrl) {
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch && ch->active ? ch->action : nullptr;
}

const char* ScrubActionName(const cActCtrl* ctrl) {
    return ctrl ? ctrl->GetChannelActionName(0) : "";
}

bool ScrubRuns(const cActCtrl* ctrl, const std::string& name) {
    return ctrl && !name.empty() && name == ScrubActionName(ctrl);
}

float ScrubLength(const cActionMove* action) {
    return action && action->AnmTotalTime > 0 ? action->AnmTotalTime : 0.0f;
}

float ScrubTime(const cActCtrl* ctrl) {
    // Unlike ScrubAction this does not ask whether the channel is active, so an idle channel still
    // gives the time it holds.
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->time : 0.0f;
}

void ScrubPlay(cActCtrl* ctrl, const std::string& name, bool force) {
    if (ctrl && !name.empty())
        ctrl->PlayAction(name.c_str(), force, 1.0f);
}

void ScrubTo(cActCtrl* ctrl, float t) {
    if (!ctrl)
        return;
    // The restart comes first so that t is the last position written to the channel.
    ctrl->RestartAction();
    ctrl->SetChannelTime(0, t, true);
}

void ScrubRelease(cActCtrl* ctrl) {
    if (ctrl)
        ctrl->restartPending = false;
}

void SetBoundedName(std::string* field, const char* text, size_t max, const char* member) {
    const char* t = text ? text : "";
    const size_t n = std::strlen(t);
    // A text of exactly max characters passes uncut and unlogged; field itself must not be null.
    if (n > max) {
        DebugPrintf("WARNING: mini-game %s: name of %u characters cut to %u\n", member, unsigned(n), unsigned(max));
        field->assign(t, max);
        return;
    }
    field->assign(t, n);
}
