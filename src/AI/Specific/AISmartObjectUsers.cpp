/*
 * Joins the smart objects and the specialised characters by filling two tables of callbacks with
 * captureless lambdas. One table lets smart objects reach the player, the characters and the map
 * validator; the other lets characters reach smart data, smart objects and their manager through
 * plain cBaseScriptType pointers. A lambda that is handed such a pointer or an AI object casts it
 * first, and when the cast fails it does nothing or gives back null or false.
 * InstallSmartObjectUsers has to run before either side relies on its table.
 */
#include "AI/Specific/AISmartObjectUsers.h"

#include "AI/AIMapValidator.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIStatisticsManager.h"

namespace {

// A script may write any object into a character's assigned data: only real
// smart data and smart objects are used.
CSmartData* DataOf(cBaseScriptType* data) { return dynamic_cast<CSmartData*>(data); }
CSmartObject* ObjectOf(cBaseScriptType* object) { return dynamic_cast<CSmartObject*>(object); }

// A null pointer gives null as well, so the one test after the cast covers both a missing AI and
// one of another kind.
cAICharSpec* CharSpecOf(cAIObject* ai) { return dynamic_cast<cAICharSpec*>(ai); }

void InstallSmartObjectSide() {
    sSmartObjectHooks& h = SmartObjectHooks();
    h.playerEntity = [] { return GetPlayerEntity(); };
    h.isCharSpec = [](cAIObject* ai) { return CharSpecOf(ai) != nullptr; };
    h.cancelSmartData = [](cAIObject* ai) {
        if (cAICharSpec* c = CharSpecOf(ai))
            c->CancelSmartData();
    };
    h.goToSmartData = [](cAIObject* ai, CSmartData* data, float speed, int flag) {
        // Exactly 1 becomes true; a flag of 2 or -1 arrives as false.
        if (cAICharSpec* c = CharSpecOf(ai))
            c->GoToSmartData(data, speed, flag == 1);
    };
    h.isInExclusionList = [](const char* level, const char* name) {
        return cAIMapValidator::GetInstance()->IsInExclusionList(level, name);
    };
    h.addWarning = [](int kind, const char* text, const V3D* position) {
        cAIMapValidator::sWarning* w = cAIMapValidator::GetInstance()->AddWarning(kind, text);
        // The position is optional, and hasPosition is set just when one was given.
        if (w && position) {
            w->position = *position;
            w->hasPosition = true;
        }
    };
}

void InstallCharacterSide() {
    sAISmartDataHooks& h = AISmartDataHooks();
    h.objectOf = [](cBaseScriptType* data) -> cBaseScriptType* {
        CSmartData* d = DataOf(data);
        return d ? d->oSmartObject : nullptr;
    };
    h.place = [](cBaseScriptType* data, V3D* position, V3D* angles) {
        // On false both outputs keep what the caller had in them, so the result has to be tested
        // before they are read.
        CSmartData* d = DataOf(data);
        if (!d)
            return false;
        *position = d->Pos;
        *angles = d->Ang;
        return true;
    };
    h.actionName = [](cBaseScriptType* data) -> const char* {
        CSmartData* d = DataOf(data);
        return d ? d->PickAction.c_str() : nullptr;
    };
    h.setOwner = [](cBaseScriptType* object, cEntity* owner) {
        if (CSmartObject* o = ObjectOf(object))
            o->SetOwner(owner);
    };
    h.isPicked = [](cBaseScriptType* object) {
        CSmartObject* o = ObjectOf(object);
        return o && o->IsPicked();
    };
    h.unpick = [](cBaseScriptType* object) {
        if (CSmartObject* o = ObjectOf(object))
            o->SetPicked(false);
    };
    h.pickObject = [](cBaseScriptType* data) {
        if (CSmartData* d = DataOf(data))
            d->PickObject();
    };
    h.dropObject = [](cBaseScriptType* object) {
        if (CSmartObject* o = ObjectOf(object))
            CSmartObjectManager::GetInstance()->DropSmartObject(o);
    };
    h.returnObject = [](cBaseScriptType* object) {
        if (CSmartObject* o = ObjectOf(object))
            CSmartObjectManager::GetInstance()->ReturnSmartObject(o);
    };
}

} // namespace

void InstallSmartObjectUsers() {
    // The two calls fill different tables, so their order doesn't matter, and running them again
    // writes the same callbacks.
    InstallSmartObjectSide();
    InstallCharacterSide();
}
