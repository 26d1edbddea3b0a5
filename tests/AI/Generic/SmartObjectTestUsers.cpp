// Test users of smart objects in place of the enemy bases (a library above
// this one): the player by its fixed name, an AI character taking a data
// (owner of its object, walking to it with the go-to-orient state) and
// losing it, and the map validator.
#include "AI/AIMapValidator.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectHooks.h"

#include "Global/Math/Matrix.h"
#include "World/World.h"

#include <map>

namespace {

// The data each character took, by AI.
std::map<cAIObject*, CSmartData*>& Taken() {
    static std::map<cAIObject*, CSmartData*> taken;
    return taken;
}

cEntity* Player() {
    cWorld* world = GetWorld();
    return world ? world->FindEntity("Kestrel") : nullptr;
}

bool IsCharSpec(cAIObject* ai) { return dynamic_cast<cAIChar*>(ai) != nullptr; }

void Cancel(cAIObject* ai) { Taken().erase(ai); }

void GoTo(cAIObject* ai, CSmartData* data, float speed, int flag) {
    (void)flag;
    cAIChar* c = dynamic_cast<cAIChar*>(ai);
    cEntity* e = c ? c->GetEntity() : nullptr;
    if (!e || !data || !data->oSmartObject)
        return;
    auto it = Taken().find(ai);
    if (it != Taken().end()) {
        CSmartData* previous = it->second;
        Taken().erase(it);
        if (previous != data && previous->oSmartObject)
            previous->oSmartObject->SetOwner(nullptr);
    }
    data->oSmartObject->SetOwner(e);
    Taken()[ai] = data;
    stGoToOrientParams params;
    M4D turn;
    turn.SetRotationY(data->Ang.y);
    V3D ahead(0, 0, 100);
    M4DTransformPoint(&ahead, V3D(0, 0, 100), turn);
    params.Set(data->Pos, data->Pos + ahead, speed, true, false);
    const char* desc = "GO TO ORIENT CHAR STATE";
    c->EnsureStateController();
    cAIStateController* controller = c->GetStateController();
    cAIComponent* state = c->CreateState(&desc, &params, c);
    if (state && (!controller || !controller->ChangeState(state)))
        delete state;
}

bool Excluded(const char* level, const char* name) {
    return cAIMapValidator::GetInstance()->IsInExclusionList(level, name);
}

void Warn(int kind, const char* text, const V3D* position) {
    cAIMapValidator::sWarning* w = cAIMapValidator::GetInstance()->AddWarning(kind, text);
    if (position) {
        w->position = *position;
        w->hasPosition = true;
    }
}

} // namespace

void InstallTestSmartObjectUsers() {
    sSmartObjectHooks& h = SmartObjectHooks();
    h.playerEntity = Player;
    h.isCharSpec = IsCharSpec;
    h.cancelSmartData = Cancel;
    h.goToSmartData = GoTo;
    h.isInExclusionList = Excluded;
    h.addWarning = Warn;
}
