// What the HUD's squad displays ask of a walking character.
#include "character/WalkChar/WalkCharHudQueries.h"

#include "Actions/ActCtrl.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

// Answers questions about a walking character from state it already holds: its buttons and
// triggers, its lock timer, its entity links and the action on channel 0. Nothing is searched for
// except in WalkCharClimbTest, which calls the character's own test function. The character
// queries accept null and then give zero, false or null, while the control queries take a
// reference.
bool WalkCharAnyButtonDown(const sWalkCharControl& c) {
    using W = sWalkCharControl;
    for (int b : {W::B_JUMP, W::B_HIT, W::B_USE, W::B_SPECIAL, W::B_AREA_ATTACK})
        if (c.buttons[b].now)
            return true;
    return false;
}

bool WalkCharWeaponActivity(const sWalkCharControl& c) {
    using W = sWalkCharControl;
    for (int b : {W::B_SHOT, W::B_RELOAD, W::B_SWITCH_WEAPON, W::B_RANGED_ATTACK})
        if (c.buttons[b].now)
            return true;
    // The trigger has to pass the threshold; a value equal to it does not count.
    return c.MainWeaponShoot.now || c.SecondWeaponShoot.now ||
           c.MainWeaponTrigger > WalkCharControlConfig().TimeToHoldingToMenu;
}

V3D WalkCharAimOffset(const sWalkCharControl& c) {
    return V3D(c.HRot, c.VRot, 0);
}

float WalkCharLockTime(const cWalkCharEntity* character) {
    return character ? character->GetControl().LockTimer : 0.0f;
}

cEntity* WalkCharAimQuery(cWalkCharEntity* character, const V3D& offset, float lockDistance) {
    (void)offset;
    if (!character)
        return nullptr;
    cEntity* aimed = character->AimEntity.Get();
    if (!aimed)
        return nullptr;
    V3D from, to;
    character->GetPosition(&from);
    aimed->GetPosition(&to);
    const V3D d = to - from;
    // Squares are compared, so no root is needed, and the limit itself still counts: an offset of
    // 3, 4, 0 gives 25 and passes a lock distance of 5.
    return d.x * d.x + d.y * d.y + d.z * d.z <= lockDistance * lockDistance ? aimed : nullptr;
}

cEntity* WalkCharFriendlyAimTarget(cWalkCharEntity* character) {
    return character ? character->SelectedEntity.Get() : nullptr;
}

cEntity* WalkCharUsableInFront(cWalkCharEntity* character) {
    return character ? character->AutoSelectedEntity.Get() : nullptr;
}

bool WalkCharClimbTest(cWalkCharEntity* character) {
    if (!character || !character->ClimbTestFunc)
        return false;
    V3D at, place;
    character->GetPosition(&at);
    float yaw = 0;
    // The test function needs places to write the hold's position, turn and kind; here they are
    // dropped and the answer alone is passed on.
    char kind[HOLD_KIND_SIZE] = "";
    return character->ClimbTestFunc(character, 0, at.x, at.y, at.z, character->GetViewAng().y, &place, &yaw, kind, 0);
}

cActionMove* WalkCharCurrentAction(const cWalkCharEntity* character) {
    cActCtrl* ctrl = character ? character->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

cEntity* WorldLockCandidate() {
    return nullptr;
}
