// The later content's shared chase and do-action states.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Random.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cmath>

// Also accepts the descriptions of the enemy do-action states, so a lookup by one of those finds
// this state too.
bool cAICharDoActionEntEnemyDLC::IsChainDesc(const char* desc) {
    return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
}

bool cAICharDoActionEntEnemyDLC::IsAttackPathBlocked() {
    auto* self = dynamic_cast<cObjEntity*>(GetEntity());
    if (!self)
        return false;
    const float yaw = self->GetLogicAngles().y;
    V3D p;
    self->GetPosition(&p);
    // A heading yaw faces along (-sin yaw, 0, -cos yaw).
    const V3D ahead(-600.0f * std::sin(yaw), 0.0f, -600.0f * std::cos(yaw));
    const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    const V3D d(ahead.x / length, 0.0f, ahead.z / length);
    // At yaw 0, ahead is (0, 0, -600), d is (0, 0, -1) and side is (-150, 0, 0).
    const V3D side(150.0f * d.z, 150.0f * d.y, -150.0f * d.x);
    const cEntity* target = GetTargetEntity();
    for (const V3D& start : {p, p + side, p - side}) {
        V3D point;
        cEntity* hit = nullptr;
        // A line that ends on the target itself does not count as blocked.
        if (AITraceWithWorldFlags(false, false, self, 16u, start, start + ahead, &point, &hit, false, nullptr, 0) &&
            hit != target)
            return true;
    }
    return false;
}

bool cAICharStChaseEnemyDLC::IsChainDesc(const char* desc) {
    return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc));
}

int cAICharStChaseEnemyDLC::ChooseStrafeSide() { return EnemyFreeStrafeSide(GetAI(), strafeSide); }

void cAICharStChaseEnemyDLC::StrafeIdle() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
}

void cAICharStChaseEnemyDLC::StrafeStep(const sEnemyStrafeRow& row) {
    cAIChar* ai = GetAI();
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        strafeSide = ChooseStrafeSide();
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, row.checkDistance, row.axis))
            return;
        strafeSide = AI_SIDE_NONE;
        // The timer restarts at a random value, not zero: with a strafePeriod of 3 and a draw of
        // 1, the next side is chosen after 2 more.
        strafeTimer = RandRange(row.resetMin, row.resetMax);
    } else if (strafeSide != AI_SIDE_NONE) {
        // Some other side value leaves the control untouched, without the idle reset below.
        return;
    }
    StrafeIdle();
}
