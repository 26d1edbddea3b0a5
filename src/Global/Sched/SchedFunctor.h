// Scheduled calls: the functor objects the delayed-call scheduler runs.
//
// A functor binds an owner object and one of its member functions (with no
// argument, or one stored argument), or a free function, plus a debug name
// "Class::Method". The scheduler owns a functor from the moment it is
// handed over and deletes it (destructor included) when its last call is
// made, when its target is removed, or when the scheduler dies. Make them
// with SCHED_FUNCTOR0 / SCHED_FUNCTOR1 / SCHED_STATIC_FUNCTOR0, which
// build the debug name from the method, and never delete one yourself
// after handing it over.
#pragma once

#include "Global/Malloc2/Malloc2.h"

class ISchedFunctor : public CMemAlloc<MEMORY_TYPE_Unknown> {
public:
    virtual ~ISchedFunctor() {}
    // Both call the bound function; nothing when the owner is null.
    virtual void Invoke() = 0;
    virtual void Call() = 0;
    // The owner object; null for a free function.
    virtual void* GetTarget() const = 0;
    virtual const char* GetName() const = 0;
};

template <class T, class R = void> class CSchedFunctor0 : public ISchedFunctor {
public:
    typedef R (T::*Method)();
    CSchedFunctor0(T* owner, Method method, const char* name) : m_owner(owner), m_method(method), m_name(name) {}
    void Invoke() override {
        if (m_owner && m_method)
            (m_owner->*m_method)();
    }
    void Call() override { Invoke(); }
    void* GetTarget() const override { return m_owner; }
    const char* GetName() const override { return m_name; }

private:
    T* m_owner;
    Method m_method;
    const char* m_name;
};

template <class T, class A, class R = void> class CSchedFunctor1 : public ISchedFunctor {
public:
    typedef R (T::*Method)(A);
    CSchedFunctor1(T* owner, Method method, A argument, const char* name)
        : m_owner(owner), m_method(method), m_argument(argument), m_name(name) {}
    void Invoke() override {
        if (m_owner && m_method)
            (m_owner->*m_method)(m_argument);
    }
    void Call() override { Invoke(); }
    void* GetTarget() const override { return m_owner; }
    const char* GetName() const override { return m_name; }

private:
    T* m_owner;
    Method m_method;
    A m_argument;
    const char* m_name;
};

class CStaticSchedFunctor0 : public ISchedFunctor {
public:
    typedef void (*Function)();
    CStaticSchedFunctor0(Function function, const char* name) : m_function(function), m_name(name) {}
    void Invoke() override {
        if (m_function)
            m_function();
    }
    void Call() override { Invoke(); }
    void* GetTarget() const override { return nullptr; }
    const char* GetName() const override { return m_name; }

private:
    Function m_function;
    const char* m_name;
};

// new CSchedFunctor0<Class>(owner, &Class::Method, "Class::Method")
#define SCHED_FUNCTOR0(Class, Method, owner) (new CSchedFunctor0<Class>((owner), &Class::Method, #Class "::" #Method))
// new CSchedFunctor1<Class, ArgType>(owner, &Class::Method, argument, "Class::Method")
#define SCHED_FUNCTOR1(Class, Method, ArgType, owner, argument)                                                        \
    (new CSchedFunctor1<Class, ArgType>((owner), &Class::Method, (argument), #Class "::" #Method))
#define SCHED_STATIC_FUNCTOR0(Function) (new CStaticSchedFunctor0(&Function, #Function))
