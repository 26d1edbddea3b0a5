// Minimal action controllers (see ActCtrl.h).
#include "Actions/ActCtrl.h"

#include "Actions/ActClassList.h"

#include <map>
#include <memory>

namespace {
std::map<const cEntity*, cActCtrl*>& Controllers() {
    // Built on first use, so it is ready even if another file's static initialiser registers a
    // controller.
    static std::map<const cEntity*, cActCtrl*> controllers;
    return controllers;
}
} // namespace

cActCtrl* GetEntityActCtrl(const cEntity* entity) {
    auto it = Controllers().find(entity);
    return it == Controllers().end() ? nullptr : it->second;
}

// The map does not own the controllers. Each must be taken out, by passing null, before it is
// destroyed, since FindRagdollOwner reads through the stored pointers.
void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller) {
    if (controller)
        Controllers()[entity] = controller;
    else
        Controllers().erase(entity);
}

cEntity* FindRagdollOwner(const cEntity* part) {
    // The container's own owner wins; the entity the controller is registered under is the
    // fallback.
    for (auto& [entity, controller] : Controllers()) {
        for (cRagdollContainer* c : {&controller->ragdoll, &controller->dynamicRagdoll})
            for (cEntity* p : c->parts)
                if (p == part)
                    return c->owner ? c->owner : const_cast<cEntity*>(entity);
    }
    return nullptr;
}

cActClass* RegisterActClass(const char* name) {
    if (!HasActClassList())
        InitActClassList();
    cActClass* c = FindActClass(name ? name : "");
    return c ? c : GetActClassList()->CreateClass(name ? name : "");
}

void UnregisterActClasses() {
    if (HasActClassList())
        DoneActClassList();
}

bool cActCtrl::IsActionPlaying(const char* action) const {
    for (const std::string& a : playing)
        if (action && a == action)
            return true;
    return false;
}

void cActCtrl::PlayAction(const char* action, bool forced, float blend) {
    (void)forced;
    (void)blend;
    // One name replaces the whole list, so after this call IsActionPlaying matches only this
    // action. Null is stored as an empty name.
    playing.assign(1, action ? action : "");
    ++plays;
}

const char* cActCtrl::GetTrackInfoAt(int channel, const char* key, float time) const {
    (void)time;
    if (channel != 0 || !key)
        return nullptr;
    // The first matching key wins, and the pointer stays valid only while trackInfo is unchanged.
    for (const auto& info : trackInfo)
        if (info.first == key)
            return info.second.c_str();
    return nullptr;
}
