// The walking character's buttons: the block with its whip stance and
// dodges while the class allows parrying, and the class's press and release
// functions called on each button's edges, the weapon's own button step, the
// link button's next slot and the grip with its retest window.
#include "character/WalkChar/WalkCharEntity.h"

#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "character/WalkChar/WalkCharConfig.h"

#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;

void CallWithName(const cPy_Function& f, const char* name) {
    cPy_Function& fn = const_cast<cPy_Function&>(f);
    if (!fn.IsSet())
        return;
    fn.PushString(name);
    fn.Call(false);
}

} // namespace

bool cWalkCharEntity::PlayWithPriority(const char* name, bool force) {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !name)
        return false;
    const cActChannel* ch = ctrl->GetChannel(0);
    cActionMove* a = cls ? cls->FindAction(name) : nullptr;
    // A new push during the dodge starts it again.
    if (a && ch->action == a && ch->priority < a->PriorityLevel && ch->time > TimePushingStick)
        return ctrl->RestartAction();
    return ctrl->PlayAction(name, force, 1.0f);
}

void cWalkCharEntity::UpdateBlock(float dt) {
    (void)dt;
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !cls)
        return;
    const char* f = ctrl->GetTrackInfoAt(0, "ForceCanBlock", -1.0f);
    if (f && !std::strcmp(f, "No"))
        return;
    const bool force = f && !std::strcmp(f, "Yes");
    const bool mirela = !std::strcmp(cls->GetName(), "Mirela");
    const char* running = ctrl->GetChannelActionName(0);
    if (bBlocking) {
        const bool goesOn =
            bWasBlocking && !force && running && (!std::strcmp(running, "WhipBlock") || std::strstr(running, "Dodge"));
        if (!goesOn && (!ctrl->HasTrack(0, "BlockOnPress") || !bWasBlocking)) {
            if (!mirela)
                ExtraSufix = "Whip";
            ctrl->PlayAction("WhipBlockInit", false, 1.0f);
        }
        const float b = std::atan2(owc.UsrStr, owc.UsrWalk);
        const float d = WrapAngle(b + ViewAng.y - GetAngles().y);
        const cActionMove* a = ctrl->GetChannel(0)->action;
        if (owc.UsrWalk * owc.UsrWalk + owc.UsrStr * owc.UsrStr > 0.04f && bDodgeActive) {
            // Scripts stamp the block's start on the indicator; a negative stamp means no dash.
            const float blockTimeStamp = GetArrowIndicator().BlockTimeStamp;
            const float q = kPi / 4.0f;
            auto dodge = [&](const char* name) {
                const bool played = PlayWithPriority(name, force);
                const char* now = ctrl->GetChannelActionName(0);
                return played || (now && !std::strcmp(now, name));
            };
            if (!b90GradesDodge && blockTimeStamp >= 0.0f &&
                WorldTime() >= blockTimeStamp + WalkCharConfig().DodgeDashTime) {
                ctrl->PlayAction("WhipDarkDodgeFront", false, 1.0f);
                DisplAng = b;
            } else if (d >= q && d <= 3.0f * q) {
                DisplAng = dodge("WhipDodgeRight") ? b - kPi / 2.0f : b;
            } else if (d >= -3.0f * q && d <= -q) {
                DisplAng = dodge("WhipDodgeLeft") ? b + kPi / 2.0f : b;
            } else if (d > -q && d < q) {
                PlayWithPriority("WhipDodgeFront", force);
                DisplAng = b;
            } else {
                DisplAng = dodge("WhipDodgeBack") ? WrapAngle(b + kPi) : b;
            }
        } else if (AimEntity.Get() && a && a->Redirection == 1) {
            DisplAng = std::atan2(owc.Str, owc.Walk);
        }
    }
    if (bWasBlocking && !bBlocking)
        ctrl->PlayAction(mirela ? "WhipBlockEnd" : (ActionPrefix + "BlockEnd").c_str(), false, 1.0f);
}

void cWalkCharEntity::CallOnButtonEdge(bool now, bool before, const cPy_Function& press,
                                       const cPy_Function& release) {
    if (now == before)
        return;
    CallWithName(now ? press : release, GetName());
}

