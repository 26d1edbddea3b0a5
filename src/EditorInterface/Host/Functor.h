// Callback objects of the editor: a call without arguments on a target
// object, handed to the undo history and to the host's panels.
#pragma once

// A call without arguments; both operations do the same.
class IFunctor {
public:
    virtual ~IFunctor() = default;
    virtual void operator()() = 0;
    virtual void Call() = 0;
};

// A member function without arguments on a target; a cleared target makes
// the object inert.
template <class T> class CFunctor : public IFunctor {
public:
    using Method = void (T::*)();
    CFunctor(T* target, Method method) : m_target(target), m_method(method) {}
    void operator()() override { Call(); }
    void Call() override {
        if (m_target && m_method)
            (m_target->*m_method)();
    }
    T* GetTarget() const { return m_target; }
    void SetTarget(T* target) { m_target = target; }

private:
    T* m_target;
    Method m_method;
};
