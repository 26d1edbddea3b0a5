// IParamFunctor: a callback object with one parameter.
//
// The holder of a callback owns it and deletes it with itself; a member
// functor calls the bound member function of its owner, which must outlive
// the functor (owners drop the holder, or its callback, before they die).
#pragma once

template <class T> class IParamFunctor {
public:
    virtual ~IParamFunctor() {}
    virtual void Call(T value) = 0;
    void operator()(T value) { Call(value); }
};

template <class T, class Owner> class CParamFunctor : public IParamFunctor<T> {
public:
    typedef void (Owner::*Method)(T value);
    CParamFunctor(Owner* owner, Method method) : m_owner(owner), m_method(method) {}
    void Call(T value) override {
        if (m_owner)
            (m_owner->*m_method)(value);
    }

private:
    Owner* m_owner;
    Method m_method;
};