void cWalkCharEntity::UpdateButtonCallbacks(float dt) {
    const cActCtrl* ctrl = GetActCtrl();
    const cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    if (!ctrl || !c)
        return;
    if (oWeapCtrl)
        oWeapCtrl->UpdateControl();
    const sCtrlButton& link = owc.Button(sWalkCharControl::B_LINK);
    if (oWeapCtrl && link.now && !link.prev)
        oWeapCtrl->NextSlot();
    if (owc.DoubleTap.now && owc.DoubleTap.now != owc.DoubleTap.prev)
        CallWithName(c->OnDoubleTap, GetName());
    typedef sWalkCharControl W;
    struct Row {
        const sCtrlButton* button;
        const cPy_Function *press, *release;
    } rows[] = {
        {&owc.Button(W::B_FLASHLIGHT), &c->FlashlightPress, &c->FlashlightRelease},
        {&owc.Button(W::B_FREE_CAMERA), &c->FreeCameraPress, &c->FreeCameraRelease},
        {&owc.Button(W::B_JUMP), &c->JumpPress, &c->JumpRelease},
        {&owc.Button(W::B_SPECIAL), &c->SpecialPress, &c->SpecialRelease},
        {&owc.Button(W::B_SPECIAL_PLUS), &c->SpecialPressPlus, &c->SpecialReleasePlus},
        {&owc.Button(W::B_HIT), &c->HitPress, &c->HitRelease},
        {&owc.Button(W::B_AREA_ATTACK), &c->AreaAttackPress, &c->AreaAttackRelease},
        {&owc.Button(W::B_RANGED_ATTACK), &c->RangedAttackPress, &c->RangedAttackRelease},
        {&owc.Button(W::B_DIRECTIONAL_ATTACK), &c->DirectionalAttackPress, &c->DirectionalAttackRelease},
        {&owc.Button(W::B_PARRY), &c->ParryPress, &c->ParryRelease},
        {&owc.Button(W::B_TAKE_SPECIAL), &c->TakeSpecialPress, &c->TakeSpecialRelease},
        {&owc.Button(W::B_TAKE_SPECIAL_PLUS), &c->TakeSpecialPressPlus, &c->TakeSpecialReleasePlus},
        {&owc.Button(W::B_USE), &c->UsePress, &c->UseRelease},
        {&owc.Other(W::S_JUMP), &c->ShiftJumpPress, &c->ShiftJumpRelease},
        {&owc.Other(W::S_HIT), &c->ShiftHitPress, &c->ShiftHitRelease},
        {&owc.Other(W::S_SHOT), &c->ShiftShotPress, &c->ShiftShotRelease},
        {&owc.Other(W::S_USE), &c->ShiftUsePress, &c->ShiftUseRelease},
        {&owc.Other(W::S_SPECIAL), &c->ShiftSpecialPress, &c->ShiftSpecialRelease},
        {&owc.Other(W::S_SPECIAL_PLUS), &c->ShiftSpecialPressPlus, &c->ShiftSpecialReleasePlus},
        {&owc.Other(W::S_AREA_ATTACK), &c->ShiftAreaAttackPress, &c->ShiftAreaAttackRelease},
        {&owc.Other(W::S_RANGED_ATTACK), &c->ShiftRangedAttackPress, &c->ShiftRangedAttackRelease},
        {&owc.Other(W::S_DIRECTIONAL_ATTACK), &c->ShiftDirectionalAttackPress, &c->ShiftDirectionalAttackRelease},
        {&owc.Other(W::S_GRIP), &c->ShiftGripPress, &c->ShiftGripRelease},
        {&owc.Other(W::S_PARRY), &c->ShiftParryPress, &c->ShiftParryRelease},
        {&owc.DigitalUp, &c->DigitalUpPress, &c->DigitalUpRelease},
        {&owc.DigitalDown, &c->DigitalDownPress, &c->DigitalDownRelease},
        {&owc.DigitalLeft, &c->DigitalLeftPress, &c->DigitalLeftRelease},
        {&owc.DigitalRight, &c->DigitalRightPress, &c->DigitalRightRelease},
    };
    for (const Row& r : rows) {
        CallOnButtonEdge(r.button->now != 0, r.button->prev != 0, *r.press, *r.release);
        // A callback may have removed the class or the character's controller.
        if (GetActCtrl() != ctrl || ctrl->GetActClass() != c)
            return;
    }
    UpdateGrip(dt);
}

void cWalkCharEntity::UpdateGrip(float dt) {
    (void)dt;
    const cActClass* c = GetActClass();
    if (!c)
        return;
    const sCtrlButton& grip = owc.Button(sWalkCharControl::B_GRIP);
    const float retest = WalkCharConfig().GripRetestTime;
    cEntity* selected = SelectedEntity.Get();
    cEntity* candidate = AutoSelectedEntity.Get();
    if (grip.now && !grip.prev)
        GripRetestStamp = WorldTime() - (selected && selected == candidate ? 2.0f * retest : 0.0f);
    CallOnButtonEdge(grip.now != 0, grip.prev != 0, c->GripPress, c->GripRelease);
    if (grip.now && !SelectedEntity.Get() && AutoSelectedEntity.Get() && WorldTime() < GripRetestStamp + retest)
        CallWithName(c->GripAction, GetName());
}
