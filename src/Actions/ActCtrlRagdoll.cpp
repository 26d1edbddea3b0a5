// The action controller's ties to other objects: a new follower joining
// its master in step, followers by entity, and the ragdoll hand-over. The
// ragdoll's bodies live in the physics layer above; it installs the work
// of building, handing over and dropping them through sActRagdollHooks,
// and the controller keeps the order and the refusals.
#include "Actions/ActCtrl.h"

#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

sActRagdollHooks g_hooks;

const char* KindOf(cBaseScriptType* container) {
    return container && g_hooks.kind ? g_hooks.kind(container) : nullptr;
}

} // namespace

void SetActRagdollHooks(const sActRagdollHooks& hooks) {
    g_hooks = hooks;
}

void cActCtrl::JoinMaster(cActCtrl* master, cActCtrl* follower) {
    follower->SetDefLoop(master->GetDefLoopName(), true);
    cActClass* c = follower->GetActClass();
    const char* action = master->GetChannelActionName(0);
    cActionMove* found = c && *action ? c->FindAction(action) : nullptr;
    if (!found || follower->IsPlayingActionPtr(found))
        return;
    if (follower->StartAction(found, true, true, 0.0f)) {
        follower->RestartAction();
        follower->SetChannelTime(0, master->GetChannel(0)->time, true);
    }
}

void cActCtrl::AttachSlaveEntity(cActCtrl* master, cEntity* entity) {
    if (!master)
        return;
    if (!entity) {
        master->DetachFollowers();
        return;
    }
    if (cActCtrl* follower = GetEntityActCtrl(entity))
        AttachSlave(master, follower);
}

void cActCtrl::SetRagdollObject(cBaseScriptType* container) {
    m_ragdollRef = container;
}

void cActCtrl::StartRagdoll() {
    ++ragdollStarts;
    ragdollBuilt = true;
    const cActClass* c = GetActClass();
    if (!c || !c->CreateRagDollParts || !c->GetRagdollImport() || !g_hooks.start)
        return;
    g_hooks.start(this);
}

void cActCtrl::KillRagDoll() {
    if (animHeldByRagdoll) {
        DebugPrintf("La animación ya está siendo controlada por el ragdoll\n");
        return;
    }
    const char* kind = KindOf(GetRagdollObject());
    if (!kind || std::strcmp(kind, "PxRagdollContainer") != 0 || !g_hooks.kill) {
        DebugPrintf("WARNING : KillRagDoll: '%s' has no plain ragdoll to hand the animation to\n",
                    m_owner ? m_owner->GetActOwnerName() : "");
        return;
    }
    g_hooks.kill(this);
}

void cActCtrl::DetachRagdoll() {
    ++ragdollDetaches;
    cBaseScriptType* container = GetRagdollObject();
    m_ragdollRef.Reset();
    ragdoll.parts.clear();
    dynamicRagdoll.parts.clear();
    if (container && g_hooks.detach)
        g_hooks.detach(container);
}
