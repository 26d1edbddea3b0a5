// What the crow and bat AIs share, written once. Each flies by a steering
// control of its own kind, asked for by that control's description (kDesc)
// and made on activation or on the first think after it: activating the
// state controller drops the state installed before it. The AIs with
// steering states read "SteerState" (scripts change it by SetSteerState)
// and hand "SteeringSpeed", "SteeringMass" and "SteeringRadius" to their
// control. The crows hang in a tree (father, two sons), the bats in a chain
// (the bats before and after); every link reads as none once its entity goes.
#pragma once

#include "AI/Generic/AIState.h"
#include "AI/Specific/AICreature.h"
#include "Global/Script/BaseScriptType.h"
#include "Global/Script/ScriptHooks.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

inline bool FlockNameIs(const char* name, const char* expected) {
    return name && !std::strcmp(name, expected);
}

template <std::size_t N> bool FlockNameIn(const char* name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (FlockNameIs(name, n))
            return true;
    return false;
}

template <class Base, class Control> class cAIFlockMember : public Base {
public:
    // flyAction, when given, is played on activation.
    cAIFlockMember(cEntity* entity, cAIComponent* creator, const char* behaviourName, const sCreatureSetUp& setUp,
                   const char* flyAction)
        : Base(entity, creator, behaviourName), m_flyAction(flyAction) {
        CreatureSetUp(entity, setUp);
    }

    bool OnActivate() override {
        if (!Base::OnActivate())
            return false;
        if (!GetSteeringControl())
            CreateSteeringControl();
        if (m_flyAction)
            this->PlayAction(m_flyAction);
        return true;
    }
    bool Think(float step) override {
        if (!GetSteeringControl())
            CreateSteeringControl();
        return Base::Think(step);
    }
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override {
        if (desc && FlockNameIs(*desc, Control::kDesc))
            return new Control(this->GetEntity(), owner);
        return Base::CreateState(desc, parameters, owner);
    }

    // Installs a new control; the weak reference keeps it (the state controller owns it).
    virtual void CreateSteeringControl() {
        const char* desc = Control::kDesc;
        auto* made = dynamic_cast<Control*>(this->RequestComponent(&desc, nullptr));
        if (!made)
            return;
        cAIStateController* states = this->GetStateController();
        if (!states || !states->ChangeState(made)) {
            delete made;
            return;
        }
        m_steering = made;
        made->Bind();
    }
    Control* GetSteeringControl() const { return dynamic_cast<Control*>(m_steering.Get()); }

private:
    const char* m_flyAction;
    cWeakRef m_steering;
};

template <class Base, class Control> class cAISteeredFlockMember : public cAIFlockMember<Base, Control> {
    using Member = cAIFlockMember<Base, Control>;

public:
    using Member::Member;

    bool AccessInt(const char* name, int* value, bool set) override {
        if (!FlockNameIs(name, "SteerState"))
            return Member::AccessInt(name, value, set);
        if (set)
            return false;
        *value = steerState;
        return true;
    }
    bool AccessFloat(const char* name, double* value, bool set) override {
        if (!FlockNameIs(name, "SteeringSpeed") && !FlockNameIs(name, "SteeringMass") &&
            !FlockNameIs(name, "SteeringRadius"))
            return Member::AccessFloat(name, value, set);
        Control* c = this->GetSteeringControl();
        return c && c->AccessFloat(name, value, set);
    }

    int steerState = 0;
};

// The order a crow's walk visits its sons' subtrees in.
enum class eSonWalk {
    LeftFirst,
    // Right son first, each son enabled before its subtree is walked.
    RightFirstEnabling,
};

