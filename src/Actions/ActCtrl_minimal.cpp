// Minimal action controllers (see ActCtrl.h).
#include "Actions/ActCtrl.h"

#include <map>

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
