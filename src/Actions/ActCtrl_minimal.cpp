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
