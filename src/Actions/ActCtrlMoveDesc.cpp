/*
 * Builds a movement description from the action on channel 0: flying comes from the action itself,
 * the other flags from its AI record if it has one, and without an action the description keeps
 * its defaults.
 */
#include "AI/Generic/AIObject/AIActionMove.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"

sAIMoveDesc cActCtrl::GetMoveDesc() const {
    sAIMoveDesc d;
    const cActChannel* channel = GetChannel(0);
    const cActionMove* action = channel ? channel->action : nullptr;
    if (!action)
        return d;
    if (const cAIActionMove* ai = action->GetAI()) {
        d.aiControl = ai->bControlMovEnabled;
        d.rotation = ai->bControlRotEnabled;
        d.horizRot = ai->bControlHorizRotEnabled;
        d.vertRot = ai->bControlVertRotEnabled;
        d.walking = ai->bControlVelEnabled;
        d.strafing = ai->bControlStrEnabled;
        d.aiActions = ai->bCanShoot;
    }
    d.flying = action->CanFly != 0;
    return d;
}
