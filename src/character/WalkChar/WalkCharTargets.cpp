// Target selection: the automatic choice the arrow indicator offers a
// player, the scripts' selection with its out-of-selection and abort calls,
// the view-cone query and the link to the first-person arms.
#include "Actions/ActCtrl.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/FPEntity.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"

#include <string>

namespace {

bool Hittable(const cEntity* e) {
    return e && e->IsHittable();
}

// The type check comes before the static_cast, so a null entity or one that is not WithLife yields
// nullptr, and callers must test the result.
cArrowIndicator* Indicator(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WithLife) ? &static_cast<cWithLifeEntity*>(e)->GetArrowIndicator() : nullptr;
}

void SetAuto(cEntity* e, bool on) {
    if (e && e->IsTypeHash(EntityType::WithLife))
        static_cast<cWithLifeEntity*>(e)->SetAutoSelected(on);
}

void Link(EntityRef* ref, cEntity* e) {
    if (e)
        e->AttachRef(ref);
    else
        ref->Reset();
}

} // namespace

// A null or empty name, a name the world does not find, or a missing world all end the same way:
// the old entity loses its flag and the reference is reset.
void cWalkCharEntity::SetSelectedEntity(const char* name) {
    cWorld* world = GetWorld();
    cEntity* chosen = world && name && *name ? world->FindEntity(name) : nullptr;
    cEntity* before = SelectedEntity.Get();
    // Only one entity shows as selected: the one given up loses its flag.
    if (before && before != chosen)
        before->SetSelected(false);
    if (chosen)
        chosen->SetSelected(true);
    Link(&SelectedEntity, chosen);
}

// Runs in three stages: the automatic choice, skipped when UsrControl is -1, then the
// out-of-selection call, then the abort call. The last two run whatever UsrControl is, but without
// an action controller nothing runs.
void cWalkCharEntity::UpdateTargetSelection(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    if (UsrControl != -1) {
        // SelectCandidate trails SelectedEntity: it takes the new value only once the two have
        // differed for 0.5 seconds. With dt at 0.25, the first differing update leaves 0.25 and
        // the second reaches 0 and links. A match refills the delay.
        if (SelectedEntity.Get() == SelectCandidate.Get()) {
            SelectDelay = 0.5f;
        } else {
            SelectDelay -= dt;
            if (SelectDelay <= 0.0f)
                Link(&SelectCandidate, SelectedEntity.Get());
        }
        const float yaw = isStrafer ? ViewAng.y : GetAngles().y;
        cEntity* choice = ArrowChooseTarget(this, yaw, SelectCandidate.Get());
        if (cArrowIndicator* a = Indicator(choice))
            a->firstChoice = true;
        cEntity* previous = AutoSelectedEntity.Get();
        if (!Hittable(previous))
            previous = nullptr;
        if (choice != previous) {
            // The flag is cleared through the reference, not through previous, which was nulled
            // above if the old entity stopped being hittable.
            SetAuto(AutoSelectedEntity.Get(), false);
            Link(&AutoSelectedEntity, choice);
            SetAuto(choice, true);
        }
        if (AutoSelect)
            SetSelectedEntity(AutoSelectedEntity.GetName());
        else
            ClearIndicatorFlags();
    }
    // Read only now because SetSelectedEntity above may have just changed the selection.
    cEntity* selected = SelectedEntity.Get();
    if (OutSelectFunc.IsSet() && selected) {
        const char* gone = nullptr;
        cArrowIndicator* a = Indicator(selected);
        if (!Hittable(selected))
            gone = "";
        else if (!a || !a->bArrowCanUse ||
                 !ArrowTestUse(this, selected, ViewAng.y, ArrowVars().ArrowDeactivationRadius, nullptr, false))
            gone = selected->GetName();
        if (gone) {
            // Copied so that the text pushed to the script does not depend on the entity's own
            // name storage.
            const std::string out = gone;
            OutSelectFunc.PushString(GetName());
            OutSelectFunc.PushString(out.c_str());
            OutSelectFunc.Call(true);
        }
    }
    if (AbortSelectFunc.IsSet()) {
        AbortSelectTimer -= dt;
        cArrowIndicator& own = GetArrowIndicator();
        // The refill follows the subtraction, so the countdown only progresses while the current
        // option matches LastIndicatorItem and "Relax" is playing.
        if (LastIndicatorItem != own.GetCurrentOption() || !ctrl->IsActionPlaying("Relax"))
            AbortSelectTimer = WalkCharConfig().TimeToAbortSelectChar;
        cWorld* world = GetWorld();
        cEntity* player = world ? world->GetPlayer(0) : nullptr;
        // A missing player counts as a reason to abort, just like an unusable arrow or a timer at
        // zero.
        bool keep = own.bArrowCanUse && AbortSelectTimer > 0.0f && player;
        if (keep) {
            V3D here, there;
            GetPosition(&here);
            player->GetPosition(&there);
            const float limit = WalkCharConfig().AbortSelectDistance;
            // Compares squares to avoid a root. With a limit of 5, an offset of (3, 4, 0) gives 25
            // <= 25, so the exact limit still keeps the selection.
            keep = (there - here).LengthSq() <= limit * limit;
        }
        if (!keep) {
            AbortSelectFunc.PushString(GetName());
            AbortSelectFunc.Call(true);
        }
    }
}

cEntity* cWalkCharEntity::GetViewTarget(float angle, float pressDistance, int count, bool flag) {
    sTgtData record;
    record.mode = 1;
    cWeaponSlot* slot = oWeapCtrl ? oWeapCtrl->GetCurrentSlot() : nullptr;
    // The weapon type's targeting data is copied whole, so the caller's values must be written
    // after it or they would be lost. The weapon's own record stays unchanged.
    if (const cWeaponType* type = slot ? slot->GetType() : nullptr)
        record = type->TgtData;
    record.nearAngle = record.farAngle = angle;
    record.aimingPress = pressDistance;
    record.mode = count;
    record.throughWalls = flag;
    record.pressed = true;
    return FindTargetEntity(this, record, nullptr, nullptr);
}

void cWalkCharEntity::UpdateFirstPersonLink() {
    if (!bFPSNear || !GetFollowCamera()) {
        FPSEntity.Reset();
        return;
    }
    cWeaponSlot* slot = oWeapCtrl ? oWeapCtrl->GetCurrentSlot() : nullptr;
    const cWeaponType* type = slot ? slot->GetType() : nullptr;
    // UsrControl becomes a single digit in the name below, hence the 0 to 9 range. This return and
    // the later one leave FPSEntity as it was; only the test at the top resets it.
    if (!type || UsrControl < 0 || UsrControl > 9)
        return;
    // With UsrControl 2 and an FPName of "Arms", the entity looked up is "2Arms".
    const std::string name =
        std::string(1, char('0' + UsrControl)) + (type->FPName.c_str() ? type->FPName.c_str() : "");
    cWorld* world = GetWorld();
    cEntity* arms = world ? world->FindEntity(name.c_str()) : nullptr;
    if (!arms || !arms->IsTypeHash(FPEntityTypeHash()))
        return;
    arms->AttachRef(&FPSEntity);
    static_cast<cFPEntity*>(arms)->UpdateFromCharacter(this);
}