template <class Self, class Base, eSonWalk kWalk = eSonWalk::LeftFirst> class cAICrowTree : public Base {
public:
    using Base::Base;

    // "oFather": an entity or none; other script objects are refused.
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override {
        if (!FlockNameIs(name, "oFather"))
            return Base::AccessObject(name, value, set);
        if (!set) {
            *value = father.Get();
            return true;
        }
        cEntity* e = dynamic_cast<cEntity*>(*value);
        if (*value && !e)
            return false;
        father.Set(e);
        return true;
    }

    Self* FatherCrow() const { return CreatureAIOf<Self>(father.Get()); }
    Self* LeftCrow() const { return CreatureAIOf<Self>(leftSon.Get()); }
    Self* RightCrow() const { return CreatureAIOf<Self>(rightSon.Get()); }

    // This crow, then its sons' subtrees in kWalk's order.
    void ForSubtree(const std::function<void(Self*)>& fn) {
        fn(static_cast<Self*>(this));
        if (kWalk == eSonWalk::LeftFirst) {
            if (Self* l = LeftCrow())
                l->ForSubtree(fn);
            if (Self* r = RightCrow())
                r->ForSubtree(fn);
            return;
        }
        for (Self* son : {RightCrow(), LeftCrow()})
            if (son) {
                son->SetEnable(true);
                son->ForSubtree(fn);
            }
    }

    cCreatureRef father, leftSon, rightSon;
};

// What makes a bat chain of a kind: how many bats the first one summons
// after it, their class (also their behaviour, and with the bat's number the
// name each asks for) and the catch-sound hook called for every third bat.
struct sBatChainKind {
    int sons;
    const char* actClass;
    const char* catchHook;
};

// Self gives kChain (an sBatChainKind), SetSteerState(state, chain) and LocateAt(point, angle).
template <class Self, class Base> class cAIBatChain : public Base {
public:
    using Base::Base;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override {
        static const char* const kMethods[] = {"SetSteerState", "LocateAt",  "LocateAllAt", "Show",
                                               "Hide",          "DeleteAll", "CreateSons"};
        if (!FlockNameIn(name, kMethods))
            return Base::CallFunction(name, args, state);
        if (!args)
            return 1;
        cScriptArgs in(args);
        Self* self = static_cast<Self*>(this);
        float f = 0.0f;
        cBaseScriptType* o = nullptr;
        if (FlockNameIs(name, "SetSteerState") && in.Match("f")) {
            if (in.ReadFloat(&f))
                self->SetSteerState(ScriptNumberToInt(f), true);
        } else if ((FlockNameIs(name, "LocateAt") || FlockNameIs(name, "LocateAllAt")) && in.Match("fff")) {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            if (in.ReadFloat(&x) && in.ReadFloat(&y) && in.ReadFloat(&z) && std::isfinite(x) && std::isfinite(y) &&
                std::isfinite(z))
                self->LocateAt(V3D(x, y, z), 0.0f);
        } else if ((FlockNameIs(name, "Show") || FlockNameIs(name, "Hide")) && in.Match("")) {
            const bool shown = FlockNameIs(name, "Show");
            for (Self* b = self; b; b = b->NextBat()) {
                if (cEntity* e = b->GetEntity())
                    e->SetActive(shown);
                b->SetEnable(shown);
            }
        } else if (FlockNameIs(name, "DeleteAll") && in.Match("")) {
            for (Self* b = self; b;) {
                Self* after = b->NextBat();
                if (cEntity* e = b->GetEntity())
                    e->Delete();
                b = after;
            }
        } else if (FlockNameIs(name, "CreateSons") && in.Match("fo")) {
            if (in.ReadFloat(&f) && in.ReadObject(&o))
                CreateChain(0, dynamic_cast<cEntity*>(o));
        } else {
            return Base::CallFunction(name, args, state);
        }
        return 0;
    }

    // This bat is the chain's n-th after the first; it summons the rest behind it.
    void CreateChain(int n, cEntity* ownerEntity) {
        owner.Set(ownerEntity);
        if (n >= Self::kChain.sons)
            return;
        cEntity* e = this->GetEntity();
        if (!e)
            return;
        if (n % 3 == 0)
            CreatureCallScript(Self::kChain.catchHook, e->GetName());
        char name[32];
        std::snprintf(name, sizeof(name), "%s%i", Self::kChain.actClass, n + 1);
        cEntity* w = CreatureSpawn(name, Self::kChain.actClass, CreaturePosition(e));
        if (!w)
            return;
        auto* ai = new Self(w, nullptr, Self::kChain.actClass);
        ai->previous.Set(e);
        ai->SetEnable(true);
        w->SetAIChar(ai);
        w->SetActive(true);
        next.Set(w);
        ai->CreateChain(n + 1, ownerEntity);
    }

    Self* PreviousBat() const { return CreatureAIOf<Self>(previous.Get()); }
    Self* NextBat() const { return CreatureAIOf<Self>(next.Get()); }

    cCreatureRef previous, next, owner;
};
