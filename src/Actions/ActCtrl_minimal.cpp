// Minimal action controllers (see ActCtrl.h).
#include "Actions/ActCtrl.h"

#include <map>
#include <memory>

namespace {
std::map<const cEntity*, cActCtrl*>& Controllers() {
    static std::map<const cEntity*, cActCtrl*> controllers;
    return controllers;
}
} // namespace

cActCtrl* GetEntityActCtrl(const cEntity* entity) {
    auto it = Controllers().find(entity);
    return it == Controllers().end() ? nullptr : it->second;
}

void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller) {
    if (controller)
        Controllers()[entity] = controller;
    else
        Controllers().erase(entity);
}

cEntity* FindRagdollOwner(const cEntity* part) {
    for (auto& [entity, controller] : Controllers()) {
        for (cRagdollContainer* c : {&controller->ragdoll, &controller->dynamicRagdoll})
            for (cEntity* p : c->parts)
                if (p == part)
                    return c->owner ? c->owner : const_cast<cEntity*>(entity);
    }
    return nullptr;
}

namespace {
std::map<std::string, std::unique_ptr<cActClass>>& Classes() {
    static std::map<std::string, std::unique_ptr<cActClass>> classes;
    return classes;
}
} // namespace

cActClass* RegisterActClass(const char* name) {
    std::unique_ptr<cActClass>& slot = Classes()[name ? name : ""];
    if (!slot) {
        slot.reset(new cActClass);
        slot->name = name ? name : "";
    }
    return slot.get();
}

const cActClass* FindActClass(const char* name) {
    auto it = Classes().find(name ? name : "");
    return it == Classes().end() ? nullptr : it->second.get();
}

void UnregisterActClasses() {
    Classes().clear();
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
    playing.assign(1, action ? action : "");
    ++plays;
}

const char* cActCtrl::GetTrackInfoAt(int channel, const char* key, float time) const {
    (void)time;
    if (channel != 0 || !key)
        return nullptr;
    for (const auto& info : trackInfo)
        if (info.first == key)
            return info.second.c_str();
    return nullptr;
}
